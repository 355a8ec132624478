// Prepares and checks the data root of an end-to-end run of saifuna2
// (SAIFUNA2_HOME). Commands, each a separate run:
//   saifuna2_fixture book NAME [PASSWORD]   a cash book with entries on known dates
//                                           (and that start password)
//   saifuna2_fixture haset-book NAME        Haset.ini names NAME as the cash book
//   saifuna2_fixture expect-haset-book NAME exit status 1 unless Haset.ini names NAME
//   saifuna2_fixture voicing WORD           Haset.ini's 標準部品読み上げ is WORD (しない:
//                                           standard controls are left to Orca)
//   saifuna2_fixture hide NAME ID           item ID of cash book NAME is not shown
//   saifuna2_fixture item NAME ID BUN GROUP TEXT KEY
//                                           one more item (KEY "-" for none), shown,
//                                           last in its group
//   saifuna2_fixture group NAME BUN ID TEXT KEY SORT
//                                           one more group (KEY "-" for none)
//   saifuna2_fixture entries NAME COUNT DATE
//                                           COUNT withdrawals of cash for 食費 on DATE,
//                                           of 1, 2, … yen, described 品1, 品2, …
//   saifuna2_fixture catalogue NAME FILE    writes the items and groups of NAME into
//                                           FILE, one a line
//   saifuna2_fixture refuse NAME TEXT       the engine refuses to insert or delete an
//                                           entry whose description is TEXT
//   saifuna2_fixture dump NAME FILE         writes the entries, memos and start
//                                           password of NAME into FILE, one a line
//   saifuna2_fixture sound-cues WORD        Haset.ini's 効果音 (sound cues) is WORD
//   saifuna2_fixture stray-file PATH        a file "x" at PATH (from the data root)
//   saifuna2_fixture stray-folder PATH      a folder at PATH, in place of any file there
//   saifuna2_fixture ver NAME TEXT          ver.ini of NAME records TEXT as the version
//   saifuna2_fixture expect-ver NAME TEXT   exit status 1 unless ver.ini of NAME records TEXT
//   saifuna2_fixture making NAME MS READY   another start making NAME: holds the data
//                                           root's lock and, for MS ms, tables not yet
//                                           whole (the file READY tells it has begun);
//                                           then makes the cash book whole and current
//   saifuna2_fixture raw-entry NAME DATE    an entry of 700 from 給与 to cash on DATE as
//                                           another tool writes it (any number, no checks)
//   saifuna2_fixture damage NAME            90 entries on 20150601, then one page of the
//                                           file damaged that only reading them meets
//   saifuna2_fixture lose-data NAME HOW     the database file of NAME removed (HOW
//                                           "remove") or emptied ("empty")
//   saifuna2_fixture export-folder PATH     Haset.ini's export folder is PATH of the data
//                                           root, made when missing
//   saifuna2_fixture expect-file PATH SHA256 exit status 1 unless the file PATH (from the
//                                           data root) has that SHA-256 (hex)
//   saifuna2_fixture backup-folder PATH     Haset.ini's manual backup folder is PATH of the
//                                           data root
//   saifuna2_fixture snapshot PATH STAMP    a backup of every cash book into PATH (from the
//                                           data root) under STAMP, as the program makes one
//   saifuna2_fixture expect-snapshots PATH LIST  exit status 1 unless the snapshots in PATH
//                                           are LIST (stamps separated by ":")
//   saifuna2_fixture v1-export NAME         an earlier generation's export NAME in the
//                                           documents folder's "Saifuna１エクスポート":
//                                           Shift-JIS, quoted texts (one with a comma), a
//                                           start password (code 99), an old item 150, a
//                                           line that cannot be read
//   saifuna2_fixture online-site VERSION    the download area of a run with server=http:
//                                           set.ini offering VERSION (x 1000) and a help
//                                           of 2030-01-02 ("■新しいヘルプ"), signed with
//                                           the tests' key, which Haset.ini then trusts
//   saifuna2_fixture online-mail TO         Haset.ini sends the mail to the makers to the
//                                           address TO through the run's server=smtp
//                                           (plain SMTP on 127.0.0.1)
//   saifuna2_fixture expect-mail TEXT       exit status 1 unless the first mail the run's
//                                           server received holds TEXT
// Exit status 2 for a command line that is not one of these.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <QCryptographicHash>

