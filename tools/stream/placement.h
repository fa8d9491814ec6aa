// Where a printer puts a page's marks on the physical sheet: the sheet size
// from the paper command, the PCL logical page (its offset from the sheet's
// edge, rotated by the orientation, moved by the registration offsets), and
// the printer line of the family's own raster methods.
#pragma once

#include <cstdint>
#include <string>

#include "stream/sheet.h"

struct RasterRow;

struct PagePlacement {
  int dpi = 300;
  std::int64_t width = 0;   // sheet size in dots, portrait
  std::int64_t height = 0;
  int orientation = 0;      // 0 portrait, 1 landscape, 2 and 3 turned by 180 degrees
  double logicalOffset = 0;  // the logical page's offset from the sheet edge along its x axis, dots
  double registrationX = 0;  // Esc&l#U and Esc&l#Z, in dots along the logical axes
  double registrationY = 0;
  double topMargin = 0;      // where the logical page's y = 0 lies below its top edge, dots
  double lineLeft = 0;  // the printer line's first dot and first row on the sheet
  double lineTop = 0;
};

// The paper's name and size in inches for a PCL paper code (Esc&l#A), or for
// a host-based paper number when `hostBased`; Letter when the code is unknown.
struct PaperSize {
  std::string name;
  double width = 8.5;
  double height = 11;
};
PaperSize PaperFor(int code, bool hostBased);

PagePlacement PlacementFor(int dpi, int paperCode, bool hostBased, int orientation, double registrationX,
                           double registrationY, double topMargin);

// A logical-page dot (PCL cursor in dots) on the sheet.
SheetPoint LogicalToSheet(const PagePlacement& placement, double x, double y);

// Draws a row where the printer prints it.
void DrawRow(Sheet& sheet, const PagePlacement& placement, const RasterRow& row);
// Draws a row at its own x and y, with no sheet placement (for comparing
// against the driver's own surface).
void DrawRowUnplaced(Sheet& sheet, const RasterRow& row);
