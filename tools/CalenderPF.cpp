/*
 * Shows an almanac file one month at a time and speaks each move through it. The constructor
 * builds the controls, reads the file and selects today's year and month. From then on a chosen
 * year goes through ShowYear to ShowMonth, and a chosen month straight to ShowMonth, which refills
 * rows_. The grid, the key handling, the row texts and the copy command all work from rows_, so
 * they agree on the month shown.
 */
#include "tools/CalenderPF.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QMenu>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "tools/calendar_commands.h"
#include "speech/speech_service.h"
#include "storage/settings.h"
#include "ui/display.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

// Reads the bytes as UTF-8, as toStdString writes them on the way back.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TCalenderF::TCalenderF(QWidget* parent, std::filesystem::path file)
    : SfDialog(QStringLiteral("CalenderF"), parent) {
  SetAutoFocusVoicing(false);  // every entry text here is the calendar's own
  SetCaption(kCalenderCaption);

  QMenu* menu = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  AddCommand(menu, QStringLiteral("Copy"), QStringLiteral("現在表示中のデータをクリップボードにコピー(&C)"), 1,
             &TCalenderF::CopyClick);
  AddCommand(menu, QStringLiteral("Exit"), QStringLiteral("終了(&X)"), 2, [this](int) { close(); });

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* yearLabel = new QLabel(QStringLiteral("年"), this);
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("AdvComboBox1"));
  combo_->setAccessibleName(QStringLiteral("年"));
  combo_->setEditable(false);
  combo_->setMinimumWidth(160);
  yearLabel->setBuddy(combo_);
  auto* signLabel = new QLabel(QStringLiteral("干支"), this);
  signLabel->setObjectName(QStringLiteral("Label1"));
  sign_ = new SfEdit(this);
  sign_->setObjectName(QStringLiteral("Edit1"));
  sign_->SetLabel(QStringLiteral("えと"));
  sign_->setReadOnly(true);
  signLabel->setBuddy(sign_);
  top->addWidget(yearLabel);
  top->addWidget(combo_);
  top->addWidget(signLabel);
  top->addWidget(sign_, 1);
  layout->addLayout(top);

  auto* body = new QHBoxLayout;
  months_ = new QListWidget(this);
  months_->setObjectName(QStringLiteral("ListBox1"));
  months_->setAccessibleName(QStringLiteral("月"));
  for (int m = 1; m <= 12; ++m) months_->addItem(Q(MonthItemText(m)));
  months_->setMaximumWidth(120);
  grid_ = new SfGrid(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  grid_->setAccessibleName(QStringLiteral("こよみ"));
  grid_->SetColCount(kCalenderColumns);
  QStringList titles;
  for (const std::string& t : CalendarTitles()) titles << Q(t);
  grid_->SetTitles(titles);
  grid_->SetAlignmentHook([](int, int) { return Qt::AlignHCenter; });
  grid_->SetWidthStore(kCalenderGridName, kCalenderColumnKeys);
  grid_->SetStretchColumn(kCalenderColumns - 1);  // 選日 takes the spare width
  body->addWidget(months_);
  body->addWidget(grid_, 1);
  layout->addLayout(body, 1);
  setTabOrder(combo_, sign_);
  setTabOrder(sign_, months_);
  setTabOrder(months_, grid_);
  // All seven columns in sight at once, also at the larger zooms (a kept place
  // wins when it restores).
  if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size() * 3 / 4);
  setWindowState(windowState() | Qt::WindowMaximized);

  if (file.empty()) file = RedirectedProgramFile(kCalenderFileName);
  // With the error code a failed lookup doesn't throw and counts as a missing file.
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    try {
      // A throw from Read leaves file_ as it was constructed.
      file_ = CalendarFile::Read(file);
    } catch (const std::exception&) {
      missing_ = true;  // an unreadable file is as good as none
    }
  } else {
    missing_ = true;
  }

  // The signals are connected only after this fill, so selecting the first year and month here
  // speaks nothing.
  filling_ = true;
  for (const CalendarYear& y : file_.Years()) combo_->addItem(Q(YearItemText(y.year)));
  const DateNumber today = Today();
  // Without years nothing is selected: yearIndex_ stays -1 and month_ 0, the values the other
  // methods test for.
  if (!file_.Years().empty()) {
    const int index = YearIndexFor(file_.Years(), today / 10000);
    combo_->setCurrentIndex(index);
    // Dates are numbers of the form YYYYMMDD: 20110428 gives year 2011 above and month 4 here,
    // which is row 3 of the list. The month must be set before ShowYear, which shows month_.
    month_ = (today / 100) % 100;
    months_->setCurrentRow(month_ - 1);
    ShowYear(index);
  }
  filling_ = false;

  connect(combo_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) YearChosen();
  });
  connect(months_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) MonthChosen();
  });

  const Seti_r& s = SharedSettings();
  FinishBuilding();
  ApplyZoom(s.zoom);
  grid_->FitColumnWidths();
}

