/*
 * Maps a menu tag to an export kind and its file extension, builds single CSV values and
 * fixed-width fields, and writes finished lines as one CP932 file. CsvQuoted and FixedField each
 * return one piece without a separator, so joining pieces into a line is up to the caller. Lines
 * stay UTF-8 until WriteExportFile converts them in one go.
 */
#include "foundation/export_text.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text.h"

namespace sf {

ExportKind ExportKindOfTag(int tag) {
  switch (tag) {
    case 1: return ExportKind::Csv;
    case 3: return ExportKind::Html;
    default: return ExportKind::Text;
  }
}

std::string ExportExtension(ExportKind kind) {
  switch (kind) {
    case ExportKind::Csv: return "csv";
    case ExportKind::Html: return "html";
    case ExportKind::Pdf: return "pdf";
    case ExportKind::Text: break;
  }
  return "txt";
}

std::filesystem::path WithExportExtension(const std::filesystem::path& path, ExportKind kind) {
  if (path.has_extension()) return path;
  std::filesystem::path out = path;
  out += "." + ExportExtension(kind);
  return out;
}

std::string CsvQuoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string FixedField(std::string_view text, int width, int alignment) {
  std::string out = PadText(text, width, alignment);
  // A cut before a double-byte character leaves the field one byte short.
  const int missing = width - SjisLength(out);
  // With width 5, three double-byte characters are cut to two, 4 bytes, so missing is 1; the blank
  // goes in front for alignment 2 and behind otherwise.
  if (missing > 0) {
    if (alignment == 2) out.insert(0, static_cast<size_t>(missing), ' ');
    else out.append(static_cast<size_t>(missing), ' ');
  }
  return out;
}

void WriteExportFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  std::string bytes;
  try {
    bytes = ToCp932(text);
  } catch (const EncodingError& e) {
    throw FileError("ファイル " + file.string() + " に書き込めません (" + e.what() + ")");
  }
  WriteFileAtomically(file, bytes);
}

}  // namespace sf
