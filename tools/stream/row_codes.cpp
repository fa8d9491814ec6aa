/*
 * Unpacks compressed raster rows: PackBits, run-length pairs, two delta formats that edit a seed
 * row in place, and 1027 blocks of 16-bit words. Input is read through a bounds-checked cursor or
 * after an explicit length check, and a failure returns false with a message. The delta decoders
 * need the previous row in `row` or `seed` on entry, while PackBits and run-length append to what
 * is there. A failed decode can leave its output partly changed, so callers should use the result
 * only on true.
 */
#include "stream/row_codes.h"

#include <algorithm>
#include <optional>

namespace {

// As a record's count byte this means a blank row, which leaves 0 to 254 as real command counts.
constexpr std::uint8_t BLANK_RECORD = 0xFF;
// Two bytes each for length, x and y, one for the row count and two for the words per row.
constexpr std::size_t WORD_BLOCK_HEADER = 9;

// Bytes of compressed data, read with bounds checks.
class CodeReader {
 public:
  CodeReader(std::span<const std::uint8_t> data, std::size_t at) : data_(data), at_(at) {}
  bool AtEnd() const { return at_ >= data_.size(); }
  std::size_t At() const { return at_; }
  // Needs at_ no greater than the size, or the unsigned subtraction wraps; Next and Take keep to
  // that once it holds.
  std::size_t Left() const { return data_.size() - at_; }
  std::optional<std::uint8_t> Next() {
    if (AtEnd()) return std::nullopt;
    return data_[at_++];
  }
  std::optional<std::span<const std::uint8_t>> Take(std::size_t count) {
    // Comparing with what is left avoids an overflow in at_ + count, and a failed take consumes
    // nothing.
    if (count > Left()) return std::nullopt;
    const auto bytes = data_.subspan(at_, count);
    at_ += count;
    return bytes;
  }
  // A delta-command extension: bytes added up while they are 255; capped so
  // that a run of 0xFF bytes cannot count past any row.
  std::optional<std::size_t> Extension(std::size_t cap) {
    std::size_t sum = 0;
    for (;;) {
      const auto byte = Next();
      if (!byte) return std::nullopt;
      sum += *byte;
      // Any byte below 255 ends the number, even 0: 255, 255, 3 gives 513, and exactly 255 is
      // written as 255, 0.
      if (*byte != 255) return sum;
      // Stopping early is harmless because a sum above the cap, which callers set to the row
      // limit, makes the command fail in its later checks.
      if (sum > cap) return sum;
    }
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_;
};

// Grows `row` to hold `n` bytes at `position`, within the row limit.
bool MakeRoom(std::vector<std::uint8_t>& row, std::size_t position, std::size_t n, std::size_t maxBytes,
              std::string& error) {
  // Position is tested first so that the subtraction cannot wrap.
  if (position > maxBytes || n > maxBytes - position) {
    error = "delta command reaches byte " + std::to_string(position + n) + ", past the row limit of " +
            std::to_string(maxBytes);
    return false;
  }
  // Only grows, filling with zeros; bytes past the edited range keep their seed values.
  if (row.size() < position + n) row.resize(position + n, 0);
  return true;
}

// Delta commands (the method 9 format) applied to `row`: `count` of them, or
// all up to the end of the data.
bool ApplyDeltaCommands(CodeReader& in, std::optional<std::size_t> count, std::size_t maxBytes,
                        std::vector<std::uint8_t>& row, std::string& error) {
  // Offsets count from the end of the previous command, not from the start of the row.
  std::size_t position = 0;
  for (std::size_t done = 0; count ? done < *count : !in.AtEnd(); ++done) {
    const auto code = in.Next();
    if (!code) {
      error = "delta command expected, the data ends";
      return false;
    }
    // The high bit picks the layout: a repeat has 2 offset bits and 5 count bits, a literal 4 and
    // 3. 0x0A skips 1 byte and copies 3 literal bytes; 0xA4 skips 1 and repeats the next byte 6
    // times.
    const bool repeat = (*code & 0x80) != 0;
    const std::size_t offsetField = repeat ? (*code >> 5) & 3 : (*code >> 3) & 15;
    const std::size_t countField = repeat ? *code & 31 : *code & 7;
    std::size_t skip = offsetField;
    // A field with all its bits set continues in extension bytes. The offset's extension comes
    // before the count's, and both before the data, so the reading order is fixed.
    if (offsetField == (repeat ? 3u : 15u)) {
      const auto more = in.Extension(maxBytes);
      if (!more) {
        error = "offset extension expected, the data ends";
        return false;
      }
      skip += *more;
    }
    // Counts are stored less their minimum, 2 for a repeat and 1 for a literal. A literal count
    // field of 7 with an extension byte of 0 therefore means 8 bytes.
    std::size_t n = countField + (repeat ? 2 : 1);
    if (countField == (repeat ? 31u : 7u)) {
      const auto more = in.Extension(maxBytes);
      if (!more) {
        error = "count extension expected, the data ends";
        return false;
      }
      n += *more;
    }
    position += skip;
    // Must precede taking the iterator below, because growing the row can move its storage.
    if (!MakeRoom(row, position, n, maxBytes, error)) return false;
    const auto at = row.begin() + static_cast<std::ptrdiff_t>(position);
    if (repeat) {
      const auto value = in.Next();
      if (!value) {
        error = "repeated byte expected, the data ends";
        return false;
      }
      std::fill_n(at, n, *value);
    } else {
      const auto bytes = in.Take(n);
      if (!bytes) {
        error = "literal of " + std::to_string(n) + " bytes expected, " + std::to_string(in.Left()) + " left";
        return false;
      }
      std::copy(bytes->begin(), bytes->end(), at);
    }
    position += n;
  }
  return true;
}

// High byte first: 0x01, 0x2C is 300. The caller must make sure that both bytes exist.
std::size_t Word16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
}

// One row of a 1027 block: codes until it holds `words` words.
bool DecodeWordRow(CodeReader& in, std::size_t words, const std::vector<std::uint8_t>* previous,
                   std::vector<std::uint8_t>& row, std::string& error) {
  // `row` must come in empty. Codes hold two bytes each, and the top bits of the first choose
  // among literal, word fill, nibble fill, byte fill and copy from the row above.
  while (row.size() < 2 * words) {
    const auto b0 = in.Next();
    const auto b1 = in.Next();
    if (!b0 || !b1) {
      error = "1027 code expected, the block ends inside a row";
      return false;
    }
    const std::size_t have = row.size() / 2;
    std::size_t count = 0;
    if (*b0 < 0x80) {
      // An 11-bit count spread over both bytes: 0x01, 0x20 is 16 + 2 = 18 words, so 36 literal
      // bytes follow.
      count = static_cast<std::size_t>(*b0) << 4 | *b1 >> 4;
      if ((*b1 & 0x0F) != 0) {
        error = "1027 literal count with a non-zero low nibble";
        return false;
      }
    } else if (*b0 < 0xA0) {
      count = static_cast<std::size_t>(*b0 & 0x1F) << 8 | *b1;
    } else if (*b0 < 0xC0) {
      // Bit 0 is the count's ninth bit and bits 1 to 4 hold the nibble: 0xBE, 0x05 fills 5 words,
      // 10 bytes, with 0xFF.
      count = static_cast<std::size_t>(*b0 & 1) << 8 | *b1;
    } else if (*b0 < 0xE0) {
      // Here the second byte is the fill value, not part of the count: 0xC3, 0x55 writes six bytes
      // of 0x55.
      count = *b0 & 0x1F;
    } else {
      count = static_cast<std::size_t>(*b0 & 0x1F) << 8 | *b1;
    }
    // A zero count would make no progress, and a code may not cross the row's end, so a finished
    // row holds exactly `words` words.
    if (count == 0 || have + count > words) {
      error = "1027 code of " + std::to_string(count) + " words where " + std::to_string(words - have) + " are left in the row";
      return false;
    }
    if (*b0 < 0x80) {
      const auto bytes = in.Take(2 * count);
      if (!bytes) {
        error = "1027 literal runs past the block";
        return false;
      }
      row.insert(row.end(), bytes->begin(), bytes->end());
    } else if (*b0 < 0xA0) {
      const auto high = in.Next();
      const auto low = in.Next();
      if (!high || !low) {
        error = "1027 word fill runs past the block";
        return false;
      }
      for (std::size_t i = 0; i < count; ++i) row.insert(row.end(), {*high, *low});
    } else if (*b0 < 0xC0) {
      const auto nibble = static_cast<std::uint8_t>((*b0 >> 1) & 0x0F);
      row.insert(row.end(), 2 * count, static_cast<std::uint8_t>(nibble << 4 | nibble));
    } else if (*b0 < 0xE0) {
      row.insert(row.end(), 2 * count, *b1);
    } else {
      if (previous == nullptr) {
        error = "1027 copy code in the first row of a block";
        return false;
      }
      // Copies the same columns from the row above. That row is complete, so the check on `count`
      // also keeps this range inside it.
      row.insert(row.end(), previous->begin() + static_cast<std::ptrdiff_t>(2 * have),
                 previous->begin() + static_cast<std::ptrdiff_t>(2 * (have + count)));
    }
  }
  return true;
}

}  // namespace

