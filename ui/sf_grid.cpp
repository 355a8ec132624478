#include "ui/sf_grid.h"

#include <algorithm>
#include <optional>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include "ui/column_widths.h"
#include "ui/display.h"
#include "ui/grid_accessible.h"
#include "storage/settings.h"

namespace sf {

// The cells behind the view: one title row and the data rows, every column
// (hidden right ones included) per row; the view sees the visible columns only.
class SfGridModel : public QAbstractTableModel {
 public:
  static constexpr int kResetAbove = 1000;

  explicit SfGridModel(QObject* parent) : QAbstractTableModel(parent) {
    titles_.resize(1);
    rows_.assign(1, std::vector<QString>(1));
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : dataRows_;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : Visible();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int col = index.column();
    const int row = index.row() + 1;
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
      case Qt::ToolTipRole:
        return Text(col, row);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(col, row) | Qt::AlignVCenter);
      case Qt::BackgroundRole:
        if (col < fixedCols_) return QBrush(fixedBackground_);
        return {};
      case Qt::ForegroundRole:
        if (col < fixedCols_) return QBrush(fixedForeground_);
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Text(section, 0);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(section, 0) | Qt::AlignVCenter);
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  int Total() const { return static_cast<int>(titles_.size()); }
  int Hidden() const { return hidden_; }
  int Visible() const { return Total() - hidden_; }
  int DataRows() const { return dataRows_; }
  bool IsVirtual() const { return static_cast<bool>(source_); }

  QString Text(int col, int row) const {
    if (col < 0 || col >= Total() || row < 0 || row > DataRows()) return {};
    if (row == 0) return titles_[static_cast<size_t>(col)];
    if (source_) return source_(col, row);
    return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(col)];
  }

  // Virtual cells: the data rows are read from source when shown; none are kept.
  void SetSource(SfGrid::CellSource source) {
    source_ = std::move(source);
    if (source_) {
      rows_.clear();
      rows_.shrink_to_fit();
    } else {
      rows_.assign(static_cast<size_t>(dataRows_), std::vector<QString>(static_cast<size_t>(Total())));
    }
    if (dataRows_ > 0 && Visible() > 0) emit dataChanged(index(0, 0), index(dataRows_ - 1, Visible() - 1));
  }

  void SetText(int col, int row, const QString& text) {
    if (col < 0 || col >= Total() || row < 0 || row > DataRows()) return;
    if (row == 0) {
      titles_[static_cast<size_t>(col)] = text;
      if (col < Visible()) emit headerDataChanged(Qt::Horizontal, col, col);
      return;
    }
    if (source_) return;  // the source owns the data rows
    QString& cell = rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(col)];
    if (cell == text) return;
    cell = text;
    if (col < Visible()) {
      const QModelIndex i = index(row - 1, col);
      emit dataChanged(i, i, {Qt::DisplayRole});
    }
  }

  // Total and hidden columns together, so the visible count changes once.
  void SetColumns(int total, int hidden) {
    total = std::max(total, 1);
    hidden = std::clamp(hidden, 0, total - 1);
    const int oldVisible = Visible();
    const int newVisible = total - hidden;
    if (newVisible < oldVisible) beginRemoveColumns(QModelIndex(), newVisible, oldVisible - 1);
    if (newVisible > oldVisible) beginInsertColumns(QModelIndex(), oldVisible, newVisible - 1);
    titles_.resize(static_cast<size_t>(total));
    for (auto& r : rows_) r.resize(static_cast<size_t>(total));  // none when virtual
    hidden_ = hidden;
    if (newVisible < oldVisible) endRemoveColumns();
    if (newVisible > oldVisible) endInsertColumns();
    if (newVisible == oldVisible && oldVisible > 0)
      emit dataChanged(index(0, 0), index(DataRows() - 1, Visible() - 1));
  }

  void SetDataRows(int count) {
    count = std::max(count, 1);
    const int old = DataRows();
    if (source_ && old - count > kResetAbove) {
      // Virtual cells keep nothing per row: after a year of rows the view starts
      // afresh, which costs the new row count only, not the old one as a removal
      // would. Smaller changes stay the cheaper removal or insertion.
      beginResetModel();
      dataRows_ = count;
      endResetModel();
      return;
    }
    if (count < old) {
      beginRemoveRows(QModelIndex(), count, old - 1);
      dataRows_ = count;
      if (!source_) rows_.resize(static_cast<size_t>(count));
      endRemoveRows();
    } else if (count > old) {
      beginInsertRows(QModelIndex(), old, count - 1);
      dataRows_ = count;
      if (!source_) rows_.resize(static_cast<size_t>(count), std::vector<QString>(static_cast<size_t>(Total())));
      endInsertRows();
    }
  }

  // The source's texts changed (virtual cells).
  void SourceChanged() {
    if (dataRows_ > 0 && Visible() > 0) emit dataChanged(index(0, 0), index(dataRows_ - 1, Visible() - 1));
  }

  void ClearRows(bool titlesToo) {
    for (auto& r : rows_)
      for (auto& c : r) c.clear();
    if (titlesToo) {
      for (auto& t : titles_) t.clear();
      emit headerDataChanged(Qt::Horizontal, 0, Visible() - 1);
    }
    emit dataChanged(index(0, 0), index(DataRows() - 1, Visible() - 1));
  }

  Qt::Alignment Alignment(int col, int row) const {
    if (hook_) return hook_(col, row) & Qt::AlignHorizontal_Mask;
    return row == 0 ? Qt::AlignHCenter : Qt::AlignLeft;
  }

  void SetHook(SfGrid::AlignmentHook hook) {
    hook_ = std::move(hook);
    emit headerDataChanged(Qt::Horizontal, 0, Visible() - 1);
    emit dataChanged(index(0, 0), index(DataRows() - 1, Visible() - 1), {Qt::TextAlignmentRole});
  }

  void SetFixed(int cols, const QColor& fg, const QColor& bg) {
    fixedCols_ = cols;
    fixedForeground_ = fg;
    fixedBackground_ = bg;
    emit dataChanged(index(0, 0), index(DataRows() - 1, Visible() - 1));
  }

 private:
  std::vector<QString> titles_;
  std::vector<std::vector<QString>> rows_;  // empty when virtual
  int dataRows_ = 1;
  SfGrid::CellSource source_;
  int hidden_ = 0;
  SfGrid::AlignmentHook hook_;
  int fixedCols_ = 0;
  QColor fixedForeground_{Qt::black};
  QColor fixedBackground_{Qt::lightGray};
};

