/*
 * Presents an SfGrid to assistive technology as a table whose corner, headers and cells are
 * created on demand and cached by child number. The table and its cells share one GridLink;
 * detaching clears the grid pointer in it, and from then on they report themselves invalid. Child
 * numbers run row by row through (data rows + 1) x (columns + 1) slots, and child, CellIndex,
 * indexOfChild and the header lookups must agree on that layout. cellAt also leaves the asked
 * position in the link, where the header lookups of a merged cell pick it up.
 */
#include "ui/grid_accessible.h"

#include <algorithm>
#include <memory>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWidget>
#include <QWindow>

#include "ui/sf_grid.h"

namespace sf {
namespace {

// Held jointly by the table interface and its cells, so it can outlive the grid. A null grid means
// detached, and each use has to check for it.
struct GridLink {
  SfGrid* grid = nullptr;
  // The coordinates of the last cellAt() question (data row, column).
  int askedRow = -1;
  // The initial -1 never moves a header to the front, since LeadFirst wants a number above the
  // first one of the span.
  int askedCol = -1;
};

// Weak pointers, so the map does not keep a link alive once the table and its cells are gone.
QHash<const SfGrid*, std::weak_ptr<GridLink>>& Links() {
  static QHash<const SfGrid*, std::weak_ptr<GridLink>> links;
  return links;
}

std::shared_ptr<GridLink> LinkFor(SfGrid* grid) {
  auto& links = Links();
  // A missing entry gives an empty weak pointer and an abandoned one an expired pointer; both lock
  // to null and a new link takes the place.
  if (auto existing = links.value(grid).lock()) return existing;
  auto link = std::make_shared<GridLink>();
  link->grid = grid;
  links.insert(grid, link);
  return link;
}

enum class CellKind { Corner, ColumnHeader, RowHeader, Cell };

class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  // row, col: data row and visible column of the view (headers: -1 on their axis).
  GridCellAccessible(std::shared_ptr<GridLink> link, CellKind kind, int row, int col)
      : link_(std::move(link)), kind_(kind), row_(row), col_(col) {}

  // Null after the grid was detached.
  SfGrid* Grid() const { return link_ ? link_->grid : nullptr; }
  const GridLink* Link() const { return link_.get(); }
  CellKind Kind() const { return kind_; }
  int DataRow() const { return row_; }
  int Column() const { return col_; }

  bool isValid() const override {
    const SfGrid* g = Grid();
    if (!g) return false;
    // RowCount includes the title row, so data row r is row r + 1 in SfGrid's own calls, which
    // take the column first: the model's index(2, 0) is Cell(0, 3).
    const int rows = g->RowCount() - 1, cols = g->VisibleColCount();
    switch (kind_) {
      // Needs nothing but the grid. The fallback cell is of this kind, so it is valid for an empty
      // grid and invalid once the grid is gone.
      case CellKind::Corner: return true;
      case CellKind::ColumnHeader: return col_ < cols;
      case CellKind::RowHeader: return row_ < rows;
      case CellKind::Cell:
        // A cell that a merged area came to cover since is gone: the area's own cell speaks for it.
        return row_ < rows && col_ < cols && g->BaseCell(col_, row_ + 1) == std::make_pair(col_, row_ + 1);
    }
    return false;
  }

  // No QObject stands behind a cell, so window() and parent() find their answers through the grid.
  QObject* object() const override { return nullptr; }

  QWindow* window() const override {
    const SfGrid* g = Grid();
    return g && g->window() ? g->window()->windowHandle() : nullptr;
  }

