// Soft font headers and characters, byte for byte.
#include "text/soft_font_format.h"

#include <algorithm>
#include <array>

namespace {

// PCL codes a symbol set as its number times 32 plus its letter's place in the alphabet: 9U gives
// 9 * 32 + 21 = 309.
constexpr std::uint16_t SYMBOL_SET_9U = 309;
constexpr std::size_t OUTLINE_DESCRIPTOR = 72;
constexpr std::size_t BITMAP_PIECE = 16384;
constexpr std::int32_t MOST_BITMAP_SIDE = 16384;
// The global tables a printer needs to rasterise the glyphs, in the order
// they go into the GT segment.
constexpr std::array<std::uint32_t, 7> GLOBAL_TABLES = {TableTag("cvt "), TableTag("fpgm"), TableTag("head"),
                                                        TableTag("hhea"), TableTag("hmtx"), TableTag("maxp"),
                                                        TableTag("prep")};

// Overwrites two bytes that must already exist, so it serves only the presized part of a header;
// Append16 grows the data instead. Bits above the low sixteen are dropped, which lets negative
// fields pass as two's complement.
void Put16(SoftFontData& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}
void Append16(SoftFontData& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void Append32(SoftFontData& out, std::uint32_t value) {
  Append16(out, value >> 16);
  Append16(out, value & 0xFFFF);
}

// What makes the sum of `from` ... the end of `data`, with it, 0 modulo 256.
std::uint8_t Checksum(const SoftFontData& data, std::size_t from) {
  unsigned sum = 0;
  for (std::size_t i = from; i < data.size(); ++i) sum += data[i];
  // Negating the unsigned sum wraps modulo 2^32, and the cast keeps the low byte: a sum of 0x1FE
  // gives 0x02, and the two together end in 00.
  return static_cast<std::uint8_t>(-sum);
}

// The sum of the table's big-endian words, its length padded to four bytes.
std::uint32_t TableChecksum(FontBytes table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    // Bytes past the end count as zero, so the fifth byte of a 5-byte table forms a second word
    // with that byte on top. The sum thus agrees with the zero padding GlobalTables writes.
    for (std::size_t b = 0; b < 4; ++b) word = word << 8 | (i + b < table.size() ? table[i + b] : 0);
    sum += word;
  }
  return sum;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t Padded(std::size_t length) { return (length + 3) & ~std::size_t{3}; }

// The GT segment's body: the directory with "gdir" first, then the tables.
SoftFontData GlobalTables(const TrueTypeFile& font) {
  std::vector<FontBytes> tables;
  std::vector<std::uint32_t> tags;
  for (std::uint32_t tag : GLOBAL_TABLES) {
    const FontBytes table = font.Table(tag);
    // A table the font lacks gets neither a directory entry nor data; `tables` and `tags` stay in
    // step because both are filled only past this test.
    if (table.empty()) continue;
    tables.push_back(table);
    tags.push_back(tag);
  }
  // The file's own 12-byte header starts the segment, so the file must hold at least that much.
  // Only the table count at 4, which includes "gdir", and the field at 10 are replaced.
  SoftFontData out(font.file.begin(), font.file.begin() + 12);
  Put16(out, 4, static_cast<std::uint32_t>(tables.size() + 1));
  Put16(out, 10, 0);
  Append32(out, TableTag("gdir"));
  Append32(out, 0);
  Append32(out, 0);
  Append32(out, 0);
  // Offsets count from the start of the segment, past the header and 16 bytes for each entry: with
  // all seven tables and "gdir", the first table lies at 12 + 16 * 8 = 140.
  std::size_t offset = 12 + 16 * (tables.size() + 1);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    Append32(out, tags[i]);
    Append32(out, TableChecksum(tables[i]));
    Append32(out, static_cast<std::uint32_t>(offset));
    // The directory holds the true length, while the running offset advances by the padded one.
    Append32(out, static_cast<std::uint32_t>(tables[i].size()));
    offset += Padded(tables[i].size());
  }
  for (FontBytes table : tables) {
    out.insert(out.end(), table.begin(), table.end());
    // Padding the whole buffer equals padding the table alone, because the directory ends on a
    // multiple of four. Without it the tables would drift from the offsets already written.
    out.resize(Padded(out.size()), 0);
  }
  return out;
}

// Hundredths of a point as whole points times `factor`.
std::uint32_t Points(long hundredths, long factor) {
  // The division truncates: 1025 hundredths times 3 gives 30, not 30.75. The clamp keeps the
  // result within a 16-bit field.
  return static_cast<std::uint32_t>(std::clamp<long>(hundredths * factor / 100, 0, 0xFFFF));
}

// Out-of-range values stick at the nearest limit instead of wrapping to the other sign; -1 is
// stored as 0xFFFF.
std::uint16_t Clamp16(std::int32_t value) { return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, -32768, 32767)); }

}  // namespace

