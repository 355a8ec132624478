#pragma once
// The licence agreement dialog TForm2: the product's agreement text in a
// read-only memo and the buttons 同意する and 同意しない. A product without a
// Program folder brings its own setup program, which 同意する starts instead.

#include <filesystem>
#include <functional>
#include <string>

#include "ui/sf_form.h"

class QPushButton;

namespace sf {
class SfMemo;
}

namespace sf::setup {

class TForm2 : public SfForm {
 public:
  TForm2(const std::filesystem::path& productFolder, const std::string& licence, QWidget* parent = nullptr);
  bool Agreed() const { return agreed_; }
  // How the product's own setup program is started (tests replace it); false: it could not be.
  using Starter = std::function<bool(const std::filesystem::path& program, const std::filesystem::path& folder)>;
  static void SetStarter(Starter starter);

  SfMemo* Memo1 = nullptr;
  QPushButton* Agree = nullptr;
  QPushButton* Disagree = nullptr;

 protected:
  void FormActivate() override;

 private:
  void ButtonClick(int tag);
  void FocusMovedTo(QWidget* now) override;

  std::filesystem::path productFolder_;
  std::string licence_;
  bool agreed_ = false;
};

}  // namespace sf::setup
