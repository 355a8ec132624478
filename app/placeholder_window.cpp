/*
 * Shows one fixed notice in a label and passes the same text to Announce when the form activates,
 * so the written and announced wording cannot differ.
 */
#include "app/placeholder_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sf {

const char* PlaceholderWindow::Message() { return "Saifuna2：出納帳の画面はまだ作られていません。"; }

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : SfForm(QStringLiteral("MainFormF"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromUtf8(Message()), this);
  label->setObjectName(QStringLiteral("Notice"));
  // Taken from the label itself, so it matches the displayed text.
  label->setAccessibleName(label->text());
  layout->addWidget(label);
  setMinimumSize(480, 120);
  SetCaption("Saifuna2");
}

void PlaceholderWindow::FormActivate() { Announce(Message()); }

}  // namespace sf
