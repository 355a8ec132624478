/*
 * Builds the window and the dialog that the UI tests drive, and records what reaches them. A key
 * goes to WMKEYDOWN before the grid acts on it; the hook stores the key and the row, then
 * announces the target cell worked out from Description(), while the grid moves its own cursor
 * afterwards. Menu commands arrive at their handlers by tag and are appended to menuClicks. Edits
 * to the first field set a flag that F5 clears and that decides whether closing asks. The dialog
 * logs the calls of its base class in order.
 */
#include "ui/tests/test_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "ui/control_voicing.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace sf::test {

TestWindow::TestWindow(QWidget* parent) : SfForm(QStringLiteral("TestF"), parent) {
  auto* layout = new QVBoxLayout(this);
  grid = new SfGrid(this);
  grid->setObjectName(QStringLiteral("Grid1"));
  grid->setAccessibleName(QStringLiteral("品目一覧"));
  grid->SetColCount(4);
  // Four columns are stored but three are shown: the last holds ids that Cell can still read,
  // while the cursor stops at column 2.
  grid->SetHiddenRightColumns(1);
  grid->SetRowCount(5);
  grid->SetTitles({QStringLiteral("No"), QStringLiteral("品目"), QStringLiteral("金額"), QStringLiteral("id")});
  const char* rows[][4] = {{"1", "食費", "1,200", "2001"},
                           {"2", "交通費", "", "2002"},
                           {"3", "給与", "250,000", "1001"},
                           {"合計", "", "251,200", ""}};
  // The texts go to row r + 1 because row 0 holds the titles, so the total line lands in row 4,
  // which the merge below relies on.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) grid->SetCellText(c, r + 1, rows[r][c]);
  grid->MergeCells(0, 4, 2, 1);
  grid->SetAlignmentHook([](int col, int row) -> Qt::Alignment {
    if (row == 0) return Qt::AlignHCenter;
    return col == 2 ? Qt::AlignRight : Qt::AlignLeft;
  });
  grid->SetWidthStore("testgrid", "no,hinmoku,kingaku");
  layout->addWidget(grid);

  auto* row = new QHBoxLayout;
  tekiyou = new SfEdit(this);
  tekiyou->setObjectName(QStringLiteral("Tekiyou"));
  tekiyou->SetLabel(QStringLiteral("摘要"));
  tekiyou->SetMaxBytes(8);
  password = new SfEdit(this);
  password->setObjectName(QStringLiteral("Password"));
  password->SetLabel(QStringLiteral("パスワード"));
  password->SetPasswordMode(true);
  row->addWidget(new QLabel(QStringLiteral("摘要"), this));
  row->addWidget(tekiyou);
  row->addWidget(password);
  layout->addLayout(row);
  memo = new SfMemo(this);
  memo->setObjectName(QStringLiteral("Memo"));
  memo->SetLabel(QStringLiteral("メモ"));
  memo->SetMaxBytes(10);
  layout->addWidget(memo);
  button = new QPushButton(QStringLiteral("登録(&S)"), this);
  button->setObjectName(QStringLiteral("Register"));
  layout->addWidget(button);
  setTabOrder(grid, tekiyou);
  setTabOrder(tekiyou, password);
  setTabOrder(password, memo);
  setTabOrder(memo, button);
  // textChanged also fires when a program calls setText, so a test that fills this field has to
  // reset dirty itself. The password and the memo leave the flag as it is.
  connect(tekiyou, &QLineEdit::textChanged, this, [this] { dirty = true; });

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  AddCommand(file, QStringLiteral("SaveItem"), QStringLiteral("保存(&S)"), 1, &TestWindow::FileClick,
             QKeySequence(QStringLiteral("Ctrl+S")));
  AddCommand(file, QStringLiteral("CloseItem"), QStringLiteral("終了(&X)"), 2, &TestWindow::FileClick);
  QMenu* view = AddMenu(QStringLiteral("ColorMenu"), QStringLiteral("表示色(&C)"));
  for (int tag = 1; tag <= 2; ++tag) {
    QAction* item = AddCommand(view, QStringLiteral("color%1").arg(tag),
                               tag == 1 ? QStringLiteral("白黒") : QStringLiteral("白黒反転"), tag,
                               &TestWindow::ColorClick);
    item->setCheckable(true);
    item->setChecked(tag == 2);
  }
  AddCommand(view, QStringLiteral("Unused"), QStringLiteral("未使用"), 9, [this](int tag) {
    menuClicks.emplace_back(QStringLiteral("Unused"), tag);
  })->setEnabled(false);
  SetCaption("テスト画面 - Saifuna2");
  resize(520, 420);
  grid->setFocus();
  grid->SetCurrentCell(0, 1);
}

