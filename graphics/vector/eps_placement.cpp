#include "vector/eps_placement.h"

#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view BOUNDING_BOX = "%%BoundingBox:";
constexpr int MAX_DIGITS = 5;
// The largest magnitude a 24.8 fixed-point LONG holds.
constexpr double FIXED_LIMIT = 8388607.0;

bool Blank(BYTE c) { return c == ' ' || c == '\t'; }
bool Digit(BYTE c) { return c >= '0' && c <= '9'; }

// A number at `at` after blanks; `at` moves past it. False when there is none
// or it has too many digits.
bool ReadNumber(std::span<const BYTE> data, std::size_t& at, LONG& value) {
  while (at < data.size() && Blank(data[at])) ++at;
  const bool negative = at < data.size() && data[at] == '-';
  if (negative) ++at;
  LONG magnitude = 0;
  int digits = 0;
  for (; at < data.size() && Digit(data[at]); ++at) {
    if (++digits > MAX_DIGITS) return false;
    magnitude = magnitude * 10 + (data[at] - '0');
  }
  value = negative ? -magnitude : magnitude;
  return digits > 0;
}

std::optional<BoundingBox> ReadBox(std::span<const BYTE> data, std::size_t at) {
  LONG numbers[4];
  for (LONG& number : numbers) {
    if (!ReadNumber(data, at, number)) return std::nullopt;
    // Numbers end at a blank or the line's end, not inside a longer word.
    if (at < data.size() && !Blank(data[at]) && data[at] != '\r' && data[at] != '\n') return std::nullopt;
  }
  return BoundingBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace

std::optional<BoundingBox> FindBoundingBox(std::span<const BYTE> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // A first comment may say "(atend)"; the box is then in a later one.
  for (std::size_t at = text.find(BOUNDING_BOX); at != std::string_view::npos;
       at = text.find(BOUNDING_BOX, at + 1)) {
    if (auto box = ReadBox(data, at + BOUNDING_BOX.size())) return box;
  }
  return std::nullopt;
}

bool PlacementMatrix(const BoundingBox& box, const POINTL (&corners)[3], std::array<LONG, 6>& matrix) {
  const double width = (static_cast<double>(box.urx) - box.llx) * 16;
  const double height = (static_cast<double>(box.lly) - box.ury) * 16;  // negative for an upright box
  if (width == 0 || height == 0) return false;
  const double x0 = corners[0].x, y0 = corners[0].y;
  const double a = (corners[1].x - x0) / width, b = (corners[1].y - y0) / width;
  const double c = (corners[2].x - x0) / height, d = (corners[2].y - y0) / height;
  const double e = x0 / 16 - box.llx * a - box.ury * c;
  const double f = y0 / 16 - box.llx * b - box.ury * d;
  const double values[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i) {
    const double fixed = std::round(values[i] * 256);
    if (!(std::fabs(fixed) <= FIXED_LIMIT * 256)) return false;
    matrix[static_cast<std::size_t>(i)] = static_cast<LONG>(fixed);
  }
  return true;
}
