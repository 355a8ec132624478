#pragma once
// MasterListForm: the modal grid window the master-data lists share (items,
// groups, opening balances, label definitions). One grid with one fixed title
// row fills the window; the subclass describes its columns, fills the rows and
// adds its own commands; this class does the rest the same way for all of them:
//
// - the grid in the display settings (colours, the zoom's font and row height,
//   as the ledger's), the column titles and alignments, the widths from
//   GridSize.dat under the subclass's entry (64 when none is stored, a width
//   wider than the grid less 20 made 20 smaller, hidden id columns width 0),
//   saved again whenever the user resizes a column;
// - the cursor on OpeningRow() (the last row unless overridden) at opening;
// - reading aloud (speech/grid_reading.h) on Up, Down, Left, Right, Home, End,
//   Ctrl+Home, Ctrl+End with the edge words: the base moves the cursor and makes
//   the move's text the pending announcement; a subclass changes a reading by
//   overriding ReadingMove;
// - F1: the help viewer, then the current row read from column 0
//   (AfterHelpReading);
// - the unsaved-changes state is the availability of the register command
//   (SetRegisterCommand / SetUnsaved); closing by Esc, the exit command or the
//   close box asks the leave question (SetLeaveQuestion) while there are unsaved
//   changes, and No keeps the window open;
// - the register command's course (RegisterList): nothing without unsaved
//   changes, the question (No: ReadingAgain), then the write; a failure is told
//   in a box and the window stays open with its changes; success closes it;
// - the dialog result text when the window has closed: ClosingResult(), which
//   is "変更" once the list was registered (SetRegistered) and "" otherwise.
//
// Rows: the grid always has one data row (SfGrid's invariant); ItemRows() is the
// number of rows that hold an item, 0 for a list with nothing in it, which then
// shows one empty row and reads EmptyText() ("登録なし") everywhere.
//
// A subclass, in its constructor: SetColumns(...), its menus (AddMenu /
// AddCommand; the register command passed to SetRegisterCommand), the rows
// (FillItemRows, or SetItemRows + SetCell), SetLeaveQuestion(...) where the
// default question does not fit, and last FinishList().
// It gives OpeningText() (usually a title + RowReading(Row(), 0)), binds the
// F-keys its captions name to their commands (SfForm::BindKey), and handles its
// other keys in WMKEYDOWN, passing the rest on to MasterListForm::WMKEYDOWN.

#include <functional>
#include <string>
#include <vector>

#include "speech/grid_reading.h"
#include "ui/sf_dialog.h"
#include "ui/sf_grid.h"

class QAction;

namespace sf {

struct MasterColumn {
  enum class Align { Left, Centre, Right };

  std::string key;       // its GridSize.dat key; "" for a hidden column without one
  std::string title;     // the title cell
  GridColumn reading;    // how it is read; reading.title is taken from title
  Align align = Align::Left;  // the data cells (titles are always centred)
  bool hidden = false;   // an id or number carrier at the right: width 0, never reached
};

class MasterListForm : public SfDialog {
  Q_OBJECT

 public:
  MasterListForm(const QString& formName, QWidget* parent);

  SfGrid* Grid1() const { return grid_; }
  int Row() const;  // current grid row (1 = first data row)
  int Col() const;
  int ItemRows() const { return itemRows_; }
  bool Unsaved() const;        // the register command is available
  bool Registered() const { return registered_; }

  // Cell texts of the grid (row 0 the titles).
  std::string CellText(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);

  // The visible columns as the reading sees them.
  GridDescription Description() const;
  // Row reading from column fromCol, after prefix.
  std::string RowReading(int row, int fromCol, std::string_view prefix = {}) const;

