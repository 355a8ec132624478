#pragma once
// Export files: the lists the ledger and the report windows write out for the
// user's own programs, as CSV or as fixed-width text. Both kinds are CP932 text
// with CR LF after every line, so that a spreadsheet or editor of the Shift-JIS
// world reads them as they are. The third kind, an HTML page for a browser, is
// written by export_html.h from the same rows.
//
// A quoted CSV value doubles every double quote inside it, so a description
// holding one still reads as one value. A fixed-width field is always exactly
// its width in Shift-JIS bytes: a double-byte character that would straddle the
// edge is left out and its place filled with a blank.
//
// WriteExportFile replaces the file only when the whole text has been written:
// a write that fails (folder gone, disk full, no right, a character CP932 cannot
// hold) leaves an earlier file of that name as it was and no partial file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

// The kinds of ファイル保存, numbered as their menu items' Tags; and the print
// preview's PDF, which shares the save question.
enum class ExportKind { Csv = 1, Text = 2, Html = 3, Pdf = 4 };

// The kind of a ファイル保存 menu item's Tag: 1 CSV, 3 HTML, any other text.
ExportKind ExportKindOfTag(int tag);

// "csv" / "txt" / "html" / "pdf", without the dot: also the name of the kind's
// folder below the export folder.
std::string ExportExtension(ExportKind kind);
// The path with "." + the kind's extension appended when its file name has no
// extension of its own ("家計簿" -> "家計簿.csv"; "家計簿.dat" stays).
std::filesystem::path WithExportExtension(const std::filesystem::path& path, ExportKind kind);

// "value" between double quotes, every " inside doubled: 3"棚 -> "3""棚".
std::string CsvQuoted(std::string_view value);
// The text cut or padded to exactly width bytes; alignment 0 left, 1 centre,
// 2 right (as PadText).
std::string FixedField(std::string_view text, int width, int alignment);

// The lines (UTF-8) as CP932, each followed by CR LF, replacing the file when
// whole. Raises FileError naming the file on any failure.
void WriteExportFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace sf