// Gives 0 while no year is shown, as with a missing file.
int TCalenderF::ShownYear() const {
  if (yearIndex_ < 0 || yearIndex_ >= static_cast<int>(file_.Years().size())) return 0;
  return file_.Years()[yearIndex_].year;
}

QWidget* TCalenderF::FirstControl() const { return combo_; }

void TCalenderF::Opened() {
  if (missing_) ShowMessage(this, "確認", kCalenderMissingMessage);
  // Runs after the constructor's FitColumnWidths, so kept widths have the last word.
  grid_->RestoreColumnWidths();
}

// The flag tells the opening text from the one FocusWords gives when the focus comes back to the
// combo.
std::string TCalenderF::OpeningText() { return YearEntryText(true, combo_->currentText().toStdString()); }

// index must be a valid place in file_.Years(), as it isn't checked here; the combo's items were
// added in the same order, so its index fits. The month stays: going from April 2011 to 2012 shows
// April 2012.
void TCalenderF::ShowYear(int index) {
  yearIndex_ = index;
  const CalendarYear& y = file_.Years()[index];
  sign_->setText(Q(y.sign));
  // Has to be replaced before ShowMonth, which picks the month's days out of it.
  yearDays_ = file_.DaysOf(y.year);
  ShowMonth(month_);
}

void TCalenderF::ShowMonth(int month) {
  month_ = month;
  rows_ = MonthDays(yearDays_, month);
  grid_->ClearNormalCells();
  // Row 0 holds the titles, so a month of 30 days needs 31 rows and rows_[0] stands in grid row 1.
  // An empty month keeps one blank row below the titles.
  grid_->SetRowCount(std::max<int>(2, static_cast<int>(rows_.size()) + 1));
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (int c = 0; c < kCalenderColumns; ++c) grid_->SetCellText(c, static_cast<int>(r) + 1, CalendarCell(rows_[r], c));
  }
  grid_->SetCurrentCell(0, 1);
}

void TCalenderF::YearChosen() {
  const int index = combo_->currentIndex();
  if (index < 0) return;
  // The grid is refilled only for another year, but the choice is spoken either way.
  if (index != yearIndex_) ShowYear(index);
  Speak(combo_->currentText().toStdString());
}

void TCalenderF::MonthChosen() {
  // No current row is -1, which makes month 0 and ends here.
  const int month = months_->currentRow() + 1;
  if (month < 1) return;
  if (month != month_ && yearIndex_ >= 0) ShowMonth(month);
  // Needed when no year is loaded: ShowMonth is skipped then, yet the chosen month is still
  // remembered and spoken.
  month_ = month;
  SpeakReader(MonthItemText(month));
}

