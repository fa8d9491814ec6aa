// The 16-bit checksum of a model description file: CRC-16 with polynomial
// 0x1021, initial value 0, no reflection, no final exclusive-or (XMODEM).
// Settings records keep it to notice that the model description changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 256 remainders of the polynomial, indexed by the top byte of the sum.
extern const std::array<std::uint16_t, 256> MODEL_CHECKSUM_TABLE;

// The checksum after one more byte.
inline std::uint16_t UpdateModelChecksum(std::uint16_t checksum, std::uint8_t byte) {
  return static_cast<std::uint16_t>((checksum << 8) ^ MODEL_CHECKSUM_TABLE[(checksum >> 8) ^ byte]);
}

// The checksum of a whole block of bytes, starting from 0.
std::uint16_t ModelChecksum(const std::uint8_t* bytes, std::size_t size);
