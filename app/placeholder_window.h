#pragma once
// The main window until the cash-book window exists: it says so plainly, in
// writing and aloud, so nobody mistakes it for the cash book. Esc closes it.

#include "ui/sf_form.h"

namespace sf {

class PlaceholderWindow : public SfForm {
  Q_OBJECT

 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);
  static const char* Message();

 protected:
  void FormActivate() override;
};

}  // namespace sf
