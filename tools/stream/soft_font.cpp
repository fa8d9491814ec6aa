// Soft font downloads: font headers (bitmap formats 0 and 20, TrueType
// formats 15 and 16 with their segments) and characters (bitmap format 4
// classes 1 and 2, TrueType format 15), checked and kept per font id.
#include "stream/soft_font.h"

#include "stream/soft_font_bytes.h"

namespace {

// The smallest descriptor each header format may declare. DefineFont reads fields at fixed
// offsets, up to byte 65 for format 20, and relies on these minimums.
constexpr std::size_t BITMAP_HEADER = 64;
constexpr std::size_t RESOLUTION_HEADER = 68;
constexpr std::size_t FORMAT15_HEADER = 72;
constexpr std::size_t FORMAT16_HEADER = 88;
constexpr std::size_t CHARACTER_DESCRIPTOR = 16;  // format 4, with its two-byte start
constexpr int MAX_GLYPH_SIDE = 16384;               // dots of a bitmap character
constexpr std::size_t MAX_TABLES = 64;

bool Scalable(int format) { return format == 15 || format == 16; }

// Only records the message. Callers decide whether the problem also rejects the download, so a
// successful call may still have added diagnostics.
void Report(StreamDiagnostics& out, std::size_t offset, std::string message) {
  out.push_back({offset, std::move(message)});
}

// The tables of a GT segment: a TrueType table directory whose offsets count
// from the directory's start, followed by the tables.
bool ReadGlobalTables(std::span<const std::uint8_t> segment, std::size_t offset,
                      std::map<std::string, std::vector<std::uint8_t>>& tables,
                      StreamDiagnostics& out) {
  if (segment.size() < 12) {
    Report(out, offset, "GT segment of " + std::to_string(segment.size()) +
                            " bytes is shorter than a table directory (12)");
    return false;
  }
  const std::size_t count = ReadU16(segment, 4);
  // The directory takes 12 bytes plus 16 per table, so three tables need 60 bytes. Checking this
  // first keeps the entry reads below inside the segment.
  if (count > MAX_TABLES || 12 + count * 16 > segment.size()) {
    Report(out, offset, "GT segment names " + std::to_string(count) +
                            " tables, more than its directory can hold");
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + i * 16;
    const std::string tag = TagText(segment.subspan(entry, 4));
    const std::size_t at = ReadU32(segment, entry + 8);
    const std::size_t length = ReadU32(segment, entry + 12);
    // Skipped before the range check, so the placeholder's offset and length need not be valid.
    if (tag == "gdir") continue;  // the directory's own placeholder
    // Testing `at` first keeps the subtraction from wrapping; adding the two values instead could
    // overflow where std::size_t has 32 bits.
    if (at > segment.size() || length > segment.size() - at) {
      Report(out, offset + entry, "table '" + tag + "' at " + std::to_string(at) + " of " +
                                      std::to_string(length) + " bytes runs past the GT segment (" +
                                      std::to_string(segment.size()) + " bytes)");
      return false;
    }
    const auto table = segment.subspan(at, length);
    // If a tag is repeated, the later table replaces the earlier one, also across several GT
    // segments of the same header.
    tables[tag].assign(table.begin(), table.end());
  }
  return true;
}

// The segments after a scalable header's descriptor, up to the null segment.
bool ReadSegments(std::span<const std::uint8_t> header, std::size_t start, int format,
                  std::size_t offset, SoftFontSummary& summary,
                  std::map<std::string, std::vector<std::uint8_t>>& tables,
                  StreamDiagnostics& out) {
  // Format 16 has four-byte segment lengths and format 15 two-byte ones, so a segment's data
  // starts 6 or 4 bytes after its id.
  const std::size_t lengthBytes = format == 16 ? 4 : 2;
  std::size_t at = start;
  bool ended = false;
  while (at < header.size()) {
    // A tail too short for an id and a length leaves the loop with `ended` unset and is reported
    // below as a missing null segment.
    if (header.size() - at < 2 + lengthBytes) break;
    const std::uint16_t id = ReadU16(header, at);
    const std::size_t length = format == 16 ? ReadU32(header, at + 2) : ReadU16(header, at + 2);
    // The null segment ends the list whatever length it declares; that length is read but not
    // used.
    if (id == 0xFFFF) {
      summary.segments.push_back("NULL");
      at += 2 + lengthBytes;
      ended = true;
      break;
    }
    const std::size_t body = at + 2 + lengthBytes;
    const std::string name = TagText(header.subspan(at, 2));
    // The check at the top of the loop ensures that `body` is not past the end, so this
    // subtraction cannot wrap.
    if (length > header.size() - body) {
      Report(out, offset + at, "segment '" + name + "' of " + std::to_string(length) +
                                   " bytes runs past the header's end");
      return false;
    }
    summary.segments.push_back(name);
    // Only GT contents are read. Other segments are listed by name and stepped over.
    if (name == "GT" &&
        !ReadGlobalTables(header.subspan(body, length), offset + body, tables, out))
      return false;
    // Moves on by at least the id and length fields, so segments of zero length cannot stall the
    // loop.
    at = body + length;
  }
  if (!ended) {
    Report(out, offset + at, "font header ends without its null segment");
    return false;
  }
  if (format == 15) {
    // The descriptor's last eight bytes, the segments and the reserved and
    // checksum bytes after them sum to zero.
    unsigned sum = 0;
    for (std::size_t i = 64; i < header.size(); ++i) sum += header[i];
    // Checksum trouble is reported but does not reject the font. The two bytes needed after the
    // null segment are the reserved byte and the checksum.
    if (header.size() < at + 2)
      Report(out, offset + at, "font header ends without its reserved and checksum bytes");
    else if (sum % 256 != 0)
      Report(out, offset + at + 1, "font header checksum does not add up (sum " +
                                       std::to_string(sum % 256) + ")");
  }
  if (tables.empty()) Report(out, offset, "TrueType font header without a GT segment");
  return true;
}

// Width and height of a glyph's bounding box in font units, 0 for an empty glyph.
std::pair<int, int> GlyphBox(std::span<const std::uint8_t> glyph) {
  // The TrueType glyph header is ten bytes: a contour count, then xMin, yMin, xMax and yMax. An
  // xMin of -50 and an xMax of 450 give a width of 500.
  if (glyph.size() < 10) return {0, 0};
  return {ReadS16(glyph, 6) - ReadS16(glyph, 2), ReadS16(glyph, 8) - ReadS16(glyph, 4)};
}

}  // namespace

