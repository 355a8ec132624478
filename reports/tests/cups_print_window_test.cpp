// The preview's 印刷 through the print dialog to a real CUPS queue. Run by
// cups_print_test.sh, which starts a private cupsd with the default queue SfTest
// and points CUPS_SERVER at it; the script checks what reached the queue.
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>

#include "reports/plPrevFormPF.h"
#include "testsupport/dialog_harness.h"
#include "ui/message_box.h"

using namespace sf::test;

namespace {

sf::PrintDocument OnePage() {
  sf::LedgerPrintInput in;
  in.title = sf::SplitPrintTitle("現金一覧表,期間 2011年4月3日～4月9日");
  in.titles = {"No", "日付", "科目", "摘要", "入金", "出金", "残高"};
  in.carriedBalance = "1,000";
  for (int i = 1; i <= 5; ++i)
    in.entries.push_back({std::to_string(i), "4/5(火)", "給与", "e" + std::to_string(i), "100", "", "x"});
  in.totals = {"本週集計", "", "", "", "500", "0", "1,500"};
  sf::PrintDocument d;
  d.title = in.title;
  d.ledger = in;
  return d;
}

}  // namespace

class CupsPrintTests : public QObject {
  Q_OBJECT

 private slots:
  void printsTheLedgerListOnTheDefaultQueue() {
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) QFAIL("run through cups_print_test.sh (CUPS_SERVER is not set)");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QString("SfTest"));

    sf::ClearMessageAnswers();
    auto dialog = std::make_unique<sf::TplPrevForm1>(OnePage());
    ShowAndFocus(dialog.get());
    QCOMPARE(dialog->PageCount(), 1);
    TakeTranscript();

    QString printer;
    bool accepted = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* print = qobject_cast<QPrintDialog*>(modal);
      if (!print) {
        modal->close();
        return;
      }
      printer = print->printer()->printerName();
      auto* box = print->findChild<QDialogButtonBox*>();
      QPushButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
      if (ok) {
        QTest::mouseClick(ok, Qt::LeftButton);
        accepted = true;
      } else {
        print->reject();
      }
    });
    dialog->Button(1)->setFocus();
    QTest::keyClick(dialog->Button(1), Qt::Key_Return);

    QVERIFY2(accepted, "the print dialog did not open or had no OK button");
    QCOMPARE(printer, QString("SfTest"));
    // No "no printer" message, and the preview stays open.
    const auto lines = TakeTranscript();
    QVERIFY2(Payloads(lines, "msg").empty(), Joined(lines).c_str());
    QVERIFY(dialog->isVisible());
    dialog->close();
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new CupsPrintTests; });
}

#include "cups_print_window_test.moc"
