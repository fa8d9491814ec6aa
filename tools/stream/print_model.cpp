/*
 * Keeps the fill and transfer state set by PCL commands, and paints rectangles and raster rows
 * with it. Read is the one place that changes the state, and the const drawing methods use it as
 * it stands, so commands must be read in stream order, before the marks they affect are drawn.
 * Pattern turns a kind and an id into a FillPattern, and PaintDot settles each dot from source,
 * pattern and what the sheet already holds. Raster rows in the plain state take a shortcut through
 * DrawRow.
 */
#include "stream/print_model.h"

#include <algorithm>
#include <cmath>

#include "stream/decoder.h"

namespace {

constexpr std::size_t FORMAT_0_HEADER = 8;
// The dots start four bytes later than in format 0; those extra bytes are not read.
constexpr std::size_t FORMAT_20_HEADER = 12;
// Sides are 16-bit words in the header, so without a limit they could reach 65535. At 4096 each
// way a pattern takes at most 2 MiB.
constexpr std::int64_t MAX_PATTERN_SIDE = 4096;
constexpr double MAX_RECTANGLE_INCHES = 1000;
constexpr int CROSS_HATCHES = 6;

// The % operator keeps the sign of the dividend, so the rest is lifted into 0 to divisor - 1:
// Mod(-1, 16) is 15. Patterns thus repeat without a break left of and above the origin. The
// divisor must be positive.
std::int64_t Mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// The 16 x 16 ordered-dither (Bayer) threshold of a dot, 0 to 255: every
// 16 x 16 tile holds each value once, so a threshold t blackens exactly t of
// its 256 dots, spread as evenly as the grid allows.
int Bayer(std::int64_t x, std::int64_t y) {
  int value = 0;
  for (int bit = 0; bit < 4; ++bit) {
    const bool bx = (x >> bit) & 1, by = (y >> bit) & 1;
    const int cell = by ? (bx ? 1 : 3) : (bx ? 2 : 0);  // the 2 x 2 matrix 0 2 / 3 1
    // The lowest coordinate bit gets the greatest weight, which sets neighbouring dots far apart:
    // dot (1, 0) has cell 2 at bit 0 and gives 2 << 6 = 128, while dot (2, 0) has it at bit 1 and
    // gives 32.
    value += cell << (2 * (3 - bit));
  }
  return value;
}

bool CrossHatch(int id, std::int64_t x, std::int64_t y, int dpi) {
  // Line width and period grow with the resolution, to keep the hatch the same size on paper: 1
  // and 16 dots at 300 dpi, 2 and 32 at 600. Below 300 dpi the width stays at one dot.
  const std::int64_t width = std::max(1, dpi / 300);
  const std::int64_t period = 16 * width;
  auto line = [&](std::int64_t v) { return Mod(v, period) < width; };
  switch (id) {
    case 1:
      return line(y);
    case 2:
      return line(x);
    case 3:
      return line(x + y);  // lower left to upper right
    case 4:
      // Sheet rows count downwards, so dots of equal x - y run from upper left to lower right.
      return line(x - y);
    case 5:
      return line(x) || line(y);
    // This is id 6, both diagonals; Pattern lets only 1 to 6 through.
    default:
      return line(x + y) || line(x - y);
  }
}

// High byte first: 0x01 0x2C is 300. The caller must have checked that at + 1 lies within the
// data.
int Word(std::span<const std::uint8_t> data, std::size_t at) { return data[at] << 8 | data[at + 1]; }

}  // namespace

