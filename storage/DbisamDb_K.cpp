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

// Both sides of every entry with a date that is a number, as (id, date, debit, credit).
const char* const kEntrySides =
    "SELECT Kariid AS id, Hizuke AS d, IFNULL(Kingaku,0) AS kari, 0 AS kasi "
    "FROM SiwakeTable WHERE Kariid IS NOT NULL AND typeof(Hizuke) IN ('integer','real') "
    "UNION ALL "
    "SELECT Kasiid, Hizuke, 0, IFNULL(Kingaku,0) "
    "FROM SiwakeTable WHERE Kasiid IS NOT NULL AND typeof(Hizuke) IN ('integer','real') "
    "AND Kasiid IS NOT Kariid";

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
  sql.push_back(std::string("INSERT INTO HiSyukeiTable (Kamokuid,Hizuke,KariSum,KasiSum,Kensu) "
                            "SELECT id, d, SUM(kari), SUM(kasi), COUNT(*) FROM (") +
                kEntrySides + ") GROUP BY id, d");
  sql.push_back(
      "INSERT INTO TukiSyukeiTable (Kamokuid,Nengetu,KariSum,KasiSum) "
      "SELECT Kamokuid, CAST(Hizuke/100 AS INTEGER) AS m, SUM(KariSum), SUM(KasiSum) "
      "FROM HiSyukeiTable GROUP BY Kamokuid, m");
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

}  // namespace

bool EnsureSummary(CashBookDb& db) {
  bool complete = HasSchemaObject(db, "table", kSummaryTableName) &&
                  HasSchemaObject(db, "table", kDaySummaryTableName);
  for (const char* t : kTriggerNames) complete = complete && HasSchemaObject(db, "trigger", t);
  // A cash book of an earlier version has daily sums without the entry count.
  complete = complete && HasField(db, kDaySummaryTableName, "Kensu");
  if (complete) return false;
  Transaction tx(db);
  for (const char* t : kTriggerNames) db.Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  db.Exec("DROP TABLE IF EXISTS TukiSyukeiTable");
  db.Exec("DROP TABLE IF EXISTS HiSyukeiTable");
  for (const std::string& sql : SummarySchema()) db.Exec(sql);
  // New tables lose the planner's statistics, without which a date range over
  // all items scans every daily row instead of skipping from item to item.
  db.Exec("ANALYZE TukiSyukeiTable");
  db.Exec("ANALYZE HiSyukeiTable");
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
  auto conn = std::make_unique<CashBookConnection>();
  conn->name = name;
  conn->folder = CashBookFolder(name);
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

CashBookDb OpenCashBook(const std::string& name, const std::string& password) {
  std::string problem = CashBookNameProblem(name);
  if (!problem.empty()) throw StorageError(CashBookLabel(name) + "を開けません: " + problem);
  std::filesystem::path folder = CashBookFolder(name);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder))
    throw StorageError(CashBookLabel(name) + "を開けません: フォルダを作れません");
  std::filesystem::create_directories(ProgramFolder() / "dic", ec);

  int recorded = ReadRecordedVersion(folder);
  CashBookDb db = PrepareSession(name, password);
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
  EnsureSummary(db);
  if (recorded != kDataVersion) RecordDataVersion(folder);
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

void UpgradeCashBook(CashBookDb& db) {
  if (!HasField(db, "GroupTable", "GSortNo")) {
    Transaction tx(db);
    AddFieldIfMissing(db, "GroupTable", "GSortNo", "INTEGER");
    db.Exec("UPDATE GroupTable SET GSortNo=Groupid+1");
    tx.Commit();
  }
  // Compared with what ver.ini held before this opening recorded the current
  // version, so that a cash book of an older version really is refreshed.
  if (db.RecordedVersionBeforeOpening() < kDataVersion) {
    RefreshEntrySides(db);
    if (ReadRecordedVersion(db.Folder()) != kDataVersion) RecordDataVersion(db.Folder());
    db.SetRecordedVersion(kDataVersion);
  }
}

void RefreshEntrySides(CashBookDb& db) {
  // Only entries whose copy differs are written; the sides' ids never change here,
  // so the monthly summary's triggers do not fire.
  Transaction tx(db);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KariBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid), "
      "KariSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid) "
      "WHERE EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid AND "
      "(KamokuBun IS NOT SiwakeTable.KariBun OR GroupNo IS NOT SiwakeTable.KariSub))");
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KasiBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid), "
      "KasiSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid) "
      "WHERE EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid AND "
      "(KamokuBun IS NOT SiwakeTable.KasiBun OR GroupNo IS NOT SiwakeTable.KasiSub))");
  tx.Commit();
}

void RefreshEntrySides(CashBookDb& db, const std::vector<int>& items) {
  if (items.empty()) return;
  std::string list;
  SqlArgs args;
  for (size_t i = 0; i < items.size(); ++i) {
    list += (i ? ",?" : "?") + std::to_string(i + 1);
    args.emplace_back(items[i]);
  }
  Transaction tx(db);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KariBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid), "
      "KariSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid) "
      "WHERE Kariid IN (" + list + ") AND EXISTS (SELECT 1 FROM KamokuTable WHERE "
      "Kamokuid=SiwakeTable.Kariid)",
      args);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KasiBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid), "
      "KasiSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid) "
      "WHERE Kasiid IN (" + list + ") AND EXISTS (SELECT 1 FROM KamokuTable WHERE "
      "Kamokuid=SiwakeTable.Kasiid)",
      args);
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

}  // namespace sf