  QAccessibleInterface* parent() const override {
    // Asked of Qt each time instead of being stored, so a cell holds no pointer to a table
    // interface that may have been deleted.
    SfGrid* g = Grid();
    return g ? QAccessible::queryAccessibleInterface(g) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const SfGrid* g = Grid();
    if (!g || t != QAccessible::Name) return {};
    switch (kind_) {
      case CellKind::ColumnHeader: return g->Cell(col_, 0);
      case CellKind::RowHeader: {
        // A negative column means the grid has no row-header column.
        if (g->RowHeaderCol() < 0) return {};
        // A row header merged over several rows gives its text for each of them: if it covers grid
        // rows 1 and 2, data row 1 asks for row 2 and gets the text held in row 1.
        const auto base = g->BaseCell(g->RowHeaderCol(), row_ + 1);
        return g->Cell(base.first, base.second);
      }
      case CellKind::Cell: {
        const auto base = g->BaseCell(col_, row_ + 1);
        return g->Cell(base.first, base.second);
      }
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const SfGrid* g = Grid();
    if (!g || !g->isVisible()) return {};
    // A row-header slot has no area of its own on screen; it takes the rectangle of the cell in
    // the row-header column.
    const int col = kind_ == CellKind::RowHeader ? g->RowHeaderCol() : col_;
    if ((kind_ == CellKind::Cell || kind_ == CellKind::RowHeader) && col >= 0 && row_ < g->RowCount() - 1) {
      const QRect r = g->visualRect(g->model()->index(row_, col));  // a merged area's whole rectangle
      // visualRect is in viewport coordinates, while accessibility wants screen coordinates.
      return QRect(g->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    if (kind_ == CellKind::ColumnHeader) {
      const QHeaderView* h = g->horizontalHeader();
      // The viewport position takes horizontal scrolling into account.
      const QPoint p = h->mapToGlobal(QPoint(h->sectionViewportPosition(col_), 0));
      return QRect(p, QSize(h->sectionSize(col_), h->height()));
    }
    return {};
  }

  QAccessible::Role role() const override {
    switch (kind_) {
      case CellKind::Corner: return QAccessible::Pane;
      case CellKind::ColumnHeader: return QAccessible::ColumnHeader;
      case CellKind::RowHeader: return QAccessible::RowHeader;
      case CellKind::Cell: break;
    }
    return QAccessible::Cell;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const SfGrid* g = Grid();
    if (!g || !isValid()) {
      s.invalid = true;
      return s;
    }
    // The corner and the headers stay plain: they can be neither selected nor focused.
    if (kind_ != CellKind::Cell) return s;
    s.selectable = true;
    s.focusable = true;
    const QModelIndex i = g->model()->index(row_, col_);
    s.selected = g->selectionModel() && g->selectionModel()->isSelected(i);
    // The current cell counts as focused only while the grid itself has the keyboard focus.
    s.focused = g->hasFocus() && g->currentIndex() == i;
    s.active = s.focused;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The class has two interface bases, so the cast has to pick the right one before the pointer
    // becomes void*; Qt turns it back into exactly that type.
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  // table cell
  bool isSelected() const override { return state().selected; }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  // Headers hold -1 on their own axis, and the clamp turns that into 0.
  int columnIndex() const override { return std::max(col_, 0); }
  int rowIndex() const override { return std::max(row_, 0); }
  // MergedSize gives columns first, then rows. Headers and cells that are no longer valid report
  // 1.
  int columnExtent() const override {
    const SfGrid* g = Grid();
    return g && kind_ == CellKind::Cell && isValid() ? g->MergedSize(col_, row_ + 1).first : 1;
  }
  int rowExtent() const override {
    const SfGrid* g = Grid();
    return g && kind_ == CellKind::Cell && isValid() ? g->MergedSize(col_, row_ + 1).second : 1;
  }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  std::shared_ptr<GridLink> link_;
  CellKind kind_;
  int row_;
  int col_;
};

// Qt owns this object once the factory has returned it. The cells are registered with Qt by id, so
// the table keeps only the ids and looks each interface up again before use.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(SfGrid* grid) : QAccessibleWidget(grid, QAccessible::Table), link_(LinkFor(grid)) {}

  ~GridAccessible() override {
    ClearCache();
    // The fallback is not in cache_, so ClearCache does not reach it.
    if (fallbackId_) QAccessible::deleteAccessibleInterface(fallbackId_);
  }

  SfGrid* Grid() const { return link_->grid; }
  int Rows() const { return Grid() ? Grid()->RowCount() - 1 : 0; }
  int Cols() const { return Grid() ? Grid()->VisibleColCount() : 0; }

  // The grid is checked first, so the base class is asked only while the widget is still attached.
  bool isValid() const override { return Grid() && QAccessibleWidget::isValid(); }

  QString text(QAccessible::Text t) const override {
    const SfGrid* g = Grid();
    if (!g) return {};
    // Without a name of its own the grid is what its window shows: the caption.
    if (t == QAccessible::Name) {
      if (!g->accessibleName().isEmpty()) return g->accessibleName();
      return g->window() ? g->window()->windowTitle() : QString();
    }
    if (t == QAccessible::Description) return g->accessibleDescription();
    return {};
  }

  // The title row and the row-header slots are counted: 3 data rows and 2 columns give 4 * 3 = 12.
  // Slots covered by a merged area count too, though child() returns null for them.
  int childCount() const override { return Grid() ? (Rows() + 1) * (Cols() + 1) : 0; }

  QAccessibleInterface* child(int index) const override {
    if (!Grid() || index < 0 || index >= childCount()) return nullptr;
    const int cols = Cols();
    // A number means another cell once the column count changes: child 4 is the first data cell
    // with 2 columns, but the first row header with 3. The cached cells are therefore dropped,
    // even if no model event announced the change.
    if (cols != cachedCols_) ClearCache();
    cachedCols_ = cols;
    // With 2 columns, index 7 gives r = 7 / 3 = 2 and c = 7 % 3 = 1, which is data row 1, column
    // 0. The merge test below comes before the cache, so a cell covered since it was cached is not
    // handed out.
    const int r = index / (cols + 1), c = index % (cols + 1);
    // A cell a merged area covers is not there; the area's top-left cell is.
    if (r > 0 && c > 0 && Grid()->BaseCell(c - 1, r) != std::make_pair(c - 1, r)) return nullptr;
    if (const auto id = cache_.value(index, 0)) {
      // Qt may have deleted the interface behind a remembered id; the lookup is then null and a
      // new cell replaces the entry.
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(id)) return iface;
    }
    CellKind kind = CellKind::Cell;
    if (r == 0 && c == 0) kind = CellKind::Corner;
    else if (r == 0) kind = CellKind::ColumnHeader;
    else if (c == 0) kind = CellKind::RowHeader;
    auto* cell = new GridCellAccessible(link_, kind, r - 1, c - 1);
    // Registering hands the cell to Qt, which keeps it until it is deleted by id.
    cache_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  int indexOfChild(const QAccessibleInterface* iface) const override {
    const auto* cell = dynamic_cast<const GridCellAccessible*>(iface);
    // Interfaces of another kind, or cells of another grid, are not children of this table.
    if (!cell || cell->Link() != link_.get() || !Grid()) return -1;
    const int cols = Cols();
    switch (cell->Kind()) {
      case CellKind::Corner: return 0;
      case CellKind::ColumnHeader: return cell->Column() + 1;
      case CellKind::RowHeader: return (cell->DataRow() + 1) * (cols + 1);
      case CellKind::Cell: return (cell->DataRow() + 1) * (cols + 1) + cell->Column() + 1;
    }
    return -1;
  }

  // The reverse of the split in child(): with 2 columns, data row 1 and column 0 give 2 * 3 + 0 +
  // 1 = 7.
  int CellIndex(int dataRow, int col) const { return (dataRow + 1) * (Cols() + 1) + col + 1; }

  QAccessibleInterface* childAt(int x, int y) const override {
    SfGrid* g = Grid();
    if (!g) return nullptr;
    const QPoint inViewport = g->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex i = g->indexAt(inViewport);
    // The rectangle test keeps a point outside the visible cell area, such as one on the header,
    // from being answered with a cell.
    if (i.isValid() && g->viewport()->rect().contains(inViewport)) return child(CellIndex(i.row(), i.column()));
    const QPoint inHeader = g->horizontalHeader()->mapFromGlobal(QPoint(x, y));
    if (g->horizontalHeader()->rect().contains(inHeader)) {
      const int col = g->horizontalHeader()->logicalIndexAt(inHeader);
      // The headers fill the first row of slots after the corner, so column c is child c + 1.
      if (col >= 0) return child(col + 1);
    }
    return nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    const SfGrid* g = Grid();
    if (!g) return nullptr;
    // Row() counts the title row, hence the - 1. cellAt clamps the position, so a cursor on no
    // data row still yields a cell.
    return cellAt(g->Row() - 1, g->Col());
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // table
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }

  QAccessibleInterface* cellAt(int row, int column) const override {
    // Must come before the clamping, which needs at least one row and one column to have a valid
    // range.
    if (!Grid() || Rows() < 1 || Cols() < 1) return Fallback();
    row = std::clamp(row, 0, Rows() - 1);
    column = std::clamp(column, 0, Cols() - 1);
    // Recorded before the position is moved to the area's top-left cell. If an area spans columns
    // 1 to 3 and column 2 is asked for, the answer is the cell at column 1, and only the link
    // still knows about column 2.
    link_->askedRow = row;
    link_->askedCol = column;
    // Any cell of a merged area answers with the area.
    const auto base = Grid()->BaseCell(column, row + 1);
    QAccessibleInterface* cell = child(CellIndex(base.second - 1, base.first));
    return cell ? cell : Fallback();
  }

  QString columnDescription(int column) const override { return Grid() ? Grid()->Cell(column, 0) : QString(); }
  QString rowDescription(int row) const override {
    const SfGrid* g = Grid();
    if (!g || g->RowHeaderCol() < 0) return {};
    const auto base = g->BaseCell(g->RowHeaderCol(), row + 1);
    return g->Cell(base.first, base.second);
  }
  int columnCount() const override { return Cols(); }
  int rowCount() const override { return Rows(); }

  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    const SfGrid* g = Grid();
    if (!g || !g->selectionModel()) return cells;
    // Goes through cellAt, so an index inside a merged area answers with the area, and the asked
    // position in the link is left at the last selected index.
    for (const QModelIndex& i : g->selectionModel()->selectedIndexes()) cells.append(cellAt(i.row(), i.column()));
    return cells;
  }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  // Selection is reported cell by cell; whole rows and columns are reported as not selected.
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // The cursor is the program's: assistive technology reads, it does not select.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    switch (event->modelChangeType()) {
      case QAccessibleTableModelChangeEvent::ModelReset:
      case QAccessibleTableModelChangeEvent::ColumnsInserted:
      case QAccessibleTableModelChangeEvent::ColumnsRemoved:
        // The column count enters every child number beyond the first row, so column changes make
        // the cached numbers wrong.
        ClearCache();
        break;
      default:
        break;  // cells are addressed by coordinates: rows coming and going keep them right
    }
  }

