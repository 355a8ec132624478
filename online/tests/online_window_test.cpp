// The online commands as the user meets them, under the offscreen platform:
// the mail window's controls, words and keys, and whole runs of the menu
// commands (version check, help update, mail) against servers on localhost.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "online/MailPF.h"
#include "online/cab_archive.h"
#include "online/online_commands.h"
#include "online/online_settings.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/message_box.h"
#include "online/tests/local_server.h"
#include "online/tests/test_signing.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Serves twice: the window must carry this caption, and the first words spoken on opening must
// begin with it.
const std::string kCaption = "開発元に問い合わせ - Saifuna2";

// The tests store their values this way before they build the window or run a command, so those
// start out from them.
void SetHaset(const sf::IniKey& key, const std::string& value) {
  sf::WriteIniString(sf::HasetIniPath(), key.section, key.key, value);
}

// Takes the whole transcript and keeps the message boxes, so speech recorded up to then is dropped
// as well. An entry reads title, text and answer with tabs between, as in "確認\t…\tno".
V Messages() { return Payloads(TakeTranscript(), "msg"); }

// The folder handed to the SMTP server. Since init() empties it, the first mail of a test is
// 1.eml.
fs::path Inbox() { return WindowTestHome() / "inbox"; }

// Looks up to 400 times with 25 ms between, about 10 seconds, and qWait keeps the event loop
// running meanwhile. The path comes back even if the file never appeared, so the caller must still
// check what it finds there.
fs::path WaitForFile(const fs::path& file) {
  for (int i = 0; i < 400 && !fs::exists(file); ++i) QTest::qWait(25);
  return file;
}

}  // namespace

// Qt Test runs initTestCase() once and init() before each test; the other private slots are the
// tests. Because the class with Q_OBJECT sits in a .cpp file, its .moc must be included at the
// end.
class OnlineWindowTests : public QObject {
  Q_OBJECT

 private slots:
  // Opening the two books here is what gives the data list its three rows: 添付しない, 家計簿, 旅行. The
  // inner braces close each book again before any test runs.
  void initTestCase() {
    { sf::CashBookDb db = sf::OpenCashBook("家計簿"); }
    { sf::CashBookDb db = sf::OpenCashBook("旅行"); }
  }
  // Puts back the state that tests share through files and queues, so that none depends on the one
  // before it.
  void init() {
    // An answer left over from a test that stopped early would otherwise be given to the first box
    // of the next one.
    sf::ClearMessageAnswers();
    // Drops the sender, port, OS and signing key an earlier test stored. The three values set
    // below are then the only ones a test starts with.
    fs::remove(sf::HasetIniPath());
    fs::remove_all(Inbox());
    fs::create_directories(Inbox());
    SetHaset(sf::kKeySupportMailbox, "support@example.jp");
    SetHaset(sf::kKeySmtpServer, "127.0.0.1");
    SetHaset(sf::kKeySmtpTls, "しない");
    TakeTranscript();
  }

