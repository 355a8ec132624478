#include "entry/GroupHenPF.h"

#include <QAction>
#include <QMenu>

#include "entry/InputPF.h"
#include "entry/SELECTPF.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Haset.ini 連続追加 / 設定 = "1" shows the continuous add.
bool ContinuousAddSwitchedOn() { return ReadIniString(HasetIniPath(), "連続追加", "設定", "0") == "1"; }

}  // namespace

TGroupHenF::TGroupHenF(CashBookDb& db, Catalogue& catalogue, QWidget* parent)
    : MasterListForm(QStringLiteral("GroupHenF"), parent), db_(db), catalogue_(catalogue) {
  settings_ = std::make_unique<GroupSettings>(db_, Dialog().settingsClass);
  SetCaption(settings_->Caption());

  using A = MasterColumn::Align;
  auto plain = [](const std::string& header) {
    GridColumn c(header);
    c.cellReading = [header](std::string_view v) { return header + " " + std::string(v); };
    c.rowReading = [header](std::string_view v) { return " " + header + "　" + std::string(v) + " "; };
    return c;
  };
  GridColumn number("", GridColumnKind::RowNumber);
  number.rowReading = [](std::string_view v) { return std::string(v) + " "; };
  GridColumn key("", GridColumnKind::AccessKey);
  key.rowReading = [](std::string_view v) { return " " + AccessKeyWord(v); };
  SetColumns({{"no", Label("no"), number, A::Right},
              {"group", Label("group"), plain(Label("group"))},
              {"key", Label("key"), key, A::Centre},
              {"jyotai", "状態", plain("状態"), A::Centre},
              {"", "", GridColumn(), A::Left, true}},
             "grouphen");
  SetLeaveQuestion(settings_->LeaveQuestion(), "破棄確認");

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), Q(settings_->FileMenuCaption()));
  AddCommand(file, QStringLiteral("Tuika"), QStringLiteral("追加(&A)       F2"), 1, &TGroupHenF::HensyuCon);
  AddCommand(file, QStringLiteral("Teisei"), QStringLiteral("訂正(&U)       F3"), 2, &TGroupHenF::HensyuCon);
  AddCommand(file, QStringLiteral("AccessKeyClear"), QStringLiteral("アクセスキークリア    DEL"), 5,
             &TGroupHenF::HensyuCon);
  AddCommand(file, QStringLiteral("Sakujyo"), QStringLiteral("削除(&D)"), 4, &TGroupHenF::HensyuCon,
             QKeySequence(QStringLiteral("Ctrl+D")));
  SetRegisterCommand(
      AddCommand(file, QStringLiteral("Touroku"), QStringLiteral("登録(&S)       F5"), 3, &TGroupHenF::HensyuCon));
  AddCommand(file, QStringLiteral("Syuryo"), Q(settings_->ExitCaption()), 10, &TGroupHenF::HensyuCon);
  AddCommand(file, QStringLiteral("renaddg"), QStringLiteral("グループ連続追加"), 0, &TGroupHenF::renaddgClick)
      ->setVisible(ContinuousAddSwitchedOn());
  QMenu* sort = AddMenu(QStringLiteral("SortMenu"), QStringLiteral("項目並び替え(&S)"));
  AddCommand(sort, QStringLiteral("sortg"), QStringLiteral("項目移動(&S)"), 1, &TGroupHenF::sortgClick);

  DataHyoji();
  FinishList();
}

TGroupHenF::~TGroupHenF() = default;

// --- filling --------------------------------------------------------------------------------

void TGroupHenF::DataHyoji() {
  const int count = settings_->RowCount();
  const int row = Row();
  const int col = Col();
  SetItemRows(count);
  if (count == 0) {
    // A class without any group row (a damaged table).
    SetCell(kNo, 1, "0");
    SetCell(kName, 1, "登録なし");
  }
  for (int i = 0; i < count; ++i) ShowRow(i);
  SetCursor(col, row);
  Grid1Click();
}

void TGroupHenF::ShowRow(int index) {
  const GroupRow& r = settings_->Rows()[static_cast<size_t>(index)];
  const int row = index + 1;
  SetCell(kNo, row, std::to_string(row));
  SetCell(kName, row, r.name);
  SetCell(kKey, row, r.key);
  SetCell(kState, row, RowStateText(r.state));
  SetCell(kGroupId, row, r.groupId >= 0 ? std::to_string(r.groupId) : "");
}

void TGroupHenF::Grid1Click() {
  const int index = Index();
  const bool any = settings_->RowCount() > 0;
  Command(QStringLiteral("Teisei"))->setEnabled(any);
  Command(QStringLiteral("Sakujyo"))->setEnabled(settings_->CanDelete(index));
  Command(QStringLiteral("Sakujyo"))->setText(Q(settings_->DeleteCaption(index)));
  Command(QStringLiteral("sortg"))->setEnabled(settings_->CanMove(index));
  Command(QStringLiteral("AccessKeyClear"))
      ->setEnabled(any && !settings_->Rows()[static_cast<size_t>(index)].key.empty());
}

void TGroupHenF::CurrentCellMoved(int, int) {
  if (settings_) Grid1Click();
}

std::string TGroupHenF::OpeningText() { return RowReading(Row(), 0, settings_->Caption() + " "); }

GridMove TGroupHenF::ReadingMove(int key, Qt::KeyboardModifiers modifiers) {
  GridMove move = MasterListForm::ReadingMove(key, modifiers);
  // Ctrl+Home names the row number of the first row without the column title.
  if (key == Qt::Key_Home && (modifiers & Qt::ControlModifier) && settings_->RowCount() > 0)
    move.text = std::string(kLeftEdgeWord) + CellText(kNo, 1);
  return move;
}

// --- commands -------------------------------------------------------------------------------