 private:
  void ClearCache() const {
    // The ids are copied and the map emptied before anything is deleted, so a call back into the
    // table meanwhile finds no id of a dying cell.
    const auto ids = cache_.values();
    cache_.clear();
    for (QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
  }

  // A cell to answer with when the grid is gone: invalid, but never nothing.
  QAccessibleInterface* Fallback() const {
    // Kept through ClearCache and reused, so repeated questions to an empty grid do not pile up
    // cells.
    if (fallbackId_) {
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(fallbackId_)) return iface;
    }
    auto* cell = new GridCellAccessible(link_, CellKind::Corner, -1, -1);
    fallbackId_ = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }

  std::shared_ptr<GridLink> link_;
  mutable QHash<int, QAccessible::Id> cache_;
  mutable int cachedCols_ = -1;
  mutable QAccessible::Id fallbackId_ = 0;
};

// The numbers from first to first + count - 1, with `lead` first when it is among them.
// Qt's bridge answers "the header of column c" with the first header of the cell
// at (0, c), and "the header of row r" with the first of (r, 0): when that cell
// is merged, the column (row) just asked about must lead, or every column under
// a merged first row would get the first column's header.
QList<int> LeadFirst(int first, int count, int lead) {
  QList<int> order;
  // A lead equal to first is in front already, and one outside the span is ignored. For first 1
  // and count 3, lead 2 gives 2, 1, 3, while lead 1 or 7 gives 1, 2, 3.
  const bool leads = lead > first && lead < first + count;
  if (leads) order.append(lead);
  for (int i = first; i < first + count; ++i)
    if (!leads || i != lead) order.append(i);
  return order;
}

// A merged cell has the header of every column (row) it spans.
QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  if (kind_ != CellKind::Cell || !isValid()) return headers;
  QAccessibleInterface* table = parent();
  if (!table) return headers;
  // An asked column left over from a question about another cell does no harm: outside this span
  // it changes nothing, and inside it only the order.
  for (int c : LeadFirst(col_, columnExtent(), link_->askedCol))
    if (QAccessibleInterface* header = table->child(c + 1)) headers.append(header);
  return headers;
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  const SfGrid* g = Grid();
  // isValid() is false for a null grid, so it has to be tested before g is used.
  if (kind_ != CellKind::Cell || !isValid() || g->RowHeaderCol() < 0) return headers;
  QAccessibleInterface* table = parent();
  if (!table) return headers;
  const int cols = g->VisibleColCount();
  // Each row has a header slot of its own, the first in its row of slots, even where the
  // row-header column is merged; the merge test in child() skips that slot column.
  for (int r : LeadFirst(row_, rowExtent(), link_->askedRow))
    if (QAccessibleInterface* header = table->child((r + 1) * (cols + 1))) headers.append(header);
  return headers;
}

// Null for other classes lets Qt go on to its other factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* grid = qobject_cast<SfGrid*>(object)) return new GridAccessible(grid);
  return nullptr;
}

}  // namespace

void InstallGridAccessibility() {
  // The initialiser of a local static runs once, so later calls, one for each grid, do nothing.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

// Has to run while the grid still exists. Clearing the shared link reaches every cell that a
// client still holds, and removing the entry gives a later grid at the same address a link of its
// own.
void DetachGridAccessibility(SfGrid* grid) {
  auto& links = Links();
  if (auto link = links.value(grid).lock()) link->grid = nullptr;
  links.remove(grid);
}

}  // namespace sf
