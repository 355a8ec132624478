/*
 * Builds the selection list for each use of the dialog and translates a chosen line into a
 * question and an answer. SelectUseOf maps the request to a use, MakeSelectList fills the lines,
 * and ChoiceOf later interprets the index by the same use. The fillers leave current or firstDate
 * in the list for ChoiceOf to calculate with, so the list must reach it unchanged.
 */
#include "entry/select_list.h"

#include "entry/text_files.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "foundation/product.h"

namespace sf {

namespace {

// Blanks, tabs and ideographic spaces (U+3000, E3 80 80 in UTF-8) only.
bool IsBlankOnly(std::string_view line) {
  // An empty line runs no step and counts as blank, which is how WordsOf drops empty lines too.
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line.substr(i, 3) == "\xE3\x80\x80") {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The lines of a move list and the one that says where the moved entry is now.
void FillMove(SelectList& list, std::string_view handed) {
  list.caption = "移動先";
  const int n = FieldCount(handed);
  // Field counts from 1, while the indexes into lines count from 0.
  for (int i = 1; i <= n; ++i) list.lines.push_back(Field(handed, i));
  // With no entries, selected and current both stay -1.
  if (list.lines.empty()) {
    list.announcement = "並び替えの選択 ";
    return;
  }
  // A list without the mark (a caller's slip) starts on the first line.
  list.current = 0;
  for (size_t i = 0; i < list.lines.size(); ++i) {
    if (list.lines[i].find(kCurrentPlaceWord) != std::string::npos) {
      list.current = static_cast<int>(i);
      break;
    }
  }
  list.selected = list.current;
  list.announcement = "並び替えの選択 " + list.lines[list.current];
}

void FillPaste(SelectList& list, std::string_view handed) {
  list.caption = "データの貼り付け先";
  const DateNumber first = ParseDateText(Field(handed, 1));
  const DateNumber last = ParseDateText(Field(handed, 2));
  // A date that comes back as 0 counts as unreadable and leaves the list without lines.
  if (first != 0 && last != 0) {
    const int days = DayDifference(first, last);
    // Both ends are included: 20110401 to 20110403 is a difference of 2 and gives three lines. A
    // reversed range has a negative difference and gives none.
    if (days >= 0 && days < kMaxPasteDays) {
      list.firstDate = first;
      for (int i = 0; i <= days; ++i) list.lines.push_back(DateCaption(AddDays(first, i), "年月日"));
    }
  }
  if (!list.lines.empty()) list.selected = 0;
  list.announcement = list.caption + "の選択 " + (list.lines.empty() ? std::string() : list.lines[0]);
}

// The current line up to its first blank: the entry's own name.
std::string NameOfLine(std::string_view line) {
  const size_t blank = line.find(' ');
  return std::string(blank == std::string_view::npos ? line : line.substr(0, blank));
}

}  // namespace

std::optional<SelectUse> SelectUseOf(std::string_view request) {
  if (request == kWordListRequest) return SelectUse::WordList;
  if (request == kItemMoveRequest) return SelectUse::ItemMove;
  if (request == kPasteDateRequest) return SelectUse::PasteDate;
  // Compares the beginning only, because the item class follows the word.
  if (request.substr(0, kGroupMoveRequest.size()) == kGroupMoveRequest) return SelectUse::GroupMove;
  return std::nullopt;
}

std::vector<std::string> WordsOf(std::string_view text) {
  // One pass over the text, copying only the lines that are kept.
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    const size_t stop = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, stop - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsBlankOnly(line)) words.emplace_back(line);
    // After the last line pos lies beyond the end, which stops the loop before another substr.
    pos = stop + 1;
  }
  return words;
}

WordFile ReadWordFile(const std::filesystem::path& file) {
  WordFile out;
  std::error_code ec;
  // The error code overload does not throw, so a failed query ends in the same message as a
  // missing file or a directory.
  if (!std::filesystem::is_regular_file(file, ec)) {
    out.problem = kNoWordFileMessage;
    return out;
  }
  try {
    out.words = WordsOf(ReadUserTextFile(file));
  } catch (const EncodingError&) {
    out.problem = kUnreadableWordFileMessage;
    return out;
  } catch (const FileError& e) {
    out.problem = e.what();
    return out;
  }
  if (out.words.empty()) out.problem = kNoWordsMessage;
  return out;
}

SelectList MakeWordSelectList(WordFile words) {
  SelectList list;
  list.use = SelectUse::WordList;
  list.caption = std::string(kWordListRequest) + " - " + std::string(kProductTitle);
  list.lines = std::move(words.words);
  list.message = std::move(words.problem);
  if (!list.lines.empty()) list.selected = 0;
  list.announcement = list.caption + "の 選択";
  return list;
}

SelectList MakeSelectList(SelectUse use, std::string_view handed, const std::filesystem::path& wordFile) {
  SelectList list;
  list.use = use;
  switch (use) {
    case SelectUse::WordList:
      // Returns a list of its own; handed and the list prepared above play no part in this use.
      return MakeWordSelectList(ReadWordFile(wordFile));
    case SelectUse::ItemMove:
    case SelectUse::GroupMove:
      FillMove(list, handed);
      break;
    case SelectUse::PasteDate:
      FillPaste(list, handed);
      break;
  }
  return list;
}

std::optional<SelectChoice> ChoiceOf(const SelectList& list, int chosen) {
  // This check also protects lines[list.current] below: FillMove sets current to a valid index
  // whenever there are lines.
  if (chosen < 0 || chosen >= static_cast<int>(list.lines.size())) return std::nullopt;
  const std::string& line = list.lines[chosen];
  SelectChoice choice;
  switch (list.use) {
    case SelectUse::WordList:
      choice.result = line;
      break;
    case SelectUse::PasteDate:
      // Line i was made from firstDate plus i days, so the index is the day offset and the caption
      // need not be parsed.
      choice.result = std::to_string(AddDays(list.firstDate, chosen));
      break;
    case SelectUse::ItemMove: {
      const std::string& here = list.lines[list.current];
      // The result stays empty here, which means that the item does not move.
      if (chosen == list.current) {
        choice.question = NameOfLine(here) + " を 現在の位置のままにしますか";
      } else {
        choice.question = here + "を" + line + "に " + "移動しますか";
        // With the current line at index 3, choosing index 1 gives "-2".
        choice.result = std::to_string(chosen - list.current);
      }
      break;
    }
    case SelectUse::GroupMove: {
      const std::string& here = list.lines[list.current];
      // The blank before the target appears when it is the current line or one below it.
      choice.question = here + "を" + (chosen >= list.current ? " " : "") + line + "に移動しますか";
      // Unlike an item move, this is an absolute position: index 0 gives "1".
      choice.result = std::to_string(chosen + 1);
      break;
    }
  }
  return choice;
}

}  // namespace sf
