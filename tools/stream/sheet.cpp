/*
 * Keeps a page as a packed one-bit raster and paints single dots, bit runs and filled areas into
 * it. A filled shape is limited to finite coordinates, clipped to a bounded region, split into
 * edges and scanned row by row; the spans found between edge crossings go to a painter, which is
 * plain black for ordinary fills. Strokes take the same path once their outline has been built as
 * contours. Black dots that fall outside the sheet are added to a running tally instead of causing
 * an error, though a fill counts them only within a margin around the sheet.
 */
#include "stream/sheet.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Coordinates beyond this are cut before any arithmetic, so that absurd input
// neither overflows nor turns into NaN on its way to a row number.
constexpr double COORDINATE_LIMIT = 1e7;

bool OnSheet(const Sheet& sheet, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < sheet.width && y < sheet.height;
}

// No bounds check: the caller must already know that y lies on the sheet.
std::uint8_t* Row(Sheet& sheet, std::int64_t y) {
  return sheet.bits.data() + static_cast<std::size_t>(y) * sheet.Stride();
}

// The span must already be cut to the sheet. For x0 = 5 and x1 = 18, dots 5 to 7 are set one by
// one, dots 8 to 15 as one whole byte, and dots 16 and 17 singly, so neighbours sharing the end
// bytes are kept.
void PaintBlackSpan(Sheet& sheet, std::int64_t y, std::int64_t x0, std::int64_t x1) {
  std::uint8_t* row = Row(sheet, y);
  for (std::int64_t x = x0; x < x1;) {
    if (x % 8 == 0 && x + 8 <= x1) {
      row[x / 8] = 0xFF;
      x += 8;
    } else {
      row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      ++x;
    }
  }
}

// Set bits from bit `from` up to `to`, whole bytes at a time where it can.
std::size_t CountBits(const std::uint8_t* bits, std::size_t from, std::size_t to) {
  // For bits 5 to 20 (exclusive), the first loop takes 5 to 7, the byte loop takes 8 to 15 and the
  // last loop takes 16 to 19. An empty range gives 0 without reading `bits`.
  std::size_t count = 0;
  while (from < to && from % 8 != 0) count += (bits[from / 8] >> (7 - from % 8)) & 1, ++from;
  for (; from + 8 <= to; from += 8) count += static_cast<std::size_t>(std::popcount(bits[from / 8]));
  for (; from < to; ++from) count += (bits[from / 8] >> (7 - from % 8)) & 1;
  return count;
}

// Horizontal edges are not stored, so y1 - y0 is above zero and can be divided by.
struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int direction;          // +1 downwards in the contour's order, -1 upwards
};

// One clip step of Sutherland-Hodgman against the half plane `inside`.
template <typename Inside, typename Cross>
std::vector<SheetPoint> ClipAgainst(const std::vector<SheetPoint>& polygon, Inside inside,
                                    Cross cross) {
  std::vector<SheetPoint> out;
  if (polygon.empty()) return out;
  // Starting from the last point makes the closing edge the first one tested. `cross` runs only
  // when the two ends lie on different sides, so the coordinate difference it divides by is not
  // zero.
  SheetPoint previous = polygon.back();
  bool previousInside = inside(previous);
  for (const SheetPoint& point : polygon) {
    const bool pointInside = inside(point);
    if (pointInside != previousInside) out.push_back(cross(previous, point));
    if (pointInside) out.push_back(point);
    previous = point;
    previousInside = pointInside;
  }
  return out;
}

// NaN has to be handled first, because std::clamp would pass it through. An infinite value becomes
// plus or minus the limit.
SheetPoint Tame(SheetPoint point) {
  auto tame = [](double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -COORDINATE_LIMIT, COORDINATE_LIMIT);
  };
  return {tame(point.x), tame(point.y)};
}

}  // namespace

bool Sheet::Black(std::int64_t x, std::int64_t y) const {
  if (!OnSheet(*this, x, y)) return false;
  // The leftmost dot is the high bit: x = 10 is in byte 1, shifted right by 5.
  return (bits[static_cast<std::size_t>(y) * Stride() + static_cast<std::size_t>(x / 8)] >>
          (7 - x % 8)) & 1;
}

void Sheet::Set(std::int64_t x, std::int64_t y) {
  if (!OnSheet(*this, x, y)) {
    ++clipped;
    return;
  }
  bits[static_cast<std::size_t>(y) * Stride() + static_cast<std::size_t>(x / 8)] |=
      static_cast<std::uint8_t>(0x80u >> (x % 8));
}

void Sheet::Clear(std::int64_t x, std::int64_t y) {
  if (!OnSheet(*this, x, y)) return;
  bits[static_cast<std::size_t>(y) * Stride() + static_cast<std::size_t>(x / 8)] &=
      static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
}

