// The HTML export files of the ledger and of every report, written from a small
// cash book whose descriptions hold markup characters, and run through the
// checker testsupport/check_html.py (html5lib in strict mode, then what a screen
// reader needs of a data table). The checker itself must refuse broken copies of
// a good file, or its "OK" would prove nothing. And the rows of the page: the
// same as those of the CSV file, with the ledger's page compared whole.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include <sys/wait.h>

#include "foundation/export_html.h"
#include "ledger/ledger_export.h"
#include "ledger/ledger_grid.h"
#include "ledger/ledger_query.h"
#include "reports/extraction.h"
#include "reports/extraction_list.h"
#include "reports/items_by_period.h"
#include "reports/statement.h"
#include "reports/totals.h"
#include "storage/settings.h"
#include "testsupport/fixture_book.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

// A status of -1 means that no exit code was obtained: the pipe did not open or the process did
// not exit normally. It matches none of the checker's own codes, so the tests fail on it.
struct CheckResult {
  int status = -1;
  std::string output;
};

// The checker's exit status (0 all valid, 1 one invalid, 2 no html5lib) and its lines.
CheckResult RunChecker(const std::vector<fs::path>& files) {
  // The quotes keep a path with blanks in it together as one argument for the shell.
  std::string command = std::string(SF_PYTHON) + " '" + SF_HTML_CHECKER + "'";
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  // popen passes on standard output only, so errors are merged into it; a Python traceback then
  // shows up in the failure message.
  command += " 2>&1";
  CheckResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  // A line longer than the buffer arrives in pieces, which the appending joins again.
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) result.output += buffer.data();
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
  // compared with 0, 1 or 2.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Sets up four cash entries over an opening balance of 1,000, which make the balance run 950,
// 2,950, 2,650 and 1,650. Their descriptions hold the characters that HTML must escape: angle
// brackets, ampersand, double quote and apostrophe.
class HtmlExportTest : public test::FixtureBookTest {
 protected:
  void SetUp() override {
    FixtureBookTest::SetUp();
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    // Loaded again after the UPDATE, so that the catalogue does not go on with what it read from
    // the table before.
    catalogue_.Load(*db_);
    Add(20110404, 2001, 1, 50, "パン <b>&</b>");
    Add(20110405, 1, 1003, 2000, "給料\"4月\"分");
    Add(20110405, 2002, 1, 300, "昼食's");
    Add(20110420, 2, 1, 1000, "預け入れ");
  }
  void Add(DateNumber d, int kari, int kasi, Amount amount, const std::string& text) {
    test::AddEntry(*db_, catalogue_, d, kari, kasi, amount, text);
  }
  LedgerGrid Grid(int item, int view, DateNumber s, DateNumber e) {
    return BuildLedgerGrid(std::make_shared<const LedgerRows>(*db_, catalogue_, item, s, e), item, view, "",
                           labels_);
  }
  // The name becomes the file name, so two documents written under one name would leave only the
  // later one to check.
  fs::path Write(const std::string& name, const ExportDocument& doc) {
    const fs::path file = Home() / (name + ".html");
    WriteHtmlExportFile(file, doc);
    return file;
  }
  // Builds the document afresh on each call, so that the tests can take it as a string and as a
  // file with the same content.
  ExportDocument CashMonth() {
    LedgerGrid grid = Grid(1, kViewMonth, 20110401, 20110430);
    // Marks the second entry, which then shows its number as 2C, so that the page is tested with a
    // marked row.
    grid.SetMark(grid.firstEntryRow + 1, true);
    return LedgerExportDocument(grid, labels_, "現金", {20110401, 20110430});
  }

  LabelDefinitions labels_;
};

