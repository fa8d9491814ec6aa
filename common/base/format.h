// The library's printf-style formatter for printer commands and short texts.
//
// Conversions after "%" (no width or precision):
//   x X  upper-case hexadecimal, at least two digits
//   b    "true" or "false"
//   c    the character (low 8 bits; a NUL is written and counted)
//   d l  signed decimal ("l" is a conversion by itself: "%ld" gives the number and "d")
//   u    unsigned decimal
//   f    24.8 fixed point: sign, integer part, and up to three decimals without
//        trailing zeros (256 gives "1", 384 "1.5", 257 "1.004")
//   s    the text
//   any other character stands for itself, so "%%" gives "%"; a "%" at the end
//   of the format gives nothing.
// Numbers are taken as 32-bit values. A conversion whose argument is missing, or
// is text where a number is wanted (or the other way round), writes nothing.
//
// Output never goes past the buffer: it is cut at size - 1 characters and always
// terminated. The answer is the number of characters written, NUL not counted.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "pxwin/types.h"

// One argument of the formatter: a 32-bit number or a text.
struct FormatArg {
  template <class T>
    requires std::integral<T> || std::is_enum_v<T>
  constexpr FormatArg(T value) : number(static_cast<DWORD>(value)) {}
  // A null pointer is an empty text.
  constexpr FormatArg(const char* value)
      : text(value == nullptr ? std::string_view() : std::string_view(value)), isText(true) {}
  constexpr FormatArg(std::string_view value) : text(value), isText(true) {}

  DWORD number = 0;
  std::string_view text;
  bool isText = false;
};

// Formats into `size` bytes at `buffer` with a list of arguments built at run time.
std::size_t FormatArgs(char* buffer, std::size_t size, const char* format,
                       std::span<const FormatArg> args);

// Formats into `size` bytes at `buffer`.
template <class... Args>
std::size_t FormatBounded(char* buffer, std::size_t size, const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatArgs(buffer, size, format, list);
}

// Formats into a character array, bounded by its size. A buffer known only by
// pointer needs FormatBounded with its size.
template <std::size_t N, class... Args>
std::size_t Format(char (&buffer)[N], const char* format, const Args&... args) {
  return FormatBounded(buffer, N, format, args...);
}

// Characters AppendDecimal may write: a sign and 19 digits.
constexpr std::size_t DECIMAL_MAX = 20;
// Writes the decimal digits of `value`, with a minus sign when negative, at
// `out` (room for DECIMAL_MAX characters) and answers the new end; the
// smallest value is written correctly too.
char* AppendDecimal(char* out, LONGLONG value);