void TGroupHenF::HensyuCon(int tag) {
  switch (tag) {
    case 1: NameCon(true); break;
    case 2: NameCon(false); break;
    case 3: TourokuCon(); break;
    case 4: SakujyoCon(); break;
    case 5: AccessKeyClear(); break;
    case 10: close(); break;
  }
}

void TGroupHenF::NameCon(bool adding) {
  if (adding) {
    if (const std::string refusal = settings_->AddRefusal(); !refusal.empty()) {
      ShowMessage(this, "確認", refusal);
      return;
    }
  } else if (settings_->RowCount() == 0) {
    return;
  }
  const std::string initial = adding ? std::string() : settings_->Rows()[static_cast<size_t>(Index())].name;
  const std::optional<std::string> name =
      RunInputDialog(this, kGroupNameRequest, initial, settings_->NamePrompt(adding));
  if (name) {
    if (const std::string problem = MasterNameProblem(*name); !problem.empty()) {
      ShowMessage(this, "確認", problem);
    } else {
      if (adding) {
        const int index = settings_->Add(*name);
        AppendItemRow();
        ShowRow(index);
        SetCursor(kName, index + 1);
      } else {
        settings_->Rename(Index(), *name);
        ShowRow(Index());
        SetCursor(kName, Row());
      }
      SetUnsaved(true);
      Grid1Click();
    }
  }
  CloseInputMethod();
  Announce(RowReading(Row(), Col()));
}

void TGroupHenF::AccessKeyClear() {
  if (settings_->RowCount() == 0 || !settings_->ClearKey(Index())) return;
  ShowRow(Index());
  SetUnsaved(true);
  Command(QStringLiteral("AccessKeyClear"))->setEnabled(false);
  Announce("アクセスキークリア");
}

void TGroupHenF::SakujyoCon() {
  const int index = Index();
  if (!settings_->CanDelete(index)) return;
  const GroupSettings::DeleteAsk ask = settings_->AskDelete(db_, index);
  if (!ask.refusal.empty()) {
    ShowMessage(this, "確認", ask.refusal);
    return;
  }
  if (ShowMessage(this, "確認", ask.question, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  if (settings_->Delete(index) == ItemSettings::DeleteEffect::Removed) {
    RemoveItemRow(index + 1);
    for (int i = index; i < settings_->RowCount(); ++i) ShowRow(i);
  } else {
    ShowRow(index);
    SetUnsaved(true);
  }
  Grid1Click();
  Announce(RowReading(Row(), Col()));
}

void TGroupHenF::sortgClick() {
  const int index = Index();
  if (!settings_->CanMove(index)) return;
  const std::optional<std::string> answer = RunSelectList(
      this, std::string(kGroupMoveRequest) + std::to_string(settings_->ItemClass()), settings_->MoveHanded(index));
  int position = 0;
  if (answer) {
    try {
      position = std::stoi(*answer);
    } catch (const std::exception&) {
      position = 0;
    }
  }
  if (settings_->Move(index, position)) {
    for (int i = 0; i < settings_->RowCount(); ++i) ShowRow(i);
    SetUnsaved(true);
    Grid1Click();
  }
  Announce(RowReading(Row(), Col()));
}

void TGroupHenF::renaddgClick() {
  if (ShowMessage(this, "確認", settings_->ContinuousAddQuestion(), MsgButtons::YesNo) != MsgAnswer::Yes) return;
  if (settings_->ContinuousAdd() > 0) {
    DataHyoji();
    SetUnsaved(true);
  }
  Announce(RowReading(Row(), Col()));
}

void TGroupHenF::TourokuCon() {
  if (!Unsaved()) return;
  if (ShowMessage(this, "登録確認", settings_->RegisterQuestion(), MsgButtons::YesNo) != MsgAnswer::Yes) {
    Announce(RowReading(Row(), Col()));
    return;
  }
  std::string problem;
  try {
    problem = settings_->Register(db_, catalogue_);
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!problem.empty()) {
    // Nothing was written: the list and the register command stay as they were.
    ShowMessage(this, "確認", problem);
    Announce(RowReading(Row(), Col()));
    return;
  }
  CloseRegistered();
}

// --- keys -----------------------------------------------------------------------------------

bool TGroupHenF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (!Grid1()->hasFocus()) return false;
  const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const bool any = settings_->RowCount() > 0;
  auto run = [this](const char* name, int tag) {
    if (Command(QString::fromLatin1(name))->isEnabled()) Guarded([this, tag] { HensyuCon(tag); });
    return true;
  };
  switch (key) {
    case Qt::Key_F2: return run("Tuika", 1);
    case Qt::Key_F3: return run("Teisei", 2);
    case Qt::Key_F5: return run("Touroku", 3);
    case Qt::Key_Delete:
      if (any && !settings_->Rows()[static_cast<size_t>(Index())].key.empty() &&
          Command(QStringLiteral("AccessKeyClear"))->isEnabled())
        AccessKeyClear();
      return true;
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z && plain) {
    // Letters never search the grid: only the key column takes them.
    if (any && Col() == kKey) {
      const char letter = static_cast<char>('A' + (key - Qt::Key_A));
      settings_->SetKey(Index(), letter);
      ShowRow(Index());
      SetUnsaved(true);
      Command(QStringLiteral("AccessKeyClear"))->setEnabled(true);
      SpeakReader(std::string(1, letter));
    }
    return true;
  }
  return MasterListForm::WMKEYDOWN(key, modifiers);
}

// --- opening --------------------------------------------------------------------------------

void RunGroupSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass) {
  DialogRecords& d = Dialog();
  d.settingsClass = settingsClass;
  d.result.clear();
  TGroupHenF window(db, catalogue, parent);
  window.ShowModal();
}

}  // namespace sf
