#include "foundation/ini.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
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

// --- The files as last read or written -------------------------------------------------
//
// Every file is read from disk once and kept: its bytes, where each line lies in
// them and where the first section of each name starts. A read looks through that
// section only; a write edits the kept bytes in place and writes them out. Each use
// compares the file's stamp on disk with the kept one, so a change by another
// program is seen at the next read.

// What the disk says of a file: replacing (inode), resizing or rewriting it
// (modification and change times) gives another stamp.
struct DiskStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const DiskStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// Only regular files have a stamp; a missing file, a folder and the like none.
std::optional<DiskStamp> StampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return DiskStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed this recently may change again within one step of the file
// system's clock without its stamp changing (FAT's step is 2 s); such a stamp is
// not trusted, and the next use reads the disk again.
constexpr time_t kSettleSeconds = 3;

bool Settled(const DiskStamp& stamp) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - std::max(stamp.modified.tv_sec, stamp.changed.tv_sec) >= kSettleSeconds;
}

std::string AsciiLowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

struct KeptFile {
  DiskStamp stamp;
  bool trusted = false;  // the stamp alone tells whether the file changed
  std::string bytes;     // CP932, as on disk
  struct Span {
    size_t begin, end, next;  // the line's text is [begin, end); the next line starts at next
  };
  std::vector<Span> lines;
  // The header line of the first section of each name (ASCII-lowercased).
  std::unordered_map<std::string, size_t> sections;

  explicit KeptFile(std::string content) : bytes(std::move(content)) {
    size_t pos = 0;
    while (pos < bytes.size()) {
      size_t nl = bytes.find('\n', pos);
      size_t next = nl == std::string::npos ? bytes.size() : nl + 1;
      size_t end = nl == std::string::npos ? bytes.size() : nl;
      if (end > pos && bytes[end - 1] == '\r') --end;
      lines.push_back({pos, end, next});
      pos = next;
    }
    for (size_t i = 0; i < lines.size(); ++i) Indexed(i);
  }

  RawLine Line(size_t i) const {
    RawLine line;
    line.bytes = bytes.substr(lines[i].begin, lines[i].end - lines[i].begin);
    line.ending = bytes.substr(lines[i].end, lines[i].next - lines[i].end);
    Classify(line);
    return line;
  }

  // Notes line i in `sections` when it is the first section of its name.
  void Indexed(size_t i) {
    // Only a line whose first byte other than a blank is "[" can be a section.
    const size_t first = bytes.find_first_not_of(" \t\r", lines[i].begin);
    if (first >= lines[i].end || bytes[first] != '[') return;
    RawLine line = Line(i);
    if (line.kind == RawLine::kSection) sections.try_emplace(AsciiLowered(line.name), i);
  }

  // Replaces the text of line i (not its ending); every later line moves.
  void ReplaceText(size_t i, std::string_view text) {
    Span& line = lines[i];
    const size_t ending = line.next - line.end;
    const size_t delta = text.size() - (line.end - line.begin);  // modulo: may "wrap" below 0
    bytes.replace(line.begin, line.end - line.begin, text);
    line.end = line.begin + text.size();
    line.next = line.end + ending;
    for (size_t k = i + 1; k < lines.size(); ++k) {
      lines[k].begin += delta;
      lines[k].end += delta;
      lines[k].next += delta;
    }
  }

  // Inserts the whole line text + ending before line i (i == lines.size(): at the end).
  void InsertLine(size_t i, std::string_view text, std::string_view ending) {
    const size_t at = i < lines.size() ? lines[i].begin : bytes.size();
    bytes.insert(at, std::string(text) + std::string(ending));
    const size_t added = text.size() + ending.size();
    for (size_t k = i; k < lines.size(); ++k) {
      lines[k].begin += added;
      lines[k].end += added;
      lines[k].next += added;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), Span{at, at + text.size(), at + added});
    for (auto& [name, at_line] : sections)
      if (at_line >= i) ++at_line;
    Indexed(i);
  }

  // Gives a last line without a line end the ending eol.
  void EndLastLine(std::string_view eol) {
    if (lines.empty() || lines.back().next != lines.back().end) return;
    bytes.append(eol);
    lines.back().next += eol.size();
  }
};

// A handful of files are in use at a time (Haset.ini, a cash book's DataSet.ini
// and ver.ini, Hinmoku.data); past this many the least recently used are dropped.
constexpr size_t kMaxKeptFiles = 16;

class KeptFiles {
 public:
  // The file as it is on disk now, read only when what is kept is not it; null
  // for a file that is missing, not a regular file or unreadable.
  KeptFile* Current(const std::filesystem::path& file) {
    const std::optional<DiskStamp> stamp = StampOf(file);
    const std::string key = file.string();
    auto it = files_.find(key);
    if (stamp && it != files_.end() && it->second.trusted && it->second.stamp == *stamp)
      return &Used(it)->second;
    Forget(file);
    if (!stamp) return nullptr;
    std::string bytes;
    try {
      bytes = ReadFileBytes(file);
    } catch (const FileError&) {
      return nullptr;
    }
    KeptFile kept(std::move(bytes));
    kept.stamp = *stamp;
    // A file that changed while it was read is read again next time.
    const std::optional<DiskStamp> after = StampOf(file);
    kept.trusted = after && *after == *stamp && Settled(*stamp);
    return Put(key, std::move(kept));
  }

