// Stroke outlines: a pen of some width drawn along a polyline becomes a set of
// simple shapes (segment bodies, joins, caps) that fill together.
#include "stream/sheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Contour = std::vector<SheetPoint>;

SheetPoint Add(SheetPoint a, SheetPoint b) { return {a.x + b.x, a.y + b.y}; }
SheetPoint Sub(SheetPoint a, SheetPoint b) { return {a.x - b.x, a.y - b.y}; }
SheetPoint Scale(SheetPoint a, double s) { return {a.x * s, a.y * s}; }
double Dot(SheetPoint a, SheetPoint b) { return a.x * b.x + a.y * b.y; }
// With y pointing down, a positive result means b turns from a towards the positive normal used by
// DirectionOf.
double Cross(SheetPoint a, SheetPoint b) { return a.x * b.y - a.y * b.x; }

// Every shape wound the same way, so that a nonzero fill is their union.
void AddShape(std::vector<Contour>& out, Contour shape) {
  // The shoelace sum is twice the signed area. Without a common direction, overlapping shapes
  // could cancel to a winding of zero and leave holes in the stroke.
  double area = 0;
  for (std::size_t i = 0; i < shape.size(); ++i)
    area += Cross(shape[i], shape[(i + 1) % shape.size()]);
  if (area < 0) std::reverse(shape.begin(), shape.end());
  out.push_back(std::move(shape));
}

// The chord error is about radius * pi² / (2 * steps²). A radius of 5 gives ceil(pi * 5) = 16
// steps and an error of about 0.096 dots.
void AddDisc(std::vector<Contour>& out, SheetPoint centre, double radius) {
  // Enough vertices that the chord error stays below a tenth of a dot.
  const int steps = std::clamp(static_cast<int>(std::ceil(std::numbers::pi *
                                                          std::sqrt(radius / 0.2))),
                               8, 256);
  Contour disc;
  for (int i = 0; i < steps; ++i) {
    const double angle = 2 * std::numbers::pi * i / steps;
    disc.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  AddShape(out, std::move(disc));
}

// Unit direction and unit normal of a segment of non-zero length.
struct Direction {
  SheetPoint along, normal;
};

// The points must differ, or the division by the length fails; StrokeContours removes repeated
// neighbours for this reason.
Direction DirectionOf(SheetPoint a, SheetPoint b) {
  const SheetPoint d = Sub(b, a);
  const double length = std::hypot(d.x, d.y);
  const SheetPoint along = Scale(d, 1 / length);
  return {along, {-along.y, along.x}};
}

// `outward` and `normal` are unit vectors, with `outward` pointing away from the stroke. A round
// cap is a whole disc whose inner half merges with the body under the nonzero fill.
void AddCap(std::vector<Contour>& out, SheetPoint end, SheetPoint outward, SheetPoint normal,
            double radius, LineCap cap) {
  const SheetPoint side = Scale(normal, radius);
  const SheetPoint reach = Scale(outward, radius);
  switch (cap) {
    case LineCap::BUTT:
      break;
    case LineCap::SQUARE:
      AddShape(out, {Add(end, side), Add(Add(end, side), reach), Add(Sub(end, side), reach),
                     Sub(end, side)});
      break;
    case LineCap::TRIANGLE:
      AddShape(out, {Add(end, side), Add(end, reach), Sub(end, side)});
      break;
    case LineCap::ROUND:
      AddDisc(out, end, radius);
      break;
  }
}

void AddJoin(std::vector<Contour>& out, SheetPoint at, const Direction& in, const Direction& next,
             double radius, const StrokeStyle& style) {
  if (style.join == LineJoin::NONE) return;
  if (style.join == LineJoin::ROUND) {
    AddDisc(out, at, radius);
    return;
  }
  const double turn = Cross(in.along, next.along);
  if (turn == 0 && Dot(in.along, next.along) > 0) return;  // straight on: the bodies meet
  // The gap opens on the side away from the turn. Going right and then down, the turn is +1 and
  // the first normal points down, so -1 selects the upper side.
  const double outer = turn > 0 ? -1 : 1;
  const SheetPoint o1 = Add(at, Scale(in.normal, outer * radius));
  const SheetPoint o2 = Add(at, Scale(next.normal, outer * radius));
  const double cosine = Dot(in.normal, next.normal);
  const SheetPoint bisector = Add(in.normal, next.normal);
  const bool miter = style.join == LineJoin::MITER || style.join == LineJoin::MITER_BEVEL;
  // The miter reaches 1 / cos(half the turn) widths' halves beyond the point.
  if (miter && cosine > -0.999 &&
      std::sqrt(2 / (1 + cosine)) <= std::max(style.miterLimit, 1.0)) {
    // The bisector's length is sqrt(2 * (1 + cosine)), which puts the tip at radius * sqrt(2 / (1
    // + cosine)). A right angle has cosine 0 and a ratio of 1.414, within the default limit of 5.
    // The cosine test above keeps near reversals from dividing by almost zero.
    const SheetPoint tip = Add(at, Scale(bisector, outer * radius / (1 + cosine)));
    AddShape(out, {at, o1, tip, o2});
    return;
  }
  // The tip lies one radius from the point along the bisector, which has no direction when the
  // path turns straight back.
  if (style.join == LineJoin::TRIANGLE && std::hypot(bisector.x, bisector.y) > 1e-9) {
    const double length = std::hypot(bisector.x, bisector.y);
    AddShape(out, {at, o1, Add(at, Scale(bisector, outer * radius / length)), o2});
    return;
  }
  // Bevel joins end here, as do miters over their limit and triangles without a usable bisector.
  AddShape(out, {at, o1, o2});
}

}  // namespace

