// The look, judged from rendered pictures (offscreen, QWidget::grab): in every
// colour scheme and zoom level the ledger's current cell (a plain, a fixed and a
// merged cell) and the entry dialog's focused control stand out from each
// neighbour by a contrast ratio of at least 4.5:1 (WCAG relative luminance)
// inside a ring as thick as the zoom asks, an empty field has a visible border,
// after a zoom change the current cell is inside the visible part of the grid,
// every menu of the menu bar is in view, and the scroll bars' thumbs stand out
// from their tracks. Stepping through the days keeps the columns still.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

#include "entry/AddPF.h"
#include "ledger/MainFormPF.h"
#include "ledger/tests/look_measure.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/display.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"
#include "ui/sf_grid.h"

using namespace sf::test;

namespace {

// The font colour of schemes 1..8: black, white, black, yellow, black, green, blue, yellow.
constexpr QRgb kFontColour[] = {0x000000, 0xffffff, 0x000000, 0xffff00, 0x000000, 0x008000, 0x0000ff, 0xffff00};

void Trigger(sf::SfForm& form, const QString& command) {
  QAction* a = form.Command(command);
  QVERIFY2(a, qPrintable(command));
  a->trigger();
  QApplication::processEvents();
}

void Key(QWidget* w, Qt::Key key) {
  QTest::keyClick(w, key);
  QApplication::processEvents();
}

// Every menu of the bar in view (none behind the overflow mark), in a font not
// smaller than the normal one; each menu opening in the zoom's own font.
void ExpectMenusInView(QMenuBar* bar, int zoom, const QString& what) {
  int shown = 0;
  for (QAction* a : bar->actions()) {
    if (!a->isVisible()) continue;
    const QRect g = bar->actionGeometry(a);
    QVERIFY2(!g.isEmpty() && bar->rect().contains(g),
             qPrintable(QStringLiteral("%1: the menu %2 is out of view").arg(what, a->text())));
    if (QMenu* m = a->menu())
      QVERIFY2(m->font().pointSize() == sf::ZoomFontSize(zoom),
               qPrintable(QStringLiteral("%1: the menu %2 opens at %3 pt").arg(what, a->text()).arg(m->font().pointSize())));
    ++shown;
  }
  QVERIFY2(shown >= 7, qPrintable(what + ": menus missing"));
  for (auto* b : bar->findChildren<QToolButton*>())
    QVERIFY2(!b->isVisible(), qPrintable(what + ": the overflow mark is shown"));
  QVERIFY(bar->font().pointSize() >= sf::ZoomFontSize(1));
  QVERIFY(bar->font().pointSize() <= sf::ZoomFontSize(zoom));
}

// The widths of the grid's columns but `skip` (the one that takes the spare width).
std::vector<int> Widths(const sf::SfGrid* grid, int skip) {
  std::vector<int> w;
  for (int c = 0; c < grid->VisibleColCount(); ++c) w.push_back(c == skip ? -1 : grid->ColWidth(c));
  return w;
}

}  // namespace

class LookTests : public QObject {
  Q_OBJECT

 private:
  static constexpr int kEntries = 30;

 private slots:
  void initTestCase() {
    // The ledger's cash book: the fixture's items and a day of many entries,
    // with descriptions long enough to scroll sideways at the large levels.
    sf::CashBookDb db = sf::OpenCashBook("家計");
    FillEntryFixture(db);
    sf::Catalogue cat;
    cat.Load(db);
    for (int i = 0; i < kEntries; ++i)
      AddEntry(db, cat, 20110428, i % 3 ? 2001 : 1, i % 3 ? 1 : 1003, 100 + i * 1234,
               i % 2 ? "夕食の材料と明日の弁当" : "昼食", 20110428);
    // The days around it: one of short texts, one of a far wider amount.
    AddEntry(db, cat, 20110427, 2001, 1, 50, "茶", 20110427);
    AddEntry(db, cat, 20110429, 1, 1003, 123456789, "賞与", 20110429);
  }

  void cleanup() { sf::ClearMessageAnswers(); }

