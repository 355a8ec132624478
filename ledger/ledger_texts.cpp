/*
 * Builds the ledger's captions, menu labels, messages and the text spoken as the cursor moves over
 * the grid. The cursor functions take a cell, work out the target cell and its reading, and return
 * both in a LedgerMove; the grid itself is only read. Vertical moves read the target row through
 * GridYmiage and LedgerRowText, while horizontal moves on ordinary rows read a single cell; both
 * use the same helpers for the memo, carried-over and totals rows. Ordinary rows go through
 * Describe, which puts the grid into the form ReadRow and ReadCell take. MyCalendar is the part
 * that keeps state: Load must have found a file before TitleText has notes to give.
 */
#include "ledger/ledger_texts.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "foundation/codepage.h"
#include "foundation/ini.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "speech/grid_reading.h"
#include "speech/words.h"

namespace sf {

namespace {

constexpr int kCalendarNoteBytes = 50;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of Japanese text can be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The number formed by the digits of the text (0 when none).
int DigitNumber(std::string_view text) {
  // Characters other than digits are skipped rather than ending the number, so "01/05" gives 105.
  // The limit is checked after each digit: a value above 99999999 gives 0, and the result always
  // fits an int.
  long long n = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      if (n > 99999999) return 0;
    }
  }
  return static_cast<int>(n);
}

// 20110105 gives 105, the same number Load makes of the key "0105", so the two can be compared
// without padding.
int MonthDay(DateNumber d) { return d % 10000; }

}  // namespace

// --- My calendar -------------------------------------------------------------------

void MyCalendar::Load(const std::filesystem::path& folder) {
  // Both members are cleared first, so loading a second folder that has no file leaves none of the
  // first folder's notes behind.
  file_.clear();
  common_.clear();
  // With the error code, a folder that can't be opened gives an empty loop instead of an
  // exception, and file_ stays empty.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (Lower(entry.path().filename().string()) == "mycalender.txt" && entry.is_regular_file(ec)) {
      file_ = entry.path();
      break;
    }
  }
  if (file_.empty()) return;
  std::vector<std::string> lines;
  try {
    lines = ReadCp932Lines(file_);
  } catch (const std::exception&) {
    // file_ stays set here, so TitleText still tries the year's section even though no yearly
    // notes were loaded.
    return;  // a file the user broke shows no notes; the ledger still works
  }
  bool inCommon = false;
  for (const std::string& line : lines) {
    if (!inCommon) {
      // The marker must be the whole line; lines before it, the year sections among them, are
      // passed over.
      if (line == "[共通]") inCommon = true;
      continue;
    }
    if (line == "[END]") break;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The split is at the first '=', so a note may itself contain '='. emplace keeps the first
    // note when a date occurs twice. A key without digits is stored under 0, which no month and
    // day form.
    common_.emplace(DigitNumber(std::string_view(line).substr(0, eq)), line.substr(eq + 1));
  }
}

std::string MyCalendar::TitleText(DateNumber d) const {
  std::string yearly;
  if (auto it = common_.find(MonthDay(d)); it != common_.end()) yearly = it->second;
  std::string ofYear;
  if (!file_.empty()) {
    try {
      // For 20110105 this looks up key "0105" in section "2011"; ZeroPad restores the leading zero
      // that the number lost. The file is read on each call, so an edited year note shows without
      // another Load.
      ofYear = ReadIniString(file_, std::to_string(d / 10000), ZeroPad(MonthDay(d), 4), "");
    } catch (const std::exception&) {
      // A failed read drops only this year's note; the yearly one is still returned.
      ofYear.clear();
    }
  }
  return CutToBytes(yearly, kCalendarNoteBytes) + " " + CutToBytes(ofYear, kCalendarNoteBytes);
}

// --- Captions -------------------------------------------------------------------------

