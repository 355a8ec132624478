#include "files/sinki_rules.h"

#include <filesystem>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "storage/settings.h"

namespace sf {

namespace {

bool OnlyBlanks(std::string_view name) {
  for (char32_t c : ToCodePoints(name))
    if (c != U' ' && c != U'\t' && c != U'\u3000') return false;
  return true;
}

}  // namespace

NameRefusal NewCashBookNameProblem(std::string_view name) {
  if (OnlyBlanks(name)) return {"ファイル名の 確認", "ファイル名を入力してください"};
  if (std::string why = CashBookNameProblem(name); !why.empty())
    return {"ファイル名の 確認", "出納ファイル名「" + std::string(name) + "」は使えません\n" + why};
  std::error_code ec;
  if (std::filesystem::exists(CashBookFolder(name), ec))
    return {"フォルダ名の重複のエラー確認", "同じファイル名があります"};
  return {};
}

std::string NewCashBookQuestion(std::string_view name) {
  const std::string n(name);
  return "出納ファイル名 " + n + "を新規に作成しますか\n作成後は出納ファイル " + n + "に切替わります";
}

CashBookDb CreateFirstCashBook(const std::string& name) {
  // A start elsewhere waits for the tables to be whole before it opens them.
  const DataRootLock making;
  const std::filesystem::path folder = CashBookFolder(name);
  std::error_code ec;
  MakeFolder(DataFolder());
  // Made here and now, or the name was taken since the dialog checked it.
  if (!std::filesystem::create_directory(folder, ec)) {
    if (std::filesystem::exists(folder, ec)) throw FileError("同じファイル名があります");
    throw FileError("出納ファイルのフォルダ " + folder.string() + " を作れません");
  }
  CashBookDb db = OpenCashBook(name);
  AddDefaultItems(db);  // fills only an empty item table: adds nothing here
  SharedSettings().cashBookName = name;
  WriteIniValue(HasetIniPath(), kKeyCashBook, name);
  return db;
}

}  // namespace sf
