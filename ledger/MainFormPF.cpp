#include "ledger/MainFormPF.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

#include "entry/AddPF.h"
#include "files/SinkiFormAddPF.h"
#include "files/book_files.h"
#include "files/file_commands.h"
#include "online/online_commands.h"
#include "tools/calendar_commands.h"
#include "entry/GroupHenPF.h"
#include "entry/HinmokuSetPF.h"
#include "entry/InputPF.h"
#include "entry/KisyuKingakuSetPF.h"
#include "entry/MemoPF.h"
#include "entry/PasswordPF.h"
#include "reports/KikanPF.h"
#include "reports/Syukei1PF.h"
#include "reports/Syukei2PF.h"
#include "reports/Syukei4PF.h"
#include "reports/TyousyutuPF.h"
#include "reports/period_input.h"
#include "reports/plPrevFormPF.h"
#include "entry/SELECTPF.h"
#include "entry/TeigiPF.h"
#include "foundation/export_text.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "ui/export_question.h"
#include "ledger/ledger_export.h"
#include "speech/speech_service.h"
#include "tools/help_text.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr const char* kConfirm = "確認";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "１２" from 12: the month menu's full-width digits.
std::string FullWidthNumber(int n) {
  static const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string out;
  for (char c : std::to_string(n)) out += digits[c - '0'];
  return out;
}

// The input method the new-cash-book dialog opened is closed on the way back.
void InputMethodOff() {
  if (QInputMethod* im = QGuiApplication::inputMethod()) {
    im->reset();
    im->hide();
  }
  SetComposing(false);
}

// Left behind in the program folder by a version-up; removed at activation.
constexpr const char* kLeftoverFiles[] = {"sf2arc.cab", "qvdverup.exe"};

void DeleteLeftoverFiles() {
  for (const char* name : kLeftoverFiles) {
    std::error_code ec;  // a file that cannot be removed is left for the next start
    std::filesystem::remove(ProgramFolder() / name, ec);
  }
}

Qt::Alignment ToQt(CellAlign a) {
  switch (a) {
    case CellAlign::Left: return Qt::AlignLeft;
    case CellAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
  }
}

}  // namespace

TMainFormF::TMainFormF(QWidget* parent) : SfForm("MainFormF", parent) {
  SetStandardKeys(kNoStandardKeys);  // Esc does nothing here; F1 only while ready (KeyCommand)
  setWindowTitle(QString::fromUtf8(kProductTitle.data(), static_cast<int>(kProductTitle.size())));
  grid_ = new SfGrid(this);
  grid_->setObjectName("Grid1");
  grid_->setAccessibleName("出納帳");
  grid_->SetFixedCols(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);
  grid_->SetAlignmentHook([this](int col, int row) -> Qt::Alignment {
    if (!model_) return Qt::AlignHCenter;
    return ToQt(model_->Grid().Alignment(col, row));
  });
  connect(grid_, &SfGrid::CurrentCellChanged, this, [this](int col, int row) {
    if (movingCursor_ || !model_) return;
    model_->SetCursor(row, col);
    UpdateMenus();
  });
  BuildMenus();
  resize(900, 600);
}

TMainFormF::~TMainFormF() {
  model_.reset();
  db_.reset();
}

// --- Start-up -----------------------------------------------------------------------------

void TMainFormF::FormActivate() {
  ReapplyDisplay();
  if (!firstDone_) {
    if (!OpenFirstCashBook()) {
      close();
      return;
    }
    firstDone_ = true;
    const std::string out = model_->AnnounceLedger();
    Show(model_->RowReading(out));
  }
  SetComposing(false);
  ready_ = true;
  DeleteLeftoverFiles();
}

void TMainFormF::changeEvent(QEvent* event) {
  SfForm::changeEvent(event);
  // Coming back from another program or window: the colours and zoom may have
  // been changed meanwhile; the ledger itself is not reloaded.
  if (event->type() == QEvent::ActivationChange && firstDone_ && isActiveWindow()) {
    ReapplyDisplay();
    DeleteLeftoverFiles();
  }
}

void TMainFormF::ReapplyDisplay() {
  Seti_r& s = SharedSettings();
  const int scheme = ReadIniRange(HasetIniPath(), kKeyColourScheme, 1, 8);
  ::sf::ApplyColourScheme(s, scheme);
  if (ColourSchemeNumber() != scheme) ApplyColourScheme(scheme);
  MenuCheckCon("color", 8, scheme);
  const int zoom = ReadIniRange(HasetIniPath(), kKeyZoom, 1, 8);
  ::sf::ApplyZoom(s, zoom);
  MenuCheckCon("kakudai", 8, zoom);
  if (ZoomLevel() != zoom) {
    ApplyZoom(zoom);
    if (model_) GridSet();  // the column widths are kept per zoom level
  }
}

bool TMainFormF::OpenFirstCashBook() {
  Seti_r& s = SharedSettings();
  std::string list = ListSubfolders(DataFolder());
  if (list.empty()) {
    const MsgAnswer a = ShowMessage(this, "出納ファイル作成の確認",
                                    "出納ファイルがありませんので新規に作成しますか", MsgButtons::YesNo);
    if (a != MsgAnswer::Yes || !createFirst_ || !createFirst_(this)) return false;
    list = ListSubfolders(DataFolder());
    if (list.empty()) return false;
  }
  std::string name = ReadSetting(HasetIniPath(), kKeyCashBook);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_directory(CashBookFolder(name), ec)) {
    name = Field(list, 1);
    SaveSetting(HasetIniPath(), kKeyCashBook, name);  // told with the first announcement
  }
  DataRootLock::WaitUntilFree();  // another start may still be making the cash book chosen
  // A cash book whose data file went missing is not silently made anew; いいえ
  // has the focus, so that a hurried Enter loses nothing.
  if (CashBookDataMissing(name) &&
      ShowMessage(this, kConfirm, MissingDataQuestion(name), MsgButtons::YesNo, 1) != MsgAnswer::Yes)
    return false;
  std::string startPassword;
  try {
    // Rebuilding the sums or upgrading an older cash book may take seconds; the
    // window goes before a failure is told.
    WindowPassProgress progress(this);
    db_.emplace(OpenCashBook(name, TablePassword(), &progress));
    UpgradeCashBook(*db_, &progress);
    startPassword = KankyoRead(name);
  } catch (const std::exception& e) {
    // Nothing is written to a cash book that cannot be opened; the start ends.
    ShowMessage(this, kConfirm, "出納ファイル「" + name + "」を開けません\n" + e.what());
    return false;
  }
  calendar_.Load(ProgramFolder());
  s.startPassword = startPassword;
  // PaswordCon
  if (!startPassword.empty()) {
    if (!askPassword_) {
      ShowMessage(this, kConfirm, "起動パスワードを確かめる画面がありません");
      return false;
    }
    ready_ = false;
    const bool given = askPassword_(this, startPassword);
    ready_ = true;
    if (!given) return false;
  }
  StartLedger(Today());
  return true;
}

