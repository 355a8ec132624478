// The cash book as a whole: its schema, opening, creating and upgrading it.
// Statements and transactions are in db_statements.cpp, names in
// cashbook_names.cpp.

#include "storage/DbisamDb_K.h"
#include "storage/db_internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"


namespace sf {

using namespace db_detail;

// ---------------------------------------------------------------------------
// Schema

namespace {

const char* const kCreateKamoku =
    "CREATE TABLE IF NOT EXISTS \"KamokuTable\" (\"Kamokuid\" INTEGER,\"KamokuBun\" INTEGER,"
    "\"GroupNo\" INTEGER,\"KamokuName\" TEXT,\"Naiyou\" TEXT,\"KisyuKingaku\" INTEGER,"
    "\"KurikosiKingaku\" INTEGER,\"Taisyaku\" INTEGER,\"KoteiChk\" INTEGER,\"SortNo\" INTEGER,"
    "\"HyoujiChk\" INTEGER,\"Key\" TEXT, PRIMARY KEY (\"Kamokuid\"))";
const char* const kCreateSiwake =
    "CREATE TABLE IF NOT EXISTS \"SiwakeTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"Hizuke\" INTEGER,\"KariBun\" INTEGER,\"KariSub\" INTEGER,\"Kariid\" INTEGER,"
    "\"KasiBun\" INTEGER,\"KasiSub\" INTEGER,\"Kasiid\" INTEGER,\"Kingaku\" INTEGER,"
    "\"Tekiyou\" TEXT,\"Tourokubi\" INTEGER,\"Kousinbi\" INTEGER,\"KiritoriChk\" INTEGER,"
    "\"etc\" TEXT,\"nyukinflg\" INTEGER)";
const char* const kCreateMemo =
    "CREATE TABLE IF NOT EXISTS \"MemoTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"Hizuke\" INTEGER,\"titol\" TEXT,\"MemoStr\" TEXT,\"YoteiHizuke\" INTEGER)";
const char* const kCreateGroup =
    "CREATE TABLE IF NOT EXISTS \"GroupTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"KamokuBun\" INTEGER,\"Groupid\" INTEGER,\"Namae\" TEXT,\"Key\" TEXT,\"GSortNo\" INTEGER)";

struct IndexDef {
  const char* name;
  const char* table;
  const char* sql;
};
// The ledger and the balances read an item's entries by side and date; the
// reports and the split read by date.
const IndexDef kIndexes[] = {
    {"SiwakeKariHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeKariHizuke ON SiwakeTable (Kariid, Hizuke)"},
    {"SiwakeKasiHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeKasiHizuke ON SiwakeTable (Kasiid, Hizuke)"},
    {"SiwakeHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeHizuke ON SiwakeTable (Hizuke)"},
    {"MemoHizuke", "MemoTable", "CREATE INDEX IF NOT EXISTS MemoHizuke ON MemoTable (Hizuke)"},
};

const char* const kTriggerNames[] = {"TukiSyukei_ins", "TukiSyukei_del", "TukiSyukei_upd"};

// One side of one entry record (NEW or OLD) added to or taken from its month and
// its day. A date that is not a number never counts (it is never before any
// date), and the credit side of an entry whose two sides are one item is left out.
std::string SummaryStep(const char* rec, bool debit, const char* sign) {
  std::string r(rec);
  std::string id = r + (debit ? ".Kariid" : ".Kasiid");
  std::string cond = id + " IS NOT NULL AND typeof(" + r + ".Hizuke) IN ('integer','real')";
  if (!debit) cond += " AND " + id + " IS NOT " + r + ".Kariid";
  std::string col = debit ? "KariSum" : "KasiSum";
  std::string out;
  struct Level {
    const char* table;
    const char* keyColumn;
    std::string key;
    bool counts;
  } levels[] = {{"TukiSyukeiTable", "Nengetu", "CAST(" + r + ".Hizuke/100 AS INTEGER)", false},
                {"HiSyukeiTable", "Hizuke", r + ".Hizuke", true}};
  for (const Level& l : levels) {
    out += std::string("INSERT OR IGNORE INTO ") + l.table + " (Kamokuid," + l.keyColumn +
           ",KariSum,KasiSum) SELECT " + id + "," + l.key + ",0,0 WHERE " + cond + ";\n";
    // The daily row also counts the entries, so a period's count needs no walk.
    const std::string count = l.counts ? std::string(",Kensu=Kensu") + sign + "1" : std::string();
    out += std::string("UPDATE ") + l.table + " SET " + col + "=" + col + sign + "IFNULL(" + r +
           ".Kingaku,0)" + count + " WHERE " + cond + " AND Kamokuid=" + id + " AND " +
           l.keyColumn + "=" + l.key + ";\n";
  }
  return out;
}

// Both sides of the entries id_No ?1..?2 with a date that is a number, as
// (id, date, debit, credit). NOT INDEXED: the id range, never a side index.
const char* const kEntrySides =
    "SELECT Kariid AS id, Hizuke AS d, IFNULL(Kingaku,0) AS kari, 0 AS kasi "
    "FROM SiwakeTable NOT INDEXED WHERE id_No BETWEEN ?1 AND ?2 AND Kariid IS NOT NULL "
    "AND typeof(Hizuke) IN ('integer','real') "
    "UNION ALL "
    "SELECT Kasiid, Hizuke, 0, IFNULL(Kingaku,0) "
    "FROM SiwakeTable NOT INDEXED WHERE id_No BETWEEN ?1 AND ?2 AND Kasiid IS NOT NULL "
    "AND typeof(Hizuke) IN ('integer','real') AND Kasiid IS NOT Kariid";

// The daily sums of one step's entries added to those of the steps before (an
// item's date may have entries in several steps).
const std::string kAddStepToDays =
    std::string(
        "INSERT OR REPLACE INTO HiSyukeiTable (Kamokuid,Hizuke,KariSum,KasiSum,Kensu) "
        "SELECT c.id, c.d, c.kari+IFNULL(h.KariSum,0), c.kasi+IFNULL(h.KasiSum,0), "
        "c.n+IFNULL(h.Kensu,0) FROM (SELECT id, d, SUM(kari) AS kari, SUM(kasi) AS kasi, "
        "COUNT(*) AS n FROM (") +
    kEntrySides +
    ") GROUP BY id, d) AS c LEFT JOIN HiSyukeiTable AS h ON h.Kamokuid=c.id AND h.Hizuke=c.d";

const char* const kMonthsFromDays =
    "INSERT INTO TukiSyukeiTable (Kamokuid,Nengetu,KariSum,KasiSum) "
    "SELECT Kamokuid, CAST(Hizuke/100 AS INTEGER) AS m, SUM(KariSum), SUM(KasiSum) "
    "FROM HiSyukeiTable GROUP BY Kamokuid, m";

std::vector<std::string> SummarySchema() {
  std::vector<std::string> sql;
  sql.push_back(
      "CREATE TABLE TukiSyukeiTable (Kamokuid INTEGER NOT NULL, Nengetu INTEGER NOT NULL, "
      "KariSum INTEGER NOT NULL DEFAULT 0, KasiSum INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (Kamokuid, Nengetu)) WITHOUT ROWID");
  sql.push_back(
      "CREATE TABLE HiSyukeiTable (Kamokuid INTEGER NOT NULL, Hizuke INTEGER NOT NULL, "
      "KariSum INTEGER NOT NULL DEFAULT 0, KasiSum INTEGER NOT NULL DEFAULT 0, "
      "Kensu INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Kamokuid, Hizuke)) WITHOUT ROWID");
  sql.push_back("CREATE TRIGGER TukiSyukei_ins AFTER INSERT ON SiwakeTable BEGIN\n" +
                SummaryStep("NEW", true, "+") + SummaryStep("NEW", false, "+") + "END");
  sql.push_back("CREATE TRIGGER TukiSyukei_del AFTER DELETE ON SiwakeTable BEGIN\n" +
                SummaryStep("OLD", true, "-") + SummaryStep("OLD", false, "-") + "END");
  sql.push_back(
      "CREATE TRIGGER TukiSyukei_upd AFTER UPDATE OF Hizuke, Kariid, Kasiid, Kingaku ON "
      "SiwakeTable BEGIN\n" +
      SummaryStep("OLD", true, "-") + SummaryStep("OLD", false, "-") +
      SummaryStep("NEW", true, "+") + SummaryStep("NEW", false, "+") + "END");
  return sql;
}

// ver.ini as the user is told of it, from the data root: "dat/家計/ver.ini".
std::string VerIniName(const std::filesystem::path& folder) {
  return "dat/" + folder.filename().string() + "/ver.ini";
}

// The version ver.ini records: a plain number of at most 9 digits. Anything else
// ("abc", "-", "10x61") and a missing file or key read as 0, the oldest version,
// so the cash book is upgraded and the version written anew. A folder in the
// file's place is refused before anything is opened: no version could be kept.
int ReadRecordedVersion(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "ver.ini";
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw StorageError(CashBookLabel(folder.filename().string()) + "を開けません: " +
                       VerIniName(folder) +
                       " がフォルダになっていて、データのバージョンを記録できません。"
                       "このフォルダを取り除いてください");
  const std::string v = ReadIniString(file, kKeyDataVersion.section, kKeyDataVersion.key, "");
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return 0;
  int version = 0;
  for (char c : v) version = version * 10 + (c - '0');
  return version;
}

void RecordDataVersion(const std::filesystem::path& folder) {
  try {
    WriteIniString(folder / "ver.ini", kKeyDataVersion.section, kKeyDataVersion.key,
                   std::to_string(kDataVersion));
  } catch (const std::exception&) {
    throw StorageError(CashBookLabel(folder.filename().string()) + "を開けません: " +
                       VerIniName(folder) + " にデータのバージョンを書き込めません");
  }
}

std::int64_t gPassChunk = db_detail::kPassChunk;

// Ids to go through in steps: the entries, or a temporary list of some of their ids.
struct IdRows {
  const char* table;  // as read: "SiwakeTable NOT INDEXED" seeks by id only
  const char* id;
};
constexpr IdRows kAllEntries{"SiwakeTable NOT INDEXED", "id_No"};

// Calls step(lo, hi, n) for consecutive ranges lo..hi of the ids of `rows`
// holding n ids each (PassChunk(), the last range fewer), in id order.
template <class Step>
void ForEachIdStep(CashBookDb& db, const IdRows& rows, Step step) {
  const std::string from = std::string(" FROM ") + rows.table + " WHERE " + rows.id;
  const std::string first = std::string("SELECT MIN(") + rows.id + ")" + from + ">?1";
  const std::string last = std::string("SELECT ") + rows.id + from + ">=?1 ORDER BY " + rows.id +
                           " LIMIT 1 OFFSET ?2";
  const std::string rest = std::string("SELECT MAX(") + rows.id + "), COUNT(*)" + from + ">=?1";
  const std::int64_t chunk = PassChunk();
  std::optional<std::int64_t> lo =
      db.QueryInt(std::string("SELECT MIN(") + rows.id + ") FROM " + rows.table);
  while (lo) {
    std::int64_t hi = 0, n = chunk;
    if (std::optional<std::int64_t> end = db.QueryInt(last, {*lo, chunk - 1})) {
      hi = *end;
    } else {
      Statement st = db.Prepare(rest);
      st.Bind({*lo});
      st.Step();
      hi = st.Int(0);
      n = st.Int(1);
    }
    step(*lo, hi, n);
    lo = db.QueryInt(first, {hi});
  }
}

// done of total, for whoever listens.
class PassReport {
 public:
  PassReport(PassProgress* progress, LongPass pass, std::int64_t total)
      : progress_(progress), pass_(pass), total_(total) {
    if (progress_) progress_->Report(pass_, 0, total_);
  }
  // After a step of n entries; the last step is reported by Finish, once
  // whatever follows it is done too (before the commit, so that a listener's
  // exception still leaves everything as it was).
  void Step(std::int64_t n) {
    done_ += n;
    if (progress_ && done_ < total_) progress_->Report(pass_, done_, total_);
  }
  void Finish() {
    if (progress_) progress_->Report(pass_, total_, total_);
  }

