// The undo journal: every kind of write undone gives back the rows as they were
// (entries, memos, items, groups, opening balances, the start password, the sums
// and the counters), redone the rows as the write left them; the journal outlives
// the connection, keeps 100 writes, and stops at a barrier.

#include <functional>

#include <gtest/gtest.h>

#include "storage/DbisamDb_K.h"
#include "storage/balances.h"
#include "storage/catalogue.h"
#include "storage/entries.h"
#include "storage/undo_journal.h"
#include "testsupport/cash_book.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

// Every row of the written tables, the sums and the counters, each value quoted
// with its type, in key order.
std::vector<std::string> Rows(CashBookDb& db) {
  std::vector<std::string> rows;
  // The sum tables and sqlite_sequence are listed too, so an undo that left a sum row of zeros
  // behind, or a counter still raised, would show as a difference.
  const std::pair<const char*, const char*> tables[] = {
      {"SiwakeTable", "id_No"},          {"KamokuTable", "Kamokuid"},
      {"GroupTable", "id_No"},           {"MemoTable", "id_No"},
      {"HiSyukeiTable", "Kamokuid, Hizuke"}, {"TukiSyukeiTable", "Kamokuid, Nengetu"},
      {"sqlite_sequence", "name"}};
  for (const auto& [table, order] : tables) {
    // The columns are joined into one text expression. quote() turns a null into the word NULL; a
    // bare null would make the whole || chain null and hide the other values of the row.
    std::string columns;
    {
      Statement info = db.Prepare(std::string("PRAGMA table_info(") + table + ")", false);
      while (info.Step())
        columns += (columns.empty() ? "" : "||'|'||") + std::string("quote(\"") + info.Text(1) + "\")||typeof(\"" +
                   info.Text(1) + "\")";
    }
    Statement st = db.Prepare("SELECT " + columns + " FROM " + table + " ORDER BY " + order, false);
    while (st.Step()) rows.push_back(std::string(table) + ":" + st.Text(0));
  }
  return rows;
}

// The balances a ledger would show for the fixture's items at some dates.
std::vector<Amount> Balances(CashBookDb& db) {
  // Loaded afresh on each call, because a write may have added or removed items; the result holds
  // four balances for each item the book has now.
  Catalogue c;
  c.Load(db);
  std::vector<Amount> out;
  // The dates fall before the entries of SetUp, between its two days, after both, and after the
  // entries some cases date 20110503 and 20110610.
  for (DateNumber d : {20110301, 20110402, 20110420, 20120101})
    for (const KamokuType& item : c.Items()) out.push_back(BalanceBefore(db, c, d, item.id));
  return out;
}

class UndoJournalTest : public test::FixtureBookTest {
 protected:
  // The tests count on the ids given here: entries 1 to 4 in this order, and memo 1. The journal
  // is still empty, so these writes have nothing to clear.
  void SetUp() override {
    FixtureBookTest::SetUp();
    // Some history; written outside any journaled write, so none of it is a step.
    test::AddEntry(*db_, catalogue_, 20110401, 1, 1003, 2000, "給料");
    test::AddEntry(*db_, catalogue_, 20110401, 2001, 1, 300, "昼食");
    test::AddEntry(*db_, catalogue_, 20110405, 2002, 2, 1200, "外食");
    test::AddEntry(*db_, catalogue_, 20110405, 2, 1, 5000, "預け入れ");
    db_->Exec("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (20110401,'給料日','給料日\r\n早く帰る')");
    // Item 1 opens with 1000; a later test writes the same 1000 again to get a write that changes
    // nothing.
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
  }

  void Reopen() {
    // The old connection is closed first, since emplace would evaluate OpenCashBook while it was
    // still open. Its temporary triggers and UndoNow go with it, so only what the file holds
    // carries over.
    db_.reset();
    db_.emplace(OpenCashBook("fixture", "tarnobu"));
    catalogue_.Load(*db_);
  }

  // Runs `write` as one journaled write.
  void Write(WriteKind kind, const std::function<void(CashBookDb&)>& write, int count = 0) {
    JournaledWrite w(*db_, kind);
    write(*db_);
    // The count has to be set before Commit, which stores it in the step. If the write throws,
    // Commit is not reached and the destructor rolls back.
    w.SetCount(count);
    w.Commit();
  }

public:
  // Public because the case lambdas call it through an UndoJournalTest reference from inside a
  // derived test class, where a protected member could not be reached.
  SiwakeRecord Entry(DateNumber d, int kari, int kasi, Amount amount, std::string text) {
    SiwakeRecord r;
    r.date = d;
    r.kariId = kari;
    r.kasiId = kasi;
    r.amount = amount;
    r.description = std::move(text);
    r.registered = r.changed = 20110405;
    FillSides(r, catalogue_);
    return r;
  }
};

