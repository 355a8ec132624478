#pragma once
// Shared by the window tests of the dialogs: the window harness
// (window_harness.h) with the program's help behind F1.

#include <functional>

#include "testsupport/window_harness.h"

namespace sf::test {

// Call first in main(): RunKitTests with the help opener of the program's
// windows set.
int RunWindowTests(int argc, char** argv, const std::function<QObject*()>& makeTests);

}  // namespace sf::test
