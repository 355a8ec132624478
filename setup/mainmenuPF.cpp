/*
 * Offers the products found beside the program and carries a single choice through to the end. The
 * buttons are built on the first activation, their tags index the product list, and ButtonClick
 * hands the chosen name to RunProduct. That reads the settings, shows the agreement and then the
 * installer, and stops at the first step that fails or is declined. The menu closes afterwards in
 * every case.
 */
#include "setup/mainmenuPF.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "setup/Unit1.h"
#include "setup/Unit2.h"
#include "setup/setup_medium.h"
#include "setup/setup_voice.h"
#include "storage/settings.h"
#include "ui/announcer.h"
#include "ui/message_box.h"

namespace sf::setup {

namespace fs = std::filesystem;

Tmainf::Tmainf(const fs::path& setupFolder, QWidget* parent)
    : SfForm("mainf", parent), setupFolder_(setupFolder) {
  SetCaption(kMenuCaption);
  SetRemembersPlace(false);
  SetAutoFocusVoicing(false);
  // The user's colour scheme: the focused control inverted in a thick border.
  ApplyColourScheme(SharedSettings().colourScheme);
  Pending().SetSecondReaderOnly(true);
  resize(480, 360);
  Label1 = new QLabel(QString::fromUtf8(kMenuVersionLabel), this);
  Label1->adjustSize();
  Label1->move(width() - Label1->width() - 10, 2);
}

void Tmainf::FormActivate() {
  // Without this guard a second activation would add another set of buttons over the first.
  if (built_) return;
  built_ = true;
  products_ = ListProducts(setupFolder_);
  std::vector<std::string> captions = products_;
  captions.push_back(kEndButton);
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* button = new QPushButton(QString::fromStdString(captions[i]), this);
    const int tag = static_cast<int>(i) + 1;
    button->setObjectName(QString("Button%1").arg(tag));
    button->setProperty("Tag", tag);
    button->setGeometry(20, 20 + 60 * static_cast<int>(i), width() - 50, 50);
    button->show();
    connect(button, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    buttons_.push_back(button);
  }
  // Each caption takes 60 pixels after a margin of 20: five need 320 and fit the initial 360, six
  // need 380 and make the window grow.
  if (height() < 20 + 60 * static_cast<int>(captions.size())) resize(width(), 20 + 60 * static_cast<int>(captions.size()));
  // front() exists even when no product was found, because the end button was appended.
  buttons_.front()->setFocus();
  FocusMovedTo(buttons_.front());  // the first button, said as the menu opens
}

void Tmainf::FocusMovedTo(QWidget* now) {
  if (!isVisible() || !now || now->window() != this) return;
  if (auto* button = qobject_cast<QPushButton*>(now)) Announce(ButtonEntryText(button->text().toStdString()));
}

void Tmainf::ButtonClick(int tag) {
  // Tags start at 1. With two products, tag 3 is the end button, fails the range test and only
  // closes the menu.
  if (tag >= 1 && tag <= static_cast<int>(products_.size())) RunProduct(products_[tag - 1]);
  close();
}

void Tmainf::RunProduct(const std::string& product) {
  ShortcutIni ini;
  try {
    ini = ReadShortcutIni(setupFolder_ / product);
  } catch (const SetupError& e) {
    ShowMessage(this, kConfirm, e.what());
    return;
  }
  TForm2 agreement(setupFolder_ / product, ini.licence, this);
  agreement.ShowModal();
  if (!agreement.Agreed()) return;
  TForm1 installer(setupFolder_, product, ini, this);
  if (hasRoots_) installer.SetPlaceRoots(placeRoots_);
  installer.ShowModal();
}

}  // namespace sf::setup
