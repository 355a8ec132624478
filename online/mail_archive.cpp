/*
 * Packs a cash book's folder into one enciphered archive in the program folder. PackCashBook marks
 * the folder, gathers its files in a scratch folder, makes a cabinet of them, locks it and only
 * then puts it in place. A failure in any of these steps arrives as an exception and becomes the
 * message of the result.
 */
#include "online/mail_archive.h"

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
void CopyCashBookDatabase(const std::string& book, const fs::path& folder, const fs::path& target,
                    const std::string& password) {
  try {
    CashBookDb source = PrepareSessionAt(folder, book, password, /*readOnly=*/true);
    BackUpDatabase(source, password, target);
  } catch (const StorageError& e) {
    throw FileError("出納ファイル「" + book + "」を取り出せません（" + std::string(e.what()) + "）");
  }
}

// Removes the marker on every way out of the scope. The error_code overload keeps the destructor
// from throwing while another exception is unwinding.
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
    // The guard exists before the first write, so a half-written marker goes too. The marker must
    // be written before the loop below, which copies it along with the book's files.
    MarkerGuard marker{folder / std::string(kMarkerFileName)};
    WriteIniString(marker.file, "発信者", "データ", book);
    WriteIniString(marker.file, "発信者", "ソフト名", kProductTitle);

    ScratchFolder scratch;
    const fs::path staging = scratch.Path() / "book";
    fs::create_directory(staging);
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (IsDatabaseCompanion(name)) continue;
      if (name == kCashBookFileName) CopyCashBookDatabase(book, folder, staging / name, tablePassword);
      else fs::copy_file(entry.path(), staging / name);
    }
    // Placed beside the staging folder, not in it, so the archive is not among the files being
    // packed.
    const fs::path plain = scratch.Path() / std::string(kMailArchiveName);
    CreateCab(staging, plain);
    if (!LockFile(plain, archiveKey, /*keepSource=*/false)) throw FileError("圧縮ファイルを暗号化できません");
    result.archive = programFolder / std::string(kMailArchiveName);
    // Copied under a temporary name in the target folder, then renamed: a copy that breaks off
    // leaves an earlier archive untouched, and the rename stays within one folder.
    const fs::path part = result.archive.string() + ".part";
    fs::copy_file(plain, part, fs::copy_options::overwrite_existing);
    fs::rename(part, result.archive);
  } catch (const std::exception& e) {
    result.message = std::string("添付するデータを作れませんでした。") + e.what();
    // The path was set before the copy and may name an archive that was not made.
    result.archive.clear();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace sf
