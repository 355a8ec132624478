/*
 * Asks the user for a file to open, a file to save or a folder, and returns the path or nullopt.
 * The public functions pass through Run, which takes a queued answer if there is one and otherwise
 * shows a ChooserForm modally. In the form, Show fills the list for one folder; a choice by key,
 * button or script ends in Choose, a cancel in a rejected dialog. Run reads the result once the
 * modal loop has ended and writes the transcript line on both paths.
 */
#include "ui/file_chooser.h"

#include <algorithm>
#include <deque>
#include <system_error>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "speech/transcript.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/control_voicing.h"
#include "ui/display.h"
#include "ui/message_box.h"
#include "ui/modal_prompt.h"
#include "ui/sf_edit.h"
#include "ui/sf_form.h"

namespace sf {
namespace fs = std::filesystem;
namespace {

// Shared by the choosers of the whole process. A nullopt entry is a queued cancel, which differs
// from an empty queue: that one means the user is asked.
std::deque<std::optional<fs::path>>& Queue() {
  static std::deque<std::optional<fs::path>> queue;
  return queue;
}

void WriteTranscript(std::string_view caption, std::string_view answer) {
  std::string payload(caption);
  payload += '\t';
  payload += answer;
  transcript::Write("file", payload);
}

// Qt reads and writes std::string as UTF-8, so the round trip through ToQ and FromQ keeps a name
// intact where path strings are UTF-8, as on Linux.
QString ToQ(const fs::path& p) { return QString::fromStdString(p.string()); }
fs::path FromQ(const QString& s) { return fs::path(s.toStdString()); }

// Folds ASCII letters only. The bytes of multi-byte UTF-8 characters all lie above that range and
// pass unchanged, and the locale plays no part.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

enum class Kind { Open, Save, Folder };

// EntrySpeech, Selected and Activate branch on this value, so a new kind of row needs all three.
// An item without the data would read as 0, the row that goes up.
constexpr int kEntryRole = Qt::UserRole + 1;  // 0 up, 1 folder, 2 file

class ChooserForm : public SfForm {
 public:
  ChooserForm(QWidget* parent, std::string_view caption, const fs::path& start, Kind kind,
              std::vector<std::string> extensions, std::string_view defaultName)
      : SfForm(QStringLiteral("FileChooser"), parent),
        caption_(caption),
        kind_(kind),
        extensions_(std::move(extensions)) {
    // Run writes the transcript line of this dialog itself.
    SetReportsToTranscript(false);
    SetCaption(caption_);
    auto* layout = new QVBoxLayout(this);
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("FolderLabel"));
    layout->addWidget(folderLabel_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Entries"));
    list_->setAccessibleName(QStringLiteral("ファイル一覧"));
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    auto* nameLabel = new QLabel(kind_ == Kind::Folder ? QStringLiteral("フォルダ名") : QStringLiteral("ファイル名"), this);
    name_ = new SfEdit(this);
    name_->setObjectName(QStringLiteral("Name"));
    name_->SetLabel(nameLabel->text());
    nameLabel->setBuddy(name_);
    row->addWidget(nameLabel);
    row->addWidget(name_, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("決定(&O)"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { AcceptName(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The signal also fires while Show clears and refills the list; filling_ keeps those changes
    // from being spoken or copied into the name field.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
      if (!filling_ && list_->hasFocus()) Voice(EntrySpeech(list_->currentItem()));
      if (kind_ == Kind::Folder && !filling_) name_->setText(ToQ(Selected()));
    });
    // The error_code form does not throw: a start folder that is missing or cannot be examined
    // falls back to the program folder.
    std::error_code ec;
    fs::path folder = start.empty() ? ProgramFolder() : start;
    if (!fs::is_directory(folder, ec)) folder = ProgramFolder();
    // Show writes to the label, the list and the name field, so it has to come after all three are
    // created.
    Show(folder);
    // A folder chooser keeps the path Show has just put there. The view need not end in a zero
    // byte, hence the explicit length.
    if (kind_ != Kind::Folder) name_->setText(QString::fromUtf8(defaultName.data(), static_cast<qsizetype>(defaultName.size())));
    // In the scheme and zoom of the windows, as large as the zoom needs.
    ApplySharedDisplay(this);
    // 560 x 420 is the size for font size 10 and below. Multiplying first keeps the fraction: font
    // size 15 gives 560 * 15 / 10 = 840 wide and 630 high, where 15 / 10 alone would round down to
    // 1.
    QSize size(560 * std::max(ZoomFontSize(SharedSettings().zoom), 10) / 10,
               420 * std::max(ZoomFontSize(SharedSettings().zoom), 10) / 10);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    list_->setFocus();
  }

  std::optional<fs::path> Chosen() const { return chosen_; }
  std::string AnswerText() const { return answerText_; }

  // A scripted answer: a path (relative ones from the program folder) or "cancel".
  bool Answer(std::string_view word, std::string* reason) {
    // The bare word is reserved; a file of that name can still be given as "./cancel".
    if (word == "cancel") {
      done(QDialog::Rejected);
      return true;
    }
    fs::path p(std::string{word});
    if (p.is_relative()) p = ProgramFolder() / p;
    std::string why;
    // A refusal goes back as text with no message box, and the dialog stays open for another
    // answer.
    if (!Fits(p, &why)) {
      if (reason) *reason = why;
      return false;
    }
    // Passes the script's word, not p, so the transcript does not depend on where the program
    // folder lies or on an extension that Fits added.
    Choose(p, std::string(word));
    return true;
  }

  const fs::path& Folder() const { return folder_; }

 protected:
  void FormActivate() override {
    Voice(caption_ + " " + folder_.string() + " " + std::to_string(Count()) + "件 " + EntrySpeech(list_->currentItem()));
  }

  // Returns true for the keys acted on here. Esc comes first because it works wherever the focus
  // is; Enter and Backspace depend on the focused field, so Backspace still edits text in the name
  // field.
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers) override {
    if (key == Qt::Key_Escape) {
      done(QDialog::Rejected);
      return true;
    }
    if (list_->hasFocus()) {
      if (key == Qt::Key_Return) {
        Activate(list_->currentItem());
        return true;
      }
      if (key == Qt::Key_Backspace) {
        GoUp();
        return true;
      }
    }
    if (name_->hasFocus() && key == Qt::Key_Return) {
      AcceptName();
      return true;
    }
    return false;
  }

 private:
  void Voice(const std::string& text) {
    if (ControlVoicing() && !text.empty()) Announce(text);
  }

  std::string EntrySpeech(const QListWidgetItem* item) const {
    if (!item) return "";
    const int kind = item->data(kEntryRole).toInt();
    if (kind == 0) return "上のフォルダ";
    if (kind == 1) return item->text().toStdString() + " フォルダ";
    return item->text().toStdString();
  }

  // Counts rows, ".." included: two folders and three listed files below the root are spoken as
  // 6件.
  int Count() const { return list_->count(); }

  bool Wanted(const fs::path& file) const {
    if (extensions_.empty()) return true;
    // extension() keeps its dot and returns only the last part, so "Data.CSV" matches "csv", while
    // "a.tar.gz" is compared as ".gz".
    const std::string ext = Lower(file.extension().string());
    for (const std::string& e : extensions_)
      if (ext == "." + Lower(e)) return true;
    return false;
  }

  // Rebuilds the list without speaking; callers that want speech add it afterwards. folder_ is set
  // first because Selected and the rows' paths are relative to it.
  void Show(const fs::path& folder) {
    filling_ = true;
    folder_ = folder;
    folderLabel_->setText(ToQ(folder_));
    folderLabel_->setAccessibleName(folderLabel_->text());
    list_->clear();
    // The parent of "/" is "/" itself, so the root gets no ".." row.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) {
      auto* up = new QListWidgetItem(QStringLiteral(".."), list_);
      up->setData(kEntryRole, 0);
    }
    std::vector<std::string> folders, files;
    std::error_code ec;
    // A folder that cannot be read leaves the list with ".." at most; an error midway ends the
    // loop and keeps the names found so far.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      // A separate error code, so that one entry that cannot be examined does not end the loop.
      // Such an entry counts as not being a folder.
      std::error_code ec2;
      if (it->is_directory(ec2)) folders.push_back(name);
      else if (kind_ != Kind::Folder && Wanted(it->path())) files.push_back(name);
    }
    // Sorts by byte value, so "Zoo" comes before "apple".
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const std::string& f : folders) {
      auto* item = new QListWidgetItem(QString::fromStdString(f), list_);
      item->setData(kEntryRole, 1);
    }
    for (const std::string& f : files) {
      auto* item = new QListWidgetItem(QString::fromStdString(f), list_);
      item->setData(kEntryRole, 2);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    filling_ = false;
    // The row handler was silent during the fill, so the name is set here, to the shown folder and
    // not to the selected row. Confirming right after opening therefore chooses the folder itself.
    if (kind_ == Kind::Folder) name_->setText(ToQ(folder_));
  }

