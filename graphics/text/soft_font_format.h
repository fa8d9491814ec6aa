// The bytes of PCL soft fonts: the data of a font header command (Esc)s#W)
// and of character commands (Esc(s#W), for TrueType outlines and for
// bitmaps. Multi-byte fields are big-endian. Nothing here writes; the
// download decides where the bytes go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/truetype_file.h"

using SoftFontData = std::vector<std::uint8_t>;

// The most data one PCL command can carry.
constexpr std::size_t MOST_COMMAND_DATA = 32767;

// What the outline header takes from outside the font file.
struct OutlineHeaderInput {
  long pointsTimes100;     // the text's em, in hundredths of a point at quarter points
  std::int16_t capHeight;  // the engine's cap height, in font units
  std::string name;        // printable ASCII; the first 16 characters are kept
};

// The format 15 header's data: the 72-byte descriptor, the PA and GT
// segments, the null segment, the reserved byte and the checksum. None when
// the header would not fit one command.
std::optional<SoftFontData> OutlineFontHeader(const TrueTypeFile& font, const OutlineHeaderInput& input);

// A class 15 character's data for glyph index `glyph`; none when it would not
// fit one command.
std::optional<SoftFontData> OutlineCharacter(std::uint16_t glyph, FontBytes bytes);

// What the bitmap header says of the font, in device dots.
struct BitmapHeaderInput {
  bool shortForm;  // the 64-byte form of format 0, without the resolution
  bool landscape;
  std::int32_t baseline, cellWidth, cellHeight, averageWidth;
  long pointsTimes100;
  std::uint16_t lastCode;
  std::string name;  // ANSI; the first 14 characters are kept
  std::uint16_t resolution;
};
SoftFontData BitmapFontHeader(const BitmapHeaderInput& input);

// A glyph drawn by the engine, rows of (width + 7) / 8 bytes, most
// significant bit first, and where its top-left pixel lies from the glyph's
// origin (x right, y down).
struct GlyphBitmap {
  std::int32_t width = 0, height = 0;
  std::int32_t left = 0, top = 0;  // the top-left pixel from the origin
  std::int32_t advance = 0;        // dots
  std::vector<std::uint8_t> rows;
};

// The glyph turned a quarter turn counterclockwise, as a landscape page
// holds it: height and width swap, and the offsets are those of the turned
// cell.
GlyphBitmap TurnForLandscape(const GlyphBitmap& glyph);

// The data of the Esc(s#W commands of a class 1 character, at most 16384
// bytes of bitmap each: the first with the 16-byte descriptor, later ones
// with the continuation header. None when the glyph is larger than a
// character can be.
std::optional<std::vector<SoftFontData>> BitmapCharacter(const GlyphBitmap& glyph, bool landscape);
