// PCL's print model on a 1-bit sheet: rectangles (Esc*c#A/#B/#H/#V, Esc*c#P),
// the fill patterns (solid, white, shading, the six cross-hatches, patterns
// downloaded with Esc*c#W), source and pattern transparency (Esc*v#N,
// Esc*v#O) and the logical operation (Esc*l#O) that combines source, pattern
// and destination dot by dot, for rectangles and raster rows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stream/diagnostic.h"
#include "stream/placement.h"
#include "stream/sheet.h"
#include "stream/tokenizer.h"

// The logical operation the printer starts with: source OR pattern, dots 1 = white.
inline constexpr int DEFAULT_ROP = 252;

enum class PatternKind { SOLID_BLACK, SOLID_WHITE, SHADING, CROSS_HATCH, USER_DEFINED };

// An Esc*c#W pattern, 1 bit per dot, set = black.
struct UserPattern {
  std::int64_t width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, MSB first
};

// Reads an Esc*c#W pattern of format 0 or 20 (1 bit per dot); false with `error` when it cannot.
bool ReadUserPattern(std::span<const std::uint8_t> data, UserPattern& pattern, std::string& error);

// A pattern tiled from the sheet's top-left corner.
struct FillPattern {
  PatternKind kind = PatternKind::SOLID_BLACK;
  int id = 0;  // the shading percentage, or the cross-hatch 1 to 6
  const UserPattern* user = nullptr;
  int dpi = 300;  // cross-hatch lines are 1/300 inch wide, 16/300 inch apart
  bool Black(std::int64_t x, std::int64_t y) const;
};

struct Transfer {
  int rop = DEFAULT_ROP;
  bool sourceTransparent = true;
  bool patternTransparent = true;
};

// Paints one dot of the source through the pattern: left alone where the
// source is white and transparent or the pattern is white and transparent
// under a black source dot, else the ROP3 of pattern, source and destination.
void PaintDot(Sheet& sheet, std::int64_t x, std::int64_t y, bool sourceBlack, bool patternBlack,
              const Transfer& transfer);

// A rectangle of the logical page in dots: the cursor and the size.
struct LogicalRect {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// The state those commands set, and the painting they ask for.
class PrintModel {
 public:
  // Reads the command when it is one of the model's (the rectangle size,
  // pattern id and control, current pattern, transparency, logical operation,
  // pattern download); false for any other. Sizes in PCL units need `unitDpi`.
  bool Read(const PclCommand& command, std::span<const std::uint8_t> data, std::int64_t unitDpi,
            StreamDiagnostics& diagnostics);
  // Esc E: everything back to the printer's defaults, downloaded patterns deleted.
  void Reset() { *this = PrintModel{}; }
  // The rectangle of Esc*c#P at the cursor (dots); empty when no size is set.
  LogicalRect Rectangle(std::int64_t cursorX, std::int64_t cursorY, int dpi) const;
  // Fills the rectangle as Esc*c#P `fill` asks; false (with a diagnostic)
  // when the fill type or its pattern is unknown.
  bool FillRectangle(Sheet& sheet, const PagePlacement& placement, const LogicalRect& rect, std::int64_t fill,
                     std::size_t offset, StreamDiagnostics& diagnostics) const;
  // Whether text is printed white (Esc*v1T).
  bool PaintsWhite() const { return currentKind_ == PatternKind::SOLID_WHITE; }
  // Draws a raster row through the current pattern, transparency and logical operation.
  void DrawRaster(Sheet& sheet, const PagePlacement& placement, const RasterRow& row) const;

 private:
  std::optional<FillPattern> Pattern(PatternKind kind, std::int64_t id, int dpi) const;

  double rectWidth_ = 0, rectHeight_ = 0;  // inches
  std::int64_t patternId_ = 0;              // Esc*c#G
  PatternKind currentKind_ = PatternKind::SOLID_BLACK;  // Esc*v#T
  std::int64_t currentId_ = 0;                          // Esc*c#G when Esc*v#T came
  Transfer transfer_;
  std::map<std::int64_t, UserPattern> patterns_;
};
