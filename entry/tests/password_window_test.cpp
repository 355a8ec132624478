// The start-password window under the offscreen platform: setting, verifying,
// changing and removing the password of a cash book, and that nothing typed is
// ever spoken.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "entry/PasswordPF.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// One cash book for the whole run, opened in initTestCase and closed in cleanupTestCase. The
// windows write through it, while the password it holds is set afresh by init before each test.
std::optional<sf::CashBookDb> gDb;

// Goes by the book's folder and not through gDb, so a test sees the password as a separate reader
// of the cash book would.
std::string Stored() { return sf::ReadStartPassword(sf::CashBookFolder("家計簿")); }

// The password is kept as the KamokuName of the row with Kamokuid 0, with a copy in the shared
// settings. Both are set so that a test starts with them equal. The row must already exist,
// because an UPDATE adds none.
void SetStored(const std::string& password) {
  gDb->Exec("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=0", {password});
  sf::SharedSettings().startPassword = password;
}

// Builds the window on the shared book and focuses it. The stored password has to be set before
// this, since it decides whether the window opens for a first password or for changing one.
struct Opened {
  Opened() {
    dialog = std::make_unique<sf::TPasswordF>(*gDb);
    ShowAndFocus(dialog.get());
  }
  void Type(QWidget* w, const char* text) { QTest::keyClicks(w, text); }
  void Key(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }
  // Types the current password into Edit1 and confirms it.
  void Verify(const char* password) {
    // A wrong password brings up a message, so a caller expecting one must queue its answer first.
    Type(dialog->Edit1(), password);
    Key(dialog->Edit1(), Qt::Key_Return);
  }
  std::unique_ptr<sf::TPasswordF> dialog;
};

// No spoken or caption line holds any of the secrets' letters.
void ExpectNothingTyped(const V& lines, const std::string& secrets) {
  // A transcript line is its kind, a tab and the payload. Just the four kinds that reach the
  // user's ears or the caption are searched; message lines are passed over. The test is by single
  // character, so a secret must not share a letter with a legitimate announcement. Japanese text
  // cannot match by accident, as its UTF-8 bytes all lie above ASCII.
  for (const std::string& line : lines) {
    const std::string kind = line.substr(0, line.find('\t'));
    if (kind != "speak" && kind != "reader" && kind != "char" && kind != "caption") continue;
    const std::string payload = line.substr(line.find('\t') + 1);
    // QVERIFY2 returns from this function alone: the failure is recorded, but the calling test
    // carries on.
    for (char c : secrets) QVERIFY2(payload.find(c) == std::string::npos, line.c_str());
  }
}

}  // namespace

class PasswordWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { gDb.emplace(sf::OpenCashBook("家計簿")); }
  void cleanupTestCase() { gDb.reset(); }
  // Starts each test without a password, in the book and in the shared copy, and with an empty
  // transcript.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    SetStored("");
    TakeTranscript();
  }

  // With no password stored there is nothing to verify, so the window shows one field and no
  // button for removal.
  void setsAFirstPasswordWithoutItsBlanks() {
    Opened o;
    QCOMPARE(o.dialog->Caption(), std::string("起動パスワード"));
    QCOMPARE(o.dialog->Label1()->text(), QStringLiteral("新規パスワード"));
    QVERIFY(!o.dialog->Edit2()->isVisible());
    QVERIFY(!o.dialog->Button1()->isVisible());
    QCOMPARE(TakeSpoken(), (V{"新規パスワードの　文字入力 "}));

    o.Key(o.dialog->Edit1(), Qt::Key_Return);  // empty: nothing
    QVERIFY(o.dialog->isVisible());
    // Seven characters with the two blanks, hence seven asterisks below. The blanks are removed
    // when the password is stored, which leaves kagi9.
    o.Type(o.dialog->Edit1(), " kagi9 ");
    QCOMPARE(o.dialog->Edit1()->displayText(), QStringLiteral("*******"));
    // Moving the caret makes the window read the character beside it; the check further down
    // proves that it reads an asterisk, not the 9.
    o.Key(o.dialog->Edit1(), Qt::Key_Left);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(o.dialog->Edit1(), Qt::Key_Return);
    QVERIFY(o.dialog->isVisible());
    // Answering No writes nothing and keeps the typed text, so the next Return can ask again.
    QCOMPARE(Stored(), std::string());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(o.dialog->Edit1(), Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    // Waits for speech still pending, so that a late line is in the transcript before it is
    // searched for the password.
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t新規パスワードを設定しますか\tno"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "msg\t確認\t新規パスワードを設定しますか\tyes"), Joined(lines).c_str());
    // Passes the five characters to be looked for one at a time, not as a word.
    ExpectNothingTyped(lines, "kagi9");
    QVERIFY2(Contains(lines, "char\t*"), Joined(lines).c_str());  // the caret reads the mask
    QCOMPARE(sf::Dialog().result, std::string("パスワード設定 "));
    QCOMPARE(Stored(), std::string("kagi9"));
    QCOMPARE(sf::SharedSettings().startPassword, std::string("kagi9"));
  }

  void refusesAPasswordOfMoreThan30Bytes() {
    Opened o;
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // 26 letters and 5 digits, one byte over the limit of 30.
    o.Type(o.dialog->Edit1(), "abcdefghijklmnopqrstuvwxyz01234");  // 31
    o.Key(o.dialog->Edit1(), Qt::Key_Return);
    QVERIFY(o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\tパスワードは半角30文字（全角15文字）以内で入力してください\tok"));
    QCOMPARE(Stored(), std::string());
    // The refused text stays in the field, so removing the final 4 leaves exactly 30 bytes, which
    // are accepted.
    o.Key(o.dialog->Edit1(), Qt::Key_Backspace);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(o.dialog->Edit1(), Qt::Key_Return);
    QCOMPARE(Stored(), std::string("abcdefghijklmnopqrstuvwxyz0123"));
  }

  void wrongCurrentPasswordIsRefusedThenTheNewOneIsSet() {
    SetStored("old7");
    Opened o;
    QCOMPARE(o.dialog->Label1()->text(), QStringLiteral("更新パスワード"));
    QCOMPARE(TakeSpoken(), (V{"更新パスワードの　文字入力 "}));
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Verify("old8");
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\tパスワードが違います\tok"));
    // A wrong password clears the field and does not open the second step.
    QCOMPARE(o.dialog->Edit1()->text(), QString());
    QVERIFY(!o.dialog->Edit2()->isVisible());

    // The leading blank is ignored when verifying too, in line with how passwords are stored.
    o.Verify(" old7");
    QVERIFY(o.dialog->Edit2()->isVisible());
    QVERIFY(o.dialog->Button1()->isVisible());
    // Once verified, the first field is locked and the focus moves on, so the new password goes
    // into Edit2.
    QVERIFY(!o.dialog->Edit1()->isEnabled());
    QVERIFY(o.dialog->Edit2()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"新規パスワードの　文字入力"}));

    o.Type(o.dialog->Edit2(), "new5");
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(o.dialog->Edit2(), Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    SettleSpeech();
    // Letters from both passwords: d and l belong to the old one, w, n and 5 to the new one.
    ExpectNothingTyped(TakeTranscript(), "dlwn5");
    QCOMPARE(sf::Dialog().result, std::string("パスワード設定 "));
    QCOMPARE(Stored(), std::string("new5"));
  }

  void onlyYesRemovesThePassword() {
    SetStored("kagi9");
    // The window must ask for the current password although the shared copy is empty.
    sf::SharedSettings().startPassword.clear();  // a stale copy: the cash book decides
    Opened o;
    QCOMPARE(o.dialog->Label1()->text(), QStringLiteral("更新パスワード"));
    o.Verify("kagi9");
    o.Key(o.dialog->Edit2(), Qt::Key_Tab);
    QVERIFY(o.dialog->Button1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"パスワードの解除の　確認"}));

    // Neither No nor Cancel may remove the password, and both leave the window open for the next
    // answer.
    for (sf::MsgAnswer answer : {sf::MsgAnswer::No, sf::MsgAnswer::Cancel}) {
      sf::QueueMessageAnswer(answer);
      o.Key(o.dialog->Button1(), Qt::Key_Return);
      QVERIFY(o.dialog->isVisible());
      QCOMPARE(Stored(), std::string("kagi9"));
      // The copy was cleared above and holds the password again, so the window has brought it back
      // in line with the cash book.
      QCOMPARE(sf::SharedSettings().startPassword, std::string("kagi9"));
    }
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // Space presses the button just as Return did in the loop.
    o.Key(o.dialog->Button1(), Qt::Key_Space);
    QVERIFY(!o.dialog->isVisible());
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\tパスワードを解除しますか\tno"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "msg\t確認\tパスワードを解除しますか\tcancel"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "msg\t確認\tパスワードを解除しますか\tyes"), Joined(lines).c_str());
    QCOMPARE(sf::Dialog().result, std::string("パスワード解除 "));
    // Removing the password empties it in the cash book and in the shared copy alike.
    QCOMPARE(Stored(), std::string());
    QCOMPARE(sf::SharedSettings().startPassword, std::string());
  }

  void escapeWritesNothingAndClearsTheResult() {
    SetStored("kagi9");
    // Runs inside RunPasswordSettings, while the window is open: the old password is accepted and
    // a new one typed, then Escape leaves before it is confirmed.
    WhenModalOpens([](QWidget* w) {
      auto* p = qobject_cast<sf::TPasswordF*>(w);
      QVERIFY(p);
      QTest::keyClicks(p->Edit1(), "kagi9");
      QTest::keyClick(p->Edit1(), Qt::Key_Return);
      QTest::keyClicks(p->Edit2(), "other");
      QTest::keyClick(p->Edit2(), Qt::Key_Escape);
    });
    // Escape gives no result, and the text in the dialog record is empty as well, so an earlier
    // one cannot be mistaken for a success.
    QVERIFY(!sf::RunPasswordSettings(nullptr, *gDb));
    QCOMPARE(sf::Dialog().result, std::string());
    QCOMPARE(Stored(), std::string("kagi9"));

    sf::SharedSettings().startPassword.clear();
    SetStored("");
    WhenModalOpens([](QWidget* w) {
      auto* p = qobject_cast<sf::TPasswordF*>(w);
      QTest::keyClicks(p->Edit1(), "neu");
      // Queued right before the Return that raises the question; after RunPasswordSettings returns
      // it would be too late.
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(p->Edit1(), Qt::Key_Return);
    });
    // With value_or a missing result fails the comparison and shows "none", where dereferencing an
    // empty optional would be undefined.
    QCOMPARE(sf::RunPasswordSettings(nullptr, *gDb).value_or("none"), std::string("パスワード設定 "));
    QCOMPARE(Stored(), std::string("neu"));
  }
};

// The class is handed over as a function that creates it, which leaves the moment of construction
// to the harness.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new PasswordWindowTests; });
}

#include "password_window_test.moc"