#include "files/backup.h"
#include "files/import_v1.h"
#include "files/restore.h"
#include "foundation/codepage.h"
#include "online/cab_archive.h"
#include "online/online_settings.h"
#include "online/tests/test_signing.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"

namespace {

void Add(sf::CashBookDb& db, const sf::Catalogue& cat, sf::DateNumber d, int kari, int kasi,
         sf::Amount amount, const char* text) {
  sf::SiwakeRecord r;
  r.date = d;
  r.kariId = kari;
  r.kasiId = kasi;
  r.amount = amount;
  r.description = text;
  sf::FillSides(r, cat);
  sf::InsertEntry(db, r);
}

// Cash (opening balance 1,000), a bank account, one income and one expense item;
// two entries on 5 April 2011 (a withdrawal entered before a deposit), a memo
// that day, and entries before and after.
void MakeBook(const std::string& name, const std::string& password) {
  sf::CashBookDb db = sf::OpenCashBook(name);
  // Only these items, whatever default items the new cash book was given.
  db.Exec("DELETE FROM KamokuTable WHERE Kamokuid<>0");
  db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,SortNo,HyoujiChk,Key) "
          "VALUES (1,1,0,'現金',1000,1,1,'A'),(2,1,0,'銀行',5000,2,1,'B'),(1001,2,0,'給与',0,1,1,'A'),"
          "(2001,3,0,'食費',0,1,1,'A')");
  if (!password.empty()) {
    db.Exec("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=0", {password});
  }
  db.Exec("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (20110405,'給料日','')");
  sf::Catalogue cat;
  cat.Load(db);
  Add(db, cat, 20110331, 1, 1001, 400, "前月分");
  Add(db, cat, 20110404, 2001, 1, 50, "パン");
  Add(db, cat, 20110405, 2001, 1, 300, "昼食");
  Add(db, cat, 20110405, 1, 1001, 2000, "給料");
  Add(db, cat, 20110420, 2, 1, 1000, "預け入れ");
  Add(db, cat, 20120215, 2001, 1, 100, "");
}

