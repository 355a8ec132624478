#include "entry/HinmokuSetPF.h"

#include <QAction>
#include <QMenu>

#include "entry/InputPF.h"
#include "entry/SELECTPF.h"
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

const char* NameKey(int settingsClass) {
  switch (settingsClass) {
    case 1: return "kari";
    case 2: return "kasi";
    default: return "kouza";
  }
}

// An id carrier: never reached, never read.
GridColumn HiddenColumn() { return GridColumn(); }

}  // namespace

THinmokuSetF::THinmokuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent)
    : MasterListForm(QStringLiteral("HinmokuSetF"), parent), db_(db), catalogue_(catalogue) {
  const int settingsClass = Dialog().settingsClass;
  settings_ = std::make_unique<ItemSettings>(db_, catalogue_, settingsClass);
  SetCaption(settings_->Caption());

  using A = MasterColumn::Align;
  // Name, group and state: alone "header value", in a row " header　value ".
  auto plain = [](const std::string& header) {
    GridColumn c(header);
    c.cellReading = [header](std::string_view v) { return header + " " + std::string(v); };
    c.rowReading = [header](std::string_view v) { return " " + header + "　" + std::string(v) + " "; };
    return c;
  };
  GridColumn number("", GridColumnKind::RowNumber);
  number.rowReading = [](std::string_view v) { return std::string(v) + " "; };
  const std::string shownHeader = Label("hyoji");
  GridColumn shown(shownHeader, GridColumnKind::Mark);
  shown.cellReading = [shownHeader](std::string_view v) { return shownHeader + " " + CheckWord(v); };
  shown.rowReading = [shownHeader](std::string_view v) { return "　" + shownHeader + "　" + CheckWord(v); };
  GridColumn key("", GridColumnKind::AccessKey);
  key.rowReading = [](std::string_view v) { return " " + AccessKeyWord(v); };
  const std::string nameKey = NameKey(settings_->SettingsClass());
  SetColumns({{"no", Label("no"), number, A::Right},
              {nameKey, Label(nameKey), plain(Label(nameKey))},
              {"group", Label("group"), plain(Label("group"))},
              {"hyoji", shownHeader, shown, A::Centre},
              {"key", Label("key"), key, A::Centre},
              {"jyotai", "状態", plain("状態"), A::Centre},
              {"id", "id", HiddenColumn(), A::Left, true},
              {"groupid", "groupid", HiddenColumn(), A::Left, true}},
             "hinmokuset");

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), Q(settings_->FileMenuCaption()));
  AddCommand(file, QStringLiteral("Tuika"), QStringLiteral("追加(&A)       F2"), 1, &THinmokuSetF::HensyuCon);
  AddCommand(file, QStringLiteral("Teisei"), QStringLiteral("訂正(&U)       F3"), 2, &THinmokuSetF::HensyuCon);
  AddCommand(file, QStringLiteral("AccessKeyClear"), QStringLiteral("アクセスキークリア     DEL"), 4,
             &THinmokuSetF::HensyuCon);
  AddCommand(file, QStringLiteral("Sakujyo"), QStringLiteral("削除(&D)"), 5, &THinmokuSetF::HensyuCon,
             QKeySequence(QStringLiteral("Ctrl+D")));
  SetRegisterCommand(
      AddCommand(file, QStringLiteral("Touroku"), QStringLiteral("登録(&S)        F5"), 3, &THinmokuSetF::HensyuCon));
  AddCommand(file, QStringLiteral("Syuryo"), Q(settings_->ExitCaption()), 10, &THinmokuSetF::HensyuCon);
  QMenu* sort = AddMenu(QStringLiteral("SortMenu"), QStringLiteral("項目並び替え(&S)"));
  AddCommand(sort, QStringLiteral("S2"), QStringLiteral("項目移動(&S)"), 1, &THinmokuSetF::S2Click);

  DataSetHyoji();
  FinishList();
}

THinmokuSetF::~THinmokuSetF() = default;

std::string THinmokuSetF::Header(int col) const { return Columns()[static_cast<size_t>(col)].title; }

// --- filling --------------------------------------------------------------------------------

void THinmokuSetF::DataSetHyoji() {
  const int count = settings_->RowCount();
  const int row = Row();
  const int col = Col();
  SetItemRows(count);
  for (int i = 0; i < count; ++i) ShowRow(i);
  SetCursor(col, row);
  Grid1Click();
}

void THinmokuSetF::ShowRow(int index) {
  const ItemRow& r = settings_->Rows()[static_cast<size_t>(index)];
  const int row = index + 1;
  SetCell(kNo, row, std::to_string(row));
  SetCell(kName, row, r.name);
  SetCell(kGroup, row, r.groupName);
  SetCell(kShown, row, r.shown ? kShownMark : "");
  SetCell(kKey, row, r.key);
  SetCell(kState, row, RowStateText(r.state));
  SetCell(kId, row, r.id != 0 ? std::to_string(r.id) : "");
  SetCell(kGroupId, row, std::to_string(r.group));
}

