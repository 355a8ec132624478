#pragma once
// The grid of the program's windows, addressed as the original grid was:
// Cell(col, row) with row 0 the fixed title row and column 0 the first column.
//
// Invariants:
// - There is always at least one data row (RowCount() >= 2) and one visible
//   column, and there is always a current cell on a data row: the cursor never
//   vanishes, whatever is cleared or resized.
// - Hidden right columns (SetHiddenRightColumns) carry ids and states; they have
//   width 0, the cursor never reaches them, they are not drawn and not shown to
//   assistive technology. ColCount() counts them, VisibleColCount() does not.
// - The title row stays in view when the grid scrolls. A fixed first column
//   (SetFixedCols(1)) is drawn in the title colours and stays at the left edge
//   when the grid scrolls sideways (drawn over the scrolled cells, so there is
//   still one table for assistive technology); the cursor may still stand in
//   it, as the windows read it.
// - The current cell is drawn in the inverse of its usual colours inside a
//   ring of its usual background (display.h), twice as thick at a left or
//   right neighbour of the fill's own colour, focused or not, and is scrolled
//   into view whenever it is set, the zoom changes or the grid is resized.
//   Its text stays whole: where a low row lets it reach into the ring it is
//   drawn there in the ring's ink.
// - A merged cell wider than the view places its text in the part in view.
// - Merged cells cover data rows only; the cursor moves over a merged cell as
//   over one cell and stands on its top-left cell.
// - Column widths set by the program never count as a user resize; after the
//   user resizes a column EndColumnSize(col) is emitted once the resize is over.
//   Widths fitted for one view (FitColumnWidthsFor) only grow until the view,
//   the zoom level or the colour scheme changes.
// - Every accessibility query is answered with the real cell text, also for
//   coordinates outside the grid (they are clamped), and never after the grid is
//   gone (grid_accessible.h). A merged area is one cell there, with its spans;
//   the cells it covers are not shown. The titles are the column headers, the
//   fixed column's cells the row headers; a grid without an accessible name of
//   its own is named by its window's caption.
//
// Keys: the arrow keys, Home, End and Ctrl+Home/End move the cursor; Tab leaves
// the grid; PageUp/PageDown page unless the window takes them first.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QTableView>

namespace sf {

class SfGridModel;

class SfGrid : public QTableView {
  Q_OBJECT

 public:
  explicit SfGrid(QWidget* parent = nullptr);
  ~SfGrid() override;

  // --- size -----------------------------------------------------------------------
  void SetColCount(int count);          // all columns, hidden right ones included
  int ColCount() const;
  void SetHiddenRightColumns(int count);
  int HiddenRightColumns() const;
  int VisibleColCount() const;
  void SetRowCount(int count);          // title row included; at least 2
  int RowCount() const;
  void SetFixedCols(int count);         // 0 or 1
  int FixedCols() const { return fixedCols_; }

  // --- cells ------------------------------------------------------------------------
  QString Cell(int col, int row) const;  // "" outside the grid
  void SetCell(int col, int row, const QString& text);
  std::string CellText(int col, int row) const;
  void SetCellText(int col, int row, std::string_view text);
  void SetTitles(const QStringList& titles);  // row 0, from column 0
  // Virtual cells: with a source set, the data rows' texts are asked from it
  // whenever they are shown or read, and none are stored (SetCell of a data row
  // does nothing). For a grid of many rows whose texts are made on demand. The
  // titles stay stored. CellsChanged tells the view that the source's texts
  // changed; an empty source brings back stored (empty) cells.
  using CellSource = std::function<QString(int col, int row)>;
  void SetCellSource(CellSource source);
  bool IsVirtual() const;
  void CellsChanged();
  void ClearNormalCells();                    // every data row; titles stay
  void ClearAll();                            // titles too

  // --- merged cells -------------------------------------------------------------------
  void MergeCells(int col, int row, int colSpan, int rowSpan);
  void SplitAllCells();
  // The top-left cell of the merged area that covers (col, row), or the cell itself.
  std::pair<int, int> BaseCell(int col, int row) const;
  // Columns and rows the merged area whose top-left cell is (col, row) spans:
  // {1, 1} for a cell that is not merged, and for a cell another one covers.
  std::pair<int, int> MergedSize(int col, int row) const;
  // The column that names each row (its row header for assistive technology):
  // the fixed first column, or -1 when the grid has none.
  int RowHeaderCol() const { return fixedCols_ > 0 ? 0 : -1; }

