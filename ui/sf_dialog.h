#pragma once
// SfDialog: the skeleton every dialog fills in. It is an SfForm (menus bound by
// Tag, the standard keys, the pending announcement, the place in form.ini), and
// it owns the opening, so that a dialog only says what is its own:
//
//   FirstControl()  the control that has the focus when the dialog opens;
//   OpeningText()   what is said once it has opened (empty: nothing);
//   Opened()        steps of its own between the two (a message box, a
//                   computation, a menu state); nothing by default.
//
// A dialog builds its widgets in its constructor and ends it with
// FinishBuilding(): the colour scheme of Haset.ini, and the focus on
// FirstControl(). At every opening the focus goes to FirstControl() (a text
// field there loses its selection), then Opened(), then OpeningText() is
// announced. Keys: SetStandardKeys (Esc, F1, the edit keys) and WMKEYDOWN for
// the dialog's own; Cancel() says what Esc with nothing selected does.

#include <string>

#include "ui/sf_form.h"

namespace sf {

class SfDialog : public SfForm {
  Q_OBJECT

 public:
  using SfForm::SfForm;

 protected:
  virtual QWidget* FirstControl() const = 0;
  virtual std::string OpeningText() = 0;
  virtual void Opened() {}
  void FinishBuilding();

 private:
  void FormActivate() final;
};

}  // namespace sf
