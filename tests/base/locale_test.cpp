/*
 * Checks which country codes count as metric, read from the user's registry setting or, without
 * one, from an environment variable.
 */
#include "base/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pxwin/registry.h"

TEST(IsMetricLocale, CountryCodes) {
  struct Case {
    const char16_t* country;
    bool metric;
  };
  // Codes 500 to 599 are tested at both ends and just outside. The leading number decides, so
  // "52abc" counts as 52 and " 1" as 1, while a text without digits or a number too large is
  // metric.
  const Case cases[] = {
      {u"1", false},   {u"2", false},   {u"50", false},  {u"52", false},   {u"54", false}, {u"55", true},
      {u"56", false},  {u"59", false},  {u"49", true},   {u"60", true},    {u"500", false}, {u"599", false},
      {u"600", true},  {u"499", true},  {u"0", true},    {u"-1", true},    {u"abc", true},  {u"52abc", false},
      {u" 1", false},  {u"+2", false},  {u"99999999999", true},
  };
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const Case& c : cases) {
    const std::u16string text = c.country;
    // The size is in bytes and includes the NUL: "52" takes (2 + 1) * 2 = 6.
    ASSERT_EQ(RegSetValueExW(key, u"iCountry", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    EXPECT_EQ(IsMetricLocale(), c.metric) << std::string(text.begin(), text.end());
  }
  RegCloseKey(key);
  // A leftover setting would take precedence over the environment tested next.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Control Panel\\International");

  // Without a setting of the user, the environment's country, else 1.
  unsetenv("PXDRV_COUNTRY");
  EXPECT_FALSE(IsMetricLocale());
  setenv("PXDRV_COUNTRY", "55", 1);
  EXPECT_TRUE(IsMetricLocale());
  unsetenv("PXDRV_COUNTRY");
}