std::size_t Sheet::CountBlack() const {
  std::size_t count = 0;
  // Padding bits after the last column are counted too, so whatever writes to `bits` must leave
  // them clear.
  for (std::uint8_t byte : bits) count += static_cast<std::size_t>(std::popcount(byte));
  return count;
}

std::optional<Sheet> MakeSheet(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0 || width > MAX_SHEET_DOTS || height > MAX_SHEET_DOTS)
    return std::nullopt;
  Sheet sheet;
  sheet.width = width;
  sheet.height = height;
  // The side limit bounds this at 2500 bytes by 20000 rows, or 50 million bytes.
  sheet.bits.assign(sheet.Stride() * static_cast<std::size_t>(height), 0);
  return sheet;
}

void PlaceBits(Sheet& sheet, std::int64_t x, std::int64_t y, const std::uint8_t* bits,
               std::size_t bitCount) {
  if (bits == nullptr || bitCount == 0) return;
  // The part of the run that lands on the sheet; bits outside it are counted.
  std::size_t first = 0, last = 0;
  // Capping the count before adding it to x keeps the signed sum from overflowing on a huge run.
  if (y >= 0 && y < sheet.height && x < sheet.width &&
      x + static_cast<std::int64_t>(std::min<std::size_t>(bitCount, 1u << 30)) > 0) {
    first = x < 0 ? static_cast<std::size_t>(-x) : 0;
    last = std::min<std::size_t>(bitCount, static_cast<std::size_t>(sheet.width - x));
  }
  // A run that misses the sheet gets an empty visible part at its end, so the first count below
  // covers all of its bits. Otherwise the two counts cover what was cut on the left and on the
  // right.
  if (first >= last) first = last = bitCount;
  sheet.clipped += CountBits(bits, 0, first) + CountBits(bits, last, bitCount);
  if (first >= last) return;
  std::uint8_t* row = Row(sheet, y);
  const std::size_t sourceBytes = (bitCount + 7) / 8;
  for (std::size_t i = first; i < last;) {
    // Eight source bits from bit i, as the high bits of one byte.
    const std::size_t at = i / 8, shift = i % 8;
    unsigned value = static_cast<unsigned>(bits[at]) << shift;
    // The next byte is read only if the run has one. With x = -3 and 16 bits, the first step takes
    // bits 3 to 10 from both bytes, and the second takes bits 11 to 15 from byte 1 alone.
    if (shift != 0 && at + 1 < sourceBytes) value |= bits[at + 1] >> (8 - shift);
    const std::size_t count = std::min<std::size_t>(8, last - i);
    // Clears the bits after the run's end, so stray source padding is not painted. The next mask
    // drops what the left shift pushed above the low byte.
    value &= 0xFFu << (8 - count);
    value &= 0xFFu;
    const auto column = static_cast<std::size_t>(x + static_cast<std::int64_t>(i));
    const std::size_t offset = column % 8;
    row[column / 8] |= static_cast<std::uint8_t>(value >> offset);
    // At column offset 5 the top three bits went into the first byte and the other five go here.
    // The length test avoids touching a byte beyond the row when nothing spills over.
    if (offset != 0 && offset + count > 8)
      row[column / 8 + 1] |= static_cast<std::uint8_t>(value << (8 - offset));
    i += count;
  }
}

std::vector<std::vector<SheetPoint>> ClipContours(
    const std::vector<std::vector<SheetPoint>>& contours, const SheetRect& rect) {
  std::vector<std::vector<SheetPoint>> out;
  for (const auto& contour : contours) {
    std::vector<SheetPoint> polygon;
    polygon.reserve(contour.size());
    for (const SheetPoint& point : contour) polygon.push_back(Tame(point));
    auto atX = [](double cx) {
      // Linear interpolation along the edge: from (-10, 0) to (10, 20), a cut at cx = 0 gives y =
      // 0 + 20 * 10 / 20 = 10.
      return [cx](SheetPoint a, SheetPoint b) {
        return SheetPoint{cx, a.y + (b.y - a.y) * (cx - a.x) / (b.x - a.x)};
      };
    };
    auto atY = [](double cy) {
      return [cy](SheetPoint a, SheetPoint b) {
        return SheetPoint{a.x + (b.x - a.x) * (cy - a.y) / (b.y - a.y), cy};
      };
    };
    // Each pass works on the result of the one before. A contour wholly outside one side becomes
    // empty and stays empty.
    polygon = ClipAgainst(polygon, [&](SheetPoint p) { return p.x >= rect.left; }, atX(rect.left));
    polygon = ClipAgainst(polygon, [&](SheetPoint p) { return p.x <= rect.right; }, atX(rect.right));
    polygon = ClipAgainst(polygon, [&](SheetPoint p) { return p.y >= rect.top; }, atY(rect.top));
    polygon = ClipAgainst(polygon, [&](SheetPoint p) { return p.y <= rect.bottom; },
                          atY(rect.bottom));
    if (polygon.size() >= 3) out.push_back(std::move(polygon));
  }
  return out;
}

