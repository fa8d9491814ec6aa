/*
 * Reads a PCL byte stream into commands, a cursor position and decompressed raster rows, and
 * paints such rows into a bitmap. DecodePcl runs a loop in which the scanner cuts out escape
 * sequences with their data and the player applies them to the raster state; both write into the
 * same PclDecoded. A read failure is thrown as DecodeError and caught in DecodePcl, so what was
 * decoded before it stays in the result. RenderRaster is a separate step and needs the options
 * used for decoding, since they say which way rows run.
 */
#include "support/pcl_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t FORM_FEED = 0x0C;
// Checked after each digit, this bound keeps value * 10 + 9 far inside 64 bits.
constexpr std::int64_t LARGEST_VALUE = 1'000'000'000'000;

// Commands whose value counts the data bytes that follow them.
constexpr std::array<std::string_view, 9> kDataCommands = {"*bW", "*cW", "*gW", "*mW", "*vW",
                                                           "(sW", ")sW", "(fW", "&pX"};

// Expects the key with its letter in upper case, as the scanner stores it. The data of a command
// not listed here would be scanned as text and escapes.
bool IsDataCommand(const std::string& key) {
  return std::find(kDataCommands.begin(), kDataCommands.end(), key) != kDataCommands.end();
}

// C++ division rounds towards zero, which would put -1 / 4 at 0. Here the remainder is not zero
// and the signs differ, so the answer is -1; an exact -8 / 4 stays -2.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The failure of a read: what went wrong and where.
struct DecodeError {
  std::string message;
  std::size_t offset;
};

// Splits the stream into escape sequences and text and hands each command,
// with its data, to the player.
class Scanner {
 public:
  explicit Scanner(std::span<const std::uint8_t> stream) : stream_(stream) {}

  bool AtEnd() const { return at_ >= stream_.size(); }
  std::size_t Offset() const { return at_; }

  // Text up to the next escape: form feeds and other bytes counted.
  void SkipText(PclDecoded& out) {
    // Only bytes outside commands come through here: a 0x0C inside raster data is consumed by
    // ReadEscape and does not count as a form feed.
    while (!AtEnd() && stream_[at_] != ESCAPE) {
      if (stream_[at_] == FORM_FEED) {
        ++out.formFeeds;
      } else {
        ++out.textBytes;
      }
      ++at_;
    }
  }

  // One escape sequence, each of its parts passed to `play` with its data.
  template <class Play>
  void ReadEscape(Play&& play) {
    // The caller must have stopped on an escape byte; it is stepped over without a check.
    const std::size_t start = at_++;
    if (AtEnd()) throw DecodeError{"escape at the end of the stream", start};
    const std::uint8_t first = stream_[at_];
    if (first >= 0x30 && first <= 0x7E) {
      // A two-character escape such as Esc E.
      ++at_;
      PclCommand command;
      command.letter = static_cast<char>(first);
      command.offset = start;
      play(command, std::span<const std::uint8_t>{});
      return;
    }
    if (first < 0x21 || first > 0x2F) throw DecodeError{"bad escape sequence", start};
    ++at_;
    char group = 0;
    // The group is optional. In Esc%-12345X the byte after '%' is '-', so the group stays 0 and
    // the key becomes "%X".
    if (!AtEnd() && stream_[at_] >= 0x60 && stream_[at_] <= 0x7E) group = static_cast<char>(stream_[at_++]);
    for (bool more = true; more;) {
      PclCommand command;
      command.parameter = static_cast<char>(first);
      command.group = group;
      command.offset = start;
      ReadValue(command);
      if (AtEnd()) throw DecodeError{"escape sequence without its letter", start};
      const std::uint8_t letter = stream_[at_++];
      // A lower-case letter ends one part and keeps the sequence open: 'x' (0x78) is stored as 'X'
      // (0x58) and the loop reads the next value under the same parameter and group. An upper-case
      // letter ends the sequence.
      if (letter >= 0x60 && letter <= 0x7E) {
        command.letter = static_cast<char>(letter - 0x20);
      } else if (letter >= 0x40 && letter <= 0x5E) {
        command.letter = static_cast<char>(letter);
        more = false;
      } else {
        throw DecodeError{"bad character in an escape sequence", at_ - 1};
      }
      std::span<const std::uint8_t> data;
      if (IsDataCommand(command.Key())) {
        // A data length must be written without a sign, so "+5" is refused too.
        if (command.value < 0 || command.signedValue) throw DecodeError{"negative data length", start};
        const auto size = static_cast<std::size_t>(command.value);
        // Comparing with the bytes left, rather than adding `size` to `at_`, avoids any overflow.
        if (size > stream_.size() - at_) throw DecodeError{"data runs past the end of the stream", start};
        data = stream_.subspan(at_, size);
        command.dataSize = size;
        at_ += size;
      }
      // Parts are played as they are read, so the earlier parts of a combined sequence have taken
      // effect even if a later part fails.
      play(command, data);
    }
  }

