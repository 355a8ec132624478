/*
 * Checks a typed cash-book name, supplies the dialog's texts and makes the first cash book.
 * NewCashBookNameProblem returns the caption and message of the first check that fails, or an
 * empty refusal. CreateFirstCashBook relies on that check but finds out again, while making the
 * folder, whether the name is taken.
 */
#include "files/sinki_rules.h"

#include <filesystem>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "speech/words.h"
#include "storage/settings.h"

namespace sf {

namespace {

// Compares code points, not bytes, because the full-width space U+3000 takes several bytes. An
// empty name counts as blank.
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
  // Reached only by a name the folder rules accept, so the path built from it stays inside dat/.
  std::error_code ec;
  if (std::filesystem::exists(CashBookFolder(name), ec))
    return {"フォルダ名の重複のエラー確認", "同じファイル名があります"};
  return {};
}

std::string SinkiLabelCaption(std::string_view mode) {
  return mode == "分割" ? "分割後出納ファイル名" : "出納ファイル名";
}

std::array<std::string, 3> CarryOverCaptions() {
  return {Label("hinmoku") + "を引き継ぐ", Label("kouza") + "を引き継ぐ", "期首金額を引き継ぐ"};
}

std::string SinkiOpeningText(std::string_view mode, std::string_view firstCheckCaption) {
  const std::string label = SinkiLabelCaption(mode);
  if (mode == "新規作成") return "新規作成 " + std::string(firstCheckCaption) + "の\u3000切替 チェック\u3000ナシ";
  if (mode == "分割") return "分割後出納ファイル名 " + label + "の\u3000文字入力";
  return "初期作成 " + label + "の\u3000文字入力";
}

std::string SinkiNameBoxText(std::string_view label, std::string_view text) {
  return " " + std::string(label) + std::string(kEditEntryWord) + std::string(text);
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
    // create_directory returns false both for a folder already there and for a real error; this
    // tells them apart.
    if (std::filesystem::exists(folder, ec)) throw FileError("同じファイル名があります");
    throw FileError("出納ファイルのフォルダ " + folder.string() + " を作れません");
  }
  CashBookDb db = OpenCashBook(name);
  AddDefaultItems(db);  // fills only an empty item table: adds nothing here
  // Recorded only after the tables are open: if opening throws, the settings and Haset.ini still
  // name the previous cash book.
  SharedSettings().cashBookName = name;
  WriteIniValue(HasetIniPath(), kKeyCashBook, name);
  return db;
}

}  // namespace sf
