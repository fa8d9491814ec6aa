/*
 * Decodes printer streams back into pages of byte rows, so that tests can compare what would be
 * printed. DecodeFamilyPcl walks PCL escapes with raster methods 1027, 1028 and 1030;
 * DecodeHostBased walks records that start with '@'. Both read through a Reader and store rows
 * through a PageBuilder, whose seed row carries over from one row record to the next. The first
 * error is kept in the result and stops the walk, while the pages decoded up to then are still
 * returned.
 */
#include "support/family_decoder.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// A row longer than any printer line is a broken stream, not a page.
constexpr std::size_t LINE_LIMIT = 1 << 16;
// A method-1030 strip is 128 rows, counted from the top of the page.
constexpr std::size_t STRIP_ROWS = 128;
// Takes the place of a command count, so a record has at most 254 commands.
constexpr std::uint8_t BLANK_RECORD = 0xFF;

// Reads bytes of a stream with bounds checks; the first failure is kept.
struct Reader {
  // Copies of a Reader move independently but share the error string, so a failure in a copy is
  // seen by the outer loop.
  std::string_view data;
  std::size_t at = 0;
  std::string* error;

  // Returns false so that callers can fail and return in one statement. Later messages do not
  // replace the first, which is the one nearest the cause.
  bool Fail(const std::string& message) {
    if (error->empty()) *error = message + " at byte " + std::to_string(at);
    return false;
  }
  // Needs at <= data.size(), since the subtraction is unsigned. Comparing the remainder rather
  // than at + n keeps a huge n from wrapping round.
  bool Left(std::size_t n) const { return data.size() - at >= n; }
  std::optional<std::uint8_t> Byte() {
    if (!Left(1)) {
      Fail("stream ends early");
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(data[at++]);
  }
  // A delta-row extension: 0xFF bytes of 255 each, ended by a smaller byte.
  std::optional<std::size_t> Extension() {
    std::size_t value = 0;
    for (;;) {
      const auto byte = Byte();
      if (!byte) return std::nullopt;
      // 0xFF 0xFF 0x05 gives 255 + 255 + 5 = 515. A value that is an exact multiple of 255 needs a
      // closing 0x00.
      value += *byte;
      if (*byte != 0xFF) return value;
      if (value > LINE_LIMIT) {
        Fail("extension too long");
        return std::nullopt;
      }
    }
  }
};

void PutBytes(std::vector<std::uint8_t>& row, std::size_t column, const std::uint8_t* bytes, std::size_t n) {
  // The row only grows, and the gap before the column is filled with zeros. Bytes outside the
  // written range keep their value, which makes delta rows work.
  if (row.size() < column + n) row.resize(column + n, 0);
  std::copy(bytes, bytes + n, row.begin() + static_cast<std::ptrdiff_t>(column));
}

// One row record applied to `seed`; the seed is then the row.
bool ApplyRowRecord(Reader& in, std::vector<std::uint8_t>& seed) {
  // The number of commands that follow. Zero commands leave the seed as it is, so the previous row
  // is repeated.
  const auto count = in.Byte();
  if (!count) return false;
  if (*count == BLANK_RECORD) {
    // Clears the values but keeps the length, so the blank row becomes the seed of the next one.
    std::fill(seed.begin(), seed.end(), 0);
    return true;
  }
  std::size_t position = 0;
  for (unsigned c = 0; c < *count; ++c) {
    const auto command = in.Byte();
    if (!command) return false;
    // The top bit selects the layout: repeat has 2 offset bits and 5 count bits, literal 4 and 3.
    // 0xA3 is a repeat with offset 1 and count field 3, so 5 bytes; 0x0A is a literal with offset
    // 1 and count field 2, so 3 bytes.
    const bool repeat = (*command & 0x80) != 0;
    const unsigned offsetField = repeat ? (*command >> 5) & 3 : (*command >> 3) & 15;
    const unsigned countField = repeat ? *command & 31 : *command & 7;
    std::size_t offset = offsetField;
    // A field with all bits set is continued by an extension. The offset's extension comes before
    // the count's, and both come before the data, so this reading order is fixed.
    if (offsetField == (repeat ? 3u : 15u)) {
      const auto more = in.Extension();
      if (!more) return false;
      offset += *more;
    }
    // The field stores the count less its minimum, 2 for a repeat and 1 for a literal.
    std::size_t n = countField + (repeat ? 2 : 1);
    if (countField == (repeat ? 31u : 7u)) {
      const auto more = in.Extension();
      if (!more) return false;
      n += *more;
    }
    // Offsets count from the end of the previous command, not from the start of the row. The bytes
    // skipped keep the seed's values.
    position += offset;
    // Checked before the run is allocated or the row grows, so a broken count cannot ask for a
    // huge buffer.
    if (position + n > LINE_LIMIT) return in.Fail("row record past the printer line");
    if (repeat) {
      const auto value = in.Byte();
      if (!value) return false;
      const std::vector<std::uint8_t> run(n, *value);
      PutBytes(seed, position, run.data(), n);
    } else {
      if (!in.Left(n)) return in.Fail("literal past the end of the data");
      PutBytes(seed, position, reinterpret_cast<const std::uint8_t*>(in.data.data() + in.at), n);
      in.at += n;
    }
    position += n;
  }
  return true;
}

// The rows of a page and the printer's seed row while they are decoded.
struct PageBuilder {
  DecodedStream* out;
  std::vector<std::uint8_t> seed;
  std::size_t row = 0;  // the next row of the row-record methods