 private:
  PassProgress* progress_;
  LongPass pass_;
  std::int64_t total_;
  std::int64_t done_ = 0;
};

std::int64_t EntryCount(CashBookDb& db, PassProgress* progress) {
  return progress ? db.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(0) : 0;
}

// One side's copy of its item's class and group differs from KamokuTable (an
// item without a row never differs: its entries keep what they have).
std::string SideDiffers(const std::string& side) {
  const std::string id = "SiwakeTable." + side + "id";
  return "EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=" + id +
         " AND (KamokuBun IS NOT SiwakeTable." + side + "Bun OR GroupNo IS NOT SiwakeTable." + side +
         "Sub))";
}

// Both sides at once, for the entries chosen by `which` (?1, ?2 bound by the
// caller) of which a side differs: every entry is read once. A side is only
// written when its item passes `items` (an SQL condition on "SiwakeTable.<side>id",
// empty for every item); a side that does not differ is written unchanged.
std::string BothSidesUpdate(const std::string& which, const std::string& items) {
  auto chosen = [&](const std::string& side) {
    std::string c = SideDiffers(side);
    if (!items.empty()) c = "SiwakeTable." + side + "id " + items + " AND " + c;
    return c;
  };
  auto set = [&](const std::string& side) {
    const std::string id = "SiwakeTable." + side + "id";
    std::string known = "EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=" + id + ")";
    if (!items.empty()) known = id + " " + items + " AND " + known;
    return side + "Bun=CASE WHEN " + known + " THEN (SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=" +
           id + ") ELSE " + side + "Bun END, " + side + "Sub=CASE WHEN " + known +
           " THEN (SELECT GroupNo FROM KamokuTable WHERE Kamokuid=" + id + ") ELSE " + side +
           "Sub END";
  };
  return "UPDATE SiwakeTable NOT INDEXED SET " + set("Kari") + ", " + set("Kasi") + " WHERE " +
         which + " AND ((" + chosen("Kari") + ") OR (" + chosen("Kasi") + "))";
}

// Every entry's sides, step by step in one transaction.
void RefreshAllEntrySides(CashBookDb& db, PassProgress* progress, LongPass pass) {
  // Only entries whose copy differs are written; the sides' ids never change here,
  // so the summaries' triggers do not fire.
  static const std::string update = BothSidesUpdate("id_No BETWEEN ?1 AND ?2", "");
  Transaction tx(db);
  PassReport report(progress, pass, EntryCount(db, progress));
  ForEachIdStep(db, kAllEntries, [&](std::int64_t lo, std::int64_t hi, std::int64_t n) {
    db.Exec(update, {lo, hi});
    report.Step(n);
  });
  report.Finish();
  tx.Commit();
}

}  // namespace

bool EnsureSummary(CashBookDb& db, PassProgress* progress) {
  bool complete = HasSchemaObject(db, "table", kSummaryTableName) &&
                  HasSchemaObject(db, "table", kDaySummaryTableName);
  for (const char* t : kTriggerNames) complete = complete && HasSchemaObject(db, "trigger", t);
  // A cash book of an earlier version has daily sums without the entry count.
  complete = complete && HasField(db, kDaySummaryTableName, "Kensu");
  if (complete) return false;
  Transaction tx(db);
  PassReport report(progress, LongPass::SummaryRebuild, EntryCount(db, progress));
  for (const char* t : kTriggerNames) db.Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  // Dropping the tables also drops any statistics of them; none are made anew,
  // since the statements on the sums seek by item whatever the statistics.
  db.Exec("DROP TABLE IF EXISTS TukiSyukeiTable");
  db.Exec("DROP TABLE IF EXISTS HiSyukeiTable");
  for (const std::string& sql : SummarySchema()) db.Exec(sql);
  ForEachIdStep(db, kAllEntries, [&](std::int64_t lo, std::int64_t hi, std::int64_t n) {
    db.Exec(kAddStepToDays, {lo, hi});
    report.Step(n);
  });
  db.Exec(kMonthsFromDays);
  report.Finish();
  tx.Commit();
  return true;
}

// ---------------------------------------------------------------------------
// Opening

namespace {

// Opens the file and keys it with the page size; the schema read that follows is
// the key check. A wrong key, a file that is not a database and a damaged first
// page all fail here, before anything is written. On failure *out is closed.
int OpenKeyed(const std::filesystem::path& file, int flags, const std::string& password,
              int pageSize, LockWait* wait, sqlite3** out, std::string* reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    rc = sqlite3_key(db, password.data(), static_cast<int>(password.size()));
  }
  if (rc == SQLITE_OK) {
    std::string pragma = "PRAGMA cipher_page_size=" + std::to_string(pageSize);
    rc = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_busy_handler(db, BusyHandler, wait);
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(probe);
      if (rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    sqlite3_finalize(probe);
  }
  if (rc != SQLITE_OK) {
    *reason = ReasonText(rc, db);
    sqlite3_close_v2(db);
    db = nullptr;
  }
  *out = db;
  return rc;
}

// New files get kCipherPageSize; a file written with SQLCipher's own default page
// size (another tool) still opens.
sqlite3* OpenCashBookFile(std::string_view name, const std::filesystem::path& file, int flags,
                          const std::string& password, LockWait* wait) {
  const int sizes[] = {kCipherPageSize, 1024};
  sqlite3* db = nullptr;
  std::string reason;
  int rc = SQLITE_OK;
  for (int size : sizes) {
    rc = OpenKeyed(file, flags, password, size, wait, &db, &reason);
    if (rc == SQLITE_OK) return db;
    if ((rc & 0xff) != SQLITE_NOTADB) break;
  }
  throw StorageError(CashBookLabel(name) + "を開けません: " + reason, rc);
}

}  // namespace

CashBookDb PrepareSession(const std::string& name, const std::string& password, bool readOnly) {
  std::string problem = CashBookNameProblem(name);
  if (!problem.empty()) throw StorageError(CashBookLabel(name) + "を開けません: " + problem);
  return PrepareSessionAt(CashBookFolder(name), name, password, readOnly);
}

CashBookDb PrepareSessionAt(const std::filesystem::path& folder, const std::string& name,
                            const std::string& password, bool readOnly) {
  auto conn = std::make_unique<CashBookConnection>();
  conn->name = name;
  conn->folder = folder;
  std::filesystem::path file = conn->folder / kCashBookFileName;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  conn->db = OpenCashBookFile(name, file, flags, password, &conn->lockWait);
  // Temporary result tables live in memory, as the engine's in-memory tables did.
  char* err = nullptr;
  int rc = sqlite3_exec(conn->db, "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-32768", nullptr,
                        nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) FailOpen(name, rc, conn->db);
  return CashBookDb(std::move(conn));
}

void AddDefaultItems(CashBookDb& db) {
  if (db.QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid<>0").value_or(0) > 0) return;
  Transaction tx(db);
  const char* insert =
      "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk,SortNo) "
      "VALUES (?1,?2,0,?3,1,0)";
  // Cash is part of every cash book: the ledger starts on it.
  db.Exec(insert, {1, 1, "現金"});
  std::filesystem::path file = RedirectedProgramFile("Hinmoku.data");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    const char* keys[] = {"入金項目名", "出金項目名"};
    for (int i = 1; i <= 2; ++i) {
      std::string list = ReadIniString(file, "初期値", keys[i - 1], "");
      int count = FieldCount(list);
      for (int j = 1; j <= count && j <= 999; ++j) {
        std::string element = Field(list, j);
        size_t colon = element.find(':');
        std::string itemName = colon == std::string::npos ? element : element.substr(colon + 1);
        while (!itemName.empty() && itemName.front() == ' ') itemName.erase(0, 1);
        while (!itemName.empty() && itemName.back() == ' ') itemName.pop_back();
        if (itemName.empty()) continue;
        db.Exec(insert, {i * 1000 + j, i + 1, CutToBytes(itemName, 30)});
      }
    }
  }
  tx.Commit();
}

void AddDefaultGroups(CashBookDb& db) {
  Transaction tx(db);
  for (int bun = 1; bun <= 3; ++bun)
    db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (?1,0,?2)", {bun, "登録なし"});
  tx.Commit();
}

CashBookDb OpenCashBook(const std::string& name, const std::string& password,
                        PassProgress* progress) {
  std::string problem = CashBookNameProblem(name);
  if (!problem.empty()) throw StorageError(CashBookLabel(name) + "を開けません: " + problem);
  return OpenCashBookAt(CashBookFolder(name), name, password, progress);
}

CashBookDb OpenCashBookAt(const std::filesystem::path& folder, const std::string& name,
                          const std::string& password, PassProgress* progress) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder))
    throw StorageError(CashBookLabel(name) + "を開けません: フォルダを作れません");
  std::filesystem::create_directories(ProgramFolder() / "dic", ec);

  int recorded = ReadRecordedVersion(folder);
  CashBookDb db = PrepareSessionAt(folder, name, password);
  db.SetRecordedVersion(recorded);

  bool hasKamoku = HasTable(db, "KamokuTable");
  bool hasSiwake = HasTable(db, "SiwakeTable");
  bool hasMemo = HasTable(db, "MemoTable");
  bool hasGroup = HasTable(db, "GroupTable");
  bool hasRow0 = hasKamoku &&
                 db.QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid=0").value_or(0) > 0;
  bool needsNyukinflg = hasSiwake && !HasField(db, "SiwakeTable", "nyukinflg");
  bool missingIndex = false;
  for (const IndexDef& ix : kIndexes)
    if (!HasSchemaObject(db, "index", ix.name)) missingIndex = true;

  if (!hasKamoku || !hasSiwake || !hasMemo || !hasGroup || !hasRow0 || needsNyukinflg ||
      missingIndex) {
    Transaction tx(db);
    if (!hasKamoku) {
      db.Exec(kCreateKamoku);
      AddDefaultItems(db);
    }
    if (!hasRow0) db.Exec("INSERT INTO KamokuTable (Kamokuid) VALUES (0)");
    if (hasSiwake) {
      if (needsNyukinflg) AddFieldIfMissing(db, "SiwakeTable", "nyukinflg", "SMALLINT");
    } else {
      db.Exec(kCreateSiwake);
    }
    if (!hasMemo) db.Exec(kCreateMemo);
    if (!hasGroup) {
      db.Exec(kCreateGroup);
      AddDefaultGroups(db);
    }
    for (const IndexDef& ix : kIndexes) db.Exec(ix.sql);
    tx.Commit();
  }
  // Sums made anew no longer match what the undo journal holds of them.
  EnsureUndoJournal(db, EnsureSummary(db, progress));
  // An older cash book with entries keeps its old version until UpgradeCashBook
  // has refreshed them, so that an upgrade that fails is tried again next time.
  const bool upgradeDue = hasSiwake && recorded < kDataVersion;
  if (recorded != kDataVersion && !upgradeDue) RecordDataVersion(folder);
  return db;
}

