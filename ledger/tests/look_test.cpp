// The look, judged from rendered pictures (offscreen, QWidget::grab): in every
// colour scheme and zoom level the ledger's current cell (a plain, a fixed and a
// merged cell) and the entry dialog's focused control stand out from each
// neighbour by a contrast ratio of at least 4.5:1 (WCAG relative luminance),
// an empty field has a visible border, and after a zoom change the current
// cell is inside the visible part of the grid.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "entry/AddPF.h"
#include "testsupport/cash_book.h"
#include "ledger/MainFormPF.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"
#include "ui/sf_grid.h"

using namespace sf::test;

namespace {

double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// The most frequent colour in the area (text strokes are the minority).
std::optional<QRgb> Mode(const QImage& img, const QRect& area) {
  const QRect a = area.intersected(img.rect());
  if (a.isEmpty()) return std::nullopt;
  QHash<QRgb, int> counts;
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x) ++counts[img.pixel(x, y) & 0xffffff];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) best = it.key(), most = it.value();
  return best;
}

// The font colour of schemes 1..8: black, white, black, yellow, black, green, blue, yellow.
constexpr QRgb kFontColour[] = {0x000000, 0xffffff, 0x000000, 0xffff00, 0x000000, 0x008000, 0x0000ff, 0xffff00};

QString Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

// The area `r` (picture coordinates) must stand out from the four strips just
// outside it (beyond a one-pixel grid line) within `visible`: its fill or its
// edge at a contrast of at least 4.5:1 against each.
void ExpectStandsOut(const QImage& img, const QRect& r, const QRect& visible, const QString& what) {
  const std::optional<QRgb> fill = Mode(img, r.adjusted(3, 3, -3, -3));
  QVERIFY2(fill, qPrintable(what + ": nothing to see"));
  struct Side {
    const char* name;
    QRect inside, outside;
  } sides[] = {
      {"left", QRect(r.left(), r.top() + 3, 1, r.height() - 6), QRect(r.left() - 4, r.top() + 3, 2, r.height() - 6)},
      {"right", QRect(r.right(), r.top() + 3, 1, r.height() - 6), QRect(r.right() + 3, r.top() + 3, 2, r.height() - 6)},
      {"top", QRect(r.left() + 3, r.top(), r.width() - 6, 1), QRect(r.left() + 3, r.top() - 4, r.width() - 6, 2)},
      {"bottom", QRect(r.left() + 3, r.bottom(), r.width() - 6, 1), QRect(r.left() + 3, r.bottom() + 3, r.width() - 6, 2)},
  };
  int compared = 0;
  for (const Side& s : sides) {
    if (!visible.contains(s.outside)) continue;  // the edge of the view: no neighbour shown
    const QRgb edge = *Mode(img, s.inside);
    const QRgb next = *Mode(img, s.outside);
    const double best = std::max(Contrast(*fill, next), Contrast(edge, next));
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1, %2 side: fill %3, edge %4, neighbour %5: %6:1")
                                         .arg(what, QLatin1String(s.name), Hex(*fill), Hex(edge), Hex(next))
                                         .arg(best, 0, 'f', 2)));
    ++compared;
  }
  QVERIFY2(compared > 0, qPrintable(what + ": no neighbour in view"));
}

void Trigger(sf::SfForm& form, const QString& command) {
  QAction* a = form.Command(command);
  QVERIFY2(a, qPrintable(command));
  a->trigger();
  QApplication::processEvents();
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
    for (int i = 0; i < kEntries; ++i) {
      sf::SiwakeRecord r;
      r.date = 20110428;
      r.kariId = i % 3 ? 2001 : 1;
      r.kasiId = i % 3 ? 1 : 1003;
      r.amount = 100 + i * 1234;
      r.description = i % 2 ? "夕食の材料と明日の弁当" : "昼食";
      r.registered = r.changed = 20110428;
      sf::FillSides(r, cat);
      sf::InsertEntry(db, r);
    }
  }

  void cleanup() { sf::ClearMessageAnswers(); }

  // Cursor cases: the first entry's number (fixed column), a plain cell, the
  // merged carried-over row; last the bottom right cell, which the next zoom
  // level must keep in view.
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
          const QPoint origin = grid->viewport()->mapTo(&w, QPoint(0, 0));
          const QRect shown = cell.intersected(view).translated(origin);
          ExpectStandsOut(img, shown, view.translated(origin), what);
          if (QTest::currentTestFailed()) return;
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
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, static_cast<QWidget*>(dialog->ComboBox1()));
        const QImage img = dialog->grab().toImage();
        const QRect all = dialog->rect();
        ExpectStandsOut(img, focused->geometry(), all, what + " focused list");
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
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new LookTests; });
}

#include "look_test.moc"
