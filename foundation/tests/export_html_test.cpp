// The HTML export writer: escaping, the page around the tables, a table with
// a row header, numbers, merged cells and a totals row written out whole, the
// table without rows, the header cells that would be empty, the rows that do not
// fill the table, and the file written as UTF-8.

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/export_html.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

using Align = ExportCell::Align;

// Cuts out the first stretch that starts with from and ends with the next to, both markers
// included. When a marker is absent the result names it, so the comparison fails with a readable
// message instead of substr throwing on npos.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return "(no " + from + ")";
  const size_t b = text.find(to, a);
  if (b == std::string::npos) return "(no " + to + ")";
  return text.substr(a, b + to.size() - a);
}

// The literals are split after escapes such as "\x01" because a hex escape swallows every hex
// digit after it, and the b would become part of the number. U+0085 is two bytes in UTF-8 yet
// gives one space, while U+00A0 begins with the same byte C2 and must come through unchanged, so
// single bytes cannot decide.
TEST(HtmlEscaped, EveryMarkupCharacterAndNoControlCharacter) {
  const struct {
    const char* name;
    std::string text, escaped;
  } cases[] = {
      {"plain Japanese stays", "給料4月分", "給料4月分"},
      {"ampersand", "A&B", "A&amp;B"},
      {"an entity's look-alike", "&amp;", "&amp;amp;"},
      {"a tag", "<b>昼食</b>", "&lt;b&gt;昼食&lt;/b&gt;"},
      {"double and single quotes", "3\"棚' ", "3&quot;棚&#39; "},
      {"tab and line end are white space", "a\tb\nc\r", "a\tb\nc\r"},
      {"C0 control and DEL", std::string("a\x01" "b\x7f" "c"), "a b c"},
      {"C1 control U+0085", "a\xc2\x85" "b", "a b"},
      {"U+00A0 and U+00E9 stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.name;
}

TEST(ExportHtml, PageHasDoctypeLanguageCharsetTitleAndStyle) {
  ExportDocument doc{"家計 <4月>", {{"表", {"A"}, {}, -1, {{{{"1"}}}}}}};
  const std::string html = ExportHtml(doc);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u) << html;
  EXPECT_NE(html.find("<title>家計 &lt;4月&gt;</title>"), std::string::npos) << html;
  EXPECT_NE(html.find(".num { text-align: right; }"), std::string::npos) << html;
  // 16 is the length of the two closing lines, 8 characters each with the line end.
  EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");
  // No layout attributes: the look is the style's.
  for (const char* word : {"align=", "width=", "border=", "bgcolor", "<font", "summary="})
    EXPECT_EQ(html.find(word), std::string::npos) << word;

  // Without a title of its own the page takes the first table's caption.
  doc.title.clear();
  // The blanks at both ends and the doubled one in the middle are deliberate: title and caption
  // must both come out trimmed, with single blanks.
  doc.tables[0].caption = " 年の月の日別集計  2011年 1月～2011年12月 ";
  const std::string titled = ExportHtml(doc);
  EXPECT_NE(titled.find("<title>年の月の日別集計 2011年 1月～2011年12月</title>"), std::string::npos) << titled;
  EXPECT_NE(titled.find("<caption>年の月の日別集計 2011年 1月～2011年12月</caption>"), std::string::npos) << titled;
}

// A ledger-like table: a carried-over row headed across the columns before the
// balance, entries headed by their dates, an amount-less cell, a totals row
// with a figure right-aligned under a text column.
TEST(ExportHtml, TableWithRowHeadersNumbersSpansAndTotals) {
  ExportTable t;
  t.caption = "現金一覧表 2011年 4月度";
  t.headers = {"No", "日付", "摘要", "入金", "残高"};
  t.numeric = {true, false, false, true, true};
  t.rowHeader = 1;
  // The first cell takes columns 0 to 3 and so covers the row header column 1, which makes it the
  // row's th; the amount then falls in column 4. Align::Text is needed because the cell starts in
  // column 0, which is numeric.
  t.rows.push_back({{{"繰越残高", 4, 1, Align::Text}, {"1,400"}}, false});
  t.rows.push_back({{{"1"}, {"4/4"}, {"パン & \"牛乳\""}, {""}, {"1,350"}}, false});
  // Columns follow from the spans before a cell, not from its index: the label takes 0 and 1, so
  // "-50" stands in text column 2 and gets its num class only from Align::Number. "0" and "1,350"
  // land in 3 and 4 and take theirs from the column.
  t.rows.push_back({{{"合計", 2, 1, Align::Text}, {"-50", 1, 1, Align::Number}, {"0"}, {"1,350"}}, true});
  const std::string html = ExportHtml({{}, {t}});
  EXPECT_EQ(Between(html, "<table>", "</table>"),
            "<table>\n"
            "<caption>現金一覧表 2011年 4月度</caption>\n"
            "<thead>\n"
            "<tr><th scope=\"col\" class=\"num\">No</th><th scope=\"col\">日付</th><th scope=\"col\">摘要</th>"
            "<th scope=\"col\" class=\"num\">入金</th><th scope=\"col\" class=\"num\">残高</th></tr>\n"
            "</thead>\n"
            "<tbody>\n"
            "<tr><th scope=\"row\" colspan=\"4\">繰越残高</th><td class=\"num\">1,400</td></tr>\n"
            "<tr><td class=\"num\">1</td><th scope=\"row\">4/4</th><td>パン &amp; &quot;牛乳&quot;</td>"
            "<td class=\"num\"></td><td class=\"num\">1,350</td></tr>\n"
            "<tr class=\"total\"><th scope=\"row\" colspan=\"2\">合計</th><td class=\"num\">-50</td>"
            "<td class=\"num\">0</td>"
            "<td class=\"num\">1,350</td></tr>\n"
            "</tbody>\n"
            "</table>");
}

// A statement-like table: a class over three rows, a group over two, then a
// total row whose label heads it.
TEST(ExportHtml, RowSpansLeaveTheirColumnsOutOfTheRowsBelow) {
  ExportTable t{"計算書", {"種別", "グループ", "品目", "金額"}, {false, false, false, true}, 2, {}};
  // The numbers after the text are colspan, then rowspan. Column 0 is now taken for three rows and
  // column 1 for two, so the next row's first cell falls in column 2 and is its header, and the
  // row after that starts in column 1.
  t.rows.push_back({{{"入金", 1, 3}, {"給与", 1, 2}, {"給料"}, {"200"}}, false});
  t.rows.push_back({{{"副業"}, {"1"}}, false});
  t.rows.push_back({{{"雑"}, {"賞与"}, {"5"}}, false});
  // The spans from above have ended, so this row fills all four columns itself: 3 + 1.
  t.rows.push_back({{{"入金合計", 3, 1, Align::Text}, {"206"}}, true});
  const std::string body = Between(ExportHtml({{}, {t}}), "<tbody>", "</tbody>");
  EXPECT_EQ(body,
            "<tbody>\n"
            "<tr><td rowspan=\"3\">入金</td><td rowspan=\"2\">給与</td><th scope=\"row\">給料</th>"
            "<td class=\"num\">200</td></tr>\n"
            "<tr><th scope=\"row\">副業</th><td class=\"num\">1</td></tr>\n"
            "<tr><td>雑</td><th scope=\"row\">賞与</th><td class=\"num\">5</td></tr>\n"
            "<tr class=\"total\"><th scope=\"row\" colspan=\"3\">入金合計</th><td class=\"num\">206</td></tr>\n"
            "</tbody>");
}

TEST(ExportHtml, EmptyTableSaysSoAcrossItsColumns) {
  // The message cell spans as many columns as there are headers, here 3, and stays a plain td
  // although column 1 is the row header.
  const ExportTable t{"抽出結果 0件", {"No", "日付", "金額"}, {true, false, true}, 1, {}};
  const std::string html = ExportHtml({{}, {t}});
  EXPECT_EQ(Between(html, "<tbody>", "</tbody>"), "<tbody>\n<tr><td colspan=\"3\">行がありません</td></tr>\n</tbody>");
  EXPECT_NE(html.find("<th scope=\"col\">日付</th>"), std::string::npos);

  // With a single column the colspan attribute is left out, as a span of 1 is elsewhere.
  const ExportTable one{"一列", {"品目"}, {}, 0, {}};
  EXPECT_NE(ExportHtml({{}, {one}}).find("<tr><td>行がありません</td></tr>"), std::string::npos);
}

TEST(ExportHtml, NoHeaderCellIsEverEmpty) {
  // The blank second header must be replaced by its column number counted from 1, and the empty
  // caption by the document's title.
  ExportTable t{"", {"品目", " ", "金額"}, {false, false, true}, 0, {}};
  // An empty cell in the row header column is written as td, since a th without text would head
  // the row with nothing.
  t.rows.push_back({{{""}, {"x"}, {"1"}}, false});  // no name to head its row
  const std::string html = ExportHtml({"題", {t}});
  EXPECT_NE(html.find("<th scope=\"col\">2列目</th>"), std::string::npos) << html;
  EXPECT_NE(html.find("<tr><td></td><td>x</td><td class=\"num\">1</td></tr>"), std::string::npos) << html;
  EXPECT_NE(html.find("<caption>題</caption>"), std::string::npos) << html;  // the page's title stands in
  EXPECT_EQ(html.find("<th scope=\"row\"></th>"), std::string::npos);
}

TEST(ExportHtml, RowsThatDoNotFillTheTableAreRefused) {
  using Rows = std::vector<ExportRow>;
  // Each case is laid into a table of two columns. "b" with span 2 starts in column 1 and would
  // need a third; "c" finds only column 1 free below the rowspan of "a", yet asks for two. In the
  // zero span case the widths still add up to 2 (0 + 1 + 1), so a check of the sum alone would let
  // it pass.
  const struct {
    const char* name;
    Rows rows;
  } cases[] = {
      {"too few cells", {{{{"a"}}, false}}},
      {"too many cells", {{{{"a"}, {"b"}, {"c"}}, false}}},
      {"a span beyond the last column", {{{{"a"}, {"b", 2}}, false}}},
      {"a rowspan beyond the last row", {{{{"a", 1, 2}, {"b"}}, false}}},
      {"a cell over a rowspan's column", {{{{"a", 1, 2}, {"b"}}, false}, {{{"c", 2}}, false}}},
      {"a zero span", {{{{"a", 0}, {"b"}, {"c"}}, false}}},
  };
  for (const auto& c : cases) {
    const ExportTable t{"T", {"A", "B"}, {}, 0, c.rows};
    EXPECT_THROW(ExportHtml({{}, {t}}), std::invalid_argument) << c.name;
  }
  // A table without columns is refused even though it has no row that could fail to fit.
  EXPECT_THROW(ExportHtml({{}, {ExportTable{"no columns", {}, {}, -1, {}}}}), std::invalid_argument);
}

TEST(ExportHtml, EveryTableOfTheDocumentInTurn) {
  const ExportTable a{"一", {"A"}, {}, -1, {{{{"1"}}, false}}};
  const ExportTable b{"二", {"B"}, {}, -1, {{{{"2"}}, false}}};
  const std::string html = ExportHtml({"両方", {a, b}});
  const size_t first = html.find("<caption>一</caption>");
  const size_t second = html.find("<caption>二</caption>");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // The first table must be closed before the second caption, so the tables follow one another and
  // are not nested.
  EXPECT_LT(html.find("</table>"), second);
}

TEST(ExportHtml, FileIsUtf8AndReplacedOnlyWhenWhole) {
  test::TempFolder folder;
  const auto file = folder / "一覧.html";
  const ExportDocument doc{"一覧", {{"一覧", {"品目"}, {}, 0, {{{{"食費"}}, false}}}}};
  // Older content is put there first, so that the write has to replace a file and not just create
  // one.
  test::WriteBytes(file, "old");
  WriteHtmlExportFile(file, doc);
  EXPECT_EQ(test::ReadBytes(file), ExportHtml(doc));
  EXPECT_NE(test::ReadBytes(file).find("食費"), std::string::npos);  // UTF-8 bytes, no code page change

  // The parent folder does not exist: the writer neither creates it nor returns quietly, but
  // throws and leaves no file.
  const auto missing = folder / "無い" / "一覧.html";
  EXPECT_THROW(WriteHtmlExportFile(missing, doc), FileError);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace sf
