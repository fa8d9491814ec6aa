// Drawing downloaded characters: bitmaps as they came, TrueType glyphs through
// FreeType from a font put together in memory out of the header's tables and
// the glyphs downloaded so far.
#include "stream/soft_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "stream/soft_font_bytes.h"

// Turns one stored character into dots on a sheet and returns how far the text moves on. The
// public DrawCharacter looks up font and character; format 4 goes to DrawBitmap, which has
// ExpandRows unpack the rows it needs, and other formats go through FreeType. On that second path
// CheckComponents runs on the downloaded glyph data first, then MakeFace patches a copy of the
// font's tables, has BuildSfnt lay them out as one file and opens it. The resulting SoftFontFace
// is shared through the font's mutable `face` field, so later characters reuse it.
struct SoftFontFace {
  std::vector<std::uint8_t> file;  // the sfnt FreeType reads; it must outlive the face
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string error;  // why no face could be made
  // The face goes before the library that made it, and both go before `file`, which is destroyed
  // after this body has run. Either pointer is null when MakeFace stopped early.
  ~SoftFontFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

constexpr int MAX_COMPOSITE_DEPTH = 8;
// Upper bound of the em size handed to FreeType; at 64 units a dot it comes to 640000, far inside
// 32 bits.
constexpr double MAX_EM_DOTS = 10000;
// A rasterised glyph beyond these is a hostile outline rather than a letter.
constexpr std::int64_t MAX_GLYPH_SIDE = 8192;
// Both limits are needed: a box of 5000 x 5000 dots passes the side limit but its 25 million dots
// exceed this 16777216.
constexpr std::int64_t MAX_GLYPH_AREA = std::int64_t{1} << 24;

// Writes in place and does not grow `out`, so both bytes must already exist. Bits above the low 16
// of `value` are dropped.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  PutU16(out, at, value >> 16);
  PutU16(out, at + 2, value & 0xFFFF);
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp keeps llround in range and
// leaves room to add glyph sizes to the result without overflow.
std::int64_t Round(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int64_t>(std::llround(std::clamp(value, -1e9, 1e9)));
}

// An sfnt of the given tables, in tag order as the format asks.
std::vector<std::uint8_t> BuildSfnt(const std::map<std::string, std::vector<std::uint8_t>>& tables) {
  // The directory is sized first because table offsets count from the start of the file: with 5
  // tables it takes 12 + 80 bytes and the first table starts at 92. The map's key order supplies
  // the tag order.
  const std::size_t count = tables.size();
  std::vector<std::uint8_t> out(12 + 16 * count, 0);
  PutU32(out, 0, 0x00010000);
  PutU16(out, 4, static_cast<std::uint32_t>(count));
  std::size_t entry = 12;
  for (const auto& [tag, data] : tables) {
    // Copies exactly four characters, so each key must have at least that many. The checksum at
    // entry + 4 stays zero.
    std::copy(tag.begin(), tag.begin() + 4, out.begin() + static_cast<std::ptrdiff_t>(entry));
    PutU32(out, entry + 8, static_cast<std::uint32_t>(out.size()));
    // The length is the table's own, without the zero bytes added below to bring the next table to
    // a multiple of 4.
    PutU32(out, entry + 12, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
    entry += 16;
  }
  return out;
}

// The header's global tables completed with loca and glyf from the downloaded
// glyphs, and with what FreeType cannot do without.
std::shared_ptr<SoftFontFace> MakeFace(const SoftFontStore::StoredFont& font) {
  auto face = std::make_shared<SoftFontFace>();
  // Works on a copy, so the downloaded tables stay as they came and a later face can be built from
  // them again.
  auto tables = font.tables;
  for (const char* required : {"head", "hhea", "maxp"}) {
    if (!tables.contains(required)) {
      face->error = std::string("the font header has no '") + required + "' table";
      return face;
    }
  }
  // Adding glyf, loca and hmtx further down does not invalidate these references, since std::map
  // leaves existing elements in place.
  auto& head = tables["head"];
  auto& hhea = tables["hhea"];
  auto& maxp = tables["maxp"];
  // The shortest lengths that hold the fields patched below: the loca format at head 50, the
  // metric count at hhea 34 and the glyph count at maxp 4.
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) {
    face->error = "the font header's head, hhea or maxp table is too short";
    return face;
  }
  // A glyph may have been downloaded beyond the count maxp gives: with a count of 10 and a highest
  // index of 36 the face gets 37 glyphs. The cap is what the 16-bit field can hold.
  std::size_t glyphCount = ReadU16(maxp, 4);
  if (!font.glyphs.empty()) glyphCount = std::max<std::size_t>(glyphCount, font.glyphs.rbegin()->first + 1u);
  glyphCount = std::min<std::size_t>(glyphCount, 0xFFFF);
  PutU16(maxp, 4, static_cast<std::uint32_t>(glyphCount));
  PutU16(head, 50, 1);  // long loca offsets
  // One more entry than there are glyphs, since a glyph's length is the difference between its
  // offset and the next.
  std::vector<std::uint8_t> glyf, loca(4 * (glyphCount + 1), 0);
  auto glyph = font.glyphs.begin();
  // The map is sorted by index, so one iterator keeps pace with the loop. An index without a
  // download repeats the current offset and so becomes an empty glyph: with 4 glyphs and just
  // glyph 3 present at 21 bytes, loca reads 0, 0, 0, 0, 24.
  for (std::size_t index = 0; index < glyphCount; ++index) {
    PutU32(loca, 4 * index, static_cast<std::uint32_t>(glyf.size()));
    if (glyph != font.glyphs.end() && glyph->first == index) {
      glyf.insert(glyf.end(), glyph->second.begin(), glyph->second.end());
      glyf.resize((glyf.size() + 3) / 4 * 4, 0);
      ++glyph;
    }
  }
  PutU32(loca, 4 * glyphCount, static_cast<std::uint32_t>(glyf.size()));
  tables["glyf"] = std::move(glyf);
  tables["loca"] = std::move(loca);
  if (!tables.contains("hmtx")) {
    // One metric for all glyphs: the widest advance.
    PutU16(hhea, 34, 1);
    // Bytes 10 and 11 of hhea are the widest advance, followed by a left side bearing of 0. With a
    // metric count of 1, glyphs after the first share that advance.
    tables["hmtx"] = {hhea[10], hhea[11], 0, 0};
  }
  face->file = BuildSfnt(tables);
  if (FT_Init_FreeType(&face->library) != 0) {
    face->library = nullptr;
    face->error = "the rasteriser cannot start";
    return face;
  }
  // FreeType reads the memory in place instead of copying it, so `file` must not be changed or
  // reallocated from here on.
  if (FT_New_Memory_Face(face->library, face->file.data(),
                         static_cast<FT_Long>(face->file.size()), 0, &face->face) != 0) {
    face->face = nullptr;
    face->error = "the font's tables do not make a usable TrueType font";
  }
  return face;
}

// Checks that every component of a composite glyph was downloaded and that
// none contains itself; the first fault found, empty when there is none.
std::string CheckComponents(const SoftFontStore::StoredFont& font, std::uint16_t index,
                            std::set<std::uint16_t>& open, int depth) {
  // A glyph that is absent, shorter than its 10-byte header or simple (contour count not negative)
  // has no components to check. Absent components are caught by the caller's loop below, where the
  // composite using them can be named.
  const auto found = font.glyphs.find(index);
  if (found == font.glyphs.end()) return "";
  const std::span<const std::uint8_t> glyph = found->second;
  if (glyph.size() < 10 || ReadS16(glyph, 0) >= 0) return "";
  if (depth > MAX_COMPOSITE_DEPTH) return "composite glyphs nest deeper than 8";
  // `open` holds the glyphs on the path from the top one down to here. Erasing the index on the
  // way out lets two components share a glyph without being taken for a loop. After a fault the
  // set is left as it is, so it should not be reused.
  open.insert(index);
  std::size_t at = 10;
  for (;;) {
    // `at` may have stepped past the end, and the min keeps the unsigned subtraction from
    // wrapping.
    if (glyph.size() - std::min(glyph.size(), at) < 4)
      return "composite glyph " + std::to_string(index) + " is truncated";
    const std::uint16_t flags = ReadU16(glyph, at);
    const std::uint16_t component = ReadU16(glyph, at + 2);
    if (open.contains(component))
      return "composite glyph " + std::to_string(index) + " contains itself through glyph " +
             std::to_string(component);
    if (!font.glyphs.contains(component))
      return "composite glyph " + std::to_string(index) + " uses glyph " +
             std::to_string(component) + ", which was not downloaded";
    if (std::string inner = CheckComponents(font, component, open, depth + 1); !inner.empty())
      return inner;
    // Steps over flags, component index, arguments and any transform. Flags 0x0029, for example,
    // mean word arguments, one scale and more to come: 4 + 4 + 2 = 10 bytes, so the next component
    // starts at 20.
    at += 4 + ((flags & 0x0001) ? 4 : 2);  // argument words or bytes
    if (flags & 0x0008) at += 2;           // one scale
    else if (flags & 0x0040) at += 4;      // x and y scales
    else if (flags & 0x0080) at += 8;      // two by two
    if (!(flags & 0x0020)) break;          // no more components
  }
  open.erase(index);
  return "";
}

// The rows of a bitmap character that land on the sheet, expanded, and how
// many black dots the whole character has. Work and memory follow the visible
// part and the data's length, not the size the descriptor claims.
struct BitmapRows {
  std::size_t stride = 0;
  std::int64_t first = 0;              // source row of rows[0]
  std::vector<std::uint8_t> rows;      // the needed source rows, `stride` bytes each
  std::size_t black = 0;               // black dots of the whole character
  const std::uint8_t* Row(std::int64_t row) const {
    return rows.data() + static_cast<std::size_t>(row - first) * stride;
  }
};

// `first` and `last` are inclusive source rows, and rows outside them are not stored. A range of 0
// to -1 stores nothing and still counts the black dots.
BitmapRows ExpandRows(const SoftFontStore::StoredCharacter& character, std::int64_t first,
                      std::int64_t last) {
  const std::span<const std::uint8_t> data = character.data;
  const int width = character.summary.width, height = character.summary.height;
  BitmapRows out;
  out.stride = static_cast<std::size_t>(width + 7) / 8;
  out.first = first;
  const std::int64_t needed = std::max<std::int64_t>(0, last - first + 1);
  out.rows.assign(static_cast<std::size_t>(needed) * out.stride, 0);
  // Byte 2 gives the length of the rest of the descriptor, so 14 there puts the body at byte 16.
  // At least three bytes of data are required; a length past the end leaves an empty body.
  const auto body = data.subspan(std::min<std::size_t>(data.size(), 2u + data[2]));
  if (character.summary.characterClass == 1) {
    // Rows as they are; rows the data does not reach stay white.
    for (std::uint8_t byte : body.first(std::min(body.size(), out.stride * height)))
      out.black += static_cast<std::size_t>(std::popcount(byte));
    for (std::int64_t row = first; row <= last; ++row) {
      const std::size_t at = static_cast<std::size_t>(row) * out.stride;
      if (at >= body.size()) break;
      const std::size_t count = std::min(out.stride, body.size() - at);
      std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(at), count,
                  out.rows.begin() + static_cast<std::ptrdiff_t>((row - first) * out.stride));
    }
    return out;
  }
  // Class 2: per row a repeat count, then alternating white and black runs.
  std::size_t at = 0;
  // With a width of 16, the bytes 2, 4, 8, 4 give three equal rows of 4 white, 8 black and 4 white
  // dots, stored as 0F F0. Unwanted rows are parsed too, because their lengths are known only by
  // reading them and their black dots count.
  for (std::int64_t row = 0; row < height && at < body.size();) {
    const std::int64_t copies = 1 + body[at++];
    const bool wanted = row <= last && row + copies > first;
    std::uint8_t* start = nullptr;
    if (wanted && row >= first) start = out.rows.data() + static_cast<std::size_t>(row - first) * out.stride;
    std::vector<std::uint8_t> scratch;
    // The row starts above the stored range but its repeats reach into it, so it is decoded aside
    // and copied. With `first` at 5, row 3 with 4 copies fills rows 5 and 6.
    if (wanted && row < first) {
      scratch.assign(out.stride, 0);
      start = scratch.data();
    }
    int column = 0;
    bool black = false;
    std::size_t rowBlack = 0;
    while (column < width && at < body.size()) {
      // A run is cut at the row's edge. A run of 0 draws nothing but still switches colour, which
      // is how a row begins with black.
      const int run = std::min<int>(body[at++], width - column);
      if (black) {
        rowBlack += static_cast<std::size_t>(run);
        if (start != nullptr)
          for (int x = column; x < column + run; ++x)
            start[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      column += run;
      black = !black;
    }
    // Repeats running past the character's height are neither counted nor stored.
    const std::int64_t visibleCopies = std::min<std::int64_t>(copies, height - row);
    out.black += rowBlack * static_cast<std::size_t>(visibleCopies);
    if (start != nullptr)
      for (std::int64_t copy = std::max(row, first); copy < row + visibleCopies && copy <= last; ++copy)
        if (copy != row || start == scratch.data())
          std::copy_n(start, out.stride,
                      out.rows.begin() + static_cast<std::ptrdiff_t>((copy - first) * out.stride));
    row += copies;
  }
  return out;
}

std::optional<double> DrawBitmap(Sheet& sheet, const SoftFontStore::StoredFont& font,
                                 const SoftFontStore::StoredCharacter& character,
                                 SheetPoint origin, int dpi) {
  const std::span<const std::uint8_t> data = character.data;
  const int left = ReadS16(data, 6), top = ReadS16(data, 8);
  const int width = character.summary.width, height = character.summary.height;
  // A font made for another resolution is scaled to the sheet's.
  const double scale = dpi > 0 && dpi <= 100000 ? static_cast<double>(dpi) / font.resolution : 1.0;
  const double advance = ReadS16(data, 14) / 4.0 * scale;
  const std::int64_t x0 = Round(origin.x + left * scale);
  // `top` is measured upwards from the baseline while sheet rows run downwards, hence the
  // subtraction.
  const std::int64_t y0 = Round(origin.y - top * scale);
  const auto scaledWidth = static_cast<std::int64_t>(std::ceil(width * scale));
  const auto scaledHeight = static_cast<std::int64_t>(std::ceil(height * scale));
  // The sheet's part of the scaled character, and the source rows behind it.
  const std::int64_t fromX = std::max<std::int64_t>(0, x0);
  const std::int64_t toX = std::min<std::int64_t>(sheet.width, x0 + scaledWidth);
  const std::int64_t fromY = std::max<std::int64_t>(0, y0);
  const std::int64_t toY = std::min<std::int64_t>(sheet.height, y0 + scaledHeight);
  auto source = [&](std::int64_t offset, int size) {
    // Maps a scaled dot back to its source dot: at scale 1.5 a width of 10 covers 15 dots, and dot
    // 14 comes from source dot 9. The min keeps floating-point rounding from reaching one past the
    // end.
    return std::min<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(offset) / scale),
                                  size - 1);
  };
  const bool visible = fromX < toX && fromY < toY && width > 0 && height > 0;
  const BitmapRows rows = visible ? ExpandRows(character, source(fromY - y0, height),
                                               source(toY - 1 - y0, height))
                                  : ExpandRows(character, 0, -1);
  std::size_t drawn = 0;
  if (visible) {
    for (std::int64_t y = fromY; y < toY; ++y) {
      const std::uint8_t* row = rows.Row(source(y - y0, height));
      for (std::int64_t x = fromX; x < toX; ++x) {
        const std::int64_t sx = source(x - x0, width);
        if ((row[sx / 8] >> (7 - sx % 8)) & 1) {
          sheet.Set(x, y);
          ++drawn;
        }
      }
    }
  }
  // Off the sheet: the character's black area at this scale less what was drawn.
  const auto whole = static_cast<std::size_t>(static_cast<double>(rows.black) * scale * scale + 0.5);
  // At scale 2, 100 black dots make 400, and if 150 were drawn then 250 count as clipped. The
  // figure is an estimate that can fall below `drawn`, so the comparison keeps the unsigned
  // difference from wrapping.
  sheet.clipped += whole > drawn ? whole - drawn : 0;
  return advance;
}

}  // namespace

