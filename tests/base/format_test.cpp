/*
 * Checks a small printf-like formatter with conversions of its own, and the decimal writer
 * AppendDecimal. A table of formats, arguments and expected texts runs through FormatArgs, which
 * takes a list of arguments. Separate tests cover Format, which gets its arguments directly and
 * its limit from the array, and FormatBounded, which is told the size. Buffers are often filled
 * with '#' first, so that a missing terminator or a stray write shows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"

namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of FormatCase.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.format)) << " with " << c.args.size() << " arguments";
}

class FormatTable : public testing::TestWithParam<FormatCase> {};

}  // namespace

TEST_P(FormatTable, WritesExpectedText) {
  const FormatCase& c = GetParam();
  char buffer[256];
  std::memset(buffer, '#', sizeof buffer);
  const std::size_t written = FormatArgs(buffer, sizeof buffer, c.format, c.args);
  // Built from the returned count, not up to the first NUL, so a wrong count fails even when the
  // text is right.
  EXPECT_EQ(std::string(buffer, written), c.expected);
  EXPECT_EQ(buffer[written], '\0');
}

// "%f" divides by 256 and rounds to three decimals, without trailing zeros: 384 gives 1.5, 257 is
// 1.00390625 and gives 1.004, and 792 * 256 + 26 gives 792.102, as 26 / 256 is 0.1015625. "%c"
// keeps the low byte, so 0x141 prints as 0x41, "A". An argument of the wrong kind is still used
// up: with "x" and 2, "%d|%d" gives "|2".
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTable,
    testing::Values(
        // Hexadecimal: upper case, no leading zeros, at least two digits.
        FormatCase{"%x", {5}, "05"}, FormatCase{"%x", {0x1234}, "1234"}, FormatCase{"%X", {0}, "00"},
        FormatCase{"%x", {0xABCDE}, "ABCDE"}, FormatCase{"%X", {-1}, "FFFFFFFF"},
        FormatCase{"%b/%b/%b", {1, 0, 7}, "true/false/true"}, FormatCase{"[%c]", {'A'}, "[A]"},
        FormatCase{"%c", {0x141}, "A"},
        // Signed decimal; "l" is a conversion of its own.
        FormatCase{"%d", {-5}, "-5"}, FormatCase{"%d", {INT_MIN}, "-2147483648"},
        FormatCase{"%d", {0xFFFFFFFFu}, "-1"}, FormatCase{"%l", {42}, "42"},
        FormatCase{"%ld", {42}, "42d"}, FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%u", {0}, "0"},
        // 24.8 fixed point.
        FormatCase{"%f", {256}, "1"}, FormatCase{"%f", {384}, "1.5"}, FormatCase{"%f", {257}, "1.004"},
        FormatCase{"%f", {-640}, "-2.5"}, FormatCase{"%f", {0}, "0"}, FormatCase{"%f", {64}, "0.25"},
        FormatCase{"%f", {255}, "0.996"}, FormatCase{"%f", {-1}, "-0.004"},
        FormatCase{"%f", {INT_MIN}, "-8388608"}, FormatCase{"%f", {INT_MAX}, "8388607.996"},
        FormatCase{"%f %f ", {612 * 256, 792 * 256 + 26}, "612 792.102 "},
        // Texts.
        FormatCase{"@PJL PRINTLOG ITEM = %d,%s\n", {1, "PRINTER"}, "@PJL PRINTLOG ITEM = 1,PRINTER\n"},
        FormatCase{"<%s>", {static_cast<const char*>(nullptr)}, "<>"},
        FormatCase{"<%s>", {std::string_view("abc", 2)}, "<ab>"},
        // Other characters after "%", and the end of the format.
        FormatCase{"100%%", {}, "100%"}, FormatCase{"%q%d", {3}, "q3"}, FormatCase{"ab%", {1}, "ab"},
        FormatCase{"", {1}, ""}, FormatCase{"\x1B*p+%dY", {300}, "\x1B*p+300Y"},
        FormatCase{"SC0,%d,0,%d;", {600, 600}, "SC0,600,0,600;"},
        // Missing or mismatched arguments write nothing but keep the rest in step.
        FormatCase{"%d|%s|%d", {}, "||"}, FormatCase{"%d|%d", {"x", 2}, "|2"},
        FormatCase{"%s|%d", {7, 8}, "|8"}));

TEST(Format, CharacterNulIsWrittenAndCounted) {
  char buffer[8];
  EXPECT_EQ(Format(buffer, "a%cb", 0), 3u);
  // The length is given explicitly, because a string made from a plain literal would end at the
  // first NUL. The fourth character is the terminator, which the count of 3 leaves out.
  EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\0", 4));
}

TEST(Format, TypedArgumentsOfEveryWidth) {
  char buffer[64];
  const BYTE byte = 200;
  const SHORT shortValue = -2;
  const DWORD dword = 0xFFFFFFFFu;
  const std::string text = "str";
  enum class Axis { X = 7 };
  EXPECT_EQ(Format(buffer, "%d,%dX", 3, 4), 4u);
  EXPECT_STREQ(buffer, "3,4X");
  // A BYTE prints as a number and not as a character. The scoped enum does not convert to int by
  // itself, so the argument type has to accept it.
  Format(buffer, "%u %d %u %b %s %d", byte, shortValue, dword, true, text, Axis::X);
  EXPECT_STREQ(buffer, "200 -2 4294967295 true str 7");
}

// Output stops at the buffer's size, always terminated: an outside text can
// never overflow the buffer.
TEST(Format, NeverWritesPastTheBuffer) {
  // Both members are char arrays, so the guard follows the buffer without padding and catches the
  // first byte written too far.
  struct {
    char buffer[256];
    char guard[16];
  } frame;
  std::memset(&frame, '#', sizeof frame);
  const std::string outside(1000, 'u');
  EXPECT_EQ(Format(frame.buffer, "@PJL SET USERNAME=\"%s\"\n", outside), 255u);
  EXPECT_EQ(frame.buffer[255], '\0');
  EXPECT_EQ(std::string(frame.guard, sizeof frame.guard), std::string(16, '#'));

  char small[8];
  std::memset(small, '#', sizeof small);
  // Five bytes hold "-123" and the terminator. The result is the 4 characters written, not the 7
  // the whole text would need, which differs from snprintf.
  EXPECT_EQ(FormatBounded(small, 5, "%d", -123456), 4u);
  EXPECT_EQ(std::string(small, 8), std::string("-123\0###", 8));
  EXPECT_EQ(FormatBounded(small, 1, "%s", "x"), 0u);
  EXPECT_EQ(small[0], '\0');
  // The call before left a NUL here. With a size of 0 not even the terminator may be written, so
  // the mark has to survive.
  small[0] = '#';
  EXPECT_EQ(FormatBounded(small, 0, "%s", "x"), 0u);
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(FormatBounded(nullptr, 10, "x"), 0u);
  EXPECT_EQ(Format(small, nullptr), 0u);
  EXPECT_EQ(small[0], '\0');
}

TEST(AppendDecimalTest, WritesSignAndDigitsOfEveryMagnitude) {
  // The lowest LONGLONG has no positive counterpart, so negating it as a signed value would
  // overflow.
  const std::pair<LONGLONG, const char*> cases[] = {{0, "0"},
                                                    {7, "7"},
                                                    {-1, "-1"},
                                                    {1234567890, "1234567890"},
                                                    {-2147483648LL, "-2147483648"},
                                                    {std::numeric_limits<LONGLONG>::min(), "-9223372036854775808"},
                                                    {std::numeric_limits<LONGLONG>::max(), "9223372036854775807"}};
  for (const auto& [value, text] : cases) {
    // DECIMAL_MAX has to cover at least the 20 characters of the lowest value, a sign and 19
    // digits.
    char buffer[DECIMAL_MAX];
    const char* end = AppendDecimal(buffer, value);
    // The text is taken up to the returned end. The cast gives both ends of the range the same
    // type, as the string constructor requires.
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), text);
  }
}
