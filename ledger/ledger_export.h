#pragma once
// The ledger written out as the user sees it (ファイル保存): as CSV or as
// fixed-width text, for the item and period shown.
//
// Lines, in either kind:
//   1  the year of the first entry + "年"
//   2  the column labels
//   3  the carried-over row: "繰越残高" and the balance
//   .. one line per entry: running number (with its mark "C"), date, other item,
//      description, the amounts as the grid shows them (thousands separators)
//   .. an account's totals row, as the grid shows it
// The columns are always those of the week, month and year views: the day view's
// entries have no date column on screen, yet the file gets every entry's date.
// An account has deposit, withdrawal and balance (no,hizuke,hinmoku,tekiyo,kari,
// kasi,zan: 91 bytes a text line); an income or expense item has amount and
// running total (no,hizuke,hinmoku,tekiyo,kingaku,zan: 78 bytes) and, like its
// grid, no totals row.
//
// Text widths in Shift-JIS bytes: no 4 right, hizuke 7 centre, hinmoku 17 left,
// tekiyo 24 left, amounts 13 right; the carried-over and totals labels are
// centred over the columns before the amounts.
//
// The HTML kind holds the same rows in one table captioned with the list's
// title and period ("現金一覧表 2011年 4月度 "); the year line is left out (the
// caption has it). Each entry's date heads its row; the carried-over label heads
// its row across every column but the balance, the totals label across the
// columns before the amounts.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "foundation/export_html.h"
#include "foundation/export_text.h"
#include "ledger/ledger_grid.h"

namespace sf {

class LabelDefinitions;

inline constexpr std::string_view kExportDoneText = "保存終わり ";
inline constexpr std::string_view kNoExportFolderMessage =
    "ファイル保存先フォルダが設定されていません\n環境設定のファイル保存先フォルダ設定で設定してください";
inline constexpr std::string_view kExportFolderMissingMessage = "ファイル保存先フォルダがありません";

// The file's lines (UTF-8, without line ends). periodStart gives the year when
// the period has no entry. Raises StorageError when rows of the period could not
// be read: a file with blank rows is never written.
std::vector<std::string> LedgerExportLines(const LedgerGrid& grid, const LabelDefinitions& labels,
                                           ExportKind kind, DateNumber periodStart);

// The HTML kind's table; raises as LedgerExportLines.
ExportDocument LedgerExportDocument(const LedgerGrid& grid, const LabelDefinitions& labels,
                                    const std::string& itemName, Period displayed);
// "<item>一覧表": the title of the HTML kind and of the printed list.
std::string LedgerExportTitle(const std::string& itemName);

// The message after a failed export; the ledger stays as it was.
std::string ExportFailedMessage(const std::string& file, const std::string& reason);
// The desktop's opener could not be started for the export folder.
std::string ExportFolderNotOpenedMessage(const std::string& folder);
// The question before the chosen export folder is kept.
std::string ExportFolderQuestion(const std::string& folder);

}  // namespace sf
