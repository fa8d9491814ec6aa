// The font file reader: a table is only handed out once its place lies
// within the file, and a field only read once its table is long enough.
#include "text/truetype_file.h"

#include <algorithm>

namespace {

// Reads glyph outlines, metrics, character mappings and names out of a TrueType file held in
// memory. ReadTrueTypeFile comes first: it checks the directory and the global tables and fills a
// TrueTypeFile, which the other functions take and look their tables up in. That struct holds a
// view of the bytes, not a copy, so the buffer must outlive it. Checks made while reading the file
// are not repeated later, whereas offsets found inside 'loca', 'cmap', 'name' and composite glyphs
// are checked at the point of use.
constexpr std::uint32_t TRUETYPE_VERSION = 0x00010000;
constexpr std::uint32_t APPLE_TRUE = TableTag("true");
// The directory of a font has at most a few dozen tables; more is a forgery.
constexpr std::uint16_t MOST_TABLES = 256;

// Composite glyph flags.
constexpr std::uint16_t ARGS_ARE_WORDS = 0x0001;
constexpr std::uint16_t HAVE_SCALE = 0x0008;
constexpr std::uint16_t MORE_COMPONENTS = 0x0020;
constexpr std::uint16_t HAVE_XY_SCALE = 0x0040;
constexpr std::uint16_t HAVE_TWO_BY_TWO = 0x0080;

// Subtracting after the first test, rather than adding at + size, keeps a huge offset or length
// from wrapping round. With 100 bytes, at 96 size 4 passes, while at 98 size 4 fails because only
// 2 remain.
bool Holds(FontBytes b, std::size_t at, std::size_t size) { return at <= b.size() && size <= b.size() - at; }

// The offset of 'loca' entry `index`, in bytes of 'glyf'; none past the table.
std::optional<std::uint32_t> LocaEntry(const TrueTypeFile& font, FontBytes loca, std::uint32_t index) {
  if (font.indexToLocFormat == 0) {
    if (!Holds(loca, std::size_t{index} * 2, 2)) return std::nullopt;
    // Short entries store half the byte offset, so a stored 291 means byte 582.
    return std::uint32_t{Be16(loca, std::size_t{index} * 2)} * 2;
  }
  if (!Holds(loca, std::size_t{index} * 4, 4)) return std::nullopt;
  return Be32(loca, std::size_t{index} * 4);
}

}  // namespace

FontBytes TrueTypeFile::Table(std::uint32_t tag) const {
  for (const TrueTypeTable& table : tables) {
    // subspan does no check of its own; it relies on ReadTrueTypeFile having refused any table
    // that reaches past the file.
    if (table.tag == tag) return file.subspan(table.offset, table.length);
  }
  return {};
}