// The pattern may already hold a new width and height when this returns false, so it must not be
// used then.
bool ReadUserPattern(std::span<const std::uint8_t> data, UserPattern& pattern, std::string& error) {
  if (data.size() < FORMAT_0_HEADER) {
    error = "pattern of " + std::to_string(data.size()) + " bytes; expected a header of 8";
    return false;
  }
  const int format = data[0];
  if (format != 0 && format != 20) {
    error = "pattern format " + std::to_string(format) + "; expected 0 or 20";
    return false;
  }
  if (data[2] != 1) {
    error = "pattern of " + std::to_string(data[2]) + " bits per dot; expected 1";
    return false;
  }
  const std::size_t header = format == 20 ? FORMAT_20_HEADER : FORMAT_0_HEADER;
  // Height comes before width in the header. The length check above covers both words, which end
  // at byte 7.
  pattern.height = Word(data, 4);
  pattern.width = Word(data, 6);
  // A side of zero must be refused here, since FillPattern::Black divides by both.
  if (pattern.width == 0 || pattern.height == 0 || pattern.width > MAX_PATTERN_SIDE ||
      pattern.height > MAX_PATTERN_SIDE) {
    error = "pattern of " + std::to_string(pattern.width) + " x " + std::to_string(pattern.height) +
            " dots; expected 1 to 4096 each way";
    return false;
  }
  // Rows are padded to whole bytes: 10 dots wide and 4 high takes 2 * 4 = 8 bytes, so 16 with a
  // format 0 header. Bytes beyond that are ignored.
  const auto bytes = static_cast<std::size_t>((pattern.width + 7) / 8 * pattern.height);
  if (data.size() < header + bytes) {
    error = "pattern of " + std::to_string(pattern.width) + " x " + std::to_string(pattern.height) + " dots needs " +
            std::to_string(header + bytes) + " bytes, the command holds " + std::to_string(data.size());
    return false;
  }
  pattern.bits.assign(data.begin() + static_cast<std::ptrdiff_t>(header),
                      data.begin() + static_cast<std::ptrdiff_t>(header + bytes));
  return true;
}

// The coordinates are sheet dots, so patterns are anchored to the sheet and not to the shape, and
// adjoining areas with the same pattern join without a seam.
bool FillPattern::Black(std::int64_t x, std::int64_t y) const {
  switch (kind) {
    case PatternKind::SOLID_BLACK:
      return true;
    case PatternKind::SOLID_WHITE:
      return false;
    case PatternKind::SHADING:
      // Rounds the percentage to a count of 256: 50 gives 128, 1 gives 3, 0 blackens nothing and
      // 100 gives 256, above every threshold, so all dots are black.
      return Bayer(x, y) < (id * 256 + 50) / 100;
    case PatternKind::CROSS_HATCH:
      return CrossHatch(id, x, y, dpi);
    case PatternKind::USER_DEFINED: {
      // Pattern sets user for this kind; it must not be null here.
      const std::int64_t px = Mod(x, user->width), py = Mod(y, user->height);
      const std::uint8_t byte = user->bits[static_cast<std::size_t>(py * ((user->width + 7) / 8) + px / 8)];
      return (byte >> (7 - px % 8)) & 1;
    }
  }
  return false;
}

// Transparency is settled first, and a dot skipped by it leaves the sheet and the clipped count as
// they were. The raster operation then decides the rest.
void PaintDot(Sheet& sheet, std::int64_t x, std::int64_t y, bool sourceBlack, bool patternBlack,
              const Transfer& transfer) {
  if (!sourceBlack && transfer.sourceTransparent) return;
  if (sourceBlack && !patternBlack && transfer.patternTransparent) return;
  // The ROP3 index: pattern, source and destination bits, 1 = white; off
  // the sheet the destination counts as white paper.
  const int index = (patternBlack ? 0 : 4) | (sourceBlack ? 0 : 2) | (sheet.Black(x, y) ? 0 : 1);
  const bool white = (transfer.rop >> index) & 1;
  if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) {
    // Only black dots count as lost; white ones off the sheet would not have shown.
    if (!white) ++sheet.clipped;
    return;
  }
  if (white) {
    sheet.Clear(x, y);
  } else {
    sheet.Set(x, y);
  }
}

