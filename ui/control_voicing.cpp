#include "ui/control_voicing.h"

#include <exception>

#include <QAction>
#include <QMenu>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/words.h"

namespace sf {
namespace {

struct VoicingState {
  bool loaded = false;
  bool on = true;
  std::optional<bool> pinned;
};

VoicingState& State() {
  static VoicingState state;
  return state;
}

}  // namespace

void ReloadControlVoicing() {
  VoicingState& s = State();
  s.loaded = true;
  try {
    s.on = ReadIniString(ProgramFolder() / "Haset.ini", "音声設定", "標準部品読み上げ", "する") != "しない";
  } catch (const std::exception&) {
    s.on = true;  // an unreadable settings file leaves the program speaking
  }
}

bool ControlVoicing() {
  VoicingState& s = State();
  if (s.pinned) return *s.pinned;
  if (!s.loaded) ReloadControlVoicing();
  return s.on;
}

void OverrideControlVoicing(std::optional<bool> on) { State().pinned = on; }

QString CleanCaption(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

std::string MenuItemSpeech(const QAction* item, bool inMenuBar) {
  if (!item || item->isSeparator()) return {};
  std::string text;
  if (item->isCheckable() && item->isChecked()) text += kCheckedWord;
  text += CleanCaption(item->text()).toStdString();
  if (!item->isEnabled()) text += kMenuUnavailableWord;
  if (item->menu() && !inMenuBar) text += kMenuSubmenuWord;
  return text;
}

}  // namespace sf
