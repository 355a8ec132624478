#pragma once
// The ledger window's state and commands without any widget: the displayed
// period, the current item, the grid contents and the cursor, and every command
// of the key table and the display menus. Each command returns what the window
// must show and say; the window moves its cursor to (Row(), Col()), redraws
// when Revision() changed, shows the message (caption "確認") first and then
// announces the text through its pending announcement.
//
// Settings changed here are written to their files at once (Haset.ini, the cash
// book's DataSet.ini) and into the shared settings record; a file that cannot be
// written keeps the setting for this run and the outcome tells so, once a run.
//
// A cash book that cannot be read (a damaged page, a locked file) never ends the
// program: a command whose requery fails keeps the period, the item, the view and
// the grid as they were and its outcome's message says why; rows that fail to
// read while the grid is drawn show blank, and the next outcome says so. Reading
// writes nothing.
//
// Moves stop at the first and last date numbers (DateEdgeText); a stored date
// that names no real day is shown by its digits and skipped by Ctrl+Up/Down,
// whose periods are made of real days.

#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "ledger/ledger_grid.h"
#include "ledger/ledger_query.h"
#include "ledger/ledger_texts.h"
#include "speech/where_am_i.h"
#include "storage/balances.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;
struct Seti_r;

struct LedgerOutcome {
  std::string message;       // a message box to show first ("" for none)
  std::string announcement;  // "" for nothing to say
  bool notice = false;       // the message reports a setting made, not a refusal
  bool refusal = false;      // the announcement says that a key was refused
  // The announcement reads the row under the cursor and its running balance is
  // below zero (the negative sound cue goes before it).
  bool negativeBalance = false;
};

// Which menu commands are available now.
struct LedgerMenuState {
  bool add = false;          // データ追加(&A): accounts in the day view
  bool correct = false;      // データ訂正(&U): the cursor on an entry of an account ledger
  bool memoEdit = false;     // メモの編集(&M) and メモの閲覧(&H): the memo row of the day view
  bool marked = false;       // 切り取り, コピー, 削除, 全選択解除: at least one mark
  bool selectAll = false;    // データ全選択(&S): entries, not all of them marked
  bool paste = false;        // データ貼り付け(&P): the entry clipboard holds entries
  bool hasEntries = false;   // ファイル保存(&F), 一覧表印刷(&P)
  bool editMenu = false;     // データ編集(&E): the current item is an account
};

class LedgerModel {
 public:
  // The references must outlive the model. settings supplies the view kind,
  // week start, first month, reading switches, zoom, colours, current item and
  // the cash-book name.
  LedgerModel(CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
              Seti_r& settings, Restriction restriction, const MyCalendar& calendar);

  // The period that contains today, kept inside the restriction, then the first
  // requery; returns AnnounceLedger (its messages are left for TakeMessages).
  LedgerOutcome Start(DateNumber today);
  // DataSQLSet: requery the displayed period, rebuild the grid, cursor to the
  // carried-over row (the column stays, within the columns). On a read failure
  // everything stays and TakeMessages() gives the failure.
  void DataSQLSet();
  // Messages that no outcome has carried yet (a failed DataSQLSet, rows that
  // could not be read for drawing, settings that could not be saved); the window
  // shows them with its next outcome.
  std::string TakeMessages();