struct WriteCase {
  const char* name;
  WriteKind kind;
  std::function<void(CashBookDb&, UndoJournalTest&)> write;
};

TEST_F(UndoJournalTest, EveryKindOfWriteUndoesAndRedoesToTheSameRows) {
  // The cases run in order on one book, each on the rows the redone case before it left, so moving
  // or dropping one changes the ids the later ones meet.
  const WriteCase cases[] = {
      {"an entry added on a date of its own (new sum rows)", WriteKind::Add,
       [](CashBookDb& db, UndoJournalTest& t) { InsertEntry(db, t.Entry(20110503, 2004, 2, 70000, "家賃")); }},
      {"an entry corrected: date, items, amount, text", WriteKind::Correct,
       [](CashBookDb& db, UndoJournalTest& t) {
         SiwakeRecord r = t.Entry(20110610, 2003, 2, 450, "菓子");
         // Entry 2 moves from 20110401 to 20110610 and to other items, so sums change on both
         // dates and the new date may need sum rows of its own.
         r.id = 2;
         UpdateEntry(db, r);
       }},
      {"three entries deleted", WriteKind::Delete,
       [](CashBookDb& db, UndoJournalTest&) {
         // Entry 3 stays, as the items case below needs an entry that uses item 2002.
         for (int id : {1, 2, 4}) DeleteEntry(db, id);
       }},
      {"entries pasted", WriteKind::Paste,
       [](CashBookDb& db, UndoJournalTest& t) {
         for (int i = 0; i < 3; ++i) InsertEntry(db, t.Entry(20110405, 2001, 1, 100 + i, "パン"));
       }},
      {"a memo added", WriteKind::Memo,
       [](CashBookDb& db, UndoJournalTest&) {
         db.Exec("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (20110405,'買い物','買い物')");
       }},
      {"a memo changed", WriteKind::Memo,
       [](CashBookDb& db, UndoJournalTest&) { db.Exec("UPDATE MemoTable SET titol='休み', MemoStr='休み' WHERE id_No=1"); }},
      {"items added, renamed, regrouped with their entries, deleted", WriteKind::Items,
       [](CashBookDb& db, UndoJournalTest&) {
         db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,SortNo,KamokuName,GroupNo,Key,HyoujiChk,KisyuKingaku) "
                 "VALUES (2007,3,4,'本',0,NULL,1,0)");
         db.Exec("UPDATE KamokuTable SET KamokuName='外食費', GroupNo=4 WHERE Kamokuid=2002");
         // Brings the entries of item 2002 into the same write, so this one step has to restore
         // both KamokuTable and SiwakeTable.
         RefreshEntrySides(db, std::vector<int>{2002});
         db.Exec("DELETE FROM KamokuTable WHERE Kamokuid=2005");
       }},
      {"groups added, renamed, deleted", WriteKind::Groups,
       [](CashBookDb& db, UndoJournalTest&) {
         // One step with the three shapes of row images: the added group has only an after image,
         // the deleted one only a before image, the renamed one both. Undo takes a row's first
         // image and puts it back only if it is a before image, so the added group disappears.
         db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,Key,GSortNo) VALUES (3,6,'趣味','H',5)");
         db.Exec("UPDATE GroupTable SET Namae='食費' WHERE KamokuBun=3 AND Groupid=3");
         db.Exec("DELETE FROM GroupTable WHERE KamokuBun=3 AND Groupid=5");
       }},
      {"opening balances", WriteKind::OpeningBalances,
       [](CashBookDb& db, UndoJournalTest&) {
         db.Exec("UPDATE KamokuTable SET KisyuKingaku=250 WHERE Kamokuid=1");
         db.Exec("UPDATE KamokuTable SET KisyuKingaku=-40 WHERE Kamokuid=2");
       }},
      {"the start password set", WriteKind::StartPassword,
       [](CashBookDb& db, UndoJournalTest&) { db.Exec("UPDATE KamokuTable SET KamokuName='ひみつ' WHERE Kamokuid=0"); }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = Rows(*db_);
    const std::vector<Amount> balancesBefore = Balances(*db_);
    // The 3 is not the number of rows changed; it only has to come back unchanged in the undone
    // step.
    Write(c.kind, [&](CashBookDb& db) { c.write(db, *this); }, 3);
    const std::vector<std::string> after = Rows(*db_);
    const std::vector<Amount> balancesAfter = Balances(*db_);
    // Without a change there would be no step, and the undo below would take back the previous
    // case instead.
    ASSERT_NE(before, after);

    const std::optional<UndoStep> undone = UndoLastWrite(*db_);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->kind, c.kind);
    EXPECT_EQ(undone->count, 3);
    EXPECT_EQ(Rows(*db_), before);
    EXPECT_EQ(Balances(*db_), balancesBefore);

    ASSERT_TRUE(RedoWrite(*db_));
    EXPECT_EQ(Rows(*db_), after);
    EXPECT_EQ(Balances(*db_), balancesAfter);

    // Once more, after the program was closed and started again.
    Reopen();
    ASSERT_TRUE(UndoLastWrite(*db_));
    EXPECT_EQ(Rows(*db_), before);
    Reopen();
    ASSERT_TRUE(RedoWrite(*db_));
    EXPECT_EQ(Rows(*db_), after);
    // Reopen loaded the catalogue while the write was undone; after the redo it is loaded again,
    // so Entry works with the items as they stand now.
    catalogue_.Load(*db_);
  }
}

