/*
 * Checks the UTF-8 and UTF-16 conversions in both directions: malformed UTF-8 yields no string at
 * all, while an unpaired surrogate in UTF-16 still converts, with U+FFFD in its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/text_convert.h"

TEST(TextConvert, RoundTripsValidTextAndMarksWhatIsNot) {
  for (const char* text : {"", "Letter", "A4 \xC3\xA9\xE2\x82\xAC", "\xF0\x9F\x96\xA8 printer"}) {
    SCOPED_TRACE(text);
    const std::optional<std::u16string> wide = WideFromUtf8(text);
    ASSERT_TRUE(wide);
    EXPECT_EQ(Utf8FromWide(*wide), text);
  }
  EXPECT_EQ(WideFromUtf8("\xE2\x82"), std::nullopt) << "cut short";
  EXPECT_EQ(WideFromUtf8("\xC0\xAF"), std::nullopt) << "overlong";
  EXPECT_EQ(WideFromUtf8("\xED\xA0\x80"), std::nullopt) << "a surrogate";
  // The literals are split before the b because it is a hex digit and would extend the escape.
  EXPECT_EQ(Utf8FromWide(std::u16string(u"a\xD800" u"b")), "a\xEF\xBF\xBD" "b") << "unpaired surrogate";
  const char16_t field[4] = {u'A', u'4', u'x', u'y'};
  EXPECT_EQ(Utf8FromWide(field, 2), "A4") << "a field without NUL ends at its size";
  EXPECT_EQ(Utf8FromWide(static_cast<const char16_t*>(nullptr)), "");
}
