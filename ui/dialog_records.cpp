/*
 * Keeps one record, built on first use; resetting assigns in place, so references stay valid.
 */
#include "ui/dialog_records.h"

namespace sf {

DialogRecords& Dialog() {
  static DialogRecords records;
  return records;
}

void ResetDialogRecords() { Dialog() = DialogRecords{}; }

}  // namespace sf