  const LedgerGrid& Grid() const { return grid_; }
  // Every entry of the displayed period with its running balance (read in full
  // at the first call after a requery; the grid itself reads only what is shown).
  const LedgerPeriod& PeriodData() const;
  // The entry in a grid row (nullptr for the memo, carried-over and totals rows).
  // The rows are read in blocks as they are asked for: the pointer lasts until
  // the next read of the grid; copy what must be kept.
  const ItiranType* LedgerRowAt(int row) const { return grid_.EntryAt(row); }
  // The marked entries in display order.
  std::vector<ItiranType> MarkedRows() const;
  Period Displayed() const { return displayed_; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  // The window reports a cursor moved by the mouse or the grid itself.
  void SetCursor(int row, int col);
  int Revision() const { return revision_; }  // grows with every rebuild of the grid
  const Restriction& CurrentRestriction() const { return restriction_; }
  int Item() const;
  std::string ItemName() const;

  std::string Caption() const { return caption_; }              // CaptionHyojiStr
  std::string WindowCaption() const { return windowCaption_; }  // the window's title
  std::string AnnounceLedger() const;                           // from the cursor column
  std::string AnnounceLedgerFrom(int col) const;
  LedgerMenuState MenuState(int clipboardCount = 0) const;
  // What "where am I" says in the ledger: the cash book, the ledger, the item,
  // the view and period, the cursor's row and column, the running balance at
  // the cursor's row and today. Reads only: the last announcement (Shift+End's
  // repeat), the cursor and the marks stay.
  WhereAmI WhereAmIParts(DateNumber today) const;

  // Keys of the grid.
  LedgerOutcome UpDown(bool down);
  LedgerOutcome LeftRight(bool right);
  LedgerOutcome Home(bool ctrl);
  LedgerOutcome End(bool ctrl);
  // Shift or Alt with Home or End: the last announcement again.
  LedgerOutcome Repeat() const { return {{}, lastAnnouncement_}; }
  // A reading of the row under the cursor, marked when its balance is negative.
  LedgerOutcome RowReading(std::string text) const { return {{}, std::move(text), false, false, CursorBalanceNegative()}; }
  // The running balance under the cursor (an entry row's, or the carried-over
  // balance) is below zero; false where the grid shows no balance.
  bool CursorBalanceNegative() const;
  // PageUp / PageDown (large: with Ctrl).
  LedgerOutcome PageStep(bool forward, bool large);
  // Ctrl+Up / Ctrl+Down: the period of the previous / next date with entries.
  LedgerOutcome EntryDateMove(bool forward);
  // HizukeJunpCon: the period that contains the target (a confirmed date jump or
  // day offset); BackToToday is the same with today.
  LedgerOutcome JumpTo(DateNumber target);
  LedgerOutcome BackToToday(DateNumber today) { return JumpTo(today); }
  // Space, select all, clear all.
  LedgerOutcome ToggleMark();
  LedgerOutcome MarkAll(bool on);

  // Display options.
  LedgerOutcome ChangeView(int viewKind);  // HyojiHenCon
  LedgerOutcome NextView();                // Ctrl+F1
  LedgerOutcome SetZoom(int zoom);         // KakudaiClick / KakuDaiHenkoCon
  LedgerOutcome StepZoom(bool up);         // F6 and Alt+PageDown (up), Alt+PageUp
  LedgerOutcome SetColourScheme(int scheme);
  LedgerOutcome SetWeekStart(int day);     // 1 Sunday .. 7 Saturday
  LedgerOutcome SetFirstMonth(int month);
  LedgerOutcome SetSimpleReading(bool on);
  LedgerOutcome SetMyCalendarTitle(bool on);
  LedgerOutcome SetEntryKind(int kind);    // 1 deposit, 2 withdrawal
  // KikanSeigenClick: mode 1 switches the restriction on for the 12 months from
  // the first month of the displayed start's year (written to DataSet.ini, the
  // period clamped into it, the ledger reloaded); 2 switches it off. The message
  // says which period was set or that it was lifted.
  LedgerOutcome SetRestrictionMode(int mode);
  // HinmokuKirikae + DataSQLSet: classIndex 0 accounts, 1 income, 2 expense.
  LedgerOutcome SwitchItem(int classIndex, int item);

 private:
  LedgerReadingContext Context() const;
  void RefreshCaptions();
  LedgerOutcome Say(std::string text);
  LedgerOutcome SayRow(std::string text);  // Say, for a reading of the cursor's row
  LedgerOutcome Refused();
  // Requeries period p with the current item and view; true when it was read,
  // else nothing changed and failure_ holds the message.
  bool Requery(Period p);
  LedgerOutcome Failed();
  // Adds the messages of TakeMessages() in front of the outcome's own.
  LedgerOutcome WithMessages(LedgerOutcome out);
  std::optional<DateNumber> EntryDateBeyond(bool forward) const;

  CashBookDb& db_;
  const Catalogue& catalogue_;
  const LabelDefinitions& labels_;
  Seti_r& settings_;
  Restriction restriction_;
  const MyCalendar& calendar_;

  Period displayed_;
  LedgerGrid grid_;
  int row_ = 1;
  int col_ = 0;
  int revision_ = 0;
  std::string caption_;
  std::string windowCaption_;
  std::string lastAnnouncement_;
  std::string failure_;
};

}  // namespace sf