  // Creates the first page on demand. The reference is good only until EndPage adds another page,
  // so callers fetch it anew.
  DecodedPage& Page() {
    if (out->pages.empty()) out->pages.emplace_back();
    return out->pages.back();
  }
  void Put(std::size_t at, const std::vector<std::uint8_t>& bytes, std::size_t column = 0) {
    auto& rows = Page().rows;
    // Rows skipped over are left empty, and DecodedPage::Byte reads them as zeros.
    if (rows.size() <= at) rows.resize(at + 1);
    PutBytes(rows[at], column, bytes.data(), bytes.size());
  }
  void EndPage() {
    // Makes sure a page exists to be ended, so an end with nothing before it still counts as a
    // blank page. Each end also opens the next page, which leaves an empty last page when the
    // stream finishes with one.
    Page();
    out->pages.emplace_back();
    seed.clear();
    row = 0;
  }
  // The next row from a row record. At a strip start (method 1030) the
  // printer has forgotten its seed: the row must decode the same from an
  // empty one.
  bool Record(Reader& in, bool stripStart) {
    if (stripStart) {
      // The copy starts at the same byte, so the same record is decoded twice: once on zeros and
      // once on the real seed. If the seed holds 0x55 in a column the record does not touch, the
      // two rows differ and the stream is refused.
      Reader again = in;
      std::vector<std::uint8_t> empty(seed.size(), 0);
      if (!ApplyRowRecord(again, empty)) return false;
      if (!ApplyRowRecord(in, seed)) return false;
      empty.resize(seed.size(), 0);
      if (empty != seed) return in.Fail("row " + std::to_string(row) + " at a strip start uses the seed row");
    } else if (!ApplyRowRecord(in, seed)) {
      return false;
    }
    Put(row++, seed);
    return true;
  }
};

// A method-1030 block: 0x00, the row count, the records; never across a strip.
bool DecodeBlock1030(Reader& in, PageBuilder& page) {
  const auto zero = in.Byte();
  const auto count = in.Byte();
  if (!zero || !count) return false;
  if (*zero != 0 || *count == 0 || *count > STRIP_ROWS) return in.Fail("bad 1030 block header");
  const std::size_t first = page.row;
  // Compares the strips of the first and last row. From row 120, 8 rows end at 127 and pass, while
  // 9 rows would reach 128 and fail.
  if (first / STRIP_ROWS != (first + *count - 1) / STRIP_ROWS) return in.Fail("1030 block crosses a strip");
  for (unsigned r = 0; r < *count; ++r) {
    // True for row 0 as well as for 128, 256 and so on.
    if (!page.Record(in, page.row % STRIP_ROWS == 0)) return false;
  }
  page.out->blocks.push_back({1030, first, *count});
  return true;
}

std::size_t Word16(const std::uint8_t* at) { return static_cast<std::size_t>(at[0] << 8 | at[1]); }

// A method-1027 block: its 9-byte header and the word codes of its rows.
bool DecodeBlock1027(Reader& in, std::size_t length, PageBuilder& page) {
  if (length < 9) return in.Fail("1027 block shorter than its header");
  const auto* header = reinterpret_cast<const std::uint8_t*>(in.data.data() + in.at);
  const std::size_t codeLength = Word16(header);
  const std::size_t x = Word16(header + 2);
  const std::size_t y = Word16(header + 4);
  const std::size_t rows = header[6];
  const std::size_t words = Word16(header + 7);
  // The length field does not count its own two bytes.
  if (codeLength != length - 2) return in.Fail("1027 block length field disagrees");
  if (x % 32 != 0) return in.Fail("1027 window not on a 32-dot boundary");
  if (rows == 0 || words == 0) return in.Fail("empty 1027 block");
  const std::size_t end = in.at + length;
  in.at += 9;
  // The row above within this block. It starts empty for each block, so copy codes cannot reach
  // into an earlier one.
  std::vector<std::uint8_t> previous;
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::uint8_t> row;
    row.reserve(2 * words);
    while (row.size() < 2 * words) {
      // Two bytes are known to be left after this check, which makes it valid to dereference both
      // Byte results directly.
      if (in.at + 2 > end) return in.Fail("1027 codes end inside a row");
      const auto b0 = *in.Byte();
      const auto b1 = *in.Byte();
      const std::size_t have = row.size() / 2;
      std::size_t count;
      if (b0 < 0x80) {
        // Literal words with an 11-bit count: 0x01 0x20 means 16 + 2 = 18 words, so 36 bytes
        // follow. The low four bits of the second byte must be zero.
        count = static_cast<std::size_t>(b0) << 4 | b1 >> 4;
        if ((b1 & 0x0F) != 0 || count == 0) return in.Fail("bad 1027 literal");
        if (in.at + 2 * count > end) return in.Fail("1027 literal past the block");
        row.insert(row.end(), in.data.begin() + static_cast<std::ptrdiff_t>(in.at),
                   in.data.begin() + static_cast<std::ptrdiff_t>(in.at + 2 * count));
        in.at += 2 * count;
      } else if (b0 < 0xA0) {
        // One word repeated, with a 13-bit count: 0x81 0x04 means 260 times the word that follows.
        count = static_cast<std::size_t>(b0 & 0x1F) << 8 | b1;
        if (in.at + 2 > end) return in.Fail("1027 word fill past the block");
        const auto high = *in.Byte();
        const auto low = *in.Byte();
        for (std::size_t i = 0; i < count; ++i) row.insert(row.end(), {high, low});
      } else if (b0 < 0xC0) {
        // A nibble repeated, with no further data. 0xBE 0x10 has count 16 and nibble 0xF, giving
        // 32 bytes of 0xFF.
        count = static_cast<std::size_t>(b0 & 1) << 8 | b1;
        const auto nibble = static_cast<std::uint8_t>((b0 >> 1) & 0x0F);
        row.insert(row.end(), 2 * count, static_cast<std::uint8_t>(nibble << 4 | nibble));
      } else if (b0 < 0xE0) {
        // One byte repeated over up to 31 words, the byte being the second half of the code.
        count = b0 & 0x1F;
        row.insert(row.end(), 2 * count, b1);
      } else {
        count = static_cast<std::size_t>(b0 & 0x1F) << 8 | b1;
        if (r == 0) return in.Fail("1027 copy in a block's first row");
        // Copies the same columns from the row above. That row is exactly 2 * words bytes long, so
        // the start is inside it; the end is clamped, and a count that is too large is refused
        // just below.
        row.insert(row.end(), previous.begin() + static_cast<std::ptrdiff_t>(2 * have),
                   previous.begin() + static_cast<std::ptrdiff_t>(std::min(previous.size(), 2 * (have + count))));
      }
      // Checked after the insert, which a 13-bit count keeps below 16 KB. Together with the loop
      // condition it makes each finished row exactly `words` words long.
      if (count == 0 || have + count > words) return in.Fail("1027 code runs past the row");
    }
    // x is in dots and the column in bytes: x = 64 starts at byte 8. Only the block's own columns
    // are written, so blocks side by side build up the same rows.
    page.Put(y + r, row, x / 8);
    previous = std::move(row);
  }
  if (in.at != end) return in.Fail("1027 block has bytes after its rows");
  page.out->blocks.push_back({1027, y, rows, x, words});
  return true;
}