std::optional<double> SoftFontStore::DrawCharacter(Sheet& sheet, std::uint32_t id,
                                                   std::uint32_t code, SheetPoint origin, int dpi,
                                                   double heightDots, int quarterTurns) const {
  StreamDiagnostics ignored;
  return DrawCharacter(sheet, id, code, origin, dpi, heightDots, 0, ignored, quarterTurns);
}

std::optional<double> SoftFontStore::DrawCharacter(Sheet& sheet, std::uint32_t id,
                                                   std::uint32_t code, SheetPoint origin, int dpi,
                                                   double heightDots, std::size_t offset,
                                                   StreamDiagnostics& diagnostics, int quarterTurns) const {
  const auto fontAt = fonts_.find(id);
  if (fontAt == fonts_.end()) return std::nullopt;
  const StoredFont& font = fontAt->second;
  const auto characterAt = font.characters.find(code);
  if (characterAt == font.characters.end()) return std::nullopt;
  const StoredCharacter& character = characterAt->second;
  // Height and turns do not apply on this path.
  if (character.summary.format == 4) return DrawBitmap(sheet, font, character, origin, dpi);
  auto report = [&](const std::string& message) {
    diagnostics.push_back({offset, "character " + std::to_string(code) + " of font " +
                                       std::to_string(id) + ": " + message});
  };
  std::set<std::uint16_t> open;
  if (std::string fault = CheckComponents(font, character.glyph, open, 0); !fault.empty()) {
    report(fault);
    // Depends on the wording of CheckComponents' messages, so change the two together. Loops and
    // excessive nesting end the drawing here; a missing or truncated component is reported and
    // FreeType still gets to try the glyph.
    if (fault.find("contains itself") != std::string::npos ||
        fault.find("deeper") != std::string::npos)
      return std::nullopt;
  }
  // A failed attempt is kept too, so its error is reported again without a rebuild. The face is a
  // snapshot of the tables and glyphs at this moment and has to be reset for later downloads to
  // show.
  if (!font.face) font.face = MakeFace(font);
  FT_Face face = font.face->face;
  if (face == nullptr) {
    report(font.face->error);
    return std::nullopt;
  }
  // A height that is not finite becomes 0 and then the minimum of 1 dot. At 72 dpi a point is a
  // dot, so 50 dots are passed as 3200 in 64ths.
  const double em = std::clamp(std::isfinite(heightDots) ? heightDots : 0.0, 1.0, MAX_EM_DOTS);
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72) != 0 ||
      FT_Load_Glyph(face, character.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    report("glyph " + std::to_string(character.glyph) + " cannot be loaded");
    return std::nullopt;
  }
  FT_GlyphSlot slot = face->glyph;
  // A 16.16 value in dots, unhinted and measured along the line of text, so the turn below does
  // not affect it. Once it is known, later failures return it and the following text keeps its
  // place.
  const double advance = static_cast<double>(slot->linearHoriAdvance) / 65536.0;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return advance;
  // The glyph turns with the page it is printed on.
  constexpr FT_Fixed ONE = 0x10000;
  static constexpr FT_Matrix TURNS[4] = {{ONE, 0, 0, ONE}, {0, -ONE, ONE, 0}, {-ONE, 0, 0, -ONE}, {0, ONE, -ONE, 0}};
  // Turns about the glyph's origin, which is the reference point. The mask wraps the count, so -1
  // picks entry 3, one turn clockwise.
  if ((quarterTurns & 3) != 0) FT_Outline_Transform(&slot->outline, &TURNS[quarterTurns & 3]);
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // Measured after the turn, in 64ths of a dot, and tested before rendering because rendering is
  // what allocates the bitmap.
  const std::int64_t boxWidth = (box.xMax - box.xMin) / 64 + 1;
  const std::int64_t boxHeight = (box.yMax - box.yMin) / 64 + 1;
  if (boxWidth > MAX_GLYPH_SIDE || boxHeight > MAX_GLYPH_SIDE ||
      boxWidth * boxHeight > MAX_GLYPH_AREA) {
    report("glyph " + std::to_string(character.glyph) + " of " + std::to_string(boxWidth) + " x " +
           std::to_string(boxHeight) + " dots is above the drawing limit");
    return advance;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    report("glyph " + std::to_string(character.glyph) + " cannot be rasterised");
    return advance;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  // FreeType gives the bitmap's left edge and top row relative to the origin, with the top counted
  // upwards. Rows are `pitch` bytes apart, which can exceed what the width needs.
  const std::int64_t x0 = Round(origin.x) + slot->bitmap_left;
  const std::int64_t y0 = Round(origin.y) - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row)
    PlaceBits(sheet, x0, y0 + row, bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
              bitmap.width);
  return advance;
}
