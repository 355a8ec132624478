/*
 * Parses the marked lines of the help text into main and sub headings with their body texts, and
 * builds what is said while moving through them. ParseHelp stores in each sub heading the index of
 * the main heading above it. A grid row is one entry of subs, and its main heading is looked up
 * through that index. The spoken texts fetch names through MainName and SubName, which answer an
 * empty string for a row out of range.
 */
#include "tools/help_text.h"

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "speech/words.h"

namespace sf {

namespace {

constexpr std::string_view kMainMark = "■";
constexpr std::string_view kSubMark = "◆";
constexpr std::string_view kHiddenMark = "●";

bool StartsWith(std::string_view line, std::string_view mark) {
  // substr shortens itself to the line, so a line shorter than the mark simply compares unequal.
  return line.substr(0, mark.size()) == mark;
}

// Half-width blanks, tabs and the ideographic space at both ends.
std::string TrimBlanks(std::string_view s) {
  // Tells whether a blank starts at byte i and hands back its width, 1 or 3 bytes, for the loop to
  // step over.
  auto blankAt = [&](size_t i, size_t* len) {
    if (s[i] == ' ' || s[i] == '\t') return *len = 1, true;
    if (s.substr(i, 3) == "\u3000") return *len = 3, true;
    return false;
  };
  size_t len = 0;
  size_t b = 0;
  while (b < s.size() && blankAt(b, &len)) b += len;
  size_t e = s.size();
  // Going backwards, the three-byte blank has to be tested by its end, so blankAt does not fit
  // here. The test against b keeps an all-blank text from being cut past its start.
  while (e > b) {
    if (s[e - 1] == ' ' || s[e - 1] == '\t') {
      --e;
    } else if (e - b >= 3 && s.substr(e - 3, 3) == "\u3000") {
      e -= 3;
    } else {
      break;
    }
  }
  return std::string(s.substr(b, e - b));
}

void AppendLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += '\n';
  text += line;
}

}  // namespace

std::string HelpBook::MainName(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  const int m = subs[row].mainIndex;
  // A sub heading that came before any main heading has index -1 and gets an empty name.
  return m >= 0 ? mains[m].name : std::string();
}

std::string HelpBook::SubName(int row) const {
  return row >= 0 && row < RowCount() ? subs[row].name : std::string();
}

// Column 0 gives the body text of the main heading, column 1 that of the sub heading; other
// columns are empty.
std::string HelpBook::CellText(int row, int col) const {
  if (row < 0 || row >= RowCount()) return {};
  if (col == 1) return subs[row].text;
  const int m = subs[row].mainIndex;
  return col == 0 && m >= 0 ? mains[m].text : std::string();
}

std::string HelpBook::FirstText() const { return mains.empty() ? std::string() : mains[0].text; }

HelpBook ParseHelp(const std::vector<std::string>& lines) {
  HelpBook book;
  // The text of the latest heading; set right after each push_back, so a
  // growing vector never leaves it dangling.
  std::string* target = nullptr;
  // Starts at the second line: the first is not parsed, even if it carries a mark.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (StartsWith(line, kMainMark)) {
      book.mains.push_back({TrimBlanks(std::string_view(line).substr(kMainMark.size())), {}});
      target = &book.mains.back().text;
    } else if (StartsWith(line, kSubMark)) {
      // The index is that of the latest main heading: 1 after two of them, -1 before the first.
      // Unlike a main name, the sub name keeps its blanks.
      book.subs.push_back({line.substr(kSubMark.size()), {}, static_cast<int>(book.mains.size()) - 1});
      target = &book.subs.back().text;
    } else if (StartsWith(line, kHiddenMark)) {
      // Drops this line only. The target stays, so plain lines after it still join the heading
      // before it.
      continue;
    } else if (target) {
      // Plain lines ahead of the first heading have no target and are dropped.
      AppendLine(*target, line);
    }
  }
  return book;
}

HelpBook ReadHelpFile(const std::filesystem::path& file) {
  return ParseHelp(SplitLines(ReadCp932File(file)));
}

std::filesystem::path HelpFilePath() { return RedirectedProgramFile(kHelpFileName); }

std::string HelpMissingMessage() {
  return "ヘルプファイル(" + std::string(kHelpBaseName) + ")がありません";
}

std::string HelpOpeningText(const HelpBook& book) {
  // Row 0 may belong to a later main heading when the first has no sub headings. Without any rows
  // the first main heading is named instead.
  std::string name = book.RowCount() > 0 ? book.MainName(0)
                                         : (book.mains.empty() ? std::string() : book.mains[0].name);
  return "ヘルプ 大目次\u3000" + name;
}

std::string HelpGridEntryText(const HelpBook& book, int row, int col) {
  return col == 0 ? "大目次\u3000" + book.MainName(row) : "小目次\u3000" + book.SubName(row);
}

std::string HelpRowChangeText(const HelpBook& book, int oldRow, int newRow, int col) {
  if (col == 0) return "大目次\u3000" + book.MainName(newRow);
  // The main heading is repeated only when it changes. An old row out of range, such as -1, counts
  // as a change, so both names are said.
  const bool sameMain = oldRow >= 0 && oldRow < book.RowCount() && newRow < book.RowCount() &&
                        book.subs[oldRow].mainIndex == book.subs[newRow].mainIndex;
  if (sameMain) return book.SubName(newRow);
  return "大目次\u3000" + book.MainName(newRow) + " " + book.SubName(newRow);
}

std::string HelpRowEdgeText(const HelpBook& book, int row, int col, bool down) {
  return std::string(down ? kLowerEdgeWord : kUpperEdgeWord) + HelpGridEntryText(book, row, col);
}

// At an edge the column stays, and the edge word comes before the name of the current cell;
// otherwise only the neighbouring cell is named.
std::string HelpColumnMoveText(const HelpBook& book, int row, int col, bool right) {
  std::string text;
  int newCol = col;
  if (right) {
    if (col >= 1) text = kRightEdgeWord; else newCol = col + 1;
  } else {
    if (col <= 0) text = kLeftEdgeWord; else newCol = col - 1;
  }
  text += newCol == 0 ? "大目次 " + book.MainName(row) : "小目次 " + book.SubName(row);
  return text;
}

}  // namespace sf
