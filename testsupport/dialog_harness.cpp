/*
 * Sets the help opener in the kit's prepare step, before the tests are made.
 */
#include "testsupport/dialog_harness.h"

#include "tools/HelpPF.h"
#include "ui/sf_form.h"

namespace sf::test {

int RunWindowTests(int argc, char** argv, const std::function<QObject*()>& makeTests) {
  return RunKitTests(argc, argv, makeTests, [] { SfForm::SetHelpOpener(OpenHelp); });
}

}  // namespace sf::test
