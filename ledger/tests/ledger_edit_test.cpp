// The ledger's edit commands on a small cash book: what paste, delete and cut
// write, that each writes all of its entries or none, and their exact texts.

#include "ledger/ledger_edit.h"

#include <functional>

#include "storage/balances.h"
#include "storage/undo_journal.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

class LedgerEditTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("家計", "tarnobu"));
    db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,Key,GSortNo) VALUES (3,4,'日用','B',1)");
    db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) VALUES "
              "(2,1,0,'銀行',5000,1),(1001,2,0,'給与',0,1),(2001,3,0,'食費',0,1),(2002,3,4,'雑貨',0,1)");
    cat_.Load(*db_);
    // Entries registered at the start of the year.
    test::AddEntry(*db_, cat_, 20110405, 1, 1001, 2000, "給料", 20110101);
    test::AddEntry(*db_, cat_, 20110405, 2002, 1, 300, R"(洗剤 "特売")", 20110101);
    test::AddEntry(*db_, cat_, 20110405, 2, 1, 1000, "預け入れ", 20110101);  // a transfer from cash to the bank
    test::AddEntry(*db_, cat_, 20110406, 2001, 1, 80, "パン", 20110101);
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }
  // Cash's ledger rows of 5 April 2011, in ledger order.
  std::vector<ItiranType> CashRows() { return LedgerPeriodQuery(*db_, cat_, 1, 20110405, 20110405).rows; }
  long long Count(const std::string& where = "1=1") {
    return *db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE " + where);
  }
  // The item's balance at the end of 2011, from the summaries the triggers keep.
  Amount Balance(int item) { return BalanceBefore(*db_, cat_, 20120101, item); }
  // Makes every write of an entry with this description fail inside the engine.
  void FailOn(const std::string& description) {
    for (const char* when : {"INSERT", "DELETE"}) {
      const std::string row = std::string(when) == "INSERT" ? "NEW" : "OLD";
      db_->Exec(std::string("CREATE TRIGGER fail_") + when + " BEFORE " + when +
                " ON SiwakeTable WHEN " + row + ".Tekiyou='" + description +
                "' BEGIN SELECT RAISE(ABORT,'engine refused'); END");
    }
  }

  std::optional<CashBookDb> db_;
  Catalogue cat_;
};

TEST_F(LedgerEditTest, PasteCopiesBothSidesAmountAndDescriptionOntoTheDate) {
  std::vector<ItiranType> rows = CashRows();
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::int64_t> ids = PasteEntries(*db_, rows, 20110510, 20110405);
  ASSERT_EQ(ids.size(), 3u);
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(rows[k].description);
    const ItiranType& from = rows[k];
    const std::string sql =
        "SELECT KariBun||','||KariSub||','||Kariid||','||KasiBun||','||KasiSub||','||Kasiid||','||"
        "Kingaku||','||Hizuke||','||Tourokubi||','||Kousinbi FROM SiwakeTable WHERE id_No=?1";
    const std::string want = std::to_string(from.kariBun) + "," + std::to_string(from.kariSub) + "," +
                             std::to_string(from.kariId) + "," + std::to_string(from.kasiBun) + "," +
                             std::to_string(from.kasiSub) + "," + std::to_string(from.kasiId) + "," +
                             std::to_string(from.amount) + ",20110510,20110405,20110405";
    EXPECT_EQ(db_->QueryText(sql, {static_cast<long long>(ids[k])}), want);
    EXPECT_EQ(db_->QueryText("SELECT Tekiyou FROM SiwakeTable WHERE id_No=?1", {static_cast<long long>(ids[k])}),
              from.description);
  }
  // The group of the expense item travels with it; the transfer stays a transfer.
  EXPECT_EQ(Count("Hizuke=20110510 AND Kariid=2002 AND KariSub=4 AND Tekiyou='洗剤 \"特売\"'"), 1);
  EXPECT_EQ(Count("Hizuke=20110510 AND Kariid=2 AND Kasiid=1"), 1);
  // Pasting again adds the same entries once more.
  PasteEntries(*db_, rows, 20110511, 20110405);
  EXPECT_EQ(Count("Hizuke=20110511"), 3);
}

