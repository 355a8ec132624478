#include "entry/SELECTPF.h"

#include <stdexcept>

#include <QFont>
#include <QListWidget>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "speech/speech_service.h"
#include "storage/settings.h"
#include "tools/HelpPF.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

SelectUse UseOrThrow(const std::string& request) {
  if (auto use = SelectUseOf(request)) return *use;
  throw std::invalid_argument("selection list: unknown request \"" + request + "\"");
}

}  // namespace

TSELECTF::TSELECTF(QWidget* parent) : SfForm(QStringLiteral("SELECTF"), parent) {
  const SelectUse use = UseOrThrow(Dialog().request);
  ResetSpeech();
  // The word list is copied from the shipped starter when the user has none yet.
  const std::filesystem::path wordFile =
      use == SelectUse::WordList ? RedirectedProgramFile(kWordFileName) : std::filesystem::path();
  list_ = MakeSelectList(use, Dialog().result, wordFile);
  Dialog().result.clear();
  SetAutoFocusVoicing(false);  // the opening announcement and the line speech are our own
  SetCaption(list_.caption);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  listBox_ = new QListWidget(this);
  listBox_->setObjectName(QStringLiteral("ListBox1"));
  listBox_->setAccessibleName(QString::fromStdString(list_.caption));
  QFont font = listBox_->font();
  font.setPixelSize(21);
  listBox_->setFont(font);
  for (const std::string& line : list_.lines) listBox_->addItem(QString::fromStdString(line));
  if (list_.selected >= 0) listBox_->setCurrentRow(list_.selected);
  column->addWidget(listBox_);

  ApplyColourScheme(SharedSettings().colourScheme);
  SetRemembersPlace(false);  // always maximized
  setWindowState(Qt::WindowMaximized);
  listBox_->setFocus();
}

void TSELECTF::FormActivate() {
  listBox_->setFocus();
  if (!list_.message.empty()) ShowMessage(this, "確認", list_.message);
  Announce(list_.announcement);
}

bool TSELECTF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_Return:
      EnterCon();
      return true;
    case Qt::Key_Escape:
      Dialog().result.clear();
      close();
      return true;
    case Qt::Key_F1:
      OpenHelp(this);
      return true;
    default:
      return false;
  }
}

bool TSELECTF::WMKEYUP(int, Qt::KeyboardModifiers) {
  // The first reader reads a list by itself; the second is given the line.
  if (isVisible() && listBox_->currentItem() && listBox_->currentItem()->isSelected())
    SpeakReaderAfterStop(listBox_->currentItem()->text().toStdString());
  return false;
}

void TSELECTF::EnterCon() {
  const auto choice = ChoiceOf(list_, listBox_->currentItem() ? listBox_->currentRow() : -1);
  if (!choice) return;
  if (!choice->question.empty() &&
      ShowMessage(this, "確認", choice->question, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;  // No: choose again
  Dialog().result = choice->result;
  accept();
}

std::optional<std::string> RunSelectList(QWidget* parent, std::string_view request, std::string_view handed) {
  DialogRecords& d = Dialog();
  d.request = request;
  d.result = handed;
  TSELECTF dialog(parent);
  dialog.ShowModal();
  if (d.result.empty()) return std::nullopt;
  return d.result;
}

std::optional<std::string> ChooseWord(QWidget* parent) { return RunSelectList(parent, kWordListRequest); }

std::optional<DateNumber> ChoosePasteDate(QWidget* parent, DateNumber first, DateNumber last) {
  const auto answer =
      RunSelectList(parent, kPasteDateRequest, std::to_string(first) + "," + std::to_string(last));
  if (!answer) return std::nullopt;
  return static_cast<DateNumber>(std::stol(*answer));
}

}  // namespace sf