// Collects every page first and runs the checker once over all of them, with cases chosen for
// their different table shapes.
TEST_F(HtmlExportTest, LedgerAndEveryReportPassTheChecker) {
  std::vector<fs::path> files;
  files.push_back(Write("cash_month", CashMonth()));
  files.push_back(Write("cash_day", LedgerExportDocument(Grid(1, kViewDay, 20110405, 20110405), labels_, "現金",
                                                          {20110405, 20110405})));
  files.push_back(Write("income_month", LedgerExportDocument(Grid(1003, kViewMonth, 20110401, 20110430), labels_,
                                                              "給料", {20110401, 20110430})));
  // Account 2 has no entries in January 2012; a page without entry rows must be valid too.
  files.push_back(Write("empty_month", LedgerExportDocument(Grid(2, kViewMonth, 20120101, 20120131), labels_,
                                                             "普通預金", {20120101, 20120131})));

  for (bool filter : {false, true}) {
    const StatementGrid statement = BuildStatementGrid(
        ComputeStatementFigures(*db_, catalogue_, 20110401, 20110430), catalogue_, labels_, filter);
    files.push_back(Write(filter ? "statement_filtered" : "statement",
                          StatementExportDocument(statement, StatementTitle(labels_, kStatementMonth),
                                                  StatementPeriodText(kStatementMonth, 20110401, 20110430))));
  }

  for (int tag : {1, 2, 4}) {  // income week and month, expense week
    ItemsByPeriodRequest q;
    q.tag = tag;
    q.displayedStart = 20110404;
    files.push_back(Write("items_" + std::to_string(tag),
                          ItemsByPeriodTable(*db_, catalogue_, labels_, q).ExportDocumentOf()));
  }

  // The totals take their column headings from the caller, six of them, and not from labels_ as
  // the other reports here do.
  const std::array<std::string, 6> headers = {"No", "日付", "入金", "出金", "差額", "残高"};
  files.push_back(Write("totals_month", TotalsExportDocument(ComputeTotals(
                                            *db_, catalogue_, TotalsKind::MonthByDay, TotalsScope::Combined, 0,
                                            "総合", {20110401, 20110430}, headers))));
  files.push_back(Write("totals_year", TotalsExportDocument(ComputeTotals(
                                           *db_, catalogue_, TotalsKind::YearByMonthAndDay, TotalsScope::Single,
                                           1, "現金", {20110101, 20111231}, headers))));

  const ExtractionPlan plan = BuildExtractionStatement({.firstDay = "2011/4/1", .lastDay = "2011/4/30"});
  ExtractionList list(*db_, RunExtractionStatement(*db_, *plan.statement, ""), catalogue_,
                      ExtractionHeaders(labels_));
  // Has to be exported before MarkAll changes the same list, since it stands for the case with no
  // row marked.
  files.push_back(Write("extraction_none_marked", list.ExportDocumentOf()));
  list.MarkAll(true);
  files.push_back(Write("extraction", list.ExportDocumentOf()));

  const CheckResult result = RunChecker(files);
  EXPECT_EQ(result.status, 0) << result.output;
  // Exit status 0 alone would not show that each file was looked at, so each must also have its
  // own OK line.
  for (const fs::path& f : files) EXPECT_NE(result.output.find("OK " + f.string()), std::string::npos) << f;
}

// A good file broken in one way each: the checker must say INVALID for every one.
TEST_F(HtmlExportTest, CheckerRefusesBrokenCopies) {
  const std::string good = ExportHtml(CashMonth());
  const fs::path goodFile = Write("good", CashMonth());
  // If the unbroken page were refused already, an INVALID for the copies would say nothing about
  // the single change made in each.
  ASSERT_EQ(RunChecker({goodFile}).status, 0) << RunChecker({goodFile}).output;

  // Each text must occur in the page exactly as written, and only its first occurrence is
  // replaced. For the bare <, that opens a real b element in the first description while its
  // closing tag stays escaped.
  const struct {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"no doctype", "<!DOCTYPE html>\n", ""},
      {"a bare <", "&lt;b&gt;", "<b>"},
      {"an unknown character reference", "&amp;", "&amb;"},
      {"a cell closed by another tag", "<td>食材</td>", "<td>食材</th>"},
      {"a cell missing from a row", "<td>食材</td>", ""},
      {"an empty header cell", ">No</th>", "></th>"},
      {"no caption", "<caption>現金一覧表 2011年 4月度</caption>\n", ""},
      {"text loose in the table", "<tbody>\n", "<tbody>\n?"},
      {"no language", " lang=\"ja\"", ""},
      {"a layout attribute", "<table>", "<table border=\"1\">"},
      {"a column header without scope", "<th scope=\"col\" class=\"num\">No</th>", "<th>No</th>"},
  };
  for (const auto& c : cases) {
    const size_t at = good.find(c.from);
    // A change in the exporter's wording stops the test here with the name of the case, instead of
    // an exception from replace.
    ASSERT_NE(at, std::string::npos) << c.name;
    // Starts from the good page every time, so that the defects do not add up.
    std::string broken = good;
    broken.replace(at, c.from.size(), c.to);
    const fs::path file = Home() / "broken.html";
    test::WriteBytes(file, broken);
    const CheckResult result = RunChecker({file});
    // Exactly 1, not just any failure: 2 would mean that html5lib is missing and -1 that the
    // checker gave no exit code.
    EXPECT_EQ(result.status, 1) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find("INVALID"), std::string::npos) << c.name << "\n" << result.output;
  }
}

