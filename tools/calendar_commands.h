#pragma once
// The ledger's doors to the calendar tools (menu カレンダー(&C)). The ledger
// re-announces its caption and current cell after each.

class QWidget;

namespace sf {

// えとカレンダー: the almanac window TCalenderF, modal.
void RunCalendar(QWidget* parent);
// マイカレンダー編集: mycalender.txt of the program folder (its name in any
// letter case), created with the explanatory template when missing, opened in
// the desktop's text editor. A file that cannot be made or opened is told.
void EditMyCalendar(QWidget* parent);

}  // namespace sf
