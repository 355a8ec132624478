// The label definitions window under the offscreen platform: its opening and
// readings, a user text through the input dialog, the registration that writes
// the definitions file and reloads the labels, a file that cannot be written,
// and the leave question.
#include <QAction>
#include <QTest>

#include <filesystem>
#include <optional>

#include "entry/InputPF.h"
#include "entry/TeigiPF.h"
#include "entry/tests/master_list_window.h"
#include "foundation/codepage.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

struct Opened : OpenedList<sf::TTigiF> {
  Opened() : OpenedList(Answered::Committed) {}
};

}  // namespace

// These tests share process-wide state: the definitions file, the loaded labels, the queued
// message answers and the transcript. Each test relies on init() having put all of it back, so a
// text registered by one test does not show up in the next.
class LabelsWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    std::error_code ec;
    // The whole tree goes, not just a file, because one test puts a folder with content at this
    // path. The error code keeps a failed removal from throwing.
    fs::remove_all(sf::TeigiPath(), ec);
    // Must follow the removal: loading while the file still exists would bring back the user texts
    // an earlier test registered.
    sf::LoadLabels();
    TakeTranscript();
  }

  void opensOnTheFirstLabelAndReadsTheGrid() {
    Opened o;
    QCOMPARE(o.window->Caption(), std::string("定義設定"));
    // One title row plus the 15 labels, so the data rows are 1 to 15.
    QCOMPARE(o.window->Grid1()->RowCount(), 16);
    QCOMPARE(o.window->Grid1()->Row(), 1);
    QCOMPARE(o.window->Grid1()->CellText(1, 0), std::string("ﾌｨｰﾙﾄﾞ"));
    QVERIFY(!o.RegisterAvailable());
    QCOMPARE(TakeSpoken(), (V{"定義設定 1ﾌｨｰﾙﾄﾞ　idno 規定名　ID 項目名　 "}));

    o.Key(Qt::Key_Left);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ  1"}));
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"ﾌｨｰﾙﾄﾞ idno"}));
    // Row 1 is already the top, so the cursor stays and the edge word comes before the row. The
    // reading starts in column 1 and therefore lacks the row number.
    o.Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ ﾌｨｰﾙﾄﾞ　idno 規定名　ID 項目名　 "}));
    o.Key(Qt::Key_End);
    QCOMPARE(o.window->Grid1()->Col(), 3);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 項目名 "}));
    o.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(o.window->Grid1()->Row(), 15);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 項目名 "}));
    // Row 15 is the last, so the cursor stays. From column 3 only the last column is left to read,
    // and its user text is empty.
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ 項目名　 "}));
    o.Key(Qt::Key_Home);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ No 15"}));

    // F1: the row again, from the column the cursor is in.
    o.Key(Qt::Key_Right);
    TakeSpoken();
    // Set up before F1 is pressed, because the key press does not return until the help window has
    // closed.
    WhenModalOpens([](QWidget* help) { QTest::keyClick(help, Qt::Key_Escape); });
    o.Key(Qt::Key_F1);
    QCOMPARE(TakeSpoken().back(), std::string("ﾌｨｰﾙﾄﾞ　kingaku 規定名　金額 項目名　 "));
  }

  void aUserTextIsRegisteredIntoTheFileAndTheLabels() {
    Opened o;
    // Four steps down from row 1 reach row 5, the label kari.
    o.Down(4);
    o.Key(Qt::Key_Right);
    QCOMPARE(o.Cell(1), std::string("kari"));
    TakeSpoken();
    // Edit hands back the text the dialog held before the new one was typed: empty here, 収入 the
    // second time.
    QCOMPARE(o.Edit(QStringLiteral("収入")), std::string());
    QCOMPARE(o.Cell(3), std::string("収入"));
    QVERIFY(o.RegisterAvailable());
    QCOMPARE(TakeSpoken().back(), std::string("ﾌｨｰﾙﾄﾞ　kari 規定名　入金 項目名　収入 "));
    // Offered again, the user text is in the dialog; an unchanged answer is no change.
    QCOMPARE(o.Edit(QStringLiteral("収入")), std::string("収入"));

    // Answers are queued before the key that raises the question. With No the window stays open
    // and nothing reaches the disk.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(Qt::Key_F5);
    QVERIFY(o.window->isVisible());
    QVERIFY(!fs::exists(sf::TeigiPath()));
    QCOMPARE(TakeSpoken().back(), std::string("ﾌｨｰﾙﾄﾞ　kari 規定名　入金 項目名　収入 "));

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_F5);
    QVERIFY(!o.window->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t定義を更新しますか\tyes"));
    QCOMPARE(sf::Dialog().result, std::string("登録"));
    const std::string file = sf::ReadCp932File(sf::TeigiPath());
    // The line ends on both sides make this a match of the whole line, not of a part of a longer
    // one.
    QVERIFY2(file.find("\r\n5=kari,入金,収入\r\n") != std::string::npos, file.c_str());
    QVERIFY2(file.find("\r\n6=kasi,出金,\r\n") != std::string::npos, file.c_str());
    QCOMPARE(sf::Label("kari"), std::string("収入"));
    QCOMPARE(sf::Label("kasi"), std::string("出金"));

    // Opened again, the grid shows the registered text.
    Opened again;
    again.Down(4);
    QCOMPARE(again.Cell(3), std::string("収入"));
  }

  void aCancelledOrRefusedInputChangesNothing() {
    Opened o;
    o.Edit(std::nullopt);
    QCOMPARE(o.Cell(3), std::string());
    QVERIFY(!o.RegisterAvailable());
    QCOMPARE(TakeSpoken().back(), std::string("1ﾌｨｰﾙﾄﾞ　idno 規定名　ID 項目名　 "));
    // The input dialog takes any text it is handed; what does not fit is refused here.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // Five double-byte characters take 10 bytes in CP932, over the limit of 8.
    o.Edit(QStringLiteral("あいうえお"));
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t項目名は半角8文字（全角4文字）以内で入力してください\tok"));
    QCOMPARE(o.Cell(3), std::string());
    QVERIFY(!o.RegisterAvailable());
  }

  void aFileThatCannotBeWrittenKeepsTheWindowAndItsChanges() {
    fs::create_directories(sf::TeigiPath() / "in_the_way");  // a folder where the file goes
    Opened o;
    o.Edit(QStringLiteral("通し"));
    // Two messages follow F5, answered in queue order: Yes to the registration question, then Ok
    // to the report that the file could not be written.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_F5);
    QVERIFY(o.window->isVisible());
    QVERIFY(o.RegisterAvailable());
    QCOMPARE(o.Cell(3), std::string("通し"));
    QCOMPARE(sf::Label("idno"), std::string("ID"));
    const V lines = TakeTranscript();
    bool told = false;
    for (const std::string& l : lines)
      told = told || (l.rfind("msg\t確認\tファイル ", 0) == 0 && l.find("Saifunateigi.dat") != std::string::npos);
    QVERIFY2(told, Joined(lines).c_str());

    // With the folder gone, the same window registers the text it kept; nothing is typed again.
    fs::remove_all(sf::TeigiPath());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_F5);
    QVERIFY(!o.window->isVisible());
    QCOMPARE(sf::Label("idno"), std::string("通し"));
  }

  void leavingWithChangesAsksFirst() {
    Opened o;
    o.LeaveAfterAChange(QStringLiteral("番号"));
    // A failed check inside the helper returns from the helper only, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed()) return;
    QVERIFY(!fs::exists(sf::TeigiPath()));
    QCOMPARE(sf::Label("idno"), std::string("ID"));
  }

  void runLabelDefinitionsAnswersEmptyWithoutARegistration() {
    // Planted so that the empty answer below shows the call does not hand back an earlier window's
    // result.
    sf::Dialog().result = "left over";
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    QCOMPARE(sf::RunLabelDefinitions(nullptr), std::string());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new LabelsWindowTests; });
}

#include "labels_window_test.moc"