bool SoftFontStore::DefineFont(std::uint32_t id, std::span<const std::uint8_t> header,
                               std::size_t offset, StreamDiagnostics& diagnostics) {
  // Done before any check, so even a rejected header ends a character that was waiting for
  // continuation blocks.
  continuationOpen_ = false;
  if (header.size() < 3) {
    Report(diagnostics, offset, "font header of " + std::to_string(header.size()) +
                                    " bytes is too short to name its format");
    return false;
  }
  const std::size_t size = ReadU16(header, 0);
  const int format = header[2];
  std::size_t minimum = 0;
  switch (format) {
    case 0: minimum = BITMAP_HEADER; break;
    case 20: minimum = RESOLUTION_HEADER; break;
    case 15: minimum = FORMAT15_HEADER; break;
    case 16: minimum = FORMAT16_HEADER; break;
    default:
      Report(diagnostics, offset + 2,
             "font header format " + std::to_string(format) +
                 " is not one of 0, 20 (bitmap) or 15, 16 (TrueType)");
      return false;
  }
  // The declared size has to cover the fixed fields and fit in the data. For scalable fonts it is
  // also where the segments start.
  if (size < minimum || size > header.size()) {
    Report(diagnostics, offset, "font header format " + std::to_string(format) + " declares " +
                                    std::to_string(size) + " descriptor bytes in " +
                                    std::to_string(header.size()) + " bytes; at least " +
                                    std::to_string(minimum) + " expected");
    return false;
  }
  if (header.size() > MAX_SOFT_FONT_BYTES) {
    Report(diagnostics, offset, "font header of " + std::to_string(header.size()) +
                                    " bytes is above the limit of " +
                                    std::to_string(MAX_SOFT_FONT_BYTES));
    return false;
  }
  // Built on the side and moved into the store at the end, so a header rejected while it is being
  // parsed leaves an existing font with this id untouched.
  StoredFont font;
  SoftFontSummary& summary = font.summary;
  summary.id = id;
  summary.format = format;
  summary.fontType = header[3];
  summary.spacing = header[13];
  const double pitch = ReadU16(header, 16);
  // Bitmap formats hold the pitch in quarter units, so 40 becomes 10; scalable formats keep the
  // number as read. The height is in quarters for both.
  summary.pitch = Scalable(format) ? pitch : pitch / 4;
  summary.height = ReadU16(header, 18) / 4.0;
  // The high byte comes from the later position: 0x10 at byte 26 and 0x03 at byte 25 give 0x1003.
  summary.typeface = header[26] << 8 | header[25];
  summary.bytes = header.size();
  if (format == 20) {
    const int resolution = ReadU16(header, 64);
    // A resolution of zero keeps the default of StoredFont.
    if (resolution > 0) font.resolution = resolution;
  }
  if (Scalable(format) &&
      !ReadSegments(header, size, format, offset, summary, font.tables, diagnostics))
    return false;
  // Removing the old font first means its bytes do not count against the new one. From here on, a
  // refusal for lack of space leaves the id undefined.
  Forget(id);
  if (fonts_.size() >= MAX_SOFT_FONTS || totalBytes_ + header.size() > MAX_SOFT_STORE_BYTES) {
    Report(diagnostics, offset, "soft font store is full; font " + std::to_string(id) + " refused");
    return false;
  }
  font.header.assign(header.begin(), header.end());
  font.bytes = header.size();
  totalBytes_ += font.bytes;
  fonts_[id] = std::move(font);
  return true;
}

