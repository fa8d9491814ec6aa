#include "host/display_list.h"

#include <algorithm>

void Path::MoveTo(PointD p) {
  ops.push_back(Op::MOVE);
  points.push_back(p);
}

void Path::LineTo(PointD p) {
  ops.push_back(Op::LINE);
  points.push_back(p);
}

void Path::CubicTo(PointD c1, PointD c2, PointD end) {
  ops.push_back(Op::CUBIC);
  points.insert(points.end(), {c1, c2, end});
}

void Path::Close() { ops.push_back(Op::CLOSE); }

RectD Path::Bounds() const {
  if (points.empty()) return {0, 0, 0, 0};
  // Starting from the first point, not from zeros, keeps the origin out of the box of a path lying
  // away from it.
  RectD bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const PointD& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

Image Image::Make(Format format, std::int32_t width, std::int32_t height) {
  Image image;
  image.format = format;
  image.width = width;
  image.height = height;
  const std::int64_t bits = format == Format::MONO1 ? 1 : format == Format::GREY8 ? 8 : 24;
  image.stride = static_cast<std::int32_t>((width * bits + 31) / 32 * 4);
  // White: all ones for grey and colour, all zeros (no black) for 1 bit.
  const std::uint8_t white = format == Format::MONO1 ? 0x00 : 0xFF;
  image.pixels.assign(static_cast<size_t>(image.stride) * static_cast<size_t>(height), white);
  return image;
}
