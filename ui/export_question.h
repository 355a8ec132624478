#pragma once
// AskExportFile: the save question every export shares (the ledger's and the
// report windows', the print preview's PDF). The chooser, titled "ファイル保存",
// opens in the kind's own folder below the export folder (export folder/csv,
// /txt, /html, /pdf), made when missing, with the suggested name in its name
// field; a name typed without an extension gets the kind's. An existing
// file is replaced only after はい to "<path>は存在しますが上書きをしますか"
// (いいえ has the focus, so a hurried Enter keeps the old file).
//
// Returns the path to write, or nothing when the user cancelled or refused to
// replace. Raises FileError when the kind's folder cannot be made.

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/export_text.h"

class QWidget;

namespace sf {

std::optional<std::filesystem::path> AskExportFile(QWidget* parent, ExportKind kind,
                                                 const std::string& suggestedName = {});

}  // namespace sf