TEST_F(UndoJournalTest, StepsGoBackInOrderAndANewWriteDropsWhatCouldBeRedone) {
  const std::vector<std::string> start = Rows(*db_);
  Write(WriteKind::Add, [&](CashBookDb& db) { InsertEntry(db, Entry(20110406, 2001, 1, 10, "a")); }, 1);
  const std::vector<std::string> one = Rows(*db_);
  Write(WriteKind::Delete, [](CashBookDb& db) { DeleteEntry(db, 1); }, 1);
  ASSERT_TRUE(UndoLastWrite(*db_));
  EXPECT_EQ(Rows(*db_), one);
  ASSERT_TRUE(UndoLastWrite(*db_));
  EXPECT_EQ(Rows(*db_), start);
  EXPECT_FALSE(UndoLastWrite(*db_));
  EXPECT_EQ(Rows(*db_), start);
  // Writes 1 and 2 are both undone; redo starts with the oldest, so the Add comes before the
  // Delete.
  ASSERT_TRUE(NextRedo(*db_));
  EXPECT_EQ(NextRedo(*db_)->kind, WriteKind::Add);

  // A write that changes nothing is no step and keeps the redo list.
  Write(WriteKind::OpeningBalances, [](CashBookDb& db) { db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1"); });
  // The update trigger skips rows whose values stay equal, so Commit found no images and removed
  // only its own step.
  EXPECT_TRUE(NextRedo(*db_));
  EXPECT_FALSE(NextUndo(*db_));

  Write(WriteKind::Memo, [](CashBookDb& db) { db.Exec("UPDATE MemoTable SET titol='x' WHERE id_No=1"); });
  // This write did change a row, so its Commit dropped the two undone ones.
  EXPECT_FALSE(NextRedo(*db_));
  EXPECT_FALSE(RedoWrite(*db_));
  ASSERT_TRUE(NextUndo(*db_));
  EXPECT_EQ(NextUndo(*db_)->kind, WriteKind::Memo);
  // The undone entry's id is given again: the counter went back with it.
  ASSERT_TRUE(UndoLastWrite(*db_));
  JournaledWrite w(*db_, WriteKind::Add);
  // SetUp used ids 1 to 4 and the undone Add had 5; with the counter back at 4, the next id is 5
  // again. This write is not committed and rolls back when the test ends.
  EXPECT_EQ(InsertEntry(*db_, Entry(20110406, 2001, 1, 10, "a")), 5);
}

TEST_F(UndoJournalTest, NestedWritesAreOneStepAndAFailedWriteNone) {
  {
    JournaledWrite cut(*db_, WriteKind::Cut);
    {
      // The outer write has already put its number in UndoNow, so this one is not the owner: its
      // row images go under the outer number, and its kind and count are not stored.
      JournaledWrite del(*db_, WriteKind::Delete);
      DeleteEntry(*db_, 1);
      DeleteEntry(*db_, 2);
      del.SetCount(2);
      del.Commit();
    }
    cut.SetCount(2);
    cut.Commit();
  }
  ASSERT_TRUE(NextUndo(*db_));
  EXPECT_EQ(NextUndo(*db_)->kind, WriteKind::Cut);
  EXPECT_EQ(NextUndo(*db_)->count, 2);
  const std::vector<std::string> rows = Rows(*db_);
  {
    JournaledWrite w(*db_, WriteKind::Delete);
    DeleteEntry(*db_, 3);
    // Not committed: rolled back with no step.
  }
  // The rollback also returns UndoNow to 0, as temporary tables take part in the transaction.
  EXPECT_EQ(Rows(*db_), rows);
  EXPECT_EQ(NextUndo(*db_)->kind, WriteKind::Cut);
  ASSERT_TRUE(UndoLastWrite(*db_));
  EXPECT_FALSE(UndoLastWrite(*db_));
}

TEST_F(UndoJournalTest, KeepsTheLastHundredWrites) {
  std::vector<std::vector<std::string>> states;
  for (int i = 0; i < kUndoWrites + 5; ++i) {
    states.push_back(Rows(*db_));
    Write(WriteKind::OpeningBalances,
          [i](CashBookDb& db) { db.Exec("UPDATE KamokuTable SET KisyuKingaku=?1 WHERE Kamokuid=2", {i + 1}); });
  }
  Reopen();
  int undone = 0;
  while (UndoLastWrite(*db_)) ++undone;
  EXPECT_EQ(undone, kUndoWrites);
  // With a limit of 100, 105 writes are made and numbers 1 to 5 dropped. Undoing 105 down to 6
  // ends at the rows before write 6, which is states[5].
  EXPECT_EQ(Rows(*db_), states[5]);
  EXPECT_EQ(CountRows(*db_, "SELECT * FROM UndoKamokuTable WHERE WriteNo<=5"), 0);
}

TEST_F(UndoJournalTest, AWriteTheJournalDoesNotKnowIsABarrier) {
  Write(WriteKind::Memo, [](CashBookDb& db) { db.Exec("UPDATE MemoTable SET titol='x' WHERE id_No=1"); });
  ASSERT_TRUE(NextUndo(*db_));
  // Undoing across it would silently put back rows it changed.
  db_->Exec("UPDATE MemoTable SET titol='y' WHERE id_No=1");
  // The update ran with Current at 0 while a step existed, so the stop trigger emptied the
  // journal.
  EXPECT_FALSE(NextUndo(*db_));
  EXPECT_FALSE(UndoLastWrite(*db_));
  EXPECT_EQ(db_->QueryText("SELECT titol FROM MemoTable WHERE id_No=1"), "y");
}

TEST_F(UndoJournalTest, ClearingAndSettingAsideAreBarriers) {
  Write(WriteKind::Memo, [](CashBookDb& db) { db.Exec("UPDATE MemoTable SET titol='x' WHERE id_No=1"); });
  ClearUndoJournal(*db_);
  EXPECT_FALSE(NextUndo(*db_));
  Reopen();
  EXPECT_FALSE(UndoLastWrite(*db_));

  Write(WriteKind::Memo, [](CashBookDb& db) { db.Exec("UPDATE MemoTable SET titol='z' WHERE id_No=1"); });
  {
    // Setting aside and the bulk rows share one transaction, so a failure would bring back the
    // cleared steps and the triggers too.
    Transaction tx(*db_);
    SetUndoJournalAside(*db_);
    // Bulk rows: nothing journaled.
    for (int i = 0; i < 50; ++i) test::AddRawEntry(*db_, 20110407, 2001, 1, i);
    EXPECT_EQ(CountRows(*db_, "SELECT * FROM UndoSiwakeTable"), 0);
    tx.Commit();
  }
  EXPECT_FALSE(NextUndo(*db_));
  // The next write journals again.
  Write(WriteKind::Delete, [](CashBookDb& db) { DeleteEntry(db, 1); }, 1);
  const std::vector<std::string> after = Rows(*db_);
  // The JournaledWrite constructor found the triggers gone and made them again before the delete;
  // without them there would be no step to undo here.
  ASSERT_TRUE(UndoLastWrite(*db_));
  ASSERT_TRUE(RedoWrite(*db_));
  EXPECT_EQ(Rows(*db_), after);
}

TEST_F(UndoJournalTest, SumsRebuiltAtOpeningStartANewHistory) {
  Write(WriteKind::Memo, [](CashBookDb& db) { db.Exec("UPDATE MemoTable SET titol='x' WHERE id_No=1"); });
  // Dropping a trigger changes no row, so the journal still holds the memo step until the book is
  // reopened.
  db_->Exec("DROP TRIGGER TukiSyukei_del");
  Reopen();
  EXPECT_FALSE(NextUndo(*db_));
}

}  // namespace
}  // namespace sf
