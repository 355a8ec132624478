#pragma once
// The help text sf2help.txt: one CP932 file divided by heading lines into main
// sections (大目次, a line starting "■") and their sub-sections (小目次, "◆").
// Lines starting "●" are notes for whoever edits the file and are never shown;
// the first line of the file (its title) and empty lines are dropped.
// A section's text is its lines joined with "\n", without a final break.
//
// The contents grid has one row per sub-section: column 0 the name of its main
// section, column 1 its own name. The Help*Text functions give what the viewer
// announces for a row and column of that grid.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct HelpSection {
  std::string name;
  std::string text;
};

struct HelpSubSection {
  std::string name;
  std::string text;
  int mainIndex = -1;  // -1: came before any main section
};

struct HelpBook {
  std::vector<HelpSection> mains;
  std::vector<HelpSubSection> subs;  // the grid's rows, in file order

  int RowCount() const { return static_cast<int>(subs.size()); }
  // The main section's name of a row ("" for none or a row outside).
  std::string MainName(int row) const;
  std::string SubName(int row) const;
  // The text a cell shows in the memo: column 0 the main section's, column 1 the
  // sub-section's ("" outside).
  std::string CellText(int row, int col) const;
  // The text shown on opening: the first main section's ("" without one).
  std::string FirstText() const;
};

inline constexpr std::string_view kHelpBaseName = "sf2help";
inline constexpr std::string_view kHelpFileName = "sf2help.txt";

// Lines as read from the file (without line ends).
HelpBook ParseHelp(const std::vector<std::string>& lines);
// Reads a CP932 help file; raises FileError / EncodingError like ReadCp932File.
HelpBook ReadHelpFile(const std::filesystem::path& file);
// sf2help.txt in the program folder (copied there from the shipped resources
// when missing).
std::filesystem::path HelpFilePath();
// "ヘルプファイル(sf2help)がありません"
std::string HelpMissingMessage();

// --- what the viewer says -----------------------------------------------------

// "ヘルプ 大目次　" + the main name of row 0 (of the first main section when the
// grid has no rows).
std::string HelpOpeningText(const HelpBook& book);
// Focus back in the grid: "大目次　" + main name, or "小目次　" + sub name.
std::string HelpGridEntryText(const HelpBook& book, int row, int col);
// The cursor moved from oldRow to newRow in column col.
std::string HelpRowChangeText(const HelpBook& book, int oldRow, int newRow, int col);
// Up at the first row / Down at the last row: edge word + HelpGridEntryText.
std::string HelpRowEdgeText(const HelpBook& book, int row, int col, bool down);
// Left / Right from column col (the grid has the two columns 0 and 1).
std::string HelpColumnMoveText(const HelpBook& book, int row, int col, bool right);

}  // namespace sf
