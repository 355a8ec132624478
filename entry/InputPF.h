#pragma once
// The one-line input dialog TInputF (form name "InputF").
//
// Opener's side (ui/dialog_records.h):
//   Dialog().request = the mode text (entry/input_rules.h);
//   Dialog().result  = the initial text (the date modes: the ledger's date number);
//   Dialog().prompt  = the label of the item and group modes;
//   TInputF(parent).ShowModal();
//   Dialog().accepted -> Dialog().result holds the answer (a date number text, a
//   name, the balance digits, or "パスワードが一致しました "). Not accepted (Esc):
//   the result text is still the initial text.
// RunInputDialog does exactly that in one call.

#include <optional>
#include <string>
#include <string_view>

#include "entry/input_rules.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QLabel;

namespace sf {

class TInputF : public SfDialog {
  Q_OBJECT

 public:
  // Reads the mode from the dialog request and clears the accepted flag. Raises
  // std::invalid_argument for a request that names no mode (a caller's error).
  explicit TInputF(QWidget* parent = nullptr);

  InputMode Mode() const { return mode_; }
  SfEdit* Edit1() const { return edit_; }
  QLabel* Label1() const { return label_; }

 protected:
  QWidget* FirstControl() const override { return edit_; }
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void Accept(std::string answer);
  void EnterCon();
  void HizukeCon();
  void passwordCon();

  InputMode mode_;
  InputLayout layout_;
  std::string passed_;  // the initial dialog result text
  QLabel* label_ = nullptr;
  SfEdit* edit_ = nullptr;
};

// Fills the dialog records, runs TInputF modally and returns the answer; nullopt
// when the user left with Esc.
std::optional<std::string> RunInputDialog(QWidget* parent, std::string_view request,
                                          std::string_view initial, std::string_view prompt = {});

}  // namespace sf
