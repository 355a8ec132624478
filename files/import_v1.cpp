/*
 * Imports cash books that an earlier generation exported as Shift-JIS text files, one folder of
 * four files for each book. ImportV1 counts the lines for the progress display, then runs one
 * BookImport per data name and turns its exceptions into that book's failure text. Each BookImport
 * reads the raw lines first, fills a new database in a staging folder within one transaction, and
 * moves the folder into place under a free name. Lines that cannot be used are skipped and listed
 * in the shared outcome, while the rest of their book is still imported. ImportProblemsText turns
 * that outcome into the user's message.
 */
#include "files/import_v1.h"

#include <algorithm>
#include <exception>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/codepage.h"
#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "storage/DbisamDb_K.h"
#include "storage/undo_journal.h"

namespace sf {

namespace fs = std::filesystem;

fs::path ImportFolder() { return DocumentsFolder() / std::string(kImportFolderName); }

std::vector<std::string> ImportDataNames(const fs::path& exportFolder) {
  std::vector<std::string> names;
  const std::string list = ListSubfolders(exportFolder);
  // Field counts from 1, so the loop runs up to and including count.
  const int count = FieldCount(list);
  for (int i = 1; i <= count; ++i) names.push_back(Field(list, i));
  return names;
}

namespace {

// The plain name is tried as number 0, so at most 100 names are tried for one data name.
constexpr int kMaxNameSuffix = 99;

// Why the data name gets no cash-book name; empty when *name was set.
std::string ChooseBookName(std::string_view dataName, std::string* name) {
  const std::string base(dataName);
  // A base name that breaks the naming rules is refused at once, since a suffix is only ever added
  // to it and the user needs the actual reason.
  if (const std::string problem = CashBookNameProblem(base); !problem.empty())
    return "データ名「" + base + "」は出納ファイル名に使えません: " + problem;
  // The first free name wins: if "abc" and "abc_in1" exist, k reaches 2 and "abc_in2" is chosen.
  // Nothing is reserved here, so the answer holds only until someone else creates that folder; Run
  // therefore asks again under the lock.
  for (int k = 0; k <= kMaxNameSuffix; ++k) {
    const std::string candidate = k == 0 ? base : base + "_in" + std::to_string(k);
    if (!CashBookNameProblem(candidate).empty()) break;  // too long with the number
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as a
    // taken name.
    if (!fs::exists(fs::symlink_status(CashBookFolder(candidate), ec))) {
      *name = candidate;
      return {};
    }
  }
  return "データ名「" + base + "」は取り込めません: 出納ファイル名 " + base + "、" + base + "_in1～" +
         base + "_in" + std::to_string(kMaxNameSuffix) + " がすべて使われています";
}

}  // namespace

// A forecast for the caller: the reason for a refusal is dropped, and the name finally used can
// differ if another book appears before the import publishes.
std::optional<std::string> ImportedBookName(std::string_view dataName) {
  std::string name;
  if (!ChooseBookName(dataName, &name).empty()) return std::nullopt;
  return name;
}

// Splits one decoded line at its commas, honouring quoted fields. The result has at least one
// field, even for an empty line, and ReadSettings relies on that when it reads f[0]. For example,
// 1,"a,b", gives three fields: 1, then a,b and then an empty one.
std::vector<std::string> SplitImportLine(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    std::string field;
    if (i < n && line[i] == '"') {
      // A quoted field: up to the quote that is followed by a comma or the end.
      size_t j = i + 1;
      bool closed = false;
      while (j < n) {
        if (line[j] == '"') {
          // The doubled quote has to be tested first and stepped over as a pair. Otherwise its
          // second half could be taken for the closing quote: in "a"",b" that half stands before a
          // comma, yet the field is a",b.
          if (j + 1 < n && line[j + 1] == '"') {
            field += '"';
            j += 2;
            continue;
          }
          if (j + 1 == n || line[j + 1] == ',') {
            closed = true;
            ++j;
            break;
          }
          field += '"';  // a stray quote inside the text, as the earlier generation wrote it
          ++j;
          continue;
        }
        field += line[j++];
      }
      // The scan has swallowed the rest of the line by now, so the field is built afresh. For
      // "ab,3 without a closing quote it becomes ab, and 3 is left to be read as the next field.
      if (!closed) {
        // Never closed: the text after the opening quote up to the next comma.
        const size_t comma = line.find(',', i + 1);
        const size_t end = comma == std::string_view::npos ? n : comma;
        field.assign(line.substr(i + 1, end - i - 1));
        j = end;
      }
      fields.push_back(std::move(field));
      i = j;
    } else {
      const size_t comma = line.find(',', i);
      const size_t end = comma == std::string_view::npos ? n : comma;
      fields.emplace_back(line.substr(i, end - i));
      i = end;
    }
    // Both branches leave i on the comma after the field or at the end of the line, so this test
    // and the step over the comma serve quoted and plain fields alike.
    if (i >= n) break;
    ++i;  // the comma
    if (i == n) {
      fields.emplace_back();  // a trailing comma ends with an empty field
      break;
    }
  }
  return fields;
}

