#pragma once
// The program's file and folder choosers, one function each, voiced by the
// program itself while control voicing is on (control_voicing.h).
//
// The chooser shows the current folder as a list (".." first, then the folders,
// then the files that fit the extensions) and a name field. Keys: Up/Down move
// in the list (spoken: the name, "name フォルダ", or "上のフォルダ" for ".."); Enter on
// a folder opens it (spoken: the folder, the number of entries, the first
// entry), Enter on a file chooses it, Backspace in the list goes up one folder;
// Enter in the name field chooses the typed name (relative to the current
// folder, or a whole path); Esc cancels. A folder chooser chooses the folder in
// the name field, which follows the list. On opening it speaks its caption, the
// folder and the entry under the cursor.
//
// Each chooser writes one transcript line when it closes:
//   file<TAB>caption<TAB>answer      answer: the chosen path, or cancel
// (in a scripted run the path exactly as the script gave it).
//
// Test hook: QueueChooserAnswer makes the next chooser return that answer at
// once (nullopt = cancel). A scripted run answers the real chooser through
// OpenPrompt(); a relative path there is taken from the program folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace sf {

enum class FileChooserMode { Open, Save };

// extensions: without the dot ("csv"); empty lists every file. In Save mode a
// typed name without an extension gets the first one. Open mode returns only an
// existing file; Save mode a path whose folder exists (the overwrite question is
// the caller's).
std::optional<std::filesystem::path> ChooseFile(QWidget* parent, std::string_view caption,
                                                const std::filesystem::path& startFolder, FileChooserMode mode,
                                                const std::vector<std::string>& extensions = {},
                                                std::string_view defaultName = {});
// An existing folder.
std::optional<std::filesystem::path> ChooseFolder(QWidget* parent, std::string_view caption,
                                                  const std::filesystem::path& startFolder);

void QueueChooserAnswer(std::optional<std::filesystem::path> answer);
void ClearChooserAnswers();

}  // namespace sf
