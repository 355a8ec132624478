/*
 * Checks, reads and writes the start password held in the KamokuTable row with id 0. Checking and
 * reading both go through TrimPassword, but WriteStartPassword stores its argument as given, so
 * the caller has to trim first.
 */
#include "entry/password_rules.h"

#include "foundation/codepage.h"
#include "storage/DbisamDb_K.h"
#include "storage/undo_journal.h"

namespace sf {

namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

}  // namespace

std::string TrimPassword(std::string_view typed) {
  // Trimming works on code points, so the ideographic space is one element and not three UTF-8
  // bytes.
  const std::u32string cps = ToCodePoints(typed);
  size_t b = 0, e = cps.size();
  while (b < e && IsBlank(cps[b])) ++b;
  while (e > b && IsBlank(cps[e - 1])) --e;
  return FromCodePoints(std::u32string_view(cps).substr(b, e - b));
}

std::string NewPasswordProblem(std::string_view typed) {
  const std::string password = TrimPassword(typed);
  if (password.empty()) return std::string(kPasswordBlankMessage);
  if (SjisLength(password) > kMaxPasswordBytes) return std::string(kPasswordTooLongMessage);
  return {};
}

std::string CurrentStartPassword(CashBookDb& db) {
  return TrimPassword(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=0").value_or(""));
}

void WriteStartPassword(CashBookDb& db, std::string_view password) {
  JournaledWrite transaction(db, WriteKind::StartPassword);
  db.Exec("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=0", {password});
  // No changed row means that row 0 is missing; it is inserted within the same transaction.
  if (db.Changes() == 0) db.Exec("INSERT INTO KamokuTable (Kamokuid, KamokuName) VALUES (0, ?1)", {password});
  transaction.Commit();
}

}  // namespace sf