 protected:
  // --- building -----------------------------------------------------------------
  // Hidden columns must come last. widthEntry: the GridSize.dat entry ("" for
  // none); the keys of every column with a key, in order, make its key list.
  void SetColumns(std::vector<MasterColumn> columns, std::string widthEntry);
  const std::vector<MasterColumn>& Columns() const { return columns_; }
  void SetRegisterCommand(QAction* item);
  void SetLeaveQuestion(std::string text, std::string caption);
  void SetEmptyText(std::string text) { emptyText_ = std::move(text); }
  // Display settings on the window and the grid, the focus on the grid.
  void FinishList();

  // --- rows -------------------------------------------------------------------------
  // count item rows (0: one empty row); every cell emptied.
  void SetItemRows(int count);
  // count item rows, every cell of every column given by cell(col, row).
  void FillItemRows(int count, const std::function<std::string(int col, int row)>& cell);
  // A new last item row (the empty row of an empty list is reused); its number.
  int AppendItemRow();
  // Removes an item row; the cursor stays on the same row number when there is one.
  void RemoveItemRow(int row);
  // Moves row from to row to; the rows in between shift by one. Cursor untouched.
  void MoveItemRow(int from, int to);
  void SetCursor(int col, int row);

  // --- state ----------------------------------------------------------------------
  void SetUnsaved(bool on);      // the register command's availability
  void SetRegistered() { registered_ = true; }
  // Closes after a registration: no leave question.
  void CloseRegistered();
  // The register command: without unsaved changes nothing; the question (caption,
  // question; No says ReadingAgain()); then write, which returns a problem ("" when
  // all was written) or throws. A problem or a failure is told (caption "確認")
  // and followed by ReadingAgain(), the window open with its changes; otherwise
  // CloseRegistered().
  void RegisterList(std::string_view caption, std::string_view question, const std::function<std::string()>& write);

  // Runs an action; an exception (a failure of the cash book or a file) ends it
  // with its message in a box (caption "確認"). Every command chosen from the
  // menus runs guarded; a subclass guards its key actions with it.
  void Guarded(const std::function<void()>& action);
  // After a text was typed in an input dialog: the grid takes no composition.
  static void CloseInputMethod();

  // --- overridables ---------------------------------------------------------------
  virtual int OpeningRow() const;  // the last row by default
  // The empty row of a list with nothing in it counts as none: "0行".
  WhereAmI WhereAmIParts() const override;
  // The column that takes the window's spare width (the names by default).
  virtual int StretchColumn() const { return 1; }
  // Steps of the subclass after the widths and cursor are set at opening.
  virtual void ListOpened() {}
  // The cursor moved to another cell (by key, program or mouse).
  virtual void CurrentCellMoved(int /*col*/, int /*row*/) {}
  // Where a reading key moves the cursor and what is said; nullopt-like: a
  // GridMove with newRow 0 means "not a reading key". The base covers Up, Down,
  // Left, Right, Home, End and their Ctrl forms.
  virtual GridMove ReadingMove(int key, Qt::KeyboardModifiers modifiers);
  virtual std::string AfterHelpReading();  // the current row from column 0
  // Said when a box or an input dialog has closed and the cursor stayed: the
  // current row from the current column.
  virtual std::string ReadingAgain() const;
  virtual std::string ClosingResult() const { return registered_ ? "変更" : ""; }

  // --- SfDialog / SfForm ------------------------------------------------------------
  QWidget* FirstControl() const override;
  void Opened() final;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  bool FormCloseQuery() override;
  void FormClose() override;
  void Cancel() override;
  void AfterHelp() override;
  void RunCommand(const CommandHandler& handler, int tag, QAction* item) override;

 private:
  SfGrid* grid_ = nullptr;
  std::vector<MasterColumn> columns_;
  std::string widthEntry_;
  std::string emptyText_ = "登録なし";
  std::string leaveText_ = "編集中のデータを登録せずに終了しますか";
  std::string leaveCaption_ = "破棄確認";
  QAction* registerCommand_ = nullptr;
  int itemRows_ = 0;
  bool registered_ = false;
};

}  // namespace sf