bool DecodePackBitsRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                       std::string& error) {
  CodeReader in(data, 0);
  while (!in.AtEnd()) {
    // Read as signed: 2 means 3 literal bytes follow, 0xFE is -2 and repeats the next byte 3
    // times, and -128 does nothing.
    const auto control = static_cast<std::int8_t>(*in.Next());
    if (control == -128) continue;
    const std::size_t n = control >= 0 ? static_cast<std::size_t>(control) + 1 : static_cast<std::size_t>(1 - control);
    // The std::min keeps the subtraction from wrapping when `row` already exceeds the limit on
    // entry.
    if (n > maxBytes - std::min(maxBytes, row.size())) {
      error = "PackBits row longer than the row limit of " + std::to_string(maxBytes);
      return false;
    }
    if (control >= 0) {
      const auto bytes = in.Take(n);
      if (!bytes) {
        error = "PackBits literal of " + std::to_string(n) + " bytes, " + std::to_string(in.Left()) + " left";
        return false;
      }
      row.insert(row.end(), bytes->begin(), bytes->end());
    } else {
      const auto value = in.Next();
      if (!value) {
        error = "PackBits repeated byte expected, the data ends";
        return false;
      }
      row.insert(row.end(), n, *value);
    }
  }
  return true;
}

bool DecodeRunLengthRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                        std::string& error) {
  if (data.size() % 2 != 0) {
    error = "run-length data of " + std::to_string(data.size()) + " bytes; expected pairs of a count and a byte";
    return false;
  }
  for (std::size_t at = 0; at < data.size(); at += 2) {
    // The count byte is one less than the run, so 0 writes one byte and 255 writes 256.
    const std::size_t n = data[at] + 1u;
    if (n > maxBytes - std::min(maxBytes, row.size())) {
      error = "run-length row longer than the row limit of " + std::to_string(maxBytes);
      return false;
    }
    row.insert(row.end(), n, data[at + 1]);
  }
  return true;
}

