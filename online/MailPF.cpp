/*
 * Builds the support mail window and runs a send from it. The constructor lays out the boxes and
 * fills them from the sender settings, and FocusMovedTo speaks the control the focus reaches.
 * SousinClick checks the input, asks, packs the chosen cash book if there is one, saves the sender
 * and hands the mail over. During that call sending_ and abortRequested_ link window and send:
 * CancelClick and FormCloseQuery raise the request, and the progress callback passes it on. The
 * port is saved separately, by PortCon.
 */
#include "online/MailPF.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "foundation/folders.h"
#include "foundation/product.h"
#include "online/ids_file.h"
#include "online/mail_archive.h"
#include "online/mail_rules.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// The length is passed along because a string_view need not end in a null byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

TMailF::TMailF(QWidget* parent) : SfDialog(QStringLiteral("MailF"), parent) {
  SetAutoFocusVoicing(false);  // every control is voiced below, as the window's own words
  SetCaption(std::string(kMailCaption) + " - " + std::string(kProductTitle));
  setWindowState(windowState() | Qt::WindowMaximized);

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  AddCommand(file, QStringLiteral("Syuryo"), QStringLiteral("終了(&X)"), 1, &TMailF::CancelClick);

  auto* grid = new QGridLayout(this);
  int row = 0;
  // Puts a caption in column 0 and its field across columns 1 and 2, then moves row on, so the
  // order of the calls is the order on screen.
  auto addRow = [&](const QString& label, QWidget* field, const char* name) {
    auto* caption = new QLabel(label, this);
    field->setObjectName(QString::fromLatin1(name));
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1, 1, 2);
    ++row;
  };
  auto edit = [&](const QString& label, bool inputMethod) {
    auto* e = new SfEdit(this);
    e->SetLabel(label);
    e->setAttribute(Qt::WA_InputMethodEnabled, inputMethod);
    connect(e, &SfEdit::InputRefused, this, [this](const QString& m) { ShowMessage(this, "確認", S(m)); });
    return e;
  };
  name_ = edit(QStringLiteral("名前"), true);
  addRow(QStringLiteral("名前"), name_, "Edit1");
  mail_ = edit(QStringLiteral("E_Mail"), false);
  addRow(QStringLiteral("E_Mail"), mail_, "Edit2");
  subject_ = edit(QStringLiteral("件名"), true);
  addRow(QStringLiteral("件名"), subject_, "Edit3");
  body_ = new SfMemo(this);
  body_->SetLabel(QStringLiteral("本文"));
  // Tab leaves the memo for the next control instead of typing a tab into the mail.
  body_->setTabChangesFocus(true);
  connect(body_, &SfMemo::InputRefused, this, [this](const QString& m) { ShowMessage(this, "確認", S(m)); });
  addRow(QStringLiteral("本文"), body_, "Memo1");
  os_ = new QComboBox(this);
  os_->setAccessibleName(QStringLiteral("ＯＳ種別"));
  for (const std::string& entry : OsList()) os_->addItem(Q(entry));
  addRow(QStringLiteral("ＯＳ種別"), os_, "ComboBox1");
  port_ = edit(QStringLiteral("ポート"), false);
  // Digits only: any other character typed or pasted is dropped.
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
  addRow(QStringLiteral("ポート"), port_, "Edit4");
  data_ = new QListWidget(this);
  data_->setAccessibleName(QStringLiteral("データ"));
  for (const std::string& entry : MailDataList()) data_->addItem(Q(entry));
  // Row 0 stands for no attachment: SousinClick attaches only when the current row is above 0.
  data_->setCurrentRow(0);
  addRow(QStringLiteral("データ"), data_, "ListBox1");
  send_ = new QPushButton(QStringLiteral("送信"), this);
  send_->setObjectName(QStringLiteral("Button1"));
  // Without this, Enter in a one-line box could press a button of the dialog and start a send.
  send_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  grid->addWidget(send_, row, 1);
  grid->addWidget(cancel_, row, 2);
  // Seven fields took rows 0 to 6, so the buttons stand in row 7 and the empty row 8 takes up the
  // spare height.
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  // The boxes are filled from the sender settings.
  const auto haset = HasetIniPath();
  name_->setText(Q(ReadSetting(haset, kKeySenderName)));
  mail_->setText(Q(ReadSetting(haset, kKeySenderMail)));
  // The setting holds an index into OsList(), not the text, so reordering that list changes what a
  // saved value selects.
  const int os = ReadIniRange(haset, kKeySenderOs, 0, static_cast<int>(OsList().size()) - 1);
  os_->setCurrentIndex(os);
  // Kept as the value PortCon compares with, so an unchanged port raises no question.
  savedPort_ = ReadSetting(haset, kKeySmtpPort);
  port_->setText(Q(savedPort_));
  ApplySizes(SharedSettings().zoom);

  connect(send_, &QPushButton::clicked, this, &TMailF::SousinClick);
  connect(cancel_, &QPushButton::clicked, this, &TMailF::CancelClick);
  // Connected after the boxes are filled, so restoring the saved entry speaks nothing. The focus
  // test also keeps changes made from elsewhere silent.
  connect(os_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (os_->hasFocus()) SpeakReader(S(os_->currentText()));
  });
  connect(data_, &QListWidget::currentRowChanged, this, [this](int) {
    if (data_->hasFocus()) SpeakReader(DataEntry());
  });
  FinishBuilding();
}

