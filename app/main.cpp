// saifuna2 entry point. The ledger window is not built yet: this start shows a
// window that says so plainly, so nobody mistakes it for the cash book.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Saifuna2：出納帳の画面はまだ作られていません。"));
  label.setAccessibleName(label.text());
  label.setWindowTitle(QStringLiteral("Saifuna2"));
  label.setMinimumSize(480, 120);
  label.show();
  return app.exec();
}