// Walks one PCL escape sequence after its ESC.
struct PclState {
  long method = -1;  // the compression method in force
  // Set while an escape sequence still has parameters after a 1028 row, so that all rows of one
  // sequence are counted in one block.
  bool inSequence = false;
};

bool DecodeRasterData(Reader& in, std::size_t length, bool last, PclState& state, PageBuilder& page) {
  if (!in.Left(length)) return in.Fail("raster data past the end of the stream");
  // Ends where this data ends, so a record cannot read on into the next escape. Keeping the start
  // of the stream makes positions in messages count from its beginning.
  Reader data{in.data.substr(0, in.at + length), in.at, in.error};
  bool ok = false;
  switch (state.method) {
    case 1028: {
      const std::size_t first = page.row;
      ok = page.Record(data, false);
      // The first row of a sequence opens a block with 0 rows, and each row then adds one.
      // ESC*b10w12W therefore yields one block of two rows.
      if (ok && !state.inSequence) page.out->blocks.push_back({1028, first, 0});
      if (ok) ++page.out->blocks.back().rows;
      state.inSequence = !last;
      break;
    }
    case 1030:
      ok = DecodeBlock1030(data, page);
      break;
    case 1027:
      ok = DecodeBlock1027(data, length, page);
      break;
    default:
      return in.Fail("raster data of method " + std::to_string(state.method));
  }
  // A row or block has to use up its data exactly; leftover bytes are an error.
  if (ok && data.at != in.at + length) ok = data.Fail("raster data longer than its row");
  in.at += length;
  return ok;
}

