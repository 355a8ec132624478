#pragma once
// One printed page as a recorded list of drawing operations on an A4 sheet in
// tenths of a millimetre (portrait 2100 x 2970, landscape 2970 x 2100). The
// layouts record pages; the preview, the printer and the PDF writer replay the
// same pages (reports/page_painter.h), so what is previewed is what is printed.
// Pure data: two pages are equal when they draw the same things in the same order.

#include <string>
#include <variant>
#include <vector>

namespace sf {

enum class PageOrientation { Portrait, Landscape };
enum class TextAlign { Left, Centre, Right };

// Ink of an operation: black on the printed sheet, white on the preview's
// inverse display.
enum class Ink { Black, White };

// A text in a box: left edge x, top y, width w; size is the text's height.
struct PageText {
  int x = 0, y = 0, w = 0, size = 0;
  TextAlign align = TextAlign::Left;
  std::string text;
  Ink ink = Ink::Black;
  bool operator==(const PageText&) const = default;
};

struct PageLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int pen = 1;
  Ink ink = Ink::Black;
  bool operator==(const PageLine&) const = default;
};

// An outline, not filled.
struct PageRect {
  int x = 0, y = 0, w = 0, h = 0;
  int pen = 1;
  Ink ink = Ink::Black;
  bool operator==(const PageRect&) const = default;
};

// The whole sheet in one colour; only ever the first operation of a page.
struct PageFill {
  Ink ink = Ink::Black;
  bool operator==(const PageFill&) const = default;
};

using PageOp = std::variant<PageText, PageLine, PageRect, PageFill>;

class PrintPage {
 public:
  // inverse: white on a black sheet (the preview's 反転 display); never for the printer.
  explicit PrintPage(PageOrientation o = PageOrientation::Portrait, bool inverse = false);

  PageOrientation Orientation() const { return orientation_; }
  int Width() const { return orientation_ == PageOrientation::Portrait ? 2100 : 2970; }
  int Height() const { return orientation_ == PageOrientation::Portrait ? 2970 : 2100; }
  bool Inverse() const { return ink_ == Ink::White; }

  void Text(int x, int y, int w, int size, TextAlign align, std::string text);
  void Line(int x1, int y1, int x2, int y2, int pen = 1);
  void Rect(int x, int y, int w, int h, int pen = 1);

  const std::vector<PageOp>& Ops() const { return ops_; }
  // Every text of the page in drawing order, for tests and the spoken summary.
  std::vector<PageText> Texts() const;

  bool operator==(const PrintPage&) const = default;

 private:
  PageOrientation orientation_;
  Ink ink_;
  std::vector<PageOp> ops_;
};

}  // namespace sf
