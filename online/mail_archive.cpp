#include "online/mail_archive.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "foundation/errors.h"
#include "foundation/ini.h"
#include "foundation/lockfile.h"
#include "foundation/product.h"
#include "online/cab_archive.h"
#include "online/version_check.h"
#include "storage/DbisamDb_K.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

// The database of the cash book as of its last commit, keyed as the original.
void BackUpDatabase(const std::string& book, const fs::path& folder, const fs::path& target,
                    const std::string& password) {
  const std::string failed = "出納ファイル「" + book + "」を取り出せません";
  CashBookDb source = PrepareSessionAt(folder, book, password, /*readOnly=*/true);
  const std::int64_t pageSize = source.QueryInt("PRAGMA cipher_page_size").value_or(kCipherPageSize);
  sqlite3* out = nullptr;
  int rc = sqlite3_open_v2(target.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_key(out, password.data(), static_cast<int>(password.size()));
  if (rc == SQLITE_OK) {
    const std::string pragma = "PRAGMA cipher_page_size=" + std::to_string(pageSize);
    rc = sqlite3_exec(out, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_backup* copy = rc == SQLITE_OK ? sqlite3_backup_init(out, "main", source.Handle(), "main") : nullptr;
  if (!copy) {
    const std::string reason = out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
    sqlite3_close_v2(out);
    throw FileError(failed + "（" + reason + "）");
  }
  for (int busy = 0;;) {
    rc = sqlite3_backup_step(copy, -1);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy < 300) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));  // another program commits
      continue;
    }
    break;
  }
  const int finished = sqlite3_backup_finish(copy);
  sqlite3_close_v2(out);
  if (rc != SQLITE_DONE || finished != SQLITE_OK)
    throw FileError(failed + "（" + std::string(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished)) + "）");
}

bool DatabaseCompanion(const std::string& name) {
  const std::string db(kCashBookFileName);
  return name == db + "-journal" || name == db + "-wal" || name == db + "-shm";
}

struct MarkerGuard {
  fs::path file;
  ~MarkerGuard() {
    std::error_code ec;
    fs::remove(file, ec);
  }
};

}  // namespace

PackResult PackCashBook(const std::string& book, const fs::path& programFolder, const std::string& archiveKey,
                        const std::string& tablePassword) {
  PackResult result;
  const fs::path folder = CashBookFolder(book);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    result.message = "出納ファイル「" + book + "」が見つかりません";
    return result;
  }
  if (archiveKey.empty()) {
    result.message = "データを暗号化するキーが設定されていません";
    return result;
  }
  try {
    MarkerGuard marker{folder / std::string(kMarkerFileName)};
    WriteIniString(marker.file, "発信者", "データ", book);
    WriteIniString(marker.file, "発信者", "ソフト名", kProductTitle);

    ScratchFolder scratch;
    const fs::path staging = scratch.Path() / "book";
    fs::create_directory(staging);
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (DatabaseCompanion(name)) continue;
      if (name == kCashBookFileName) BackUpDatabase(book, folder, staging / name, tablePassword);
      else fs::copy_file(entry.path(), staging / name);
    }
    const fs::path plain = scratch.Path() / std::string(kMailArchiveName);
    CreateCab(staging, plain);
    if (!LockFile(plain, archiveKey, /*keepSource=*/false)) throw FileError("圧縮ファイルを暗号化できません");
    result.archive = programFolder / std::string(kMailArchiveName);
    const fs::path part = result.archive.string() + ".part";
    fs::copy_file(plain, part, fs::copy_options::overwrite_existing);
    fs::rename(part, result.archive);
  } catch (const std::exception& e) {
    result.message = std::string("添付するデータを作れませんでした。") + e.what();
    result.archive.clear();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace sf