std::optional<SoftFontData> OutlineFontHeader(const TrueTypeFile& font, const OutlineHeaderInput& input) {
  // The descriptor starts as zeros, so a field not set below goes out as 0. Segments are appended
  // after it, and the checksum must come last since it covers them.
  SoftFontData out(OUTLINE_DESCRIPTOR, 0);
  Put16(out, 0, OUTLINE_DESCRIPTOR);
  out[2] = 15;
  out[3] = 2;
  Put16(out, 8, static_cast<std::uint16_t>(font.xMax - font.xMin));
  Put16(out, 10, static_cast<std::uint16_t>(font.yMax - font.yMin));
  out[13] = 1;
  Put16(out, 16, AdvanceWidth(font, GlyphOfCharacter(font, ' ')));
  Put16(out, 38, 255);
  const FontBytes pclt = font.Table(TableTag("PCLT"));
  // The highest byte read here is 52, so a table shorter than the full 54 bytes is treated as
  // absent and the values come from `input` instead.
  if (pclt.size() >= 54) {
    out[14] = pclt[18];  // symbol set
    out[15] = pclt[19];
    out[20] = pclt[10];  // x-height
    out[21] = pclt[11];
    out[24] = pclt[50];  // stroke weight
    out[25] = pclt[15];  // type family, low byte, then high byte
    out[26] = pclt[14];
    out[27] = pclt[52];  // serif style
    out[42] = pclt[16];  // cap height
    out[43] = pclt[17];
    std::copy_n(pclt.begin() + 4, 4, out.begin() + 44);  // font number
  } else {
    Put16(out, 14, SYMBOL_SET_9U);
    out[25] = 255;
    Put16(out, 20, Points(input.pointsTimes100, 3));
    Put16(out, 42, static_cast<std::uint16_t>(input.capHeight));
  }
  for (std::size_t i = 0; i < 16 && i < input.name.size(); ++i) {
    const char c = input.name[i];
    // A name shorter than 16 characters leaves zero bytes behind it; anything outside printable
    // ASCII becomes a question mark.
    out[48 + i] = static_cast<std::uint8_t>(c >= 0x20 && c <= 0x7E ? c : '?');
  }
  Put16(out, 64, font.unitsPerEm);
  // Underline position and thickness in font units: an em of 2048 gives -409, stored as 0xFE67,
  // and a thickness of 102.
  Put16(out, 66, static_cast<std::uint16_t>(-(font.unitsPerEm / 5)));
  Put16(out, 68, font.unitsPerEm / 20);
  out[70] = 1;

  const FontBytes os2 = font.Table(TableTag("OS/2"));
  // The ten PANOSE bytes lie at 32 to 41 of the OS/2 table. A font without a full table simply
  // gets no PA segment.
  if (os2.size() >= 78) {
    out.insert(out.end(), {'P', 'A', 0, 10});
    out.insert(out.end(), os2.begin() + 32, os2.begin() + 42);
  }
  const SoftFontData global = GlobalTables(font);
  // The segment's length field has 16 bits; the tighter limit on the whole header is tested once
  // everything is in place.
  if (global.size() > 0xFFFF) return std::nullopt;
  out.insert(out.end(), {'G', 'T'});
  Append16(out, static_cast<std::uint32_t>(global.size()));
  out.insert(out.end(), global.begin(), global.end());
  // The null segment, id 0xFFFF with length 0, ends the list; the fifth byte is the reserved one.
  out.insert(out.end(), {0xFF, 0xFF, 0, 0, 0});
  out.push_back(Checksum(out, 64));
  if (out.size() > MOST_COMMAND_DATA) return std::nullopt;
  return out;
}

std::optional<SoftFontData> OutlineCharacter(std::uint16_t glyph, FontBytes bytes) {
  // The ten extra bytes are the four-byte prefix, the length, the glyph index, the reserved byte
  // and the checksum.
  if (bytes.size() + 10 > MOST_COMMAND_DATA) return std::nullopt;
  SoftFontData out = {15, 0, 2, 15};
  // The length counts itself and the glyph index as well as the outline, so 100 bytes of outline
  // give 104. An empty outline is accepted and gives 4.
  Append16(out, static_cast<std::uint32_t>(bytes.size() + 4));
  Append16(out, glyph);
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.push_back(0);
  out.push_back(Checksum(out, 4));
  return out;
}