void TMainFormF::ReadBookSettings(const std::string& name) {
  Seti_r& s = SharedSettings();
  ReadHasetSettings(s);
  s.cashBookName = name;
  ReadCashBookSettings(s, DataSetIniPath(name));
  LoadLabels();
}

std::string TMainFormF::KankyoRead(const std::string& name) {
  ReadBookSettings(name);
  catalogue_.LoadGroups(*db_);
  catalogue_.LoadItems(*db_);
  // The cash-book row is no part of the catalogue; its name is the password.
  return ReadStartPassword(*db_);
}

void TMainFormF::StartLedger(DateNumber start) {
  Seti_r& s = SharedSettings();
  Command("I4")->setText(Q("現データ " + WithBackslash(ProgramFolder().string()) + "dat/ データ名 " + s.cashBookName));
  s.currentItem = 1;
  s.classIndex = 0;
  const Restriction r = LoadRestriction(DataSetIniPath(s.cashBookName));
  model_.emplace(*db_, catalogue_, SharedLabels(), s, r, calendar_);
  HinmokuMenuSet();
  KoumokuNameSet();
  MenuCheckCon("hyoji", 4, s.viewKind);
  MenuCheckCon("week", 7, s.weekStart);
  MenuCheckCon("SyukeiTuki", 12, s.firstMonth);
  MenuCheckCon("mycalender", 2, s.myCalendarTitle ? 1 : 2);
  MenuCheckCon("SyosaiYomi", 2, s.simpleReading ? 1 : 2);
  MenuCheckCon("NyuSykin", 2, s.entryKind);
  HyojiYosik();
  model_->Start(start);
  drawnRevision_ = -1;
  GridSet();
  DataMenuSakusei();
}

bool TMainFormF::LoadCashBook(const std::string& name) {
  const std::string previous = SharedSettings().cashBookName;
  const DateNumber start = model_ ? model_->Displayed().start : Today();
  std::optional<CashBookDb> fresh;
  Catalogue catalogue;
  std::string startPassword;
  try {
    WindowPassProgress progress(this);
    fresh.emplace(OpenCashBook(name, TablePassword(), &progress));
    UpgradeCashBook(*fresh, &progress);
    // A cash book opened in place of another (new, split, switch) starts a
    // new history: what was written to it before cannot be undone from here.
    ClearUndoJournal(*fresh);
    catalogue.Load(*fresh);
    startPassword = ReadStartPassword(*fresh);
  } catch (const std::exception& e) {
    // The cash book shown so far stays, and stays the one the next start opens.
    if (!previous.empty() && previous != name) MakeCurrentCashBook(previous);
    ShowMessage(this, kConfirm, "出納ファイル「" + name + "」を開けません\n" + e.what());
    return false;
  }
  model_.reset();
  db_ = std::move(fresh);  // the connection to the previous cash book closes here
  catalogue_ = std::move(catalogue);
  ReadBookSettings(name);
  SharedSettings().startPassword = startPassword;
  MakeCurrentCashBook(name);
  StartLedger(start);
  return true;
}

// --- Menus ----------------------------------------------------------------------------------