std::string LedgerPeriodText(int viewKind, Period p) {
  const DateNumber s = p.start, e = p.end;
  // Each day text ends with a space, so the parts below and the entry count in LedgerCaption join
  // without separators of their own.
  auto dayText = [](DateNumber n) { return DateCaption(n, "年月日") + " " + WeekdayName(n) + "曜 "; };
  switch (viewKind) {
    case kViewWeek:
      return WeekOfMonthCaption(s) + dayText(s) + "～ " + dayText(e);
    case kViewMonth:
      return DateCaption(s, "年月") + "度 ";
    case kViewYear:
      return dayText(s) + "～ " + dayText(e);
    // The day view and any unknown kind show the start date alone.
    default:
      return dayText(s);
  }
}

std::string LedgerCaption(int viewKind, Period p, int entryCount, const std::string& calendarText) {
  return LedgerPeriodText(viewKind, p) + std::to_string(entryCount) + "件 " + calendarText;
}

std::string LedgerCalendarText(int viewKind, Period p, bool myCalendarTitle, const MyCalendar& cal) {
  if (viewKind != kViewDay || !myCalendarTitle) return {};
  return cal.TitleText(p.start);
}

std::string LedgerWindowCaption(const std::string& caption, const std::string& itemName,
                                const std::string& cashBook) {
  return caption + " " + itemName + "   - [" + cashBook + "] " + std::string(kProductTitle);
}

std::string LedgerWindowCaptionAfterDateMove(const std::string& caption,
                                             const std::string& itemName,
                                             const std::string& cashBook) {
  return caption + " " + itemName + " - [" + cashBook + "] " + std::string(kProductTitle);
}

DateMenuCaptions DateMenuCaptionsFor(int viewKind) {
  // The kind indexes the four-element tables below, so a value outside the range is treated as the
  // day view instead of reading past them.
  if (viewKind < kViewDay || viewKind > kViewYear) viewKind = kViewDay;
  // The tables run day, week, month, year from index 0, one less than the view kind.
  const int v = viewKind - 1;
  static const char* const back[] = {"本日", "本週", "本月", "本年"};
  static const char* const one[] = {"１日", "１週間", "１ヶ月", "１年"};
  static const char* const prevLarge[] = {"１週間前へ(&U)　　　Ctrl+PageUp", "４週間前へ(&U)　　　Ctrl+PageUp",
                                          "１年前へ(&U)　　  　Ctrl+PageUp", ""};
  static const char* const nextLarge[] = {"１週間後へ(&D)　　　Ctrl+PageDown",
                                          "４週間後へ(&D)　　　Ctrl+PageDown",
                                          "１年後へ(&D)　　　  Ctrl+PageDown", ""};
  static const char* const unit[] = {"日", "週", "月", "年"};
  DateMenuCaptions m;
  if (viewKind == kViewDay) m.junp1 = "何日前後(&P)     マイナスで前　プラスで後に移動";
  m.junp2 = "日付ジャンプ(&J)      CTrl+J";
  m.junp3 = std::string(back[v]) + "へ戻る(&H)  Ctrl+Shift+Home";
  m.j[0] = std::string(one[v]) + "前へ(&E)　　　　PageUp";
  m.j[1] = std::string(one[v]) + "後へ(&L)　　　　PageDown";
  m.j[2] = prevLarge[v];
  m.j[3] = nextLarge[v];
  m.j[4] = std::string("前のデータ登録") + unit[v] + "へ(&B)    Ctrl+上矢印キー";
  m.j[5] = std::string("次のデータ登録") + unit[v] + "へ(&T)    Ctrl+下矢印キー";
  return m;
}

std::string ZoomWord(int zoom) {
  if (zoom <= 1) return "通常画面 ";
  return "拡大" + std::to_string(zoom - 1) + " ";
}

std::string ViewWord(int viewKind) { return Field("ニッカン,週間,月間,年間", viewKind) + "表示 "; }

// --- Reading ----------------------------------------------------------------------------

std::string LedgerDateReading(std::string_view cell, bool simpleReading) {
  // A slash marks a date in display form. A cell without one holds the stored digits or something
  // else, and is announced as an invalid date.
  if (cell.find('/') != std::string_view::npos) return SpokenDate(cell, simpleReading);
  std::string text = "日付不正 ";
  // "20110230" is split by position into 2011, 02 and 30. DigitNumber drops the leading zero
  // before Pad2 sets the width. Text of any other shape is read as it stands.
  if (cell.size() == 8 && cell.find_first_not_of("0123456789") == std::string_view::npos) {
    text += std::string(cell.substr(0, 4)) + "年" + Pad2(DigitNumber(cell.substr(4, 2))) + "月" +
            Pad2(DigitNumber(cell.substr(6, 2))) + "日";
  } else {
    text += std::string(cell);
  }
  return text;
}

