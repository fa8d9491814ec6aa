// Big-endian fields of downloaded font data, read only within bounds: the
// soft-font files' shared helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The 16-bit field at `at`, 0 when it is not all inside `bytes`.
inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return 0;
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

inline std::int16_t ReadS16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(ReadU16(bytes, at));
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(ReadU16(bytes, at)) << 16 | ReadU16(bytes, at + 2);
}

// A four-letter table tag or two-letter segment id as text, unprintable bytes in hex.
inline std::string TagText(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(static_cast<char>(byte));
    } else {
      static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
      text += std::string("\\x") + HEX_DIGITS[byte >> 4] + HEX_DIGITS[byte & 15];
    }
  }
  return text;
}
