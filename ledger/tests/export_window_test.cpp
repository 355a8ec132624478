// The ledger's export commands under the offscreen platform: the file chosen
// through the save question and written, what is said after it, the overwrite
// question refused, a failed write, no export folder, and the export folder
// chosen and kept in Haset.ini.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <optional>

#include "foundation/codepage.h"
#include "foundation/ini.h"
#include "ledger/MainFormPF.h"
#include "ledger/ledger_export.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

using namespace sf::test;
namespace fs = std::filesystem;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Each test drives a real ledger window the way a user would. Answers for the file chooser and the
// message boxes are queued first, because the command asks for them while trigger() runs. The
// result is then read from the disk and from the transcript of messages and speech. Qt runs
// initTestCase once, and init and cleanup around every test.
class ExportWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // This cash book serves all the tests, as it is filled only once; a test that changed its
    // entries would change what the later ones see.
    sf::CashBookDb db = sf::OpenCashBook("家計");
    FillEntryFixture(db);
    // The opening 1,000 plus the deposit of 3,000 below gives the balance 4,000 expected in the
    // CSV row.
    db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    sf::Catalogue cat;
    cat.Load(db);
    AddEntry(db, cat, 20110428, 1, 1003, 3000, "給料\"4月\"");  // today
  }
  void init() {
    // An answer left unused by one test would otherwise be taken by the first question of the
    // next.
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    folder_ = WindowTestHome() / "書出";
    // Only the export folder itself is made again, so csv, html and txt are missing until a
    // command or a test creates them.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ledger_.emplace();
    ShowAndFocus(&*ledger_);
    QTRY_VERIFY(ledger_->Ready());
    // Set anew for each test, since theChosenFolderIsKeptAfterYes leaves another folder in the
    // shared settings.
    sf::SharedSettings().exportFolder = folder_.string();
    // Drops what the window said while opening, so a test reads only what its own command caused.
    TakeTranscript();
  }
  void cleanup() { ledger_.reset(); }

  void csvWrittenIntoItsFolderAndSaidBeforeTheLedger() {
    QVERIFY(ledger_->Menu(Q("textsaveg"))->menuAction()->isEnabled());
    sf::QueueChooserAnswer(folder_ / "csv" / "家計簿");  // typed without an extension
    ledger_->Command(Q("FS1"))->trigger();
    const fs::path file = folder_ / "csv" / "家計簿.csv";
    QVERIFY(fs::exists(file));
    const std::string text = sf::FromCp932(ReadBytes(file));
    // The quotes inside the description are doubled, and the amounts are quoted because of their
    // thousands comma. The empty pair is the outgoing column.
    QVERIFY2(text.find("1,\"4/28\",\"給料\",\"給料\"\"4月\"\"\",\"3,000\",\"\",\"4,000\"\r\n") != std::string::npos,
             text.c_str());
    QCOMPARE(TakeSpoken().back(), std::string(sf::kExportDoneText) + ledger_->Model()->AnnounceLedger());
  }

  // The third item of ファイル保存: an HTML page in the html folder, said as the others.
  void htmlWrittenIntoItsFolderAndSaidAsTheOthers() {
    const QList<QAction*> items = ledger_->Menu(Q("textsaveg"))->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[2]->objectName(), Q("HTML1"));
    QCOMPARE(items[2]->text(), Q("HTMLファイル(&H)"));
    sf::QueueChooserAnswer(folder_ / "html" / "家計簿");  // typed without an extension
    ledger_->Command(Q("HTML1"))->trigger();
    const fs::path file = folder_ / "html" / "家計簿.html";
    QVERIFY(fs::exists(file));
    const std::string text = ReadBytes(file);  // UTF-8 as it is
    // rfind with position 0 can match only at the very start, so this checks how the page begins.
    QVERIFY2(text.rfind("<!DOCTYPE html>\n<html lang=\"ja\">", 0) == 0, text.c_str());
    QVERIFY2(text.find("<caption>現金一覧表 2011年 4月28日 木曜</caption>") != std::string::npos, text.c_str());
    // The same description as in the CSV test, here with its quotes written as &quot;.
    QVERIFY2(text.find("<th scope=\"row\">4/28</th><td>給料</td><td>給料&quot;4月&quot;</td>") != std::string::npos,
             text.c_str());
    QCOMPARE(TakeSpoken().back(), std::string(sf::kExportDoneText) + ledger_->Model()->AnnounceLedger());
  }

  void refusedOverwriteKeepsTheOldFile() {
    fs::create_directories(folder_ / "txt");
    const fs::path file = folder_ / "txt" / "家計簿.txt";
    // The file has to exist beforehand, or the overwrite question would not come up.
    WriteBytes(file, "old");
    sf::QueueChooserAnswer(file);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    ledger_->Command(Q("FS2"))->trigger();
    QCOMPARE(ReadBytes(file), std::string("old"));
    // Speech may still be pending when trigger() returns; it has to settle before the transcript
    // is taken.
    SettleSpeech();
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\tファイル保存\t" + file.string() + "は存在しますが上書きをしますか\tno"),
             Joined(lines).c_str());
    // After a refusal the ledger is read again without the words that report a finished export.
    QCOMPARE(Payloads(lines, "speak").back(), ledger_->Model()->AnnounceLedger());

    sf::QueueChooserAnswer(file);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    ledger_->Command(Q("FS2"))->trigger();
    // The first line is now the year heading, so the old content was replaced and not added to.
    QCOMPARE(sf::SplitLines(sf::FromCp932(ReadBytes(file))).front(), std::string("2011年"));
  }

  void aFailedWriteNamesTheFileAndKeepsTheLedger() {
    const fs::path file = folder_ / "csv" / "家計簿.csv";
    fs::create_directories(file);  // a folder where the file should go
    const int revision = ledger_->Model()->Revision();
    sf::QueueChooserAnswer(file);
    // Two messages come in this order: the overwrite question, since something of that name
    // exists, then the report of the failure.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    ledger_->Command(Q("FS1"))->trigger();
    SettleSpeech();
    const auto lines = TakeTranscript();
    const auto messages = Payloads(lines, "msg");
    // back() picks the failure report, as the overwrite question came before it; find() == 0 asks
    // that the text begin this way.
    QVERIFY2(!messages.empty() && messages.back().find("確認\tファイル " + file.string() + " を保存できませんでした") == 0,
             Joined(lines).c_str());
    QCOMPARE(Payloads(lines, "speak").back(), ledger_->Model()->AnnounceLedger());
    QCOMPARE(ledger_->Model()->Revision(), revision);
    QVERIFY(ledger_->Ready());
  }

  void withoutTheFolderNothingIsAsked() {
    // The folder is named in the settings but not created, and line by line nothing below may
    // create it.
    sf::SharedSettings().exportFolder = (folder_ / "無い").string();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    ledger_->Command(Q("FS1"))->trigger();
    SettleSpeech();
    const auto lines = TakeTranscript();
    // The transcript writes the line break as \n.
    std::string text(sf::kNoExportFolderMessage);
    // The message must contain a line break: without one, find() gives npos and replace() throws.
    text.replace(text.find('\n'), 1, "\\n");
    QVERIFY2(Contains(lines, "msg\t確認\t" + text + "\tok"),
             Joined(lines).c_str());
    // No "file" entry means the chooser was not opened.
    QVERIFY(Payloads(lines, "file").empty());
    QVERIFY(!fs::exists(folder_ / "無い"));
  }

  void theChosenFolderIsKeptAfterYes() {
    const fs::path chosen = WindowTestHome() / "別";
    fs::create_directories(chosen);
    sf::QueueChooserAnswer(chosen);
    // First round: the folder is chosen but the question is answered No, so the setting must stay
    // as init made it.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    ledger_->Command(Q("N2"))->trigger();
    QCOMPARE(sf::SharedSettings().exportFolder, folder_.string());
    sf::QueueChooserAnswer(chosen);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    ledger_->Command(Q("N2"))->trigger();
    SettleSpeech();
    const auto lines = TakeTranscript();
    QVERIFY(Contains(lines, "msg\t確認\t" + chosen.string() + "\\n(設定しますか)\tyes"));
    QCOMPARE(sf::SharedSettings().exportFolder, chosen.string());
    // The choice must reach both the settings in memory and Haset.ini, or it would be lost at the
    // next start.
    QCOMPARE(sf::ReadSetting(sf::HasetIniPath(), sf::kKeyExportFolder), chosen.string());
    QCOMPARE(Payloads(lines, "speak").back(), ledger_->Model()->AnnounceLedger());
  }

 private:
  fs::path folder_;
  // Held as optional so that init can build a fresh window for each test and cleanup can destroy
  // it.
  std::optional<sf::TMainFormF> ledger_;
};

}  // namespace

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new ExportWindowTests; });
}

#include "export_window_test.moc"
