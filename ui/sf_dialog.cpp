/*
 * Sets focus while the dialog is built and again at each opening, through the FormActivate call
 * that SfForm::showEvent queues once per opening.
 */
#include "ui/sf_dialog.h"

#include "storage/settings.h"
#include "ui/sf_edit.h"

namespace sf {

void SfDialog::FinishBuilding() {
  ApplyColourScheme(SharedSettings().colourScheme);
  FirstControl()->setFocus();
}

void SfDialog::FormActivate() {
  QWidget* first = FirstControl();
  first->setFocus();
  if (auto* edit = qobject_cast<SfEdit*>(first)) edit->deselect();
  Opened();
  const std::string text = OpeningText();
  if (!text.empty()) Announce(text);
}

}  // namespace sf