// Line breaks inside a text as the two characters \n, tabs as \t, so that
// every record stays on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// What a run left in the cash book, in a form a test can compare byte for byte:
//   entry<TAB>date<TAB>KariBun/KariSub/Kariid<TAB>KasiBun/KasiSub/Kasiid<TAB>amount
//        <TAB>Tourokubi<TAB>Kousinbi<TAB>description      (in id_No order)
//   memo<TAB>date<TAB>title<TAB>text                       (in date order)
//   password<TAB>the start password ("" for none)
int Dump(const std::string& name, const std::string& file) {
  sf::CashBookDb db = sf::OpenCashBook(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const auto text = [&](const std::string& sql, long long id) {
    return db.QueryText(sql, {id}).value_or("");
  };
  const std::optional<std::int64_t> last = db.QueryInt("SELECT MAX(id_No) FROM SiwakeTable");
  for (long long id = 1; last && id <= *last; ++id) {
    const std::string row = text(
        "SELECT Hizuke||char(9)||KariBun||'/'||KariSub||'/'||Kariid||char(9)||KasiBun||'/'||KasiSub||'/'||"
        "Kasiid||char(9)||Kingaku||char(9)||Tourokubi||char(9)||Kousinbi FROM SiwakeTable WHERE id_No=?1",
        id);
    if (row.empty()) continue;
    out << "entry\t" << row << "\t"
        << OneLine(text("SELECT Tekiyou FROM SiwakeTable WHERE id_No=?1", id)) << "\n";
  }
  const std::optional<std::int64_t> memos = db.QueryInt("SELECT MAX(id_No) FROM MemoTable");
  for (long long id = 1; memos && id <= *memos; ++id) {
    const std::string date = text("SELECT Hizuke FROM MemoTable WHERE id_No=?1", id);
    if (date.empty()) continue;
    out << "memo\t" << date << "\t" << OneLine(text("SELECT titol FROM MemoTable WHERE id_No=?1", id))
        << "\t" << OneLine(text("SELECT MemoStr FROM MemoTable WHERE id_No=?1", id)) << "\n";
  }
  out << "password\t"
      << OneLine(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=0").value_or(""))
      << "\n";
  return out ? 0 : 1;
}

// The items and groups, in a form a test can compare byte for byte:
//   item<TAB>Kamokuid<TAB>KamokuBun<TAB>GroupNo<TAB>SortNo<TAB>HyoujiChk<TAB>Key<TAB>KisyuKingaku<TAB>KamokuName
//   group<TAB>KamokuBun<TAB>Groupid<TAB>GSortNo<TAB>Key<TAB>Namae
// (items in id order without the cash-book row 0; groups by class and number).
int DumpCatalogue(const std::string& name, const std::string& file) {
  sf::CashBookDb db = sf::OpenCashBook(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  sf::Statement items = db.Prepare(
      "SELECT Kamokuid||char(9)||IFNULL(KamokuBun,'')||char(9)||IFNULL(GroupNo,'')||char(9)||IFNULL(SortNo,'')||"
      "char(9)||IFNULL(HyoujiChk,'')||char(9)||IFNULL(Key,'')||char(9)||IFNULL(KisyuKingaku,''), KamokuName FROM KamokuTable WHERE Kamokuid<>0 ORDER BY Kamokuid");
  while (items.Step()) out << "item\t" << items.Text(0) << "\t" << OneLine(items.Text(1)) << "\n";
  sf::Statement groups = db.Prepare(
      "SELECT IFNULL(KamokuBun,'')||char(9)||IFNULL(Groupid,'')||char(9)||IFNULL(GSortNo,'')||char(9)||"
      "IFNULL(Key,''), Namae FROM GroupTable "
      "ORDER BY KamokuBun, Groupid");
  while (groups.Step()) out << "group\t" << groups.Text(0) << "\t" << OneLine(groups.Text(1)) << "\n";
  return out ? 0 : 1;
}

// The file is damaged where only the entries of 20150601 lie: a page is tried
// after another, from the end, until the start of the program (catalogue, the
// ledger of 2011 to 2014, the sums, the memo, the password) still reads and
// those entries do not. Exit status 1 when no page does both.
int Damage(const std::string& name) {
  {
    sf::CashBookDb db = sf::OpenCashBook(name);
    sf::Transaction tx(db);
    // Fewer than a block of the ledger reads, so the first screen of that date meets them all.
    for (int k = 0; k < 90; ++k)
      db.Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku,"
              "Tekiyou,Tourokubi,Kousinbi) VALUES (20150601,3,0,2001,1,0,1,10,?1,20150601,20150601)",
              {std::string(900, static_cast<char>('a' + k % 26))});
    tx.Commit();
  }
  const std::filesystem::path file = sf::CashBookFolder(name) / sf::kCashBookFileName;
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto write = [&](const std::string& b) { std::ofstream(file, std::ios::binary | std::ios::trunc) << b; };
  const auto reads = [](sf::CashBookDb& db, const char* sql, const sf::SqlArgs& args) {
    try {
      sf::Statement st = db.Prepare(sql);
      st.Bind(args);
      while (st.Step()) {
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  const size_t page = sf::kCipherPageSize;
  for (size_t p = bytes.size() / page; p-- > 1;) {
    std::string damaged = bytes;
    for (size_t i = p * page + 64; i < p * page + 128; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    write(damaged);
    try {
      sf::CashBookDb db = sf::OpenCashBook(name);
      sf::ReadStartPassword(sf::CashBookFolder(name));
      bool start = true;
      for (const char* sql : {"SELECT * FROM KamokuTable", "SELECT * FROM GroupTable", "SELECT * FROM MemoTable",
                              "SELECT * FROM TukiSyukeiTable", "SELECT * FROM HiSyukeiTable",
                              "SELECT * FROM SiwakeTable WHERE Hizuke<=20141231"})
        start = start && reads(db, sql, {});
      for (int item : {1, 2, 1001, 2001})
        for (const char* sql : {"SELECT * FROM SiwakeTable WHERE Kariid=?1 AND Hizuke<=20141231",
                                "SELECT * FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke<=20141231"})
          start = start && reads(db, sql, {item});
      if (start && !reads(db, "SELECT * FROM SiwakeTable WHERE Kasiid=1 AND Hizuke=20150601", {})) return 0;
    } catch (const std::exception&) {
      // the opening or the password meets the damage: another page
    }
  }
  write(bytes);
  std::fprintf(stderr, "no page of %s could be damaged that way\n", file.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: saifuna2_fixture book NAME [PASSWORD] | haset-book NAME | "
                         "expect-haset-book NAME | hide NAME ID | refuse NAME TEXT | dump NAME FILE\n");
    return 2;
  }
  const std::string command = argv[1];
  const std::string name = argv[2];
  try {
    if (command == "book") {
      MakeBook(name, argc > 3 ? argv[3] : "");
    } else if (command == "hide") {
      if (argc < 4) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      db.Exec("UPDATE KamokuTable SET HyoujiChk=0 WHERE Kamokuid=?1", {std::stoll(argv[3])});
    } else if (command == "item") {
      if (argc < 8) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      const std::string key = argv[7];
      db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,SortNo,HyoujiChk,Key) "
              "VALUES (?1,?2,?3,?4,0,(SELECT IFNULL(MAX(SortNo),0)+1 FROM KamokuTable WHERE KamokuBun=?2 AND "
              "GroupNo=?3),1,?5)",
              {std::stoll(argv[3]), std::stoll(argv[4]), std::stoll(argv[5]), std::string(argv[6]),
               key == "-" ? sf::SqlValue(nullptr) : sf::SqlValue(key)});
    } else if (command == "group") {
      if (argc < 8) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      const std::string key = argv[6];
      db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,Key,GSortNo) VALUES (?1,?2,?3,?4,?5)",
              {std::stoll(argv[3]), std::stoll(argv[4]), std::string(argv[5]),
               key == "-" ? sf::SqlValue(nullptr) : sf::SqlValue(key), std::stoll(argv[7])});
    } else if (command == "entries") {
      if (argc < 5) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      sf::Catalogue cat;
      cat.Load(db);
      sf::Transaction tx(db);
      const long count = std::stol(argv[3]);
      for (long i = 1; i <= count; ++i)
        Add(db, cat, std::stoi(argv[4]), 2001, 1, i, ("品" + std::to_string(i)).c_str());
      tx.Commit();
    } else if (command == "catalogue") {
      if (argc < 4) return 2;
      return DumpCatalogue(name, argv[3]);
    } else if (command == "refuse") {
      if (argc < 4) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      // The description is a literal of the trigger: quotes doubled.
      std::string text;
      for (const char* c = argv[3]; *c; ++c) text += *c == '\'' ? std::string("''") : std::string(1, *c);
      db.Exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON SiwakeTable WHEN NEW.Tekiyou='" + text +
              "' BEGIN SELECT RAISE(ABORT,'refused by the test'); END");
      db.Exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON SiwakeTable WHEN OLD.Tekiyou='" + text +
              "' BEGIN SELECT RAISE(ABORT,'refused by the test'); END");
    } else if (command == "entry") {
      // entry NAME DATE KARIID KASIID AMOUNT TEXT: an entry as another tool writes
      // it, whatever the entry dialog would offer (cash ← an expense item: a refund).
      if (argc < 8) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      sf::Catalogue cat;
      cat.Load(db);
      Add(db, cat, std::stoi(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]), std::stoll(argv[6]), argv[7]);
    } else if (command == "stray-file" || command == "stray-folder") {
      const std::filesystem::path path = sf::ProgramFolder() / std::filesystem::u8path(name);
      std::filesystem::create_directories(path.parent_path());
      std::filesystem::remove(path);
      if (command == "stray-file") std::ofstream(path, std::ios::binary) << "x";
      else std::filesystem::create_directory(path);
    } else if (command == "ver" || command == "expect-ver") {
      if (argc < 4) return 2;
      if (command == "ver") {
        sf::WriteIniValue(sf::VerIniPath(name), sf::kKeyDataVersion, std::string(argv[3]));
      } else if (const std::string got = sf::ReadIniString(sf::VerIniPath(name),
                     sf::kKeyDataVersion.section, sf::kKeyDataVersion.key, "");
                 got != argv[3]) {
        std::fprintf(stderr, "ver.ini records \"%s\", expected \"%s\"\n", got.c_str(), argv[3]);
        return 1;
      }
    } else if (command == "making") {
      if (argc < 5) return 2;
      const sf::DataRootLock making;
      sf::MakeFolder(sf::CashBookFolder(name));
      {
        // The first table written and not yet committed, as a creation in progress.
        sf::CashBookDb db = sf::PrepareSession(name, sf::TablePassword());
        sf::Transaction tx(db);
        db.Exec("CREATE TABLE Tukurichu (x INTEGER)");
        std::ofstream(argv[4]) << "making\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(argv[3])));
        tx.Commit();
        db.Exec("DROP TABLE Tukurichu");
      }
      sf::OpenCashBook(name);
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyCashBook, name);
    } else if (command == "raw-entry") {
      if (argc < 4) return 2;
      sf::CashBookDb db = sf::OpenCashBook(name);
      db.Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku,"
              "Tekiyou,Tourokubi,Kousinbi) VALUES (?1,1,0,1,2,0,1001,700,'他のソフト',?1,?1)",
              {std::stoll(argv[3])});
    } else if (command == "damage") {
      return Damage(name);
    } else if (command == "lose-data") {
      if (argc < 4) return 2;
      const std::filesystem::path file = sf::CashBookFolder(name) / sf::kCashBookFileName;
      if (std::string(argv[3]) == "remove") std::filesystem::remove(file);
      else std::filesystem::resize_file(file, 0);
    } else if (command == "words") {
      // words COUNT: tango.txt in the data root, CP932 with CR LF, as a user keeps
      // it: words, a blank line, a line of an ideographic space, a word longer
      // than a description holds, COUNT numbered words, a last line without its
      // line break. NAME is the count here.
      std::string text = "電気代\r\n\r\n\u3000\r\nガス代\r\n";
      for (int i = 0; i < 60; ++i) text += "長";
      text += "\r\n";
      const long count = std::stol(name);
      for (long i = 1; i <= count; ++i) text += "単語" + std::to_string(i) + "\r\n";
      text += "水道代";
      std::ofstream(sf::ProgramFolder() / "tango.txt", std::ios::binary | std::ios::trunc) << sf::ToCp932(text);
    } else if (command == "dump") {
      if (argc < 4) return 2;
      return Dump(name, argv[3]);
    } else if (command == "sound-cues") {
      sf::WriteIniString(sf::HasetIniPath(), "音声設定", "効果音", name);
    } else if (command == "haset-book") {
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyCashBook, name);
    } else if (command == "voicing") {
      sf::WriteIniString(sf::HasetIniPath(), "音声設定", "標準部品読み上げ", name);
    } else if (command == "expect-haset-book") {
      const std::string got = sf::ReadIniString(sf::HasetIniPath(), sf::kKeyCashBook.section,
                                                sf::kKeyCashBook.key, "");
      if (got != name) {
        std::fprintf(stderr, "Haset.ini names \"%s\", expected \"%s\"\n", got.c_str(), name.c_str());
        return 1;
      }
    } else if (command == "export-folder") {
      const std::filesystem::path folder = sf::ProgramFolder() / std::filesystem::u8path(name);
      std::filesystem::create_directories(folder);
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyExportFolder, folder.string());
    } else if (command == "expect-file") {
      if (argc < 4) return 2;
      const std::filesystem::path file = sf::ProgramFolder() / std::filesystem::u8path(name);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "no file %s\n", file.c_str());
        return 1;
      }
      const std::string bytes = sf::ReadFileBytes(file);
      const std::string got =
          QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                   QCryptographicHash::Sha256)
              .toHex()
              .toStdString();
      if (got != argv[3]) {
        std::fprintf(stderr, "%s has SHA-256 %s, expected %s\n", file.c_str(), got.c_str(), argv[3]);
        return 1;
      }
    } else if (command == "backup-folder") {
      const std::filesystem::path folder = sf::ProgramFolder() / std::filesystem::u8path(name);
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyBackupFolder, folder.string());
    } else if (command == "snapshot") {
      if (argc < 4) return 2;
      sf::BackupToPlace(sf::ProgramFolder() / std::filesystem::u8path(name), argv[3]);
    } else if (command == "expect-snapshots") {
      if (argc < 4) return 2;
      std::string got;
      for (const std::string& n : sf::SnapshotNames(sf::ProgramFolder() / std::filesystem::u8path(name)))
        got += (got.empty() ? "" : ":") + n;
      if (got != argv[3]) {
        std::fprintf(stderr, "snapshots %s, expected %s\n", got.c_str(), argv[3]);
        return 1;
      }
    } else if (command == "online-site") {
      const std::filesystem::path site = sf::ProgramFolder() / "site";
      const std::string port = sf::ReadFileBytes(sf::ProgramFolder() / "site.port");
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyDownloadBase, "http://127.0.0.1:" + port);
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeySigningKey, sf::test::TestPublicKeyHex());
      std::ofstream(site / "set.ini", std::ios::binary) << "[Saifuna2]\r\nVer=" << name << "\r\nHELP=20300102\r\n";
      const std::filesystem::path source = sf::ProgramFolder() / "helpsource";
      std::filesystem::create_directories(source);
      sf::WriteCp932File(source / "sf2help.txt", "Saifuna2 ヘルプ\r\n■新しいヘルプ\r\nオンラインで届いたヘルプです。\r\n");
      sf::CreateCab(source, site / "sf2help.cab");
      std::filesystem::remove_all(source);
      std::ofstream(site / "sf2help.cab.sig", std::ios::binary)
          << sf::test::Sign(sf::ReadFileBytes(site / "sf2help.cab"));
    } else if (command == "online-mail") {
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeySupportMailbox, name);
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeySmtpServer, "127.0.0.1");
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeySmtpTls, "しない");
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeySmtpPort, sf::ReadFileBytes(sf::ProgramFolder() / "smtp.port"));
    } else if (command == "expect-mail") {
      const std::filesystem::path mail = sf::ProgramFolder() / "mail" / "1.eml";
      std::error_code ec;
      const std::string got = std::filesystem::exists(mail, ec) ? sf::ReadFileBytes(mail) : std::string();
      if (got.find(name) == std::string::npos) {
        std::fprintf(stderr, "the mail received holds no \"%s\":\n%s\n", name.c_str(), got.substr(0, 2000).c_str());
        return 1;
      }
    } else if (command == "v1-export") {
      const std::filesystem::path folder = sf::ImportFolder() / std::filesystem::u8path(name);
      std::filesystem::create_directories(folder);
      sf::WriteCp932Lines(folder / "科目_t.csv", {"0,\"現金\",10000,1,\"\"", "1,\"郵便貯金\",50000,1,\"Y\"",
                                                 "101,\"給料\",0,1,\"\"", "150,\"お年玉\",0,1,\"\"",
                                                 "201,\"食費\",0,1,\"S\"", "202,\"雑費\",0,0,\"\""});
      sf::WriteCp932Lines(folder / "仕訳_t.csv", {"20110401,0,101,\"4月分,手当込み\",250000",
                                                 "20110402,201,0,\"やさい\",980",
                                                 "20110403,0,150,\"祖母から\",3000000000",
                                                 "20110404,202,1,\"\",500",
                                                 "20110405,201,0,\"読めない行\",abc"});
      sf::WriteCp932Lines(folder / "memo_t.csv", {"20110401,\"新しい家計簿\""});
      sf::WriteCp932Lines(folder / "環境設定_t.csv", {"99,\"abc\"", "104,\"4\""});
    } else {
      std::fprintf(stderr, "unknown command %s\n", command.c_str());
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