CashBookDb OpenCashBook(const std::string& name) { return OpenCashBook(name, TablePassword()); }

bool CashBookDataMissing(std::string_view name) {
  const std::filesystem::path folder = CashBookFolder(name);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::filesystem::path file = folder / kCashBookFileName;
  if (!std::filesystem::exists(file, ec)) return true;
  // A folder in the file's place is no data either; the opening names that.
  return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0;
}

void UpgradeCashBook(CashBookDb& db, PassProgress* progress) {
  if (!HasField(db, "GroupTable", "GSortNo")) {
    Transaction tx(db);
    AddFieldIfMissing(db, "GroupTable", "GSortNo", "INTEGER");
    db.Exec("UPDATE GroupTable SET GSortNo=Groupid+1");
    tx.Commit();
  }
  // Compared with what ver.ini held before this opening recorded the current
  // version, so that a cash book of an older version really is refreshed.
  if (db.RecordedVersionBeforeOpening() < kDataVersion) {
    RefreshAllEntrySides(db, progress, LongPass::Upgrade);
    if (ReadRecordedVersion(db.Folder()) != kDataVersion) RecordDataVersion(db.Folder());
    db.SetRecordedVersion(kDataVersion);
  }
}

void RefreshEntrySides(CashBookDb& db, PassProgress* progress) {
  RefreshAllEntrySides(db, progress, LongPass::EntrySides);
}

