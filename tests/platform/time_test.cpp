/*
 * Checks the conversions between FILETIME and SYSTEMTIME, the comparison of file times, and the
 * clocks. A FILETIME counts steps of 100 ns since the start of 1601, split into two 32-bit halves;
 * two helpers join and split them so that the tests can work with plain 64-bit numbers.
 */
#include <gtest/gtest.h>

#include "pxwin/kernel.h"

namespace {

// The first cast keeps the low 32 bits: 0x100000000 gives low 0 and high 1.
FILETIME FromTicks(std::uint64_t ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

TEST(Time, FileTimesConvertBothWays) {
  const struct {
    std::uint64_t ticks;
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, ms
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125911584000000000ull + 864000000000ull * 59 + 10000 * 999, {2000, 2, 2, 29, 0, 0, 0, 999}},
      {0x7FFFFFFFFFFFFFFFull - 0x7FFFFFFFFFFFFFFFull % 10000, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const auto& c : cases) {
    FILETIME file = FromTicks(c.ticks);
    SYSTEMTIME time{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &time));
    EXPECT_EQ(time.wYear, c.time.wYear);
    EXPECT_EQ(time.wMonth, c.time.wMonth);
    EXPECT_EQ(time.wDayOfWeek, c.time.wDayOfWeek);
    EXPECT_EQ(time.wDay, c.time.wDay);
    EXPECT_EQ(time.wHour, c.time.wHour);
    EXPECT_EQ(time.wMinute, c.time.wMinute);
    EXPECT_EQ(time.wSecond, c.time.wSecond);
    EXPECT_EQ(time.wMilliseconds, c.time.wMilliseconds);
    // SystemTimeToFileTime takes years up to 30827, so the last row is converted one way only.
    if (c.time.wYear <= 30827) {
      FILETIME back{};
      ASSERT_TRUE(SystemTimeToFileTime(&time, &back));
      EXPECT_EQ(Ticks(back), c.ticks);
    }
  }
  // One step past the largest count accepted: the top bit is set.
  FILETIME tooLarge = FromTicks(0x8000000000000000ull);
  SYSTEMTIME time{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &time));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Time, RefusesDatesThatDoNotExist) {
  // Each row is wrong in one respect: 29 February in 1900 and 2001, which are not leap years, 31
  // April, month 13, a year before 1601, hour 24, and millisecond 1000.
  const SYSTEMTIME bad[] = {
      {1900, 2, 0, 29, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {2020, 4, 0, 31, 0, 0, 0, 0},
      {2020, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0}, {2020, 1, 0, 1, 24, 0, 0, 0},
      {2020, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& time : bad) {
    FILETIME file{};
    EXPECT_FALSE(SystemTimeToFileTime(&time, &file)) << time.wYear << "-" << time.wMonth << "-" << time.wDay;
  }
}

TEST(Time, CompareFileTimeOrdersBothHalves) {
  // The earlier time has the larger low half, so comparing the low halves first would give the
  // wrong order.
  const FILETIME low = FromTicks(0xFFFFFFFFull);
  const FILETIME high = FromTicks(0x100000000ull);
  EXPECT_EQ(CompareFileTime(&low, &high), -1);
  EXPECT_EQ(CompareFileTime(&high, &low), 1);
  EXPECT_EQ(CompareFileTime(&high, &high), 0);
}

TEST(Time, ClocksAgree) {
  SYSTEMTIME system{};
  GetSystemTime(&system);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  SYSTEMTIME fromFileTime{};
  ASSERT_TRUE(FileTimeToSystemTime(&now, &fromFileTime));
  FILETIME a{}, b{};
  ASSERT_TRUE(SystemTimeToFileTime(&system, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&fromFileTime, &b));
  // The second clock was read later. The difference is unsigned, so if it came out earlier by even
  // one step the result would wrap to a huge number and fail too. The limit is five seconds.
  EXPECT_LT(Ticks(b) - Ticks(a), 10000000ull * 5);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_GE(local.wYear, 2020);

  const DWORD before = GetTickCount();
  Sleep(30);
  // Unsigned subtraction stays right even if the tick count wraps between the two readings.
  EXPECT_GE(GetTickCount() - before, 29u);
}

}  // namespace
