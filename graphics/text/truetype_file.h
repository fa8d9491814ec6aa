// A document's TrueType font file, read without trusting it: the table
// directory and the tables the soft-font download takes its data from. Every
// offset, length and index is checked against the file before it is read;
// a file that fails a check is refused whole, or the one glyph is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using FontBytes = std::span<const std::uint8_t>;

// A table tag as the directory holds it: four characters, big-endian.
constexpr std::uint32_t TableTag(const char (&tag)[5]) {
  return std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
         std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint32_t(std::uint8_t(tag[3]));
}

// Big-endian numbers; the caller has checked the bytes are there.
inline std::uint16_t Be16(FontBytes b, std::size_t at) { return std::uint16_t(b[at] << 8 | b[at + 1]); }
inline std::uint32_t Be32(FontBytes b, std::size_t at) { return std::uint32_t(Be16(b, at)) << 16 | Be16(b, at + 2); }

struct TrueTypeTable {
  std::uint32_t tag;
  std::uint32_t offset;  // within the file
  std::uint32_t length;
};

struct TrueTypeFile {
  FontBytes file;
  std::vector<TrueTypeTable> tables;  // every one lies within the file
  // From 'head', 'hhea' and 'maxp'.
  std::uint16_t unitsPerEm = 0;
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::int16_t indexToLocFormat = 0;  // 0 short offsets, 1 long
  std::uint16_t glyphCount = 0;
  std::uint16_t advanceWidthMax = 0;
  std::uint16_t longMetrics = 0;  // hmtx entries with their own advance

  // The table's bytes; empty when the font has none.
  FontBytes Table(std::uint32_t tag) const;
};

// Reads the directory and the global tables ('head' of 54 bytes, 'hhea' of
// 36, 'maxp' of 6, 'loca' and 'glyf' present, 'hmtx' holding its long
// metrics, 'loca' holding an entry for every glyph); none for anything else
// (a collection, a CFF font, a truncated or inconsistent file).
std::optional<TrueTypeFile> ReadTrueTypeFile(FontBytes file);

// The glyph's bytes in 'glyf' (empty for a glyph without outline); none for
// a glyph index out of range or an entry of 'loca' that points outside
// 'glyf' or runs backwards.
std::optional<FontBytes> GlyphBytes(const TrueTypeFile& font, std::uint32_t glyph);

// The glyph indices a composite glyph's records name, in order; an empty
// list for a simple glyph, none for records that run past the glyph.
std::optional<std::vector<std::uint16_t>> ComponentsOf(FontBytes glyph);

// The glyph's advance in font units ('hmtx'; beyond the long metrics the
// font's largest advance).
std::uint16_t AdvanceWidth(const TrueTypeFile& font, std::uint32_t glyph);

// The glyph the font's first Windows (platform 3) 'cmap' subtable of format 4
// gives a character; 0 (the missing glyph) when none does.
std::uint16_t GlyphOfCharacter(const TrueTypeFile& font, std::uint16_t character);

// The font's name record `nameId` (Windows Unicode names first, then Mac
// Roman), as printable ASCII: other characters become '?'. Empty when the
// font has none.
std::string FontName(const TrueTypeFile& font, std::uint16_t nameId);
