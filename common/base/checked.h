// Checked conversions for numbers that come from outside (files, command
// lines, records from applications): a value changes type only when it fits,
// and a text is a number only when all of it is one.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// Whether `value` is representable in the integer type T.
template <class T, class V>
constexpr bool FitsIn(V value) {
  return std::in_range<T>(value);
}

// `value` as T; none when it does not fit.
template <class T, class V>
constexpr std::optional<T> CheckedCast(V value) {
  if (!std::in_range<T>(value)) return std::nullopt;
  return static_cast<T>(value);
}

// How the digits of a number are written.
enum class NumberBase {
  DECIMAL,
  HEX,             // hexadecimal digits alone
  DECIMAL_OR_HEX,  // decimal, or "0x" / "0X" and hexadecimal digits
};

enum class NumberProblem { NONE, MALFORMED, OUT_OF_RANGE };

template <class T>
struct ParsedNumber {
  T value{};
  NumberProblem problem = NumberProblem::MALFORMED;
  explicit operator bool() const { return problem == NumberProblem::NONE; }
};

// The whole of `text` as an integer of type T: a minus sign first when T is
// signed, then the digits. No white space, no plus sign; a number T cannot hold
// is OUT_OF_RANGE, anything else that is not all number is MALFORMED.
template <class T>
ParsedNumber<T> ParseNumber(std::string_view text, NumberBase base = NumberBase::DECIMAL) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  bool negative = false;
  if (std::is_signed_v<T> && !text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int radix = base == NumberBase::HEX ? 16 : 10;
  if (base == NumberBase::DECIMAL_OR_HEX && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  }
  std::uintmax_t magnitude = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, magnitude, radix);
  ParsedNumber<T> parsed;
  if (text.empty() || end != last || (error != std::errc() && error != std::errc::result_out_of_range)) return parsed;
  parsed.problem = NumberProblem::OUT_OF_RANGE;
  if (error != std::errc()) return parsed;
  std::optional<T> value;
  if (!negative) {
    value = CheckedCast<T>(magnitude);
  } else if (magnitude <= static_cast<std::uintmax_t>(std::numeric_limits<std::intmax_t>::max())) {
    value = CheckedCast<T>(-static_cast<std::intmax_t>(magnitude));
  } else if (magnitude - 1 == static_cast<std::uintmax_t>(std::numeric_limits<std::intmax_t>::max())) {
    value = CheckedCast<T>(std::numeric_limits<std::intmax_t>::min());
  }
  if (value) parsed = {*value, NumberProblem::NONE};
  return parsed;
}
