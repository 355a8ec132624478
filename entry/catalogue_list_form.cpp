/*
 * Builds the common menus, columns and row handling of a list window whose names and access keys
 * live in a settings object. A command changes the settings object first, then redraws the touched
 * grid rows from it, marks the window unsaved and brings the commands into line with the cursor
 * row. The database is reached only through the register command, which passes it to the settings.
 * List indexes count from 0 while grid rows count from 1, so index 4 is grid row 5.
 */
#include "entry/catalogue_list_form.h"

#include <exception>

#include <QAction>
#include <QMenu>

#include "entry/InputPF.h"
#include "entry/group_settings.h"
#include "entry/item_settings.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"

namespace sf {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Registering items rewrites the entries of those whose group changed, which
// takes a while in a large cash book; a group list rewrites no entries.
std::string RegisterSettings(ItemSettings& settings, CashBookDb& db, Catalogue& catalogue, QWidget* window) {
  // The progress object lives on the stack, so it is gone as soon as Register returns.
  WindowPassProgress progress(window);
  return settings.Register(db, catalogue, &progress);
}
// Takes the window only to match the overload above, so the template can make one call for both
// settings types.
std::string RegisterSettings(GroupSettings& settings, CashBookDb& db, Catalogue& catalogue, QWidget*) {
  return settings.Register(db, catalogue);
}

}  // namespace

MasterColumn CatalogueNumberColumn() {
  GridColumn number("", GridColumnKind::RowNumber);
  number.rowReading = [](std::string_view v) { return std::string(v) + " "; };
  return {"no", Label("no"), number, MasterColumn::Align::Right};
}

MasterColumn CatalogueTextColumn(std::string key, std::string title) {
  GridColumn c(title);
  // The readings capture title by value because the column keeps the lambdas after this function
  // has returned.
  c.cellReading = [title](std::string_view v) { return title + " " + std::string(v); };
  c.rowReading = [title](std::string_view v) { return " " + title + "　" + std::string(v) + " "; };
  return {std::move(key), title, c};
}

MasterColumn CatalogueKeyColumn() {
  GridColumn key("", GridColumnKind::AccessKey);
  key.rowReading = [](std::string_view v) { return " " + AccessKeyWord(v); };
  return {"key", Label("key"), key, MasterColumn::Align::Centre};
}

MasterColumn CatalogueStateColumn() {
  MasterColumn state = CatalogueTextColumn("jyotai", "状態");
  state.align = MasterColumn::Align::Centre;
  return state;
}

// The settings pointer is moved into the member before the body runs, so the body must read
// settings_; the parameter is empty by then.
template <class ListSettings>
CatalogueListForm<ListSettings>::CatalogueListForm(const QString& formName, CashBookDb& db, Catalogue& catalogue,
                                                   std::unique_ptr<ListSettings> settings, QWidget* parent)
    : MasterListForm(formName, parent), db_(db), catalogue_(catalogue), settings_(std::move(settings)) {
  SetCaption(settings_->Caption());
}

template <class ListSettings>
CatalogueListForm<ListSettings>::~CatalogueListForm() = default;

template <class ListSettings>
void CatalogueListForm<ListSettings>::BuildCommands(CatalogueCommands commands) {
  // Kept as a member because the handlers read the request text, key column and cursor column long
  // after the menus are built.
  commands_ = std::move(commands);
  using Self = CatalogueListForm<ListSettings>;
  QMenu* file = AddMenu(QStringLiteral("FileMenu"), Q(commands_.fileMenu));
  BindKey(Qt::Key_F2, AddCommand(file, QStringLiteral("Tuika"), QStringLiteral("追加(&A)       F2"), 1,
                                 [this](int) { NameCon(true); }));
  // Grid1Click finds this command, Sakujyo and AccessKeyClear by these exact names; renaming one
  // here means renaming it there too.
  BindKey(Qt::Key_F3, AddCommand(file, QStringLiteral("Teisei"), QStringLiteral("訂正(&U)       F3"), 2,
                                 [this](int) { NameCon(false); }));
  BindKey(Qt::Key_Delete, AddCommand(file, QStringLiteral("AccessKeyClear"), Q(commands_.accessKeyClearCaption),
                                     commands_.accessKeyClearTag, &Self::AccessKeyClear));
  AddCommand(file, QStringLiteral("Sakujyo"), QStringLiteral("削除(&D)"), commands_.deleteTag, &Self::SakujyoCon,
             QKeySequence(QStringLiteral("Ctrl+D")));
  QAction* touroku = AddCommand(file, QStringLiteral("Touroku"), Q(commands_.registerCaption), 3, &Self::TourokuCon);
  BindKey(Qt::Key_F5, touroku);
  SetRegisterCommand(touroku);
  AddCommand(file, QStringLiteral("Syuryo"), Q(commands_.exitCaption), 10, [this](int) { close(); });
  QMenu* sort = AddMenu(QStringLiteral("SortMenu"), QStringLiteral("項目並び替え(&S)"));
  AddCommand(sort, Q(commands_.moveCommand), QStringLiteral("項目移動(&S)"), 1, [this](int) { MoveCon(); });
}