namespace {

// Draws every cell: its usual colours (the model's, else the grid's), and the
// current cell inverted inside a ring of its usual background, so that it
// stands out from plain, fixed and merged neighbours alike (display.h).
class SfGridDelegate : public QStyledItemDelegate {
 public:
  explicit SfGridDelegate(SfGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The scheme's own colours: a style sheet of the window may repolish the
    // grid's palette.
    const SchemeQColours scheme = ColourScheme(grid_->ColourSchemeNumber());
    const QColor bg = Background(index);
    const QVariant fgData = index.data(Qt::ForegroundRole);
    const QColor fg = fgData.isValid() ? fgData.value<QBrush>().color() : scheme.font;
    const QRect r = option.rect;
    const bool current = index == grid_->currentIndex();
    painter->save();
    painter->fillRect(r, bg);
    QRect fill = r;
    QColor ink = fg;
    QColor fillColour = bg;
    if (current) {
      // Inverted, unless the scheme's pair is too weak (MarkColour).
      const int n = grid_->ColourSchemeNumber();
      const bool strong = ContrastRatio(scheme.font, scheme.background) >= 4.5;
      fillColour = strong ? fg : MarkColour(n);
      ink = strong ? bg : MarkTextColour(n);
      fill = FillRect(index, r, fillColour);
      painter->fillRect(fill, fillColour);
    }
    // A merged row wider than the view puts its text in the part in view.
    QRect textRect = r;
    if (grid_->columnSpan(index.row(), index.column()) > 1 && r.width() > grid_->viewport()->width() / 2) {
      const QRect area = index.column() == 0 ? grid_->viewport()->rect() : grid_->ScrollingArea();
      const QRect shown = r.intersected(QRect(area.left(), r.top(), area.width(), r.height()));
      if (shown.width() > 0) textRect = shown;
    }
    const int pad = std::max(4, CursorRingWidth(grid_->Zoom()) + 2);
    textRect.adjust(pad, 0, -pad, 0);
    // A thick side pushes the text off it.
    if (current) textRect.adjust(std::max(fill.left() - r.left() + 2 - pad, 0), 0,
                                 -std::max(r.right() - fill.right() + 2 - pad, 0), 0);
    painter->setFont(option.font);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment a =
        align.isValid() ? Qt::Alignment(align.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       std::max(textRect.width(), 0));
    const int flags = static_cast<int>(a | Qt::TextSingleLine);
    if (current) {
      // The glyphs stay whole where a low row leaves them reaching into the
      // ring: there they are drawn in the ring's own ink.
      QRegion ringArea(r);
      ringArea -= QRegion(fill);
      painter->setClipRegion(ringArea);
      painter->setPen(fg);
      painter->drawText(textRect, flags, text);
    }
    painter->setClipRect(current ? fill : r);
    painter->setPen(ink);
    painter->drawText(textRect, flags, text);
    painter->restore();
  }

