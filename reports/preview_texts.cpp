/*
 * Puts together the phrases the preview speaks or shows and interprets its colour setting, using
 * only the arguments and fixed words.
 */
#include "reports/preview_texts.h"

#include "speech/words.h"

namespace sf {

// Compares the exact bytes without trimming, so a value with a stray blank counts as standard.
bool IsInversePrintColour(std::string_view value) { return value == kPrintColourInverse; }

std::string PreviewOpeningPrefix(std::string_view caption) { return std::string(caption) + "の　プレビュー "; }

std::string PreviewButtonText(std::string_view caption) {
  return std::string(caption) + std::string(kButtonEntryWord);
}

std::string PreviewPageText(int page, int count) {
  return "ページ" + std::to_string(page) + "/" + std::to_string(count);
}

std::string PdfSavedText(std::string_view path) { return std::string(kPdfSavedWord) + " " + std::string(path); }

std::string PdfFailedMessage(std::string_view reason) {
  return "PDFに保存できませんでした。\r\n" + std::string(reason);
}

}  // namespace sf