// The row count includes the title row, hence firstDataRow 1. The cell reader holds a plain
// pointer to the grid, so a description must not be used after its window is gone.
GridDescription TestWindow::Description() const {
  GridDescription d;
  d.columns = {GridColumn("No", GridColumnKind::RowNumber), GridColumn("品目"), GridColumn("金額")};
  d.rowCount = grid->RowCount();
  d.firstDataRow = 1;
  const SfGrid* g = grid;
  d.cellText = [g](int col, int row) { return g->CellText(col, row); };
  return d;
}

void TestWindow::FormActivate() {
  Announce(Caption() + " " + ReadRow(Description(), grid->Row(), grid->Col()));
}

// Returning true ends the key here; false lets the grid or the focused control handle it. Grid
// moves are computed from the row and column before the move, so the text names the cell that the
// grid is about to enter.
bool TestWindow::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  keysSeen.push_back(key);
  rowAtKeyDown = grid->Row();
  if (key == Qt::Key_F5) {
    if (ShowMessage(this, "確認", "登録しますか", MsgButtons::YesNo) == MsgAnswer::Yes) {
      dirty = false;
      Announce("登録しました");
    }
    return true;
  }
  if (key == Qt::Key_F9) {
    const auto chosen = ChooseFile(this, "読み込み", ProgramFolder(), FileChooserMode::Open, {"csv"});
    Announce(chosen ? "選択 " + chosen->filename().string() : std::string("取消"));
    return true;
  }
  if (!grid->hasFocus()) return false;
  const GridDescription d = Description();
  GridMove move;
  switch (key) {
    case Qt::Key_Up:
      move = GridUpDown(d, grid->Row(), grid->Col(), false);
      break;
    case Qt::Key_Down:
      if (swallowDown) return true;
      move = GridUpDown(d, grid->Row(), grid->Col(), true);
      break;
    case Qt::Key_Left:
      move = GridLeftRight(d, grid->Row(), grid->Col(), false);
      break;
    case Qt::Key_Right:
      move = GridLeftRight(d, grid->Row(), grid->Col(), true);
      break;
    case Qt::Key_Home:
      // With Ctrl the target is the first data row, or below the last one: RowCount() - 1, which
      // is 4 for the five rows built here.
      move = GridHome(d, modifiers & Qt::ControlModifier ? 1 : grid->Row());
      break;
    case Qt::Key_End:
      move = GridEnd(d, modifiers & Qt::ControlModifier ? grid->RowCount() - 1 : grid->Row());
      break;
    default:
      return false;
  }
  Announce(move.text);
  return false;  // the grid moves its cursor itself
}

void TestWindow::FileClick(int tag) {
  menuClicks.emplace_back(QStringLiteral("FileMenu"), tag);
  if (tag == 1) Announce("保存しました");
  if (tag == 2) close();
}

// The tag must belong to a checkable item, 1 or 2 here, because the text of the chosen one is read
// at the end. Items that cannot be checked, such as the one with tag 9, are passed over.
void TestWindow::ColorClick(int tag) {
  menuClicks.emplace_back(QStringLiteral("ColorMenu"), tag);
  QAction* chosen = nullptr;
  for (QAction* a : Menu(QStringLiteral("ColorMenu"))->actions()) {
    if (!a->isCheckable()) continue;
    a->setChecked(Tag(a) == tag);
    if (Tag(a) == tag) chosen = a;
  }
  ApplyColourScheme(tag);
  Announce(CleanCaption(chosen->text()).toStdString());
}

bool TestWindow::FormCloseQuery() {
  if (!dirty) return true;
  return ShowMessage(this, "破棄確認", "編集中のデータを登録せずに終了しますか", MsgButtons::YesNo) == MsgAnswer::Yes;
}

// Focus voicing and caret speech are switched off so that the tests hear the words of the dialog
// skeleton alone. FinishBuilding comes last, when both fields exist and the name is filled in.
TestDialog::TestDialog(int keys, QWidget* parent) : SfDialog(QStringLiteral("TestDialogF"), parent) {
  SetStandardKeys(keys);
  SetAutoFocusVoicing(false);
  SetRemembersPlace(false);
  auto* layout = new QVBoxLayout(this);
  name = new SfEdit(this);
  name->setObjectName(QStringLiteral("Name"));
  name->SetLabel(QStringLiteral("名前"));
  name->SetCaretSpeech(false);
  layout->addWidget(name);
  secret = new SfEdit(this);
  secret->setObjectName(QStringLiteral("Secret"));
  secret->SetPasswordMode(true);
  layout->addWidget(secret);
  name->setText(QStringLiteral("山田"));
  FinishBuilding();
}

// The call is logged before the base class acts, so the entry is there however the dialog ends.
void TestDialog::Cancel() {
  calls.push_back("cancel");
  SfDialog::Cancel();
}

void TestDialog::AfterHelp() {
  calls.push_back("after help");
  Announce("ヘルプから戻りました");
}

}  // namespace sf::test

