// The backup dialog under the offscreen platform: the default folder, what is
// said where, the folder chooser, the menus' settings, 実行 with the odd-folder
// rule, and a failed backup shown while nothing is lost.
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "files/BackupPF.h"
#include "files/backup.h"
#include "files/restore.h"
#include "testsupport/temp_folder.h"
#include "files/file_commands.h"
#include "foundation/ini.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Local time nine hours ahead of UTC turns this into 202404010905, the snapshot folder name
// expected below, so those checks hold only in that time zone.
constexpr std::time_t kApril1st0905 = 1711929900;  // 2024-04-01 09:05 in Tokyo

std::string Setting(const sf::IniKey& key) { return sf::ReadSetting(sf::HasetIniPath(), key); }

}  // namespace

// Qt Test runs the private slots as tests, with init before each one and cleanup after it. Message
// boxes and the folder chooser are modal, so a test queues its answers before the click or trigger
// that raises them, in the order they will be asked for. The Take functions are also called with
// their result dropped, so that a later check sees just what the next action produced.
class BackupWindowTests : public QObject {
  Q_OBJECT

 private slots:
  // The tests share one process and one home folder, so files and in-memory state are both put
  // back here. The data folder has to go before the two books are opened, or books left by an
  // earlier test, such as the damaged one, would still be listed.
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    fs::remove_all(sf::DataFolder());
    fs::remove_all(sf::DefaultManualBackupFolder());
    fs::remove_all(WindowTestHome() / "usb");
    fs::remove(sf::HasetIniPath());
    sf::ForgetUnsavedSettings();
    // The menu test leaves this switch off in memory, and deleting the settings file does not turn
    // it on again.
    sf::SharedSettings().autoBackup = true;
    sf::SetBackupClock([] { return kApril1st0905; });
    sf::OpenCashBook("家計簿");
    sf::OpenCashBook("予備");
    TakeTranscript();
  }
  // A failing QVERIFY returns from its slot at once, so the clock is reset here, where it happens
  // after a failed test too.
  void cleanup() { sf::SetBackupClock({}); }

  void firstOpeningMakesTheDefaultFolderAndSpeaksEachControl() {
    // With no settings file there is no backup folder yet, so the dialog raises its notice while
    // opening; the answer must already be waiting.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    const std::string folder = sf::DefaultManualBackupFolder().string();
    V lines = TakeTranscript();
    // A transcript line holds kind, title, text and answer separated by tabs, and a line break
    // inside the text appears as a backslash and n.
    QVERIFY2(Contains(lines, "msg\t確認\tプログラムのあるフォルダにBackUpPh\\nというバックアップ先のフォルダを作成します\tok"),
             Joined(lines).c_str());
    QVERIFY(fs::is_directory(folder));
    QCOMPARE(Setting(sf::kKeyBackupFolder), folder);
    QCOMPARE(dialog.Memo1()->toPlainText().toStdString(), folder);
    QCOMPARE(dialog.ListBox1()->count(), 2);
    QCOMPARE(TakeSpoken(), (V{"バックアップ元データ 予備"}));  // the list's first cash book
    QVERIFY(dialog.ListBox1()->hasFocus());

    // Moving down adds nothing to the spoken lines compared next; the single line comes from
    // Return, and its wording differs from the one on focus by a full-width space.
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Down);
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"バックアップ元\u3000データ 家計簿"}));
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"バックアップ先フォルダ " + folder}));
    QTest::keyClick(dialog.Memo1(), Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"バックアップ先データ なし"}));
    // back from the help: where the user is, again
    WhenModalOpens([](QWidget* help) { QTest::keyClick(help, Qt::Key_Escape); });
    QTest::keyClick(dialog.ListBox2(), Qt::Key_F1);
    QCOMPARE(TakeSpoken().back(), std::string("バックアップ先データ なし"));
    QVERIFY(dialog.isVisible());
  }

  void runBacksUpEveryBookAndCloses() {
    // A folder already in the settings keeps the first-opening notice away, so no answer is queued
    // for it.
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, (WindowTestHome() / "usb").string());
    fs::create_directories(WindowTestHome() / "usb" / "202401010000");
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    TakeSpoken();
    QTest::keyClick(dialog.ListBox1(), Qt::Key_Tab);
    QTest::keyClick(dialog.Memo1(), Qt::Key_Tab);
    // In date reading the name 202401010000 is split into year, month, day, hour and minute, and
    // leading zeros are dropped.
    QCOMPARE(TakeSpoken(), (V{"バックアップ先データ 2024年 1月 1日 0時 0分"}));

    // No closes the dialog and backs nothing up.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(Contains(TakeTranscript(), "msg\tバックアップ確認\tバックアップを実行しますか\tno"));
    QVERIFY(!dialog.isVisible());
    QVERIFY(!fs::exists(WindowTestHome() / "usb" / "202404010905"));

    // The same dialog object is shown again, so answering No must leave it usable.
    ShowAndFocus(&dialog);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    const fs::path snap = WindowTestHome() / "usb" / "202404010905";
    QVERIFY(fs::exists(snap / "家計簿" / sf::kCashBookFileName));
    QVERIFY(fs::exists(snap / "予備" / sf::kCashBookFileName));
  }

  void oddEntryMovesTheBackupToAFolderBeside() {
    const std::string folder = (WindowTestHome() / "usb" / "BackUpPh").string();
    fs::create_directories(folder);
    // A name that is not a snapshot stamp makes the folder odd. The backup then goes to the path
    // with BackUpPh appended, so usb/BackUpPh becomes its sibling usb/BackUpPhBackUpPh.
    WriteBytes(fs::path(folder) / "memo.txt", "x");
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, folder);
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    // Yes answers the question whether to run, Ok the notice about the new folder.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\tバックアップ先フォルダに不必要なファイルがありますのでフォルダを作成します\tok"));
    const std::string moved = folder + "BackUpPh";
    QCOMPARE(Setting(sf::kKeyBackupFolder), moved);
    QVERIFY(fs::exists(fs::path(moved) / "202404010905" / "家計簿"));
    // The odd folder keeps its file and gains no snapshot.
    QCOMPARE(sf::FolderEntryNames(folder), (V{"memo.txt"}));
  }

  void folderChooserAsksBeforeMakingTheFolder() {
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, sf::DefaultManualBackupFolder().string());
    fs::create_directories(sf::DefaultManualBackupFolder());
    const fs::path usb = WindowTestHome() / "usb";
    fs::create_directories(usb);
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    TakeTranscript();

    // No message answer is queued with the cancelled chooser, since cancelling must end the
    // command before any question.
    sf::QueueChooserAnswer(std::nullopt);  // cancelled
    dialog.Command(QStringLiteral("FolderSet"))->trigger();
    sf::QueueChooserAnswer(usb);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    dialog.Command(QStringLiteral("FolderSet"))->trigger();
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t" + usb.string() + "\\n(BackUpPhを作成します)\tno"));
    // Checked after both the cancel and the No, so neither may have changed the setting.
    QCOMPARE(Setting(sf::kKeyBackupFolder), sf::DefaultManualBackupFolder().string());
    QVERIFY(!fs::exists(usb / "BackUpPh"));

    sf::QueueChooserAnswer(usb);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    dialog.Command(QStringLiteral("FolderSet"))->trigger();
    const std::string chosen = (usb / "BackUpPh").string();
    QVERIFY(fs::is_directory(chosen));
    QCOMPARE(Setting(sf::kKeyBackupFolder), chosen);
    QCOMPARE(dialog.Memo1()->toPlainText().toStdString(), chosen);
    QVERIFY(dialog.Memo1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"バックアップ先フォルダ " + chosen}));
  }

  void menusWriteTheReadingModeAndTheSwitch() {
    const fs::path usb = WindowTestHome() / "usb";
    fs::create_directories(usb / "202412251230");
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, usb.string());
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    // The settings file was removed in init, so these two checks show the defaults.
    QVERIFY(dialog.Command(QStringLiteral("DateReading"))->isChecked());
    QVERIFY(dialog.Command(QStringLiteral("AutoOn"))->isChecked());

    dialog.Command(QStringLiteral("ListReading"))->trigger();
    dialog.Command(QStringLiteral("AutoOff"))->trigger();
    QVERIFY(dialog.Command(QStringLiteral("ListReading"))->isChecked());
    QVERIFY(!dialog.Command(QStringLiteral("DateReading"))->isChecked());
    QVERIFY(dialog.Command(QStringLiteral("AutoOff"))->isChecked());
    QVERIFY(!dialog.Command(QStringLiteral("AutoOn"))->isChecked());
    QCOMPARE(Setting(sf::kKeyListReading), std::string("2"));
    QCOMPARE(Setting(sf::kKeyAutoBackup), std::string("しない"));
    // The switch has to change in memory as well as in the file, because the backup at closing
    // follows the shared value.
    QVERIFY(!sf::SharedSettings().autoBackup);

    TakeSpoken();
    dialog.ListBox2()->setFocus();
    QCOMPARE(TakeSpoken(), (V{"バックアップ先データ 202412251230"}));
    // The list has a single row, so Down cannot move, yet the row must be read again. That reading
    // is looked for as a reader line once speech has settled.
    QTest::keyClick(dialog.ListBox2(), Qt::Key_Down);
    SettleSpeech();
    QVERIFY(Contains(TakeTranscript(), "reader\t202412251230"));
  }

  void failedBackupIsShownAndTheDialogStays() {
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, (WindowTestHome() / "usb").string());
    fs::create_directories(sf::DataFolder() / "壊れた帳簿");
    // The file exists but its bytes are no database, so the backup fails on this book while the
    // other two are sound.
    WriteBytes(sf::DataFolder() / "壊れた帳簿" / "CashBook.db", std::string(8192, 'x'));
    sf::TBackupF dialog;
    ShowAndFocus(&dialog);
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    const V lines = TakeTranscript();
    // Only the start is compared, as the cause of the failure may follow it.
    QVERIFY2(HasLineStarting(lines, "msg\t確認\t出納ファイル「壊れた帳簿」をバックアップできません"), Joined(lines).c_str());
    QVERIFY(dialog.isVisible());
    // The sound books leave no partial snapshot either: one unreadable book stops the whole
    // backup.
    QVERIFY(sf::SnapshotNames(WindowTestHome() / "usb").empty());
  }

  void automaticBackupAtCloseFollowsTheSwitch() {
    sf::SharedSettings().autoBackup = false;
    sf::AutoBackupAtClose();
    QVERIFY(!fs::exists(sf::AutoBackupFolder()));
    sf::SharedSettings().autoBackup = true;
    sf::AutoBackupAtClose();
    QVERIFY(fs::exists(sf::AutoBackupFolder() / "202404010905" / "家計簿"));
    QVERIFY(TakeSpoken().empty());  // nothing said, nothing asked
    QVERIFY(!HasLineStarting(TakeTranscript(), "msg"));
    // a failure never reaches the closing window
    fs::remove_all(sf::DataFolder());
    // One minute later the stamp is 202404010906, a name not yet taken, so its absence shows that
    // no snapshot was made. With the data folder gone there is no book to copy, and an exception
    // leaving the call would fail the test.
    sf::SetBackupClock([] { return kApril1st0905 + 60; });
    sf::AutoBackupAtClose();
    QVERIFY(!fs::exists(sf::AutoBackupFolder() / "202404010906"));
  }
};

int main(int argc, char** argv) {
  // The test object is passed as a factory, so it is not built before RunWindowTests is entered.
  return RunWindowTests(argc, argv, [] { return new BackupWindowTests; });
}

#include "backup_window_test.moc"
