// The print preview under the offscreen platform: what it says while the user
// moves through the pages, the inverse display kept for the screen only, the
// printer that is not there, and the pages saved as PDF.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "reports/plPrevFormPF.h"
#include "reports/preview_texts.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// The 45 entries fill page 1, so the totals row makes a second page and both page buttons have
// something to do. The balance column is a plain "x" because no test here reads it.
sf::PrintDocument TwoPages() {
  sf::LedgerPrintInput in;
  in.title = sf::SplitPrintTitle("現金一覧表,期間 2011年4月3日～4月9日");
  in.titles = {"No", "日付", "科目", "摘要", "入金", "出金", "残高"};
  in.carriedBalance = "1,000";
  for (int i = 1; i <= 45; ++i)
    in.entries.push_back({std::to_string(i), "4/5(火)", "給与", "e" + std::to_string(i), "100", "", "x"});
  in.totals = {"本週集計", "", "", "", "4,500", "0", "4,500"};
  sf::PrintDocument d;
  d.title = in.title;
  d.ledger = in;
  return d;
}

// Opens the preview on the two-page ledger and owns it, so the dialog is gone at the end of the
// block that declares an Opened.
struct Opened {
  Opened() : dialog(std::make_unique<sf::TplPrevForm1>(TwoPages())) { ShowAndFocus(dialog.get()); }
  void Press(int tag) {
    // Focus moves first because the key goes to the button as a user would press it. Entering a
    // button is also spoken, so tests that press one look at the last spoken line, not the first.
    dialog->Button(tag)->setFocus();
    QTest::keyClick(dialog->Button(tag), Qt::Key_Return);
  }
  // A point near the sheet's edge, outside any text or frame, so it shows the colour of the sheet
  // itself.
  QRgb Corner() const { return dialog->PageImage().pixel(2, 2); }
  std::unique_ptr<sf::TplPrevForm1> dialog;
};

}  // namespace