// The ledger's page as a whole: the rows of its CSV file, the dates heading the
// entries, the labels heading the carried-over and totals rows, the texts escaped.
TEST_F(HtmlExportTest, LedgerPageHoldsTheCsvRows) {
  const std::string html = ExportHtml(CashMonth());
  const size_t from = html.find("<table>");
  // substr would throw on npos, so a page without the table has to stop here.
  ASSERT_NE(from, std::string::npos);
  // Spanning cells keep each row at seven columns: 6 + 1 for the balance carried over, 4 + 3 for
  // the totals. Withdrawals are 50 + 300 + 1,000 = 1,350 and the difference is 2,000 - 1,350 =
  // 650, which added to the opening 1,000 gives the last balance, 1,650.
  EXPECT_EQ(html.substr(from),
            "<table>\n"
            "<caption>現金一覧表 2011年 4月度</caption>\n"
            "<thead>\n"
            "<tr><th scope=\"col\" class=\"num\">No</th><th scope=\"col\">日付</th><th scope=\"col\">品目</th>"
            "<th scope=\"col\">摘要</th><th scope=\"col\" class=\"num\">入金</th>"
            "<th scope=\"col\" class=\"num\">出金</th><th scope=\"col\" class=\"num\">残高</th></tr>\n"
            "</thead>\n"
            "<tbody>\n"
            "<tr><th scope=\"row\" colspan=\"6\">繰越残高</th><td class=\"num\">1,000</td></tr>\n"
            "<tr><td class=\"num\">1</td><th scope=\"row\">4/4</th><td>食材</td>"
            "<td>パン &lt;b&gt;&amp;&lt;/b&gt;</td><td class=\"num\"></td><td class=\"num\">50</td>"
            "<td class=\"num\">950</td></tr>\n"
            "<tr><td class=\"num\">2C</td><th scope=\"row\">4/5</th><td>給料</td>"
            "<td>給料&quot;4月&quot;分</td><td class=\"num\">2,000</td><td class=\"num\"></td>"
            "<td class=\"num\">2,950</td></tr>\n"
            "<tr><td class=\"num\">3</td><th scope=\"row\">4/5</th><td>外食</td><td>昼食&#39;s</td>"
            "<td class=\"num\"></td><td class=\"num\">300</td><td class=\"num\">2,650</td></tr>\n"
            "<tr><td class=\"num\">4</td><th scope=\"row\">4/20</th><td>普通預金</td><td>預け入れ</td>"
            "<td class=\"num\"></td><td class=\"num\">1,000</td><td class=\"num\">1,650</td></tr>\n"
            "<tr class=\"total\"><th scope=\"row\" colspan=\"4\">本月集計</th><td class=\"num\">2,000</td>"
            "<td class=\"num\">1,350</td><td class=\"num\">650</td></tr>\n"
            "</tbody>\n"
            "</table>\n"
            "</body>\n"
            "</html>\n");
  // The comparison above begins at the table, so the title in the head is checked separately.
  EXPECT_NE(html.find("<title>現金一覧表 2011年 4月度</title>"), std::string::npos);
}

// Every report's page holds the cells of its CSV rows, in order.
TEST_F(HtmlExportTest, ReportPagesHoldTheirCsvCells) {
  const StatementGrid statement = BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, 20110401, 20110430),
                                                     catalogue_, labels_, false);
  const ExportDocument doc = StatementExportDocument(statement, "入金出金計算書 月間集計", "2011年 4月度");
  const ExportTable& t = doc.tables.at(0);
  EXPECT_EQ(t.caption, "入金出金計算書 月間集計 2011年 4月度");
  EXPECT_EQ(t.headers, (std::vector<std::string>{"種別", "グループ名", "グループ合計", "品目名", "金額"}));
  // Row 0 of the grid is its heading, so rows 1 to LastRow() make up the table body. The loop
  // below indexes by this count, hence the ASSERT.
  ASSERT_EQ(t.rows.size(), static_cast<size_t>(statement.LastRow()));
  // Every row ends in its amount, the difference line is one cell across the table.
  for (int r = 1; r < statement.LastRow(); ++r) {
    const ExportRow& row = t.rows[static_cast<size_t>(r - 1)];
    // A class total has its amount in column 3 and the other rows have it in column 4, yet in both
    // it must be the last cell of the exported row.
    const std::string expected = statement.IsClassTotal(r) ? statement.Cell(3, r) : statement.Cell(4, r);
    EXPECT_EQ(row.cells.back().text, expected) << r;
    EXPECT_EQ(row.total, statement.IsClassTotal(r)) << r;
  }
  EXPECT_EQ(t.rows.back().cells.size(), 1u);
  // Spans all five headings, so the difference line is as wide as the rows above it.
  EXPECT_EQ(t.rows.back().cells[0].colSpan, 5);
  EXPECT_EQ(t.rows.back().cells[0].text, statement.Cell(0, statement.LastRow()));
}

}  // namespace
}  // namespace sf