std::string UncorrectableDateText(DateNumber d) {
  return "この明細の日付 " + std::to_string(d) +
         " は正しい日付ではないため訂正できません。削除して登録し直してください";
}

std::string DateEdgeText(bool forward) {
  return forward ? "9999年12月31日より後の日付はありません" : "1000年 1月 1日より前の日付はありません";
}

std::string ReadFailureText(const std::string& error) {
  return error + "\n表示を変えずに中止しました";
}

std::string CommandFailedText(const std::string& error) { return error + "\nこの操作は中止しました"; }

std::string BlankRowsText(const std::string& error) {
  return error + "\n読めない明細は空欄で表示しています";
}

std::string MissingDataQuestion(const std::string& cashBook) {
  // When backups exist, restoring the latest one is offered here first.
  return "出納ファイル「" + cashBook + "」のデータがありません（データファイルがないか、空です）。\n" +
         "復元できるバックアップはありません。\n" +
         "空の出納ファイルとして作り直しますか（いいえ: 何も変えずに終了します）";
}

namespace {

// The returned description refers to g through cellText, so it must not outlive the grid; the
// callers here use it up within one expression. keys and titles are indexed together and need an
// entry for every column.
GridDescription Describe(const LedgerGrid& g, const LedgerReadingContext& ctx) {
  GridDescription d;
  const bool simple = ctx.simpleReading;
  for (int c = 0; c < g.ColCount(); ++c) {
    GridColumnKind kind = GridColumnKind::Plain;
    if (g.keys[c] == "no") kind = GridColumnKind::RowNumber;
    if (g.keys[c] == "hizuke") kind = GridColumnKind::Date;
    d.columns.emplace_back(g.titles[c], kind);
    if (kind == GridColumnKind::Date) {
      // An empty date is spoken as the blank word when its cell is read alone, but adds nothing
      // when the whole row is read.
      d.columns.back().cellReading = [simple](std::string_view cell) {
        return cell.empty() ? BlankWord(std::string(cell)) : LedgerDateReading(cell, simple);
      };
      d.columns.back().rowReading = [simple](std::string_view cell) {
        return cell.empty() ? std::string() : " " + LedgerDateReading(cell, simple);
      };
    }
  }
  d.rowCount = g.RowCount();
  d.firstDataRow = 1;
  d.simpleReading = ctx.simpleReading;
  d.cellText = [&g](int col, int row) { return g.Cell(col, row); };
  return d;
}

std::string CarriedOverText(const LedgerGrid& g, const LedgerReadingContext& ctx) {
  const std::string& balance = g.Cell(g.LastCol(), g.carriedRow);
  if (ctx.readerAvailable) return std::string(kCarriedOverReading) + balance;
  return g.Cell(0, g.carriedRow) + " " + balance;
}

std::string MemoText(const LedgerGrid& g) { return "メモ " + BlankWord(g.Cell(0, g.memoRow)); }

// The row counts as totals only when it is also the grid's last row and the item is an account;
// otherwise it is read like an ordinary entry.
bool IsTotalsRow(const LedgerGrid& g, int row) {
  return g.account && g.totalsRow >= 0 && row == g.totalsRow && row == g.LastRow();
}

}  // namespace

std::string LedgerRowText(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col) {
  if (g.ColCount() == 0) return {};
  if (row == g.memoRow) return MemoText(g);
  if (row == g.carriedRow) return CarriedOverText(g, ctx) + " " + ctx.itemName;
  if (IsTotalsRow(g, row)) {
    std::string text;
    const int cols = g.ColCount();
    // A negative col reads from the first column. With 6 columns, 0 to 2 are read as plain text, 3
    // and 4 as their title with "合計", and 5 as the difference.
    for (int k = col < 0 ? 0 : col; k < cols; ++k) {
      if (k < cols - 3) {
        text += g.Cell(k, row) + " ";
      } else if (k == cols - 1) {
        text += "差額 " + g.Cell(k, row);
      } else {
        text += g.titles[k] + "合計 " + g.Cell(k, row) + " ";
      }
    }
    return text;
  }
  return ReadRow(Describe(g, ctx), row, col);
}