// Enlarges the entry boxes only; captions and buttons keep the dialog's own font. It runs once,
// from the constructor, so a window already open keeps the zoom it was opened with.
void TMailF::ApplySizes(int zoom) {
  QFont boxFont = font();
  boxFont.setPointSize(ZoomFontSize(zoom));
  for (QWidget* box : std::initializer_list<QWidget*>{name_, mail_, subject_, body_, os_, port_, data_})
    box->setFont(boxFont);
  body_->setFixedHeight(MailBodyHeight(zoom));
  data_->setFixedHeight(MailDataListHeight(zoom));
  os_->setFixedWidth(MailListWidth(zoom));
  data_->setFixedWidth(MailListWidth(zoom));
}

QWidget* TMailF::FirstControl() const { return name_; }

std::string TMailF::OpeningText() { return MailOpeningSpeech(Caption(), S(name_->text())); }

// Gives an empty string when the list has no current item. The same text is spoken and names the
// cash book to pack.
std::string TMailF::DataEntry() const {
  const QListWidgetItem* item = data_->currentItem();
  return item ? S(item->text()) : std::string();
}

void TMailF::FocusMovedTo(QWidget* now) {
  if (auto* e = qobject_cast<SfEdit*>(now)) {
    // Qt selects the whole text when Tab enters a line edit; dropping the selection keeps the
    // first typed character from replacing it.
    e->deselect();
    Announce(EditEntrySpeech(S(e->Label()), S(e->text())));
  } else if (now == body_) {
    Announce(EditEntrySpeech("本文", S(body_->toPlainText())));
  } else if (now == os_) {
    Announce(ListEntrySpeech("ＯＳ種別", S(os_->currentText())));
  } else if (now == data_) {
    Announce(ListEntrySpeech("データ", DataEntry()));
  } else if (auto* button = qobject_cast<QPushButton*>(now)) {
    if (VoicesControls()) Announce(S(button->text()) + std::string(kButtonEntryWord));
  }
}

// Enter, on the main keys or the keypad, is taken only in the port box, where it offers to save
// the port.
bool TMailF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && port_->hasFocus()) {
    PortCon();
    return true;
  }
  return false;
}

