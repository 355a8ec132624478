// The opening balances' rules: what an accepted input becomes, which accounts
// are listed and how they are read, and that registration writes the changed
// balances all together or not at all.
#include <gtest/gtest.h>

#include <optional>

#include "entry/opening_balances.h"
#include "testsupport/fixture_book.h"

using namespace sf;

namespace {

// Cash with 1,000 and the hidden fixed deposit with -2,500 to begin with.
class BalanceBookTest : public test::FixtureBookTest {
 protected:
  // The order matters: the base class provides db_, and the catalogue is loaded after both
  // updates. Loaded earlier, it would hold the old balances and the rows built from it would not
  // match the table.
  void SetUp() override {
    FixtureBookTest::SetUp();
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=-2500 WHERE Kamokuid=3");
    catalogue_.Load(*db_);
  }
  // Reads the table directly, past the catalogue, so that a test can check the two separately.
  std::optional<std::int64_t> Stored(int id) {
    return db_->QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=?1", {id});
  }
};

}  // namespace

// Digits and minus signs are kept and everything else is dropped, then what remains is judged. "
// 1,250,000 円" becomes 1250000; "5-3" keeps its minus in the wrong place and is no number; "abc"
// leaves nothing and gets the same message as an empty input. The limit of 13 digits is counted
// after leading zeros, so fourteen characters ending in 1 are still just 1. The 24-digit case
// would not fit into 64 bits, so it has to be refused by its length.
TEST(BalanceInputTest, ReducesToDigitsAndMinusAndRefusesWhatIsNoNumber) {
  struct Case {
    const char* name;
    const char* text;
    // No value means the input is refused; zero is a valid balance and must stay distinct from
    // that.
    std::optional<Amount> value;
    std::string_view message;
  } cases[] = {
      {"plain", "1234", 1234, {}},
      {"zero", "0", 0, {}},
      {"negative", "-500", -500, {}},
      {"separators and blanks dropped", " 1,250,000 円", 1250000, {}},
      {"leading zeros", "007", 7, {}},
      {"13 digits", "9999999999999", 9999999999999, {}},
      {"13 digits negative", "-9999999999999", -9999999999999, {}},
      {"leading zeros do not count as digits", "00000000000001", 1, {}},
      {"14 digits", "10000000000000", std::nullopt, kBalanceTooLongMessage},
      {"far too many digits", "123456789012345678901234", std::nullopt, kBalanceTooLongMessage},
      {"lone minus", "-", std::nullopt, kBalanceNotNumberMessage},
      {"minus after a digit", "5-3", std::nullopt, kBalanceNotNumberMessage},
      {"trailing minus", "12-", std::nullopt, kBalanceNotNumberMessage},
      {"two minus signs", "--5", std::nullopt, kBalanceNotNumberMessage},
      {"empty", "", std::nullopt, kBalanceEmptyMessage},
      {"nothing numeric", "abc", std::nullopt, kBalanceEmptyMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BalanceInput in = ParseBalanceInput(c.text);
    // Value and message are checked together: an accepted input carries an empty message, a
    // refused one has no value and says why.
    EXPECT_EQ(in.value, c.value);
    EXPECT_EQ(in.message, std::string(c.message));
  }
}

// The cell's text goes back into the dialog without its separators but with its sign. An empty
// cell offers "0", so the dialog does not start blank.
TEST(BalanceInputTest, TheDialogIsOfferedTheCellsDigits) {
  EXPECT_EQ(BalanceDigits("1,234"), "1234");
  EXPECT_EQ(BalanceDigits("-1,250,000"), "-1250000");
  EXPECT_EQ(BalanceDigits("0"), "0");
  EXPECT_EQ(BalanceDigits(""), "0");
}

TEST_F(BalanceBookTest, ListsEveryAccountHiddenOnesIncludedInCatalogueOrder) {
  const std::vector<BalanceRow> rows = BalanceRows(catalogue_);
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[1].id, 2);
  EXPECT_EQ(rows[2].id, 3);  // 定期預金 is hidden and still listed
  // The list counts from 0 but the row handed to BalanceCell counts from 1, so rows[0] goes with
  // row 1.
  EXPECT_EQ(BalanceCell(rows[0], 1, kBalanceNameCol), "現金");
  EXPECT_EQ(BalanceCell(rows[0], 1, kBalanceAmountCol), "1,000");
  EXPECT_EQ(BalanceCell(rows[1], 2, kBalanceAmountCol), "0");  // zero is shown
  EXPECT_EQ(BalanceCell(rows[2], 3, kBalanceAmountCol), "-2,500");
  EXPECT_EQ(BalanceCell(rows[2], 3, kBalanceIdCol), "3");
  EXPECT_EQ(BalanceCell(rows[2], 3, kBalanceStateCol), "");
  // Works on a copy, with nothing altered but the flag: the state text follows changed, not a
  // comparison of amounts.
  BalanceRow changed = rows[2];
  changed.changed = true;
  EXPECT_EQ(BalanceCell(changed, 3, kBalanceStateCol), "変更");
}

