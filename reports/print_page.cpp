/*
 * Records each drawing call as one operation, in call order and in the ink the constructor fixed
 * for the page, so callers pass no colour and a replay in list order rebuilds the page.
 */
#include "reports/print_page.h"

#include <utility>

namespace sf {

PrintPage::PrintPage(PageOrientation o, bool inverse)
    : orientation_(o), ink_(inverse ? Ink::White : Ink::Black) {
  // The fill must be recorded before anything else, since a later one would cover what is already
  // drawn.
  if (inverse) ops_.emplace_back(std::in_place_type<PageFill>, PageFill{Ink::Black});
}

void PrintPage::Text(int x, int y, int w, int size, TextAlign align, std::string text) {
  ops_.emplace_back(std::in_place_type<PageText>, PageText{x, y, w, size, align, std::move(text), ink_});
}

void PrintPage::Line(int x1, int y1, int x2, int y2, int pen) {
  ops_.emplace_back(std::in_place_type<PageLine>, PageLine{x1, y1, x2, y2, pen, ink_});
}

void PrintPage::Rect(int x, int y, int w, int h, int pen) {
  ops_.emplace_back(std::in_place_type<PageRect>, PageRect{x, y, w, h, pen, ink_});
}

std::vector<PageText> PrintPage::Texts() const {
  std::vector<PageText> out;
  for (const PageOp& op : ops_)
    if (const auto* t = std::get_if<PageText>(&op)) out.push_back(*t);
  return out;
}

}  // namespace sf