TEST_F(LedgerEditTest, DeleteCountsOnlyEntriesStillThere) {
  std::vector<ItiranType> rows = CashRows();
  EXPECT_EQ(DeleteEntries(*db_, {rows[0].entryId, rows[2].entryId}), 2);
  EXPECT_EQ(Count("Hizuke=20110405"), 1);
  EXPECT_EQ(Count("Tekiyou='預け入れ'"), 0);
  EXPECT_EQ(DeleteEntries(*db_, {rows[0].entryId, rows[1].entryId}), 1);
  EXPECT_EQ(Count(), 1);
}

// A failure in the middle of a multi-entry write leaves the cash book exactly
// as it was: no entry written, and every balance unchanged.
TEST_F(LedgerEditTest, AFailedWriteChangesNothing) {
  std::vector<ItiranType> rows = CashRows();
  const Amount cash = Balance(1), bank = Balance(2), food = Balance(2002);
  FailOn("預け入れ");  // the last of the three rows

  EXPECT_THROW(PasteEntries(*db_, rows, 20110510, 20110405), StorageError);
  EXPECT_EQ(Count("Hizuke=20110510"), 0);

  std::vector<std::int32_t> ids;
  for (const ItiranType& r : rows) ids.push_back(r.entryId);
  EXPECT_THROW(DeleteEntries(*db_, ids), StorageError);
  EXPECT_EQ(Count(), 4);

  EntryClipboard clip;
  clip.Fill({rows[0]}, "家計");
  EXPECT_THROW(CutEntries(*db_, clip, rows, "家計"), StorageError);
  EXPECT_EQ(Count(), 4);
  ASSERT_EQ(clip.Count(), 1);  // the clipboard as before the cut
  EXPECT_EQ(clip.Rows()[0].description, "給料");

  EXPECT_EQ(Balance(1), cash);
  EXPECT_EQ(Balance(2), bank);
  EXPECT_EQ(Balance(2002), food);
  // The cash book takes the next write as usual.
  EXPECT_EQ(PasteEntries(*db_, {rows[0]}, 20110510, 20110405).size(), 1u);
}

TEST_F(LedgerEditTest, CutFillsTheClipboardAndDeletes) {
  std::vector<ItiranType> rows = CashRows();
  const Amount cash = Balance(1), bank = Balance(2);
  EntryClipboard clip;
  EXPECT_EQ(CutEntries(*db_, clip, {rows[1], rows[2]}, "家計"), 2);
  EXPECT_EQ(Count("Hizuke=20110405"), 1);
  ASSERT_EQ(clip.CountFor("家計"), 2);
  EXPECT_EQ(clip.CountFor("別帳"), 0);  // another cash book sees an empty clipboard
  EXPECT_EQ(clip.Rows()[0].description, R"(洗剤 "特売")");
  EXPECT_EQ(clip.Rows()[1].description, "預け入れ");
  // What was cut can be pasted back, with its own sides.
  PasteEntries(*db_, clip.Rows(), 20110405, 20110405);
  EXPECT_EQ(Count("Hizuke=20110405"), 3);
  EXPECT_EQ(Balance(1), cash);
  EXPECT_EQ(Balance(2), bank);
}

