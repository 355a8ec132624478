// The grid under a live accessibility bridge: walks the test window's grid by
// keys, shrinks and grows it, clears it, and opens and deletes a dialog with a
// grid of its own, again and again, while an AT-SPI client (a11y_client.py)
// queries every table it finds. A crash of the bridge ends this process with a
// signal; a clean walk exits 0.
//
//   sf_ui_a11y_walk [SECONDS]      (run on a real platform, e.g. xcb under Xvfb)
//   sf_ui_a11y_walk --stock [SECONDS]   the same walk over a plain QTableView
//                   without a current cell, to show what the walk catches.

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ui/sf_form.h"
#include "ui/ui_init.h"
#include "ui/tests/test_window.h"

namespace {

void Key(QWidget* target, int key) {
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

void Fill(sf::SfGrid* grid, int rows) {
  grid->SetRowCount(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    grid->SetCell(0, r, QString::number(r));
    grid->SetCell(1, r, QStringLiteral("品目%1").arg(r));
    grid->SetCell(2, r, r % 2 ? QStringLiteral("%1,000").arg(r) : QString());
  }
}

// A plain table view in the state Qt 6.4's bridge handles worst: no current
// index, a model that empties and refills, a dialog deleted while shown.
class StockWindow : public QWidget {
 public:
  StockWindow() {
    auto* layout = new QVBoxLayout(this);
    view = new QTableView(this);
    model = new QStandardItemModel(0, 3, this);
    view->setModel(model);
    layout->addWidget(view);
    resize(400, 300);
  }
  void Fill(int rows) {
    model->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) model->setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(r).arg(c)));
  }
  QTableView* view;
  QStandardItemModel* model;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  sf::InitUi();
  bool stock = false;
  int seconds = 8;
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--stock") stock = true;
    else seconds = std::atoi(argv[i]);
  }

  std::vector<std::function<void()>> steps;
  QPointer<sf::test::TestWindow> window;
  QPointer<StockWindow> plain;
  if (stock) {
    plain = new StockWindow;
    plain->Fill(5);
    plain->show();
    plain->view->setFocus();
    steps = {
        [&] { Key(plain->view, Qt::Key_Down); },
        [&] { plain->Fill(0); },
        [&] { plain->view->setCurrentIndex(QModelIndex()); },
        [&] { plain->Fill(7); },
        [&] {
          auto* dialog = new StockWindow;
          dialog->setWindowModality(Qt::ApplicationModal);
          dialog->Fill(3);
          dialog->show();
          dialog->view->setFocus();
          QTimer::singleShot(60, dialog, [dialog] { delete dialog; });
        },
    };
  } else {
    window = new sf::test::TestWindow;
    window->show();
    window->grid->setFocus();
    steps = {
        [&] { Key(window->grid, Qt::Key_Down); },
        [&] { Key(window->grid, Qt::Key_Right); },
        [&] { Key(window->grid, Qt::Key_Down); },
        [&] { Key(window->grid, Qt::Key_End); },
        [&] { Key(window->grid, Qt::Key_Up); },
        [&] { window->grid->SetRowCount(0); },  // one empty data row is all that is left
        [&] { Key(window->grid, Qt::Key_Down); },
        [&] { Fill(window->grid, 9); },
        [&] { window->grid->SetCurrentCell(2, 9); },
        [&] { window->grid->ClearAll(); },
        [&] { window->grid->SetColCount(2); },
        [&] {
          window->grid->SetColCount(4);
          window->grid->SetHiddenRightColumns(1);
          Fill(window->grid, 4);
          window->grid->MergeCells(0, 4, 2, 1);
        },
        [&] {
          // A dialog with its own grid, deleted while it is shown and read.
          auto* dialog = new sf::test::TestWindow(window);
          dialog->setObjectName(QStringLiteral("TestDialog"));
          dialog->SetRemembersPlace(false);
          dialog->setWindowModality(Qt::ApplicationModal);
          dialog->show();
          dialog->grid->setFocus();
          QTimer::singleShot(40, dialog, [dialog] { Key(dialog->grid, Qt::Key_Down); });
          QTimer::singleShot(90, dialog, [dialog] { delete dialog; });
        },
        [&] { Key(window->grid, Qt::Key_Home); },
    };
  }

  QElapsedTimer clock;
  clock.start();
  size_t next = 0;
  int done = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (clock.elapsed() > seconds * 1000) {
      ticker.stop();
      // The bridge comes up a moment after the start; by now it must be on.
      std::printf("accessibility active: %s\nwalk done: %d steps\n", QAccessible::isActive() ? "yes" : "no", done);
      std::fflush(stdout);
      QCoreApplication::quit();
      return;
    }
    steps[next]();
    next = (next + 1) % steps.size();
    ++done;
  });
  ticker.start(35);
  const int code = app.exec();
  delete window.data();
  delete plain.data();
  return code;
}
