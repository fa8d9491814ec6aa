/*
 * Checks what GetLocaleInfoW answers for the country and measurement settings, and how it reports
 * sizes and bad arguments. The answers come from process-wide and user-wide state: values in the
 * user's registry key win over $PXDRV_COUNTRY, and with neither set both settings read "1". The
 * fixture clears both sources around each test, so the order of the tests does not matter.
 */
#include "pxwin/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pxwin/registry.h"

namespace {

constexpr char16_t INTERNATIONAL[] = u"Control Panel\\International";

// The user's international settings and $PXDRV_COUNTRY, cleared before and after each test.
class LocaleTest : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    RegDeleteTreeW(HKEY_CURRENT_USER, INTERNATIONAL);
    unsetenv("PXDRV_COUNTRY");
  }
  static void SetUserValue(const char16_t* name, const std::u16string& text, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, INTERNATIONAL, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the NUL: "44" is stored as (2 + 1) * 2 = 6 bytes, and an
    // empty text still as 2.
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static std::u16string Info(LCTYPE type, LCID locale = LOCALE_USER_DEFAULT) {
    WCHAR text[32];
    const INT written = GetLocaleInfoW(locale, type, text, 32);
    if (written == 0) return u"<error>";
    // The returned count includes the NUL, so "49" must give 3.
    EXPECT_EQ(static_cast<std::size_t>(written), std::u16string(text).size() + 1);
    return text;
  }
};

}  // namespace

TEST_F(LocaleTest, CountryFromTheUserSettingsThenTheEnvironment) {
  EXPECT_EQ(Info(LOCALE_ICOUNTRY), u"1");
  EXPECT_EQ(Info(LOCALE_IMEASURE), u"1");
  setenv("PXDRV_COUNTRY", "49", 1);
  EXPECT_EQ(Info(LOCALE_ICOUNTRY), u"49");
  // No iMeasure is set, so the answer follows the country: 49 turns the default "1" into "0".
  EXPECT_EQ(Info(LOCALE_IMEASURE), u"0");
  SetUserValue(u"iCountry", u"44");
  EXPECT_EQ(Info(LOCALE_ICOUNTRY), u"44");
  EXPECT_EQ(Info(LOCALE_ICOUNTRY, LOCALE_SYSTEM_DEFAULT), u"44");
  SetUserValue(u"iMeasure", u"1");
  EXPECT_EQ(Info(LOCALE_IMEASURE), u"1");
  // A setting of another type, or an empty one, does not count.
  SetUserValue(u"iCountry", u"", REG_SZ);
  // The variable is still set to 49, so a setting that does not count falls through to it and not
  // to the default "1".
  EXPECT_EQ(Info(LOCALE_ICOUNTRY), u"49");
  SetUserValue(u"iCountry", u"7", REG_BINARY);
  EXPECT_EQ(Info(LOCALE_ICOUNTRY), u"49");
}

TEST_F(LocaleTest, BufferSizesAndErrors) {
  SetUserValue(u"iCountry", u"358");
  // Size 0 only asks for the room needed, which is why a null buffer is accepted here: three
  // digits and the NUL make 4.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);
  WCHAR text[4] = {u'x', u'x', u'x', u'x'};
  SetLastError(0);
  // Three units would hold the digits but not the NUL, and that is a failure, not a shortened
  // text.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 4), 4);
  EXPECT_EQ(std::u16string(text), u"358");

  struct Case {
    LCID locale;
    LCTYPE type;
    WCHAR* buffer;
    INT size;
    DWORD error;
  };
  // In order: an unsupported type, a locale that is neither default, a null buffer with a nonzero
  // size, and a negative size.
  const Case cases[] = {
      {LOCALE_USER_DEFAULT, 0x1001, text, 4, ERROR_INVALID_FLAGS},
      {0x0407, LOCALE_ICOUNTRY, text, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, -1, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, c.buffer, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error) << c.type;
  }
}
