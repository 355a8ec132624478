#pragma once
// A message box or chooser that is waiting for the user now. Each registers
// itself for as long as it is open, so that a scripted run can see that a box is
// open, quote it, and answer it as the user would. Prompts nest (a chooser may
// show a message box); the innermost is the one that waits.

#include <functional>
#include <string>
#include <string_view>

namespace sf {

struct ModalPrompt {
  enum class Kind { Message, File, Folder };
  Kind kind = Kind::Message;
  std::string caption;
  std::string text;
  // Answers with a script word ("yes", "no", "ok", "cancel" for a message box; a
  // path or "cancel" for a chooser). False with a reason when the word does not
  // fit the prompt (no such button, no such file).
  std::function<bool(std::string_view word, std::string* reason)> answer;
  // Set by whoever answered it: the prompt is closing and waits for nothing more.
  bool answered = false;
};

// The innermost open prompt that is still unanswered, or nullptr.
ModalPrompt* OpenPrompt();

// Registers the prompt for the lifetime of the guard.
class PromptRegistration {
 public:
  explicit PromptRegistration(ModalPrompt* prompt);
  ~PromptRegistration();
  PromptRegistration(const PromptRegistration&) = delete;
  PromptRegistration& operator=(const PromptRegistration&) = delete;

 private:
  ModalPrompt* prompt_;
};

}  // namespace sf
