#pragma once
// The print preview TplPrevForm1 (form name "plPrevForm1"): the program's one
// place for printing. It shows the pages of one PrintDocument
// (reports/print_layouts.h) and sends the same pages to the printer or a PDF file.
//
// Buttons (Tag): 1 印刷, 2 次ページ, 3 前ページ, 4 拡大, 5 縮小, 6 終了. 次ページ is
// enabled while the shown page is below the page count, 前ページ while above 1.
// Menu: ファイル(&F) 印刷(&P), PDFに保存, 印刷の終了(&X); プリンター(&P) 全体表示,
// ズームアップ, ズームダウン, 印刷表示色設定 > 白黒表示(標準) (Tag 1) / 白黒反転 (Tag 2),
// 印刷ダイアログ. Keys: Esc closes, F1 the help; the four arrow keys do nothing.
//
// Spoken: at opening the caption + "の　プレビュー " and the 印刷 button's entry
// text; a button's caption + "の　確認" whenever the focus enters it (whichever
// reader runs); "ページn/m" after next or previous page (also when there is no
// page to go to). The inverse display is the preview's alone: printed and saved
// pages are black on white. With no printer installed, printing and printer setup
// say so and the preview stays.
//
// RunPrintPreview opens it modally for one document; the caller re-announces its
// own state afterwards.

#include <QPrinter>
#include <memory>

#include "reports/print_layouts.h"
#include "ui/sf_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace sf {

class TplPrevForm1 : public SfDialog {
  Q_OBJECT

 public:
  explicit TplPrevForm1(PrintDocument document, QWidget* parent = nullptr);

  int ShownPage() const { return page_; }
  int PageCount() const { return count_; }
  bool InverseDisplay() const { return inverse_; }
  QPushButton* Button(int tag) const;
  // The picture of the shown page as the preview draws it.
  const QImage& PageImage() const { return image_; }

 protected:
  QWidget* FirstControl() const override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ButtonClick(int tag);
  void PrintCon();
  void PdfCon();
  void PrinterSetupCon();
  void PageMove(int step);
  void ZoomCon(int tag);      // 0 whole page, 1 in, -1 out
  void HyojiColorClick(int tag);  // 1 standard, 2 inverse
  void SetButtons();
  void Render();
  bool PrinterInstalled();

  PrintDocument document_;
  int page_ = 1;
  int count_ = 1;
  bool inverse_ = false;
  double scale_ = 0;  // device pixels per tenth of a millimetre; 0: the whole page
  QImage image_;
  QPushButton* buttons_[6] = {};
  QScrollArea* area_ = nullptr;
  QLabel* view_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
};

void RunPrintPreview(QWidget* parent, const PrintDocument& document);
// The ledger list (print kind "データ").
void RunLedgerPreview(QWidget* parent, const LedgerPrintInput& input);

}  // namespace sf