  fs::path Selected() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return folder_;
    const int kind = item->data(kEntryRole).toInt();
    if (kind == 0) return folder_.parent_path();
    return folder_ / FromQ(item->text());
  }

  void Enter(const fs::path& folder) {
    Show(folder);
    Voice(folder_.string() + " " + std::to_string(Count()) + "件 " + EntrySpeech(list_->currentItem()));
  }

  void GoUp() {
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) Enter(folder_.parent_path());
  }

  // GoUp and Enter refill the list, which deletes item. The path is built beforehand, and nothing
  // may read item after either call.
  void Activate(const QListWidgetItem* item) {
    if (!item) return;
    const int kind = item->data(kEntryRole).toInt();
    if (kind == 0) return GoUp();
    const fs::path p = folder_ / FromQ(item->text());
    if (kind == 1) return Enter(p);
    if (kind_ == Kind::Save) name_->setText(item->text());
    Choose(p, p.string());
  }

  // Answer and AcceptName call this before Choose. p is taken by reference because a save name may
  // gain an extension; why must not be null and is written only on refusal.
  bool Fits(fs::path& p, std::string* why) const {
    std::error_code ec;
    switch (kind_) {
      case Kind::Open:
        if (!fs::is_regular_file(p, ec)) {
          *why = "ファイルが見つかりません " + p.string();
          return false;
        }
        return true;
      case Kind::Folder:
        if (!fs::is_directory(p, ec)) {
          *why = "フォルダが見つかりません " + p.string();
          return false;
        }
        return true;
      case Kind::Save:
        // A path ending in a slash has an empty filename, and an existing folder cannot be a save
        // target.
        if (p.filename().empty() || fs::is_directory(p, ec)) {
          *why = "ファイル名を入力してください";
          return false;
        }
        if (!fs::is_directory(p.parent_path(), ec)) {
          *why = "フォルダが見つかりません " + p.parent_path().string();
          return false;
        }
        // With "csv" first, "report" becomes "report.csv"; "notes.v2" already counts as having an
        // extension and stays as it is.
        if (!p.has_extension() && !extensions_.empty()) p += "." + extensions_.front();
        return true;
    }
    return false;
  }

  void AcceptName() {
    const QString typed = name_->text().trimmed();
    // An empty name in a folder chooser means the folder shown; in the file choosers nothing
    // happens and the dialog stays open.
    if (typed.isEmpty()) {
      if (kind_ == Kind::Folder) Choose(folder_, folder_.string());
      return;
    }
    fs::path p = FromQ(typed);
    if (p.is_relative()) p = folder_ / p;
    std::string why;
    if (!Fits(p, &why)) {
      ShowMessage(this, "確認", why, MsgButtons::Ok);
      return;
    }
    Choose(p, p.string());
  }

  void Choose(const fs::path& p, std::string answerText) {
    // Tidies the path by text alone: "/a/b/../c" becomes "/a/c" without touching the disk or
    // following links. The fields are set before done() so that Run finds them when the modal call
    // returns.
    chosen_ = p.lexically_normal();
    answerText_ = std::move(answerText);
    done(QDialog::Accepted);
  }

  std::string caption_;
  Kind kind_;
  std::vector<std::string> extensions_;
  fs::path folder_;
  QLabel* folderLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  SfEdit* name_ = nullptr;
  bool filling_ = false;
  std::optional<fs::path> chosen_;
  std::string answerText_;
};

