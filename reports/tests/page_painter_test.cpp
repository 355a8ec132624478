// The pages painted: on an image as the preview shows them, and into a PDF read
// back with pdftotext and pdfinfo (poppler-utils).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <filesystem>

#include <unistd.h>

#include "reports/page_painter.h"
#include "reports/print_layouts.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

// Builds a ledger one entry too long for one page: 45 entries fill page 1 and push the totals row
// to page 2. The balance starts at 1,000 and grows by 100 an entry, so entry 45 ends at 1000 + 45
// * 100 = 5,500, the amount page 2 has to carry over.
LedgerPrintInput TwoPageLedger() {
  LedgerPrintInput in;
  in.title = SplitPrintTitle("現金一覧表,期間 2011年4月3日～4月9日");
  in.titles = {"No", "日付", "科目", "摘要", "入金", "出金", "残高"};
  in.carriedBalance = "1,000";
  for (int i = 1; i <= 45; ++i) {
    const int balance = 1000 + 100 * i;  // hundreds only: 1,100 ... 5,500
    // The balance is a multiple of 100, so the remainder is either 0 or already three digits long
    // and only the zero needs padding: 1100 gives "1,100" and 2000 gives "2,000".
    const std::string hundreds = balance % 1000 == 0 ? "000" : std::to_string(balance % 1000);
    in.entries.push_back({std::to_string(i), "4/5(火)", "給与", "e" + std::to_string(i), "100", "",
                          std::to_string(balance / 1000) + "," + hundreds});
  }
  in.totals = {"本週集計", "", "", "", "4,500", "0", "4,500"};
  in.printDate = 20110428;
  return in;
}

std::vector<PrintPage> Pages(const LedgerPrintInput& in) {
  std::vector<PrintPage> pages;
  // Pages are numbered from 1, and the false asks for the normal black on white display.
  for (int n = 1; n <= LedgerPageCount(in); ++n) pages.push_back(LedgerListPage(in, n, false));
  return pages;
}

// Returns an empty string when the program does not start, runs longer than 30 seconds or exits
// with an error. The checks for text that must be present then fail instead of reading half an
// answer.
QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfWriter, TwoPageLedgerReadsBackAsText) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
  test::TempFolder folder;
  const auto file = folder / "現金.pdf";
  const LedgerPrintInput in = TwoPageLedger();
  // WritePdf answers nullopt on success and a value on failure, so later tests check for "not
  // nullopt".
  ASSERT_EQ(WritePdf(file, in.title.title, Pages(in)), std::nullopt);

  const QString path = QString::fromStdString(file.string());
  const QString info = Output("pdfinfo", {path});
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+現金一覧表"))) << info.toStdString();
  // The word boundary keeps a count such as 20 from passing as 2.
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();

  // Equal -f and -l values limit the text to one page, and the final "-" sends it to standard
  // output, where Output reads it.
  const QString page1 = Output("pdftotext", {"-f", "1", "-l", "1", "-layout", path, "-"});
  const QString page2 = Output("pdftotext", {"-f", "2", "-l", "2", "-layout", path, "-"});
  EXPECT_TRUE(page1.contains("現金一覧表")) << page1.toStdString();
  EXPECT_TRUE(page1.contains("繰越残高")) << page1.toStdString();
  EXPECT_TRUE(page1.contains("e45")) << page1.toStdString();
  // 2011 is Heisei 23, because 2011 - 1988 = 23.
  EXPECT_TRUE(page1.contains("印刷日 平成23年4月28日")) << page1.toStdString();
  EXPECT_TRUE(page2.contains("繰越金額")) << page2.toStdString();
  EXPECT_TRUE(page2.contains("5,500")) << page2.toStdString();
  EXPECT_TRUE(page2.contains("本週集計")) << page2.toStdString();
  EXPECT_TRUE(page2.contains("4,500")) << page2.toStdString();
  EXPECT_FALSE(page2.contains("e45")) << page2.toStdString();
}

TEST(PdfWriter, AFileThatCannotBeWrittenIsReportedAndAnEarlierOneKept) {
  test::TempFolder folder;
  const LedgerPrintInput in = TwoPageLedger();
  // The parent folder does not exist, so the write has to fail and must not create the path.
  EXPECT_NE(WritePdf(folder / "無い" / "a.pdf", "t", Pages(in)), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder / "無い" / "a.pdf"));

  // A read-only folder: the earlier file stays whole.
  const auto file = folder / "old.pdf";
  test::WriteBytes(file, "earlier");
  // Read and execute still let the folder be entered and its files read, but no file in it can be
  // created, renamed or removed.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool writable = ::access(folder.path().c_str(), W_OK) == 0;  // root writes anyway
  const auto result = WritePdf(file, "t", Pages(in));
  // Full rights come back before any check, because removing the folder's contents needs write
  // permission.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  if (!writable) {
    EXPECT_NE(result, std::nullopt);
    EXPECT_EQ(test::ReadBytes(file), "earlier");
  }
}

// Share of pixels in a rectangle darker than mid-grey.
double DarkShare(const QImage& img, QRect r) {
  // Each comparison adds 0 or 1. The inclusive right() and bottom() of a QRect match its width and
  // height: QRect(5, 5, 40, 15) covers x 5 to 44 and y 5 to 19, which is 600 pixels.
  int dark = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) dark += qGray(img.pixel(x, y)) < 128;
  return double(dark) / (r.width() * r.height());
}

TEST(PagePainter, PreviewImageNormalAndInverse) {
  const LedgerPrintInput in = TwoPageLedger();
  // 0.25 px a tenth of a millimetre: 525 x 742.5.
  for (bool inverse : {false, true}) {
    QImage img(525, 743, QImage::Format_RGB32);
    // Qt::gray is lighter than the limit in DarkShare, so the inverse margin reaches 1.0 only if
    // the black sheet was really painted over it.
    img.fill(Qt::gray);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter painter(&img);
      PaintPage(painter, LedgerListPage(in, 1, inverse), QRectF(0, 0, 525, 742.5));
    }
    // A blank margin has the sheet's colour; the title's box has ink in it.
    const double margin = DarkShare(img, QRect(5, 5, 40, 15));
    const double title = DarkShare(img, QRect(200, 25, 125, 13));
    if (!inverse) {
      // The bounds on the title are wide because glyph shapes depend on the installed font. They
      // only tell real text from an empty or a solid box.
      EXPECT_EQ(margin, 0.0);
      EXPECT_GT(title, 0.02);
      EXPECT_LT(title, 0.9);
    } else {
      EXPECT_EQ(margin, 1.0);
      EXPECT_LT(title, 0.98);
      EXPECT_GT(title, 0.1);
    }
  }
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
  // Also when the test list is read at build time, outside ctest's environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Painting text needs a running QGuiApplication, and its constructor picks the platform, so the
  // variable has to be set before this line.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
