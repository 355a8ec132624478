#pragma once
// What the print preview says and asks, and the one setting it keeps: the
// display colour of the preview (Haset.ini 印刷設定/表示色, "反転" white on black,
// anything else black on white; printed and saved pages are always black on white).

#include <string>
#include <string_view>

#include "storage/settings.h"

namespace sf {

inline constexpr IniKey kKeyPrintColour{"印刷設定", "表示色", "白黒"};
inline constexpr std::string_view kPrintColourStandard = "白黒";
inline constexpr std::string_view kPrintColourInverse = "反転";
bool IsInversePrintColour(std::string_view value);

// Said once as the preview opens, before the first button's entry text.
std::string PreviewOpeningPrefix(std::string_view caption);  // caption + "の　プレビュー "
// A button of the preview, whichever reader runs: caption + "の　確認".
std::string PreviewButtonText(std::string_view caption);
// After next or previous page: "ページ2/3".
std::string PreviewPageText(int page, int count);

inline constexpr std::string_view kNoPrinterMessage =
    "プリンターが見つかりません。プリンターを設定してから印刷してください";
inline constexpr std::string_view kPdfCaption = "PDFに保存";
inline constexpr std::string_view kPdfSavedWord = "PDFに保存しました";
// Said after the PDF was written: the word and where it went.
std::string PdfSavedText(std::string_view path);
std::string PdfFailedMessage(std::string_view reason);

}  // namespace sf
