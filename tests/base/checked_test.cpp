/*
 * Checks number conversions that report a value which does not fit instead of wrapping it. The
 * casts are tried at the edges of their target types, and the parser runs through a table of
 * texts, each with its base and the problem expected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/checked.h"

TEST(CheckedCast, KeepsOnlyWhatFits) {
  EXPECT_TRUE(FitsIn<std::uint16_t>(65535));
  EXPECT_FALSE(FitsIn<std::uint16_t>(65536));
  // A plain cast would turn -1 into 4294967295, so the sign has to be looked at before the width.
  EXPECT_FALSE(FitsIn<std::uint32_t>(-1));
  EXPECT_EQ(CheckedCast<std::int8_t>(-128), std::int8_t{-128});
  EXPECT_EQ(CheckedCast<std::int8_t>(128u), std::nullopt);
}

TEST(ParseNumber, TakesWholeTextsInRange) {
  struct Case {
    const char* text;
    NumberBase base;
    NumberProblem problem;
    std::int64_t value;
  };
  // The sign comes before the prefix, so "-0X10" is -16. Only DECIMAL_OR_HEX takes the prefix, and
  // it needs at least one digit after it. A plus sign, a blank or a trailing letter makes the
  // whole text malformed.
  const Case cases[] = {
      {"42", NumberBase::DECIMAL, NumberProblem::NONE, 42},
      {"-2147483648", NumberBase::DECIMAL, NumberProblem::NONE, INT32_MIN},
      {"2147483648", NumberBase::DECIMAL, NumberProblem::OUT_OF_RANGE, 0},
      {"-2147483649", NumberBase::DECIMAL, NumberProblem::OUT_OF_RANGE, 0},
      {"99999999999999999999999", NumberBase::DECIMAL, NumberProblem::OUT_OF_RANGE, 0},
      {"0x7fffffff", NumberBase::DECIMAL_OR_HEX, NumberProblem::NONE, INT32_MAX},
      {"-0X10", NumberBase::DECIMAL_OR_HEX, NumberProblem::NONE, -16},
      {"0x", NumberBase::DECIMAL_OR_HEX, NumberProblem::MALFORMED, 0},
      {"0x10", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {"ff", NumberBase::HEX, NumberProblem::NONE, 255},
      {"", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {"-", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {"+1", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {" 1", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {"1 ", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
      {"12a", NumberBase::DECIMAL, NumberProblem::MALFORMED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedNumber<std::int32_t> number = ParseNumber<std::int32_t>(c.text, c.base);
    EXPECT_EQ(number.problem, c.problem);
    // The 0 in the failing rows is only a filler.
    if (number) {
      EXPECT_EQ(number.value, c.value);
    }
  }
  // The magnitude is one more than INT64_MAX, so it cannot be read as a positive number and
  // negated afterwards.
  EXPECT_EQ(ParseNumber<std::int64_t>("-9223372036854775808").value, INT64_MIN);
  EXPECT_EQ(ParseNumber<std::int64_t>("-9223372036854775809").problem, NumberProblem::OUT_OF_RANGE);
  EXPECT_EQ(ParseNumber<std::uint8_t>("256").problem, NumberProblem::OUT_OF_RANGE);
  EXPECT_EQ(ParseNumber<std::uint8_t>("-0").problem, NumberProblem::MALFORMED) << "no sign for an unsigned type";
}
