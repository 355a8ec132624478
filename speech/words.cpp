/*
 * Builds the phrases spoken for cells and controls by joining the caller's text to the fixed
 * words, whose own spaces supply most of the pauses. Apart from the reader state asked for at the
 * time of the call, the result depends on the arguments alone.
 */
#include "speech/words.h"

#include "speech/speech_service.h"

namespace sf {
namespace {

// The result owns its characters, so the views need to live only for the call; an omitted third
// part adds nothing.
std::string Join(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}


}  // namespace

// The comparison yields a bool, which picks the other overload instead of recursing. The match is
// exact: "● " counts as not checked.
std::string CheckWord(std::string_view cellText) { return CheckWord(cellText == kCheckMark); }

std::string CheckWord(bool checked) {
  return std::string(checked ? kCheckedWord : kNotCheckedWord);
}

// Only a zero-length text is blank; a cell holding just a space comes back unchanged.
std::string BlankWord(std::string_view cellText) {
  if (!cellText.empty()) return std::string(cellText);
  return std::string(ReaderActive() ? kBlankReaderWord : kBlankPlainWord);
}

std::string AccessKeyWord(std::string_view key) {
  if (key.empty()) return std::string(kNoAccessKeyWord);
  return Join(kAccessKeyWord, key, " ");
}

std::string CellWord(std::string_view title, std::string_view value) {
  if (value.empty()) return {};
  return Join(title, " ", value);
}

std::string EditEntryText(std::string_view label, std::string_view text) {
  return Join(label, kEditEntryWord, text);
}

std::string PasswordEntryText(std::string_view label) { return Join(label, kPasswordEntryWord); }

std::string ListEntryText(std::string_view label, std::string_view chosen) {
  return Join(label, kListEntryWord, chosen);
}

std::string ButtonEntryText(std::string_view caption) {
  if (!VoicesControls()) return {};
  return Join(caption, kButtonEntryWord);
}

std::string CheckBoxEntryText(std::string_view caption, bool checked) {
  if (!VoicesControls()) return {};
  return Join(caption, kCheckBoxEntryWord, CheckWord(checked));
}

}  // namespace sf