void TMainFormF::BuildMenus() {
  QMenu* f = AddMenu("FClick", "ファイル(&F)");
  AddCommand(f, "folderOpen", "出納ファイルフォルダを開く", 0, &TMainFormF::folderOpenClick);
  QMenu* save = AddMenu("textsaveg", "ファイル保存(&F)", f);
  AddCommand(save, "FS1", "CSVファイル(&C)", 1, &TMainFormF::textOutCkick);
  AddCommand(save, "FS2", "Textファイル(&T)", 2, &TMainFormF::textOutCkick);
  AddCommand(save, "HTML1", "HTMLファイル(&H)", 3, &TMainFormF::textOutCkick);
  save->menuAction()->setEnabled(false);  // UpdateMenus: only with entries
  AddCommand(f, "textfolderopen", "ファイル保存先フォルダを開く", 0, &TMainFormF::textfolderopenClick);
  AddCommand(f, "N2", "ファイル保存先フォルダ設定", 0, &TMainFormF::N2Click);
  AddCommand(f, "printg", "一覧表印刷(&P)", 7, &TMainFormF::printgClick, QKeySequence(Qt::CTRL | Qt::Key_P))
      ->setEnabled(false);  // UpdateMenus: only with entries
  // The cash-book files: after the ledger's own items, before the exit.
  f->addSeparator();
  AddCommand(f, "sinkiaddg", "出納ファイルの新規作成(&N)", 1, &TMainFormF::FClick, QKeySequence(Qt::CTRL | Qt::Key_N));
  AddCommand(f, "bunkatug", "出納ファイルの分割", 2, &TMainFormF::FClick);
  AddMenu("DataChange", "出納ファイルの切替(&O) ", f);  // DataMenuSakusei fills it
  QMenu* backup = AddMenu("BackupMenu", "バックアップ･復元･データ整理(&B)", f);
  AddCommand(backup, "K101", "ﾊﾞックアップ", 0, &TMainFormF::BackUpClick);
  AddCommand(backup, "autorestoreg", "自動バックアップから復元 (&A)", 1, &TMainFormF::RestoreClick);
  AddCommand(backup, "manualrestoreg", "手動バックアップから復元 (&M)", 2, &TMainFormF::RestoreClick);
  QMenu* other = AddMenu("InportMenu", "別のデータの取り込み(&I)", f);
  AddCommand(other, "ee1", "Saifuna１の出納ファイル取り込み", 4, &TMainFormF::ee1Click);
  f->addSeparator();
  AddCommand(f, "F10", "Saifunaの終了(&X)", 10, [this](int) { close(); });

  QMenu* e = AddMenu("E0", "データ編集(&E)");
  struct EditItem {
    const char* name;
    const char* caption;
    int tag;
    QKeySequence key;
  };
  const EditItem editItems[] = {
      {"addg", "データ追加(&A)        F2", 1, {}},
      {"teiseig", "データ訂正(&U)        F3", 2, {}},
      {"memoheng", "メモの編集(&M)          F3", 2, {}},
      {"eturang", "データ閲覧   Enter", 13, {}},
      {"memoenterg", "メモの閲覧(&H)           Enter  ", 13, {}},
      {"E1", "データ切り取り(&T)", 3, QKeySequence(Qt::CTRL | Qt::Key_X)},
      {"E2", "データコピー(&C)", 4, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"E3", "データ貼り付け(&P)", 5, QKeySequence(Qt::CTRL | Qt::Key_V)},
      {"E4", "データ削除(&D)", 6, QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"allselectg", "データ全選択(&S)", 7, QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"E6", "データ全選択解除(&K)", 8, {}},
      {"undog", "元に戻す(&Z)", 9, QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"redog", "やり直し(&R)", 10, QKeySequence(Qt::CTRL | Qt::Key_Y)},
  };
  for (const EditItem& item : editItems) {
    if (item.tag == 9) e->addSeparator();
    QAction* a = AddCommand(e, item.name, item.caption, item.tag, &TMainFormF::HenCon, item.key);
    a->setEnabled(false);  // UpdateMenus decides once a cash book is open
  }

  QMenu* j = AddMenu("J0", "日付操作(&J)");
  for (int k = 1; k <= 3; ++k) AddCommand(j, QString("Junp%1").arg(k), "", k, &TMainFormF::HizukeJunpCon);
  for (int k = 1; k <= 6; ++k) AddCommand(j, QString("J%1").arg(k), "", k, &TMainFormF::JClick);

  QMenu* v = AddMenu("HyojiMenu", "表示(&V)");
  // A submenu of checkable settings: item k (from 1) has the Tag k, and choosing
  // it shows what the model's setter answers.
  using Setter = std::function<LedgerOutcome(LedgerModel&, int tag)>;
  auto group = [&](const QString& menuName, const QString& caption, const Setter& set,
                   const QString& prefix, const std::vector<std::string>& captions) {
    QMenu* m = AddMenu(menuName, caption, v);
    for (size_t k = 0; k < captions.size(); ++k) {
      QAction* a = AddCommand(m, prefix + QString::number(k + 1), Q(captions[k]), static_cast<int>(k + 1),
                              [this, set](int tag) { Show(set(*model_, tag)); });
      a->setCheckable(true);
    }
  };
  group("hyojiMenu", "表示形式(&T)        Ctrl+F1", &LedgerModel::ChangeView, "hyoji",
        {"日間 表示(&D)", "週間 表示(&W)", "月間 表示(&M)", "年間 表示(&Y)"});
  group("colorMenu", "表示色変更(&C)", &LedgerModel::SetColourScheme, "color",
        {"白黒", "白黒反転", "黒黄", "黒黄反転", "黒緑", "黒緑反転", "青黄", "青黄反転"});
  group("kakudaiMenu", "拡大率切替(&K)          F6", &LedgerModel::SetZoom, "kakudai",
        {"(&0) 通常画面", "(&1) 拡大1", "(&2) 拡大2", "(&3) 拡大3", "(&4) 拡大4", "(&5) 拡大5",
         "(&6) 拡大6", "(&7) 拡大7"});
  group("weekMenu", "週間表示の基準曜日(&W)", &LedgerModel::SetWeekStart, "week",
        {"日曜日(&S)", "月曜日(&M)", "火曜日(&T)", "水曜日(&W)", "木曜日(&H)", "金曜日(&F)", "土曜日(&S)"});
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) months.push_back(FullWidthNumber(m) + "月");
  group("SyukeiTukiMenu", "年間・集計表示の基準月(&C)", &LedgerModel::SetFirstMonth, "SyukeiTuki", months);
  group("mycalenderMenu", "マイカレンダーをタイトル表示(&T)",
        [](LedgerModel& m, int tag) { return m.SetMyCalendarTitle(tag == 1); }, "mycalender",
        {"表示する", "表示しない"});
  group("SyosaiYomiMenu", "データ簡易読み(&Y)",
        [](LedgerModel& m, int tag) { return m.SetSimpleReading(tag == 1); }, "SyosaiYomi",
        {"する", "しない"});
  group("NyuSykinHen", "追加時入出金設定", &LedgerModel::SetEntryKind, "NyuSykin", {"入金", "出金"});
  group("KikanSeigenMenu", "期間設定の有効無効切替", &LedgerModel::SetRestrictionMode, "KikanSeigen",
        {"期間設定有効", "期間設定無効"});

  QMenu* items = AddMenu("himouhyojiG", "品目別切替(&I)");
  AddMenu("HH1", "現金・口座切替(&A)", items);
  AddMenu("nukkinhinmokug", "入金品目", items);
  AddMenu("sukkinhinmokug", "出金品目", items);

  // The reports; the captions that hold labels are set by KoumokuNameSet, the
  // one account's totals by UpdateMenus.
  QMenu* reports = AddMenu("SyukeiMenu", "集計(&C)");
  QMenu* statement = AddMenu("Syukei1", "入金出金 計算書 ", reports);
  const char* const statementKinds[] = {"期間指定集計", "日間集計", "週間集計", "月間集計", "年間集計"};
  for (int k = 0; k < 5; ++k)
    AddCommand(statement, QString("Syusi1_%1").arg(k), statementKinds[k], k, &TMainFormF::SyusiClick);
  QMenu* tables = AddMenu("Syukei2", "入金・出金品目 一覧表", reports);
  for (int k = 0; k < 6; ++k)
    AddCommand(tables, QString("Syukei2_%1%2").arg(k / 3 + 1).arg(QChar('A' + k % 3)), "", k + 1,
               &TMainFormF::Syukei2_Click);
  const char* const totalsKinds[] = {"週の日別集計", "月の日別集計", "年の月別集計", "年の月の日別集計"};
  QMenu* allAccounts = AddMenu("Syukei3g", "現金・口座総合集計", reports);
  QMenu* oneAccount = AddMenu("Syukei4g", "現金 集計 ", reports);
  for (int k = 0; k < 4; ++k) {
    AddCommand(allAccounts, QString("Syukei3_%1").arg(k + 1), totalsKinds[k], k + 1, &TMainFormF::Syukei3_Click);
    AddCommand(oneAccount, QString("Syukei4_%1").arg(k + 1), totalsKinds[k], k + 1,
               &TMainFormF::HinmokuSyukeiClick);
  }

  reports->addSeparator();
  AddCommand(reports, "tuusyutug", "抽出(&E)             F5", 0, &TMainFormF::TyusyutuClick);

  QMenu* settings = AddMenu("K0", "設定(&S)");
  // The captions that hold labels are set by KoumokuNameSet.
  AddCommand(settings, "KozaSet", "口座設定(&A)", 0, &TMainFormF::HinmokuSetClick);
  QMenu* itemSettings = AddMenu("HinmokuSetHen", "品目設定(&I)", settings);
  AddCommand(itemSettings, "HinmokuSet1", "入金品目設定", 1, &TMainFormF::HinmokuSetClick);
  AddCommand(itemSettings, "HinmokuSet2", "出金品目設定", 2, &TMainFormF::HinmokuSetClick);
  QMenu* groupSettings = AddMenu("groupsetg", "グループ設定(&G)", settings);
  AddCommand(groupSettings, "N8", "口座グループ", 1, &TMainFormF::BunruiSetClick);
  AddCommand(groupSettings, "N9", "入金品目グループ", 2, &TMainFormF::BunruiSetClick);
  AddCommand(groupSettings, "N10", "出金品目グループ", 3, &TMainFormF::BunruiSetClick);
  AddCommand(settings, "kisyukingakusetg", "期首金額設定(&B)", 0, &TMainFormF::KisyuKingakuClick);
  AddCommand(settings, "teigig", "定義設定(&D)", 0, &TMainFormF::teigigClick);
  AddCommand(settings, "K9", "起動パスワード設定(&P)", 9, &TMainFormF::KidoPaswordSetClick);
  AddCommand(settings, "K5", "単語編集", 5, &TMainFormF::K5Click);

  QMenu* info = AddMenu("InfoMenu", "ヘルプ(&H)");
  AddCommand(info, "I6", "ヘルプを開く(&H)      F1", 6, &TMainFormF::OpenHelpCon);
  AddCommand(info, "I7", "ヘルプテキストファイルを開く(&M)", 7,
             [](int) { ShellOpen(HelpFilePath().string()); });
  QMenu* online = AddMenu("OnlineMenu", kOnlineMenuCaption, info);
  for (const OnlineMenuItem& item : kOnlineMenuItems)
    AddCommand(online, item.name, item.caption, item.tag, &TMainFormF::OnLineClick)->setVisible(item.visible);
  QMenu* calendar = AddMenu("CalenderMenu", "カレンダー(&C)", info);
  AddCommand(calendar, "N1", "えとカレンダー(&C)", 1, &TMainFormF::CalenderClick);
  AddCommand(calendar, "N14", "マイカレンダー編集(&E)", 2, &TMainFormF::CalenderClick);
  // Before the items that are only read, where no key path of the menu changes.
  AddWhereAmICommand(info);
  // Shown for reading: where the data lives and which version this is.
  AddInfoItem(info, "I4", "現データ", 4);
  AddInfoItem(info, "Verinfo",
              QString("ﾊﾞｰｼﾞｮﾝ %1 2011年10月5日").arg(SharedSettings().programVersion / 1000.0, 0, 'f', 3), 0);
}

