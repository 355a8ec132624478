#pragma once
// The grid as assistive technology sees it (AT-SPI on Linux through Qt's bridge).
//
// Qt 6.4's own table interface lets the bridge crash under Orca when a table has
// no current cell, when a cell lookup returns nothing, and when a dialog closes
// while the bridge still holds one of its cells. This one:
// - lays out its children exactly as Qt's table views number them in their own
//   events (a corner, column headers, a row header per row, then the cells), so
//   that Qt's focus events name the right cell;
// - answers cellAt() for any coordinates with a real cell (clamped into the grid)
//   and its real text, never with nothing;
// - holds the grid through a link that the grid cuts in its destructor, so an
//   interface outliving its grid reports itself invalid instead of touching
//   freed memory; the cell interfaces die with the table interface.
//
// What a screen reader reads from it (Qt 6.4's bridge has the AT-SPI Table
// interface only, no TableCell: a cell's headers and spans are asked of the table):
// - a merged area is one cell, at its top-left position, with its row and column
//   extents; every position it covers answers with that cell (GetAccessibleAt,
//   GetIndexAt, the extents), and the child slots of the covered positions are
//   empty, so no covered cell is ever shown, read or focused;
// - column headers are the title row's cells (a merged cell has those of every
//   column it spans), row headers the cells of the grid's row-header column
//   (SfGrid::RowHeaderCol, the fixed column) in the row-header slots;
// - the table's name is the grid's accessible name, else its window's caption.

namespace sf {

class SfGrid;

void InstallGridAccessibility();  // once per process; SfGrid calls it
void DetachGridAccessibility(SfGrid* grid);

}  // namespace sf