std::optional<TrueTypeFile> ReadTrueTypeFile(FontBytes file) {
  if (!Holds(file, 0, 12)) return std::nullopt;
  const std::uint32_t version = Be32(file, 0);
  if (version != TRUETYPE_VERSION && version != APPLE_TRUE) return std::nullopt;
  const std::uint16_t count = Be16(file, 4);
  // The header takes 12 bytes and each directory record 16, so 10 tables need 172 bytes.
  if (count == 0 || count > MOST_TABLES || !Holds(file, 12, std::size_t{count} * 16)) return std::nullopt;
  TrueTypeFile font;
  font.file = file;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + std::size_t{i} * 16;
    // The record's second field, the checksum at entry + 4, is skipped and not verified.
    const TrueTypeTable table = {Be32(file, entry), Be32(file, entry + 8), Be32(file, entry + 12)};
    if (!Holds(file, table.offset, table.length)) return std::nullopt;
    // A tag named twice would make two readers see two tables.
    if (std::any_of(font.tables.begin(), font.tables.end(), [&](const TrueTypeTable& t) { return t.tag == table.tag; })) {
      return std::nullopt;
    }
    font.tables.push_back(table);
  }
  const FontBytes head = font.Table(TableTag("head"));
  const FontBytes hhea = font.Table(TableTag("hhea"));
  const FontBytes maxp = font.Table(TableTag("maxp"));
  const FontBytes hmtx = font.Table(TableTag("hmtx"));
  const FontBytes loca = font.Table(TableTag("loca"));
  // These minimum sizes cover the fixed-offset reads below, which have no check of their own; the
  // furthest in 'hhea' is at 34 and ends at byte 36.
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || font.Table(TableTag("glyf")).empty()) {
    return std::nullopt;
  }
  font.unitsPerEm = Be16(head, 18);
  // The box is signed: a raw 0xFF38 is -200.
  font.xMin = static_cast<std::int16_t>(Be16(head, 36));
  font.yMin = static_cast<std::int16_t>(Be16(head, 38));
  font.xMax = static_cast<std::int16_t>(Be16(head, 40));
  font.yMax = static_cast<std::int16_t>(Be16(head, 42));
  font.indexToLocFormat = static_cast<std::int16_t>(Be16(head, 50));
  font.advanceWidthMax = Be16(hhea, 10);
  font.longMetrics = Be16(hhea, 34);
  font.glyphCount = Be16(maxp, 4);
  // 'loca' needs one entry more than there are glyphs, since a glyph ends where the next begins:
  // 100 glyphs with short offsets take 202 bytes. The 'hmtx' test is what lets AdvanceWidth read
  // without checking.
  if (font.unitsPerEm < 16 || font.unitsPerEm > 16384 || (font.indexToLocFormat != 0 && font.indexToLocFormat != 1) ||
      font.glyphCount == 0 || font.longMetrics == 0 || font.longMetrics > font.glyphCount ||
      hmtx.size() < std::size_t{font.longMetrics} * 4 ||
      loca.size() < (std::size_t{font.glyphCount} + 1) * (font.indexToLocFormat == 0 ? 2 : 4)) {
    return std::nullopt;
  }
  return font;
}