 private:
  // An optional sign, digits and an optional fraction (which is dropped).
  void ReadValue(PclCommand& command) {
    // Without any digits the value is 0 and hasValue stays false, so Esc*rA and Esc*r0A differ
    // only in that flag.
    bool negative = false;
    if (!AtEnd() && (stream_[at_] == '+' || stream_[at_] == '-')) {
      negative = stream_[at_] == '-';
      command.signedValue = true;
      command.hasValue = true;
      ++at_;
    }
    std::int64_t value = 0;
    while (!AtEnd() && stream_[at_] >= '0' && stream_[at_] <= '9') {
      value = value * 10 + (stream_[at_++] - '0');
      if (value > LARGEST_VALUE) throw DecodeError{"number too large", at_};
      command.hasValue = true;
    }
    if (!AtEnd() && stream_[at_] == '.') {
      ++at_;
      while (!AtEnd() && stream_[at_] >= '0' && stream_[at_] <= '9') ++at_;
      command.hasValue = true;
    }
    // The sign is applied after the fraction is dropped, so -2.7 gives -2.
    command.value = negative ? -value : value;
  }

  std::span<const std::uint8_t> stream_;
  std::size_t at_ = 0;
};

// Bytes of a compressed row, read with bounds checks.
class RowData {
 public:
  RowData(std::span<const std::uint8_t> data, std::size_t offset) : data_(data), offset_(offset) {}
  bool AtEnd() const { return at_ >= data_.size(); }
  std::uint8_t Next() {
    // The offset reported is that of the whole transfer command, not of the byte within the row.
    if (AtEnd()) throw DecodeError{"row data ends inside a command", offset_};
    return data_[at_++];
  }
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (count > data_.size() - at_) throw DecodeError{"row data ends inside a command", offset_};
    const auto bytes = data_.subspan(at_, count);
    at_ += count;
    return bytes;
  }
  // A delta-row extension: bytes added up while they are 255.
  std::size_t Extension() {
    std::size_t sum = 0;
    // The starting 255 only gets the loop going and is not added. Bytes 255, 255, 10 give 520, and
    // an exact 255 is written as 255, 0.
    for (std::uint8_t byte = 255; byte == 255;) sum += byte = Next();
    return sum;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t offset_;
  std::size_t at_ = 0;
};

// The printer's raster state: the cursor, raster graphics on or off, the
// compression method and the seed row.
class RasterPlayer {
 public:
  RasterPlayer(const PclRasterOptions& options, PclDecoded& out) : options_(options), out_(out) {}

  void Play(const PclCommand& command, std::span<const std::uint8_t> data) {
    // Recorded before it is handled, so a command whose handler throws is still listed, as are
    // commands with no handler.
    out_.commands.push_back(command);
    const std::string key = command.Key();
    for (const Handler& handler : kHandlers) {
      if (key == handler.key) (this->*handler.run)(command, data);
    }
  }

 private:
  using Run = void (RasterPlayer::*)(const PclCommand&, std::span<const std::uint8_t>);
  struct Handler {
    std::string_view key;
    Run run;
  };
  static const std::array<Handler, 8> kHandlers;

  static void Move(std::int64_t& position, const PclCommand& command) {
    // From position 100, "-30" moves to 70, while a plain "30" moves to 30.
    position = command.signedValue ? position + command.value : command.value;
  }
  void MoveX(const PclCommand& command, std::span<const std::uint8_t>) { Move(out_.cursorX, command); }
  void MoveY(const PclCommand& command, std::span<const std::uint8_t>) { Move(out_.cursorY, command); }

