// The mail to the developer: the ISO-2022-JP text, ids.dat, the scrambled
// cash-book archive, and whole mails sent to a real SMTP server on localhost
// (aiosmtpd through servers.py) and read back by Python's own mail parser.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/lockfile.h"
#include "online/cab_archive.h"
#include "online/ids_file.h"
#include "online/mail_archive.h"
#include "online/mail_message.h"
#include "online/mail_rules.h"
#include "online/smtp_send.h"
#include "storage/DbisamDb_K.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"
#include "online/tests/local_server.h"

using namespace sf;
using namespace sf::test;
namespace fs = std::filesystem;

// Each case either converts, and may then have to match the bytes of a second text, or is refused
// with the first unsendable character reported through refused.
TEST(MailText, JapaneseBecomesIso2022JpOrIsRefusedByName) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::string sameAs;  // converts like this text
    std::string refused;
  } cases[] = {
      {"ascii stays", "Hello", true, "", ""},
      {"half-width kana widened, voiced marks joined", "ｶﾞｲﾄﾞﾊﾟﾝﾌ", true, "ガイドパンフ", ""},
      {"CP932 wave dash as the JIS one", "1～2", true, "1\u301C2", ""},
      {"circled digit has no JIS form", "項目①", false, "", "①"},
      {"emoji", "家計😀", false, "", "😀"},
  };
  for (const Case& c : cases) {
    std::string refused;
    const std::optional<std::string> bytes = ToIso2022Jp(c.text, &refused);
    EXPECT_EQ(bytes.has_value(), c.ok) << c.name;
    // A refused text has no bytes, so the checks below, which dereference them, must be skipped.
    if (!c.ok) {
      EXPECT_EQ(refused, c.refused) << c.name;
      continue;
    }
    // ISO-2022-JP is a 7-bit code; a byte of 0x80 or more would mean that the text was not
    // converted.
    for (unsigned char b : *bytes) EXPECT_LT(b, 0x80) << c.name;
    // Escape sequences switch the character set. The last one must be ESC ( B, back to ASCII, or
    // whatever follows would be read as Japanese. Plain ASCII has no escape at all and passes too.
    const size_t lastEscape = bytes->rfind('\x1b');
    EXPECT_TRUE(lastEscape == std::string::npos || bytes->compare(lastEscape, 3, "\x1b(B") == 0)
        << c.name << ": ends in ASCII";
    if (!c.sameAs.empty()) {
      EXPECT_EQ(*bytes, *ToIso2022Jp(c.sameAs)) << c.name;
    }
  }
  // One subject is pure ASCII and one mixes Japanese with a long ASCII run, so folding is tried on
  // both. A header line with encoded words may have at most 76 characters.
  for (const std::string& word : {EncodedWords(std::string(60, 'x')), EncodedWords("長い件名" + std::string(40, 'a') +
                                                                                  "とても長い日本語の件名です。")}) {
    size_t start = 0;
    // Walks the folded lines without their CRLF. The last line has none, so its end is the end of
    // the text; start then lies past it and the loop stops.
    for (size_t end; (end = word.find("\r\n", start)) != std::string::npos || start < word.size();) {
      if (end == std::string::npos) end = word.size();
      EXPECT_LE(end - start, 76u) << word;
      start = end + 2;
    }
  }
  // Three bytes fill four characters exactly; two bytes need one "=" and a single byte needs two.
  EXPECT_EQ(Base64("Man"), "TWFu");
  EXPECT_EQ(Base64("Ma"), "TWE=");
  EXPECT_EQ(Base64("M"), "TQ==");
}

// The address goes into header lines and SMTP commands, so one with a line break could add a
// header of its own. Blanks, angle brackets, non-ASCII letters and anything but one "@" between
// two non-empty parts are refused as well.
TEST(MailText, AddressesThatWouldBreakHeadersAreRefused) {
  for (const char* good : {"user@example.jp", "a.b+c@mail.example.co.jp"}) EXPECT_TRUE(PlainMailAddress(good)) << good;
  for (const char* bad : {"", "user", "@example.jp", "user@", "a@b@c", "user @example.jp", "u\r\nBcc: x@y.z@q",
                          "<user@example.jp>", "ユーザー@example.jp"})
    EXPECT_FALSE(PlainMailAddress(bad)) << bad;
}

