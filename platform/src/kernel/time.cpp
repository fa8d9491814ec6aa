// Clocks and calendar conversions.
#include "kernel/file_time.h"

#include <time.h>

#include <atomic>
#include <cerrno>

#include "pxwin/kernel.h"

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t UNIX_EPOCH_TICKS = 116444736000000000ull;
constexpr std::uint64_t TICKS_PER_SECOND = 10000000ull;
constexpr std::int64_t DAYS_FROM1601_TO1970 = 134774;
// FILETIME values above this are refused, as Windows refuses them.
constexpr std::uint64_t LARGEST_FILE_TIME = 0x7FFFFFFFFFFFFFFFull;

// The FILETIME as one 64-bit count.
std::uint64_t Ticks(const FILETIME& time) {
  // The high half is widened before the shift; shifting it as a 32-bit value by 32 would be
  // undefined.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The FILETIME of a 64-bit count.
FILETIME FromTicks(std::uint64_t ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's algorithm).
CivilDate CivilFromDays(std::int64_t days) {
  // Moves the origin to 0000-03-01. With years starting in March, the leap day is the last day of
  // its year and does not disturb the month arithmetic.
  days += 719468;
  // An era is 400 years, or 146097 days. The adjustment for negative counts makes the division
  // round down, so dayOfEra stays in 0 ... 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year. For 1970-01-01,
  // dayOfEra is 135080 in era 4 and (135080 - 92 + 3 - 0) / 365 = 369.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and each run of five from there has 153 days. Continuing the
  // example, dayOfYear 306 gives mp = 1532 / 153 = 10, day 1 and month 1.
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a March-based year, so they belong to the next calendar year: 369 +
  // 1600 + 1 = 1970.
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // The inverse of CivilFromDays, with the same March-based year: January and February count
  // towards the year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // March 1 is day 0 and January 1 is day (153 * 10 + 2) / 5 = 306.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Whether February of `year` has 29 days.
bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The number of days of a month (1 ... 12).
unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// The SYSTEMTIME of a host calendar time.
SYSTEMTIME FromBrokenDown(const tm& parts, long nanoseconds) {
  SYSTEMTIME time{};
  // The host counts years from 1900 and months from 0.
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);  // no leap seconds
  time.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
  return time;
}

// The wall clock.
timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t ticks = seconds * static_cast<std::int64_t>(TICKS_PER_SECOND) + nanoseconds / 100 +
                             static_cast<std::int64_t>(UNIX_EPOCH_TICKS);
  return FromTicks(ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks));
}

PXWINAPI void GetSystemTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  timespec now = Now();
  tm parts{};
  gmtime_r(&now.tv_sec, &parts);
  *time = FromBrokenDown(parts, now.tv_nsec);
}

PXWINAPI void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  timespec now = Now();
  tm parts{};
  // Differs from GetSystemTime in this call alone, which applies the host's time zone.
  localtime_r(&now.tv_sec, &parts);
  *time = FromBrokenDown(parts, now.tv_nsec);
}

PXWINAPI void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time == nullptr) return;
  timespec now = Now();
  *time = FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

namespace {
// While set, the clock is virtual: it starts where the real one stood and
// only Sleep moves it.
std::atomic<bool> g_virtualClock{false};
std::atomic<std::uint64_t> g_virtualMilliseconds{0};

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}
}  // namespace

PXWINAPI void PxSetVirtualClock(BOOL on) {
  if (on) g_virtualMilliseconds = MonotonicMilliseconds();
  g_virtualClock = on != FALSE;
}

PXWINAPI DWORD GetTickCount() {
  if (g_virtualClock) return static_cast<DWORD>(g_virtualMilliseconds.load());
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Wraps after 49.7 days, as on Windows.
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

PXWINAPI void Sleep(DWORD milliseconds) {
  if (g_virtualClock) {
    g_virtualMilliseconds += milliseconds;
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

PXWINAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (fileTime == nullptr || systemTime == nullptr || Ticks(*fileTime) > LARGEST_FILE_TIME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t ticks = Ticks(*fileTime);
  const std::uint64_t seconds = ticks / TICKS_PER_SECOND;
  const auto days = static_cast<std::int64_t>(seconds / 86400);
  const std::uint64_t secondOfDay = seconds % 86400;
  const CivilDate date = CivilFromDays(days - DAYS_FROM1601_TO1970);
  systemTime->wYear = static_cast<WORD>(date.year);
  systemTime->wMonth = static_cast<WORD>(date.month);
  systemTime->wDay = static_cast<WORD>(date.day);
  systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  systemTime->wHour = static_cast<WORD>(secondOfDay / 3600);
  systemTime->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
  systemTime->wSecond = static_cast<WORD>(secondOfDay % 60);
  systemTime->wMilliseconds = static_cast<WORD>(ticks % TICKS_PER_SECOND / 10000);
  return TRUE;
}

PXWINAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
  if (systemTime == nullptr || fileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& t = *systemTime;
  // The day of the week is ignored, as Windows ignores it.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + DAYS_FROM1601_TO1970;
  const auto seconds = static_cast<std::uint64_t>(days) * 86400u + t.wHour * 3600u + t.wMinute * 60u + t.wSecond;
  const std::uint64_t ticks = seconds * TICKS_PER_SECOND + t.wMilliseconds * 10000ull;
  if (ticks > LARGEST_FILE_TIME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *fileTime = FromTicks(ticks);
  return TRUE;
}

// Both pointers are read without a test, so neither may be null.
PXWINAPI LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const std::uint64_t left = Ticks(*a);
  const std::uint64_t right = Ticks(*b);
  // Compares instead of subtracting, since a 64-bit difference would not fit the LONG result.
  return left < right ? -1 : (left > right ? 1 : 0);
}

PXWINAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (fileTime == nullptr || localFileTime == nullptr || Ticks(*fileTime) > LARGEST_FILE_TIME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t ticks = Ticks(*fileTime);
  // The zone's offset at that moment (the bias Windows applies is today's;
  // the moment's own is what the user expects of a file's date).
  const auto seconds = static_cast<time_t>((static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(UNIX_EPOCH_TICKS)) /
                                           static_cast<std::int64_t>(TICKS_PER_SECOND));
  tm parts{};
  const std::int64_t offset = localtime_r(&seconds, &parts) != nullptr ? parts.tm_gmtoff : 0;
  const std::int64_t local = static_cast<std::int64_t>(ticks) + offset * static_cast<std::int64_t>(TICKS_PER_SECOND);
  *localFileTime = FromTicks(local < 0 ? 0 : static_cast<std::uint64_t>(local));
  return TRUE;
}