// Speaks the entry on every key release in the list, even if the row did not move: Down on the
// last row raises no currentRowChanged, yet the entry is still heard.
bool TMailF::WMKEYUP(int, Qt::KeyboardModifiers) {
  if (data_->hasFocus()) SpeakReaderAfterStop(DataEntry());
  return false;
}

// An empty or unchanged port is passed over in silence. Answering No leaves the typed port in the
// box, and a send still uses it, since SousinClick reads the box and not the setting.
void TMailF::PortCon() {
  const std::string port = S(port_->text());
  if (port.empty() || port == savedPort_) return;
  if (ShowMessage(this, "確認", kPortQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  SaveSetting(HasetIniPath(), kKeySmtpPort, port);
  savedPort_ = port;
}

// Closes the window when idle. During a send it only raises the flag, which the callback in
// SousinClick reports on its next call.
void TMailF::CancelClick() {
  if (sending_) {
    abortRequested_ = true;  // the running send ends with its message
    return;
  }
  close();
}

void TMailF::Cancel() { CancelClick(); }

// Refusing to close keeps the window alive while SousinClick is still running on it; the attempt
// counts as a request to abort.
bool TMailF::FormCloseQuery() {
  if (!sending_) return true;
  abortRequested_ = true;
  return false;
}

void TMailF::SousinClick() {
  // The callback below processes events, so a second click on the button can arrive in the middle
  // of a send.
  if (sending_) return;
  const bool attach = data_->currentRow() > 0;
  const std::string name = S(name_->text()), mail = S(mail_->text()), subject = S(subject_->text());
  const SendCheck check = CheckBeforeSend(name, mail, subject, S(body_->toPlainText()), attach);
  if (!check.refusal.empty()) {
    ShowMessage(this, "確認", check.refusal);
    return;
  }
  if (ShowMessage(this, "確認", check.question, MsgButtons::YesNo) != MsgAnswer::Yes) return;

  const OnlineSettings settings = ReadOnlineSettings();
  MailSend request;
  if (attach) {
    // Packing comes before anything is saved or the body is changed, so a failed pack leaves both
    // as they were.
    const PackResult packed = PackCashBook(DataEntry(), ProgramFolder(), settings.archiveKey, TablePassword());
    if (!packed.ok) {
      ShowMessage(this, "確認", packed.message);
      return;
    }
    request.attachment = packed.archive;
  }
  const auto haset = HasetIniPath();
  SaveSetting(haset, kKeySenderName, name);
  SaveSetting(haset, kKeySenderMail, mail);
  SaveSetting(haset, kKeySenderOs, static_cast<std::int64_t>(os_->currentIndex()));

  // The header goes in front of the body, where the user sees it.
  const std::string header =
      MailHeaderBlock(name, mail, S(os_->currentText()), SharedSettings().programVersion);
  // The header's CRLF line ends become plain LF for the memo. The request then takes its body from
  // the memo, so what is sent is the header plus the text, as shown.
  body_->setPlainText(Q(header).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + body_->toPlainText());
  request.from = mail;
  request.subject = subject;
  request.body = S(body_->toPlainText());
  request.portText = S(port_->text());

  const ServerInfo server = ReadServerInfo(ProgramFolder() / std::string(kIdsFileName), settings.idsKey);
  // Both flags are set before the call because its callback can already run CancelClick; a request
  // left from an earlier send must not stop this one.
  sending_ = true;
  abortRequested_ = false;
  const MailSendOutcome outcome = SendDeveloperMail(settings, server, request, [this] {
    // Handles waiting events for up to 20 ms, which lets the cancel button and the close request
    // work during the send. Returning false asks the send to stop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !abortRequested_;
  });
  // Cleared before the messages and accept(), since FormCloseQuery refuses to close while it is
  // set.
  sending_ = false;
  if (!outcome.ok) {
    ShowMessage(this, "確認", outcome.message);  // the window stays open
    return;
  }
  ShowNotice(this, "確認", kMailDoneMessage);
  accept();
}

}  // namespace sf
