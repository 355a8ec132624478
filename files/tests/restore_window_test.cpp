// The restore dialog and the ledger's door to it under the offscreen platform:
// nothing to restore, what is said where, the shared reading mode, a restore
// made, declined or refused.
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "files/RestorePF.h"
#include "files/backup.h"
#include "files/file_commands.h"
#include "files/restore.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Gives -1 when the query yields no value, so a book that cannot be counted never matches an
// expected number of entries.
long long Entries(const std::string& book) {
  sf::CashBookDb db = sf::PrepareSession(book, sf::TablePassword(), true);
  return db.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1);
}

// Opening a cash book that does not exist yet creates it, which init() relies on after it has
// removed the whole data folder. Only the number of entries matters to these tests, so each has
// the same amount.
void AddEntries(const std::string& book, int n) {
  sf::CashBookDb db = sf::OpenCashBook(book);
  for (int i = 0; i < n; ++i) AddRawEntry(db, 20240401, 1, 2, 500);
}

}  // namespace

// The tests share one program folder and the process-wide dialog record, settings and message
// answers. Qt Test runs init() before each of them, so a test may leave a changed or restored dat/
// behind.
class RestoreWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    fs::remove_all(sf::DataFolder());
    fs::remove_all(sf::AutoBackupFolder());
    fs::remove_all(WindowTestHome() / "usb");
    fs::remove(sf::HasetIniPath());
    sf::ForgetUnsavedSettings();
    // Starts as true, so that the false checked after a restore shows a change made by that run.
    sf::SharedSettings().autoBackup = true;
    // Two snapshots in AutoBackUp: 2 entries then 3; the data now has 4 and a
    // cash book made later.
    AddEntries("家計簿", 2);
    sf::BackupToPlace(sf::AutoBackupFolder(), "202404010905");
    AddEntries("家計簿", 1);
    sf::BackupToPlace(sf::AutoBackupFolder(), "202412251230");
    AddEntries("家計簿", 1);
    // Opening is enough to make the book; the handle is a temporary and closes at the end of the
    // statement.
    sf::OpenCashBook("後の帳簿");
    // Drops what the preparation wrote, so that a test reads its own lines only.
    TakeTranscript();
  }

  void nothingToRestore() {
    // no manual folder ever set: the ledger's message, no dialog
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QVERIFY(!sf::RunRestore(nullptr, 2));
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\tバックアップデータがありません\tok"));

    // a folder holding no snapshot: the dialog says so and hides 実行
    fs::create_directories(WindowTestHome() / "usb");
    WriteBytes(WindowTestHome() / "usb" / "memo.txt", "x");
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, (WindowTestHome() / "usb").string());
    // The source number reaches the dialog through the result field: 2 is the manual folder, 1 the
    // automatic one. The constructor takes it and empties the field, so a dialog closed without a
    // restore reports nothing.
    sf::Dialog().result = "2";
    sf::TRestoreF dialog;
    QCOMPARE(sf::Dialog().result, std::string());
    // Queued before the dialog is shown, because the message already comes up while it opens.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    ShowAndFocus(&dialog);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t復元するデータがありません\tok"));
    QVERIFY(!dialog.Button1()->isVisible());
    QCOMPARE(dialog.ListBox1()->count(), 0);
    QTest::keyClick(dialog.Memo1(), Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"復元元のフォルダデータ なし"}));
  }

  void speaksTheSourceAndTheSnapshots() {
    sf::Dialog().result = "1";
    sf::TRestoreF dialog;
    ShowAndFocus(&dialog);
    const std::string source = sf::AutoBackupFolder().string();
    QCOMPARE(TakeSpoken(), (V{"復元元のフォルダの 文字入力 " + source}));
    QCOMPARE(dialog.Memo1()->toPlainText().toStdString(), source);
    QTest::keyClick(dialog.Memo1(), Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"復元元の日付フォルダの 選択 2024年 4月 1日 9時 5分"}));
    // Moving inside the list speaks a shorter lead than entering it does; the second row is
    // 202412251230.
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"復元元のフォルダデータ 2024年12月25日12時30分"}));

    // as listed: the raw stamps, and the backup dialog reads the same way
    QVERIFY(dialog.Command(QStringLiteral("DateReading"))->isChecked());
    dialog.Command(QStringLiteral("ListReading"))->trigger();
    QVERIFY(dialog.Command(QStringLiteral("ListReading"))->isChecked());
    QVERIFY(!dialog.Command(QStringLiteral("DateReading"))->isChecked());
    // The choice goes to the settings file at once, under the key from which SnapshotReadingMode()
    // takes its value.
    QCOMPARE(sf::ReadSetting(sf::HasetIniPath(), sf::kKeyListReading), std::string("2"));
    // Return speaks the current row again. The second row is still selected after the list was
    // rewritten, now as its raw stamp.
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"復元元の日付フォルダの 選択 202412251230"}));
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Tab);
    QTest::keyClick(dialog.Button1(), Qt::Key_Tab);
    dialog.Memo1()->setFocus();
    QCOMPARE(TakeSpoken(), (V{"復元もとのフォルダ " + source}));
  }

  void declinedThenMadeRestoreEndsWithTheResult() {
    // Set before RunRestore(), which does not return until the dialog closes; the callback works
    // the dialog from inside that call.
    WhenModalOpens([](QWidget* w) {
      auto* d = qobject_cast<sf::TRestoreF*>(w);
      QVERIFY(d);
      d->ListBox1()->setFocus();
      sf::QueueMessageAnswer(sf::MsgAnswer::No);
      QTest::mouseClick(d->Button1(), Qt::LeftButton);
      QVERIFY(d->isVisible());
      QCOMPARE(Entries("家計簿"), 4);
      // The second attempt goes through the keyboard, so click and Return are both shown to reach
      // the question.
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      d->Button1()->setFocus();
      QTest::keyClick(d->Button1(), Qt::Key_Return);
    });
    const bool restored = sf::RunRestore(nullptr, 1);
    const V lines = TakeTranscript();
    QVERIFY2(restored, Joined(lines).c_str());
    QVERIFY2(Contains(lines, "msg\t復元確認\tデータ202404010905から復元しますか\tno") &&
                 Contains(lines, "msg\t復元確認\tデータ202404010905から復元しますか\tyes"),
             Joined(lines).c_str());
    QCOMPARE(sf::Dialog().result, std::string("復元"));
    // The list was never moved from its first row, 202404010905, which was taken at 2 entries; the
    // later snapshot would give 3.
    QCOMPARE(Entries("家計簿"), 2);
    QCOMPARE(sf::FolderEntryNames(sf::DataFolder()), (V{"家計簿"}));
    // After a restore automatic backup is off in memory, while the setting read from the file
    // still says する.
    QVERIFY(!sf::SharedSettings().autoBackup);
    QCOMPARE(sf::ReadSetting(sf::HasetIniPath(), sf::kKeyAutoBackup), std::string("する"));

    // cancelled: nothing restored, nothing to end
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!sf::RunRestore(nullptr, 1));
  }

  void unreadableSnapshotIsRefusedAndNothingChanges() {
    // The snapshot folder keeps its name and its file, so it is still listed and can be chosen;
    // the failure comes only when the file is opened.
    WriteBytes(sf::AutoBackupFolder() / "202404010905" / "家計簿" / "CashBook.db", std::string(8192, 'x'));
    sf::Dialog().result = "1";
    sf::TRestoreF dialog;
    ShowAndFocus(&dialog);
    TakeTranscript();
    // Answers are used in the order they are queued: Yes to the restore question, then Ok to the
    // refusal that follows it.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    const V lines = TakeTranscript();
    QVERIFY2(HasLineStarting(lines, "msg\t確認\t復元元の出納ファイル「家計簿」を開けません"), Joined(lines).c_str());
    QVERIFY(dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string());
    QCOMPARE(Entries("家計簿"), 4);
    QCOMPARE(sf::FolderEntryNames(sf::DataFolder()), (V{"家計簿", "後の帳簿"}));
  }
};

// Passes a function that makes the tests, so no test object exists before RunWindowTests() asks
// for one.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new RestoreWindowTests; });
}

#include "restore_window_test.moc"
