/*
 * Shows a PrintDocument page by page in a window and sends the same pages to a printer or a PDF
 * file. The commands change page_, scale_ or inverse_ and then call Render, which asks the
 * document for the page afresh and paints it into image_ for the label in the scroll area. The
 * constructor draws nothing; OpeningText makes the first picture, and until then image_ is null.
 * Printing and PDF output build their own pages and take over neither the zoom nor the display
 * colour. One printer object, created on first use, serves both printing and page setup.
 */
#include "reports/plPrevFormPF.h"

#include "ui/display.h"
#include "ui/export_question.h"

#include <QScreen>

#include <QGuiApplication>

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "reports/page_painter.h"
#include "reports/preview_texts.h"
#include "storage/settings.h"
#include "ui/message_box.h"

namespace sf {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Indexed by tag minus one. OpeningText speaks entry 0, so that entry must stay the button that
// FirstControl returns.
constexpr const char* kButtonCaptions[6] = {"印刷", "次ページ", "前ページ", "拡大", "縮小", "終了"};
constexpr double kMinScale = 0.02, kMaxScale = 2.0, kZoomStep = 1.25;

QPageLayout::Orientation QtOrientation(PageOrientation o) {
  return o == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

}  // namespace

TplPrevForm1::TplPrevForm1(PrintDocument document, QWidget* parent)
    : SfDialog(QStringLiteral("plPrevForm1"), parent), document_(std::move(document)) {
  SetStandardKeys(kEscCloses | kHelpKey);
  SetAutoFocusVoicing(false);  // the buttons say their own entry text, whichever reader runs
  // At least 1, because PageMove and PrintCon clamp to the range 1..count_ and std::clamp needs a
  // lower bound that is not above the upper one.
  count_ = std::max(1, document_.PageCount());
  inverse_ = IsInversePrintColour(ReadSetting(HasetIniPath(), kKeyPrintColour));

  auto* layout = new QVBoxLayout(this);
  auto* panel = new QHBoxLayout;
  for (int tag = 1; tag <= 6; ++tag) {
    auto* b = new QPushButton(Q(kButtonCaptions[tag - 1]), this);
    b->setObjectName(QStringLiteral("Button%1").arg(tag));
    // WMKEYDOWN presses the focused button on Enter, so no button should become the dialog's
    // automatic default.
    b->setAutoDefault(false);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    panel->addWidget(b);
    buttons_[tag - 1] = b;
  }
  panel->addStretch();
  layout->addLayout(panel);
  area_ = new QScrollArea(this);
  area_->setObjectName(QStringLiteral("PageArea"));
  // Keeps the focus among the buttons, whose captions are spoken as it arrives.
  area_->setFocusPolicy(Qt::NoFocus);
  area_->setAlignment(Qt::AlignCenter);
  view_ = new QLabel(area_);
  view_->setObjectName(QStringLiteral("PageView"));
  area_->setWidget(view_);
  layout->addWidget(area_, 1);

  QMenu* f = AddMenu("FileMenu", "ファイル(&F)");
  AddCommand(f, "PrintItem", "印刷(&P)", 1, &TplPrevForm1::PrintCon);
  AddCommand(f, "PdfItem", Q(kPdfCaption), 2, &TplPrevForm1::PdfCon);
  AddCommand(f, "CloseItem", "印刷の終了(&X)", 3, [this](int) { close(); });
  QMenu* p = AddMenu("PrinterMenu", "プリンター(&P)");
  AddCommand(p, "WholeItem", "全体表示", 0, &TplPrevForm1::ZoomCon);
  AddCommand(p, "ZoomUpItem", "ズームアップ", 1, &TplPrevForm1::ZoomCon);
  AddCommand(p, "ZoomDownItem", "ズームダウン", -1, &TplPrevForm1::ZoomCon);
  QMenu* colour = AddMenu("HyojiColor", "印刷表示色設定", p);
  AddCommand(colour, "HyojiColor1", "白黒表示(標準)", 1, &TplPrevForm1::HyojiColorClick)->setCheckable(true);
  AddCommand(colour, "HyojiColor2", "白黒反転", 2, &TplPrevForm1::HyojiColorClick)->setCheckable(true);
  AddCommand(p, "PrinterSetupItem", "印刷ダイアログ", 0, &TplPrevForm1::PrinterSetupCon);
  Command("HyojiColor1")->setChecked(!inverse_);
  Command("HyojiColor2")->setChecked(inverse_);

  SetCaption(document_.Caption(page_));
  SetButtons();
  FinishBuilding();
  // Around the sheet the scheme's background, not the platform's grey, and the
  // sheet's edge in the scheme's text colour so it stands out also on white (a
  // style sheet: the window's own one would override a palette).
  const SchemeQColours colours = ColourScheme(SharedSettings().colourScheme);
  area_->setStyleSheet(QStringLiteral("QScrollArea#PageArea, QWidget#qt_scrollarea_viewport { background: %1; }"
                                      "QLabel#PageView { border: 2px solid %2; }")
                           .arg(colours.background.name(), colours.font.name()));
  // As large as the screen also where no window manager maximizes it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

QPushButton* TplPrevForm1::Button(int tag) const { return tag >= 1 && tag <= 6 ? buttons_[tag - 1] : nullptr; }

QWidget* TplPrevForm1::FirstControl() const { return buttons_[0]; }

// The first button's entry text heard once with the window's name before it.
std::string TplPrevForm1::OpeningText() {
  Render();
  return PreviewOpeningPrefix(Caption()) + PreviewButtonText(kButtonCaptions[0]);
}

bool TplPrevForm1::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;  // swallowed while the preview is open
    case Qt::Key_Return:
    case Qt::Key_Enter:
      for (int tag = 1; tag <= 6; ++tag)
        if (buttons_[tag - 1]->hasFocus()) ButtonClick(tag);
      return true;
    default:
      return false;
  }
}