TEST_F(BalanceBookTest, ReadsRowsAndCellsWithTheirTitles) {
  const std::vector<BalanceRow> rows = BalanceRows(catalogue_);
  // One row more than there are accounts, because row 0 is the heading. The function turns grid
  // row 1 into rows[0] and must not be called for row 0, which would index outside the list.
  const GridDescription g = BalanceGridDescription(static_cast<int>(rows.size()) + 1, [&](int col, int row) {
    return BalanceCell(rows[static_cast<size_t>(row - 1)], row, col);
  });
  // The row number alone, then each column between blanks, U+3000 in the middle.
  EXPECT_EQ(ReadRow(g, 1, 0), "1 口座　現金  期首金額　1,000 ");
  // Reading starts at the given column: from column 2 the row number and the account are left out
  // and the amount remains.
  EXPECT_EQ(ReadRow(g, 3, 2), " 期首金額　-2,500 ");
  EXPECT_EQ(BalanceCaptionedRow(g, 3, 0), "期首金額設定 - Saifuna2 3 口座　定期預金  期首金額　-2,500 ");
  // The last argument is the direction, true for down. At the first or last row the move goes
  // nowhere, and the row is read again with the edge named in front.
  EXPECT_EQ(GridUpDown(g, 1, 1, false).text, "ｳｴﾊｼ  口座　現金  期首金額　1,000 ");
  EXPECT_EQ(GridUpDown(g, 3, 0, true).text, "ｼﾀﾊｼ 3 口座　定期預金  期首金額　-2,500 ");
  // Here true means right. From column 1 a step right reads the amount, and from column 2 a step
  // left reads the account; columns 0 and 2 are the ends, where the edge is announced before the
  // cell.
  EXPECT_EQ(GridLeftRight(g, 2, 0, false).text, "ﾋﾀﾞﾘﾊｼ 2");
  EXPECT_EQ(GridLeftRight(g, 2, 1, true).text, "期首金額 0");
  EXPECT_EQ(GridLeftRight(g, 2, 2, true).text, "ﾐｷﾞﾊｼ 期首金額 0");
  EXPECT_EQ(GridLeftRight(g, 2, 2, false).text, "口座 普通預金");
  EXPECT_EQ(GridHome(g, 1).text, "ﾋﾀﾞﾘﾊｼ No 1");
  EXPECT_EQ(GridEnd(g, 3).text, "ﾐｷﾞﾊｼ 期首金額 -2,500");
}

TEST_F(BalanceBookTest, RegistrationWritesOnlyTheChangedBalancesAndReloadsTheCatalogue) {
  // A snapshot of the accounts that are not to be written. IFNULL is needed because joining a NULL
  // with || gives NULL, which group_concat skips; such an account would drop out of the comparison
  // unnoticed.
  const auto before = db_->QueryText("SELECT group_concat(Kamokuid||':'||IFNULL(KisyuKingaku,''), ' ') "
                                     "FROM KamokuTable WHERE Kamokuid NOT IN (2,3)");
  // Pairs of account id and new balance. Account 1 is not among them and must keep its 1,000; the
  // second amount is the largest the input rules accept.
  WriteOpeningBalances(*db_, catalogue_, {{2, -1234567}, {3, 9999999999999}});
  EXPECT_EQ(Stored(2), -1234567);
  EXPECT_EQ(Stored(3), 9999999999999);
  EXPECT_EQ(Stored(1), 1000);
  EXPECT_EQ(db_->QueryText("SELECT group_concat(Kamokuid||':'||IFNULL(KisyuKingaku,''), ' ') "
                           "FROM KamokuTable WHERE Kamokuid NOT IN (2,3)"),
            before);
  // The test does not load the catalogue again, so the new values prove that the registration did.
  EXPECT_EQ(catalogue_.ItemOpeningBalance(2), -1234567);
  EXPECT_EQ(catalogue_.ItemOpeningBalance(3), 9999999999999);
}

TEST_F(BalanceBookTest, AFailedWriteLeavesEveryBalanceAndTheCatalogueAsTheyWere) {
  // The engine refuses the second update: the first must not stay written.
  db_->Exec("CREATE TRIGGER refuse_three BEFORE UPDATE ON KamokuTable WHEN NEW.Kamokuid=3 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The failure must reach the caller as an exception, after the write to account 1 has been taken
  // back.
  EXPECT_THROW(WriteOpeningBalances(*db_, catalogue_, {{1, 777}, {3, 888}}), StorageError);
  // Stored uses the same connection as the write, so it would also see an uncommitted 777; reading
  // 1000 shows that the change was rolled back.
  EXPECT_EQ(Stored(1), 1000);
  EXPECT_EQ(Stored(3), -2500);
  EXPECT_EQ(catalogue_.ItemOpeningBalance(1), 1000);
  // A transaction left open would swallow later writes on this connection or make the next one
  // fail to begin.
  EXPECT_FALSE(db_->InTransaction());
}
