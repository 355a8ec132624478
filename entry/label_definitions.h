#pragma once
// The label definitions window TTigiF without any widget: its grid's cells and
// readings, the user texts it accepts, and the definitions file it writes.
//
// The grid has one row per label, in the order of the labels in memory
// (storage/settings.h): No, the key (ﾌｨｰﾙﾄﾞ), the default text (規定名) and the
// user text (項目名; empty while the default applies).
//
// The definitions file Saifunateigi.dat, in CP932 with CR LF line ends:
//   [定義設定]
//   1=idno,ID,          one line a label: row number, key, default, user text
//   ...
//   [定義終わり]
// It is written whole to a temporary file in the same folder and renamed over
// the old one, so a failed write leaves the old file as it was (FileError with
// the platform's reason). LabelDefinitions::Load reads it back.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "speech/grid_reading.h"
#include "storage/settings.h"

namespace sf {

inline constexpr std::string_view kTeigiFormName = "TigiF";
inline constexpr std::string_view kTeigiCaption = "定義設定";
inline constexpr std::string_view kTeigiGridName = "teigiset";  // GridSize.dat
inline constexpr std::string_view kTeigiKeys = "no,field,kitei,seti";
inline constexpr std::string_view kTeigiHeaderLine = "[定義設定]";
inline constexpr std::string_view kTeigiEndLine = "[定義終わり]";
inline constexpr std::string_view kTeigiRegisterQuestion = "定義を更新しますか";
inline constexpr std::string_view kTeigiRegisterCaption = "確認";
inline constexpr std::string_view kTeigiResult = "登録";  // dialog result text after registering
// A label fills a field of 8 Shift-JIS bytes (4 double-byte characters).
inline constexpr int kMaxLabelBytes = 8;
inline constexpr std::string_view kLabelTooLongMessage =
    "項目名は半角8文字（全角4文字）以内で入力してください";

// The grid columns.
enum TeigiColumn { kTeigiNoCol = 0, kTeigiKeyCol, kTeigiDefaultCol, kTeigiUserCol };
inline constexpr int kTeigiColCount = 4;

// "No", "ﾌｨｰﾙﾄﾞ", "規定名", "項目名"
std::vector<std::string> TeigiTitles();
// The cell of a label definition (rowNumber from 1) by column.
std::string TeigiCell(const teigiType& label, int rowNumber, int col);

// How the grid is read: in a row reading column 0 is the row number alone and
// each further column title + "　" + cell + " " (also when the cell is empty);
// alone, column 0 is " " + row number and the others title + " " + cell.
std::vector<GridColumn> TeigiReadingColumns();
GridDescription TeigiGridDescription(int rowCount, std::function<std::string(int col, int row)> cellText);
// "定義設定", a blank, and the row read from a column (the opening).
std::string TeigiRowPrefix();
std::string TeigiCaptionedRow(const GridDescription& grid, int row, int fromCol);

// "" when the text may become a user text, else the message (caption "確認"):
// not empty or blank, no half-width comma (it would split the file's fields),
// every character in CP932, at most 8 bytes.
std::string LabelTextProblem(std::string_view text);

// The file's lines for the labels in grid order.
std::vector<std::string> TeigiFileLines(const std::vector<teigiType>& labels);
// Writes them (temporary file, then rename). FileError / EncodingError on
// failure, with the old file untouched.
void WriteTeigiFile(const std::filesystem::path& file, const std::vector<teigiType>& labels);

}  // namespace sf