TEST(IdsFile, ServerNameReadsBackFromTheEncipheredFileUnderItsKeyOnly) {
  // Lengths 0 to 19 cover the empty text and many sizes of the last piece, each with its own
  // letter. The cipher must keep the length and give the text back.
  for (size_t n = 0; n < 20; ++n) {
    const std::string plain(n, static_cast<char>('a' + n));
    const std::string sealed = EncipherIds(plain, "pomu3za");
    EXPECT_EQ(sealed.size(), n);
    // Only texts of four bytes or more are required to look different once enciphered.
    if (n >= 4) {
      EXPECT_NE(sealed, plain) << n;
    }
    EXPECT_EQ(DecipherIds(sealed, "pomu3za"), plain) << n;
  }
  TempFolder folder;
  const std::string text = "[サーバー情報]\r\nサーバー=smtp.example.jp\r\nパスワード=ひみつ\r\n";
  // The ini text is turned into CP932 before it is enciphered, and the Japanese password must come
  // back from that intact.
  WriteBytes(folder / "ids.dat", EncipherIds(ToCp932(text), "pomu3za"));
  const ServerInfo info = ReadServerInfo(folder / "ids.dat", "pomu3za");
  EXPECT_EQ(info.server, "smtp.example.jp");
  EXPECT_EQ(info.password, "ひみつ");
  // A wrong key or a missing file gives an empty server name, not an error; the sender then falls
  // back to the server in the settings.
  EXPECT_EQ(ReadServerInfo(folder / "ids.dat", "otherkey").server, "");
  EXPECT_EQ(ReadServerInfo(folder / "missing.dat", "pomu3za").server, "");
}

// Name and address are needed in every case. Subject and body are needed only without an
// attachment, and the attachment also decides which question is asked. In each row just one of
// refusal and question is filled.
TEST(MailRules, ChecksBeforeSendingFollowTheAttachmentChoice) {
  struct Case {
    const char* name;
    std::string who, mail, subject, body;
    bool attach;
    std::string refusal, question;
  } cases[] = {
      {"no name", "", "a@b.jp", "s", "b", false, "名前とメールアドレスは返信のとき必要ですので入力してください", ""},
      {"no address", "山田", "", "s", "b", true, "名前とメールアドレスは返信のとき必要ですので入力してください", ""},
      {"mail without subject", "山田", "a@b.jp", "", "b", false, "件名と本文を入力してください", ""},
      {"mail without body", "山田", "a@b.jp", "s", "", false, "件名と本文を入力してください", ""},
      {"data may go alone", "山田", "a@b.jp", "", "", true, "", "データを開発元に送りますか（データは暗号化しています）"},
      {"plain mail", "山田", "a@b.jp", "質問", "本文", false, "", "開発元にメールを送りますか"},
      {"bad address", "山田", "a b@c.jp", "s", "b", false, "E_Mail のメールアドレス「a b@c.jp」は使えません", ""},
      {"unsendable character", "山田", "a@b.jp", "s", "①の件", false, "本文の「①」はメールで送れない文字です", ""},
  };
  for (const Case& c : cases) {
    const SendCheck check = CheckBeforeSend(c.who, c.mail, c.subject, c.body, c.attach);
    EXPECT_EQ(check.refusal, c.refusal) << c.name;
    EXPECT_EQ(check.question, c.question) << c.name;
  }
  // Every line ends in CRLF, the last one too, so the user's text can be appended directly.
  EXPECT_EQ(MailHeaderBlock("山田", "a@b.jp", "不明", 1061),
            "ソフト名 Saifuna2\r\nバージョン 1061\r\n名前 山田\r\nE_Mail a@b.jp\r\nOS 不明\r\n");
}