// Moves the old number ranges into the new id ranges and derives the class from the range: 0 to
// 100 become 1 to 101 (class 1), 101 to 200 become 1001 to 1100 (class 2), 201 to 300 become 2001
// to 2100 (class 3). So 0 becomes 1, the cash account, and 150 becomes 1050. The pair {0, 0} means
// out of range, which callers must check themselves, because id 0 is also a real row.
MappedItem MapOldItemId(std::int64_t oldId) {
  if (oldId >= 0 && oldId <= 100) return {static_cast<int>(oldId + 1), 1};
  if (oldId >= 101 && oldId <= 200) return {static_cast<int>(oldId + 900), 2};
  if (oldId >= 201 && oldId <= 300) return {static_cast<int>(oldId + 1800), 3};
  return {0, 0};
}

// Skipped lines count as trouble too, so the result can be false although each book was made.
bool ImportOutcome::AllWell() const {
  if (!lines.empty()) return false;
  return std::all_of(books.begin(), books.end(), [](const ImportBookOutcome& b) { return b.failure.empty(); });
}

// Failed books come first, then the skipped lines, cut off after maxLines with the remainder
// counted: 25 problems with maxLines 20 give 20 lines and "ほか 5行". The text is empty when there is
// nothing to tell.
std::string ImportProblemsText(const ImportOutcome& outcome, int maxLines) {
  std::string text;
  for (const ImportBookOutcome& b : outcome.books) {
    if (b.failure.empty()) continue;
    if (text.empty()) text = "取り込めなかったデータがあります\n";
    text += b.failure + "\n";
  }
  if (!outcome.lines.empty()) {
    if (!text.empty()) text += "\n";
    text += "読み込めなかった行を飛ばしました (" + std::to_string(outcome.lines.size()) + "行)\n";
    int shown = 0;
    for (const ImportLineProblem& p : outcome.lines) {
      if (shown == maxLines) break;
      text += p.dataName + " " + p.file + " " + std::to_string(p.line) + "行目: " + p.reason + "\n";
      ++shown;
    }
    const size_t rest = outcome.lines.size() - static_cast<size_t>(shown);
    if (rest > 0) text += "ほか " + std::to_string(rest) + "行\n";
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

namespace {

// A whole number made of the digits and "-" of the field; nullopt when they do
// not form one (empty, "--1", "1-2", more than 18 digits).
std::optional<std::int64_t> NumberOf(std::string_view field) {
  // Characters other than ASCII digits and "-" are dropped before the number is judged, so "1,234"
  // gives 1234 and "2004/05/06" gives 20040506, which DateOf relies on. A "-" counts as the sign
  // only when it is the first character kept.
  std::string kept;
  for (char c : field)
    if ((c >= '0' && c <= '9') || c == '-') kept += c;
  const bool negative = !kept.empty() && kept[0] == '-';
  const std::string digits = negative ? kept.substr(1) : kept;
  // Eighteen digits always fit in 64 bits, so the multiplication below cannot overflow.
  if (digits.empty() || digits.size() > 18 || digits.find('-') != std::string::npos) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return negative ? -v : v;
}

// Leading and trailing quotes off the memo text, "" as one quote inside.
std::string MemoText(std::string_view rest) {
  // Text that does not start with a quote is returned unchanged, inner quotes included. Otherwise
  // "a""b" loses its outer quotes and becomes a"b.
  if (rest.empty() || rest.front() != '"') return std::string(rest);
  std::string_view inner = rest.substr(1);
  if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
  std::string out;
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

// The lines of a file as raw bytes, without CR LF / LF; none for a missing file.
// A file that is there but cannot be read raises FileError.
std::vector<std::string> RawLines(const fs::path& file) {
  std::error_code ec;
  // A missing file is an ordinary case and gives no lines, so a book can be imported without its
  // memo file, for instance. A link with a missing target does exist by this test and goes on to
  // the read.
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  if (fs::is_directory(file, ec)) throw FileError(file.filename().string() + " がフォルダになっていて読めません");
  const std::string bytes = ReadFileBytes(file);
  std::vector<std::string> lines;
  size_t start = 0;
  // A line feed at the very end of the file starts no further line, while a last line without one
  // is still taken. CountLines must follow the same rule, or the progress total would not match
  // the lines read.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes, start, stop - start);
    start = end + 1;
  }
  return lines;
}

// Counts what RawLines will deliver, for the progress total only. A file that cannot be read adds
// 0 here instead of stopping the import of the other books.
std::int64_t CountLines(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return 0;
  try {
    const std::string bytes = ReadFileBytes(file);
    std::int64_t n = std::count(bytes.begin(), bytes.end(), '\n');
    if (!bytes.empty() && bytes.back() != '\n') ++n;
    return n;
  } catch (const std::exception&) {
    return 0;  // told when the book is read
  }
}

// The order matters: Run reads the files in this sequence and hands them on by position, 0 for
// memos, 1 for entries, 2 for items and 3 for settings.
const std::string_view kFiles[] = {kImportMemoFile, kImportEntryFile, kImportItemFile, kImportSettingFile};

struct SettingKey {
  int code;
  const char* section;
  const char* key;
};
// Setting codes that are copied into the new book's DataSet.ini, with the section and key each
// goes to. A new code needs only a row here, as ReadSettings looks them up in this table.
const SettingKey kSettingKeys[] = {
    {104, "環境設定", "集計月設定"},
    {105, "期間設定", "開始"},
    {106, "期間設定", "終了"},
    {107, "環境設定", "期間制限設定"},
};
// Kept out of the table above because its value goes into the database, in row 0 of KamokuTable,
// and not into DataSet.ini.
constexpr int kPasswordCode = 99;

// The summaries' triggers (storage/DbisamDb_K.h): a new cash book is filled
// without them and its sums made once from all entries at the end.
const char* const kSummaryTriggers[] = {"TukiSyukei_ins", "TukiSyukei_del", "TukiSyukei_upd"};

constexpr std::int64_t kReportEvery = 4096;

// Counts the lines read and tells whoever listens now and then.
class LineProgress {
 public:
  LineProgress(PassProgress* progress, std::int64_t total) : progress_(progress), total_(total) {
    if (progress_) progress_->Report(LongPass::Import, 0, total_);
  }
  void Line() {
    ++done_;
    // The last line is not reported here even when it falls on a multiple of kReportEvery; the
    // full total is left to Finish, so listeners do not hear the end before the last book is
    // published.
    if (progress_ && done_ % kReportEvery == 0 && done_ < total_) progress_->Report(LongPass::Import, done_, total_);
  }
  // A book is over (made or not): its lines count as done.
  void SetDone(std::int64_t done) { done_ = std::min(done, total_); }
  void Finish() {
    if (progress_) progress_->Report(LongPass::Import, total_, total_);
  }

 private:
  PassProgress* progress_;
  std::int64_t total_;
  std::int64_t done_ = 0;
};

void Step(const StepHook& hook, std::string_view step) {
  if (hook) hook(step);
}

// Imports a single book. It holds references to the caller's outcome, problem list, progress and
// hook, so it must not outlive them; ImportV1 uses it as a temporary.
class BookImport {
 public:
  BookImport(const fs::path& exportFolder, ImportBookOutcome& outcome, std::vector<ImportLineProblem>& problems,
             LineProgress& progress, const StepHook& hook)
      : source_(exportFolder / outcome.dataName), outcome_(outcome), problems_(problems), progress_(progress),
        hook_(hook) {}

  void Run() {
    std::string name;
    // A refused name is reported through failure and a plain return, before any file is read.
    // Later errors leave Run as exceptions, which ImportV1 turns into the same field.
    if (std::string why = ChooseBookName(outcome_.dataName, &name); !why.empty()) {
      outcome_.failure = std::move(why);
      return;
    }
    // Every file is read before anything is made: one that cannot be read
    // leaves no trace.
    std::vector<std::vector<std::string>> files;
    for (std::string_view f : kFiles) files.push_back(RawLines(source_ / fs::path(std::string(f))));

    StagingFolder staging("import");
    {
      // The inner block ends the connection's life before PublishAs moves the folder that holds
      // the database.
      CashBookDb db = OpenCashBookAt(staging.Path(), name, TablePassword());
      Step(hook_, "opened");
      Transaction tx(db);
      // The imported rows are no writes to undo.
      SetUndoJournalAside(db);
      // Without the sums' triggers while filling; EnsureSummary makes them again
      // with sums from every entry.
      for (const char* t : kSummaryTriggers) db.Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
      // Clears the default items so that those of the item file take their place. Row 0 must stay,
      // because ReadSettings updates it and does not insert it.
      db.Exec("DELETE FROM KamokuTable WHERE Kamokuid>0");
      ReadMemos(db, files[0]);
      ReadEntries(db, files[1]);
      ReadItems(db, files[2]);
      ReadSettings(db, files[3], staging.Path() / "DataSet.ini");
      RefreshEntrySides(db);
      EnsureSummary(db);
      Step(hook_, "rows");
      tx.Commit();
    }
    Step(hook_, "committed");
    {
      // Another program may have taken the name meanwhile: chosen again under the lock.
      DataRootLock lock;
      // The name may now get another suffix than the one the staging database was opened with. The
      // lock is held until PublishAs is done, so the free name found here and its use belong
      // together.
      if (std::string why = ChooseBookName(outcome_.dataName, &name); !why.empty()) {
        outcome_.failure = std::move(why);
        return;
      }
      staging.PublishAs(CashBookFolder(name));
    }
    outcome_.bookName = name;
    Step(hook_, "published");
  }

 private:
  void Problem(std::string_view file, int line, std::string reason) {
    problems_.push_back({outcome_.dataName, std::string(file), line, std::move(reason)});
  }

  // The line as UTF-8; nullopt (told) when it is no Shift-JIS or empty.
  std::optional<std::string> Decode(std::string_view file, int number, const std::string& raw) {
    // Counted before any check, so blank and undecodable lines move the progress as well, just as
    // CountLines included them in the total.
    progress_.Line();
    if (raw.find_first_not_of(" \t") == std::string::npos) return std::nullopt;  // blank lines carry nothing
    try {
      return FromCp932(raw);
    } catch (const EncodingError&) {
      Problem(file, number, "Shift-JISとして読めない文字があります");
      return std::nullopt;
    }
  }

  // Like DateOf and NumberField, this records the problem itself, so a caller just goes on to the
  // next line. That way a line is listed once, with the first reason found.
  bool FieldCountIs(std::string_view file, int number, const std::vector<std::string>& f, size_t lo, size_t hi) {
    if (f.size() >= lo && f.size() <= hi) return true;
    const std::string wanted = lo == hi ? std::to_string(lo) : std::to_string(lo) + "～" + std::to_string(hi);
    Problem(file, number, "項目の数が " + std::to_string(f.size()) + " です (" + wanted + " のはずです)");
    return false;
  }

  std::optional<DateNumber> DateOf(std::string_view file, int number, std::string_view field) {
    const std::optional<std::int64_t> d = NumberOf(field);
    if (!d) {
      Problem(file, number, "日付がありません");
      return std::nullopt;
    }
    // The range is checked on the 64-bit value before the cast, so an overlong number cannot be
    // cut down to something that looks like a date.
    if (*d < 0 || *d > 99991231 || !IsRealDate(static_cast<DateNumber>(*d))) {
      Problem(file, number, "日付 " + std::string(field) + " は正しい日付ではありません");
      return std::nullopt;
    }
    return static_cast<DateNumber>(*d);
  }

  std::optional<std::int64_t> NumberField(std::string_view file, int number, std::string_view what,
                                          std::string_view field) {
    std::optional<std::int64_t> v = NumberOf(field);
    if (!v) Problem(file, number, std::string(what) + "「" + std::string(field) + "」が数字ではありません");
    return v;
  }

  void ReadMemos(CashBookDb& db, const std::vector<std::string>& lines) {
    Statement st = db.Prepare("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (?1,?2,?3)");
    for (size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::optional<std::string> line = Decode(kImportMemoFile, number, lines[i]);
      if (!line) continue;
      // Only the first comma separates, since the memo text may hold commas of its own:
      // 20040506,"a,b" gives the date 20040506 and the text a,b. A line without a comma is a date
      // with an empty memo.
      const size_t comma = line->find(',');
      const std::string_view whole(*line);
      const std::optional<DateNumber> date = DateOf(kImportMemoFile, number, whole.substr(0, comma));
      if (!date) continue;
      const std::string text = comma == std::string::npos ? std::string() : MemoText(whole.substr(comma + 1));
      // The title is the beginning of the memo, cut to 128 bytes; the whole text is stored beside
      // it.
      st.Bind({*date, CutToBytes(text, 128), text}).Run();
      ++outcome_.memos;
    }
  }

  void ReadEntries(CashBookDb& db, const std::vector<std::string>& lines) {
    Statement st = db.Prepare(
        "INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Tekiyou,Kingaku) VALUES (?1,?2,?3,?4,?5)");
    for (size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::optional<std::string> line = Decode(kImportEntryFile, number, lines[i]);
      if (!line) continue;
      const std::vector<std::string> f = SplitImportLine(*line);
      // The fields are date, debit item, credit item, description and amount. They are checked in
      // full before the row is bound, so a bad field skips the entry and never stores part of it.
      if (!FieldCountIs(kImportEntryFile, number, f, 5, 5)) continue;
      const std::optional<DateNumber> date = DateOf(kImportEntryFile, number, f[0]);
      if (!date) continue;
      const auto kari = NumberField(kImportEntryFile, number, "借方の科目番号", f[1]);
      if (!kari) continue;
      const auto kasi = NumberField(kImportEntryFile, number, "貸方の科目番号", f[2]);
      if (!kasi) continue;
      const auto amount = NumberField(kImportEntryFile, number, "金額", f[4]);
      if (!amount) continue;
      // Entries use the same id mapping as ReadItems, which keeps the two tables matching: old
      // items 0 and 150 are stored as 1 and 1050. An item number outside 0 to 300 does not drop
      // the entry; that side is stored as 0.
      st.Bind({*date, MapOldItemId(*kari).id, MapOldItemId(*kasi).id, CutToBytes(f[3], 100),
               static_cast<long long>(*amount)})
          .Run();
      ++outcome_.entries;
    }
  }

  void ReadItems(CashBookDb& db, const std::vector<std::string>& lines) {
    Statement st = db.Prepare(
        "INSERT INTO KamokuTable (Kamokuid,KamokuName,KamokuBun,GroupNo,KisyuKingaku,HyoujiChk,Key,SortNo) "
        "VALUES (?1,?2,?3,0,?4,?5,?6,?7)");
    std::set<int> seen;
    bool incomeSeen = false;
    bool expenseSeen = false;
    int sortNo = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::optional<std::string> line = Decode(kImportItemFile, number, lines[i]);
      if (!line) continue;
      const std::vector<std::string> f = SplitImportLine(*line);
      if (!FieldCountIs(kImportItemFile, number, f, 4, 5)) continue;
      const auto oldId = NumberField(kImportItemFile, number, "科目番号", f[0]);
      if (!oldId) continue;
      const MappedItem item = MapOldItemId(*oldId);
      if (item.id == 0) {
        // Id 0 is the cash-book row, which holds the start password.
        Problem(kImportItemFile, number, "科目番号 " + std::to_string(*oldId) + " は 0～300 の外です");
        continue;
      }
      // The first line with an item number wins. The id is remembered before the opening balance
      // is checked, so a later line with the same number is a duplicate even if this one is then
      // skipped.
      if (!seen.insert(item.id).second) {
        Problem(kImportItemFile, number, "科目番号 " + std::to_string(*oldId) + " が前の行と重複しています");
        continue;
      }
      // An opening balance that is empty or only spaces means 0; anything else has to be a number,
      // or the item is skipped.
      std::optional<std::int64_t> opening = std::int64_t{0};
      if (f[2].find_first_not_of(" ") != std::string::npos) opening = NumberField(kImportItemFile, number, "期首金額", f[2]);
      if (!opening) continue;
      // Sort numbers follow the order of the file and start again at the first income item and the
      // first expense item. Old items 0, 1, 2, 101, 102, 201 in that order get 0, 1, 2, 1, 2, 1. A
      // class that turns up again later does not restart the count.
      if (item.bun == 2 && !incomeSeen) {
        incomeSeen = true;
        sortNo = 0;
      }
      if (item.bun == 3 && !expenseSeen) {
        expenseSeen = true;
        sortNo = 0;
      }
      // Cash (id 1) always sorts as 0 and uses up no number, wherever it stands in the file.
      const int sort = item.id == 1 ? 0 : ++sortNo;
      const SqlValue key = f.size() >= 5 && !f[4].empty() ? SqlValue(f[4]) : SqlValue();
      st.Bind({item.id, CutToBytes(f[1], 30), item.bun, static_cast<long long>(*opening), f[3] == "1", key, sort})
          .Run();
      ++outcome_.items;
    }
  }

  void ReadSettings(CashBookDb& db, const std::vector<std::string>& lines, const fs::path& dataSet) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const std::optional<std::string> line = Decode(kImportSettingFile, number, lines[i]);
      if (!line) continue;
      const std::vector<std::string> f = SplitImportLine(*line);
      const std::optional<std::int64_t> code = NumberOf(f[0]);
      const auto known = std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                                      [&](const SettingKey& k) { return code && k.code == *code; });
      // Other codes are passed over without a problem, and before the field count is checked, so
      // settings this import has no use for never appear in the user's list.
      if (!code || (*code != kPasswordCode && known == std::end(kSettingKeys))) continue;  // not ours
      if (!FieldCountIs(kImportSettingFile, number, f, 2, 2)) continue;
      if (*code == kPasswordCode) {
        db.Exec(
            "UPDATE KamokuTable SET KamokuName=?1, KamokuBun=0, GroupNo=0, HyoujiChk=0, Key='' "
            "WHERE Kamokuid=0",
            {CutToBytes(f[1], 30)});
      } else {
        // The ini file lies outside the database transaction, but it is written into the staging
        // folder and so reaches dat/ together with the book.
        WriteIniString(dataSet, known->section, known->key, f[1]);
      }
    }
  }

  fs::path source_;
  ImportBookOutcome& outcome_;
  std::vector<ImportLineProblem>& problems_;
  LineProgress& progress_;
  const StepHook& hook_;
};

}  // namespace