std::optional<FontBytes> GlyphBytes(const TrueTypeFile& font, std::uint32_t glyph) {
  if (glyph >= font.glyphCount) return std::nullopt;
  const FontBytes loca = font.Table(TableTag("loca"));
  const FontBytes glyf = font.Table(TableTag("glyf"));
  const std::optional<std::uint32_t> start = LocaEntry(font, loca, glyph);
  const std::optional<std::uint32_t> end = LocaEntry(font, loca, glyph + 1);
  // With end not before start and end within 'glyf', start is within it too. Equal offsets give
  // the empty span of a glyph without outline.
  if (!start || !end || *end < *start || *end > glyf.size()) return std::nullopt;
  const FontBytes bytes = glyf.subspan(*start, *end - *start);
  // A glyph with an outline has at least its header of ten bytes.
  if (!bytes.empty() && bytes.size() < 10) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint16_t>> ComponentsOf(FontBytes glyph) {
  std::vector<std::uint16_t> components;
  // A negative contour count marks a composite glyph.
  if (glyph.size() < 10 || static_cast<std::int16_t>(Be16(glyph, 0)) >= 0) return components;
  std::size_t at = 10;
  std::uint16_t flags;
  do {
    if (!Holds(glyph, at, 4)) return std::nullopt;
    flags = Be16(glyph, at);
    // The index is not compared with glyphCount here; GlyphBytes refuses one out of range.
    // Components that are themselves composite are not followed.
    components.push_back(Be16(glyph, at + 2));
    // Records vary in length with their flags. Flags 0x0029 (word arguments, one scale, more to
    // come) take 4 + 4 + 2 = 10 bytes. Every pass moves forward by at least 6, so the loop ends
    // even if the last record still asks for more.
    at += 4 + ((flags & ARGS_ARE_WORDS) ? 4 : 2);
    if (flags & HAVE_SCALE) at += 2;
    else if (flags & HAVE_XY_SCALE) at += 4;
    else if (flags & HAVE_TWO_BY_TWO) at += 8;
    if (at > glyph.size()) return std::nullopt;
  } while (flags & MORE_COMPONENTS);
  return components;
}

std::uint16_t AdvanceWidth(const TrueTypeFile& font, std::uint32_t glyph) {
  if (glyph >= font.longMetrics) return font.advanceWidthMax;
  return Be16(font.Table(TableTag("hmtx")), std::size_t{glyph} * 4);
}

std::uint16_t GlyphOfCharacter(const TrueTypeFile& font, std::uint16_t character) {
  const FontBytes cmap = font.Table(TableTag("cmap"));
  if (!Holds(cmap, 0, 4)) return 0;
  const std::uint16_t count = Be16(cmap, 2);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = 4 + std::size_t{i} * 8;
    if (!Holds(cmap, record, 8)) return 0;
    if (Be16(cmap, record) != 3) continue;
    const std::uint32_t offset = Be32(cmap, record + 4);
    if (!Holds(cmap, offset, 14) || Be16(cmap, offset) != 4) continue;
    // A subtable that states more bytes than 'cmap' has left is cut to what is there. The stated
    // length may also be below 14, hence the second size test.
    const FontBytes sub = cmap.subspan(offset, std::min<std::size_t>(Be16(cmap, offset + 2), cmap.size() - offset));
    if (sub.size() < 14) return 0;
    const std::size_t segments = Be16(sub, 6) / 2;
    // endCode[], a pad word, startCode[], idDelta[], idRangeOffset[].
    const std::size_t ends = 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                      ranges = deltas + segments * 2;
    if (!Holds(sub, ranges, segments * 2)) return 0;
    for (std::size_t s = 0; s < segments; ++s) {
      // The first segment whose end reaches the character decides, which relies on the ends being
      // in ascending order. If that segment starts after the character, the character lies in a
      // gap and has no glyph.
      if (character > Be16(sub, ends + s * 2)) continue;
      const std::uint16_t start = Be16(sub, starts + s * 2);
      if (character < start) return 0;
      const std::uint16_t delta = Be16(sub, deltas + s * 2);
      const std::uint16_t range = Be16(sub, ranges + s * 2);
      // The sum is meant to wrap at 65536: character 0x41 with delta 0xFFE3 gives glyph 0x24.
      if (range == 0) return static_cast<std::uint16_t>(character + delta);
      // The range offset counts from its own place in idRangeOffset[]. With ranges at 100, segment
      // 2, offset 8 and the fourth character of the segment, the glyph is at 100 + 4 + 8 + 6 =
      // 118.
      const std::size_t at = ranges + s * 2 + range + static_cast<std::size_t>(character - start) * 2;
      if (!Holds(sub, at, 2)) return 0;
      const std::uint16_t glyph = Be16(sub, at);
      // A stored 0 stays the missing glyph; adding the delta would turn it into a real one.
      return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + delta);
    }
    return 0;
  }
  return 0;
}

std::string FontName(const TrueTypeFile& font, std::uint16_t nameId) {
  const FontBytes name = font.Table(TableTag("name"));
  if (!Holds(name, 0, 6)) return {};
  const std::uint16_t count = Be16(name, 2);
  const std::size_t storage = Be16(name, 4);
  auto printable = [](std::uint32_t c) { return c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?'; };
  // A Mac name is only kept aside, because a Windows record later in the table still takes
  // precedence.
  std::string mac;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = 6 + std::size_t{i} * 12;
    if (!Holds(name, record, 12)) break;
    const std::uint16_t platform = Be16(name, record), encoding = Be16(name, record + 2);
    if (Be16(name, record + 6) != nameId) continue;
    const std::size_t length = Be16(name, record + 8), at = storage + Be16(name, record + 10);
    if (!Holds(name, at, length)) continue;
    const FontBytes text = name.subspan(at, length);
    std::string out;
    if (platform == 3 && (encoding == 0 || encoding == 1)) {
      for (std::size_t c = 0; c + 1 < text.size(); c += 2) out.push_back(printable(Be16(text, c)));
      return out;
    }
    if (platform == 1 && encoding == 0 && mac.empty()) {
      for (std::uint8_t c : text) mac.push_back(printable(c));
    }
  }
  return mac;
}