void TMainFormF::HinmokuMenuSet() {
  static const char* const menus[3] = {"HH1", "nukkinhinmokug", "sukkinhinmokug"};
  static const char* const prefixes[3] = {"kouza", "NH", "SH"};
  for (int c = 0; c < 3; ++c) {
    QMenu* m = Menu(menus[c]);
    for (QAction* a : m->actions()) {
      m->removeAction(a);
      a->deleteLater();
    }
    itemTable_[c].clear();
    int position = 0;
    for (const KamokuType& item : catalogue_.Items()) {
      if (item.bun != c + 1) continue;
      QAction* a = AddCommand(m, QString("%1%2").arg(prefixes[c]).arg(position + 1),
                              Q(item.key + " " + item.name), position,
                              [this, c](int tag) { SwitchItemCon(c, tag); });
      a->setCheckable(true);
      a->setChecked(item.id == SharedSettings().currentItem);
      itemTable_[c].push_back(item.id);
      ++position;
    }
  }
  // The income and expense submenus are checked when the current item is theirs.
  for (int c = 1; c < 3; ++c) {
    QAction* a = Menu(menus[c])->menuAction();
    a->setCheckable(true);
    a->setChecked(SharedSettings().classIndex == c);
  }
}

void TMainFormF::KoumokuNameSet() {
  const std::string k = Label("kouza"), h = Label("hinmoku"), r = Label("kari"), s = Label("kasi");
  Menu("HH1")->setTitle(Q("現金・" + k + "切替(&A)"));
  Menu("himouhyojiG")->setTitle(Q(h + "別切替(&I)"));
  Menu("nukkinhinmokug")->setTitle(Q(r + h));
  Menu("sukkinhinmokug")->setTitle(Q(s + h));
  Menu("NyuSykinHen")->setTitle(Q("追加時" + r + s + "設定"));
  Command("NyuSykin1")->setText(Q(r));
  Command("NyuSykin2")->setText(Q(s));
  const std::string g = Label("group");
  Command("KozaSet")->setText(Q(k + "設定(&A)"));
  Menu("HinmokuSetHen")->setTitle(Q(h + "設定(&I)"));
  Command("HinmokuSet1")->setText(Q(r + h + "設定"));
  Command("HinmokuSet2")->setText(Q(s + h + "設定"));
  Menu("groupsetg")->setTitle(Q(g + "設定(&G)"));
  Command("N8")->setText(Q(k + g));
  Command("N9")->setText(Q(r + h + g));
  Command("N10")->setText(Q(s + h + g));
  Menu("Syukei1")->setTitle(Q(r + s + " 計算書 "));
  Menu("Syukei2")->setTitle(Q(r + "・" + s + h + " 一覧表"));
  const char* const spans[] = {" 週間 一覧表", " 月間 一覧表", " 年間 一覧表"};
  for (int i = 0; i < 3; ++i) {
    Command(QString("Syukei2_1%1").arg(QChar('A' + i)))->setText(Q(r + h + spans[i]));
    Command(QString("Syukei2_2%1").arg(QChar('A' + i)))->setText(Q(s + h + spans[i]));
  }
  Menu("Syukei3g")->setTitle(Q("現金・" + k + "総合集計"));
}

void TMainFormF::HyojiYosik() {
  const DateMenuCaptions c = DateMenuCaptionsFor(SharedSettings().viewKind);
  Command("Junp1")->setText(Q(c.junp1));
  Command("Junp1")->setVisible(!c.junp1.empty());
  Command("Junp2")->setText(Q(c.junp2));
  Command("Junp3")->setText(Q(c.junp3));
  for (int k = 0; k < 6; ++k) {
    QAction* a = Command(QString("J%1").arg(k + 1));
    a->setText(Q(c.j[k]));
    a->setVisible(!c.j[k].empty());
  }
}

void TMainFormF::MenuCheckCon(const QString& prefix, int count, int n) {
  for (int k = 1; k <= count; ++k) {
    if (QAction* a = Command(prefix + QString::number(k))) a->setChecked(k == n);
  }
}

void TMainFormF::UpdateMenus() {
  if (!model_) return;
  const LedgerMenuState m = model_->MenuState(ClipboardCount());
  // A disabled menu leaves its items' shortcuts working: the items that have
  // one follow the menu themselves.
  const bool edit = m.editMenu;
  Menu("E0")->setEnabled(edit);
  Command("addg")->setEnabled(edit && m.add);
  Command("teiseig")->setEnabled(edit && m.correct);
  Command("memoheng")->setEnabled(m.memoEdit);
  Command("memoenterg")->setEnabled(m.memoEdit);
  for (const char* name : {"E1", "E2", "E4", "E6"}) Command(name)->setEnabled(edit && m.marked);
  Command("E3")->setEnabled(edit && m.paste);
  Command("allselectg")->setEnabled(edit && m.selectAll);
  // Always: with nothing to undo or redo they say so.
  Command("undog")->setEnabled(true);
  Command("redog")->setEnabled(true);
  Menu("textsaveg")->menuAction()->setEnabled(m.hasEntries);
  // The one account's totals: only while the ledger shows an account.
  const int item = SharedSettings().currentItem;
  Menu("Syukei4g")->setTitle(Q(catalogue_.ItemName(item) + " 集計 "));
  Menu("Syukei4g")->menuAction()->setEnabled(item <= 1000);
  Command("printg")->setEnabled(m.hasEntries);
}

void TMainFormF::RunCommand(const CommandHandler& handler, int tag, QAction* item) {
  // Until a cash book is open only the exit command does anything.
  if (!model_ && item != Command("F10")) return;
  try {
    handler(tag);
  } catch (const std::exception& e) {
    CommandFailed(e);
  }
}

