// The import dialog for version-1 exports under the offscreen platform, in a
// temporary program folder with its own documents folder.
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "files/InportPF.h"
#include "files/file_commands.h"
#include "files/import_v1.h"
#include "foundation/codepage.h"
#include "storage/DbisamDb_K.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

const std::string kCaption = "Saifuna１の出納ファイル取り込み";
// The doubled backslash matches a literal backslash and n, so a message of several lines stays one
// transcript line. The text stops after the last tab so that a test can append the answer it
// expects, "yes" or "no".
const std::string kQuestionLine =
    "msg\t確認\tチェックのあるSaifuna１の出納ファイルデータを\\nSaifuna2の新規の出納ファイルデータとして個別に取り込みます"
    "\\nよろしいですか\t";
const std::string kDoneLine =
    "msg\t確認\tSaifuna１の出納ファイルの取り込みが完了しました\\nSaifuna2を終了します\\n"
    "データを変更する場合は、プルダウンメニューの\\n出納ファイルの切替で変更してください\tok";

// A version-1 export of one item and one entry, in Shift-JIS; extraEntry is
// added to 仕訳_t.csv as it stands.
void WriteExport(const std::string& name, const std::string& extraEntry = "") {
  const fs::path folder = sf::ImportFolder() / name;
  fs::create_directories(folder);
  WriteBytes(folder / "科目_t.csv", sf::ToCp932("0,\"現金\",1000,1,\r\n101,\"給料\",0,1,A\r\n"));
  std::string entries = "20240105,0,101,\"" + name + "の給料, 1月\",250000\r\n";
  if (!extraEntry.empty()) entries += extraEntry + "\r\n";
  WriteBytes(folder / "仕訳_t.csv", sf::ToCp932(entries));
  WriteBytes(folder / "環境設定_t.csv", sf::ToCp932("99,\"pw\"\r\n"));
}

// Builds the speech expected for a grid row. With fromCol 0 it starts at the data name; any other
// value leaves only the mark part, as when the cursor moves between rows in column 1.
std::string Row(const std::string& name, bool marked, int fromCol = 0) {
  std::string text = fromCol == 0 ? "データ名　" + name : "";
  return text + " 取り込み　" + (marked ? "ﾁｪｯｸ " : "ﾁｪｯｸ ﾅｼ ");
}

}  // namespace

// Drives the import dialog by keys and mouse clicks and checks what it speaks, which messages it
// shows and which cash books result. The tests share one home folder, the queue of message
// answers, the dialog records and the transcript, so init must reset them all before each test.
// Answers are queued before the click that opens the messages, in the order the messages appear.
class InportWindowTests : public QObject {
  Q_OBJECT

