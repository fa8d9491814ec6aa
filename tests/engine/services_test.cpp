// The engine's small services: local time and resources of a module.
#include "pxwin/ddi.h"

#include <gtest/gtest.h>

#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/module.h"

namespace {

// The local time as one number of 100 ns units.
ULONGLONG Ticks(const SYSTEMTIME& time) {
  // Asserts that the conversion succeeds, so a time with fields out of range fails the test here
  // instead of comparing as zero.
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
  // The high half is widened to 64 bits before the shift, which would otherwise push it out of a
  // 32-bit value.
  return static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime;
}

TEST(LocalTime, IsTheKernelsLocalTime) {
  SYSTEMTIME before{};
  SYSTEMTIME after{};
  ENG_TIME_FIELDS now{};
  GetLocalTime(&before);
  EngQueryLocalTime(&now);
  GetLocalTime(&after);
  // Filled by position: SYSTEMTIME has the weekday third, ahead of the day of the month.
  const SYSTEMTIME asSystem = {now.usYear, now.usMonth, now.usWeekday, now.usDay,
                               now.usHour, now.usMinute, now.usSecond, now.usMilliseconds};
  // The engine's reading must fall between the two kernel readings; equality passes because all
  // three may land in the same millisecond.
  EXPECT_LE(Ticks(before), Ticks(asSystem));
  EXPECT_LE(Ticks(asSystem), Ticks(after));
  // The weekday belongs to the date (0 Sunday); 1 January 2023 was a Sunday.
  const SYSTEMTIME sunday = {2023, 1, 0, 1, 0, 0, 0, 0};
  const ULONGLONG TICKS_PER_DAY = 864000000000ull;
  // Whole days since that Sunday, modulo 7, give the weekday: 11 January 2023 is 10 days on, and
  // 10 % 7 = 3, a Wednesday. The unsigned difference needs a clock at or past 2023.
  EXPECT_EQ((Ticks(asSystem) - Ticks(sunday)) / TICKS_PER_DAY % 7, now.usWeekday);
  EngQueryLocalTime(nullptr);
}

class Resources : public testing::Test {
 protected:
  void SetUp() override { module_ = LoadLibraryW(u"pxtstmod8.dll"); }
  void TearDown() override {
    // Runs after a failed load too, when there is no module to free.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(Resources, FindsNumberedResourcesOfTheModule) {
  ASSERT_NE(module_, nullptr) << GetLastError();
  struct Found {
    INT name;
    INT type;
    std::vector<BYTE> bytes;
  };
  const Found cases[] = {{1, 258, {2, 3}}, {7, static_cast<INT>(RT_RCDATA_ID), {1, 2, 3}}};
  for (const Found& c : cases) {
    ULONG size = 99;
    const auto* bytes = static_cast<const BYTE*>(EngFindResource(module_, c.name, c.type, &size));
    ASSERT_NE(bytes, nullptr) << c.name;
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), c.bytes);
  }
}

TEST_F(Resources, MissingResources) {
  ASSERT_NE(module_, nullptr);
  struct Missing {
    HANDLE module;
    INT name;
    INT type;
    DWORD error;
  };
  // Name 0x10001 cut to 16 bits would be the existing name 1, so its row shows that the whole
  // value counts.
  const Missing cases[] = {
      {module_, 2, 258, ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, 1, 999, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {module_, 0, 258, ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, -1, 258, ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, 0x10001, 258, ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, 1, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {module_, 1, 0x10102, ERROR_RESOURCE_TYPE_NOT_FOUND},  // not 258 cut to 16 bits
      {nullptr, 1, 258, ERROR_RESOURCE_DATA_NOT_FOUND},      // the program has no table
  };
  for (const Missing& c : cases) {
    ULONG size = 99;
    // Cleared so that an error left by the previous row cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(EngFindResource(c.module, c.name, c.type, &size), nullptr) << c.name << " " << c.type;
    // Starting from 99, the size reads 0 only if the failing call writes it.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.type;
  }
  // The size pointer is optional: a resource is found without it.
  EXPECT_NE(EngFindResource(module_, 1, 258, nullptr), nullptr);
}

}  // namespace
