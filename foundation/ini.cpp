#include "foundation/ini.h"

#include <system_error>
#include <vector>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text.h"

namespace sf {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// One line of an ini file as read from disk: its bytes without the line end,
// the line end itself, and what the line means.
struct RawLine {
  std::string bytes;    // CP932, without the line end
  std::string ending;   // "\r\n", "\n" or "" for a last line without one
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;     // section name or key, UTF-8, trimmed
  std::string value;    // UTF-8, trimmed, quotes removed
};

void Classify(RawLine& line) {
  std::string text;
  try {
    text = FromCp932(line.bytes);
  } catch (const EncodingError&) {
    return;  // a line we cannot read is kept as it is and never matches
  }
  std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';' || t.front() == '#') return;
  if (t.front() == '[') {
    size_t close = t.find(']');
    std::string_view name = close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
    line.kind = RawLine::kSection;
    line.name = std::string(Trim(name));
    return;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return;
  std::string_view value = Trim(t.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  line.kind = RawLine::kKey;
  line.name = std::string(key);
  line.value = std::string(value);
}

std::vector<RawLine> ParseIni(const std::string& bytes) {
  std::vector<RawLine> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    RawLine line;
    if (nl == std::string::npos) {
      line.bytes = bytes.substr(pos);
      pos = bytes.size();
    } else {
      size_t end = nl;
      if (end > pos && bytes[end - 1] == '\r') --end;
      line.bytes = bytes.substr(pos, end - pos);
      line.ending = bytes.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    Classify(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// A value that would lose blanks or quotes on the way back is written in quotes.
std::string QuotedIfNeeded(std::string_view value) {
  if (value.empty()) return {};
  bool edgeBlank = IsBlank(value.front()) || IsBlank(value.back());
  bool edgeQuotes = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  if (edgeBlank || edgeQuotes) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

}  // namespace

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def) {
  std::string bytes;
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::string(def);
    bytes = ReadFileBytes(file);
  } catch (const FileError&) {
    return std::string(def);
  }
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  bool inSection = false;
  for (const RawLine& line : ParseIni(bytes)) {
    if (line.kind == RawLine::kSection) {
      if (inSection) break;  // only the first section of that name counts
      inSection = EqualsNoCase(line.name, wantSection);
    } else if (inSection && line.kind == RawLine::kKey && EqualsNoCase(line.name, wantKey)) {
      return line.value.empty() ? std::string(def) : line.value;
    }
  }
  return std::string(def);
}

void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    throw EncodingError("設定ファイル " + file.string() + " に改行を含む値は書けません");
  // Convert first, so that a refused character leaves the file untouched.
  const std::string keyLine = ToCp932(std::string(wantKey) + "=" + QuotedIfNeeded(value));
  const std::string sectionLine = ToCp932("[" + std::string(wantSection) + "]");

  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) bytes = ReadFileBytes(file);
  std::vector<RawLine> lines = ParseIni(bytes);

  // The file's own line end; CR LF for a new file.
  std::string eol = "\r\n";
  for (const RawLine& line : lines) {
    if (!line.ending.empty()) {
      eol = line.ending;
      break;
    }
  }

  // Find the section and, in it, the key or the last non-blank line.
  size_t sectionAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == RawLine::kSection && EqualsNoCase(lines[i].name, wantSection)) {
      sectionAt = i;
      break;
    }
  }
  auto newLine = [&](const std::string& text) {
    RawLine l;
    l.bytes = text;
    l.ending = eol;
    return l;
  };
  if (sectionAt == lines.size()) {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
    lines.push_back(newLine(sectionLine));
    lines.push_back(newLine(keyLine));
  } else {
    size_t insertAt = sectionAt + 1;
    bool replaced = false;
    for (size_t i = sectionAt + 1; i < lines.size(); ++i) {
      if (lines[i].kind == RawLine::kSection) break;
      if (lines[i].kind == RawLine::kKey && EqualsNoCase(lines[i].name, wantKey)) {
        lines[i].bytes = keyLine;
        replaced = true;
        break;
      }
      if (!Trim(lines[i].bytes).empty()) insertAt = i + 1;
    }
    if (!replaced) {
      if (lines[insertAt - 1].ending.empty()) lines[insertAt - 1].ending = eol;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine(keyLine));
    }
  }

  std::string out;
  out.reserve(bytes.size() + keyLine.size() + sectionLine.size() + 8);
  for (const RawLine& line : lines) {
    out += line.bytes;
    out += line.ending;
  }
  std::filesystem::path parent = file.parent_path();
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
    throw FileError("設定ファイル " + file.string() + " のフォルダがありません");
  WriteFileAtomically(file, out);
}

std::int64_t ReadIniInteger(const std::filesystem::path& file, std::string_view section,
                            std::string_view key, std::int64_t def) {
  std::string value = ReadIniString(file, section, key, "");
  bool hasDigit = false;
  for (char c : value)
    if (c >= '0' && c <= '9') hasDigit = true;
  if (!hasDigit) return def;
  try {
    return DigitsToInteger(value);
  } catch (const ConversionError&) {
    return def;
  }
}

std::string SectionValue(std::string_view text, std::string_view section, std::string_view key) {
  const std::string header = "[" + std::string(section) + "]";
  bool found = false;
  for (const std::string& line : SplitLines(text)) {
    if (!found) {
      found = line == header;
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos && std::string_view(line).substr(0, eq) == key)
      return line.substr(eq + 1);
  }
  return {};
}

}  // namespace sf
