#pragma once
// The ledger's doors into the cash-book file windows that live beside it: each
// runs its window modally and tells the ledger what it must do afterwards.

class QWidget;

namespace sf {

// バックアップ: the backup dialog (files/BackupPF.h).
void RunBackup(QWidget* parent);

// The automatic backup when the ledger closes, while SharedSettings().autoBackup
// is on: nothing asked, nothing said; a failure is printed to standard error.
// Never throws and never holds the closing up beyond the copy itself.
void AutoBackupAtClose();

// 自動バックアップから復元 (tag 1) / 手動バックアップから復元 (tag 2), with the
// message when there is nothing to restore. True when a restore was made: the
// ledger then switches the automatic backup off in memory and closes, ending
// the program.
bool RunRestore(QWidget* parent, int tag);

// Saifuna１の出納ファイル取り込み, with the message when there is nothing to
// import. True when the import ran (the dialog's result "変更"): the ledger closes.
bool RunImportV1(QWidget* parent);

// At start, before any cash book is listed or opened: finishes or undoes a
// restore that a killed program left half-way (dat/ is then whole: the old one
// or the restored one) and removes the staging folders of programs that are
// gone. Never throws; what it could not mend is printed to standard error.
void RecoverFileOperations();

}  // namespace sf