  // After our own write of `kept`: kept as the file's content, trusted as a read
  // file is (another program may rewrite it within the same clock step).
  void Written(const std::filesystem::path& file, KeptFile kept) {
    const std::optional<DiskStamp> stamp = StampOf(file);
    Forget(file);
    if (!stamp || static_cast<size_t>(stamp->size) != kept.bytes.size()) return;
    kept.stamp = *stamp;
    kept.trusted = Settled(*stamp);
    Put(file.string(), std::move(kept));
  }

  void Forget(const std::filesystem::path& file) {
    auto it = files_.find(file.string());
    if (it == files_.end()) return;
    std::erase(order_, it->first);
    files_.erase(it);
  }

  std::mutex& Mutex() { return mutex_; }

 private:
  using Map = std::map<std::string, KeptFile>;

  Map::iterator Used(Map::iterator it) {
    std::erase(order_, it->first);
    order_.push_back(it->first);
    return it;
  }

  KeptFile* Put(const std::string& key, KeptFile kept) {
    while (order_.size() >= kMaxKeptFiles) {
      files_.erase(order_.front());
      order_.erase(order_.begin());
    }
    order_.push_back(key);
    return &files_.insert_or_assign(key, std::move(kept)).first->second;
  }

  std::mutex mutex_;
  Map files_;
  std::vector<std::string> order_;  // least recently used first
};

KeptFiles& Kept() {
  static KeptFiles kept;
  return kept;
}

}  // namespace

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def) {
  std::lock_guard lock(Kept().Mutex());
  const KeptFile* kept = Kept().Current(file);
  if (!kept) return std::string(def);
  const auto s = kept->sections.find(AsciiLowered(Trim(section)));
  if (s == kept->sections.end()) return std::string(def);
  const std::string_view wantKey = Trim(key);
  for (size_t i = s->second + 1; i < kept->lines.size(); ++i) {
    const RawLine line = kept->Line(i);
    if (line.kind == RawLine::kSection) break;  // only the first section of that name counts
    if (line.kind == RawLine::kKey && EqualsNoCase(line.name, wantKey))
      return line.value.empty() ? std::string(def) : line.value;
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

  std::lock_guard lock(Kept().Mutex());
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    Kept().Forget(file);
    throw FileError("設定ファイル " + file.string() + " がフォルダになっているため書き込めません");
  }
  const std::filesystem::path parent = file.parent_path();
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
    throw FileError("設定ファイル " + file.string() + " のフォルダがありません");
  // The edit is made on a copy: what is kept stays the file on disk until the
  // write has succeeded.
  std::optional<KeptFile> edited;
  if (const KeptFile* kept = Kept().Current(file)) {
    edited.emplace(*kept);
  } else {
    std::string bytes;
    if (std::filesystem::exists(file, ec)) bytes = ReadFileBytes(file);  // FileError: unreadable
    edited.emplace(std::move(bytes));
  }
  KeptFile& f = *edited;

  // The file's own line end; CR LF for a new file.
  std::string eol = "\r\n";
  for (const KeptFile::Span& s : f.lines) {
    if (s.next != s.end) {
      eol = f.bytes.substr(s.end, s.next - s.end);
      break;
    }
  }

  const auto s = f.sections.find(AsciiLowered(wantSection));
  if (s == f.sections.end()) {
    f.EndLastLine(eol);
    f.InsertLine(f.lines.size(), sectionLine, eol);
    f.InsertLine(f.lines.size(), keyLine, eol);
  } else {
    // The key's line, or the place after the section's last non-blank line.
    const size_t sectionAt = s->second;
    size_t insertAt = sectionAt + 1;
    bool replaced = false;
    for (size_t i = sectionAt + 1; i < f.lines.size(); ++i) {
      const RawLine line = f.Line(i);
      if (line.kind == RawLine::kSection) break;
      if (line.kind == RawLine::kKey && EqualsNoCase(line.name, wantKey)) {
        f.ReplaceText(i, keyLine);
        replaced = true;
        break;
      }
      if (!Trim(line.bytes).empty()) insertAt = i + 1;
    }
    if (!replaced) {
      // Only the last line can lack a line end.
      if (f.lines[insertAt - 1].next == f.lines[insertAt - 1].end) f.EndLastLine(eol);
      f.InsertLine(insertAt, keyLine, eol);
    }
  }

  try {
    WriteFileAtomically(file, f.bytes);
  } catch (...) {
    Kept().Forget(file);
    throw;
  }
  Kept().Written(file, std::move(f));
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
