#include "modeldesc/lexical.h"

#include <gtest/gtest.h>

#include <string>

TEST(CharClasses, ByteTable) {
  struct Case {
    int byte;
    BYTE classes;
  };
  const Case cases[] = {{'0', 0x8F}, {'9', 0x8F}, {'a', 0x4F}, {'F', 0x4F}, {'G', 0x0F},  {'*', 0x0F},
                        {'~', 0x0F}, {'/', 0x0B}, {':', 0x01}, {' ', 0x19}, {'\t', 0x19}, {'\n', 0x21},
                        {'\r', 0x21}, {0x00, 0}, {0x01, 0},  {0x7F, 0},  {0x80, 0},   {0xFF, 0}};
  for (const Case& c : cases) EXPECT_EQ(MODEL_CHAR_CLASS[c.byte], c.classes) << "byte " << c.byte;
}

// Results are in units of 1/256, so 1.5 gives 384. The fraction is rounded from its first five
// digits: 0.002 is (200 * 256 + 50000) / 100000 = 1, and 0.001 falls to 0. A negative number
// succeeds with 0, and text after the number is ignored.
TEST(ParseFixed, Table) {
  struct Case {
    const char* text;
    ParseStatus status;
    DWORD value;
  };
  const Case cases[] = {
      {"1.5", PARSE_OK, 384},       {"612", PARSE_OK, 156672},       {"0.123456", PARSE_OK, 32},
      {"-3", PARSE_OK, 0},          {"-0.5", PARSE_OK, 0},           {"12abc", PARSE_OK, 3072},
      {".5", PARSE_OK, 128},        {"5.", PARSE_OK, 1280},          {"0.999999", PARSE_OK, 256},
      {"0.001", PARSE_OK, 0},       {"0.002", PARSE_OK, 1},          {"18 12", PARSE_OK, 4608},
      {".", PARSE_SYNTAX_ERROR, 7}, {"abc", PARSE_SYNTAX_ERROR, 7}, {"", PARSE_SYNTAX_ERROR, 7},
      {"-", PARSE_SYNTAX_ERROR, 7}, {"+1", PARSE_SYNTAX_ERROR, 7},  {" 1", PARSE_SYNTAX_ERROR, 7},
  };
  for (const Case& c : cases) {
    DWORD value = 7;  // left alone on failure
    EXPECT_EQ(ParseFixed(c.text, value), c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Long digit runs are well defined: unsigned arithmetic modulo 2^32.
TEST(ParseFixed, HugeDigitRunsWrap) {
  std::string digits(5000, '9');
  DWORD expected = 0;
  // The expected value is built with the same wrapping multiply and add, which is well defined
  // because DWORD is unsigned.
  for (char digit : digits) expected = expected * 10u + static_cast<DWORD>(digit - '0');
  DWORD value = 0;
  EXPECT_EQ(ParseFixed((digits + ".5").c_str(), value), PARSE_OK);
  EXPECT_EQ(value, expected * 256u + 128u);
  EXPECT_EQ(ParseInteger(digits.c_str(), value), PARSE_OK);
  EXPECT_EQ(value, expected);
  // Fraction digits past the fifth are skipped, however many there are.
  EXPECT_EQ(ParseFixed(("1.5" + digits).c_str(), value), PARSE_OK);
  // Only the digits 59999 count, so the fraction is (59999 * 256 + 50000) / 100000 = 154 and the
  // whole value 410.
  EXPECT_EQ(value, 256u + (59999u * 256u + 50000u) / 100000u);
}

// One past the largest DWORD wraps to 0 and still succeeds. Reading stops at the first byte that
// is no digit, so 3.9 gives 3, but a leading blank or plus sign is an error.
TEST(ParseInteger, Table) {
  struct Case {
    const char* text;
    ParseStatus status;
    DWORD value;
  };
  const Case cases[] = {
      {"42", PARSE_OK, 42},          {"-7", PARSE_OK, 0},           {"12abc", PARSE_OK, 12},
      {"007", PARSE_OK, 7},          {"4294967295", PARSE_OK, 4294967295u},
      {"4294967296", PARSE_OK, 0},   {"3.9", PARSE_OK, 3},          {"abc", PARSE_SYNTAX_ERROR, 5},
      {"", PARSE_SYNTAX_ERROR, 5},   {"-", PARSE_SYNTAX_ERROR, 5},  {"+5", PARSE_SYNTAX_ERROR, 5},
      {" 5", PARSE_SYNTAX_ERROR, 5},
  };
  for (const Case& c : cases) {
    DWORD value = 5;
    EXPECT_EQ(ParseInteger(c.text, value), c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// An error keeps what was decoded before it: "A<41 42>" leaves the plain A and the decoded 0x41,
// then stops at the blank. A '>' outside hexadecimal mode is ordinary text, while a '<' inside it
// is an error.
TEST(DecodeHexText, Table) {
  struct Case {
    const char* source;
    ParseStatus status;
    std::string decoded;  // what the destination holds afterwards
  };
  const Case cases[] = {
      {"A<4142>B", PARSE_OK, "AABB"},
      {"<1B>&l2A", PARSE_OK, "\x1b&l2A"},
      {"<4a6B>", PARSE_OK, "Jk"},
      {"plain text", PARSE_OK, "plain text"},
      {"<41", PARSE_OK, "A"},  // ends in hexadecimal mode after a complete pair
      {"<>", PARSE_OK, ""},
      {"<41>>", PARSE_OK, "A>"},
      {"a<20>b<21>", PARSE_OK, "a b!"},
      {"A<41 42>", PARSE_SYNTAX_ERROR, "AA"},
      {"<4", PARSE_SYNTAX_ERROR, ""},
      {"<4>", PARSE_SYNTAX_ERROR, ""},
      {"<<41>", PARSE_SYNTAX_ERROR, ""},
      {"<4G>", PARSE_SYNTAX_ERROR, ""},
      {"x<\xC3\xA9>", PARSE_SYNTAX_ERROR, "x"},
  };
  for (const Case& c : cases) {
    // Decoding never lengthens the text, so the source length plus the terminator is enough room.
    // The '#' filling would show up in the comparison if the terminator were not written, on
    // failure as well.
    std::string destination(std::char_traits<char>::length(c.source) + 1, '#');
    EXPECT_EQ(DecodeHexText(c.source, destination.data()), c.status) << c.source;
    EXPECT_EQ(std::string(destination.c_str()), c.decoded) << c.source;
  }
}

// The entry with the null word ends the table and carries the answer for no match, here -1 or 9. A
// word must end at a blank or at the end of the text, so Pick does not capture PickOne although it
// comes first.
TEST(MatchWord, Table) {
  const WordEntry truth[] = {{"True", 1}, {"False", 0}, {nullptr, -1}};
  const WordEntry prefixes[] = {{"Pick", 5}, {"PickOne", 1}, {"PickMany", 2}, {nullptr, 9}};
  struct Case {
    const char* text;
    const WordEntry* table;
    LONG answer;
  };
  const Case cases[] = {
      {"True", truth, 1},          {"True ", truth, 1},          {"True extra", truth, 1},
      {"True\tx", truth, 1},       {"False", truth, 0},          {"Truest", truth, -1},
      {"true", truth, -1},         {"", truth, -1},              {" True", truth, -1},
      {"Tru", truth, -1},          {"PickOne", prefixes, 1},     {"Pick", prefixes, 5},
      {"PickMany x", prefixes, 2}, {"Picky", prefixes, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWord(c.text, c.table), c.answer) << c.text;
}

TEST(NextToken, CutsTokensAndStopsAfterEach) {
  const char* cursor = " \t12 34\t-5.5  ";
  char token[TOKEN_BUFFER_SIZE];
  EXPECT_EQ(NextToken(cursor, token), 2u);
  EXPECT_STREQ(token, "12");
  // The cursor rests on the blank after the token; the next call skips it.
  EXPECT_EQ(*cursor, ' ');
  EXPECT_EQ(NextToken(cursor, token), 2u);
  EXPECT_STREQ(token, "34");
  EXPECT_EQ(NextToken(cursor, token), 4u);
  EXPECT_STREQ(token, "-5.5");
  EXPECT_EQ(NextToken(cursor, token), 0u);  // only blanks left: a missing operand
  EXPECT_STREQ(token, "");
  EXPECT_EQ(*cursor, '\0');
  EXPECT_EQ(NextToken(cursor, token), 0u);
}

// The bytes that do not fit are skipped, not left for the next call: after 39 of the 45, the
// following token is "next" and not the six remaining letters.
TEST(NextToken, KeepsThirtyNineBytesOfALongToken) {
  std::string text = std::string(45, 'x') + " next";
  const char* cursor = text.c_str();
  char token[TOKEN_BUFFER_SIZE];
  EXPECT_EQ(NextToken(cursor, token), 39u);
  EXPECT_EQ(std::string(token), std::string(39, 'x'));
  EXPECT_EQ(NextToken(cursor, token), 4u);
  EXPECT_STREQ(token, "next");
}

// The first byte is never removed, so a value of three blanks keeps one and a single tab stays as
// it is.
TEST(TrimTrailingBlanks, Table) {
  struct Case {
    const char* value;
    const char* trimmed;
  };
  const Case cases[] = {{"A4 \t ", "A4"}, {"A4", "A4"}, {"a b ", "a b"}, {"   ", " "}, {"", ""}, {"\t", "\t"}};
  for (const Case& c : cases) {
    std::string value = c.value;
    TrimTrailingBlanks(value.data());
    EXPECT_STREQ(value.c_str(), c.trimmed) << '"' << c.value << '"';
  }
}