  // One window goes through the whole sequence, so the steps build on each other: the port typed
  // near the end extends the 2525 stored here.
  void mailWindowSpeaksEachControlAndKeepsThePortDigitsOnly() {
    SetHaset(sf::kKeySenderName, "山田");
    SetHaset(sf::kKeySenderMail, "yamada@example.jp");
    // The OS is stored as its position in the list: 4 shows WindowsXp here, and 7 is WindowsVista
    // in the mail test.
    SetHaset(sf::kKeySenderOs, "4");
    SetHaset(sf::kKeySmtpPort, "2525");
    sf::TMailF w;
    ShowAndFocus(&w);
    QCOMPARE(w.Caption(), kCaption);
    // Caption and first control must come as a single utterance, with the stored name read out
    // after the label.
    QCOMPARE(TakeSpoken(), (V{kCaption + "　名前の　文字入力 山田"}));
    QVERIFY(w.Edit1()->hasFocus());
    QCOMPARE(w.ComboBox1()->currentText(), QStringLiteral("WindowsXp"));
    QCOMPARE(w.ListBox1()->count(), 3);
    QCOMPARE(w.ListBox1()->currentItem()->text(), QStringLiteral("添付しない"));

    struct Step {
      const char* expected;
    } steps[] = {{"E_Mailの　文字入力 yamada@example.jp"}, {"件名の　文字入力 "}, {"本文の　文字入力 "},
                 {"ＯＳ種別の　選択 WindowsXp"},         {"ポートの　文字入力 2525"}, {"データの　選択 添付しない"},
                 {"送信の　確認"},                        {"キャンセルの　確認"}};
    // Eight Tabs go from the mail address to the cancel button, and each must give exactly one
    // utterance. An empty field is spoken as its label with the blank still at the end.
    for (const Step& s : steps) {
      // The key goes to whatever has the focus, not to a named control, so a wrong tab order shows
      // up as wrong words. It also proves that Tab leaves the body text instead of being typed
      // into it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(TakeSpoken(), (V{s.expected}));
    }

    // Choosing in the lists is spoken at once by the second reader; the data
    // list repeats the entry when the key comes up.
    w.ComboBox1()->setFocus();
    // Moving the focus may itself be recorded; it is dropped so that the next check sees the
    // effect of the key alone.
    TakeTranscript();
    QTest::keyClick(w.ComboBox1(), Qt::Key_Down);
    QVERIFY(Contains(Payloads(TakeTranscript(), "reader"), "Windows2000"));
    w.ListBox1()->setFocus();
    TakeTranscript();
    QTest::keyClick(w.ListBox1(), Qt::Key_Down);
    const V reader = Payloads(TakeTranscript(), "reader");
    // keyClick sends a press and a release. The press speaks the new row and the release speaks it
    // again, hence at least two entries with the same name first and last.
    QVERIFY2(reader.size() >= 2 && reader.front() == "家計簿" && reader.back() == "家計簿", Joined(reader).c_str());

    // Letters typed into the port box are dropped; Enter asks once per change.
    w.Edit4()->setFocus();
    // With the cursor at the end, the 9 out of "x9-" is appended: 2525 becomes 25259, while x and
    // - leave no trace.
    w.Edit4()->end(false);
    TypeKeys(w.Edit4(), QStringLiteral("x9-"));
    QCOMPARE(w.Edit4()->text(), QStringLiteral("25259"));
    // Answers are queued before the action, because the box opens while the key press is still
    // being handled.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QTest::keyClick(w.Edit4(), Qt::Key_Return);
    QCOMPARE(Messages(), (V{"確認\t送信ポートを変更しますか\tno"}));
    // No leaves the stored port at 2525 although the box shows 25259, so the next Enter finds a
    // difference and asks again.
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "発信設定", "ポート", ""), std::string("2525"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    QTest::keyClick(w.Edit4(), Qt::Key_Return);
    QCOMPARE(Messages(), (V{"確認\t送信ポートを変更しますか\tyes"}));
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "発信設定", "ポート", ""), std::string("25259"));
    // The stored port now equals the box, so no question may come. That is why no answer is queued
    // here.
    QTest::keyClick(w.Edit4(), Qt::Key_Return);
    QVERIFY(Messages().empty());

    // Esc closes.
    QTest::keyClick(w.Edit4(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  // Follows the checks in their order: name and address first, then subject and body, and the
  // question about sending last. Each click gets one queued answer, since it must stop at one box.
  void sendRefusesMissingFieldsAndAsksTheRightQuestion() {
    sf::TMailF w;
    ShowAndFocus(&w);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    w.Button1()->click();
    QCOMPARE(Messages(), (V{"確認\t名前とメールアドレスは返信のとき必要ですので入力してください\tok"}));
    w.Edit1()->setText(QStringLiteral("山田"));
    w.Edit2()->setText(QStringLiteral("yamada@example.jp"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    w.Button1()->click();
    QCOMPARE(Messages(), (V{"確認\t件名と本文を入力してください\tok"}));
    // With a cash book chosen, subject and body may be empty; No sends nothing.
    w.ListBox1()->setCurrentRow(1);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    w.Button1()->click();
    // Choosing a book changes the question as well: it speaks of sending data, where a plain mail
    // asks about sending mail.
    QCOMPARE(Messages(), (V{"確認\tデータを開発元に送りますか（データは暗号化しています）\tno"}));
    // The header is put into the body only after Yes, so after No the text must still be empty and
    // no archive may lie in the program folder.
    QCOMPARE(w.Memo1()->toPlainText(), QString());
    QVERIFY(!fs::exists(sf::ProgramFolder() / "teat.cab"));
    QVERIFY(w.isVisible());
  }

  void mailWithDataIsSentByKeyboardAndTheWindowCloses() {
    LocalServer smtp("smtp", Inbox());
    // The server must be running before its port can be stored, and the port must be stored before
    // the window is built.
    SetHaset(sf::kKeySmtpPort, std::to_string(smtp.Port()));
    sf::TMailF w;
    ShowAndFocus(&w);
    TypeCharacters(w.Edit1(), QStringLiteral("山田"));
    QTest::keyClick(w.Edit1(), Qt::Key_Tab);
    TypeKeys(w.Edit2(), QStringLiteral("yamada@example.jp"));
    w.ComboBox1()->setCurrentIndex(7);
    w.ListBox1()->setFocus();
    QTest::keyClick(w.ListBox1(), Qt::Key_Down);
    // Two steps down from row 0, 添付しない, reach row 2, 旅行.
    QTest::keyClick(w.ListBox1(), Qt::Key_Down);
    QCOMPARE(w.ListBox1()->currentItem()->text(), QStringLiteral("旅行"));
    w.Button1()->setFocus();
    // The answers are used in the order queued: Yes to the question, Ok to the report that the
    // mail was sent.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::keyClick(w.Button1(), Qt::Key_Space);
    QCOMPARE(Messages(), (V{"確認\tデータを開発元に送りますか（データは暗号化しています）\tyes",
                            "確認\tメールの送信が完了しました\tok"}));
    QVERIFY(!w.isVisible());
    // The window is closed but the object still lives on the stack, so its text can be read.
    // Nothing was typed as body, which leaves the header alone.
    QCOMPARE(w.Memo1()->toPlainText(),
             QStringLiteral("ソフト名 Saifuna2\nバージョン 1061\n名前 山田\nE_Mail yamada@example.jp\nOS WindowsVista\n"));
    const std::string eml = ReadBytes(WaitForFile(Inbox() / "1.eml"));
    QVERIFY(eml.find("filename=\"teat.cab\"") != std::string::npos);
    QVERIFY(eml.find("From: Kumowata <yamada@example.jp>") != std::string::npos);
    // No 送付.ini may stay behind in the book's folder once the mail is out.
    QVERIFY(!fs::exists(sf::CashBookFolder("旅行") / "送付.ini"));
    // Sending also stores the sender for the next time, with the OS as its list position 7 rather
    // than its name.
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "発信設定", "Name", ""), std::string("山田"));
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "発信設定", "Mail", ""), std::string("yamada@example.jp"));
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "発信設定", "OS", ""), std::string("7"));
  }

  // The server refuses the mail both times. The window must stay open with its text so that the
  // user can try again.
  void failedSendKeepsTheWindowAndASecondSendAddsASecondHeader() {
    LocalServer smtp("smtp", Inbox(), "reject");
    SetHaset(sf::kKeySmtpPort, std::to_string(smtp.Port()));
    SetHaset(sf::kKeySenderName, "山田");
    SetHaset(sf::kKeySenderMail, "yamada@example.jp");
    sf::TMailF w;
    ShowAndFocus(&w);
    w.Edit3()->setText(QStringLiteral("質問"));
    w.Memo1()->setPlainText(QStringLiteral("本文"));
    for (int i = 0; i < 2; ++i) {
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      w.Button1()->click();
      const V msgs = Messages();
      QCOMPARE(msgs.size(), size_t(2));
      QCOMPARE(msgs[0], std::string("確認\t開発元にメールを送りますか\tyes"));
      // The report must pass on the 554 along with the Error: prefix; the rest of its wording is
      // left open.
      QVERIFY2(msgs[1].rfind("確認\tError: ", 0) == 0 && msgs[1].find("554") != std::string::npos, msgs[1].c_str());
      QVERIFY(w.isVisible());
    }
    const QString header =
        QStringLiteral("ソフト名 Saifuna2\nバージョン 1061\n名前 山田\nE_Mail yamada@example.jp\nOS 不明\n");
    // Each attempt puts its header in front of the text and a failure does not take it out, so two
    // tries leave two headers before 本文. The OS reads 不明 because this test stores none.
    QCOMPARE(w.Memo1()->toPlainText(), header + header + QStringLiteral("本文"));
  }

  // The cancel button has two roles: during a send it stops the send and leaves the window open.
  // Closing is then done with Esc.
  void cancelAbortsARunningSend() {
    LocalServer smtp("smtp", Inbox(), "stall");
    SetHaset(sf::kKeySmtpPort, std::to_string(smtp.Port()));
    SetHaset(sf::kKeySenderName, "山田");
    SetHaset(sf::kKeySenderMail, "yamada@example.jp");
    sf::TMailF w;
    ShowAndFocus(&w);
    w.Edit3()->setText(QStringLiteral("質問"));
    w.Memo1()->setPlainText(QStringLiteral("本文"));
    bool sawSending = false;
    // click() below returns only after the send has ended, so the cancel must be arranged
    // beforehand. The timer fires half a second into the send, from the event loop that keeps
    // running during it.
    QTimer::singleShot(500, &w, [&] {
      // The state is only noted here and checked after the click, because a failing QVERIFY would
      // return from this lambda and not from the test.
      sawSending = w.Sending();
      w.Button2()->setFocus();
      QTest::keyClick(w.Button2(), Qt::Key_Space);
    });
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    w.Button1()->click();
    QVERIFY(sawSending);
    QCOMPARE(Messages(), (V{"確認\t開発元にメールを送りますか\tyes", "確認\tError: 送信を取り消しました\tok"}));
    QVERIFY(w.isVisible());
    QVERIFY(!w.Sending());
    QTest::keyClick(w.Edit1(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  // The stages share one area and one settings file, and each adds to what the last one published,
  // so their order matters. Command 2 checks the version, 3 updates the help and 5 opens a web
  // page.
  void versionCheckAndHelpUpdateAgainstTheDownloadArea() {
    const fs::path area = WindowTestHome() / "area";
    fs::remove_all(area);
    fs::create_directories(area);
    LocalServer http("http", area);
    SetHaset(sf::kKeyDownloadBase, http.Address());
    SetHaset(sf::kKeySigningKey, TestPublicKeyHex());
    QWidget parent;

    // Nothing published: could not check, never "up to date".
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QVERIFY(!sf::OnLineClick(&parent, 2));
    V msgs = Messages();
    QCOMPARE(msgs.size(), size_t(1));
    QVERIFY2(msgs[0].rfind("バージョンの確認\t最新版を確認できませんでした。", 0) == 0, msgs[0].c_str());

    // 1061 is the program's own version, as the mail header shows it, so equal numbers count as up
    // to date.
    WriteBytes(area / "set.ini", "[Saifuna2]\r\nVer=1061\r\nHELP=20300102\r\n");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QVERIFY(!sf::OnLineClick(&parent, 2));
    QCOMPARE(Messages(), (V{"バージョンの確認\tご使用のプログラムが最新版です\tok"}));

    // A newer version whose program is not signed: nothing runs.
    WriteBytes(area / "set.ini", "[Saifuna2]\r\nVer=1070\r\nHELP=20300102\r\n");
    // A small script that writes its first argument to started.txt beside itself, which gives the
    // test a visible sign that it ran.
    const std::string program = "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/started.txt\"\n";
    WriteBytes(area / "qvdverup_ext", program);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QVERIFY(!sf::OnLineClick(&parent, 2));
    msgs = Messages();
    QCOMPARE(msgs.size(), size_t(1));
    QVERIFY2(msgs[0].find("署名を受信できませんでした") != std::string::npos, msgs[0].c_str());
    QVERIFY(!fs::exists(sf::ProgramFolder() / "qvdverup_ext"));
    WriteBytes(area / "qvdverup_ext.sig", Sign(program));
    QVERIFY(sf::OnLineClick(&parent, 2));  // started: the ledger closes
    QVERIFY(Messages().empty());
    // The program runs on its own after the command has returned, so its file has to be waited
    // for.
    QVERIFY(fs::exists(WaitForFile(sf::ProgramFolder() / "started.txt")));

    // Help: a newer one is offered; No changes nothing, Yes installs it.
    const fs::path help = sf::ProgramFolder() / "sf2help.txt";
    // The file gets today's date, which is older than the published 20300102, and so the update is
    // offered.
    WriteBytes(help, "古いヘルプ\n");
    const fs::path source = WindowTestHome() / "helpsource";
    WriteBytes(source / "sf2help.txt", "Saifuna2 ヘルプ\n■新しい\n");
    sf::CreateCab(source, area / "sf2help.cab");
    // The signature covers the bytes of the finished archive, so it can only be made after
    // CreateCab.
    WriteBytes(area / "sf2help.cab.sig", Sign(ReadBytes(area / "sf2help.cab")));
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QVERIFY(!sf::OnLineClick(&parent, 3));
    QCOMPARE(Messages(), (V{"ヘルプ更新確認\tヘルプの最新版が見つかりました。更新を行いますか。\tno"}));
    QCOMPARE(ReadBytes(help), std::string("古いヘルプ\n"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    sf::OnLineClick(&parent, 3);
    QCOMPARE(Messages(), (V{"ヘルプ更新確認\tヘルプの最新版が見つかりました。更新を行いますか。\tyes",
                            "バージョンアップ確認\tヘルプの更新が完了しました(2030/1/2)\tok"}));
    QCOMPARE(ReadBytes(help), std::string("Saifuna2 ヘルプ\n■新しい\n"));
    // The downloaded archive must not remain beside the help text it delivered.
    QVERIFY(!fs::exists(sf::ProgramFolder() / "sf2help.cab"));
    // Installed the same day as published: up to date.
    WriteBytes(area / "set.ini", "[Saifuna2]\r\nVer=1061\r\nHELP=" + std::to_string(sf::FileDate(help)) + "\r\n");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // The published date now equals the file's own date, and only a later one counts as newer.
    sf::OnLineClick(&parent, 3);
    QCOMPARE(Messages(), (V{"バージョンの確認\tご使用のプログラムが最新版です\tok"}));

    // Web pages: without an address the user is told.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    sf::OnLineClick(&parent, 5);
    QCOMPARE(Messages(), (V{"確認\t掲示板のアドレスが設定されていません\tok"}));
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new OnlineWindowTests; });
}

#include "online_window_test.moc"
