/*
 * Shows the installer window, speaks its controls as the focus moves, and installs one product
 * from the medium. A button leads to ButtonClick, which settles the folder and asks for consent,
 * then to Install, which copies the files, makes the shortcuts and closes the window. A SetupError
 * raised on that path is shown as a message and the window stays open for another try.
 */
#include "setup/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/install_plan.h"
#include "setup/setup_voice.h"
#include "storage/settings.h"
#include "speech/speech_service.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace sf::setup {

namespace fs = std::filesystem;

TForm1::TForm1(const fs::path& setupFolder, const std::string& product, const ShortcutIni& ini, QWidget* parent)
    : SfForm("Form1", parent), setupFolder_(setupFolder), product_(product), ini_(ini) {
  SetCaption(InstallerCaption(product));
  SetRemembersPlace(false);
  SetAutoFocusVoicing(false);
  // The user's colour scheme: the focused control inverted in a thick border.
  ApplyColourScheme(SharedSettings().colourScheme);
  try {
    // The index 0 to 2 means the same place in placeRoots_, the check boxes, their texts and the
    // ini's places, so their order must stay in step with Place.
    for (int p = 0; p < 3; ++p) placeRoots_[p] = PlaceFolder(static_cast<Place>(p));
    currentFolder_ = HomeFolder();
  } catch (const SetupError&) {
    // No home: the places stay unknown and making shortcuts says so.
  }
  auto* layout = new QVBoxLayout(this);
  Button1 = new QPushButton(QString::fromUtf8(kStandardButton), this);
  Button1->setObjectName("Button1");
  layout->addWidget(Button1);
  Button2 = new QPushButton(QString::fromUtf8(kCustomButton), this);
  Button2->setObjectName("Button2");
  Label2 = new QLabel(QString::fromUtf8(kCustomButton), this);
  layout->addWidget(Button2);
  layout->addWidget(Label2);
  // The custom button is hidden and not left out, so Button2 and Label2 are valid pointers in
  // either case.
  Button2->setVisible(ini.customAllowed);
  Label2->setVisible(ini.customAllowed);
  for (int p = 0; p < 3; ++p) {
    auto* box = new QCheckBox(QString::fromUtf8(kPlaceChecks[p]), this);
    box->setObjectName(QString("CheckBox%1").arg(p + 1));
    // Set before the toggled signal is connected, so this first tick is not spoken.
    box->setChecked(true);
    box->setVisible(ini.places[p].checkBox);
    layout->addWidget(box);
    CheckBoxes[p] = box;
    connect(box, &QCheckBox::toggled, this, [](bool on) { SpeakReader(CheckWord(on)); });
  }
  connect(Button1, &QPushButton::clicked, this, [this] { ButtonClick(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { ButtonClick(2); });
  Button1->setFocus();
}

// The focused button is entered as the window opens: the user hears where they are.
void TForm1::FormActivate() { FocusMovedTo(focusWidget()); }

// Silent while the window is hidden, when the focus is nowhere or when it is in another window.
// The focus set in the constructor is therefore spoken only through FormActivate.
void TForm1::FocusMovedTo(QWidget* now) {
  if (!isVisible() || !now || now->window() != this) return;
  if (auto* box = qobject_cast<QCheckBox*>(now))
    SpeakReader(CheckEntryText(box->text().toStdString(), box->isChecked()));
  else if (auto* button = qobject_cast<QPushButton*>(now))
    SpeakReader(ButtonEntryText(button->text().toStdString()));
}

// Tag 1 installs into the standard folder after one question. Any other tag lets the user choose a
// folder and asks twice, before creating it and before installing.
void TForm1::ButtonClick(int tag) {
  try {
    fs::path folder;
    if (tag == 1) {
      folder = StandardFolder(ini_, product_);
      if (ShowMessage(this, kConfirm, StandardQuestion(folder), MsgButtons::YesNo) != MsgAnswer::Yes) return;
    } else {
      auto chosen = ChooseFolder(this, kFolderBrowserTitle, currentFolder_);
      if (!chosen) return;
      // Remembered before the question, so the chooser opens here next time even after a No.
      currentFolder_ = *chosen;
      if (ShowMessage(this, kConfirm, CustomCreateQuestion(*chosen, ini_), MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
      folder = CustomFolder(*chosen, ini_);
      // With an error code create_directories reports failure without throwing its own exception,
      // and a folder that already exists is no error. A failure is turned into the SetupError
      // caught below.
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec) throw SetupError(folder.string() + " を作成できませんでした（" + ec.message() + "）");
      if (ShowMessage(this, kConfirm, CustomQuestion(folder), MsgButtons::YesNo) != MsgAnswer::Yes) return;
    }
    Install(folder);
  } catch (const SetupError& e) {
    // Nothing after the failure was done; the user hears why and may try again.
    ShowMessage(this, kConfirm, e.what());
  }
}

// The files go in before the shortcuts. An exception from either step skips the rest, so
// installed_ becomes true only when both have finished.
void TForm1::Install(const fs::path& folder) {
  std::vector<std::string> excluded = ReadExcludedFiles(setupFolder_, TeigiKey(setupFolder_));
  InstallFiles({setupFolder_ / product_ / std::string(kProgramFolder), folder, excluded});
  std::array<bool, 3> ticked{};
  for (int p = 0; p < 3; ++p) ticked[p] = CheckBoxes[p]->isChecked();  // a hidden box stays ticked
  MakeShortcuts(ini_, folder, ticked, placeRoots_);
  installed_ = true;
  ShowNotice(this, kConfirm, kInstallDone);
  close();
}

}  // namespace sf::setup