  void StartRaster(const PclCommand& command, std::span<const std::uint8_t>) {
    if (started_) return;  // the printer ignores a start inside raster graphics
    Start(command.value == 1);
  }
  void Start(bool atCursor) {
    started_ = true;
    // The margin is fixed when raster graphics start; later cursor moves across the rows do not
    // shift it. For rows advancing left it lies on the Y axis.
    margin_ = atCursor ? (options_.rowsAdvanceLeft ? out_.cursorY : out_.cursorX) : 0;
    seed_.clear();
  }
  void EndRaster(const PclCommand& command, std::span<const std::uint8_t>) {
    started_ = false;
    seed_.clear();
    // Both end commands come here, but only Esc*rC returns to method 0; after Esc*rB the method
    // carries over to the next raster.
    if (command.letter == 'C') method_ = 0;
  }
  void SetMethod(const PclCommand& command, std::span<const std::uint8_t>) {
    // Refusing other methods here is what lets the default case in TransferRow mean method 9.
    if (command.value != 0 && command.value != 2 && command.value != 9) {
      throw DecodeError{"unsupported compression method " + std::to_string(command.value), command.offset};
    }
    method_ = static_cast<int>(command.value);
  }
  // Esc*b#Y: moves by rows and clears the seed row.
  void SkipRows(const PclCommand& command, std::span<const std::uint8_t>) {
    Advance(command.value);
    seed_.clear();
  }
  // Takes the direction from the options: with unitsPerRow 4, three rows add 12 to Y, or subtract
  // 12 from X when rows advance left. A negative count moves back.
  void Advance(std::int64_t rows) {
    (options_.rowsAdvanceLeft ? out_.cursorX : out_.cursorY) +=
        (options_.rowsAdvanceLeft ? -rows : rows) * options_.unitsPerRow;
  }

  void TransferRow(const PclCommand& command, std::span<const std::uint8_t> data) {
    // A row sent outside raster graphics starts them with the margin at 0, not at the cursor.
    if (!started_) Start(false);
    RowData input(data, command.offset);
    std::vector<std::uint8_t> row;
    switch (method_) {
      case 0:
        Append(row, data, command.offset);
        break;
      case 2:
        DecodePackBits(input, row, command.offset);
        break;
      default:
        DecodeDeltaRow(input, row, command.offset);
        break;
    }
    // The seed is kept for each method, so a method 9 row can build on a row sent with 0 or 2. It
    // has to be copied before `row` is moved away below.
    seed_ = row;
    PclRasterRow placed;
    placed.x = options_.rowsAdvanceLeft ? out_.cursorX : margin_;
    placed.y = options_.rowsAdvanceLeft ? margin_ : out_.cursorY;
    placed.method = method_;
    placed.bytes = std::move(row);
    out_.rows.push_back(std::move(placed));
    // The cursor advances after the row is placed, so the row keeps the position it was sent at.
    Advance(1);
  }

  void Reserve(std::vector<std::uint8_t>& row, std::size_t size, std::size_t offset) const {
    if (size > options_.maxRowBytes) throw DecodeError{"row longer than the raster width", offset};
    // Rows only grow, with zero bytes; a delta row that changes just its beginning thus keeps the
    // rest of the seed.
    if (row.size() < size) row.resize(size, 0);
  }
  void Append(std::vector<std::uint8_t>& row, std::span<const std::uint8_t> bytes, std::size_t offset) const {
    const std::size_t at = row.size();
    Reserve(row, at + bytes.size(), offset);
    std::copy(bytes.begin(), bytes.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void DecodePackBits(RowData& input, std::vector<std::uint8_t>& row, std::size_t offset) const {
    while (!input.AtEnd()) {
      // A control of 0 to 127 copies that many bytes plus one; -1 to -127 repeats the next byte 1
      // - control times, so 0xFE (-2) gives three copies. -128 does nothing.
      const auto control = static_cast<std::int8_t>(input.Next());
      if (control >= 0) {
        Append(row, input.Take(static_cast<std::size_t>(control) + 1), offset);
      } else if (control != -128) {
        const std::uint8_t value = input.Next();
        const std::size_t at = row.size();
        Reserve(row, at + static_cast<std::size_t>(1 - control), offset);
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(at), row.end(), value);
      }
    }
  }

  // Literal and repeat commands replacing bytes of the seed row.
  void DecodeDeltaRow(RowData& input, std::vector<std::uint8_t>& row, std::size_t offset) const {
    // Starting from the seed means a transfer without data repeats the previous row.
    row = seed_;
    std::size_t at = 0;
    while (!input.AtEnd()) {
      const std::uint8_t code = input.Next();
      const bool repeat = (code & 0x80) != 0;
      // Literal 0x0A has offset field 1 and count field 2: skip 1 byte, replace 3. Repeat 0xA3 has
      // offset field 1 and count field 3: skip 1, fill 5.
      const std::size_t offsetField = repeat ? (code >> 5) & 3 : (code >> 3) & 15;
      const std::size_t countField = repeat ? code & 31 : code & 7;
      std::size_t skip = offsetField;
      // A field at its maximum is continued in extension bytes, the offset's before the count's
      // and both before the data. Literal 0x7F followed by 2 and 0 skips 17 bytes and replaces 8.
      if (offsetField == (repeat ? 3u : 15u)) skip += input.Extension();
      std::size_t count = countField + (repeat ? 2 : 1);
      if (countField == (repeat ? 31u : 7u)) count += input.Extension();
      at += skip;
      // Testing `at` first keeps the subtraction from wrapping below zero.
      if (at > options_.maxRowBytes || count > options_.maxRowBytes - at) {
        throw DecodeError{"row longer than the raster width", offset};
      }
      Reserve(row, at + count, offset);
      if (repeat) {
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(at), count, input.Next());
      } else {
        const auto bytes = input.Take(count);
        std::copy(bytes.begin(), bytes.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
      }
      // The next offset counts from the byte after the last one replaced.
      at += count;
    }
  }

  const PclRasterOptions& options_;
  PclDecoded& out_;
  bool started_ = false;
  int method_ = 0;
  std::int64_t margin_ = 0;
  std::vector<std::uint8_t> seed_;
};

// Keys are matched in full and must use the upper-case letter that Key gives. A handler that needs
// data also needs its key in kDataCommands, or it receives an empty span.
const std::array<RasterPlayer::Handler, 8> RasterPlayer::kHandlers = {{
    {"*pX", &RasterPlayer::MoveX},
    {"*pY", &RasterPlayer::MoveY},
    {"*rA", &RasterPlayer::StartRaster},
    {"*rB", &RasterPlayer::EndRaster},
    {"*rC", &RasterPlayer::EndRaster},
    {"*bM", &RasterPlayer::SetMethod},
    {"*bW", &RasterPlayer::TransferRow},
    {"*bY", &RasterPlayer::SkipRows},
}};

}  // namespace

