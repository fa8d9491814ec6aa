#include "stream/placement.h"

#include <array>
#include <cmath>

#include "stream/decoder.h"

namespace {

struct PaperEntry {
  int pclCode;
  int hostCode;  // the paper numbers of the host-based "@J" 1 command
  const char* name;
  double width;  // inches
  double height;
};

constexpr double MM = 1 / 25.4;

constexpr std::array<PaperEntry, 11> PAPERS = {{
    {2, 1, "Letter", 8.5, 11},
    {3, 5, "Legal", 8.5, 14},
    {1, 7, "Executive", 7.25, 10.5},
    {26, 9, "A4", 210 * MM, 297 * MM},
    {25, 11, "A5", 148 * MM, 210 * MM},
    {45, 13, "JISB5", 182 * MM, 257 * MM},
    {100, 34, "B5", 176 * MM, 250 * MM},
    {81, 20, "Com10", 4.125, 9.5},
    {80, 37, "Monarch", 3.875, 7.5},
    {90, 27, "DL", 110 * MM, 220 * MM},
    {91, 28, "C5", 162 * MM, 229 * MM},
}};

// A step of one dot along a row, on the sheet.
struct Step {
  int dx;
  int dy;
};

// The sheet direction of the logical +x and +y axes per orientation.
Step LogicalX(int orientation) {
  constexpr std::array<Step, 4> steps = {{{1, 0}, {0, -1}, {-1, 0}, {0, 1}}};
  return steps[static_cast<std::size_t>(orientation & 3)];
}
Step LogicalY(int orientation) {
  constexpr std::array<Step, 4> steps = {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
  return steps[static_cast<std::size_t>(orientation & 3)];
}

// The bits of a row from dot (x, y) on, one `step` per bit.
void DrawBits(Sheet& sheet, std::int64_t x, std::int64_t y, Step step, const std::vector<std::uint8_t>& bytes) {
  if (step.dx == 1 && step.dy == 0) {
    PlaceBits(sheet, x, y, bytes.data(), bytes.size() * 8);
    return;
  }
  for (std::size_t i = 0; i < bytes.size() * 8; ++i) {
    if ((bytes[i / 8] >> (7 - i % 8) & 1) == 0) continue;
    const auto along = static_cast<std::int64_t>(i);
    sheet.Set(x + along * step.dx, y + along * step.dy);
  }
}

}  // namespace

PaperSize PaperFor(int code, bool hostBased) {
  for (const PaperEntry& paper : PAPERS) {
    if ((hostBased ? paper.hostCode : paper.pclCode) == code) return {paper.name, paper.width, paper.height};
  }
  return {"Letter", 8.5, 11};
}

PagePlacement PlacementFor(int dpi, int paperCode, bool hostBased, int orientation, double registrationX,
                           double registrationY, double topMargin) {
  PagePlacement placement;
  const PaperSize paper = PaperFor(paperCode, hostBased);
  placement.dpi = dpi;
  placement.width = static_cast<std::int64_t>(paper.width * dpi + 0.5);
  placement.height = static_cast<std::int64_t>(paper.height * dpi + 0.5);
  placement.orientation = orientation & 3;
  // PCL's logical page is inset from the sheet's edges along its x axis:
  // 1/4 inch in portrait and 1/5 inch in landscape (A4: 71 and 59 dots at 300 dpi).
  const bool a4 = paper.name == "A4";
  const bool landscape = (orientation & 1) != 0;
  placement.logicalOffset = dpi * (landscape ? (a4 ? 59.0 : 60.0) : (a4 ? 71.0 : 75.0)) / 300.0;
  placement.registrationX = registrationX;
  placement.registrationY = registrationY;
  placement.topMargin = topMargin;
  // The family's printer line starts 2/15 inch from the left edge and 1/6
  // inch from the top, the margins its raster offsets leave out; the
  // host-based line is 8.5 inches wide and centred on the sheet.
  placement.lineTop = dpi / 6.0;
  placement.lineLeft = hostBased ? (placement.width - 8.5 * dpi) / 2 : dpi * 2.0 / 15.0;
  return placement;
}

SheetPoint LogicalToSheet(const PagePlacement& placement, double x, double y) {
  const double lx = x + placement.logicalOffset + placement.registrationX;
  const double ly = y + placement.topMargin + placement.registrationY;
  const double w = static_cast<double>(placement.width - 1);
  const double h = static_cast<double>(placement.height - 1);
  switch (placement.orientation) {
    case 1:
      return {ly, h - lx};
    case 2:
      return {w - lx, h - ly};
    case 3:
      return {w - ly, lx};
    default:
      return {lx, ly};
  }
}

void DrawRow(Sheet& sheet, const PagePlacement& placement, const RasterRow& row) {
  if (row.grid == RowGrid::PRINTER_LINE) {
    DrawBits(sheet, row.x + static_cast<std::int64_t>(std::floor(placement.lineLeft)),
             row.y + static_cast<std::int64_t>(std::floor(placement.lineTop)), {1, 0}, row.bytes);
    return;
  }
  const SheetPoint origin = LogicalToSheet(placement, static_cast<double>(row.x), static_cast<double>(row.y));
  DrawBits(sheet, static_cast<std::int64_t>(origin.x), static_cast<std::int64_t>(origin.y),
           row.advancesLeft ? LogicalY(placement.orientation) : LogicalX(placement.orientation), row.bytes);
}

void DrawRowUnplaced(Sheet& sheet, const RasterRow& row) {
  DrawBits(sheet, row.x, row.y, row.advancesLeft && row.grid == RowGrid::LOGICAL ? Step{0, 1} : Step{1, 0}, row.bytes);
}
