// Prepares and checks the data root of an end-to-end run of saifuna2
// (SAIFUNA2_HOME). Commands, each a separate run:
//   saifuna2_fixture book NAME [PASSWORD]   a cash book with entries on known dates
//                                           (and that start password)
//   saifuna2_fixture haset-book NAME        Haset.ini names NAME as the cash book
//   saifuna2_fixture expect-haset-book NAME exit status 1 unless Haset.ini names NAME
// Exit status 2 for a command line that is not one of these.

#include <cstdio>
#include <exception>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: saifuna2_fixture book NAME [PASSWORD] | haset-book NAME | "
                         "expect-haset-book NAME\n");
    return 2;
  }
  const std::string command = argv[1];
  const std::string name = argv[2];
  try {
    if (command == "book") {
      MakeBook(name, argc > 3 ? argv[3] : "");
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
