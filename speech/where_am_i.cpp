/*
 * Builds the spoken position text and the window name from strings the caller supplies, keeping no
 * state between calls. Parts are trimmed and added in a fixed order. The joiner goes only between
 * parts that still hold something, so an empty part leaves no double pause.
 */
#include "speech/where_am_i.h"

#include "foundation/product.h"

namespace sf {
namespace {

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trimmed(std::string_view s) {
  // Half-width and full-width spaces at either end: the joiner sets the pauses.
  constexpr std::string_view kWide = "\u3000";
  for (;;) {
    if (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    else if (s.substr(0, kWide.size()) == kWide) s.remove_prefix(kWide.size());
    else break;
  }
  // The full-width space takes three bytes in UTF-8, so the size test here keeps the subtraction
  // from wrapping on shorter text.
  for (;;) {
    if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    else if (s.size() >= kWide.size() && s.substr(s.size() - kWide.size()) == kWide) s.remove_suffix(kWide.size());
    else break;
  }
  return s;
}

}  // namespace

std::string WhereAmIText(const WhereAmI& parts) {
  std::string text;
  auto add = [&text](std::string_view part) {
    part = Trimmed(part);
    if (part.empty()) return;
    if (!text.empty()) text += kWhereAmIJoiner;
    text += part;
  };
  // Emptiness is tested before the label is joined on, because a label alone would pass the check
  // in add and be spoken without a name.
  if (!Trimmed(parts.cashBook).empty()) add(std::string(kWhereAmICashBookWord) + std::string(Trimmed(parts.cashBook)));
  add(parts.window);
  add(parts.item);
  add(parts.view);
  if (parts.hasRows) {
    if (parts.rows <= 0) add(kWhereAmINoRowsWord);
    else if (parts.row <= 0) add(std::to_string(parts.rows) + std::string(kWhereAmIRowsWord));
    else add(std::to_string(parts.row) + std::string(kWhereAmIRowWord) + std::to_string(parts.rows) +
             std::string(kWhereAmIRowsWord));
  }
  if (!Trimmed(parts.column).empty()) add(std::string(Trimmed(parts.column)) + std::string(kWhereAmIColumnWord));
  add(parts.balance);
  if (!Trimmed(parts.today).empty()) add(std::string(kWhereAmITodayWord) + std::string(Trimmed(parts.today)));
  return text;
}

std::string WhereAmIWindowName(std::string_view caption) {
  std::string_view s = Trimmed(caption);
  // A caption that is exactly the title fails this size test and is returned whole.
  if (s.size() > kProductTitle.size() && s.substr(s.size() - kProductTitle.size()) == kProductTitle) {
    std::string_view rest = Trimmed(s.substr(0, s.size() - kProductTitle.size()));
    if (!rest.empty() && rest.back() == '-') return std::string(Trimmed(rest.substr(0, rest.size() - 1)));
  }
  return std::string(s);
}

}  // namespace sf
