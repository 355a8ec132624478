#include "entry/SELECTPF.h"

#include <stdexcept>

#include <QFont>
#include <QAbstractListModel>
#include <QListView>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "speech/speech_service.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

SelectUse UseOrThrow(const std::string& request) {
  if (auto use = SelectUseOf(request)) return *use;
  throw std::invalid_argument("selection list: unknown request \"" + request + "\"");
}

// The list's lines as the view asks for them: a word list may hold millions,
// and an item object for each would cost seconds and hundreds of megabytes.
class LinesModel : public QAbstractListModel {
 public:
  LinesModel(const std::vector<std::string>& lines, QObject* parent)
      : QAbstractListModel(parent), lines_(lines) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(lines_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    return QString::fromStdString(lines_[static_cast<size_t>(index.row())]);
  }

 private:
  const std::vector<std::string>& lines_;
};

}  // namespace

TSELECTF::TSELECTF(QWidget* parent) : SfDialog(QStringLiteral("SELECTF"), parent) {
  const SelectUse use = UseOrThrow(Dialog().request);
  ResetSpeech();
  // The word list is copied from the shipped starter when the user has none yet.
  const std::filesystem::path wordFile =
      use == SelectUse::WordList ? RedirectedProgramFile(kWordFileName) : std::filesystem::path();
  list_ = MakeSelectList(use, Dialog().result, wordFile);
  BuildWindow();
}

TSELECTF::TSELECTF(WordFile words, QWidget* parent) : SfDialog(QStringLiteral("SELECTF"), parent) {
  ResetSpeech();
  list_ = MakeWordSelectList(std::move(words));
  BuildWindow();
}

TSELECTF::~TSELECTF() {
  // The view's model reads list_, which goes before the base class deletes the
  // view: nothing may ask the model for a line from here on.
  listBox_->setModel(nullptr);
}

void TSELECTF::BuildWindow() {
  Dialog().result.clear();
  SetAutoFocusVoicing(false);  // the opening announcement and the line speech are our own
  SetCaption(list_.caption);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  listBox_ = new QListView(this);
  listBox_->setObjectName(QStringLiteral("ListBox1"));
  listBox_->setAccessibleName(QString::fromStdString(list_.caption));
  QFont font = listBox_->font();
  font.setPixelSize(21);
  listBox_->setFont(font);
  // Every line is one text line high: the view never measures them one by one.
  listBox_->setUniformItemSizes(true);
  listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  listBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listBox_->setModel(new LinesModel(list_.lines, listBox_));
  if (list_.selected >= 0) listBox_->setCurrentIndex(listBox_->model()->index(list_.selected, 0));
  column->addWidget(listBox_);

  FinishBuilding();
  SetRemembersPlace(false);  // always maximized
  setWindowState(Qt::WindowMaximized);
}

QWidget* TSELECTF::FirstControl() const { return listBox_; }

void TSELECTF::Opened() {
  if (!list_.message.empty()) ShowMessage(this, "確認", list_.message);
}

bool TSELECTF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_Return:
      EnterCon();
      return true;
    default:
      return false;
  }
}

bool TSELECTF::WMKEYUP(int, Qt::KeyboardModifiers) {
  // The first reader reads a list by itself; the second is given the line.
  const QModelIndex current = listBox_->currentIndex();
  if (isVisible() && current.isValid() && listBox_->selectionModel()->isSelected(current))
    SpeakReaderAfterStop(list_.lines[static_cast<size_t>(current.row())]);
  return false;
}

void TSELECTF::Cancel() {
  Dialog().result.clear();
  close();
}

int TSELECTF::CurrentLine() const {
  const QModelIndex current = listBox_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TSELECTF::EnterCon() {
  const auto choice = ChoiceOf(list_, CurrentLine());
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

std::optional<std::string> ChooseWord(QWidget* parent, WordFile words) {
  DialogRecords& d = Dialog();
  d.request = kWordListRequest;
  TSELECTF dialog(std::move(words), parent);
  dialog.ShowModal();
  if (d.result.empty()) return std::nullopt;
  return d.result;
}

std::optional<DateNumber> ChoosePasteDate(QWidget* parent, DateNumber first, DateNumber last) {
  const auto answer =
      RunSelectList(parent, kPasteDateRequest, std::to_string(first) + "," + std::to_string(last));
  if (!answer) return std::nullopt;
  return static_cast<DateNumber>(std::stol(*answer));
}

}  // namespace sf
