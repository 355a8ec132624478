/*
 * Puts the licence text in front of the user and turns the answer into one of two results: consent
 * recorded for the caller, or the product's own setup program started. Both buttons run through
 * ButtonClick, which ends by closing the dialog, so the caller reads Agreed() after the modal run.
 * The memo and the speech on activation use the same licence string, so what is heard matches what
 * is shown.
 */
#include "setup/Unit2.h"

#include <QApplication>
#include <QFont>
#include <QProcess>
#include <QPushButton>

#include "setup/setup_medium.h"
#include "setup/setup_voice.h"
#include "storage/settings.h"
#include "ui/announcer.h"
#include "speech/speech_service.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"

namespace sf::setup {

namespace fs = std::filesystem;

namespace {

// The function-local static is one starter for the whole process: SetStarter replaces it for every
// dialog, open or later. The default detaches the program, so true means it was launched, not that
// it has finished.
TForm2::Starter& CurrentStarter() {
  static TForm2::Starter starter = [](const fs::path& program, const fs::path& folder) {
    return QProcess::startDetached(QString::fromStdString(program.string()), {},
                                   QString::fromStdString(folder.string()));
  };
  return starter;
}

}  // namespace

void TForm2::SetStarter(Starter starter) { CurrentStarter() = std::move(starter); }

TForm2::TForm2(const fs::path& productFolder, const std::string& licence, QWidget* parent)
    : SfForm("Form2", parent), productFolder_(productFolder), licence_(licence) {
  SetCaption(kLicenceCaption);
  SetRemembersPlace(false);
  SetAutoFocusVoicing(false);
  // The user's colour scheme: the focused control inverted in a thick border.
  ApplyColourScheme(SharedSettings().colourScheme);
  Pending().SetSecondReaderOnly(true);
  resize(520, 420);
  Memo1 = new SfMemo(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QString::fromStdString(licence));
  Memo1->setAccessibleName(QString::fromUtf8(kLicenceCaption));
  Memo1->setGeometry(20, 20, 480, 320);
  QFont font = this->font();
  font.setPointSize(12);
  int tag = 1;
  for (auto [button, caption, left] : {std::tuple{&Agree, kAgree, 20}, std::tuple{&Disagree, kDisagree, 140}}) {
    *button = new QPushButton(QString::fromUtf8(caption), this);
    (*button)->setFont(font);
    (*button)->setGeometry(left, Memo1->geometry().bottom() + 15, 110, 32);
    (*button)->setProperty("Tag", tag);
    // The lambda copies tag, so the ++tag that follows does not change a button already connected:
    // Agree sends 1 and Disagree sends 2.
    connect(*button, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    ++tag;
  }
  Agree->setObjectName("Agree");
  Disagree->setObjectName("Disagree");
  Memo1->setFocus();
}

void TForm2::FormActivate() {
  Announce(LicenceText(Caption(), licence_));
}

void TForm2::FocusMovedTo(QWidget* now) {
  if (!isVisible() || !now || now->window() != this) return;
  if (now == Memo1) {
    SpeakReader(LicenceText(Caption(), licence_));
  } else if (auto* button = qobject_cast<QPushButton*>(now); button && ReaderActive()) {
    Announce(ButtonEntryText(button->text().toStdString()));
  }
}

void TForm2::ButtonClick(int tag) {
  if (tag == 1) {
    if (!fs::is_directory(productFolder_ / std::string(kProgramFolder))) {
      // The product brings its own installer: start it instead of ours.
      try {
        // agreed_ stays false on this path even after a successful start, which keeps the caller
        // from opening its own installer as well.
        fs::path program = ProductSetupProgram(productFolder_);
        if (!CurrentStarter()(program, productFolder_))
          ShowMessage(this, kConfirm, program.filename().string() + " を起動できませんでした");
      } catch (const SetupError& e) {
        ShowMessage(this, kConfirm, e.what());
      }
    } else {
      agreed_ = true;
    }
  }
  close();
}

}  // namespace sf::setup
