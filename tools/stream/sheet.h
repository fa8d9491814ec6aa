// One physical sheet as the printer would mark it: 1 bit per dot, set =
// black, and the drawing primitives the stream readers compose pages from
// (bit rows, filled polygons, stroked polylines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The largest sheet side in dots; a bigger request is refused, not allocated.
inline constexpr std::int64_t MAX_SHEET_DOTS = 20000;

struct SheetPoint {
  double x;
  double y;
};  // dots, y down

struct Sheet {
  std::int64_t width = 0, height = 0;  // dots
  std::vector<std::uint8_t> bits;      // rows of (width + 7) / 8 bytes, MSB first
  std::size_t clipped = 0;             // black dots that fell off the sheet
  bool Black(std::int64_t x, std::int64_t y) const;
  void Set(std::int64_t x, std::int64_t y);  // clipped when off the sheet
  void Clear(std::int64_t x, std::int64_t y);  // paints white; nothing when off the sheet
  // Bytes of one row.
  std::size_t Stride() const { return static_cast<std::size_t>((width + 7) / 8); }
  // Black dots on the whole sheet.
  std::size_t CountBlack() const;
};

// A white sheet; nullopt when the size is above the cap or not positive.
std::optional<Sheet> MakeSheet(std::int64_t width, std::int64_t height);

// ORs `bitCount` bits of `bits` (MSB first, set = black) into row y from column x.
void PlaceBits(Sheet& sheet, std::int64_t x, std::int64_t y, const std::uint8_t* bits,
               std::size_t bitCount);

enum class FillRule { EVEN_ODD, NON_ZERO };

// Fills the area the closed contours enclose under `rule`. A dot is black when
// its centre lies inside, so a rectangle of integer corners covers exactly its
// dots and two shapes sharing an edge neither overlap nor leave a gap.
void FillPolygon(Sheet& sheet, const std::vector<std::vector<SheetPoint>>& contours,
                 FillRule rule);

// Paints the dots x0 <= x < x1 of row y (both within the sheet) of a filled
// area; shades and patterns decide per dot, the default paints black.
using SpanPainter = std::function<void(Sheet&, std::int64_t y, std::int64_t x0, std::int64_t x1)>;

// FillPolygon with the painter deciding the colour of every covered dot.
void FillPolygonWith(Sheet& sheet, const std::vector<std::vector<SheetPoint>>& contours,
                     FillRule rule, const SpanPainter& painter);

// An axis-aligned rectangle in dots, y down.
struct SheetRect {
  double left, top, right, bottom;
};

// The contours cut to the rectangle. Winding is kept for every point inside,
// so either fill rule gives the same dots inside the rectangle as before.
std::vector<std::vector<SheetPoint>> ClipContours(
    const std::vector<std::vector<SheetPoint>>& contours, const SheetRect& rect);

enum class LineCap { BUTT, SQUARE, TRIANGLE, ROUND };
enum class LineJoin { MITER, MITER_BEVEL, TRIANGLE, ROUND, BEVEL, NONE };
struct StrokeStyle {
  LineCap cap = LineCap::ROUND;
  LineJoin join = LineJoin::ROUND;
  double miterLimit = 5;  // ratio of miter length to pen width beyond which a miter is bevelled
  bool startCap = true;   // false where a long polyline was cut into pieces
  bool endCap = true;
};

// The outline of a stroke as contours, all wound the same way, to be filled
// with FillRule::NON_ZERO: one quadrilateral per segment plus the join and cap
// shapes. The width is raised to one dot.
std::vector<std::vector<SheetPoint>> StrokeContours(const std::vector<SheetPoint>& points,
                                                    double width, bool closed,
                                                    const StrokeStyle& style);

// Strokes the polyline with a pen `width` dots wide: round joins and round
// caps (the plotter's defaults), at least one dot wide so thin lines show.
void StrokePolyline(Sheet& sheet, const std::vector<SheetPoint>& points, double width,
                    bool closed);
