// The look of the windows around the ledger, judged from rendered pictures
// (offscreen, QWidget::grab) in every colour scheme and zoom level: the file
// chooser's current entry and the message box's focused button, check boxes
// and radio buttons (focused, on and off), and the help viewer's contents. The
// focused control or item must stand out from its neighbours by 4.5:1 inside a
// border or ring as thick as the zoom asks; a mark must show whether it is on.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ledger/tests/look_measure.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "tools/HelpPF.h"
#include "ui/display.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_dialog.h"

using namespace sf::test;

namespace {

void UseDisplay(int scheme, int zoom) {
  sf::SharedSettings().colourScheme = scheme;
  sf::SharedSettings().zoom = zoom;
}

QString What(int scheme, int zoom, const char* part) {
  return QStringLiteral("scheme %1 zoom %2 %3").arg(scheme).arg(zoom).arg(QLatin1String(part));
}

// The focused control, inverted out to its edge: a border band as thick as the
// zoom's ring in the mark colour on every side.
void ExpectFocusBorder(const QImage& img, const QRect& r, int scheme, int zoom, const QString& what) {
  for (Side side : kSides) {
    QCOMPARE(Hex(*Mode(img, Inside(r, side))), Hex(sf::MarkColour(scheme).rgb()));
    QVERIFY2(BandWidth(img, r, side) >= sf::CursorRingWidth(zoom),
             qPrintable(QStringLiteral("%1, %2 side: the border is %3 px")
                            .arg(what, QLatin1String(SideName(side)))
                            .arg(BandWidth(img, r, side))));
  }
}

// A check box or radio button: its mark's edge stands out from the control's
// fill by 3:1 and its centre shows the state, filled (apart from the padding
// around it by 3:1) when on, empty when off.
void ExpectMark(const QImage& img, QAbstractButton* b, bool radio, const QString& what) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.state |= b->isChecked() ? QStyle::State_On : QStyle::State_Off;
  const QRect mark = b->style()
                         ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                          &opt, b)
                         .translated(b->mapTo(b->window(), QPoint(0, 0)));
  QVERIFY2(mark.width() >= 8, qPrintable(what + ": no mark"));
  const QRect control = b->geometry();
  const QRgb fill = *Mode(img, control);
  // Along the mark's middle row from its left edge: the edge's colour, then
  // the padding's, up to the centre.
  const int y = mark.center().y();
  auto at = [&](int x) { return img.pixel(x, y) & 0xffffff; };
  const QRgb rim = at(mark.left());
  int x = mark.left();
  while (x < mark.center().x() && at(x) == rim) ++x;
  const QRgb padding = at(x);
  const QRgb centre = *Mode(img, QRect(mark.center().x() - 1, y - 1, 3, 3));
  QVERIFY2(x - mark.left() >= 2, qPrintable(QStringLiteral("%1: the mark's edge is %2 px").arg(what).arg(x - mark.left())));
  QVERIFY2(Contrast(rim, fill) >= 3.0, qPrintable(QStringLiteral("%1: mark edge %2 on %3")
                                                      .arg(what, Hex(rim), Hex(fill))));
  const bool filled = Contrast(centre, padding) >= 3.0;
  QVERIFY2(filled == b->isChecked(), qPrintable(QStringLiteral("%1: the mark shows %2 (centre %3, padding %4)")
                                                    .arg(what, filled ? "on" : "off", Hex(centre), Hex(padding))));
}

// A dialog of the kit with check boxes and radio buttons, as any dialog has them.
class ChoiceDialog : public sf::SfDialog {
 public:
  ChoiceDialog() : SfDialog(QStringLiteral("ChoiceLook")) {
    SetRemembersPlace(false);
    auto* column = new QVBoxLayout(this);
    on = new QCheckBox(QStringLiteral("毎月繰り返す(&R)"), this);
    on->setChecked(true);
    off = new QCheckBox(QStringLiteral("金額を読む(&A)"), this);
    picked = new QRadioButton(QStringLiteral("入金(&I)"), this);
    picked->setChecked(true);
    other = new QRadioButton(QStringLiteral("出金(&O)"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{on, off, picked, other}) column->addWidget(w);
    FinishBuilding();
  }
  QCheckBox* on;
  QCheckBox* off;
  QRadioButton* picked;
  QRadioButton* other;

 protected:
  QWidget* FirstControl() const override { return on; }
  std::string OpeningText() override { return {}; }
};

const std::vector<std::string> kHelp = {"Saifuna2 ヘルプ", "■起動",        "起動の本文", "◆最初",   "最初の本文",
                                        "◆パスワード",     "パスワードの本文", "■移動",     "◆矢印",   "矢印の本文"};

}  // namespace

class WindowLookTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    sf::ClearMessageAnswers();
    UseDisplay(2, 1);
  }

  // The chooser opens on its list, the second entry current; enough files for
  // a scroll bar at every level.
  void chooserCurrentEntryStandsOut() {
    TempFolder folder;
    std::filesystem::create_directory(folder / "bank");
    for (int i = 0; i < 40; ++i) std::ofstream(folder / ("book" + std::to_string(100 + i) + ".csv")) << "x";
    for (int scheme = 1; scheme <= 8; ++scheme) {
      for (int zoom = 1; zoom <= 8; ++zoom) {
        const QString what = What(scheme, zoom, "chooser");
        UseDisplay(scheme, zoom);
        QImage img;
        QRect item, view, list;
        ScrollBarLook bar;
        WhenModalOpens([&](QWidget* modal) {
          auto* entries = modal->findChild<QListWidget*>(QStringLiteral("Entries"));
          if (entries && entries->hasFocus()) {
            entries->setCurrentRow(1);
            QApplication::processEvents();
            const QPoint at = entries->viewport()->mapTo(modal, QPoint(0, 0));
            item = entries->visualItemRect(entries->currentItem()).translated(at);
            view = entries->viewport()->rect().translated(at);
            list = entries->geometry();
            if (entries->verticalScrollBar()->isVisible()) bar = ScrollBarAreas(entries->verticalScrollBar(), modal);
            img = modal->grab().toImage();
          }
          QTest::keyClick(modal, Qt::Key_Escape);
        });
        sf::ChooseFile(nullptr, "開く", folder.path(), sf::FileChooserMode::Open, {"csv"});
        QVERIFY2(!img.isNull(), qPrintable(what + ": the list had no focus"));
        KeepPicture(img, what);
        ExpectStandsOut(img, item, view, what + " current entry");
        ExpectFocusBorder(img, list, scheme, zoom, what + " list");
        ExpectScrollBar(img, bar, zoom, what);
        if (QTest::currentTestFailed()) return;
      }
    }
  }

  // A question at every level: its focused button (いいえ, the second).
  void messageBoxFocusedButtonStandsOut() {
    for (int scheme = 1; scheme <= 8; ++scheme) {
      for (int zoom = 1; zoom <= 8; ++zoom) {
        const QString what = What(scheme, zoom, "message box");
        UseDisplay(scheme, zoom);
        QImage img;
        QRect button;
        WhenModalOpens([&](QWidget* modal) {
          if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && b->window() == modal) {
            button = b->geometry();
            img = modal->grab().toImage();
          }
          QTest::keyClick(modal, Qt::Key_N);
        });
        QCOMPARE(sf::ShowMessage(nullptr, "確認", "削除しますか", sf::MsgButtons::YesNo, 1), sf::MsgAnswer::No);
        QVERIFY2(!img.isNull(), qPrintable(what + ": no button had the focus"));
        KeepPicture(img, what);
        ExpectStandsOut(img, button, img.rect(), what + " focused button");
        ExpectFocusBorder(img, button, scheme, zoom, what + " focused button");
        if (QTest::currentTestFailed()) return;
      }
    }
  }

  // Each control focused in turn; every mark judged each time.
  void checkBoxesAndRadioButtonsShowFocusAndState() {
    for (int scheme = 1; scheme <= 8; ++scheme) {
      for (int zoom = 1; zoom <= 8; ++zoom) {
        UseDisplay(scheme, zoom);
        ChoiceDialog d;
        ShowAndFocus(&d);
        const QList<QAbstractButton*> controls = {d.on, d.off, d.picked, d.other};
        for (QAbstractButton* focused : controls) {
          focused->setFocus();
          QApplication::processEvents();
          QVERIFY(focused->hasFocus());
          const QImage img = d.grab().toImage();
          const QString what = What(scheme, zoom, "focus on ") + focused->text();
          KeepPicture(img, what);
          ExpectStandsOut(img, focused->geometry(), img.rect(), what);
          ExpectFocusBorder(img, focused->geometry(), scheme, zoom, what);
          for (QAbstractButton* b : controls)
            ExpectMark(img, b, qobject_cast<QRadioButton*>(b) != nullptr, what + ", mark of " + b->text());
          if (QTest::currentTestFailed()) return;
        }
        d.close();
      }
    }
  }

  // The contents list's cursor on a main and on a sub heading.
  void helpContentsCursorStandsOut() {
    for (int scheme = 1; scheme <= 8; ++scheme) {
      for (int zoom = 1; zoom <= 8; ++zoom) {
        UseDisplay(scheme, zoom);
        sf::THelpF help(sf::ParseHelp(kHelp));
        ShowAndFocus(&help);
        sf::SfGrid* grid = help.Grid1();
        QVERIFY(grid->hasFocus());
        for (auto [col, row] : {std::pair{0, 1}, std::pair{1, 2}}) {
          grid->SetCurrentCell(col, row);
          QApplication::processEvents();
          const QString what = What(scheme, zoom, "help contents") + QStringLiteral(" cell %1,%2").arg(col).arg(row);
          const QImage img = help.grab().toImage();
          KeepPicture(img, what);
          const QPoint origin = grid->viewport()->mapTo(&help, QPoint(0, 0));
          const QRect cell = grid->visualRect(grid->currentIndex()).translated(origin);
          const QRect view = grid->viewport()->rect().translated(origin);
          ExpectStandsOut(img, cell.intersected(view), view, what);
          ExpectRing(img, cell, view, std::max(3, std::min(sf::CursorRingWidth(zoom), cell.height() / 5)), what);
          // Right of the last title the title row is the scheme's background.
          const QHeaderView* header = grid->horizontalHeader();
          const int end = header->sectionViewportPosition(1) + header->sectionSize(1);
          if (end + 4 < header->viewport()->width()) {
            const QRect empty(header->viewport()->mapTo(&help, QPoint(end + 2, 2)),
                              QSize(header->viewport()->width() - end - 4, header->viewport()->height() - 4));
            QCOMPARE(Hex(*Mode(img, empty)), Hex(sf::ColourScheme(scheme).background.rgb()));
          }
          if (QTest::currentTestFailed()) return;
        }
        help.close();
      }
    }
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new WindowLookTests; });
}

#include "window_look_test.moc"