 private:
  // The usual background of a cell: the model's, else the scheme's.
  QColor Background(const QModelIndex& index) const {
    const QVariant bgData = index.data(Qt::BackgroundRole);
    return bgData.isValid() ? bgData.value<QBrush>().color() : ColourScheme(grid_->ColourSchemeNumber()).background;
  }
  // The background shown at data cell (col, row): a merged area's, or the
  // cell's own; nothing outside the grid.
  std::optional<QColor> BackgroundAt(int col, int row) const {
    if (row < 1 || row >= grid_->RowCount() || col < 0 || col >= grid_->VisibleColCount()) return std::nullopt;
    const auto [c, r] = grid_->BaseCell(col, row);
    return Background(grid_->model()->index(r - 1, c));
  }

  // The inverted part of the current cell: inside a ring of its usual
  // background, the zoom's ring (never less than 3 px, never more than a fifth
  // of the cell), twice as thick at the left or right where the neighbour has
  // the fill's own colour (the fixed column, a plain cell beside the fixed
  // column's cursor), so that the cursor still stands apart from it at a
  // glance. Above and below the ring stays as it is: the text needs the
  // height.
  QRect FillRect(const QModelIndex& index, const QRect& r, const QColor& fill) const {
    const int ring = std::max(3, std::min(CursorRingWidth(grid_->Zoom()), r.height() / 5));
    const int col = index.column();
    const int row = index.row() + 1;
    const int cols = grid_->columnSpan(index.row(), col);
    const int rows = grid_->rowSpan(index.row(), col);
    auto alike = [&](std::optional<QColor> next) { return next && ContrastRatio(*next, fill) < 4.5; };
    auto alongCol = [&](int atCol) {
      for (int rr = row; rr < row + rows; ++rr)
        if (alike(BackgroundAt(atCol, rr))) return true;
      return false;
    };
    // Left of a cell scrolled up to the frozen column lies the fixed column.
    const int frozen = grid_->FrozenWidth();
    const bool besideFrozen = frozen > 0 && col > 0 && r.left() <= frozen + 1;
    const bool left = besideFrozen ? alike(BackgroundAt(0, row)) : alongCol(col - 1);
    const bool right = alongCol(col + cols);
    int l = left ? 2 * ring : ring, rt = right ? 2 * ring : ring;
    if (l + rt > r.width() / 2) l = rt = ring;
    return r.adjusted(l, ring, -rt, -ring);
  }

  SfGrid* grid_;
};

// The title row; its first section stays at the left edge with the fixed column.
class SfGridHeader : public QHeaderView {
 public:
  SfGridHeader(SfGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    // Right of the last column the title row goes on in the scheme's
    // background, not the platform's grey.
    const int end = count() > 0 ? sectionViewportPosition(count() - 1) + sectionSize(count() - 1) : 0;
    if (end < viewport()->width())
      p.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()),
                 ColourScheme(grid_->ColourSchemeNumber()).background);
    const int w = grid_->FrozenWidth();
    if (w <= 0) return;
    paintSection(&p, QRect(0, 0, w, viewport()->height()), 0);
  }
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // In the inverse of the scheme, as the fixed column: the platform style's
    // light grey gradient was nearly invisible on a white grid.
    const SchemeQColours c = ColourScheme(grid_->ColourSchemeNumber());
    painter->save();
    painter->fillRect(rect, c.font);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), c.background);
    painter->setPen(c.background);
    painter->setFont(font());
    const QVariant align = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment a = align.isValid() ? Qt::Alignment(align.toInt()) : Qt::Alignment(Qt::AlignCenter);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    painter->drawText(rect.adjusted(4, 0, -4, 0), static_cast<int>(a | Qt::TextSingleLine),
                      fontMetrics().elidedText(text, Qt::ElideRight, std::max(rect.width() - 8, 0)));
    painter->restore();
  }

 private:
  SfGrid* grid_;
};

}  // namespace