ImportOutcome ImportV1(const std::vector<std::string>& dataNames, const fs::path& exportFolder,
                       PassProgress* progress, const StepHook& hook) {
  // Line counts are kept per book so that the progress can be set right after each one, however
  // far its import got.
  std::vector<std::int64_t> bookLines;
  std::int64_t total = 0;
  for (const std::string& n : dataNames) {
    std::int64_t lines = 0;
    for (std::string_view f : kFiles) lines += CountLines(exportFolder / n / fs::path(std::string(f)));
    bookLines.push_back(lines);
    total += lines;
  }
  ImportOutcome outcome;
  LineProgress lines(progress, total);
  std::int64_t done = 0;
  for (size_t i = 0; i < dataNames.size(); ++i) {
    // The reference stays valid for this pass only: the next emplace_back may move the elements.
    // The BookImport that uses it is gone by then.
    ImportBookOutcome& book = outcome.books.emplace_back();
    book.dataName = dataNames[i];
    // Problems of all books share one list; this mark lets a failed book take back its own without
    // touching those of earlier books.
    const size_t problemsBefore = outcome.lines.size();
    try {
      BookImport(exportFolder, book, outcome.lines, lines, hook).Run();
    } catch (const std::exception& e) {
      book.failure = "データ名「" + book.dataName + "」を取り込めませんでした: " + e.what();
    }
    if (!book.failure.empty()) {
      // Nothing of it was made: its lines are not worth listing.
      outcome.lines.resize(problemsBefore);
      // The counters rose with each inserted row, and those rows went with the abandoned staging
      // book.
      book.entries = book.items = book.memos = 0;
    }
    // A book that stopped early jumps to its full share. With books of 100 and 50 lines, the
    // second starts from 100 even if the first was refused for its name.
    done += bookLines[i];
    lines.SetDone(done);
  }
  lines.Finish();
  return outcome;
}

}  // namespace sf
