/*
 * Settles where an export goes before anything is written: it prepares the folder, runs the
 * chooser, completes the extension and asks about overwriting. An empty result means the caller
 * should write nothing.
 */
#include "ui/export_question.h"

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "storage/settings.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace sf {

namespace {
constexpr const char* kSaveCaption = "ファイル保存";
}

std::optional<std::filesystem::path> AskExportFile(QWidget* parent, ExportKind kind,
                                                 const std::string& suggestedName) {
  const std::string ext = ExportExtension(kind);
  const std::filesystem::path folder = std::filesystem::path(SharedSettings().exportFolder) / ext;
  std::error_code ec;
  // With the error_code overload a failed check reads as "no folder" and falls through to
  // MakeFolder instead of throwing.
  if (!std::filesystem::is_directory(folder, ec) && !MakeFolder(folder))
    throw FileError("フォルダ " + folder.string() + " を作れません");
  std::optional<std::filesystem::path> chosen =
      ChooseFile(parent, kSaveCaption, folder, FileChooserMode::Save, {ext}, suggestedName);
  if (!chosen || chosen->filename().empty()) return std::nullopt;
  // Must precede the existence check, so that the question concerns the path actually returned.
  const std::filesystem::path path = WithExportExtension(*chosen, kind);
  if (std::filesystem::exists(path, ec) &&
      ShowMessage(parent, kSaveCaption, path.string() + "は存在しますが上書きをしますか", MsgButtons::YesNo, 1) !=
          MsgAnswer::Yes)
    return std::nullopt;
  return path;
}

}  // namespace sf