std::vector<std::vector<SheetPoint>> StrokeContours(const std::vector<SheetPoint>& points,
                                                    double width, bool closed,
                                                    const StrokeStyle& style) {
  std::vector<Contour> out;
  // A width that is not finite counts as one dot, so the radius is at least 0.5.
  const double radius = std::max(std::isfinite(width) ? width : 1.0, 1.0) / 2;
  Contour path;
  for (const SheetPoint& point : points) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
    if (path.empty() || point.x != path.back().x || point.y != path.back().y)
      path.push_back(point);
  }
  // A repeated first point would make the closing segment zero long.
  if (closed && path.size() > 1 && path.front().x == path.back().x &&
      path.front().y == path.back().y)
    path.pop_back();
  if (path.empty()) return out;
  if (path.size() == 1) {
    // A pen put down and lifted again still leaves its mark.
    if (style.cap == LineCap::ROUND) {
      AddDisc(out, path[0], radius);
    } else {
      // Any other cap, butt included, marks a lone point with an upright square, as there is no
      // direction to align it to.
      const SheetPoint p = path[0];
      AddShape(out, {{p.x - radius, p.y - radius},
                     {p.x + radius, p.y - radius},
                     {p.x + radius, p.y + radius},
                     {p.x - radius, p.y + radius}});
    }
    return out;
  }
  // A closed path of two points is drawn as one open segment with caps, since a way back would
  // only cover the same body.
  const std::size_t segments = closed && path.size() > 2 ? path.size() : path.size() - 1;
  std::vector<Direction> directions;
  directions.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    const SheetPoint a = path[i];
    const SheetPoint b = path[(i + 1) % path.size()];
    const Direction d = DirectionOf(a, b);
    directions.push_back(d);
    const SheetPoint side = Scale(d.normal, radius);
    AddShape(out, {Add(a, side), Add(b, side), Sub(b, side), Sub(a, side)});
  }
  const bool ring = segments == path.size();
  // A ring also joins at point 0, where the incoming segment is the last one. An open path starts
  // at 1 because its ends get caps instead.
  for (std::size_t i = ring ? 0 : 1; i < segments; ++i) {
    const Direction& in = directions[(i + segments - 1) % segments];
    AddJoin(out, path[i], in, directions[i], radius, style);
  }
  if (!ring && style.startCap)
    AddCap(out, path.front(), Scale(directions.front().along, -1), directions.front().normal,
           radius, style.cap);
  if (!ring && style.endCap)
    AddCap(out, path.back(), directions.back().along, directions.back().normal, radius,
           style.cap);
  return out;
}