std::string PclCommand::Key() const {
  std::string key;
  if (parameter != 0) key += parameter;
  if (group != 0) key += group;
  key += letter;
  return key;
}

std::vector<PclCommand> PclDecoded::Find(const std::string& key) const {
  std::vector<PclCommand> found;
  for (const PclCommand& command : commands) {
    if (command.Key() == key) found.push_back(command);
  }
  return found;
}

PclDecoded DecodePcl(std::span<const std::uint8_t> stream, const PclRasterOptions& options) {
  PclDecoded out;
  Scanner scanner(stream);
  RasterPlayer player(options, out);
  try {
    while (!scanner.AtEnd()) {
      scanner.SkipText(out);
      // SkipText stops at an escape or at the end; ReadEscape may only run in the first case.
      if (scanner.AtEnd()) break;
      scanner.ReadEscape(
          [&](const PclCommand& command, std::span<const std::uint8_t> data) { player.Play(command, data); });
    }
  } catch (const DecodeError& error) {
    out.error = error.message;
    out.errorOffset = error.offset;
  }
  return out;
}

PclDecoded DecodePcl(const std::string& stream, const PclRasterOptions& options) {
  return DecodePcl(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), options);
}

bool PclPage::Black(std::int64_t x, std::int64_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  // With width 10 a row takes 2 bytes, so dot (9, 3) is in byte 3 * 2 + 1 = 7, at bit 6, since the
  // leftmost dot is the highest bit.
  const std::size_t index = static_cast<std::size_t>(y * ((width + 7) / 8) + x / 8);
  return (bits[index] >> (7 - x % 8) & 1) != 0;
}

PclPage RenderRaster(const PclDecoded& decoded, const PclRasterOptions& options, std::int64_t width,
                     std::int64_t height) {
  PclPage page;
  page.width = width;
  page.height = height;
  const std::int64_t rowBytes = (width + 7) / 8;
  page.bits.assign(static_cast<std::size_t>(rowBytes * height), 0);
  const std::int64_t unit = options.unitsPerRow;
  for (const PclRasterRow& row : decoded.rows) {
    // With 4 units per row, X 100 covers column 24 when rows advance left. Flooring matters for
    // negative positions: X -1 gives column -1 for downward rows and is clipped, where plain
    // division would put it in column 0.
    const std::int64_t originX = options.rowsAdvanceLeft ? FloorDivide(row.x, unit) - 1 : FloorDivide(row.x, unit);
    const std::int64_t originY = FloorDivide(row.y, unit);
    for (std::size_t i = 0; i < row.bytes.size() * 8; ++i) {
      // White dots are passed over before the bounds test, so padding beyond the page edge does
      // not count as clipped.
      if ((row.bytes[i / 8] >> (7 - i % 8) & 1) == 0) continue;
      const auto along = static_cast<std::int64_t>(i);
      const std::int64_t x = options.rowsAdvanceLeft ? originX : originX + along;
      const std::int64_t y = options.rowsAdvanceLeft ? originY + along : originY;
      if (x < 0 || y < 0 || x >= width || y >= height) {
        ++page.clipped;
        continue;
      }
      // Dots are only ever added, so where rows overlap a later white dot does not erase a black
      // one.
      page.bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return page;
}