// Only adds speech: every event still goes on to the base class.
bool TplPrevForm1::eventFilter(QObject* watched, QEvent* event) {
  // Coming back to the window or out of a menu is no move of the focus.
  const auto reason = event->type() == QEvent::FocusIn ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
  if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
    for (QPushButton* b : buttons_)
      if (watched == b) Announce(PreviewButtonText(b->text().toStdString()));
  }
  return SfDialog::eventFilter(watched, event);
}

// The whole page follows the window's size.
void TplPrevForm1::resizeEvent(QResizeEvent* event) {
  SfDialog::resizeEvent(event);
  // Only the whole-page mode depends on the window's size; a chosen zoom keeps its picture. The
  // null test skips resizes that come before the first drawing.
  if (scale_ <= 0 && !image_.isNull()) Render();
}

void TplPrevForm1::ButtonClick(int tag) {
  switch (tag) {
    case 1: PrintCon(); break;
    case 2: PageMove(1); break;
    case 3: PageMove(-1); break;
    case 4: ZoomCon(1); break;
    case 5: ZoomCon(-1); break;
    case 6: close(); break;
  }
}

void TplPrevForm1::PageMove(int step) {
  // Stepping past either end stays on the same page: on page 3 of 3, a step of 1 gives clamp(4, 1,
  // 3) = 3, and "ページ3/3" is still announced below.
  page_ = std::clamp(page_ + step, 1, count_);
  SetCaption(document_.Caption(page_));
  SetButtons();  // may move the focus off a button that became unavailable
  Render();
  Announce(PreviewPageText(page_, count_));
}

void TplPrevForm1::SetButtons() {
  buttons_[1]->setEnabled(page_ < count_);
  buttons_[2]->setEnabled(page_ > 1);
}

void TplPrevForm1::ZoomCon(int tag) {
  if (tag == 0) {
    scale_ = 0;
  } else {
    // In whole-page mode scale_ is 0, so the scale in use is worked out from the picture. If a
    // page 2100 units wide is shown 840 pixels wide, that is 0.4, and one step in gives 0.4 * 1.25
    // = 0.5, with no jump from what was on the screen.
    const double now = scale_ > 0 ? scale_ : double(view_->width()) / document_.Page(page_, false).Width();
    scale_ = std::clamp(tag > 0 ? now * kZoomStep : now / kZoomStep, kMinScale, kMaxScale);
  }
  Render();
}

void TplPrevForm1::HyojiColorClick(int tag) {
  inverse_ = tag == 2;
  SaveSetting(HasetIniPath(), kKeyPrintColour, inverse_ ? kPrintColourInverse : kPrintColourStandard);
  // A checkable command toggles itself when chosen, so picking the one already checked would clear
  // it. Setting both from inverse_ keeps exactly one checked.
  Command("HyojiColor1")->setChecked(!inverse_);
  Command("HyojiColor2")->setChecked(inverse_);
  Render();
}

// Redraws the whole picture from page_, scale_ and inverse_, so callers must set these first. It
// leaves scale_ at 0 in whole-page mode, which lets the next resize fit the page again.
void TplPrevForm1::Render() {
  const PrintPage page = document_.Page(page_, inverse_);
  double scale = scale_;
  if (scale <= 0) {  // the whole page in the visible area
    const QSize room = area_->viewport()->size() - QSize(4, 4);
    // The smaller ratio wins, so both sides fit. For a page of 2100 by 2970 in a room of 1050 by
    // 990 the ratios are 0.5 and 0.33, and the height decides. The lower limit also covers a
    // viewport so small that the room is zero or negative.
    scale = std::max(kMinScale, std::min(double(room.width()) / page.Width(), double(room.height()) / page.Height()));
  }
  // A side of 0 would make a null image, which could not be painted on and which resizeEvent takes
  // for "not drawn yet".
  image_ = QImage(std::max(1, int(page.Width() * scale)), std::max(1, int(page.Height() * scale)), QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image_.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with image_ before the picture is
    // copied into a pixmap.
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, page, QRectF(0, 0, image_.width(), image_.height()));
  }
  view_->setPixmap(QPixmap::fromImage(image_));
  // The scroll area does not resize its widget by itself, so the label takes the picture's size
  // here and the scroll bars follow from it.
  view_->resize(image_.size());
}