SoftFontData BitmapFontHeader(const BitmapHeaderInput& input) {
  const std::size_t size = input.shortForm ? 64 : 68;
  SoftFontData out(size, 0);
  Put16(out, 0, static_cast<std::uint32_t>(size));
  out[2] = input.shortForm ? 0 : 20;
  out[3] = 2;
  Put16(out, 6, Clamp16(input.baseline));
  Put16(out, 8, Clamp16(input.cellWidth));
  Put16(out, 10, Clamp16(input.cellHeight));
  out[12] = input.landscape ? 1 : 0;
  out[13] = 1;
  Put16(out, 14, SYMBOL_SET_9U);
  // Widths are in quarter dots, so an average of 10 dots is written as 40.
  Put16(out, 16, Clamp16(input.averageWidth * 4));
  Put16(out, 18, Points(input.pointsTimes100, 4));
  Put16(out, 20, Points(input.pointsTimes100, 3));
  out[25] = 254;
  Put16(out, 38, input.lastCode);
  // Unlike the outline header, this copies the name's bytes unfiltered.
  for (std::size_t i = 0; i < 14 && i < input.name.size(); ++i) out[48 + i] = static_cast<std::uint8_t>(input.name[i]);
  if (!input.shortForm) {
    Put16(out, 64, input.resolution);
    Put16(out, 66, input.resolution);
  }
  return out;
}

GlyphBitmap TurnForLandscape(const GlyphBitmap& glyph) {
  // The landscape page's x runs up the sheet and its y across it: the
  // upright pixel (x, y) lands in row width - 1 - x, column y of the cell.
  GlyphBitmap turned;
  // A glyph 10 rows high becomes a cell 16 dots wide; the added columns stay blank on the right.
  turned.width = (glyph.height + 7) & ~7;  // the rows padded to a multiple of eight
  turned.height = glyph.width;
  turned.left = glyph.top;
  // A turned pixel's vertical offset is minus its old horizontal one, so the rightmost column
  // becomes the top row. With left 2 and width 5 the top is -6, and old column 0 in row 4 lies at
  // -2.
  turned.top = -(glyph.left + glyph.width - 1);
  turned.advance = glyph.advance;
  const std::size_t inRow = (static_cast<std::size_t>(glyph.width) + 7) / 8;
  const std::size_t outRow = static_cast<std::size_t>(turned.width) / 8;
  turned.rows.assign(outRow * static_cast<std::size_t>(turned.height), 0);
  for (std::int32_t y = 0; y < glyph.height; ++y) {
    for (std::int32_t x = 0; x < glyph.width; ++x) {
      if (!(glyph.rows[static_cast<std::size_t>(y) * inRow + static_cast<std::size_t>(x) / 8] & (0x80 >> (x % 8)))) continue;
      const std::size_t row = static_cast<std::size_t>(glyph.width - 1 - x);
      turned.rows[row * outRow + static_cast<std::size_t>(y) / 8] |= static_cast<std::uint8_t>(0x80 >> (y % 8));
    }
  }
  return turned;
}

std::optional<std::vector<SoftFontData>> BitmapCharacter(const GlyphBitmap& glyph, bool landscape) {
  // A glyph without pixels yields none rather than an empty character. The size test guarantees
  // that the pieces cover exactly the rows the descriptor announces.
  if (glyph.width <= 0 || glyph.height <= 0 || glyph.width > MOST_BITMAP_SIDE || glyph.height > MOST_BITMAP_SIDE ||
      glyph.rows.size() != (static_cast<std::size_t>(glyph.width) + 7) / 8 * static_cast<std::size_t>(glyph.height)) {
    return std::nullopt;
  }
  // The top offset counts up from the baseline.
  SoftFontData first = {4, 0, 14, 1, static_cast<std::uint8_t>(landscape ? 1 : 0), 0};
  Append16(first, Clamp16(glyph.left));
  Append16(first, Clamp16(-glyph.top));
  Append16(first, static_cast<std::uint32_t>(glyph.width));
  Append16(first, static_cast<std::uint32_t>(glyph.height));
  Append16(first, Clamp16(glyph.advance * 4));
  std::vector<SoftFontData> pieces;
  std::size_t at = 0;
  do {
    SoftFontData piece = pieces.empty() ? first : SoftFontData{4, 1};
    // Bitmap data of 40000 bytes goes out as 16384, 16384 and 7232. Pieces may split a row, and
    // they must be sent in this order.
    const std::size_t take = std::min(BITMAP_PIECE, glyph.rows.size() - at);
    piece.insert(piece.end(), glyph.rows.begin() + static_cast<std::ptrdiff_t>(at),
                 glyph.rows.begin() + static_cast<std::ptrdiff_t>(at + take));
    pieces.push_back(std::move(piece));
    at += take;
  } while (at < glyph.rows.size());
  return pieces;
}