WhereAmI TCalenderF::WhereAmIParts() const {
  WhereAmI parts = SfDialog::WhereAmIParts();
  if (month_ > 0) parts.view = combo_->currentText().toStdString() + " " + MonthItemText(month_);
  return parts;
}

// Gives an empty string for a control without words of its own here; AfterHelp then stays silent.
std::string TCalenderF::FocusWords(QWidget* control) const {
  if (control == combo_) return YearEntryText(false, combo_->currentText().toStdString());
  if (control == sign_) return SignEntryText(sign_->text().toStdString());
  if (control == months_) {
    const QListWidgetItem* item = months_->currentItem();
    return MonthEntryText(item ? item->text().toStdString() : std::string());
  }
  if (control == grid_) return GridEntryText(month_ > 0 ? MonthItemText(month_) : std::string());
  return {};
}

// The callers work out col, row and text from rows_ beforehand; row counts from 1, as in the grid.
void TCalenderF::MoveTo(int col, int row, const std::string& text) {
  if (rows_.empty()) return;  // a month without days has nothing to read
  grid_->SetCurrentCell(col, row);
  Announce(text);
}

bool TCalenderF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Elsewhere the keys are left alone, so the combo and the month list keep their own arrow keys.
  if (!grid_->hasFocus()) return false;
  const int row = grid_->Row();
  const int col = grid_->Col();
  // Also the grid row of the last day, since the first day is in row 1. In an empty month it is 0,
  // and MoveTo drops the move while the key still counts as handled.
  const int last = static_cast<int>(rows_.size());
  const bool ctrl = modifiers & Qt::ControlModifier;
  const GridDescription g = CalendarGrid(rows_);
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const GridMove m = GridUpDown(g, row, col, key == Qt::Key_Down);
      MoveTo(m.newCol, m.newRow, m.text);
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const GridMove m = GridLeftRight(g, row, col, key == Qt::Key_Right);
      MoveTo(m.newCol, m.newRow, m.text);
      return true;
    }
    case Qt::Key_Home:
      if (ctrl) {
        MoveTo(0, 1, CalendarCtrlHomeText(rows_));
      } else {
        MoveTo(0, row, CalendarHomeText(rows_, row));
      }
      return true;
    case Qt::Key_End:
      // In a month of 30 days Ctrl+End goes to column 6 of row 30; End alone stays in its row.
      if (ctrl) {
        MoveTo(kCalenderColumns - 1, last, CalendarEndText(rows_, last));
      } else {
        MoveTo(kCalenderColumns - 1, row, CalendarEndText(rows_, row));
      }
      return true;
    default:
      return false;
  }
}

void TCalenderF::AfterHelp() {
  QWidget* focused = focusWidget();
  // Tested before FocusWords, which would give the grid's entry text instead of the current row.
  if (focused == grid_) {
    Announce(CalendarRowText(rows_, grid_->Row()));
  } else if (const std::string text = FocusWords(focused); !text.empty()) {
    Announce(text);
  }
}

void TCalenderF::CopyClick() {
  // Only the month shown is copied, as rows_ holds nothing else.
  QApplication::clipboard()->setText(Q(CalendarCopyText(rows_)));
  Announce(kCalenderCopyWord);
}

void RunCalendar(QWidget* parent) {
  // The window lives only for this call, so each opening reads the file afresh.
  TCalenderF calendar(parent);
  calendar.ShowModal();
}

// Two failures are told apart: an exception while getting the file puts its reason in the message
// and ends the command, while a failed ShellOpen gives a message made from the file's path.
void EditMyCalendar(QWidget* parent) {
  std::filesystem::path file;
  try {
    file = EnsureMyCalendarFile(ProgramFolder());
  } catch (const std::exception& e) {
    ShowMessage(parent, "確認", MyCalendarNotMadeMessage(e.what()));
    return;
  }
  if (!ShellOpen(file.string())) ShowMessage(parent, "確認", MyCalendarNotOpenedMessage(file));
}

}  // namespace sf
