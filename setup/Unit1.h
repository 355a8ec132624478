#pragma once
// The installer window TForm1: standard or custom installation of one product
// from the medium, with the shortcut check boxes its Shortcut.ini shows.

#include <array>
#include <filesystem>
#include <string>

#include "setup/setup_medium.h"
#include "ui/sf_form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace sf::setup {

class TForm1 : public SfForm {
 public:
  // setupFolder: where tobiraki2 and setupteigi.dat are; product: the product folder's name.
  TForm1(const std::filesystem::path& setupFolder, const std::string& product, const ShortcutIni& ini,
         QWidget* parent = nullptr);
  // The shortcut place folders (tests point them into a scratch folder).
  void SetPlaceRoots(const std::array<std::filesystem::path, 3>& roots) { placeRoots_ = roots; }
  bool Installed() const { return installed_; }

  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Label2 = nullptr;
  std::array<QCheckBox*, 3> CheckBoxes{};

 protected:
  void FormActivate() override;

 private:
  void ButtonClick(int tag);
  void FocusMovedTo(QWidget* now) override;
  void Install(const std::filesystem::path& folder);

  std::filesystem::path setupFolder_;
  std::string product_;
  ShortcutIni ini_;
  std::array<std::filesystem::path, 3> placeRoots_;
  std::filesystem::path currentFolder_;
  bool installed_ = false;
};

}  // namespace sf::setup
