// The entry windows' writes are each one step of the undo journal with its kind:
// an entry added or corrected, a memo, the start password, opening balances, the
// item and group settings. Undone, the rows are as before; redone, as after.

#include <functional>

#include <gtest/gtest.h>

#include "entry/add_rules.h"
#include "entry/group_settings.h"
#include "entry/item_settings.h"
#include "entry/memo_rules.h"
#include "entry/opening_balances.h"
#include "entry/password_rules.h"
#include "storage/undo_journal.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

class UndoStepsTest : public test::FixtureBookTest {
 protected:
  // Every row of the written tables and of the sums, in key order.
  std::string Rows() {
    std::string out;
    for (const char* sql : {"SELECT * FROM SiwakeTable ORDER BY id_No", "SELECT * FROM KamokuTable ORDER BY Kamokuid",
                            "SELECT * FROM GroupTable ORDER BY id_No", "SELECT * FROM MemoTable ORDER BY id_No",
                            "SELECT * FROM HiSyukeiTable ORDER BY Kamokuid, Hizuke",
                            "SELECT * FROM TukiSyukeiTable ORDER BY Kamokuid, Nengetu"}) {
      Statement st = db_->Prepare(sql, false);
      while (st.Step()) {
        for (int c = 0; c < st.ColumnCount(); ++c) out += st.NullableText(c).value_or("NULL") + "|";
        out += "\n";
      }
    }
    return out;
  }
  SiwakeRecord Entry(std::int64_t id, DateNumber d, Amount amount) {
    SiwakeRecord r;
    r.id = id;
    r.date = d;
    r.kariId = 2001;
    r.kasiId = 1;
    r.amount = amount;
    r.description = "食材";
    FillSides(r, catalogue_);
    return r;
  }
};

TEST_F(UndoStepsTest, EachWriteOfTheEntryWindowsIsOneStep) {
  {
    SiwakeRecord r = Entry(0, 20110401, 500);
    WriteEntry(*db_, r);  // there before the cases: one to correct
    ClearUndoJournal(*db_);
  }
  struct Case {
    const char* name;
    std::function<void()> write;
    WriteKind kind;
    int detail;
  } cases[] = {
      {"an entry added",
       [&] {
         SiwakeRecord r = Entry(0, 20110402, 800);
         WriteEntry(*db_, r);
       },
       WriteKind::Add, 0},
      {"an entry corrected",
       [&] {
         SiwakeRecord r = Entry(1, 20110403, 900);
         WriteEntry(*db_, r);
       },
       WriteKind::Correct, 0},
      {"a memo", [&] { SaveMemo(*db_, 20110405, "買い物\n牛乳"); }, WriteKind::Memo, 0},
      {"the start password", [&] { WriteStartPassword(*db_, "ひみつ"); }, WriteKind::StartPassword, 0},
      {"opening balances", [&] { WriteOpeningBalances(*db_, catalogue_, {{1, 3000}, {2, 70}}); },
       WriteKind::OpeningBalances, 0},
      {"expense items",
       [&] {
         ItemSettings items(*db_, catalogue_, 2);
         items.Add("本");
         items.Rename(0, "雑費いろいろ");
         ASSERT_EQ(items.Register(*db_, catalogue_), "");
       },
       WriteKind::Items, 2},
      {"income groups",
       [&] {
         GroupSettings groups(*db_, 1);
         groups.Add("臨時");
         ASSERT_EQ(groups.Register(*db_, catalogue_), "");
       },
       WriteKind::Groups, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Rows();
    c.write();
    const std::string after = Rows();
    ASSERT_NE(before, after);
    const std::optional<UndoStep> step = UndoLastWrite(*db_);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->kind, c.kind);
    EXPECT_EQ(step->detail, c.detail);
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(NextUndo(*db_));  // one step, nothing more
    ASSERT_TRUE(RedoWrite(*db_));
    EXPECT_EQ(Rows(), after);
    ClearUndoJournal(*db_);
    catalogue_.Load(*db_);
  }
}

}  // namespace
}  // namespace sf