// The result tells whether the command belongs to this model, not whether its value was good: a
// known command with a value out of range changes nothing and still returns true.
bool PrintModel::Read(const PclCommand& command, std::span<const std::uint8_t> data, std::int64_t unitDpi,
                      StreamDiagnostics& diagnostics) {
  const std::string key = command.Key();
  const double value = command.number;
  auto size = [&](double& inches, double unitsPerInch) {
    // A negative size leaves the old one in force. The cap keeps the later conversion to dots
    // within range.
    if (value >= 0) inches = std::min(value / unitsPerInch, MAX_RECTANGLE_INCHES);
  };
  if (key == "*cA") {
    size(rectWidth_, static_cast<double>(unitDpi));
  } else if (key == "*cB") {
    size(rectHeight_, static_cast<double>(unitDpi));
  } else if (key == "*cH") {
    // The H and V forms are in 1/720 inch: 1440 is 2 inches. A and B count in PCL units instead,
    // hence the unitDpi.
    size(rectWidth_, 720);
  } else if (key == "*cV") {
    size(rectHeight_, 720);
  } else if (key == "*cG") {
    // This id is shared: pattern downloads and deletions, rectangle fills 2 to 4 and the next
    // pattern selection all take it from here.
    patternId_ = command.value;
  } else if (key == "*vT") {
    constexpr PatternKind KINDS[] = {PatternKind::SOLID_BLACK, PatternKind::SOLID_WHITE, PatternKind::SHADING,
                                     PatternKind::CROSS_HATCH, PatternKind::USER_DEFINED};
    if (command.value >= 0 && command.value <= 4) {
      currentKind_ = KINDS[command.value];
      // The id is copied at selection, so a later "*cG" does not alter the current pattern until
      // the next "*vT".
      currentId_ = patternId_;
    }
  } else if (key == "*vN") {
    // The command's sense is reversed: 0 means transparent, 1 opaque.
    if (command.value == 0 || command.value == 1) transfer_.sourceTransparent = command.value == 0;
  } else if (key == "*vO") {
    if (command.value == 0 || command.value == 1) transfer_.patternTransparent = command.value == 0;
  } else if (key == "*lO") {
    if (command.value >= 0 && command.value <= 255) transfer_.rop = static_cast<int>(command.value);
  } else if (key == "*cQ") {
    // Temporary and permanent patterns are not told apart: 0 and 1 delete them all.
    if (command.value == 0 || command.value == 1) patterns_.clear();
    // If the current pattern used this id, it is undefined from now on, and raster rows print
    // nothing through it.
    if (command.value == 2) patterns_.erase(patternId_);
  } else if (key == "*cW") {
    // Read into a local first, so that a bad download leaves an earlier pattern with the same id
    // in place.
    UserPattern pattern;
    std::string error;
    if (ReadUserPattern(data, pattern, error)) {
      patterns_[patternId_] = std::move(pattern);
    } else {
      diagnostics.push_back({command.offset, error});
    }
  } else {
    return false;
  }
  return true;
}

LogicalRect PrintModel::Rectangle(std::int64_t cursorX, std::int64_t cursorY, int dpi) const {
  // Sizes are held in inches and turned into dots only here, at the page's resolution: half an
  // inch at 600 dpi is 300 dots.
  return {cursorX, cursorY, std::llround(rectWidth_ * dpi), std::llround(rectHeight_ * dpi)};
}

// The result points into patterns_ for user patterns, so it must be used before a command deletes
// or replaces that pattern. An empty result means that the pattern is not defined.
std::optional<FillPattern> PrintModel::Pattern(PatternKind kind, std::int64_t id, int dpi) const {
  FillPattern pattern{kind, 0, nullptr, dpi};
  if (kind == PatternKind::SHADING) {
    // Shading is clamped, so it is never undefined: 150 prints as 100.
    pattern.id = static_cast<int>(std::clamp<std::int64_t>(id, 0, 100));
  } else if (kind == PatternKind::CROSS_HATCH) {
    if (id < 1 || id > CROSS_HATCHES) return std::nullopt;
    pattern.id = static_cast<int>(id);
  } else if (kind == PatternKind::USER_DEFINED) {
    const auto found = patterns_.find(id);
    if (found == patterns_.end()) return std::nullopt;
    pattern.user = &found->second;
  }
  return pattern;
}

