// The ledger window in a scripted run on a fixture cash book: the program's
// scripted mode with TMainFormF as the main window. Before the run, a data root
// without cash books gets the cash book "家計" with entries on known dates.

#include "foundation/folders.h"
#include "ledger/MainFormPF.h"
#include "storage/SaifunaKansuuP.h"
#include "ui/script_runner.h"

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

void MakeFixture() {
  if (!sf::ListFolder(sf::DataFolder()).empty()) return;
  sf::CashBookDb db = sf::OpenCashBook("家計");
  db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) VALUES "
          "(2,1,0,'銀行',5000,1),(1001,2,0,'給与',0,1),(2001,3,0,'食費',0,1)");
  db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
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
  MakeFixture();
  return sf::RunScriptedProgram(argc, argv, [] { return new sf::TMainFormF(); });
}