void FillPolygonWith(Sheet& sheet, const std::vector<std::vector<SheetPoint>>& contours,
                     FillRule rule, const SpanPainter& painter) {
  if (sheet.width <= 0 || sheet.height <= 0) return;
  // Dots off the sheet are counted within one sheet's margin around it; the
  // cut keeps a hostile polygon's rows bounded.
  const double marginX = static_cast<double>(sheet.width);
  const double marginY = static_cast<double>(sheet.height);
  // For a sheet of 100 by 50 dots the region runs from (-100, -50) to (200, 100), and parts beyond
  // it are not counted as clipped.
  const auto clippedContours =
      ClipContours(contours, {-marginX, -marginY, 2 * marginX, 2 * marginY});
  std::vector<Edge> edges;
  double top = 1e300, bottom = -1e300;
  for (const auto& contour : clippedContours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const SheetPoint a = contour[i];
      const SheetPoint b = contour[(i + 1) % contour.size()];
      // A horizontal edge crosses no row centre, and the slope division below would fail on it.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
      top = std::min(top, std::min(a.y, b.y));
      bottom = std::max(bottom, std::max(a.y, b.y));
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
  // A row's dots are sampled at their centres: row y is crossed at y + 0.5.
  const auto firstRow = static_cast<std::int64_t>(std::ceil(top - 0.5));
  // A shape from y = 2 to y = 5 gives ceil(1.5) = 2 and ceil(4.5) = 5, so rows 2, 3 and 4 are
  // painted.
  const auto lastRow = static_cast<std::int64_t>(std::ceil(bottom - 0.5));  // exclusive
  // These pointers refer into `edges`, which must not grow or be sorted again from here on.
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  std::size_t next = 0;
  for (std::int64_t y = firstRow; y < lastRow; ++y) {
    const double centre = static_cast<double>(y) + 0.5;
    while (next < edges.size() && edges[next].y0 <= centre) active.push_back(&edges[next++]);
    // An edge counts while y0 <= centre < y1. A contour passing through a vertex exactly on a
    // centre is therefore crossed once, not twice.
    std::erase_if(active, [centre](const Edge* e) { return e->y1 <= centre; });
    crossings.clear();
    for (const Edge* e : active) {
      if (e->y0 > centre) continue;
      const double x = e->x0 + (e->x1 - e->x0) * (centre - e->y0) / (e->y1 - e->y0);
      crossings.emplace_back(x, e->direction);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      // Even-odd counts crossings, while nonzero adds directions. Two nested contours wound the
      // same way give 1, 2, 1, 0: nonzero fills the middle, even-odd leaves it open.
      winding += rule == FillRule::EVEN_ODD ? 1 : crossings[i].second;
      const bool inside = rule == FillRule::EVEN_ODD ? (winding % 2 != 0) : winding != 0;
      if (!inside) continue;
      // Rounds to the first dot whose centre is at or right of the crossing. A crossing at 10.5
      // gives 10 as a start and also 10 as an exclusive end, so two shapes meeting there share no
      // dot.
      auto x0 = static_cast<std::int64_t>(std::ceil(crossings[i].first - 0.5));
      auto x1 = static_cast<std::int64_t>(std::ceil(crossings[i + 1].first - 0.5));
      if (x1 <= x0) continue;
      const bool rowOnSheet = y >= 0 && y < sheet.height;
      const std::int64_t from = std::clamp<std::int64_t>(x0, 0, sheet.width);
      const std::int64_t to = std::clamp<std::int64_t>(x1, 0, sheet.width);
      if (!rowOnSheet) {
        sheet.clipped += static_cast<std::size_t>(x1 - x0);
        continue;
      }
      // Also holds for a span wholly off one side: from -10 to -5 both ends clamp to 0, giving 10
      // + (-5) = 5 clipped dots.
      sheet.clipped += static_cast<std::size_t>((from - x0) + (x1 - to));
      if (to > from) painter(sheet, y, from, to);
    }
  }
}

void FillPolygon(Sheet& sheet, const std::vector<std::vector<SheetPoint>>& contours,
                 FillRule rule) {
  FillPolygonWith(sheet, contours, rule, PaintBlackSpan);
}

void StrokePolyline(Sheet& sheet, const std::vector<SheetPoint>& points, double width,
                    bool closed) {
  FillPolygon(sheet, StrokeContours(points, width, closed, StrokeStyle{}), FillRule::NON_ZERO);
}
