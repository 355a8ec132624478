// Prepares and checks the data root of an end-to-end run of saifuna2
// (SAIFUNA2_HOME). Commands, each a separate run:
//   saifuna2_fixture book NAME [PASSWORD]   a cash book with entries on known dates
//                                           (and that start password)
//   saifuna2_fixture haset-book NAME        Haset.ini names NAME as the cash book
//   saifuna2_fixture expect-haset-book NAME exit status 1 unless Haset.ini names NAME
//   saifuna2_fixture hide NAME ID           item ID of cash book NAME is not shown
//   saifuna2_fixture refuse NAME TEXT       the engine refuses to insert or delete an
//                                           entry whose description is TEXT
//   saifuna2_fixture dump NAME FILE         writes the entries, memos and start
//                                           password of NAME into FILE, one a line
// Exit status 2 for a command line that is not one of these.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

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
    } else if (command == "dump") {
      if (argc < 4) return 2;
      return Dump(name, argv[3]);
    } else if (command == "haset-book") {
      sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyCashBook, name);
    } else if (command == "expect-haset-book") {
      const std::string got = sf::ReadIniString(sf::HasetIniPath(), sf::kKeyCashBook.section,
                                                sf::kKeyCashBook.key, "");
      if (got != name) {
        std::fprintf(stderr, "Haset.ini names \"%s\", expected \"%s\"\n", got.c_str(), name.c_str());
        return 1;
      }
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