  // Cursor cases: the first entry's number (fixed column), its item cell (the
  // fixed column at its left, the carried-over row above), a plain cell, the
  // merged carried-over row; last the bottom right cell, which the next zoom
  // level must keep in view. At each level also the menu bar and the scroll bars.
  void ledgerCurrentCellStandsOutAndStaysInView() {
    sf::TMainFormF w;
    w.resize(900, 600);
    ShowAndFocus(&w);
    auto* grid = w.findChild<sf::SfGrid*>(QStringLiteral("Grid1"));
    QVERIFY(grid);
    QTRY_VERIFY(grid->RowCount() > kEntries);
    int carried = -1;
    for (int r = 1; r < grid->RowCount() && carried < 0; ++r)
      if (grid->Cell(0, r) == QStringLiteral("繰越残高")) carried = r;
    QVERIFY(carried > 0);
    const int firstEntry = carried + 1;
    int lastEntry = firstEntry;
    while (lastEntry + 1 < grid->RowCount() && !grid->Cell(0, lastEntry + 1).isEmpty() &&
           grid->BaseCell(1, lastEntry + 1) == std::make_pair(1, lastEntry + 1))
      ++lastEntry;
    QVERIFY(lastEntry - firstEntry + 1 >= kEntries);
    const int lastCol = grid->VisibleColCount() - 1;
    struct Case {
      const char* name;
      int col, row;
    } cases[] = {{"fixed number cell", 0, firstEntry + 1},
                 {"first item cell", 1, firstEntry},
                 {"plain item cell", 1, firstEntry + 2},
                 {"merged carried-over row", 0, carried},
                 {"bottom right cell", lastCol, lastEntry}};

    int sidewaysSeen = 0;
    for (int scheme = 1; scheme <= 8; ++scheme) {
      Trigger(w, QStringLiteral("color%1").arg(scheme));
      for (int zoom = 1; zoom <= 8; ++zoom) {
        // The cursor stays where the previous level left it (the bottom right
        // cell, or at the first level of a scheme the previous scheme's).
        Trigger(w, QStringLiteral("kakudai%1").arg(zoom));
        for (int k = -1; k < static_cast<int>(std::size(cases)); ++k) {
          if (k >= 0) grid->SetCurrentCell(cases[k].col, cases[k].row);
          QApplication::processEvents();
          const QString what = QStringLiteral("scheme %1 zoom %2 %3")
                                   .arg(scheme)
                                   .arg(zoom)
                                   .arg(k < 0 ? QStringLiteral("after the zoom change")
                                              : QString::fromUtf8(cases[k].name));
          QCOMPARE(w.ColourSchemeNumber(), scheme);
          QCOMPARE(grid->Zoom(), zoom);
          const QModelIndex current = grid->currentIndex();
          QVERIFY(current.isValid());
          const QRect cell = grid->visualRect(current);
          QRect view = grid->viewport()->rect();
          // Right of the row numbers that stay at the left edge when scrolled.
          const bool sideways = grid->horizontalScrollBar()->value() > 0;
          const int frozen = sideways ? grid->columnWidth(0) : 0;
          const QRect scrolling = view.adjusted(current.column() > 0 ? frozen : 0, 0, 0, 0);
          const bool merged = grid->columnSpan(current.row(), current.column()) > 1;
          if (merged) {
            QVERIFY2(cell.top() >= view.top() && cell.bottom() <= view.bottom() && cell.intersects(view),
                     qPrintable(what + ": the merged cell is out of view"));
          } else {
            QVERIFY2(scrolling.contains(cell), qPrintable(QStringLiteral("%1: cell (%2,%3 %4x%5) not in view %6x%7")
                                                              .arg(what)
                                                              .arg(cell.x())
                                                              .arg(cell.y())
                                                              .arg(cell.width())
                                                              .arg(cell.height())
                                                              .arg(view.width())
                                                              .arg(view.height())));
          }
          const QImage img = w.grab().toImage();
          KeepPicture(img, QStringLiteral("ledger ") + what);
          const QPoint origin = grid->viewport()->mapTo(&w, QPoint(0, 0));
          const QRect shown = cell.intersected(view).translated(origin);
          ExpectStandsOut(img, shown, view.translated(origin), what);
          if (QTest::currentTestFailed()) return;
          const int ring = std::max(3, std::min(sf::CursorRingWidth(zoom), cell.height() / 5));
          ExpectRing(img, cell.translated(origin), view.translated(origin), ring, what);
          if (QTest::currentTestFailed()) return;
          if (k < 0) {
            ExpectMenusInView(w.findChild<QMenuBar*>(), zoom, what);
            for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
              if (bar->isVisible()) ExpectScrollBar(img, ScrollBarAreas(bar, &w), zoom, what);
            if (QTest::currentTestFailed()) return;
          }
          if (sideways && !merged && current.column() > 0) {
            // The row's number is still at the left edge, in the fixed colours
            // (the scheme's font colour as background).
            const QRect number(origin.x() + 2, origin.y() + cell.top() + 2, frozen - 4, cell.height() - 4);
            QCOMPARE(Hex(*Mode(img, number)), Hex(kFontColour[scheme - 1]));
            ++sidewaysSeen;
          }
        }
      }
    }
    QVERIFY(sidewaysSeen > 0);  // the large levels did scroll sideways
  }