void RefreshEntrySides(CashBookDb& db, const std::vector<int>& items, PassProgress* progress) {
  if (items.empty()) return;
  // The ids of the entries naming the items on either side, through the side
  // indexes; the steps are ranges of those ids.
  static const std::string update = BothSidesUpdate(
      "id_No IN (SELECT id FROM temp.sf_side_entries WHERE id BETWEEN ?1 AND ?2)",
      "IN (SELECT id FROM temp.sf_side_items)");
  Transaction tx(db);
  db.Exec("DROP TABLE IF EXISTS temp.sf_side_items");
  db.Exec("DROP TABLE IF EXISTS temp.sf_side_entries");
  db.Exec("CREATE TEMP TABLE sf_side_items (id INTEGER PRIMARY KEY)");
  db.Exec("CREATE TEMP TABLE sf_side_entries (id INTEGER PRIMARY KEY)");
  for (int item : items) db.Exec("INSERT OR IGNORE INTO temp.sf_side_items (id) VALUES (?1)", {item});
  for (const char* side : {"Kariid", "Kasiid"})
    db.Exec(std::string("INSERT OR IGNORE INTO temp.sf_side_entries (id) SELECT id_No FROM "
                        "SiwakeTable WHERE ") +
            side + " IN (SELECT id FROM temp.sf_side_items)");
  PassReport report(progress, LongPass::EntrySides,
                    db.QueryInt("SELECT COUNT(*) FROM temp.sf_side_entries").value_or(0));
  ForEachIdStep(db, {"temp.sf_side_entries", "id"},
                [&](std::int64_t lo, std::int64_t hi, std::int64_t n) {
                  db.Exec(update, {lo, hi});
                  report.Step(n);
                });
  db.Exec("DROP TABLE temp.sf_side_items");
  db.Exec("DROP TABLE temp.sf_side_entries");
  report.Finish();
  tx.Commit();
}

