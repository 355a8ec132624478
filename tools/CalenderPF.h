#pragma once
// TCalenderF ("カレンダー", form name "CalenderF"): the almanac of Calender.txt
// one month at a time. Top: the year combo (AdvComboBox1, "2024年") and the
// year's sign (Edit1, read-only); left: the months (ListBox1); the month grid
// (Grid1) with the columns 日,曜,雑節,六曜,旧暦,干支,選日. Menu ファイル(&F):
// 現在表示中のデータをクリップボードにコピー(&C) (Tag 1), 終了(&X) (Tag 2).
// Choosing a year says it at once (Speak), choosing a month too (SpeakReader);
// every other move is announced. A missing file is told on opening and the
// window stays empty. Column widths live in GridSize.dat ("EtoCalender").
//
// Opener's side: RunCalendar(parent) (tools/calendar_commands.h).

#include <filesystem>
#include <string>
#include <vector>

#include "tools/calendar.h"
#include "ui/sf_dialog.h"

class QComboBox;
class QListWidget;

namespace sf {

class SfEdit;
class SfGrid;

class TCalenderF : public SfDialog {
  Q_OBJECT

 public:
  // file: Calender.txt to show; empty: the one in the program folder.
  explicit TCalenderF(QWidget* parent = nullptr, std::filesystem::path file = {});

  QComboBox* AdvComboBox1() const { return combo_; }
  SfEdit* Edit1() const { return sign_; }
  QListWidget* ListBox1() const { return months_; }
  SfGrid* Grid1() const { return grid_; }
  bool FileMissing() const { return missing_; }
  int ShownYear() const;
  int ShownMonth() const { return month_; }
  const std::vector<CalendarDay>& Rows() const { return rows_; }

  void CopyClick();

 protected:
  QWidget* FirstControl() const override;
  void Opened() override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;
  WhereAmI WhereAmIParts() const override;  // adds the year and month shown

 private:
  void YearChosen();
  void MonthChosen();
  void ShowYear(int index);
  void ShowMonth(int month);
  std::string FocusWords(QWidget* control) const override;
  void MoveTo(int col, int row, const std::string& text);

  CalendarFile file_;
  bool missing_ = false;
  int yearIndex_ = -1;
  int month_ = 0;
  std::vector<CalendarDay> yearDays_;
  std::vector<CalendarDay> rows_;
  bool filling_ = false;
  QComboBox* combo_ = nullptr;
  SfEdit* sign_ = nullptr;
  QListWidget* months_ = nullptr;
  SfGrid* grid_ = nullptr;
};

}  // namespace sf
