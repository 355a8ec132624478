#pragma once
// Shared by the window tests of the dialogs: the process set-up (offscreen
// platform, log speech into a transcript in a temporary SAIFUNA2_HOME, fixed
// today) and reading back what was spoken.

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace sf::test {

// Call first in main(): sets the environment, then runs the QtTest object with a
// QApplication, speech initialised and a transcript open.
int RunWindowTests(int argc, char** argv, const std::function<QObject*()>& makeTests);

// Every transcript line since the last call (the transcript starts afresh).
std::vector<std::string> TakeTranscript();
// Speaks whatever is pending, then returns the "speak" payloads since the last call.
std::vector<std::string> TakeSpoken();
// Waits for the pending announcements to be spoken.
void SettleSpeech();
void ShowAndFocus(QWidget* w);
bool Contains(const std::vector<std::string>& lines, const std::string& line);
std::string Joined(const std::vector<std::string>& lines);
// Runs action once the next modal window is up (for exec()-based openings).
void WhenModalOpens(std::function<void(QWidget*)> action);

}  // namespace sf::test