bool SoftFontStore::DefineCharacter(std::uint32_t id, std::uint32_t code,
                                    std::span<const std::uint8_t> data, std::size_t offset,
                                    StreamDiagnostics& diagnostics) {
  auto fontAt = fonts_.find(id);
  if (fontAt == fonts_.end()) {
    continuationOpen_ = false;
    Report(diagnostics, offset, "character " + std::to_string(code) + " for font " +
                                    std::to_string(id) + ", which is not defined");
    return false;
  }
  StoredFont& font = fontAt->second;
  if (data.size() < 2) {
    Report(diagnostics, offset, "character data of " + std::to_string(data.size()) +
                                    " bytes is too short for its format");
    return false;
  }
  const int format = data[0];
  const bool continuation = data[1] != 0;
  // Tests whether the extra bytes fit both the font's own limit and the whole store's; it changes
  // no counter. The font's total includes its header.
  auto room = [&](std::size_t bytes) {
    if (font.bytes + bytes <= MAX_SOFT_FONT_BYTES && totalBytes_ + bytes <= MAX_SOFT_STORE_BYTES)
      return true;
    Report(diagnostics, offset, "font " + std::to_string(id) + " would exceed the limit of " +
                                    std::to_string(MAX_SOFT_FONT_BYTES) + " bytes");
    return false;
  };
  if (continuation) {
    auto character = font.characters.find(code);
    // A continuation must directly follow its character: same font, same code, and no other
    // character or font download in between. The flag is set only after a format 4 character, so
    // TrueType characters cannot be continued.
    if (!continuationOpen_ || lastFont_ != id || lastCode_ != code ||
        character == font.characters.end()) {
      Report(diagnostics, offset, "continuation block without the character it continues");
      return false;
    }
    if (!room(data.size() - 2)) return false;
    // The two leading bytes, format and continuation flag, are left out. A block of 100 bytes adds
    // 98 to the stored data and the counters, but 100 to the summary. The flag stays set, so
    // further blocks may follow.
    character->second.data.insert(character->second.data.end(), data.begin() + 2, data.end());
    character->second.summary.bytes += data.size();
    font.bytes += data.size() - 2;
    totalBytes_ += data.size() - 2;
    return true;
  }
  // A new character closes the previous one even if it is itself rejected below.
  continuationOpen_ = false;
  StoredCharacter character;
  SoftCharacterSummary& summary = character.summary;
  summary.font = id;
  summary.code = code;
  summary.format = format;
  summary.bytes = data.size();
  if (format == 4) {
    if (Scalable(font.summary.format)) {
      Report(diagnostics, offset, "bitmap character for TrueType font " + std::to_string(id));
      return false;
    }
    // Byte 2 is the descriptor's own length. With the two bytes before it, 14 makes the full 16,
    // which covers the width and height read below.
    if (data.size() < CHARACTER_DESCRIPTOR || data[2] < 14) {
      Report(diagnostics, offset, "bitmap character descriptor needs 16 bytes, found " +
                                      std::to_string(data.size()));
      return false;
    }
    summary.characterClass = data[3];
    summary.width = ReadU16(data, 10);
    summary.height = ReadU16(data, 12);
    if (summary.characterClass != 1 && summary.characterClass != 2) {
      Report(diagnostics, offset + 3, "bitmap character class " +
                                          std::to_string(summary.characterClass) +
                                          " is not 1 (bitmap) or 2 (compressed)");
      return false;
    }
    if (summary.width > MAX_GLYPH_SIDE || summary.height > MAX_GLYPH_SIDE) {
      Report(diagnostics, offset + 10, "bitmap character of " + std::to_string(summary.width) +
                                           " x " + std::to_string(summary.height) +
                                           " dots is above the limit of " +
                                           std::to_string(MAX_GLYPH_SIDE));
      return false;
    }
  } else if (format == 15) {
    if (!Scalable(font.summary.format)) {
      Report(diagnostics, offset, "TrueType character for bitmap font " + std::to_string(id));
      return false;
    }
    const std::size_t start = 2 + static_cast<std::size_t>(data[2]);
    const std::size_t length = ReadU16(data, start);
    if (data.size() < 4 || data[3] != 15 || length < 4 || start + length > data.size()) {
      Report(diagnostics, offset, "TrueType character descriptor declares " +
                                      std::to_string(length) + " data bytes in " +
                                      std::to_string(data.size()) + "; class 15 expected");
      return false;
    }
    summary.characterClass = 15;
    character.glyph = ReadU16(data, start + 2);
    summary.glyph = character.glyph;
    // `length` counts its own two bytes and the glyph index, leaving length - 4 bytes of outline.
    // With data[2] = 2 and a length of 104, 100 bytes start at offset 8. A length of 4 is an empty
    // glyph and gives a box of 0 by 0.
    const auto glyph = data.subspan(start + 4, length - 4);
    // The checksum byte after the reserved one makes the sum from the size
    // field onwards zero.
    unsigned sum = 0;
    for (std::size_t i = start; i < data.size(); ++i) sum += data[i];
    if (data.size() < start + length + 2)
      Report(diagnostics, offset, "TrueType character without its reserved and checksum bytes");
    else if (sum % 256 != 0)
      Report(diagnostics, offset, "TrueType character checksum does not add up (sum " +
                                      std::to_string(sum % 256) + ")");
    std::tie(summary.width, summary.height) = GlyphBox(glyph);
    // Asks for the whole download although only the outline is kept, so the real growth stays
    // within what was checked.
    if (!room(data.size())) return false;
    // Glyphs are kept by index, not by character code. Two codes naming the same index share one
    // outline, and the latest download wins.
    auto& stored = font.glyphs[character.glyph];
    // The old outline's bytes come off before the new ones are added. The minimum keeps the
    // unsigned counters from wrapping below zero.
    font.bytes -= std::min(font.bytes, stored.size());
    totalBytes_ -= std::min(totalBytes_, stored.size());
    stored.assign(glyph.begin(), glyph.end());
    font.bytes += stored.size();
    totalBytes_ += stored.size();
    font.face.reset();
  } else {
    Report(diagnostics, offset, "character format " + std::to_string(format) +
                                    " is not 4 (bitmap) or 15 (TrueType)");
    return false;
  }
  // Format 15 has already asked for room before storing its glyph.
  if (format == 4 && !room(data.size())) return false;
  character.data.assign(data.begin(), data.end());
  // Creates an empty slot for a new code, so the subtraction below removes nothing. For a repeated
  // code it takes off the old data, including any continuation blocks.
  auto& slot = font.characters[code];
  font.bytes -= std::min(font.bytes, slot.data.size());
  totalBytes_ -= std::min(totalBytes_, slot.data.size());
  if (format == 15) character.data.clear();  // the glyph is kept by index
  font.bytes += character.data.size();
  totalBytes_ += character.data.size();
  slot = std::move(character);
  lastFont_ = id;
  lastCode_ = code;
  continuationOpen_ = format == 4;
  return true;
}