// Shows the message itself when there is no printer; callers need only return.
bool TplPrevForm1::PrinterInstalled() {
  if (!QPrinterInfo::availablePrinters().isEmpty()) return true;
  ShowMessage(this, "確認", kNoPrinterMessage);
  return false;
}

void TplPrevForm1::PrintCon() {
  if (!PrinterInstalled()) return;
  // Kept for the life of the window, so choices made in one dialog are there for the next.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Size, orientation, name and page range are set again for each print, before the dialog opens,
  // so the dialog starts from this document's values.
  printer_->setPageSize(QPageSize(QPageSize::A4));
  printer_->setPageOrientation(QtOrientation(document_.Page(1, false).Orientation()));
  // Puts the origin at the corner of the paper instead of the printable area, to match the full
  // page rectangle used for painting below.
  printer_->setFullPage(true);
  printer_->setDocName(Q(document_.title.title.empty() ? document_.ledger.title.title : document_.title.title));
  printer_->setFromTo(1, count_);
  QPrintDialog dialog(printer_.get(), this);
  dialog.setMinMax(1, count_);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return;
  int from = 1, to = count_;
  if (printer_->printRange() == QPrinter::PageRange) {
    // Brings the chosen range inside the document and keeps it from running backwards: with 5
    // pages, 4 to 9 becomes 4 to 5, and 4 to 2 becomes page 4 alone. Any other kind of range
    // leaves all pages selected.
    from = std::clamp(printer_->fromPage(), 1, count_);
    to = std::clamp(printer_->toPage(), from, count_);
  }
  QPainter painter;
  if (!painter.begin(printer_.get())) {
    ShowMessage(this, "確認", kNoPrinterMessage);
    return;
  }
  for (int n = from; n <= to; ++n) {
    const PrintPage page = document_.Page(n, false);  // the printer always gets black on white
    // Beginning the painter has already opened the first sheet, so only later pages need newPage.
    // The orientation has to be set before that call to apply to the new sheet.
    if (n > from) {
      printer_->setPageOrientation(QtOrientation(page.Orientation()));
      printer_->newPage();
    }
    // Measured again for each page in printer pixels, since a change of orientation swaps the
    // sides.
    const QRectF paper = printer_->pageLayout().fullRectPixels(printer_->resolution());
    PaintPage(painter, page, QRectF(0, 0, paper.width(), paper.height()));
  }
  painter.end();
}

void TplPrevForm1::PrinterSetupCon() {
  if (!PrinterInstalled()) return;
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPageSetupDialog dialog(printer_.get(), this);
  dialog.exec();
}

// Saves all pages, whichever one is shown. Cancelling the file question ends quietly; a thrown
// error and a failure returned by WritePdf both lead to the same kind of message.
void TplPrevForm1::PdfCon() {
  const std::string& title = document_.kind == PrintKind::LedgerList ? document_.ledger.title.title
                                                                     : document_.title.title;
  std::string name = title.empty() ? std::string("一覧表") : title;
  // A slash in the title would be read as a folder separator in the file name.
  std::replace(name.begin(), name.end(), '/', '_');
  // The export question every export shares: the export folder's pdf folder,
  // the overwrite question.
  std::optional<std::filesystem::path> chosen;
  try {
    chosen = AskExportFile(this, ExportKind::Pdf, name + ".pdf");
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", PdfFailedMessage(e.what()));
    return;
  }
  if (!chosen) return;
  std::vector<PrintPage> pages;
  for (int n = 1; n <= count_; ++n) pages.push_back(document_.Page(n, false));
  if (const auto failure = WritePdf(*chosen, title, pages)) {
    ShowMessage(this, "確認", PdfFailedMessage(*failure));
    return;
  }
  Announce(PdfSavedText(chosen->string()));
}

void RunPrintPreview(QWidget* parent, const PrintDocument& document) {
  TplPrevForm1 preview(document, parent);
  preview.ShowModal();
}

void RunLedgerPreview(QWidget* parent, const LedgerPrintInput& input) {
  PrintDocument document;
  document.kind = PrintKind::LedgerList;
  // The title is stored twice on purpose: PrintCon looks at the document's own title first, while
  // PdfCon and the page drawing read the one inside the ledger.
  document.title = input.title;
  document.ledger = input;
  RunPrintPreview(parent, document);
}

}  // namespace sf