void TMainFormF::CommandFailed(const std::exception& e) {
  // Whatever a command met that nothing below caught ends the command, never
  // the program; the cash book's own writes roll back by themselves.
  ready_ = true;
  ShowMessage(this, kConfirm, CommandFailedText(e.what()));
}

void TMainFormF::JClick(int tag) {
  LedgerOutcome out;
  switch (tag) {
    case 1: out = model_->PageStep(false, false); break;
    case 2: out = model_->PageStep(true, false); break;
    case 3: out = model_->PageStep(false, true); break;
    case 4: out = model_->PageStep(true, true); break;
    case 5: out = model_->EntryDateMove(false); break;
    case 6: out = model_->EntryDateMove(true); break;
  }
  Show(out);
}

void TMainFormF::SwitchItemCon(int classIndex, int position) {
  LedgerOutcome out;
  if (position >= 0 && position < static_cast<int>(itemTable_[classIndex].size())) {
    out = model_->SwitchItem(classIndex, itemTable_[classIndex][position]);
    HinmokuMenuSet();
  }
  Show(out);
}

void TMainFormF::HizukeJunpCon(int kind) {
  LedgerOutcome out;
  if (kind == 1 || kind == 2) {
    ready_ = false;
    const std::optional<std::string> answer =
        RunInputDialog(this, kind == 1 ? kDayOffsetRequest : kDateJumpRequest,
                       std::to_string(model_->Displayed().start));
    ready_ = true;
    if (!answer) return;  // cancelled: nothing changes and nothing is said
    // The dialog answers a date number; anything else is no date to go to.
    DateNumber target = 0;
    if (!answer->empty() && answer->size() <= 8 &&
        answer->find_first_not_of("0123456789") == std::string::npos)
      target = static_cast<DateNumber>(std::stol(*answer));
    out = model_->JumpTo(target);
  } else {
    out = model_->BackToToday(Today());
  }
  Show(out);
}

void TMainFormF::OpenHelpCon() {
  ready_ = false;
  HelpKey();
}

void TMainFormF::AfterHelp() {
  ready_ = true;
  Show(model_->RowReading(GridYmiage(model_->Grid(), LedgerReadingContext{model_->ItemName(), ReaderAvailable(),
                                                                         SharedSettings().simpleReading},
                                    "", model_->Row(), 0)));
}

// The ledger list in the print preview: the title the item's name + 一覧表, the
// second line the period.
void TMainFormF::printgClick() {
  ready_ = false;
  const LedgerGrid& grid = model_->Grid();
  const std::string title =
      LedgerExportTitle(model_->ItemName()) + ",期間 " + LedgerPeriodText(grid.viewKind, model_->Displayed());
  RunLedgerPreview(this, LedgerPrintFromGrid(grid, title, Today()));
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::folderOpenClick() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(DataFolder().string())));
  Show(model_->RowReading(GridYmiage(model_->Grid(), LedgerReadingContext{model_->ItemName(), ReaderAvailable(),
                                                                         SharedSettings().simpleReading},
                                    model_->Caption(), model_->Row(), 0)));
}

// --- Cash-book files ------------------------------------------------------------------------