namespace {

// Runs the Python mail reader on a stored mail and loads the fields.txt it writes to out. A line
// there is a key, a tab and an escaped value; a key may come more than once, so its values are
// kept in a list in file order.
std::map<std::string, std::vector<std::string>> ReadMail(const fs::path& eml, const fs::path& out) {
  fs::create_directories(out);
  const std::string command = std::string(ONLINE_TEST_PYTHON) + " " + ONLINE_TEST_MAILREADER + " '" + eml.string() +
                              "' '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, std::vector<std::string>> fields;
  for (const std::string& line : FileLines(out / "fields.txt")) {
    const size_t tab = line.find('\t');
    std::string value;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      // Undoes the escapes that keep a value on one line: a backslash with n or r becomes the line
      // break character, and any other escaped character stands for itself, so two backslashes
      // give one.
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char n = line[++i];
        value.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
      } else {
        value.push_back(line[i]);
      }
    }
    fields[line.substr(0, tab)].push_back(value);
  }
  return fields;
}

// Waits up to 400 times 25 ms, ten seconds, since the server may store the mail a little after the
// sender is done. The path comes back even if no file appeared; reading it then fails the test.
fs::path WaitForFile(const fs::path& file) {
  for (int i = 0; i < 400 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return file;
}

// Gives each test an inbox folder and settings for a local server. The port is missing here
// because it is known only once a LocalServer runs, so each test puts it into portText.
class MailServer : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    fs::create_directories(Home() / "tmp");
    // Temporary files now go into a folder of this test alone, so that finding it empty proves
    // nothing was left behind.
    SetEnv("TMPDIR", (Home() / "tmp").string());
    fs::create_directories(Inbox());
    settings_.supportMailbox = "support@example.jp";
    settings_.smtpServer = "127.0.0.1";
    settings_.tls = TlsUse::IfOffered;
    settings_.archiveKey = "wolpemira";
  }
  fs::path Inbox() const { return Home() / "inbox"; }
  OnlineSettings settings_;
};

}  // namespace