// Qt Test runs each private slot as a test and calls init before every one. As the class is
// declared in a .cpp file, the moc output is included at the end of the file.
class PreviewWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    // The colour choice is stored in the ini file and outlives a dialog. Without this line a test
    // could start inverse because an earlier one left it so.
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyPrintColour, "白黒");
    TakeTranscript();
  }

  void opensOnPageOneAndSaysWhereItIs() {
    Opened o;
    QCOMPARE(o.dialog->Caption(), std::string("データ一覧表(A4縦) 1/2ページ"));
    // TakeSpoken also empties the list, so each later check hears only what was said since the
    // previous call.
    const V opening = TakeSpoken();
    QVERIFY2(opening == (V{"データ一覧表(A4縦) 1/2ページの　プレビュー 印刷の　確認"}), Joined(opening).c_str());
    QVERIFY(o.dialog->Button(1)->hasFocus());
    QVERIFY(o.dialog->Button(2)->isEnabled());
    // Button 2 goes forward and button 3 goes back. Each is disabled at the end it cannot pass, so
    // on page 1 of 2 only the forward button works.
    QVERIFY(!o.dialog->Button(3)->isEnabled());

    o.Press(2);
    QCOMPARE(o.dialog->ShownPage(), 2);
    QCOMPARE(o.dialog->Caption(), std::string("データ一覧表(A4縦) 2/2ページ"));
    QVERIFY(!o.dialog->Button(2)->isEnabled());
    QVERIFY(o.dialog->Button(3)->isEnabled());
    const V spoken = TakeSpoken();
    // The empty check comes first because back() on an empty vector is undefined.
    QVERIFY2(!spoken.empty() && spoken.back() == "ページ2/2", Joined(spoken).c_str());

    // A button is said with its caption on entry; the prefix is not heard again.
    o.dialog->Button(5)->setFocus();
    const V entered = TakeSpoken();
    QVERIFY2(entered == (V{"縮小の　確認"}), Joined(entered).c_str());
    // The arrows do nothing: the focus stays.
    QTest::keyClick(o.dialog->Button(5), Qt::Key_Right);
    QTest::keyClick(o.dialog->Button(5), Qt::Key_Down);
    QVERIFY(o.dialog->Button(5)->hasFocus());
    QCOMPARE(o.dialog->ShownPage(), 2);

    o.Press(3);
    QCOMPARE(o.dialog->ShownPage(), 1);
    QCOMPARE(TakeSpoken().back(), std::string("ページ1/2"));
    QTest::keyClick(o.dialog->Button(1), Qt::Key_Escape);
    QVERIFY(!o.dialog->isVisible());
  }

  void zoomInOutAndTheWholePage() {
    Opened o;
    // A fixed window size keeps the whole-page width comparable between the start of the test and
    // its end.
    o.dialog->resize(800, 600);
    const int whole = o.dialog->PageImage().width();
    QVERIFY(whole > 100);
    o.Press(4);
    const int larger = o.dialog->PageImage().width();
    QVERIFY2(larger > whole, (std::to_string(larger) + " " + std::to_string(whole)).c_str());
    o.Press(5);
    // Two steps down after one step up must end below the larger width. The size of a step is left
    // open.
    o.Press(5);
    QVERIFY(o.dialog->PageImage().width() < larger);
    o.dialog->Command("WholeItem")->trigger();
    QCOMPARE(o.dialog->PageImage().width(), whole);
  }

  void inverseDisplayIsKeptAndOnlyOnTheScreen() {
    sf::test::TempFolder folder;
    {
      // The block destroys the first dialog before the second one opens, so the second can know
      // the choice only from the stored setting.
      Opened o;
      QVERIFY(!o.dialog->InverseDisplay());
      QCOMPARE(o.Corner(), QColor(Qt::white).rgb());
      o.dialog->Command("HyojiColor2")->trigger();
      QCOMPARE(sf::ReadSetting(sf::HasetIniPath(), sf::kKeyPrintColour), std::string("反転"));
      QVERIFY(o.dialog->Command("HyojiColor2")->isChecked());
      // The two colour commands exclude each other: checking one has to clear the other.
      QVERIFY(!o.dialog->Command("HyojiColor1")->isChecked());
      QCOMPARE(o.Corner(), QColor(Qt::black).rgb());
      // The PDF of an inverse preview is black on white.
      sf::QueueChooserAnswer(folder / "inv.pdf");
      o.dialog->Command("PdfItem")->trigger();
      QVERIFY(std::filesystem::exists(folder / "inv.pdf"));
      o.dialog->close();
    }
    {
      Opened o;  // the choice is still in effect
      QVERIFY(o.dialog->InverseDisplay());
      QVERIFY(o.dialog->Command("HyojiColor2")->isChecked());
      QCOMPARE(o.Corner(), QColor(Qt::black).rgb());
      o.dialog->Command("HyojiColor1")->trigger();
      QCOMPARE(sf::ReadSetting(sf::HasetIniPath(), sf::kKeyPrintColour), std::string("白黒"));
      QCOMPARE(o.Corner(), QColor(Qt::white).rgb());
      o.dialog->close();
    }
    // The skip stands after the screen checks so that they also run where pdftoppm is missing.
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
    QProcess render;
    const QString pdf = QString::fromStdString((folder / "inv.pdf").string());
    const QString png = QString::fromStdString((folder / "inv").string());
    // With -singlefile the picture is named inv.png, without a page number. At 20 dots per inch a
    // pixel is 25.4 / 20 = 1.27 mm, so the point (2, 2) lies about 3 mm inside the sheet, in the
    // blank margin.
    render.start("pdftoppm", {"-r", "20", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, png});
    QVERIFY(render.waitForFinished(30000));
    const QImage sheet(png + ".png");
    QVERIFY(!sheet.isNull());
    QCOMPARE(qGray(sheet.pixel(2, 2)), 255);
  }

  void withoutAPrinterItSaysSoAndStays() {
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed here");
    Opened o;
    // Each message needs its own answer, queued before the action that shows it.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Press(1);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.dialog->Command("PrinterSetupItem")->trigger();
    QVERIFY(o.dialog->isVisible());
    const V lines = TakeTranscript();
    const std::string line = "msg\t確認\t" + std::string(sf::kNoPrinterMessage) + "\tok";
    // Printing and printer setup must each give the message once. A transcript line holds the
    // kind, the caption, the text and the answer, separated by tabs.
    QVERIFY2(std::count(lines.begin(), lines.end(), line) == 2, Joined(lines).c_str());
  }

  void savesThePdfAndAsksBeforeReplacingAFile() {
    sf::test::TempFolder folder;
    // The chooser starts in a "pdf" folder below the export folder, which is why that folder is
    // expected to exist after the first save.
    sf::SharedSettings().exportFolder = folder.path().string();
    const auto file = folder / "現金.pdf";
    Opened o;
    // Drops the opening announcement, so the next check can compare the whole list with the one
    // line about saving.
    TakeSpoken();
    sf::QueueChooserAnswer(file);
    o.dialog->Command("PdfItem")->trigger();
    // Every PDF file starts with these five characters, which tells a real PDF from the "earlier"
    // text written below.
    QCOMPARE(sf::test::ReadBytes(file).substr(0, 5), std::string("%PDF-"));
    QCOMPARE(TakeSpoken(), (V{"PDFに保存しました " + file.string()}));
    QVERIFY(std::filesystem::is_directory(folder / "pdf"));  // where the chooser opened

    sf::test::WriteBytes(file, "earlier");
    sf::QueueChooserAnswer(file);
    // Answering No must leave the old bytes as they are; the same steps with Yes then replace
    // them.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.dialog->Command("PdfItem")->trigger();
    QCOMPARE(sf::test::ReadBytes(file), std::string("earlier"));
    QVERIFY(Contains(TakeTranscript(), "msg\tファイル保存\t" + file.string() + "は存在しますが上書きをしますか\tno"));

    sf::QueueChooserAnswer(file);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.dialog->Command("PdfItem")->trigger();
    QCOMPARE(sf::test::ReadBytes(file).substr(0, 5), std::string("%PDF-"));

    // A folder that cannot take the file: told, nothing else changes.
    sf::QueueChooserAnswer(folder / "無い" / "a.pdf");
    // The parent folder is missing, so there is no file to ask about and the single Ok answers the
    // failure message.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.dialog->Command("PdfItem")->trigger();
    const V lines = TakeTranscript();
    // rfind with position 0 is a test for the beginning of the line, which leaves the rest of the
    // message free to differ.
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("msg\t確認\tPDFに保存できませんでした。", 0) == 0; }),
             Joined(lines).c_str());
    QVERIFY(o.dialog->isVisible());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new PreviewWindowTests; });
}

#include "preview_window_test.moc"