  // --- cursor -------------------------------------------------------------------------
  int Col() const;
  int Row() const;
  void SetCurrentCell(int col, int row);  // clamped into the data rows and visible columns

  // --- look -----------------------------------------------------------------------------
  void SetRowHeight(int row, int height);  // row 0: the title row
  void SetAllRowHeights(int height);
  int RowHeightOf(int row) const;
  void SetColWidth(int col, int width);   // a hidden column stays 0
  int ColWidth(int col) const;
  using AlignmentHook = std::function<Qt::Alignment(int col, int row)>;
  void SetAlignmentHook(AlignmentHook hook);  // horizontal alignment per cell
  Qt::Alignment CellAlignment(int col, int row) const;
  void ApplyZoom(int level);        // font size and every row's height
  void ApplyColourScheme(int scheme);
  int Zoom() const { return zoom_; }
  int ColourSchemeNumber() const { return scheme_; }
  // Widths that fit the title and the texts of the first data rows (at most
  // `rows` of them) in the grid's font, each at most half the view wide (half
  // the screen while the grid is not shown yet).
  void FitColumnWidths(int rows = 400);
  // The same, kept while one view of the window's data (`view`: what its
  // columns show, e.g. the item and the view kind) is shown at one zoom level
  // and colour scheme: the first call for a view fits afresh; later ones (the
  // next period, a changed entry) measure only the rows a screen shows at the
  // top and where the grid stands, and widen a column whose text there is
  // wider, never narrowing one, so columns stay still while the user steps
  // through periods and stepping costs no more than a screen of rows.
  void FitColumnWidthsFor(const QString& view, int rows = 400);
  // The column that takes the view's spare width, so the grid fills the window
  // (-1: none). Its own width stays the one set or stored.
  void SetStretchColumn(int col);
  // Scrolls the current cell into view (after a zoom, view or period change).
  void ShowCurrentCell();

  // --- widths in GridSize.dat ----------------------------------------------------------
  // The grid's name there and its column keys (comma list).
  void SetWidthStore(std::string gridName, std::string keys);
  // Reads the widths of the keys at the current zoom level and sets them, a width
  // wider than the (shown) grid less 20 pixels made 20 smaller. False when none
  // is stored.
  bool RestoreColumnWidths();
  // Writes the current widths of the keys' columns (a hidden one as 0).
  void SaveColumnWidths();
  // When on (the default once a store is set), every user resize saves at once.
  void SetSaveWidthsOnResize(bool on) { saveOnResize_ = on; }

  SfGridModel* GridModel() const { return model_; }

 signals:
  void EndColumnSize(int col);
  void CurrentCellChanged(int col, int row);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 public:
  QModelIndex indexAt(const QPoint& point) const override;
  // The width the fixed column covers at the left edge while the grid is
  // scrolled sideways (0 when it is not drawn over the cells).
  int FrozenWidth() const;
  // The part of the view where cells scroll (right of the frozen column).
  QRect ScrollingArea() const;

 private:
  void EnsureCurrentCell();
  void ProgramWidth(int col, int width);
  void OnSectionResized(int section, int oldSize, int newSize);
  void Stretch();
  // The width column c's title and the texts of rows first..last need, with
  // the padding and at most half the view.
  int NeededWidth(int c, int first, int last) const;

  struct MergedArea {
    int col, row, colSpan, rowSpan;  // grid coordinates
  };

  SfGridModel* model_ = nullptr;
  std::vector<MergedArea> merged_;
  int resizedSection_ = -1;
  int fixedCols_ = 0;
  int zoom_ = 1;
  int scheme_ = 2;
  int settingWidths_ = 0;
  bool resizePending_ = false;
  bool saveOnResize_ = false;
  std::string storeName_;
  std::string storeKeys_;
  int lastCol_ = 0;
  int lastRow_ = 1;
  int stretchCol_ = -1;
  int stretchOwnWidth_ = -1;  // the stretch column's width before stretching
  QString fittedView_;        // the view, zoom and scheme the widths were fitted for
};

}  // namespace sf
