#pragma once
// TMainFormF, the ledger window: the main window of the program. It opens the
// cash book at its first activation, shows the entries of one item for a day,
// week, month or year in Grid1 and answers every key of the ledger with the
// texts of ledger/ledger_model.h. All state and spoken texts live in the core
// (LedgerModel); this class routes keys and menu Tags and draws the grid.
//
// Start-up hooks: the windows that create the first cash book and ask for the
// start password live elsewhere; the program hands them in before the window is
// shown. Without them, a start that needs them ends with a message.
//
// The first activation opens the cash book; every later activation (back from
// another program or window) only reapplies the colours and zoom of Haset.ini.
// Esc does nothing here: the ledger closes only through its File menu or the
// window's close box.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/export_text.h"
#include "ledger/ledger_edit.h"
#include "ledger/ledger_model.h"
#include "storage/SaifunaKansuuP.h"
#include "ui/sf_form.h"

namespace sf {

class SfGrid;

class TMainFormF : public SfForm {
  Q_OBJECT

 public:
  // Creates the first cash book (dialog request "初期"); true when one was made.
  using CreateFirstCashBook = std::function<bool(QWidget* parent)>;
  // Asks for the start password; true when the user gave the right one.
  using AskStartPassword = std::function<bool(QWidget* parent, const std::string& password)>;

  explicit TMainFormF(QWidget* parent = nullptr);
  ~TMainFormF() override;

  void SetCreateFirstCashBook(CreateFirstCashBook f) { createFirst_ = std::move(f); }
  void SetAskStartPassword(AskStartPassword f) { askPassword_ = std::move(f); }

  SfGrid* Grid1() const { return grid_; }
  const LedgerModel* Model() const { return model_ ? &*model_ : nullptr; }
  bool Ready() const { return ready_; }

 protected:
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void RunCommand(const CommandHandler& handler, int tag, QAction* item) override;
  void FormActivate() override;
  void AfterHelp() override;  // the row again, from column 0
  WhereAmI WhereAmIParts() const override;  // the model's, with today
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose: the automatic backup

 private:
  bool OpenFirstCashBook();  // steps 3 to 6 of the first activation
  // KankyoRead: the display and cash-book settings and the labels.
  void ReadBookSettings(const std::string& name);
  // ReadBookSettings and the loads after an opening: groups and items of the
  // open db_; gives the start password.
  std::string KankyoRead(const std::string& name);
  // The ledger on the open cash book: cash selected, menus built, the period
  // holding `start` queried and drawn.
  void StartLedger(DateNumber start);
  // Opens the cash book `name` in place of the one shown (new, split, switch):
  // the one shown stays when it cannot be opened (told in a message).
  bool LoadCashBook(const std::string& name);
  // File menu: 出納ファイルの新規作成 (Tag 1), 出納ファイルの分割 (Tag 2).
  void FClick(int tag);
  // The switch submenu DataChange from the list of cash books, the current one checked.
  void DataMenuSakusei();
  void DataHenkoClick(int n);
  // バックアップ･復元･データ整理 and 別のデータの取り込み.
  void OnLineClick(int tag);    // the オンライン submenu by Tag
  void CalenderClick(int tag);  // 1 えとカレンダー, 2 マイカレンダー編集
  void BackUpClick();
  void RestoreClick(int tag);
  void ee1Click();
  bool KeyCommand(int key, Qt::KeyboardModifiers modifiers);  // WMKEYDOWN's keys
  void JClick(int tag);  // 日付操作(&J) paging by Tag: 1..4 page steps, 5 and 6 entry dates
  void SwitchItemCon(int classIndex, int position);  // an item of the 品目別切替 menus
  void CommandFailed(const std::exception& e);
  void ReapplyDisplay();     // colours and zoom from Haset.ini, at every activation
  void HizukeJunpCon(int kind);  // 1 by days, 2 to a date (input dialog), else today
  void OpenHelpCon();            // F1: the help viewer, then the row from column 0
  void BuildMenus();
  void HinmokuMenuSet();
  void KoumokuNameSet();
  void HyojiYosik();
  void MenuCheckCon(const QString& prefix, int count, int n);
  void UpdateMenus();
  void GridSet();   // columns, titles, widths, cells, merges from the model
  void Show(const LedgerOutcome& out);
  void SyncCursor();
  void folderOpenClick();
  // ファイル保存(&F): Tag 1 CSV, 2 text, once the export folder exists.
  void textOutCkick(int tag);
  void TextOutCon(ExportKind kind);
  void textfolderopenClick();  // the export folder in the desktop's file viewer
  void printgClick();          // 一覧表印刷: the ledger list in the print preview
  void N2Click();              // chooses the export folder

  // The edit menu データ編集(&E) by Tag (F2, F3 and Enter come here too): 1 add,
  // 2 correct the entry or edit the memo, 13 read the memo, 3 cut, 4 copy,
  // 5 paste, 6 delete, 7 select all, 8 clear all, 9 undo, 10 redo.
  void HenCon(int tag);
  void AddCon();
  void CorrectCon();
  void MemoCon(bool correcting);
  void SeratCutCon();
  void SeratCopyCon();
  void SeratPasteCon();
  void SeratDelCon();
  // Undo (Tag 9) and redo (Tag 10) of the newest write to the cash book: the
  // catalogue, menus and ledger are read again, and what was undone is said
  // before the row.
  void UndoCon(bool redo);
  // The settings windows of the settings menu; each clears ready_ while it is open.
  void HinmokuSetClick(int settingsClass);  // item settings: 0 accounts, 1 income, 2 expense items
  void BunruiSetClick(int tag);             // group settings: Tag 1 to 3 for classes 0 to 2
  void KisyuKingakuClick();                 // opening balances
  // 集計(&C): the statement (Tag 0 a typed period, 1..4 day to year), the items
  // by period (Tag 1..6), the totals of all accounts and of the one shown (Tag 1..4).
  void SyusiClick(int kind);
  void Syukei2_Click(int tag);
  void Syukei3_Click(int tag);
  void HinmokuSyukeiClick(int tag);
  void TotalsCon(const char* scope, int tag);
  void TyusyutuClick();  // 抽出 (F5): the criteria, then the entries found
  void teigigClick();                       // label definitions
  void KidoPaswordSetClick();
  void K5Click();
  // GridYmiage(prefix, cursor row, column 0).
  std::string RowFromStart(const std::string& prefix) const;
  int ClipboardCount() const;

  SfGrid* grid_ = nullptr;
  std::optional<CashBookDb> db_;
  Catalogue catalogue_;
  MyCalendar calendar_;
  std::optional<LedgerModel> model_;
  std::vector<int> itemTable_[3];
  std::vector<std::string> dataMenuNames_;  // the switch menu's cash books, entry n at n-1
  EntryClipboard clipboard_;
  int drawnRevision_ = -1;
  bool ready_ = false;
  bool firstDone_ = false;
  bool movingCursor_ = false;
  CreateFirstCashBook createFirst_;
  AskStartPassword askPassword_;
};

}  // namespace sf