SfGrid::SfGrid(QWidget* parent) : QTableView(parent) {
  InstallGridAccessibility();
  setHorizontalHeader(new SfGridHeader(this));
  setItemDelegate(new SfGridDelegate(this));
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  model_ = new SfGridModel(this);
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->viewport()->installEventFilter(this);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &SfGrid::OnSectionResized);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { EnsureCurrentCell(); });
  connect(model_, &QAbstractItemModel::columnsRemoved, this, [this] { EnsureCurrentCell(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { EnsureCurrentCell(); });
  SetRowCount(2);
  ApplyZoom(1);
  EnsureCurrentCell();
}

SfGrid::~SfGrid() {
  DetachGridAccessibility(this);
}

// --- size ------------------------------------------------------------------------------

void SfGrid::SetColCount(int count) {
  model_->SetColumns(count, model_->Hidden());
  EnsureCurrentCell();
}

int SfGrid::ColCount() const { return model_->Total(); }

void SfGrid::SetHiddenRightColumns(int count) {
  model_->SetColumns(model_->Total(), count);
  EnsureCurrentCell();
}

int SfGrid::HiddenRightColumns() const { return model_->Hidden(); }
int SfGrid::VisibleColCount() const { return model_->Visible(); }

void SfGrid::SetRowCount(int count) {
  const int dataRows = std::max(count, 2) - 1;
  model_->SetDataRows(dataRows);
  merged_.erase(std::remove_if(merged_.begin(), merged_.end(),
                               [dataRows](const MergedArea& m) { return m.row > dataRows; }),
                merged_.end());
  // New rows take the zoom level's height, as every row does: the header gives
  // new sections its default size, which SetAllRowHeights keeps at that height.
  EnsureCurrentCell();
}

int SfGrid::RowCount() const { return model_->DataRows() + 1; }

void SfGrid::SetFixedCols(int count) {
  fixedCols_ = std::clamp(count, 0, 1);
  // In the inverse of the grid's present colours, as the title row stands out.
  model_->SetFixed(fixedCols_, palette().color(QPalette::Base), palette().color(QPalette::Text));
}

// --- cells -------------------------------------------------------------------------------

QString SfGrid::Cell(int col, int row) const { return model_->Text(col, row); }
void SfGrid::SetCell(int col, int row, const QString& text) { model_->SetText(col, row, text); }
std::string SfGrid::CellText(int col, int row) const { return Cell(col, row).toStdString(); }

void SfGrid::SetCellText(int col, int row, std::string_view text) {
  SetCell(col, row, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void SfGrid::SetTitles(const QStringList& titles) {
  for (int c = 0; c < titles.size() && c < ColCount(); ++c) SetCell(c, 0, titles[c]);
}

void SfGrid::SetCellSource(CellSource source) { model_->SetSource(std::move(source)); }
bool SfGrid::IsVirtual() const { return model_->IsVirtual(); }
void SfGrid::CellsChanged() { model_->SourceChanged(); }

void SfGrid::ClearNormalCells() { model_->ClearRows(false); }
void SfGrid::ClearAll() { model_->ClearRows(true); }

// --- merged cells ---------------------------------------------------------------------------

void SfGrid::MergeCells(int col, int row, int colSpan, int rowSpan) {
  if (row < 1 || row >= RowCount() || col < 0 || col >= VisibleColCount()) return;
  colSpan = std::clamp(colSpan, 1, VisibleColCount() - col);
  rowSpan = std::clamp(rowSpan, 1, RowCount() - row);
  if (colSpan == 1 && rowSpan == 1) return;
  setSpan(row - 1, col, rowSpan, colSpan);
  merged_.push_back({col, row, colSpan, rowSpan});
}

void SfGrid::SplitAllCells() {
  clearSpans();
  merged_.clear();
}

std::pair<int, int> SfGrid::BaseCell(int col, int row) const {
  for (auto it = merged_.rbegin(); it != merged_.rend(); ++it) {
    if (col >= it->col && col < it->col + it->colSpan && row >= it->row && row < it->row + it->rowSpan)
      return {it->col, it->row};
  }
  return {col, row};
}

std::pair<int, int> SfGrid::MergedSize(int col, int row) const {
  for (auto it = merged_.rbegin(); it != merged_.rend(); ++it) {
    if (col >= it->col && col < it->col + it->colSpan && row >= it->row && row < it->row + it->rowSpan) {
      if (col != it->col || row != it->row) return {1, 1};
      // Clamped to the grid as it is now (rows and columns may have gone since).
      return {std::min(it->colSpan, VisibleColCount() - col), std::min(it->rowSpan, RowCount() - row)};
    }
  }
  return {1, 1};
}

// --- cursor -------------------------------------------------------------------------------------

int SfGrid::Col() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : lastCol_;
}

int SfGrid::Row() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : lastRow_;
}

void SfGrid::SetCurrentCell(int col, int row) {
  col = std::clamp(col, 0, VisibleColCount() - 1);
  row = std::clamp(row, 1, RowCount() - 1);
  setCurrentIndex(model_->index(row - 1, col));
  ShowCurrentCell();  // also when the cell stays and the rows around it changed
}

void SfGrid::ShowCurrentCell() {
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return;
  scrollTo(i, EnsureVisible);
  // Sizes not laid out yet (a new zoom, a window being shown) are settled at the
  // next turn of the event loop; the cell is brought into view once more then.
  QPointer<SfGrid> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->currentIndex().isValid()) self->scrollTo(self->currentIndex(), EnsureVisible);
  });
}