// Takes a cash book the whole way: pack, scramble, send, receive, unscramble, unpack and open, and
// compares the entries at the end with those at the start.
TEST_F(MailServer, MailWithTheScrambledCashBookArrivesWhole) {
  std::int64_t entries = 0;
  UseEmptyShareFolder();  // no default items: the small book's ids are free
  {
    CashBookDb db = OpenCashBook("家計簿");
    FillSmallBook(db);
    // d % 28 + 1 keeps the day between 1 and 28: d = 1 gives 20240402, d = 28 gives 20240401 and d
    // = 40 gives 20240413.
    for (int d = 1; d <= 40; ++d) AddRawEntry(db, 20240400 + (d % 28) + 1, 1, 1001, 1000 * d, "給与");
    // Counted before packing; the copy opened at the end must hold the same number.
    entries = *db.QueryInt("SELECT COUNT(*) FROM SiwakeTable");
    WriteIniString(DataSetIniPath("家計簿"), "環境設定", "集計月設定", "4");

    // Packed while the ledger holds the cash book open.
    const PackResult packed = PackCashBook("家計簿", Home(), settings_.archiveKey, TablePassword());
    ASSERT_TRUE(packed.ok) << packed.message;
    EXPECT_EQ(packed.archive, Home() / "teat.cab");
  }
  EXPECT_FALSE(fs::exists(CashBookFolder("家計簿") / "送付.ini")) << "marker left in the cash book";
  EXPECT_TRUE(fs::is_empty(Home() / "tmp")) << "plain archive left behind";
  // The mark at offset 2 shows that the file is the scrambled form and not a plain cabinet.
  EXPECT_EQ(ReadBytes(Home() / "teat.cab").substr(2, 6), "LOCKED");

  LocalServer smtp("smtp", Inbox());
  MailSend mail;
  mail.from = "yamada@example.jp";
  mail.subject = "出納帳のデータについての質問です。とても長い件名を付けて送ります ｶﾅ";
  // The lone dot is the hard part: in SMTP such a line ends the mail, so leading dots must be
  // doubled on the way and restored by the server. If that failed, the text would be cut off or
  // changed there.
  mail.body = MailHeaderBlock("山田 太郎", mail.from, "不明", 1061) + "こんにちは。\n.\n.行頭の点\n～以上～";
  mail.portText = std::to_string(smtp.Port());
  mail.attachment = Home() / "teat.cab";
  const MailSendOutcome sent = SendDeveloperMail(settings_, ServerInfo{}, mail, {});
  ASSERT_TRUE(sent.ok) << sent.message;

  const auto f = ReadMail(WaitForFile(Inbox() / "1.eml"), Home() / "read");
  // The sender and recipient the server was given, apart from the From and To headers checked
  // below.
  EXPECT_EQ(FileLines(Inbox() / "1.env"), (std::vector<std::string>{"yamada@example.jp", "support@example.jp"}));
  auto one = [&](const std::string& key) { return f.count(key) ? f.at(key).front() : std::string("<none>"); };
  EXPECT_EQ(one("from_name"), "Kumowata");
  EXPECT_EQ(one("from_addr"), "yamada@example.jp");
  EXPECT_EQ(one("to"), "support@example.jp");
  // The half-width ｶﾅ at the end arrives as カナ, because the conversion widens it.
  EXPECT_EQ(one("subject"), "出納帳のデータについての質問です。とても長い件名を付けて送ります カナ");
  EXPECT_EQ(one("date_parsed"), "yes");
  EXPECT_EQ(one("mime_version"), "1.0");
  EXPECT_NE(one("message_id").find("@saifuna2"), std::string::npos);
  EXPECT_EQ(one("content_type"), "multipart/mixed");
  EXPECT_EQ(one("seven_bit"), "yes");
  // 998 characters is the longest line a mail may have, not counting its CRLF.
  EXPECT_LE(std::stoi(one("longest_line")), 998);
  EXPECT_EQ(one("body_charset"), "iso-2022-jp");
  EXPECT_EQ(one("body_encoding"), "7bit");
  EXPECT_EQ(one("body"),
            "ソフト名 Saifuna2\nバージョン 1061\n名前 山田 太郎\nE_Mail yamada@example.jp\nOS 不明\n"
            "こんにちは。\n.\n.行頭の点\n\u301C以上\u301C");  // the last line break belongs to the boundary
  EXPECT_EQ(one("attachment"), "teat.cab");
  EXPECT_EQ(one("attachment_type"), "application/octet-stream");

  // The developer's side: unscramble, expand, open.
  const fs::path received = Home() / "read" / "teat.cab";
  // The attachment must arrive byte for byte, or unscrambling it below would prove nothing about
  // the sending.
  EXPECT_EQ(ReadBytes(received), ReadBytes(Home() / "teat.cab"));
  ASSERT_TRUE(UnlockFile(received, "wolpemira", Home() / "plain.cab"));
  fs::create_directories(Home() / "unpacked");
  ExpandCab(Home() / "plain.cab", Home() / "unpacked");
  std::vector<std::string> names = CabFileNames(Home() / "plain.cab");
  // Sorted so that the order inside the cabinet does not matter. By bytes, capitals come before
  // small letters and the Japanese name comes last.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CashBook.db", "DataSet.ini", "ver.ini", "送付.ini"}));
  EXPECT_EQ(ReadIniString(Home() / "unpacked" / "送付.ini", "発信者", "データ", ""), "家計簿");
  EXPECT_EQ(ReadIniString(Home() / "unpacked" / "送付.ini", "発信者", "ソフト名", ""), "Saifuna2");
  EXPECT_EQ(ReadIniString(Home() / "unpacked" / "DataSet.ini", "環境設定", "集計月設定", ""), "4");
  CashBookDb copy = PrepareSessionAt(Home() / "unpacked", "受信", TablePassword(), /*readOnly=*/true);
  EXPECT_EQ(copy.QueryInt("SELECT COUNT(*) FROM SiwakeTable"), entries);
  EXPECT_EQ(copy.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1001"), "給与");
}

TEST_F(MailServer, PlainMailHasOnlyTheTextPart) {
  LocalServer smtp("smtp", Inbox());
  MailSend mail{"a@example.jp", "件名", "本文です", std::to_string(smtp.Port()), {}};
  ASSERT_TRUE(SendDeveloperMail(settings_, ServerInfo{}, mail, {}).ok);
  const auto f = ReadMail(WaitForFile(Inbox() / "1.eml"), Home() / "read");
  EXPECT_EQ(f.at("content_type").front(), "text/plain");
  // With no multipart boundary to claim it, the final line break belongs to the body here. The
  // text also arrives without the header block, which the caller has to put in front itself.
  EXPECT_EQ(f.at("body").front(), "本文です\n");
  EXPECT_EQ(f.count("attachment"), 0u);
}

// Goes through failures at the server, in the settings and in packing. Each must give a cause the
// user can read and leave no mail, marker or archive.
TEST_F(MailServer, FailuresAreReportedAndNothingIsLeftHalfDone) {
  // ids.dat's server wins over the setting: here it names no listening server.
  {
    LocalServer smtp("smtp", Inbox());
    MailSend mail{"a@example.jp", "件名", "本文", std::to_string(smtp.Port()), {}};
    ServerInfo elsewhere{"127.0.0.2", "secret-password"};
    OnlineSettings s = settings_;
    const MailSendOutcome r = SendDeveloperMail(s, elsewhere, mail, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("Error: ", 0), 0u) << r.message;
    // The password must not turn up in a text that is shown to the user.
    EXPECT_EQ(r.message.find("secret-password"), std::string::npos);
  }
  struct Case {
    const char* name;
    const char* mode;
    KeepGoing keepGoing;
    const char* part;
  } cases[] = {
      {"server refuses the data", "reject", {}, "554"},
      {"cancel while the server does not answer", "stall",
       [start = std::chrono::steady_clock::now()] {
         // True until 500 ms after the table is built, then false, which stops the transfer long
         // before the 60-second stall limit.
         return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);
       },
       "送信を取り消しました"},
  };
  for (const Case& c : cases) {
    LocalServer smtp("smtp", Inbox(), c.mode);
    MailSend mail{"a@example.jp", "件名", "本文", std::to_string(smtp.Port()), {}};
    const MailSendOutcome r = SendDeveloperMail(settings_, ServerInfo{}, mail, c.keepGoing);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.message.find(c.part), std::string::npos) << c.name << ": " << r.message;
    // The inbox is the same for all steps, so a mail let through by an earlier one would show here
    // too.
    EXPECT_FALSE(fs::exists(Inbox() / "1.eml")) << c.name;
  }
  // TLS required of a server that does not offer STARTTLS: nothing goes in the clear.
  {
    LocalServer smtp("smtp", Inbox());
    OnlineSettings strict = settings_;
    strict.tls = TlsUse::Required;
    MailSend mail{"a@example.jp", "件名", "本文", std::to_string(smtp.Port()), {}};
    const MailSendOutcome r = SendDeveloperMail(strict, ServerInfo{}, mail, {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("STARTTLS"), std::string::npos) << r.message;
    EXPECT_FALSE(fs::exists(Inbox() / "1.eml"));
  }
  MailSend badPort{"a@example.jp", "件名", "本文", "99999", {}};
  // The port is refused before any connection is tried, so no server has to run for this.
  EXPECT_EQ(SendDeveloperMail(settings_, ServerInfo{}, badPort, {}).message, "Error: ポート番号 99999 は使えません");
  OnlineSettings noMailbox = settings_;
  noMailbox.supportMailbox.clear();
  // Mailbox and port are both wrong here, and the mailbox is the one reported: it is checked
  // first.
  EXPECT_EQ(SendDeveloperMail(noMailbox, ServerInfo{}, badPort, {}).message,
            "Error: 送信先のメールアドレスが正しく設定されていません");

  // A cash book that cannot be packed leaves no marker and no archive.
  const PackResult missing = PackCashBook("ない", Home(), "wolpemira", TablePassword());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "出納ファイル「ない」が見つかりません");
  { CashBookDb db = OpenCashBook("家計簿"); }
  // The cash book now exists, so this failure comes from the wrong table password and not from a
  // missing book. Marker, archive and temporary files must be gone all the same.
  const PackResult wrongKey = PackCashBook("家計簿", Home(), "wolpemira", "not-the-table-password");
  EXPECT_FALSE(wrongKey.ok);
  EXPECT_FALSE(fs::exists(CashBookFolder("家計簿") / "送付.ini"));
  EXPECT_FALSE(fs::exists(Home() / "teat.cab"));
  EXPECT_TRUE(fs::is_empty(Home() / "tmp"));
}
