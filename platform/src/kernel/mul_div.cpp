// MulDiv: scaling by a fraction without losing the product's high bits.
#include <cstdint>
#include <limits>

#include "pxwin/kernel.h"

// The steps run on unsigned 64-bit magnitudes, and the sign is put back last.
PXWINAPI INT MulDiv(INT number, INT numerator, INT denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t{number} * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::uint64_t magnitude =
      product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  const std::uint64_t divisor = denominator < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{denominator})
                                                : static_cast<std::uint64_t>(denominator);
  // Adding half the divisor rounds to nearest, with halves going away from zero: 7 * 1 / 2 gives
  // (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
  const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
  // The limit applies to the magnitude, so a quotient of exactly -2147483648 also answers -1.
  if (rounded > static_cast<std::uint64_t>(std::numeric_limits<INT>::max())) return -1;
  return negative ? -static_cast<INT>(rounded) : static_cast<INT>(rounded);
}