bool DecodeSeedDeltaRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                        std::string& error) {
  CodeReader in(data, 0);
  std::size_t position = 0;
  while (!in.AtEnd()) {
    const std::uint8_t code = *in.Next();
    // The top three bits give 1 to 8 replacement bytes, the low five the offset. 0x45 skips 5 and
    // replaces 3, so from the row's start it changes bytes 5 to 7 and leaves the position at 8.
    const std::size_t n = (code >> 5) + 1u;
    std::size_t skip = code & 31;
    if (skip == 31) {
      const auto more = in.Extension(maxBytes);
      if (!more) {
        error = "delta offset extension expected, the data ends";
        return false;
      }
      skip += *more;
    }
    position += skip;
    const auto bytes = in.Take(n);
    if (!bytes) {
      error = "delta replacement of " + std::to_string(n) + " bytes expected, " + std::to_string(in.Left()) + " left";
      return false;
    }
    if (!MakeRoom(row, position, n, maxBytes, error)) return false;
    std::copy(bytes->begin(), bytes->end(), row.begin() + static_cast<std::ptrdiff_t>(position));
    position += n;
  }
  return true;
}

bool DecodeDeltaRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                    std::string& error) {
  CodeReader in(data, 0);
  // Without a count, commands run to the end of the data; empty data leaves the row equal to its
  // seed.
  return ApplyDeltaCommands(in, std::nullopt, maxBytes, row, error);
}

// Decodes one record of a sequence. `at` moves past it only on success, while `seed` may already
// be partly edited on failure.
bool ApplyRowRecord(std::span<const std::uint8_t> data, std::size_t& at, std::size_t maxBytes,
                    std::vector<std::uint8_t>& seed, std::string& error) {
  CodeReader in(data, at);
  const auto count = in.Next();
  if (!count) {
    error = "row record expected, the data ends";
    return false;
  }
  if (*count == BLANK_RECORD) {
    // Clears the bytes but keeps the length. A count of 0, by contrast, takes the other branch and
    // repeats the seed row unchanged.
    std::fill(seed.begin(), seed.end(), 0);
  } else if (!ApplyDeltaCommands(in, *count, maxBytes, seed, error)) {
    return false;
  }
  at = in.At();
  return true;
}

bool DecodeWordBlock(std::span<const std::uint8_t> data, WordBlock& block, std::string& error) {
  if (data.size() < WORD_BLOCK_HEADER) {
    error = "1027 block of " + std::to_string(data.size()) + " bytes, shorter than its 9-byte header";
    return false;
  }
  const std::size_t codeLength = Word16(data, 0);
  block.x = Word16(data, 2);
  block.y = Word16(data, 4);
  const std::size_t rows = data[6];
  block.words = Word16(data, 7);
  // The length field does not count its own two bytes. The block's position and width are already
  // stored by now, so they change even when a check fails.
  if (codeLength != data.size() - 2) {
    error = "1027 length field " + std::to_string(codeLength) + ", the block holds " + std::to_string(data.size() - 2);
    return false;
  }
  if (block.x % 32 != 0) {
    error = "1027 window at dot " + std::to_string(block.x) + ", not on a 32-dot boundary";
    return false;
  }
  if (rows == 0 || block.words == 0) {
    error = "1027 block without rows or words";
    return false;
  }
  CodeReader in(data, WORD_BLOCK_HEADER);
  block.rows.clear();
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::uint8_t> row;
    row.reserve(2 * block.words);
    // The pointer to the row above is taken afresh each time because push_back may move the rows;
    // it stays valid here since the new row is added only after decoding.
    if (!DecodeWordRow(in, block.words, r == 0 ? nullptr : &block.rows.back(), row, error)) return false;
    block.rows.push_back(std::move(row));
  }
  // The rows must use up the codes exactly; leftover bytes reject the block, though its decoded
  // rows remain in it.
  if (!in.AtEnd()) {
    error = "1027 block has " + std::to_string(in.Left()) + " bytes after its rows";
    return false;
  }
  return true;
}