void THinmokuSetF::Grid1Click() {
  const bool any = settings_->RowCount() > 0;
  Command(QStringLiteral("Teisei"))->setEnabled(any);
  Command(QStringLiteral("Sakujyo"))->setEnabled(any);
  Command(QStringLiteral("Sakujyo"))->setText(Q(settings_->DeleteCaption(Index())));
  Command(QStringLiteral("AccessKeyClear"))
      ->setEnabled(any && !settings_->Rows()[static_cast<size_t>(Index())].key.empty());
}

void THinmokuSetF::CurrentCellMoved(int, int) {
  if (settings_) Grid1Click();
}

std::string THinmokuSetF::OpeningText() { return RowReading(Row(), 0, settings_->OpeningPrefix()); }

// --- commands -------------------------------------------------------------------------------

void THinmokuSetF::HensyuCon(int tag) {
  switch (tag) {
    case 1: NameCon(true); break;
    case 2: NameCon(false); break;
    case 3: TourokuCon(); break;
    case 4: AccessKeyClear(); break;
    case 5: HinmokuSakujyoCon(); break;
    case 10: close(); break;
  }
}

void THinmokuSetF::NameCon(bool adding) {
  if (adding) {
    if (const std::string refusal = settings_->AddRefusal(); !refusal.empty()) {
      ShowMessage(this, "確認", refusal);
      return;
    }
  } else if (settings_->RowCount() == 0) {
    return;
  }
  const std::string initial = adding ? std::string() : settings_->Rows()[static_cast<size_t>(Index())].name;
  const std::optional<std::string> name = RunInputDialog(this, "hinmoku", initial, settings_->NamePrompt(adding));
  if (name) {
    if (const std::string problem = MasterNameProblem(*name); !problem.empty()) {
      ShowMessage(this, "確認", problem);
    } else if (adding) {
      const int index = settings_->Add(*name);
      AppendItemRow();
      ShowRow(index);
      SetCursor(Col(), index + 1);
      SetUnsaved(true);
    } else {
      settings_->Rename(Index(), *name);
      ShowRow(Index());
      SetUnsaved(true);
    }
    Grid1Click();
  }
  CloseInputMethod();
  Announce(RowReading(Row(), 0, settings_->OpeningPrefix()));
}

void THinmokuSetF::GroupCon() {
  const std::string text = settings_->StepGroup(Index(), Header(kGroup));
  if (text.empty()) return;
  ShowRow(Index());
  SetUnsaved(true);
  Announce(text);
}

void THinmokuSetF::ChkCon() {
  const std::string text = settings_->ToggleShown(Index(), Header(kShown));
  ShowRow(Index());
  SetUnsaved(true);
  Announce(text);
}

void THinmokuSetF::AccessKeyClear() {
  if (settings_->RowCount() == 0 || !settings_->ClearKey(Index())) return;
  ShowRow(Index());
  SetUnsaved(true);
  Command(QStringLiteral("AccessKeyClear"))->setEnabled(false);
  Announce("アクセスキークリア");
}

void THinmokuSetF::HinmokuSakujyoCon() {
  if (settings_->RowCount() == 0) return;
  const ItemSettings::DeleteAsk ask = settings_->AskDelete(db_, catalogue_, Index());
  if (!ask.refusal.empty()) {
    ShowMessage(this, "確認", ask.refusal);
    return;
  }
  if (ShowMessage(this, "削除確認", ask.question, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  const int index = Index();
  if (settings_->Delete(index) == ItemSettings::DeleteEffect::Removed) {
    RemoveItemRow(index + 1);
    // The rows below move up one place and are numbered anew.
    for (int i = index; i < settings_->RowCount(); ++i) ShowRow(i);
  } else {
    ShowRow(index);
  }
  SetUnsaved(true);
  Grid1Click();
  Announce(RowReading(Row(), 0));
}

void THinmokuSetF::S2Click() {
  if (settings_->RowCount() == 0) return;
  const int index = Index();
  const ItemSettings::MoveAsk ask = settings_->AskMove(index);
  if (!ask.refusal.empty()) {
    ShowMessage(this, "確認", ask.refusal);
    return;
  }
  const std::optional<std::string> answer = RunSelectList(this, kItemMoveRequest, ask.handed);
  int offset = 0;
  if (answer) {
    try {
      offset = std::stoi(*answer);
    } catch (const std::exception&) {
      offset = 0;
    }
  }
  if (settings_->Move(index, offset)) {
    for (int i = 0; i < settings_->RowCount(); ++i) ShowRow(i);
    SetUnsaved(true);
    Grid1Click();
  }
  Announce(RowReading(Row(), 0));
}

void THinmokuSetF::TourokuCon() {
  if (!Unsaved()) return;
  if (const std::string refusal = settings_->RegisterRefusal(); !refusal.empty()) {
    ShowMessage(this, "確認", refusal);
    return;
  }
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
  Dialog().result = "登録";
  CloseRegistered();
}

// --- keys -----------------------------------------------------------------------------------

bool THinmokuSetF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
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
    case Qt::Key_Space:
      if (plain && any && Col() == kGroup) GroupCon();
      if (plain && any && Col() == kShown) ChkCon();
      return plain;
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

std::string RunItemSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass) {
  DialogRecords& d = Dialog();
  d.settingsClass = settingsClass;
  d.result.clear();
  THinmokuSetF window(db, catalogue, parent);
  window.ShowModal();
  return d.result;
}

}  // namespace sf