template <class ListSettings>
bool CatalogueListForm<ListSettings>::Plain(Qt::KeyboardModifiers modifiers) {
  // Shift is not tested, so Shift with a letter still counts as plain.
  return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// --- filling --------------------------------------------------------------------------------

template <class ListSettings>
void CatalogueListForm<ListSettings>::DataHyoji() {
  // The cursor is read before the grid is resized and refilled, so that it can be put back
  // afterwards.
  const int count = settings_->RowCount();
  const int row = Row();
  const int col = Col();
  SetItemRows(count);
  if (count == 0) ShowNoRows();
  for (int i = 0; i < count; ++i) ShowRow(i);
  SetCursor(col, row);
  Grid1Click();
}

template <class ListSettings>
bool CatalogueListForm<ListSettings>::CanDeleteRow(int) const {
  return settings_->RowCount() > 0;
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::Grid1Click() {
  // In an empty list this index has no row behind it. The test of any therefore comes before the
  // Rows() access, while DeleteCaption and CanDeleteRow are still called and must cope with such
  // an index.
  const int index = Index();
  const bool any = settings_->RowCount() > 0;
  Command(QStringLiteral("Teisei"))->setEnabled(any);
  Command(QStringLiteral("Sakujyo"))->setEnabled(CanDeleteRow(index));
  Command(QStringLiteral("Sakujyo"))->setText(Q(settings_->DeleteCaption(index)));
  Command(QStringLiteral("AccessKeyClear"))
      ->setEnabled(any && !settings_->Rows()[static_cast<size_t>(index)].key.empty());
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::CurrentCellMoved(int, int) {
  if (settings_) Grid1Click();
}

// --- commands -------------------------------------------------------------------------------

template <class ListSettings>
void CatalogueListForm<ListSettings>::NameCon(bool adding) {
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
      RunInputDialog(this, commands_.nameRequest, initial, settings_->NamePrompt(adding));
  // No value means the dialog gave no name; nothing changes then, but the input method is still
  // closed and the reading still spoken below.
  if (name) {
    if (const std::string problem = MasterNameProblem(*name); !problem.empty()) {
      ShowMessage(this, "確認", problem);
    } else {
      const int col = commands_.namedCursorCol >= 0 ? commands_.namedCursorCol : Col();
      if (adding) {
        // Add returns the new item's list index. The grid needs its extra row before ShowRow can
        // fill it, and the cursor then goes to index + 1.
        const int index = settings_->Add(*name);
        AppendItemRow();
        ShowRow(index);
        SetCursor(col, index + 1);
      } else {
        settings_->Rename(Index(), *name);
        ShowRow(Index());
        // A rename stays on its row, so the cursor moves only when the window names a fixed
        // column.
        if (commands_.namedCursorCol >= 0) SetCursor(col, Row());
      }
      SetUnsaved(true);
      Grid1Click();
    }
  }
  CloseInputMethod();
  Announce(NamedReading());
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::AccessKeyClear() {
  // The row count is tested first so that ClearKey never gets an index into an empty list. When it
  // returns false the list is not marked unsaved.
  if (settings_->RowCount() == 0 || !settings_->ClearKey(Index())) return;
  ShowRow(Index());
  SetUnsaved(true);
  Command(QStringLiteral("AccessKeyClear"))->setEnabled(false);
  Announce("アクセスキークリア");
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::SakujyoCon() {
  const int index = Index();
  if (!CanDeleteRow(index)) return;
  const typename ListSettings::DeleteAsk ask = AskDelete(index);
  if (!ask.refusal.empty()) {
    ShowMessage(this, "確認", ask.refusal);
    return;
  }
  if (ShowMessage(this, commands_.deleteQuestionCaption, ask.question, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  // Both settings types go through this comparison, so the result of GroupSettings::Delete must be
  // comparable with ItemSettings::DeleteEffect. Deleting index 2 with Removed takes out grid row 3
  // and redraws from index 2; any other effect keeps the row and redraws it alone.
  if (settings_->Delete(index) == ItemSettings::DeleteEffect::Removed) {
    RemoveItemRow(index + 1);
    // The rows below move up one place and are numbered anew.
    for (int i = index; i < settings_->RowCount(); ++i) ShowRow(i);
  } else {
    ShowRow(index);
  }
  SetUnsaved(true);
  Grid1Click();
  Announce(ChangedReading());
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::MoveChosen(int index, const std::optional<std::string>& answer) {
  // Zero stands for no usable answer: stoi throws on text without a leading number or on one too
  // large, and both end here as 0. Trailing text is ignored, so "3 abc" gives 3.
  int chosen = 0;
  if (answer) {
    try {
      chosen = std::stoi(*answer);
    } catch (const std::exception&) {
      chosen = 0;
    }
  }
  if (settings_->Move(index, chosen)) {
    // A move shifts the rows between the old and new place as well, so the whole list is redrawn.
    for (int i = 0; i < settings_->RowCount(); ++i) ShowRow(i);
    SetUnsaved(true);
    Grid1Click();
  }
  Announce(ChangedReading());
}

template <class ListSettings>
void CatalogueListForm<ListSettings>::TourokuCon() {
  if (!Unsaved()) return;
  if (const std::string refusal = RegisterRefusal(); !refusal.empty()) {
    ShowMessage(this, "確認", refusal);
    return;
  }
  // The work is handed over as a callback, so RegisterList decides whether and when it runs.
  RegisterList("登録確認", settings_->RegisterQuestion(),
               [this] { return RegisterSettings(*settings_, db_, catalogue_, this); });
}

// --- keys -----------------------------------------------------------------------------------

template <class ListSettings>
bool CatalogueListForm<ListSettings>::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Without focus on the grid the key is reported as unhandled, and the base class is not asked
  // either.
  if (!Grid1()->hasFocus()) return false;
  if (key >= Qt::Key_A && key <= Qt::Key_Z && Plain(modifiers)) {
    // Letters never search the grid: only the key column takes them.
    if (settings_->RowCount() > 0 && Col() == commands_.keyColumn) {
      // Qt's letter codes run consecutively and ignore Shift, so the key is always stored as a
      // capital: Key_C is 2 past Key_A and gives 'C'.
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

// The member bodies exist only in this source file, so another settings type needs its own line
// here or its window will not link.
template class CatalogueListForm<ItemSettings>;
template class CatalogueListForm<GroupSettings>;

}  // namespace sf