std::optional<fs::path> Run(QWidget* parent, std::string_view caption, const fs::path& start, Kind kind,
                            const std::vector<std::string>& extensions, std::string_view defaultName) {
  if (!Queue().empty()) {
    // Copied out before pop_front destroys the entry. The path is returned just as it was queued,
    // without the checks in Fits.
    std::optional<fs::path> answer = Queue().front();
    Queue().pop_front();
    WriteTranscript(caption, answer ? answer->string() : "cancel");
    return answer;
  }
  // An open modal dialog is preferred to the active window, so a chooser started from a dialog
  // belongs to that dialog.
  if (!parent) parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : QApplication::activeWindow();
  ChooserForm chooser(parent, caption, start, kind, extensions, defaultName);
  // The chooser lives on the stack, while the answer function may be copied and called later. The
  // pointer turns null when the chooser is destroyed, and the call is then refused.
  QPointer<ChooserForm> guard(&chooser);
  ModalPrompt prompt;
  prompt.kind = kind == Kind::Folder ? ModalPrompt::Kind::Folder : ModalPrompt::Kind::File;
  prompt.caption = std::string(caption);
  prompt.text = chooser.Folder().string();
  prompt.answer = [guard](std::string_view word, std::string* reason) {
    if (!guard) {
      if (reason) *reason = "the chooser is already closed";
      return false;
    }
    return guard->Answer(word, reason);
  };
  // Has to exist before ShowModal blocks. Declared after prompt and chooser, it is destroyed
  // before them.
  PromptRegistration registration(&prompt);
  const int result = chooser.ShowModal();
  const std::optional<fs::path> chosen = result == QDialog::Accepted ? chooser.Chosen() : std::nullopt;
  WriteTranscript(caption, chosen ? chooser.AnswerText() : "cancel");
  return chosen;
}

}  // namespace

std::optional<fs::path> ChooseFile(QWidget* parent, std::string_view caption, const fs::path& startFolder,
                                   FileChooserMode mode, const std::vector<std::string>& extensions,
                                   std::string_view defaultName) {
  return Run(parent, caption, startFolder, mode == FileChooserMode::Open ? Kind::Open : Kind::Save, extensions,
             defaultName);
}

std::optional<fs::path> ChooseFolder(QWidget* parent, std::string_view caption, const fs::path& startFolder) {
  return Run(parent, caption, startFolder, Kind::Folder, {}, {});
}

// Answers are used in the order queued, one per chooser, whether that chooser asks for a file or a
// folder.
void QueueChooserAnswer(std::optional<fs::path> answer) { Queue().push_back(std::move(answer)); }
void ClearChooserAnswers() { Queue().clear(); }

}  // namespace sf