std::string ReadStartPassword(const std::filesystem::path& folder, const std::string& password) {
  std::string name = folder.filename().string();
  std::filesystem::path file = folder / kCashBookFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  LockWait wait;
  sqlite3* raw = OpenCashBookFile(name, file, SQLITE_OPEN_READONLY, password, &wait);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(raw, sqlite3_close_v2);
  int rc = SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type='table' AND name='KamokuTable'",
                          -1, &st, nullptr);
  if (rc != SQLITE_OK) FailOpen(name, rc, raw);
  rc = sqlite3_step(st);
  bool hasTable = rc == SQLITE_ROW;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(name, rc, raw);
  if (!hasTable) return {};
  rc = sqlite3_prepare_v2(raw, "SELECT KamokuName FROM KamokuTable WHERE Kamokuid=0", -1, &st,
                          nullptr);
  if (rc != SQLITE_OK) FailOpen(name, rc, raw);
  std::string result;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (t) result.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(name, rc, raw);
  return result;
}

std::string ReadStartPassword(const std::filesystem::path& folder) {
  return ReadStartPassword(folder, TablePassword());
}

std::int64_t db_detail::PassChunk() { return gPassChunk; }
void db_detail::SetPassChunk(std::int64_t entries) {
  gPassChunk = entries > 0 ? entries : kPassChunk;
}

std::string ReadStartPassword(CashBookDb& db) {
  if (!HasTable(db, "KamokuTable")) return {};
  return db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=0").value_or("");
}

}  // namespace sf
