#pragma once
// The launcher menu Tmainf: one button per product folder beside the program
// and a last button 終了. Choosing a product shows its licence agreement and,
// once agreed, its installer; then the menu closes, which ends the program.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/sf_form.h"

class QLabel;
class QPushButton;

namespace sf::setup {

class Tmainf : public SfForm {
 public:
  explicit Tmainf(const std::filesystem::path& setupFolder, QWidget* parent = nullptr);
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }
  // Handed to every installer window (tests point the places into a scratch folder).
  void SetPlaceRoots(const std::array<std::filesystem::path, 3>& roots) { placeRoots_ = roots; hasRoots_ = true; }
  QLabel* Label1 = nullptr;

 protected:
  void FormActivate() override;

 private:
  void ButtonClick(int tag);
  void RunProduct(const std::string& product);
  void FocusMovedTo(QWidget* now) override;

  std::filesystem::path setupFolder_;
  std::vector<std::string> products_;
  std::vector<QPushButton*> buttons_;
  std::array<std::filesystem::path, 3> placeRoots_;
  bool hasRoots_ = false;
  bool built_ = false;
};

}  // namespace sf::setup