bool PrintModel::FillRectangle(Sheet& sheet, const PagePlacement& placement, const LogicalRect& rect,
                               std::int64_t fill, std::size_t offset, StreamDiagnostics& diagnostics) const {
  std::optional<FillPattern> pattern;
  // A copy, so that the change for fill 1 ends with this rectangle.
  Transfer transfer = transfer_;
  switch (fill) {
    case 0:
      pattern = Pattern(PatternKind::SOLID_BLACK, 0, placement.dpi);
      break;
    case 1:
      // Erasing paints white whatever the pattern transparency.
      pattern = Pattern(PatternKind::SOLID_WHITE, 0, placement.dpi);
      // With a transparent pattern PaintDot would skip each white dot, and nothing would be
      // erased.
      transfer.patternTransparent = false;
      break;
    case 2:
      pattern = Pattern(PatternKind::SHADING, patternId_, placement.dpi);
      break;
    case 3:
      pattern = Pattern(PatternKind::CROSS_HATCH, patternId_, placement.dpi);
      break;
    case 4:
      pattern = Pattern(PatternKind::USER_DEFINED, patternId_, placement.dpi);
      break;
    case 5:
      pattern = Pattern(currentKind_, currentId_, placement.dpi);
      break;
    default:
      diagnostics.push_back({offset, "rectangle fill " + std::to_string(fill) + "; expected 0 to 5"});
      return false;
  }
  // Tested before the size, so an undefined pattern is reported even for an empty rectangle.
  if (!pattern) {
    diagnostics.push_back({offset, "rectangle fill " + std::to_string(fill) + " with pattern " +
                                       std::to_string(fill == 5 ? currentId_ : patternId_) +
                                       ", which is not defined; the rectangle is not drawn"});
    return false;
  }
  if (rect.width <= 0 || rect.height <= 0) return true;
  // The corner dots on the sheet; turned pages swap and mirror the axes.
  const SheetPoint a = LogicalToSheet(placement, static_cast<double>(rect.x), static_cast<double>(rect.y));
  // The far corner is the last dot inside: x 10 with width 5 covers 10 to 14.
  const SheetPoint b = LogicalToSheet(placement, static_cast<double>(rect.x + rect.width - 1),
                                      static_cast<double>(rect.y + rect.height - 1));
  // Dots beyond one sheet's margin around it are neither drawn nor counted.
  auto span = [](double p, double q, std::int64_t side) {
    // The corners may arrive in either order on turned pages, hence min and max.
    const auto low = static_cast<std::int64_t>(std::floor(std::min(p, q)));
    const auto high = static_cast<std::int64_t>(std::floor(std::max(p, q)));
    // This also bounds the loops below: on a sheet 2550 dots wide, x runs at most from -2550 to
    // 5100, however large the rectangle.
    return std::pair{std::max(low, -side), std::min(high, 2 * side)};
  };
  const auto [left, right] = span(a.x, b.x, sheet.width);
  const auto [top, bottom] = span(a.y, b.y, sheet.height);
  for (std::int64_t y = top; y <= bottom; ++y) {
    // The source is black throughout, so source transparency has no effect on rectangles.
    for (std::int64_t x = left; x <= right; ++x) PaintDot(sheet, x, y, true, pattern->Black(x, y), transfer);
  }
  return true;
}

void PrintModel::DrawRaster(Sheet& sheet, const PagePlacement& placement, const RasterRow& row) const {
  const Transfer plain;
  // Pattern transparency is not compared, because it matters only where the pattern is white, and
  // solid black never is.
  if (currentKind_ == PatternKind::SOLID_BLACK && transfer_.rop == plain.rop &&
      transfer_.sourceTransparent == plain.sourceTransparent) {
    DrawRow(sheet, placement, row);  // black dots ORed in, white ones left alone
    return;
  }
  const std::optional<FillPattern> pattern = Pattern(currentKind_, currentId_, placement.dpi);
  if (!pattern) return;  // the printer prints nothing through an undefined pattern
  // These steps suit the printer line, which runs to the right whatever the orientation; logical
  // rows replace them below.
  double x = 0, y = 0, dx = 1, dy = 0;
  if (row.grid == RowGrid::PRINTER_LINE) {
    x = static_cast<double>(row.x) + std::floor(placement.lineLeft);
    y = static_cast<double>(row.y) + std::floor(placement.lineTop);
  } else {
    const auto rx = static_cast<double>(row.x), ry = static_cast<double>(row.y);
    const SheetPoint origin = LogicalToSheet(placement, rx, ry);
    // Maps the neighbouring dot as well, to learn which way the row runs on the sheet: in
    // orientation 1 a step of +1 in x becomes -1 in sheet y, so dx is 0 and dy is -1.
    const SheetPoint next = row.advancesLeft ? LogicalToSheet(placement, rx, ry + 1) : LogicalToSheet(placement, rx + 1, ry);
    // Truncates as the casts in DrawRow do, so a row lands on the same dots by either path.
    x = std::trunc(origin.x);
    y = std::trunc(origin.y);
    // Offsets can be fractions, so the difference may miss 1 by a rounding error that would add up
    // along the row.
    dx = std::round(next.x - origin.x);
    dy = std::round(next.y - origin.y);
  }
  for (std::size_t i = 0; i < row.bytes.size() * 8; ++i) {
    const auto px = static_cast<std::int64_t>(x + dx * static_cast<double>(i));
    const auto py = static_cast<std::int64_t>(y + dy * static_cast<double>(i));
    const bool source = (row.bytes[i / 8] >> (7 - i % 8)) & 1;
    // White source bits are passed on too: with an opaque source or another raster operation they
    // can change the sheet.
    PaintDot(sheet, px, py, source, pattern->Black(px, py), transfer_);
  }
}