  // The entry dialog opens on its first list; the description field is empty.
  void entryDialogFocusAndEmptyFieldsAreVisible() {
    sf::CashBookDb db = sf::OpenCashBook("家計");
    sf::Catalogue cat;
    cat.Load(db);
    for (int scheme = 1; scheme <= 8; ++scheme) {
      for (int zoom = 1; zoom <= 8; ++zoom) {
        const QString what = QStringLiteral("scheme %1 zoom %2").arg(scheme).arg(zoom);
        sf::SharedSettings().colourScheme = scheme;
        sf::SharedSettings().zoom = zoom;
        sf::ResetDialogRecords();
        sf::Dialog().request = "追加";
        sf::Dialog().entry = sf::EntryHandOver{};
        sf::Dialog().entry.accountId = 1;
        sf::Dialog().entry.date = 20110428;
        auto dialog = std::make_unique<sf::TADDF>(db, cat);
        ShowAndFocus(dialog.get());
        QApplication::processEvents();  // the menu bar's font settled
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, static_cast<QWidget*>(dialog->ComboBox1()));
        const QImage img = dialog->grab().toImage();
        KeepPicture(img, QStringLiteral("entry ") + what);
        const QRect all = dialog->rect();
        ExpectStandsOut(img, focused->geometry(), all, what + " focused list");
        // Inverted out to a border as thick as the grid's ring.
        for (Side side : kSides) {
          QCOMPARE(Hex(*Mode(img, Inside(focused->geometry(), side))), Hex(sf::MarkColour(scheme).rgb()));
          QVERIFY2(BandWidth(img, focused->geometry(), side) >= sf::CursorRingWidth(zoom),
                   qPrintable(what + " focused list, " + SideName(side) + " side: border too thin"));
        }
        // An empty field: its border, somewhere in its left edge, stands out
        // from the window around it.
        auto* edit = dialog->findChild<sf::SfEdit*>(QStringLiteral("Edit1"));
        QVERIFY(edit);
        QVERIFY(edit->text().isEmpty());
        const QRect g = edit->geometry();
        const QRgb around = *Mode(img, QRect(g.left() - 4, g.top() + 4, 2, g.height() - 8));
        double best = 0;
        for (int x = g.left(); x < g.left() + 10; ++x) best = std::max(best, Contrast(img.pixel(x, g.center().y()), around));
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: the empty field's border %2:1").arg(what).arg(best)));
        dialog->close();
        if (QTest::currentTestFailed()) return;
      }
    }
  }

  // Stepping through the days of one view keeps the columns still: none
  // narrows on a day of short texts, those of a far wider amount widen on its
  // day and stay so on the way back; a zoom change fits them afresh.
  void ledgerColumnsStayWhileSteppingThroughDays() {
    sf::TMainFormF w;
    w.resize(900, 600);
    ShowAndFocus(&w);
    auto* grid = w.findChild<sf::SfGrid*>(QStringLiteral("Grid1"));
    QVERIFY(grid);
    Trigger(w, QStringLiteral("color1"));
    Trigger(w, QStringLiteral("kakudai2"));
    QTRY_VERIFY(grid->RowCount() > kEntries);
    QCOMPARE(w.Model()->Displayed().start, 20110428);
    int stretch = -1, deposit = -1, balance = -1;
    for (int c = 0; c < grid->VisibleColCount(); ++c) {
      const QString title = grid->Cell(c, 0);
      if (title == QStringLiteral("摘要")) stretch = c;
      if (title == QStringLiteral("入金")) deposit = c;
      if (title == QStringLiteral("残高")) balance = c;
    }
    QVERIFY(stretch >= 0 && deposit >= 0 && balance >= 0);
    const std::vector<int> fitted = Widths(grid, stretch);

    Key(grid, Qt::Key_PageUp);  // 27 April: one short entry
    QCOMPARE(w.Model()->Displayed().start, 20110427);
    QCOMPARE(Widths(grid, stretch), fitted);

    Key(grid, Qt::Key_PageDown);
    Key(grid, Qt::Key_PageDown);  // 29 April: 123,456,789
    QCOMPARE(w.Model()->Displayed().start, 20110429);
    const std::vector<int> wider = Widths(grid, stretch);
    const QFontMetrics fm(grid->font());
    for (int c : {deposit, balance}) {
      QVERIFY2(wider[c] > fitted[c], qPrintable(grid->Cell(c, 0)));
      QVERIFY(wider[c] >= fm.horizontalAdvance(QStringLiteral("123,456,789")));
    }
    for (size_t c = 0; c < fitted.size(); ++c) QVERIFY(wider[c] >= fitted[c]);

    Key(grid, Qt::Key_PageUp);  // back on the 28th: nothing narrows
    QCOMPARE(w.Model()->Displayed().start, 20110428);
    QCOMPARE(Widths(grid, stretch), wider);

    Trigger(w, QStringLiteral("kakudai3"));
    Trigger(w, QStringLiteral("kakudai2"));
    QCOMPARE(Widths(grid, stretch), fitted);
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new LookTests; });
}

#include "look_test.moc"
