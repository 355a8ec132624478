#pragma once
// Shared by the window tests: the process set-up (offscreen platform, the
// window kit, log speech into a transcript in a temporary SAIFUNA2_HOME, fixed
// today) and reading back what was spoken. Needs the window kit only; the
// dialogs' tests start through dialog_harness.h, which adds the help.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QString;
class QWidget;

namespace sf::test {

// Call first in main(): sets the environment, then runs the QtTest object with a
// QApplication, the window kit and speech initialised and a transcript open.
// `prepare` runs once the kit is up, before speech starts.
int RunKitTests(int argc, char** argv, const std::function<QObject*()>& makeTests,
                const std::function<void()>& prepare = {});

// The temporary data root the tests run in (SAIFUNA2_HOME at the start).
const std::filesystem::path& WindowTestHome();
// Every transcript line since the last call (the transcript starts afresh).
std::vector<std::string> TakeTranscript();
// The payloads of the transcript lines of one kind ("speak", "reader", "msg" …).
std::vector<std::string> Payloads(const std::vector<std::string>& lines, const std::string& kind);
// Speaks whatever is pending, then returns the "speak" payloads since the last call.
std::vector<std::string> TakeSpoken();
// Waits for the pending announcements to be spoken.
void SettleSpeech();
void ShowAndFocus(QWidget* w);
bool Contains(const std::vector<std::string>& lines, const std::string& line);
// True when a line begins with head.
bool HasLineStarting(const std::vector<std::string>& lines, const std::string& head);
std::string Joined(const std::vector<std::string>& lines);
// Types into w one character at a time, each a key event carrying only its
// text (QTest::keyClicks takes Latin-1 only); a line break is the Return key.
void TypeCharacters(QWidget* w, const QString& text);
// The same with ASCII characters as clicks of the keys that bear them. A null
// w: whatever control has the focus at each key.
void TypeKeys(QWidget* w, const QString& text);
// Runs action once the next modal window is up (for exec()-based openings).
void WhenModalOpens(std::function<void(QWidget*)> action);

}  // namespace sf::test