 private slots:
  // ImportFolder() lies below the documents folder, so this keeps the exports inside the test
  // home.
  void initTestCase() { qputenv("XDG_DOCUMENTS_DIR", (WindowTestHome() / "docs").string().c_str()); }

  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    // A cash book left by an earlier test would make the next import of the same name end in _in1.
    fs::remove_all(sf::DataFolder());
    fs::remove_all(WindowTestHome() / "docs");
    fs::create_directories(WindowTestHome() / "docs");
    // Drops what earlier steps left in the transcript, so a test sees only its own lines.
    TakeTranscript();
  }

  void marksAndReadings() {
    WriteExport("A家計");
    WriteExport("B家計");
    sf::TInportF dialog;
    ShowAndFocus(&dialog);
    QCOMPARE(dialog.Caption(), kCaption);
    sf::SfGrid* grid = dialog.Grid1();
    QCOMPARE(grid->CellText(0, 0), std::string("データ名"));
    QCOMPARE(grid->CellText(1, 0), std::string("取り込み"));
    // Row 0 is the header, so exports start at row 1, and both are marked when the dialog opens.
    QCOMPARE(grid->CellText(1, 1), std::string("●"));
    QCOMPARE(grid->CellText(1, 2), std::string("●"));
    QCOMPARE(grid->RowHeightOf(1), 36);
    QCOMPARE(grid->ColWidth(0), 250);
    // Opening gives one utterance: the caption followed by the whole first row.
    V spoken = TakeSpoken();
    QVERIFY2(spoken == (V{kCaption + " " + Row("A家計", true)}), Joined(spoken).c_str());

    struct Step {
      int key;
      std::string said;
      int col, row;
    };
    // Each step goes on from the cursor and marks the last one left. A key against an edge keeps
    // the cursor in place and puts an edge word before the reading. Space toggles the row's mark
    // even from column 0: row 2 ends unmarked, while row 1 is switched off and on again and ends
    // marked.
    const Step steps[] = {
        {Qt::Key_Up, "ｳｴﾊｼ " + Row("A家計", true), 0, 1},
        {Qt::Key_Down, Row("B家計", true), 0, 2},
        {Qt::Key_Down, "ｼﾀﾊｼ " + Row("B家計", true), 0, 2},
        {Qt::Key_Space, " 取り込み ﾁｪｯｸ ﾅｼ ", 0, 2},
        {Qt::Key_Right, "取り込み ﾁｪｯｸ ﾅｼ ", 1, 2},
        {Qt::Key_Right, "ﾐｷﾞﾊｼ 取り込み ﾁｪｯｸ ﾅｼ ", 1, 2},
        {Qt::Key_Up, Row("A家計", true, 1), 1, 1},
        {Qt::Key_Left, "データ名 A家計", 0, 1},
        {Qt::Key_Left, "ﾋﾀﾞﾘﾊｼ データ名 A家計", 0, 1},
        {Qt::Key_Space, " 取り込み ﾁｪｯｸ ﾅｼ ", 0, 1},
        {Qt::Key_Space, " 取り込み ﾁｪｯｸ ", 0, 1},
    };
    for (const Step& s : steps) {
      QTest::keyClick(grid, static_cast<Qt::Key>(s.key));
      spoken = TakeSpoken();
      // The whole list is compared, so a second utterance for one key fails as well.
      QVERIFY2(spoken == V{s.said}, (s.said + " / " + Joined(spoken)).c_str());
      QCOMPARE(grid->Col(), s.col);
      QCOMPARE(grid->Row(), s.row);
    }
    QCOMPARE(grid->CellText(1, 1), std::string("●"));
    QCOMPARE(grid->CellText(1, 2), std::string());

    // Leaving the grid for the buttons and coming back.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(dialog.Button1()->hasFocus());
    // Tab runs from the grid to Button1, Button2 and back to the grid, where the full row is
    // spoken again.
    QTest::keyClick(dialog.Button1(), Qt::Key_Tab);
    QTest::keyClick(dialog.Button2(), Qt::Key_Tab);
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "reader\t取り込みの　確認") && Contains(lines, "reader\tキャンセルの　確認") &&
                 Contains(lines, "speak\t" + Row("A家計", true)),
             Joined(lines).c_str());

    // Back from the help, the row is read from its first column.
    QTest::keyClick(grid, Qt::Key_Right);
    // Discards the reading of the Right key, so the last utterance checked below comes from the
    // return from the help.
    TakeSpoken();
    bool helpSeen = false;
    // Must be set before F1 is pressed, because helpSeen is checked as soon as that key click
    // returns.
    WhenModalOpens([&](QWidget* help) {
      helpSeen = help->objectName() == QLatin1String("HelpF");
      QTest::keyClick(help, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_F1);
    QVERIFY(helpSeen);
    spoken = TakeSpoken();
    QVERIFY2(!spoken.empty() && spoken.back() == Row("A家計", true), Joined(spoken).c_str());

    // Esc leaves without importing.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string());
    // init removed the data folder, so it may be absent as well as empty.
    QVERIFY(!fs::exists(sf::DataFolder()) || fs::is_empty(sf::DataFolder()));
  }

  void importsTheMarkedRowsThroughTheDialog() {
    // The amount "abc" is no number, so this line is left out and reported while the first entry
    // is still imported.
    WriteExport("A家計", "20240106,201,0,\"金額なし\",abc");
    WriteExport("B家計");
    fs::create_directories(sf::CashBookFolder("A家計"));  // taken: A家計_in1
    sf::TInportF dialog;
    ShowAndFocus(&dialog);
    QTest::keyClick(dialog.Grid1(), Qt::Key_Down);
    QTest::keyClick(dialog.Grid1(), Qt::Key_Space);  // B家計 left out
    TakeTranscript();

    // No: nothing happens, the dialog stays.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(Contains(TakeTranscript(), kQuestionLine + "no"));
    QVERIFY(!fs::exists(sf::CashBookFolder("A家計_in1")));

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // The three answers are used in turn: the question, the skipped-line report, the closing
    // message.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);  // the line that was left out
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);  // done
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, kQuestionLine + "yes") && Contains(lines, kDoneLine), Joined(lines).c_str());
    const std::string problems =
        "msg\t確認\t読み込めなかった行を飛ばしました (1行)\\nA家計 仕訳_t.csv 2行目: 金額「abc」が数字ではありません\tok";
    QVERIFY2(Contains(lines, problems), Joined(lines).c_str());

    QVERIFY(!fs::exists(sf::CashBookFolder("B家計")));
    sf::CashBookDb db = sf::OpenCashBook("A家計_in1");
    // Just one entry was readable, so this query can only meet the first line's text, comma
    // included.
    QCOMPARE(db.QueryText("SELECT Tekiyou FROM SiwakeTable").value_or(""), std::string("A家計の給料, 1月"));
    QCOMPARE(sf::ReadStartPassword(db), std::string("pw"));
  }

  void nothingMarkedStillEndsWithTheMessage() {
    WriteExport("A家計");
    sf::TInportF dialog;
    ShowAndFocus(&dialog);
    QTest::keyClick(dialog.Grid1(), Qt::Key_Space);
    // Two answers suffice here: with no row marked, no line can be skipped and no report comes
    // between question and closing message.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The result is the same as after a real import, though no cash book was made.
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    QVERIFY(Contains(TakeTranscript(), kDoneLine));
    QVERIFY(!fs::exists(sf::CashBookFolder("A家計")));
  }

  void runImportV1TellsWhatHappened() {
    // No export at all: the message, no dialog.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // init leaves the documents folder empty, so there is no export folder to list.
    QVERIFY(!sf::RunImportV1(nullptr));
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\tインポートデータがありません\tok"));

    WriteExport("A家計");
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!sf::RunImportV1(nullptr));
    QVERIFY(!fs::exists(sf::CashBookFolder("A家計")));

    WhenModalOpens([](QWidget* w) {
      // The cast checks that the modal which opened is the import dialog and gives access to its
      // button.
      auto* d = qobject_cast<sf::TInportF*>(w);
      QVERIFY(d);
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      QTest::mouseClick(d->Button1(), Qt::LeftButton);
    });
    QVERIFY(sf::RunImportV1(nullptr));
    QVERIFY(fs::exists(sf::CashBookFolder("A家計") / sf::kCashBookFileName));
  }
};

// The moc include after main is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new InportWindowTests; });
}

#include "inport_window_test.moc"
