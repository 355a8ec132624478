/*
 * Carries out the online menu commands: it opens web pages, updates the program or its help, and
 * shows the mail window. OnLineClick picks the command by tag, and each command reads the settings
 * afresh from the ini file where it needs them. Both updates first ask AskDownloadArea what is
 * published and compare that with what is installed, and they fetch more only when the published
 * one is newer. The bool that OnLineClick returns is true only when RunVersionCheck has started
 * the version-up program.
 */
#include "online/online_commands.h"

#include <QCoreApplication>

#include <optional>

#include "foundation/folders.h"
#include "online/MailPF.h"
#include "online/online_settings.h"
#include "online/version_check.h"
#include "storage/settings.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// Keeps the windows painted while a download runs.
bool KeepEventsMoving() {
  // Spends at most 20 ms a call on pending events. Keys and clicks are held back, so the user
  // cannot start a second command in the middle of a fetch. The answer is always true, so these
  // fetches are never cancelled from here.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  return true;
}

// What set.ini says, or nothing after the could-not-check message.
std::optional<Published> AskDownloadArea(QWidget* parent, const OnlineSettings& settings) {
  Published p = FetchPublished(settings, VersionFileLimits(), KeepEventsMoving);
  if (!p.known) {
    ShowMessage(parent, kVersionCaption, CouldNotCheckMessage(p.problem));
    return std::nullopt;
  }
  return p;
}

}  // namespace

// A tag other than 5 means the home page; OnLineClick passes only 1 and 5.
void OpenWebPage(QWidget* parent, int tag) {
  const OnlineSettings settings = ReadOnlineSettings();
  const bool board = tag == 5;
  const std::string& address = board ? settings.boardPage : settings.homePage;
  const std::string what = board ? "掲示板" : "ホームページ";
  if (address.empty()) {
    ShowMessage(parent, "確認", what + "のアドレスが設定されていません");
    return;
  }
  if (!ShellOpen(address)) ShowMessage(parent, "確認", what + "を開くブラウザを起動できませんでした");
}

bool RunVersionCheck(QWidget* parent) {
  const OnlineSettings settings = ReadOnlineSettings();
  const std::optional<Published> p = AskDownloadArea(parent, settings);
  if (!p) return false;
  // Equal counts as up to date: with 1061 installed, a published 1061 stops here and 1062 goes on
  // to the download.
  if (SharedSettings().programVersion >= p->version) {
    ShowNotice(parent, kVersionCaption, kUpToDateMessage);
    return false;
  }
  const StepResult started = FetchAndStartVersionUp(settings, ProgramFolder(), ProgramLimits(), KeepEventsMoving);
  if (!started.ok) {
    ShowMessage(parent, kVersionCaption, started.message);
    return false;
  }
  return true;
}

void RunHelpUpdate(QWidget* parent) {
  const OnlineSettings settings = ReadOnlineSettings();
  const std::optional<Published> p = AskDownloadArea(parent, settings);
  if (!p) return;
  // The same rule as for the program: an equal date is up to date, so the question comes only when
  // there is newer help.
  if (InstalledHelpDate(ProgramFolder()) >= p->helpDate) {
    ShowNotice(parent, kVersionCaption, kUpToDateMessage);
    return;
  }
  if (ShowMessage(parent, kHelpQuestionCaption, kHelpQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  const StepResult updated = FetchAndUpdateHelp(settings, ProgramFolder(), HelpArchiveLimits(), KeepEventsMoving);
  if (!updated.ok) {
    ShowMessage(parent, kHelpQuestionCaption, updated.message);
    return;
  }
  ShowNotice(parent, kHelpDoneCaption, HelpDoneMessage(p->helpDate));
}

void RunMail(QWidget* parent) {
  TMailF mail(parent);
  mail.ShowModal();
}

bool OnLineClick(QWidget* parent, int tag) {
  switch (tag) {
    case 1:
    case 5:
      OpenWebPage(parent, tag);
      return false;
    case 2:
      return RunVersionCheck(parent);
    case 3:
      RunHelpUpdate(parent);
      return false;
    case 4:
      RunMail(parent);
      return false;
    default:
      return false;
  }
}

}  // namespace sf