// Each command is one step of the undo journal, named by its kind and count;
// undone, the entries and balances are as before it.
TEST_F(LedgerEditTest, EachCommandIsOneStepToUndo) {
  const Amount cash = Balance(1), bank = Balance(2);
  struct Case {
    const char* name;
    std::function<void()> run;
    WriteKind kind;
    int count;
    const char* undone;
  } cases[] = {
      {"delete", [&] { DeleteEntries(*db_, {1, 2, 99}); }, WriteKind::Delete, 2, "2件の削除を元に戻しました"},
      {"cut",
       [&] {
         EntryClipboard clip;
         CutEntries(*db_, clip, CashRows(), "家計");
       },
       WriteKind::Cut, 3, "3件の切り取りを元に戻しました"},
      {"paste", [&] { PasteEntries(*db_, CashRows(), 20110510, 20110405); }, WriteKind::Paste, 3,
       "3件の貼り付けを元に戻しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long entries = Count();
    c.run();
    ASSERT_NE(Count(), entries);
    const std::optional<UndoStep> step = UndoLastWrite(*db_);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->kind, c.kind);
    EXPECT_EQ(step->count, c.count);
    EXPECT_EQ(UndoneText(*step), c.undone);
    EXPECT_EQ(Count(), entries);
    EXPECT_EQ(Balance(1), cash);
    EXPECT_EQ(Balance(2), bank);
    // The one step only: the entries made in SetUp are no step.
    EXPECT_FALSE(UndoLastWrite(*db_));
    ASSERT_TRUE(RedoWrite(*db_));
    EXPECT_NE(Count(), entries);
    ASSERT_TRUE(UndoLastWrite(*db_));
  }
}

TEST_F(LedgerEditTest, WordsOfEveryStep) {
  struct Case {
    UndoStep step;
    std::string undone, redone;
  } cases[] = {
      {{1, WriteKind::Delete, 0, 3}, "3件の削除を元に戻しました", "3件の削除をやり直しました"},
      {{1, WriteKind::Cut, 0, 1}, "1件の切り取りを元に戻しました", "1件の切り取りをやり直しました"},
      {{1, WriteKind::Paste, 0, 12}, "12件の貼り付けを元に戻しました", "12件の貼り付けをやり直しました"},
      {{1, WriteKind::Add, 0, 1}, "データ追加を元に戻しました", "データ追加をやり直しました"},
      {{1, WriteKind::Correct, 0, 1}, "データ訂正を元に戻しました", "データ訂正をやり直しました"},
      {{1, WriteKind::Memo, 0, 0}, "メモの編集を元に戻しました", "メモの編集をやり直しました"},
      {{1, WriteKind::Items, 0, 0}, "口座設定を元に戻しました", "口座設定をやり直しました"},
      {{1, WriteKind::Items, 2, 0}, "出金品目設定を元に戻しました", "出金品目設定をやり直しました"},
      {{1, WriteKind::Groups, 1, 0}, "入金品目グループ設定を元に戻しました", "入金品目グループ設定をやり直しました"},
      {{1, WriteKind::OpeningBalances, 0, 0}, "期首金額設定を元に戻しました", "期首金額設定をやり直しました"},
      {{1, WriteKind::StartPassword, 0, 0}, "起動パスワード設定を元に戻しました", "起動パスワード設定をやり直しました"},
      {{1, WriteKind::Unknown, 0, 0}, "変更を元に戻しました", "変更をやり直しました"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UndoneText(c.step), c.undone);
    EXPECT_EQ(RedoneText(c.step), c.redone);
  }
  EXPECT_EQ(kNothingToUndo, "元に戻す操作はありません");
  EXPECT_EQ(kNothingToRedo, "やり直す操作はありません");
}

TEST_F(LedgerEditTest, Texts) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {CutQuestion(2), "選択された 2件のデータを 切り取りますか"},
      {DeleteQuestion(2), "選択された 2件のデータを 削除しますか\n※削除されたデータは　元に戻せなくなります"},
      {PasteQuestion(3), "3件のデータを貼り付けますか"},
      {PasteQuestion(1, 20110407), "1件のデータを2011年 4月 7日に貼り付けますか"},
      {CopiedText(2), "2件のコピー"},
      {CutText(2), "2件の 切り取り"},
      {DeletedPrefix(2), "2件の　削除 "},
      {PastedPrefix(12), "12件の　貼り付け "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace sf
