/*
 * Checks the two conversion calls between bytes and UTF-16 for code page 1252 and UTF-8: mappings,
 * default characters, size queries, refused arguments and malformed text. Wide and Narrow convert
 * a whole string through a buffer that is large enough, while tests of sizes and errors call the
 * API directly. A failed call returns 0 and leaves its reason in the last error, so that error is
 * cleared before the calls whose reason is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pxwin/kernel.h"

namespace {

std::u16string Wide(UINT codePage, const std::string& text, DWORD flags = 0) {
  // Neither code page yields more than one UTF-16 unit per byte, so the buffer cannot be too
  // small. A refused call returns 0 and so produces an empty string.
  std::u16string out(text.size() * 2 + 2, u'\0');
  INT n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<INT>(text.size()), out.data(),
                              static_cast<INT>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Narrow(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr,
                   LPCSTR defaultChar = nullptr, DWORD flags = 0) {
  // One UTF-16 unit takes at most three bytes in UTF-8, so four per unit leaves room to spare.
  std::string out(text.size() * 4 + 4, '\0');
  INT n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<INT>(text.size()), out.data(),
                              static_cast<INT>(out.size()), defaultChar, usedDefault);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(CodePage, AnsiIs1252) { EXPECT_EQ(GetACP(), 1252u); }

TEST(CodePage, Maps1252HighBytesAsWindowsDoes) {
  // The five bytes that 1252 leaves unassigned, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the
  // control characters of the same value. That is what lets the round trip below return them
  // unchanged.
  const struct {
    unsigned char byte;
    char16_t wide;
  } cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F},
      {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
      {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wide(CP_ACP, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.wide)) << int(c.byte);
  }
}

TEST(CodePage, EveryByteRoundTripsThrough1252) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Starts as TRUE so that the test notices if the call does not clear it.
  BOOL usedDefault = TRUE;
  EXPECT_EQ(Narrow(CP_1252, Wide(CP_1252, all), &usedDefault), all);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, UnmappableCharactersBecomeTheDefault) {
  BOOL usedDefault = FALSE;
  // U+0080 is a C1 control that 1252 has no byte for; the pair is one character.
  EXPECT_EQ(Narrow(CP_ACP, u"a\u0100\u0080\U0001F600b", &usedDefault), "a???b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(Narrow(CP_ACP, std::u16string(u"x") + char16_t(0xDC00), &usedDefault, "*"), "x*");
  EXPECT_TRUE(usedDefault);
  // The euro sign has an exact byte in 1252, so forbidding best-fit matches does not affect it.
  EXPECT_EQ(Narrow(CP_ACP, u"\u20ac", nullptr, nullptr, WC_NO_BEST_FIT_CHARS), "\x80");
}

TEST(CodePage, CountsAndSizesFollowWindows) {
  // -1 converts and counts the NUL; a size of 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  WCHAR wide[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char narrow[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab", 2, narrow, 4, nullptr, nullptr), 2);
  EXPECT_EQ(narrow[2], 'x');  // an explicit count adds no NUL

  SetLastError(0);
  // "abc" and its NUL need 4 units, so 3 is one short and the call fails outright with no partial
  // count. Below, é needs two bytes in UTF-8 and is offered one.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", 1, narrow, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, RefusesBadArguments) {
  WCHAR wide[8];
  BOOL used = FALSE;
  // The calls are stored as functions so that the loop can clear the last error immediately before
  // each one. The rows separate two kinds of refusal: bad pointers, counts or code pages give
  // ERROR_INVALID_PARAMETER, and flags that do not suit the code page give ERROR_INVALID_FLAGS.
  const struct {
    std::function<INT()> call;
    DWORD error;
  } cases[] = {
      {[&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -2, wide, 8); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 8); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, -1); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(437, 0, "abc", 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8); }, ERROR_INVALID_FLAGS},
      {[&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, nullptr, 0, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {[&] { return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"abc", 3, nullptr, 0, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SetLastError(0);
    EXPECT_EQ(cases[i].call(), 0) << i;
    EXPECT_EQ(GetLastError(), cases[i].error) << i;
  }
}

TEST(CodePage, Utf8HandlesSurrogatesAndMalformedInput) {
  EXPECT_EQ(Wide(CP_UTF8, "caf\xC3\xA9 \xF0\x9F\x98\x80"), u"caf\u00e9 \U0001F600");
  EXPECT_EQ(Narrow(CP_UTF8, u"caf\u00e9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // In order: a byte that UTF-8 never uses, an overlong NUL, an encoded surrogate, a sequence cut
  // short, and a value above U+10FFFF.
  const std::string malformed[] = {
      "\xFF", "\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80",
  };
  for (const std::string& bad : malformed) {
    // Without the flag each malformed piece becomes U+FFFD.
    std::u16string replaced = Wide(CP_UTF8, "a" + bad + "b");
    ASSERT_GE(replaced.size(), 3u);
    EXPECT_EQ(replaced.front(), u'a');
    EXPECT_EQ(replaced.back(), u'b');
    // Requires that everything between a and b is U+FFFD but leaves open how many there are, since
    // one malformed piece may yield several.
    EXPECT_EQ(replaced.substr(1, replaced.size() - 2), std::u16string(replaced.size() - 2, u'\xFFFD'));
    SetLastError(0);
    WCHAR out[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), static_cast<INT>(bad.size()), out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  const std::u16string lone = std::u16string(u"a") + char16_t(0xD83D) + u"b";
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xBD
  // escape.
  EXPECT_EQ(Narrow(CP_UTF8, lone), "a\xEF\xBF\xBD" "b");
  SetLastError(0);
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 3, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

}  // namespace
