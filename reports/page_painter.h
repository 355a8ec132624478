#pragma once
// Replays a recorded page (reports/print_page.h) with QPainter on any paint
// device: a QImage for the preview, a QPrinter, a QPdfWriter. Tenths of a
// millimetre are scaled to the device; texts are set in the program's Japanese
// font. The page says its own colours: an inverse page (preview only) arrives
// already white on black.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reports/print_page.h"

class QPainter;
class QRectF;

namespace sf {

// Draws the page into target (device coordinates), which should have the
// page's proportions.
void PaintPage(QPainter& painter, const PrintPage& page, const QRectF& target);

// Writes the pages to a PDF file with the document title set and the texts kept
// as text (searchable, copyable). Written to a temporary file beside the target
// and renamed over it when whole, so a failed write leaves any earlier file as it
// was. Returns the reason when the file could not be written.
std::optional<std::string> WritePdf(const std::filesystem::path& file, const std::string& title,
                                    const std::vector<PrintPage>& pages);

}  // namespace sf
