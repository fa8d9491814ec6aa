// The raster row codes a printer of the family decompresses: PCL methods 1
// (run length), 2 (PackBits), 3 (delta row) and 9 (replacement delta row), the family's row record (methods 1028, 1030
// and the host-based "@G" data) and method 1027 word-delta blocks. Each
// decoder reads only the bytes it was given, never makes a row longer than
// the limit it was given, and says what was wrong when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// PackBits data into `row` (appended); false with `error` set when broken.
bool DecodePackBitsRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                       std::string& error);

// Method 1: pairs of a repeat count (copies less one) and a byte, appended to `row`.
bool DecodeRunLengthRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                        std::string& error);

// Method 3: `row` holds the seed on entry and the row on return; each command
// byte replaces 1 to 8 bytes (top 3 bits plus one) at an offset from the end of
// the last replacement (low 5 bits; 31 adds the bytes that follow while they are 255).
bool DecodeSeedDeltaRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                        std::string& error);

// Method 9: `row` holds the seed on entry and the row on return.
bool DecodeDeltaRow(std::span<const std::uint8_t> data, std::size_t maxBytes, std::vector<std::uint8_t>& row,
                    std::string& error);

// One row record from `data` at `at` (advanced past it) applied to `seed`,
// which is then the row: 0xFF blanks it, a count byte N is followed by N
// delta commands (N = 0 repeats the seed).
bool ApplyRowRecord(std::span<const std::uint8_t> data, std::size_t& at, std::size_t maxBytes,
                    std::vector<std::uint8_t>& seed, std::string& error);

// A method-1027 block: its window and rows (each 2 × words bytes, in page
// order from dot x).
struct WordBlock {
  std::size_t x = 0;      // left edge in dots, a multiple of 32
  std::size_t y = 0;      // page row of the first row
  std::size_t words = 0;  // words per row
  std::vector<std::vector<std::uint8_t>> rows;
};
bool DecodeWordBlock(std::span<const std::uint8_t> data, WordBlock& block, std::string& error);
