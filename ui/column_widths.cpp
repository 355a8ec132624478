#include "ui/column_widths.h"

#include <exception>
#include <string>

#include "storage/settings.h"

namespace sf {

std::vector<int> LoadGridColumnWidths(std::string_view grid, std::string_view keys, int zoom) {
  const std::string text = LoadColumnWidths(grid, keys, zoom);
  std::vector<int> widths;
  if (text.empty()) return widths;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int w = 0;
    try {
      w = std::stoi(field);
    } catch (const std::exception&) {
      w = 0;  // a field that is no number counts as no width
    }
    widths.push_back(w);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return widths;
}

void SaveGridColumnWidths(std::string_view grid, std::string_view keys, const std::vector<int>& widths,
                          int zoom) {
  std::string text;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(widths[i]);
  }
  try {
    SaveColumnWidths(grid, keys, text, zoom);
  } catch (const std::exception& e) {
    // The grid keeps the widths it has; the user hears of it with the next
    // message of the window (TakeUnsavedSettingsNotice).
    NoteUnsavedSettings(GridSizePath(), e.what());
  }
}

}  // namespace sf