// The parameters of an escape sequence: a number and its letter each, data
// after "w" and "W" of the raster row group.
bool DecodeEscape(Reader& in, PclState& state, PageBuilder& page) {
  const auto first = in.Byte();
  if (!first) return false;
  if (*first < 0x21 || *first > 0x2F) return true;  // a two-character escape
  char group = 0;
  if (in.Left(1) && in.data[in.at] >= 0x60 && in.data[in.at] <= 0x7E) group = in.data[in.at++];
  for (;;) {
    long value = 0;
    bool negative = false;
    // A missing number counts as 0.
    if (in.Left(1) && (in.data[in.at] == '+' || in.data[in.at] == '-')) negative = in.data[in.at++] == '-';
    while (in.Left(1) && std::isdigit(static_cast<unsigned char>(in.data[in.at]))) {
      value = value * 10 + (in.data[in.at++] - '0');
      // Tested after each digit, so the value cannot overflow however many digits follow.
      if (value > 1 << 24) return in.Fail("number too large");
    }
    if (negative) value = -value;
    const auto letter = in.Byte();
    if (!letter) return false;
    // An upper-case letter ends the sequence; a lower-case one is followed by another parameter of
    // the same group. Both name the same command, hence the conversion below.
    const bool last = *letter >= 0x40 && *letter <= 0x5E;
    const char command = static_cast<char>(std::toupper(*letter));
    // Parameters of other groups are read and then ignored.
    if (*first == '*' && group == 'b') {
      if (command == 'M') state.method = value;
      if (command == 'W') {
        if (value < 0) return in.Fail("negative raster length");
        if (!DecodeRasterData(in, static_cast<std::size_t>(value), last, state, page)) return false;
      }
    }
    if (last) return true;
    if (*letter < 0x60 || *letter > 0x7E) return in.Fail("bad escape parameter");
  }
}

}  // namespace