void SfGrid::EnsureCurrentCell() {
  if (!currentIndex().isValid() || currentIndex().column() >= VisibleColCount())
    SetCurrentCell(lastCol_, lastRow_);
}

void SfGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!current.isValid()) return;
  lastCol_ = current.column();
  lastRow_ = current.row() + 1;
  emit CurrentCellChanged(lastCol_, lastRow_);
}

void SfGrid::focusInEvent(QFocusEvent* event) {
  EnsureCurrentCell();
  QTableView::focusInEvent(event);
}

// --- look --------------------------------------------------------------------------------------

void SfGrid::SetRowHeight(int row, int height) {
  if (row == 0) {
    horizontalHeader()->setFixedHeight(height);
  } else if (row > 0 && row < RowCount()) {
    verticalHeader()->resizeSection(row - 1, height);
  }
}

void SfGrid::SetAllRowHeights(int height) {
  verticalHeader()->setDefaultSectionSize(height);
  for (int r = 0; r < RowCount(); ++r) SetRowHeight(r, height);
}

int SfGrid::RowHeightOf(int row) const {
  if (row == 0) return horizontalHeader()->height();
  return verticalHeader()->sectionSize(row - 1);
}

void SfGrid::ProgramWidth(int col, int width) {
  ++settingWidths_;
  horizontalHeader()->resizeSection(col, std::max(width, 0));
  --settingWidths_;
}

void SfGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= VisibleColCount()) return;
  if (col == stretchCol_) stretchOwnWidth_ = std::max(width, 0);
  ProgramWidth(col, width);
  Stretch();
}

void SfGrid::SetStretchColumn(int col) {
  col = col >= 0 && col < VisibleColCount() ? col : -1;
  // The same column again keeps its own width: its present width is stretched.
  if (col != stretchCol_ || stretchOwnWidth_ < 0) stretchOwnWidth_ = col >= 0 ? ColWidth(col) : -1;
  stretchCol_ = col;
  Stretch();
}

void SfGrid::Stretch() {
  if (stretchCol_ < 0 || stretchCol_ >= VisibleColCount()) return;
  if (stretchOwnWidth_ < 0) stretchOwnWidth_ = ColWidth(stretchCol_);
  int others = 0;
  for (int c = 0; c < VisibleColCount(); ++c)
    if (c != stretchCol_) others += horizontalHeader()->sectionSize(c);
  const int spare = viewport()->width() - others - stretchOwnWidth_;
  ProgramWidth(stretchCol_, stretchOwnWidth_ + std::max(spare, 0));
}

