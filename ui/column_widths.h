#pragma once
// The grids' column widths in GridSize.dat, per grid name and zoom level. The
// window layer reaches the store only through these two functions.

#include <string>
#include <string_view>
#include <vector>

namespace sf {

// Widths for the comma-separated keys at the zoom level; empty when the file has
// no block for the grid (the grid keeps its own widths).
std::vector<int> LoadGridColumnWidths(std::string_view grid, std::string_view keys, int zoom);
// Stores one width per key at the zoom level, keeping the other levels. A file
// that cannot be written is noted (NoteUnsavedSettings), never raised.
void SaveGridColumnWidths(std::string_view grid, std::string_view keys, const std::vector<int>& widths,
                          int zoom);

}  // namespace sf
