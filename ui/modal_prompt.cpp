/*
 * Keeps a program-wide list of open prompts, oldest first, from which the one now waiting is
 * found.
 */
#include "ui/modal_prompt.h"

#include <algorithm>
#include <vector>

namespace sf {
namespace {

std::vector<ModalPrompt*>& Open() {
  static std::vector<ModalPrompt*> open;
  return open;
}

}  // namespace

ModalPrompt* OpenPrompt() {
  // Searched from the newest back; an answered prompt stays listed until its guard is destroyed.
  const auto& open = Open();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (!(*it)->answered) return *it;
  return nullptr;
}

PromptRegistration::PromptRegistration(ModalPrompt* prompt) : prompt_(prompt) {
  Open().push_back(prompt);
}

PromptRegistration::~PromptRegistration() {
  auto& open = Open();
  open.erase(std::remove(open.begin(), open.end(), prompt_), open.end());
}

}  // namespace sf