// Takes off everything counted for the font, so `bytes` must match its header, characters and
// glyphs at all times. It leaves the continuation flag alone; DefineFont and DeleteFont clear it
// themselves.
void SoftFontStore::Forget(std::uint32_t id) {
  auto it = fonts_.find(id);
  if (it == fonts_.end()) return;
  totalBytes_ -= std::min(totalBytes_, it->second.bytes);
  fonts_.erase(it);
}

void SoftFontStore::DeleteFont(std::uint32_t id) {
  Forget(id);
  continuationOpen_ = false;
}

void SoftFontStore::DeleteAll() {
  fonts_.clear();
  totalBytes_ = 0;
  continuationOpen_ = false;
}

// Returns null for an unknown id. The summary belongs to the store, so the pointer must not be
// used after the font is deleted or defined again.
const SoftFontSummary* SoftFontStore::Font(std::uint32_t id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : &it->second.summary;
}

// Returns copies that stay valid after later downloads. An unknown font and a font without
// characters both give an empty list.
std::vector<SoftCharacterSummary> SoftFontStore::Characters(std::uint32_t id) const {
  std::vector<SoftCharacterSummary> out;
  auto it = fonts_.find(id);
  if (it == fonts_.end()) return out;
  for (const auto& [code, character] : it->second.characters) out.push_back(character.summary);
  return out;
}