int SfGrid::NeededWidth(int c, int first, int last) const {
  const QFontMetrics fm(font());
  const QFontMetrics titleFm(horizontalHeader()->font());
  const int pad = 2 * (std::max(4, CursorRingWidth(zoom_) + 2)) + fm.averageCharWidth();
  // Half the view; a grid not laid out yet has none: half the screen.
  const QScreen* shownOn = screen();
  const int room = isVisible() || !shownOn ? viewport()->width() : shownOn->availableGeometry().width();
  const int cap = std::max(room, 400) / 2;
  int w = titleFm.horizontalAdvance(Cell(c, 0));
  for (int r = std::max(first, 1); r <= last; ++r) {
    if (BaseCell(c, r) != std::make_pair(c, r)) continue;
    // A merged cell's text has the merged width; it does not widen one column.
    bool merged = false;
    for (const MergedArea& m : merged_)
      if (m.col == c && m.row == r && m.colSpan > 1) merged = true;
    if (!merged) w = std::max(w, fm.horizontalAdvance(Cell(c, r)));
  }
  w = std::max(w, fm.horizontalAdvance(QStringLiteral("00")));
  return std::min(w + pad, cap);
}

void SfGrid::FitColumnWidths(int rows) {
  const int last = std::min(RowCount() - 1, std::max(rows, 1));
  for (int c = 0; c < VisibleColCount(); ++c) {
    const int w = NeededWidth(c, 1, last);
    if (c == stretchCol_) stretchOwnWidth_ = w;
    ProgramWidth(c, w);
  }
  Stretch();
}

void SfGrid::FitColumnWidthsFor(const QString& view, int rows) {
  const QString fitted = QStringLiteral("%1|%2|%3|%4").arg(view).arg(zoom_).arg(scheme_).arg(VisibleColCount());
  if (fitted != fittedView_) {
    fittedView_ = fitted;
    FitColumnWidths(rows);
    return;
  }
  const int screen = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize())) + 1;
  const int top = std::max(rowAt(0), 0) + 1;  // grid rows: the title row is 0
  for (int c = 0; c < VisibleColCount(); ++c) {
    const int w = std::max(NeededWidth(c, 1, std::min(screen, RowCount() - 1)),
                           NeededWidth(c, top, std::min(top + screen, RowCount() - 1)));
    if (c == stretchCol_) {
      if (w > stretchOwnWidth_) stretchOwnWidth_ = w;
    } else if (w > ColWidth(c)) {
      ProgramWidth(c, w);
    }
  }
  Stretch();
}

int SfGrid::ColWidth(int col) const {
  if (col < 0 || col >= VisibleColCount()) return 0;
  return horizontalHeader()->sectionSize(col);
}

void SfGrid::SetAlignmentHook(AlignmentHook hook) { model_->SetHook(std::move(hook)); }
Qt::Alignment SfGrid::CellAlignment(int col, int row) const { return model_->Alignment(col, row); }

void SfGrid::ApplyZoom(int level) {
  zoom_ = level >= 1 && level <= 8 ? level : 1;
  const QFont f = ZoomFont(zoom_);
  setFont(f);
  horizontalHeader()->setFont(f);
  SetAllRowHeights(ZoomRowHeight(zoom_, logicalDpiY()));
  ShowCurrentCell();
}

void SfGrid::ApplyColourScheme(int scheme) {
  scheme_ = scheme;
  ApplySchemeColours(this, scheme_);
  ApplySchemeColours(horizontalHeader(), scheme_);
  const SchemeQColours c = ColourScheme(scheme_);
  // The fixed column in the inverse colours, as the title row of a grid stands out.
  model_->SetFixed(fixedCols_, c.background, c.font);
  viewport()->update();
}

// --- frozen column and the view ---------------------------------------------------------

int SfGrid::FrozenWidth() const {
  if (fixedCols_ < 1 || horizontalOffset() <= 0) return 0;
  return std::min(columnWidth(0), viewport()->width() / 2);
}

QRect SfGrid::ScrollingArea() const {
  const QRect v = viewport()->rect();
  const int w = fixedCols_ > 0 ? std::min(columnWidth(0), v.width() / 2) : 0;
  return v.adjusted(horizontalOffset() > 0 ? w : 0, 0, 0, 0);
}

void SfGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  const int w = FrozenWidth();
  if (w <= 0) return;
  // The fixed column drawn over the scrolled cells at the left edge: one table
  // still, so assistive technology sees every cell once.
  QPainter p(viewport());
  QStyleOptionViewItem opt;
  initViewItemOption(&opt);
  const int first = std::max(rowAt(0), 0);
  int last = rowAt(viewport()->height() - 1);
  if (last < 0) last = model_->DataRows() - 1;
  for (int r = first; r <= last; ++r) {
    const int y = rowViewportPosition(r);
    const int h = rowHeight(r);
    if (columnSpan(r, 0) > 1) continue;  // a merged row places its own text in view
    opt.rect = QRect(0, y, w, h - (showGrid() ? 1 : 0));
    itemDelegate()->paint(&p, opt, model_->index(r, 0));
    if (showGrid()) p.fillRect(QRect(0, y + h - 1, w, 1), ColourScheme(scheme_).font);
  }
  // Its right edge in the font colour tells where the scrolled part begins.
  p.fillRect(QRect(w - 1, 0, 1, viewport()->height()), ColourScheme(scheme_).font);
}

void SfGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  Stretch();
  if (currentIndex().isValid()) scrollTo(currentIndex(), EnsureVisible);
}

void SfGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The frozen column would be moved with the scrolled pixels: draw it all anew.
  if (dx != 0 && fixedCols_ > 0) {
    viewport()->update();
    horizontalHeader()->viewport()->update();
  }
}

void SfGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (!index.isValid() || fixedCols_ < 1 || index.column() == 0) return;
  // A cell under the frozen column is not in view: scroll it out from under it.
  const QRect r = visualRect(index);
  const int w = FrozenWidth();
  if (w > 0 && r.left() < w && r.width() < viewport()->width() - w)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (w - r.left()));
}

QModelIndex SfGrid::indexAt(const QPoint& point) const {
  const int w = FrozenWidth();
  if (w > 0 && point.x() >= 0 && point.x() < w) {
    const int r = rowAt(point.y());
    if (r >= 0 && columnSpan(r, 0) <= 1) return model_->index(r, 0);
  }
  return QTableView::indexAt(point);
}

// --- widths --------------------------------------------------------------------------------------

void SfGrid::SetWidthStore(std::string gridName, std::string keys) {
  storeName_ = std::move(gridName);
  storeKeys_ = std::move(keys);
  saveOnResize_ = !storeName_.empty();
}

bool SfGrid::RestoreColumnWidths() {
  if (storeName_.empty()) return false;
  const std::vector<int> widths = LoadGridColumnWidths(storeName_, storeKeys_, zoom_);
  if (widths.empty()) return false;
  // A grid not laid out yet has no width to compare with.
  const int room = isVisible() ? width() - 20 : 0;
  for (size_t i = 0; i < widths.size() && static_cast<int>(i) < VisibleColCount(); ++i) {
    int w = widths[i];
    if (room > 0 && w > room) w -= 20;
    if (static_cast<int>(i) == stretchCol_) stretchOwnWidth_ = w;
    ProgramWidth(static_cast<int>(i), w);
  }
  Stretch();
  return true;
}

void SfGrid::SaveColumnWidths() {
  if (storeName_.empty()) return;
  const int keys = static_cast<int>(std::count(storeKeys_.begin(), storeKeys_.end(), ',')) + 1;
  std::vector<int> widths;
  for (int c = 0; c < keys; ++c) widths.push_back(c == stretchCol_ ? stretchOwnWidth_ : ColWidth(c));
  SaveGridColumnWidths(storeName_, storeKeys_, widths, zoom_);
}

void SfGrid::OnSectionResized(int section, int, int newSize) {
  if (settingWidths_ > 0) return;
  if (section == stretchCol_) stretchOwnWidth_ = newSize;
  else Stretch();
  resizePending_ = true;
  resizedSection_ = section;
  if (QGuiApplication::mouseButtons() != Qt::NoButton) return;  // ends at the release
  QPointer<SfGrid> self(this);
  QTimer::singleShot(0, this, [self, section] {
    if (!self || !self->resizePending_) return;
    self->resizePending_ = false;
    emit self->EndColumnSize(section);
    if (self->saveOnResize_) self->SaveColumnWidths();
  });
}

bool SfGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease &&
      resizePending_) {
    resizePending_ = false;
    emit EndColumnSize(resizedSection_);
    if (saveOnResize_) SaveColumnWidths();
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace sf
