#pragma once
// The HTML kind of the export files: the same rows the CSV and text files hold,
// as a web page that a browser with a screen reader reads as a data table. One
// writer for the ledger and every report: each describes its rows as an
// ExportDocument, this unit turns it into the file.
//
// What the file holds, and why:
// - UTF-8 HTML5 (<!DOCTYPE html>, <html lang="ja">, <meta charset="utf-8">), the
//   document's title in <title>: a browser needs no guess of code page or language.
// - one <table> per ExportTable, its <caption> the table's title and period, so
//   that a screen reader names the table when the user enters it (the blanks
//   that pad the screen's captions closed up);
// - the column labels in <thead> as <th scope="col">; in each row the cell that
//   covers the row-header column is a <th scope="row">, so moving along a column
//   says which row the figure belongs to;
// - a cell merged over several columns (a totals label) is one cell with colspan,
//   one over several rows (a statement's group) one with rowspan: never blank
//   filler cells that a screen reader would read out one by one;
// - amounts right-aligned by the class "num" and the <style> of the head: no
//   layout tables, no presentational attributes;
// - every text escaped (& < > " '), so a description holding "<b>" reads as
//   those four characters.
// Never an empty header cell: a column whose label is empty is headed "N列目",
// a row whose header cell is empty gets a data cell there instead. A table
// without rows has one row saying so across all its columns.
//
// WriteHtmlExportFile replaces the file only when the whole text has been
// written, as WriteExportFile does for the other kinds.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct ExportCell {
  enum class Align {
    Column,  // as the column the cell starts in
    Number,  // right-aligned wherever it stands (a total under a text column)
    Text,    // left-aligned wherever it stands (a label under an amount column)
  };
  std::string text;
  int colSpan = 1;
  int rowSpan = 1;
  Align align = Align::Column;
};

struct ExportRow {
  std::vector<ExportCell> cells;  // the columns a rowspan from above covers are left out
  bool total = false;             // a totals row: set off in bold
};

struct ExportTable {
  std::string caption;               // title and period
  std::vector<std::string> headers;  // one per column
  std::vector<bool> numeric;         // per column: amounts, right-aligned; empty: none
  int rowHeader = -1;                // the column whose cell names its row; -1 none
  std::vector<ExportRow> rows;
};

struct ExportDocument {
  std::string title;  // the <title>; empty: the first table's caption
  std::vector<ExportTable> tables;
};

// The text with & < > " ' as character references.
std::string HtmlEscaped(std::string_view text);

// The whole file. Raises std::invalid_argument when a row's cells do not fill
// exactly the table's columns (a fault of the report, never of the user's data).
std::string ExportHtml(const ExportDocument& document);

// ExportHtml written as UTF-8 with LF line ends, replacing the file when whole.
// Raises FileError naming the file on any failure.
void WriteHtmlExportFile(const std::filesystem::path& file, const ExportDocument& document);

}  // namespace sf