// Anything outside the stored bytes reads as 0, so rows compare alike whether or not their
// trailing zeros were stored.
std::uint8_t DecodedPage::Byte(std::size_t row, std::size_t column) const {
  if (row >= rows.size() || column >= rows[row].size()) return 0;
  return rows[row][column];
}

std::vector<std::uint8_t> DecodedPage::Bytes(std::size_t row, std::size_t column, std::size_t width) const {
  std::vector<std::uint8_t> bytes(width);
  for (std::size_t i = 0; i < width; ++i) bytes[i] = Byte(row, column + i);
  return bytes;
}

// Row numbers in ascending order. Rows that are empty or hold only zeros are left out.
std::vector<std::size_t> DecodedPage::PrintedRows() const {
  std::vector<std::size_t> printed;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (std::any_of(rows[r].begin(), rows[r].end(), [](std::uint8_t b) { return b != 0; })) printed.push_back(r);
  }
  return printed;
}

DecodedStream DecodeFamilyPcl(std::string_view stream) {
  DecodedStream out;
  Reader in{stream, 0, &out.error};
  PageBuilder page{&out, {}};
  PclState state;
  // Bytes other than ESC and form feed are stepped over without effect.
  while (in.at < stream.size() && out.error.empty()) {
    const auto byte = static_cast<std::uint8_t>(stream[in.at++]);
    if (byte == 0x1B) {
      const auto before = state.method;
      if (!DecodeEscape(in, state, page)) break;
      // A new method starts the page's rows of the row-record methods.
      if (state.method != before && (state.method == 1028 || state.method == 1030)) page.row = 0;
    } else if (byte == 0x0C) {
      page.EndPage();
    }
  }
  // Even an empty stream yields one page, so callers can look at the first page without a check.
  page.Page();
  return out;
}

DecodedStream DecodeHostBased(std::string_view stream) {
  DecodedStream out;
  Reader in{stream, 0, &out.error};
  PageBuilder page{&out, {}};
  while (in.at < stream.size() && out.error.empty()) {
    const auto at = in.Byte();
    const auto letter = in.Byte();
    if (!at || !letter) break;
    if (*at != '@') {
      in.Fail("not a host-based record");
      break;
    }
    if (*letter == 'G') {
      if (!in.Left(3)) {
        in.Fail("record header ends early");
        break;
      }
      const auto* size = reinterpret_cast<const std::uint8_t*>(stream.data() + in.at);
      // A 24-bit big-endian length: 0x00 0x01 0x2C is 300 bytes.
      const std::size_t length = static_cast<std::size_t>(size[0]) << 16 | size[1] << 8 | size[2];
      in.at += 3;
      if (!in.Left(length)) {
        in.Fail("record past the end of the stream");
        break;
      }
      // One record holds as many rows as fit its length. The reader stops at the record's end, so
      // a row cannot continue in the next one.
      Reader data{stream.substr(0, in.at + length), in.at, &out.error};
      while (data.at < in.at + length && out.error.empty()) page.Record(data, false);
      in.at += length;
    } else if (*letter == 'R') {
      // The record has one byte after its letter, which is read and not used.
      if (!in.Byte()) break;
      // The rows of the warm-up are not part of the page.
      page.Page().rows.clear();
      // The next row goes to the top of the page again. The seed is not cleared, so it still
      // builds on the last row decoded.
      page.row = 0;
    } else if (*letter == 'F') {
      page.EndPage();
    } else {
      in.Fail(std::string("unknown host-based record @") + static_cast<char>(*letter));
    }
  }
  page.Page();
  return out;
}
