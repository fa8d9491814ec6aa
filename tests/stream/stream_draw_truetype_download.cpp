/*
 * Cuts a TrueType file into its tables and repacks them as soft font downloads. LoadTrueTypeFile
 * fills the bytes and the table directory first; Table and Glyph then copy pieces out of them.
 * TrueTypeHeader packs the tables shared by all glyphs, while TrueTypeCharacter wraps the outline
 * bytes that Glyph returned for one index. Numbers are big-endian on both sides, read by Be and
 * written by Put.
 */
#include "stream/stream_draw_truetype_download.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads at most four bytes into the result: 0x01 0x02 gives 258. Reading past the end throws
// std::out_of_range through at().
std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | b.at(at + static_cast<std::size_t>(i));
  return value;
}

// `size` big-endian bytes of `value`, zeros above its eight bytes.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
  // Goes from the highest byte down. Positions 8 and up are written as plain zeros because
  // shifting a 64-bit value by 64 or more is undefined; the 12-byte zero field below depends on
  // this.
  for (int i = size - 1; i >= 0; --i)
    out.push_back(i >= 8 ? 0 : static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> TrueTypeFile::Table(const std::string& tag) const {
  auto it = tables.find(tag);
  if (it == tables.end()) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(it->second.first),
          bytes.begin() + static_cast<std::ptrdiff_t>(it->second.first + it->second.second)};
}

std::vector<std::uint8_t> TrueTypeFile::Glyph(std::uint16_t index) const {
  const auto head = Table("head");
  const auto loca = Table("loca");
  const auto glyf = Table("glyf");
  // The 16-bit field at byte 50 of head selects the loca format: 1 means 32-bit byte offsets, 0
  // means 16-bit offsets stored halved.
  const bool longOffsets = Be(head, 50, 2) == 1;
  const std::size_t start = longOffsets ? Be(loca, 4u * index, 4) : 2 * Be(loca, 2u * index, 2);
  // A glyph ends where the next one starts. The loca table has one entry more than there are
  // glyphs, so this also works for the last one. Equal offsets give an empty glyph, as for a
  // space.
  const std::size_t end =
      longOffsets ? Be(loca, 4u * index + 4, 4) : 2 * Be(loca, 2u * index + 2, 2);
  return {glyf.begin() + static_cast<std::ptrdiff_t>(start),
          glyf.begin() + static_cast<std::ptrdiff_t>(end)};
}

bool LoadTrueTypeFile(const std::string& path, TrueTypeFile& font) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  font.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const std::size_t count = Be(font.bytes, 4, 2);
  for (std::size_t i = 0; i < count; ++i) {
    // The directory follows a 12-byte header with 16 bytes per table: tag, checksum, offset,
    // length. Entry 2 starts at 44. The checksum is not read.
    const std::size_t entry = 12 + 16 * i;
    font.tables[std::string(font.bytes.begin() + static_cast<std::ptrdiff_t>(entry),
                            font.bytes.begin() + static_cast<std::ptrdiff_t>(entry + 4))] = {
        Be(font.bytes, entry + 8, 4), Be(font.bytes, entry + 12, 4)};
  }
  return true;
}

std::vector<std::uint8_t> TrueTypeHeader(const TrueTypeFile& font) {
  std::vector<std::uint8_t> header(72, 0);
  // The first two bytes are the descriptor's own length, 72, with the high byte left at 0.
  header[1] = 72;
  header[2] = 15;
  header[3] = 2;
  header[13] = 1;
  header[38] = 0;
  header[39] = 255;
  const auto head = font.Table("head");
  header[64] = head.at(18);  // unitsPerEm
  header[65] = head.at(19);
  header[70] = 1;
  // The GT segment: a directory starting with gdir, then the global tables.
  const char* tags[] = {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"};
  std::vector<std::string> present;
  // Tables the font lacks are left out, and the count and offsets below follow from those present.
  // Glyph outlines are not among them, as they travel in the character downloads.
  for (const char* tag : tags)
    if (font.tables.contains(tag)) present.push_back(tag);
  std::vector<std::uint8_t> gt;
  Put(gt, 0x00010000, 4);
  Put(gt, static_cast<std::uint32_t>(present.size() + 1), 2);
  Put(gt, 0, 6);
  // Table data starts after the 12-byte header and one 16-byte entry per table plus gdir: with all
  // seven tables, 12 + 16 * 8 = 140. Offsets count from the start of the segment's data, not of
  // the whole header.
  std::size_t offset = 12 + 16 * (present.size() + 1);
  gt.insert(gt.end(), {'g', 'd', 'i', 'r'});
  Put(gt, 0, 12);
  std::vector<std::uint8_t> data;
  for (const std::string& tag : present) {
    const auto table = font.Table(tag);
    gt.insert(gt.end(), tag.begin(), tag.end());
    Put(gt, 0, 4);
    Put(gt, static_cast<std::uint32_t>(offset + data.size()), 4);
    // The length is the table's real size; the padding added below is not part of it.
    Put(gt, static_cast<std::uint32_t>(table.size()), 4);
    data.insert(data.end(), table.begin(), table.end());
    // Pads to a multiple of four, so 5 bytes become 8 and the next table starts aligned.
    data.resize((data.size() + 3) / 4 * 4, 0);
  }
  gt.insert(gt.end(), data.begin(), data.end());
  header.insert(header.end(), {'G', 'T'});
  Put(header, static_cast<std::uint32_t>(gt.size()), 2);
  header.insert(header.end(), gt.begin(), gt.end());
  // The null segment, with a size of 0, closes the segment list.
  Put(header, 0xFFFF, 2);
  Put(header, 0, 2);
  header.push_back(0);
  unsigned sum = 0;
  // The sum leaves out the first 64 bytes. The checksum brings it to a multiple of 256: a sum of
  // 1000 leaves 232, so 24 is appended. A remainder of 0 gives 256, which the cast turns into 0.
  for (std::size_t i = 64; i < header.size(); ++i) sum += header[i];
  header.push_back(static_cast<std::uint8_t>(256 - sum % 256));
  return header;
}

std::vector<std::uint8_t> TrueTypeCharacter(std::uint16_t index,
                                            const std::vector<std::uint8_t>& glyph) {
  std::vector<std::uint8_t> out = {15, 0, 2, 15};
  // The size counts itself, the glyph index and the glyph data: 100 glyph bytes give 104. The
  // reserved byte and the checksum are not included.
  Put(out, static_cast<std::uint32_t>(glyph.size() + 4), 2);
  Put(out, index, 2);
  out.insert(out.end(), glyph.begin(), glyph.end());
  out.push_back(0);
  unsigned sum = 0;
  // Starts after the four descriptor bytes, so the size field is the first thing summed.
  for (std::size_t i = 4; i < out.size(); ++i) sum += out[i];
  out.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
  return out;
}

std::string InstalledFont(const std::string& name) {
  // The folders are tried in this order and the first hit wins.
  for (const char* folder : {"/usr/share/fonts/truetype/dejavu/",
                             "/usr/share/fonts/truetype/liberation/"}) {
    const std::string path = std::string(folder) + name;
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}