std::string GridYmiage(const LedgerGrid& g, const LedgerReadingContext& ctx,
                       const std::string& prefix, int row, int col) {
  return prefix + " " + LedgerRowText(g, ctx, row, col);
}

LedgerMove LedgerUpDown(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col,
                        bool down) {
  LedgerMove m{row, col, {}};
  std::string prefix;
  if (down) {
    if (row < g.RowCount() - 1) {
      m.row = row + 1;
    } else {
      prefix = kLowerEdgeWord;
    }
  } else {
    // Row 0 holds no data (Describe starts the data at row 1), so row 1 is the upper edge. At
    // either edge the cursor stays and the same row is read again after the edge word.
    if (row < 2) {
      prefix = kUpperEdgeWord;
    } else {
      m.row = row - 1;
    }
  }
  m.text = GridYmiage(g, ctx, prefix, m.row, col);
  return m;
}

LedgerMove LedgerLeftRight(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col,
                           bool right) {
  LedgerMove m{row, col, {}};
  std::string prefix;
  if (right) {
    if (col < g.ColCount() - 1) {
      m.col = col + 1;
    } else {
      prefix = kRightEdgeWord;
    }
  } else {
    if (col == 0) {
      prefix = kLeftEdgeWord;
    } else {
      m.col = col - 1;
    }
  }
  // Taken after the move, so the text describes the cell arrived at. On the memo and carried-over
  // rows the column changes too, but the whole row's text is read.
  const int k = m.col;
  const int cols = g.ColCount();
  if (row == g.memoRow) {
    m.text = prefix + MemoText(g);
  } else if (row == g.carriedRow) {
    m.text = prefix + CarriedOverText(g, ctx);
  } else if (IsTotalsRow(g, row)) {
    // The merged label is one cell: moving into it from the right lands on its
    // start, moving right out of it lands on the first total.
    if (k < cols - 3) {
      // With 6 columns the label covers 0 to 2: right from column 0 would reach 1 and is sent on
      // to 3, while left from 3 would reach 2 and is sent to 0.
      if (right) {
        m.col = cols - 3;
        m.text = g.titles[cols - 3] + "合計 " + g.Cell(cols - 3, row);
      } else {
        m.col = 0;
        m.text = g.Cell(0, row);
      }
    } else if (k == cols - 1) {
      m.text = "差額 " + g.Cell(k, row);
    } else {
      m.text = g.titles[k] + "合計 " + g.Cell(k, row);
    }
  } else {
    m.text = prefix + ReadCell(Describe(g, ctx), k, row);
  }
  return m;
}

LedgerMove LedgerHome(const LedgerGrid& g, int row, bool ctrl) {
  LedgerMove m{ctrl ? 1 : row, 0, {}};
  if (ctrl || row == 1) {
    m.text = std::string(kLeftEdgeWord) + g.Cell(0, 1);
  } else {
    // Other rows put the column title before the cell; the check keeps a grid without columns from
    // indexing an empty title list.
    m.text = std::string(kLeftEdgeWord) + (g.titles.empty() ? "" : g.titles[0]) + " " + g.Cell(0, row);
  }
  return m;
}

LedgerMove LedgerEnd(const LedgerGrid& g, int row, bool ctrl) {
  LedgerMove m{ctrl ? g.LastRow() : row, g.LastCol(), {}};
  // Without columns there is no last title or cell to index, so the move returns with no text.
  if (g.ColCount() == 0) return m;
  // The cell comes from m.row, not row, so that Ctrl+End reads the last row it moves to.
  m.text = std::string(kRightEdgeWord) + g.titles[g.LastCol()] + " " + g.Cell(g.LastCol(), m.row);
  return m;
}

}  // namespace sf