void TMainFormF::FClick(int tag) {
  ready_ = false;
  bool made = false;
  if (tag == 1) {
    made = RunNewCashBookDialog(this, *db_);
  } else {
    // The split date is the first day of the period shown (in day view the day).
    made = RunSplitDialog(this, *db_, model_->Displayed().start);
  }
  // The dialog made the new cash book current; the ledger opens it.
  if (made) LoadCashBook(SharedSettings().cashBookName);
  ready_ = true;
  InputMethodOff();
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::DataMenuSakusei() {
  QMenu* m = Menu("DataChange");
  for (QAction* a : m->actions()) {
    m->removeAction(a);
    a->deleteLater();
  }
  dataMenuNames_ = CashBookNames();
  int current = 0;
  for (size_t k = 0; k < dataMenuNames_.size(); ++k) {
    const int n = static_cast<int>(k + 1);
    QString caption = Q(dataMenuNames_[k]);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a name, not an access key
    QAction* a = AddCommand(m, QString("DataMenu%1").arg(n), caption, n, &TMainFormF::DataHenkoClick);
    a->setCheckable(true);
    if (dataMenuNames_[k] == SharedSettings().cashBookName) current = n;
  }
  MenuCheckCon("DataMenu", static_cast<int>(dataMenuNames_.size()), current);
}

void TMainFormF::DataHenkoClick(int n) {
  if (n < 1 || n > static_cast<int>(dataMenuNames_.size())) return;
  const std::string name = dataMenuNames_[n - 1];
  Seti_r& s = SharedSettings();
  if (name != s.cashBookName) {
    ready_ = false;
    std::string password;
    bool open = true;
    try {
      password = ReadStartPassword(CashBookFolder(name));
    } catch (const std::exception& e) {
      ShowMessage(this, kConfirm, "出納ファイル「" + name + "」を開けません\n" + e.what());
      open = false;
    }
    if (open && !password.empty()) {
      // The password dialog checks against the start password in the settings:
      // the chosen cash book's while it asks, the current one's again if refused.
      const std::string mine = s.startPassword;
      s.startPassword = password;
      open = askPassword_ && askPassword_(this, password);
      s.startPassword = mine;
    }
    if (open) LoadCashBook(name);
    ready_ = true;
  }
  // The check stays on the cash book shown, whichever was chosen.
  DataMenuSakusei();
  InputMethodOff();
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::OnLineClick(int tag) {
  ready_ = false;
  const bool closing = sf::OnLineClick(this, tag);
  ready_ = true;
  if (closing) {
    // The version-up program just started replaces the program's files.
    close();
    return;
  }
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::CalenderClick(int tag) {
  ready_ = false;
  if (tag == 1) RunCalendar(this);
  else EditMyCalendar(this);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::BackUpClick() {
  ready_ = false;
  RunBackup(this);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::RestoreClick(int tag) {
  ready_ = false;
  const bool restored = RunRestore(this, tag);
  ready_ = true;
  if (restored) {
    // The restored data is not backed up at closing; Haset.ini keeps the setting.
    SharedSettings().autoBackup = false;
    close();
    return;
  }
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::ee1Click() {
  ready_ = false;
  const bool imported = RunImportV1(this);
  ready_ = true;
  if (imported) {
    // Undo stops at an import, as at a split, a restore and a switch.
    try {
      ClearUndoJournal(*db_);
    } catch (const std::exception& e) {
      ShowMessage(this, kConfirm, CommandFailedText(e.what()));
    }
    close();
    return;
  }
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::closeEvent(QCloseEvent* event) {
  // Only once a cash book was opened: a start that ended early has nothing new.
  if (firstDone_ && SharedSettings().autoBackup) AutoBackupAtClose();
  SfForm::closeEvent(event);
}

// --- Export -------------------------------------------------------------------------------

void TMainFormF::textOutCkick(int tag) {
  std::error_code ec;
  if (!std::filesystem::is_directory(SharedSettings().exportFolder, ec)) {
    ShowMessage(this, kConfirm, kNoExportFolderMessage);
    Show(model_->RowReading(model_->AnnounceLedger()));
    return;
  }
  TextOutCon(ExportKindOfTag(tag));
}

void TMainFormF::TextOutCon(ExportKind kind) {
  ready_ = false;
  std::string said;
  std::optional<std::filesystem::path> file;
  try {
    file = AskExportFile(this, kind);
    if (file) {
      if (kind == ExportKind::Html)
        WriteHtmlExportFile(*file, LedgerExportDocument(model_->Grid(), SharedLabels(), model_->ItemName(),
                                                        model_->Displayed()));
      else
        WriteExportFile(*file, LedgerExportLines(model_->Grid(), SharedLabels(), kind, model_->Displayed().start));
      // Heard before the ledger: the file is there.
      said = kExportDoneText;
    }
  } catch (const std::exception& e) {
    ShowMessage(this, kConfirm, file ? ExportFailedMessage(file->string(), e.what()) : std::string(e.what()));
  }
  ready_ = true;
  Show(model_->RowReading(said + model_->AnnounceLedger()));
}

void TMainFormF::textfolderopenClick() {
  const std::string folder = SharedSettings().exportFolder;
  std::error_code ec;
  // A folder that is not there is not handed to the opener.
  if (!std::filesystem::is_directory(folder, ec)) ShowMessage(this, kConfirm, kExportFolderMissingMessage);
  else if (!ShellOpen(folder)) ShowMessage(this, kConfirm, ExportFolderNotOpenedMessage(folder));
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::N2Click() {
  ready_ = false;
  // A folder that is gone leaves the chooser in the documents folder.
  std::error_code ec;
  const std::string current = SharedSettings().exportFolder;
  const std::optional<std::filesystem::path> chosen =
      ChooseFolder(this, "フォルダを選択してください。",
                   std::filesystem::is_directory(current, ec) ? std::filesystem::path(current) : DocumentsFolder());
  if (chosen &&
      ShowMessage(this, kConfirm, ExportFolderQuestion(chosen->string()), MsgButtons::YesNo) != MsgAnswer::No) {
    SharedSettings().exportFolder = chosen->string();
    SaveSetting(HasetIniPath(), kKeyExportFolder, chosen->string());  // a failure is told by Show
  }
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

// --- Keys ------------------------------------------------------------------------------------

WhereAmI TMainFormF::WhereAmIParts() const {
  if (!model_) return SfForm::WhereAmIParts();
  return model_->WhereAmIParts(Today());
}

bool TMainFormF::WMKEYDOWN(int key, Qt::KeyboardModifiers mods) {
  if (!model_ || !ready_) return false;
  try {
    return KeyCommand(key, mods);
  } catch (const std::exception& e) {
    CommandFailed(e);
    return true;
  }
}

bool TMainFormF::KeyCommand(int key, Qt::KeyboardModifiers mods) {
  enum { None, Shift, Ctrl, Alt } mod = None;
  if (mods & Qt::AltModifier) mod = Alt;
  else if (mods & Qt::ControlModifier) mod = Ctrl;
  else if (mods & Qt::ShiftModifier) mod = Shift;
  LedgerModel& m = *model_;
  LedgerOutcome out;
  switch (key) {
    case Qt::Key_Space:
      ResetSpeech();
      if (m.Row() > 1) out = m.ToggleMark();
      break;
    case Qt::Key_End:
      ResetSpeech();
      out = (mod == Shift || mod == Alt) ? m.Repeat() : m.End(mod == Ctrl);
      break;
    case Qt::Key_Home:
      ResetSpeech();
      if (mod == Ctrl && (mods & Qt::ShiftModifier)) out = m.BackToToday(Today());
      else if (mod == Shift || mod == Alt) out = m.Repeat();
      else out = m.Home(mod == Ctrl);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      ResetSpeech();
      out = m.LeftRight(key == Qt::Key_Right);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      ResetSpeech();
      if (mod == Ctrl) out = m.EntryDateMove(key == Qt::Key_Down);
      else if (mod == None) out = m.UpDown(key == Qt::Key_Down);
      else return true;
      break;
    case Qt::Key_F1:
      ResetSpeech();
      if (mod == Ctrl) {
        out = m.NextView();
        break;
      }
      if (mod == None) OpenHelpCon();
      return true;
    case Qt::Key_J:
      if (mod != Ctrl) return false;
      ResetSpeech();
      HizukeJunpCon(2);
      return true;
    case Qt::Key_Escape:
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ResetSpeech();
      if (!Command("memoenterg")->isEnabled()) return false;
      HenCon(13);
      return true;
    case Qt::Key_F2:
      ResetSpeech();
      // In the other views F2 says why nothing can be added there.
      if (Command("addg")->isEnabled() ||
          (Menu("E0")->isEnabled() && SharedSettings().viewKind != kViewDay))
        HenCon(1);
      return true;
    case Qt::Key_F3:
      ResetSpeech();
      if (Command("teiseig")->isEnabled() || Command("memoheng")->isEnabled()) HenCon(2);
      return true;
    case Qt::Key_F5:
      ResetSpeech();
      TyusyutuClick();
      return true;
    case Qt::Key_F6:
      ResetSpeech();
      out = m.StepZoom(true);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      ResetSpeech();
      if (mod == Alt) out = m.StepZoom(key == Qt::Key_PageDown);
      else out = m.PageStep(key == Qt::Key_PageDown, mod == Ctrl);
      break;
    default:
      return false;
  }
  Show(out);
  return true;
}

// --- Drawing ---------------------------------------------------------------------------------

void TMainFormF::Show(const LedgerOutcome& out) {
  if (!model_) return;
  const Seti_r& s = SharedSettings();
  if (ColourSchemeNumber() != s.colourScheme) {
    ApplyColourScheme(s.colourScheme);
    MenuCheckCon("color", 8, s.colourScheme);
  }
  if (ZoomLevel() != s.zoom) {
    ApplyZoom(s.zoom);
    MenuCheckCon("kakudai", 8, s.zoom);
    drawnRevision_ = -1;  // widths are kept per zoom level
  }
  MenuCheckCon("hyoji", 4, s.viewKind);
  MenuCheckCon("week", 7, s.weekStart);
  MenuCheckCon("SyukeiTuki", 12, s.firstMonth);
  MenuCheckCon("mycalender", 2, s.myCalendarTitle ? 1 : 2);
  MenuCheckCon("SyosaiYomi", 2, s.simpleReading ? 1 : 2);
  MenuCheckCon("NyuSykin", 2, s.entryKind);
  MenuCheckCon("KikanSeigen", 2, model_->CurrentRestriction().mode);
  HyojiYosik();
  if (drawnRevision_ != model_->Revision()) GridSet();
  SyncCursor();
  setWindowTitle(Q(model_->WindowCaption()));
  UpdateMenus();
  // What went wrong meanwhile (a failed requery after an edit, rows that could
  // not be read for drawing, settings that could not be saved) comes first.
  std::string message = model_->TakeMessages();
  if (!out.message.empty()) message += (message.empty() ? "" : "\n") + out.message;
  if (!message.empty()) {
    if (out.notice && message == out.message) ShowNotice(this, kConfirm, message);
    else ShowMessage(this, kConfirm, message);
  }
  if (!out.announcement.empty()) {
    std::vector<SoundCue> cues;
    if (out.refusal) cues.push_back(SoundCue::Refusal);
    if (out.negativeBalance) cues.push_back(SoundCue::Negative);
    Announce(out.announcement, std::move(cues));
  }
}

void TMainFormF::GridSet() {
  const LedgerGrid& g = model_->Grid();
  movingCursor_ = true;
  // The cells are read from the model when shown: a year of a busy account is
  // tens of thousands of rows, of which a screen shows a few dozen.
  if (!grid_->IsVirtual()) {
    grid_->SetCellSource([this](int col, int row) {
      return model_ ? Q(model_->Grid().Cell(col, row)) : QString();
    });
  }
  grid_->SplitAllCells();
  grid_->SetColCount(g.ColCount());
  grid_->SetRowCount(g.RowCount());
  QStringList titles;
  for (const std::string& t : g.titles) titles << Q(t);
  grid_->SetTitles(titles);
  grid_->CellsChanged();
  for (const CellSpan& span : g.spans)
    if (span.lastCol > span.firstCol) grid_->MergeCells(span.firstCol, span.row, span.lastCol - span.firstCol + 1, 1);
  // New rows take the zoom level's height already; every row is set again only
  // when the level changed.
  if (grid_->Zoom() != SharedSettings().zoom) grid_->ApplyZoom(SharedSettings().zoom);
  grid_->SetWidthStore("mototyo", g.keyList);
  // The description takes the window's spare width, so the grid fills it.
  int stretch = -1;
  for (int c = 0; c < g.ColCount(); ++c)
    if (g.keys[c] == "tekiyo") stretch = c;
  grid_->SetStretchColumn(stretch);
  // Without stored widths, widths that fit the texts in the zoom's font, kept
  // while the user steps through the periods of one item and view.
  if (!grid_->RestoreColumnWidths())
    grid_->FitColumnWidthsFor(QString::number(g.item) + QLatin1Char('/') + QString::number(g.viewKind));
  movingCursor_ = false;
  drawnRevision_ = model_->Revision();
}

void TMainFormF::SyncCursor() {
  movingCursor_ = true;
  grid_->SetCurrentCell(model_->Col(), model_->Row());
  movingCursor_ = false;
  grid_->setFocus();
}

// --- Edit menu ------------------------------------------------------------------------------

int TMainFormF::ClipboardCount() const { return clipboard_.CountFor(SharedSettings().cashBookName); }

std::string TMainFormF::RowFromStart(const std::string& prefix) const {
  return GridYmiage(model_->Grid(),
                    LedgerReadingContext{model_->ItemName(), ReaderAvailable(), SharedSettings().simpleReading},
                    prefix, model_->Row(), 0);
}

void TMainFormF::HenCon(int tag) {
  if (!model_) return;
  ready_ = false;
  switch (tag) {
    case 1: AddCon(); break;
    case 2:
      if (Command("memoheng")->isEnabled()) MemoCon(true);
      else if (Command("teiseig")->isEnabled()) CorrectCon();
      break;
    case 13:
      if (Command("memoenterg")->isEnabled()) MemoCon(false);
      break;
    case 3: SeratCutCon(); break;
    case 4: SeratCopyCon(); break;
    case 5: SeratPasteCon(); break;
    case 6: SeratDelCon(); break;
    case 7: Show(model_->MarkAll(true)); break;
    case 8: Show(model_->MarkAll(false)); break;
    case 9: UndoCon(false); break;
    case 10: UndoCon(true); break;
  }
  ready_ = true;
}

void TMainFormF::AddCon() {
  if (SharedSettings().viewKind != kViewDay) {
    ShowMessage(this, kConfirm, kAddOnlyInDayView);
    return;
  }
  DialogRecords& d = Dialog();
  d.request = "追加";
  d.entry = EntryHandOver{};
  d.entry.accountId = model_->Item();
  d.entry.date = model_->Displayed().start;
  if (RunEntryDialog(this, *db_, catalogue_)) model_->DataSQLSet();
  model_->SetCursor(model_->Grid().carriedRow, 0);
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::CorrectCon() {
  const ItiranType* row = model_->LedgerRowAt(model_->Row());
  if (!row || row->entryId == 0) return;  // a row that could not be read
  if (!IsRealDate(row->date)) {
    ShowMessage(this, kConfirm, UncorrectableDateText(row->date));
    Show(model_->RowReading(model_->AnnounceLedger()));
    return;
  }
  const int account = model_->Item();
  DialogRecords& d = Dialog();
  d.request = "訂正";
  d.entry = EntryHandOver{};
  d.entry.entryId = row->entryId;
  d.entry.accountId = account;
  d.entry.accountIsDebit = row->kariId == account;
  d.entry.itemId = d.entry.accountIsDebit ? row->kasiId : row->kariId;
  d.entry.date = row->date;
  d.entry.description = row->description;
  d.entry.amount = row->amount;
  if (RunEntryDialog(this, *db_, catalogue_)) {
    model_->DataSQLSet();
    // Back on the corrected entry, which may have moved within its date.
    const int r = model_->Grid().RowOfEntry(static_cast<std::int32_t>(d.entry.entryId), d.entry.date);
    if (r >= 0) model_->SetCursor(r, 0);
  }
  model_->SetCursor(model_->Row(), 0);
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::MemoCon(bool correcting) {
  const std::optional<std::string> title =
      RunMemo(this, *db_, model_->Displayed().start, correcting);
  // The memo row shows the new title; an unchanged title keeps the marks.
  if (title && *title != model_->Grid().Cell(0, 1)) {
    const int col = model_->Col();
    model_->DataSQLSet();
    model_->SetCursor(1, col);
  }
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::SeratCopyCon() {
  clipboard_.Fill(model_->MarkedRows(), SharedSettings().cashBookName);
  Show({{}, CopiedText(clipboard_.Count())});
}

void TMainFormF::SeratCutCon() {
  std::vector<ItiranType> rows = model_->MarkedRows();
  if (rows.empty()) return;
  if (ShowMessage(this, kCutCaption, CutQuestion(static_cast<int>(rows.size())), MsgButtons::YesNo) !=
      MsgAnswer::Yes) {
    Show(model_->RowReading(RowFromStart("")));
    return;
  }
  try {
    CutEntries(*db_, clipboard_, std::move(rows), SharedSettings().cashBookName);
  } catch (const std::exception& e) {
    ShowMessage(this, kEditFailedCaption, EditFailedMessage(e.what()));
    Show(model_->RowReading(RowFromStart("")));
    return;
  }
  model_->DataSQLSet();
  Show({{}, CutText(clipboard_.Count())});
}

void TMainFormF::SeratDelCon() {
  const std::vector<ItiranType> rows = model_->MarkedRows();
  if (rows.empty()) return;
  if (ShowMessage(this, kDeleteCaption, DeleteQuestion(static_cast<int>(rows.size())),
                  MsgButtons::YesNo) != MsgAnswer::Yes) {
    Show(model_->RowReading(RowFromStart("")));
    return;
  }
  std::vector<std::int32_t> ids;
  for (const ItiranType& r : rows) ids.push_back(r.entryId);
  int deleted = 0;
  try {
    deleted = DeleteEntries(*db_, ids);
  } catch (const std::exception& e) {
    ShowMessage(this, kEditFailedCaption, EditFailedMessage(e.what()));
    Show(model_->RowReading(RowFromStart("")));
    return;
  }
  model_->DataSQLSet();
  Show(model_->RowReading(RowFromStart(DeletedPrefix(deleted))));
}

void TMainFormF::SeratPasteCon() {
  const int n = ClipboardCount();
  if (n == 0) return;
  const Period p = model_->Displayed();
  DateNumber target = p.start;
  std::string question;
  if (SharedSettings().viewKind == kViewDay) {
    question = PasteQuestion(n);
  } else {
    ResetSpeech();
    const std::optional<DateNumber> chosen = ChoosePasteDate(this, p.start, p.end);
    if (!chosen) {  // left without a date: nothing is asked or written
      Show(model_->RowReading(RowFromStart("")));
      return;
    }
    target = *chosen;
    question = PasteQuestion(n, target);
  }
  std::string prefix;
  if (ShowMessage(this, kPasteCaption, question, MsgButtons::YesNo) == MsgAnswer::Yes) {
    try {
      PasteEntries(*db_, clipboard_.Rows(), target, Today());
    } catch (const std::exception& e) {
      ShowMessage(this, kEditFailedCaption, EditFailedMessage(e.what()));
      Show(model_->RowReading(RowFromStart("")));
      return;
    }
    model_->DataSQLSet();
    prefix = PastedPrefix(n);
  }
  Show(model_->RowReading(RowFromStart(prefix)));
}

void TMainFormF::UndoCon(bool redo) {
  std::optional<UndoStep> step;
  try {
    step = redo ? RedoWrite(*db_) : UndoLastWrite(*db_);
  } catch (const std::exception& e) {
    ShowMessage(this, kEditFailedCaption, EditFailedMessage(e.what()));
    Show({{}, RowFromStart("")});
    return;
  }
  if (!step) {
    LedgerOutcome nothing{{}, std::string(redo ? kNothingToRedo : kNothingToUndo)};
    nothing.refusal = true;
    Show(nothing);
    return;
  }
  // Items, groups, opening balances or the start password may be as they were.
  catalogue_.Load(*db_);
  SharedSettings().startPassword = ReadStartPassword(*db_);
  LedgerOutcome out;
  // An item that is gone again leaves the ledger on cash, as the item settings do.
  if (!catalogue_.FindItem(SharedSettings().currentItem)) out = model_->SwitchItem(0, 1);
  else model_->DataSQLSet();
  HinmokuMenuSet();
  Show({out.message, RowFromStart((redo ? RedoneText(*step) : UndoneText(*step)) + " ")});
}

// --- Settings menu ---------------------------------------------------------------------------

void TMainFormF::HinmokuSetClick(int settingsClass) {
  ready_ = false;
  const std::string result = RunItemSettings(this, *db_, catalogue_, settingsClass);
  ready_ = true;
  LedgerOutcome out;
  if (!result.empty()) {
    // The item lists changed: back to cash, with the menus built anew. A
    // failed requery's message comes with the switch's outcome.
    if (SharedSettings().currentItem != 1) out = model_->SwitchItem(0, 1);
    else model_->DataSQLSet();
    HinmokuMenuSet();
  }
  Show({out.message, model_->AnnounceLedger()});
}

void TMainFormF::BunruiSetClick(int tag) {
  ready_ = false;
  RunGroupSettings(this, *db_, catalogue_, tag - 1);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

// --- Reports menu ----------------------------------------------------------------------------

void TMainFormF::SyusiClick(int kind) {
  const Seti_r& s = SharedSettings();
  DateNumber first = 0, last = 0;
  if (kind == 0) {
    ready_ = false;
    const std::string answer = RunKikan(this, model_->CurrentRestriction());
    ready_ = true;
    if (answer.empty()) {
      Show(model_->RowReading(model_->AnnounceLedger()));
      return;
    }
    const KikanRange range = ReadKikanResult(answer, model_->CurrentRestriction());
    if (range.refusal) {
      ShowMessage(this, range.refusal->caption, range.refusal->text);
      Show(model_->RowReading(model_->AnnounceLedger()));
      return;
    }
    first = range.first;
    last = range.last;
  } else {
    // The day, week, month or year around the displayed period's first day,
    // whatever the period restriction.
    const Period p = PeriodOf(kind, model_->Displayed().start, s.weekStart, s.firstMonth);
    first = p.start;
    last = p.end;
  }
  ready_ = false;
  RunStatement(this, *db_, catalogue_, SharedLabels(), kind, first, last);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::Syukei2_Click(int tag) {
  const Seti_r& s = SharedSettings();
  ready_ = false;
  RunItemsByPeriod(this, *db_, catalogue_,
                   ItemsByPeriodRequest{tag, model_->Displayed().start, model_->CurrentRestriction(),
                                        s.weekStart, s.firstMonth});
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::TotalsCon(const char* scope, int tag) {
  ready_ = false;
  RunTotals(this, *db_, catalogue_, SharedLabels(), scope, std::to_string(tag), SharedSettings().currentItem,
            model_->Displayed().start);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::TyusyutuClick() {
  ready_ = false;
  RunExtraction(this, *db_, catalogue_);
  ready_ = true;
  // The results window may have corrected or deleted entries.
  model_->DataSQLSet();
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::Syukei3_Click(int tag) { TotalsCon("総合", tag); }

void TMainFormF::HinmokuSyukeiClick(int tag) { TotalsCon("単体", tag); }

void TMainFormF::KisyuKingakuClick() {
  ResetSpeech();
  ready_ = false;
  const std::string result = RunOpeningBalances(this, *db_, catalogue_);
  ready_ = true;
  // The carried-over balances include the opening balances.
  if (!result.empty()) model_->DataSQLSet();
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::teigigClick() {
  ready_ = false;
  const std::string result = RunLabelDefinitions(this);
  ready_ = true;
  if (!result.empty()) {
    KoumokuNameSet();
    // The grid titles are labels: the grid is built again, the cursor stays.
    const int row = model_->Row(), col = model_->Col();
    model_->DataSQLSet();
    model_->SetCursor(row, col);
  }
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::KidoPaswordSetClick() {
  ready_ = false;
  RunPasswordSettings(this, *db_);
  ready_ = true;
  Show(model_->RowReading(model_->AnnounceLedger()));
}

void TMainFormF::K5Click() {
  // The shipped starter list is copied in first; with none, an empty file.
  const std::filesystem::path file = RedirectedProgramFile(kWordFileName);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) std::ofstream(file, std::ios::binary).flush();
  if (!ShellOpen(file.string())) ShowMessage(this, kConfirm, WordFileNotOpenedMessage(file.string()));
  Show(model_->RowReading(model_->AnnounceLedger()));
}

}  // namespace sf
