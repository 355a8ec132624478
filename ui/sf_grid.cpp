#include "ui/sf_grid.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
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

SfGrid::SfGrid(QWidget* parent) : QTableView(parent) {
  InstallGridAccessibility();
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
  if (col >= 0 && col < VisibleColCount()) ProgramWidth(col, width);
}

int SfGrid::ColWidth(int col) const {
  if (col < 0 || col >= VisibleColCount()) return 0;
  return horizontalHeader()->sectionSize(col);
}

void SfGrid::SetAlignmentHook(AlignmentHook hook) { model_->SetHook(std::move(hook)); }
Qt::Alignment SfGrid::CellAlignment(int col, int row) const { return model_->Alignment(col, row); }

void SfGrid::ApplyZoom(int level) {
  zoom_ = level >= 1 && level <= 8 ? level : 1;
  QFont f = font();
  f.setPointSize(ZoomFontSize(zoom_));
  setFont(f);
  horizontalHeader()->setFont(f);
  SetAllRowHeights(ZoomRowHeight(zoom_, logicalDpiY()));
}

void SfGrid::ApplyColourScheme(int scheme) {
  scheme_ = scheme;
  ApplySchemeColours(this, scheme_);
  ApplySchemeColours(horizontalHeader(), scheme_);
  const SchemeQColours c = ColourScheme(scheme_);
  // The fixed column in the inverse colours, as the title row of a grid stands out.
  model_->SetFixed(fixedCols_, c.background, c.font);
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
    ProgramWidth(static_cast<int>(i), w);
  }
  return true;
}

void SfGrid::SaveColumnWidths() {
  if (storeName_.empty()) return;
  const int keys = static_cast<int>(std::count(storeKeys_.begin(), storeKeys_.end(), ',')) + 1;
  std::vector<int> widths;
  for (int c = 0; c < keys; ++c) widths.push_back(ColWidth(c));
  SaveGridColumnWidths(storeName_, storeKeys_, widths, zoom_);
}

void SfGrid::OnSectionResized(int section, int, int) {
  if (settingWidths_ > 0) return;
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
