/*
 * Checksums a buffer byte by byte into 16 bits, and fills the remainder table at compile time.
 */
#include "modeldesc/checksum.h"

namespace {
// Remainder of each top byte under the polynomial 0x1021, most significant bit first.
constexpr std::array<std::uint16_t, 256> BuildChecksumTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned top = 0; top < 256; ++top) {
    unsigned remainder = top << 8;
    for (int bit = 0; bit < 8; ++bit) {
      remainder = (remainder & 0x8000u) != 0 ? (remainder << 1) ^ 0x1021u : remainder << 1;
    }
    // The cast drops bits shifted past bit 15: top 1 reaches 0x8000 after seven shifts, then
    // 0x11021, stored as 0x1021.
    table[top] = static_cast<std::uint16_t>(remainder);
  }
  return table;
}
}  // namespace

constinit const std::array<std::uint16_t, 256> MODEL_CHECKSUM_TABLE = BuildChecksumTable();

std::uint16_t ModelChecksum(const std::uint8_t* bytes, std::size_t size) {
  // With size 0 this is the result, and bytes is not read.
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < size; ++i) checksum = UpdateModelChecksum(checksum, bytes[i]);
  return checksum;
}
