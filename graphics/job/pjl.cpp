#include "job/pjl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/format.h"
#include "base/text.h"
#include "core/output.h"

namespace {

// Characters that PJL gives a meaning to inside a job's text values.
constexpr std::string_view PJL_RESERVED = "\"*+,/;=?\\|";
constexpr unsigned char DEL = 127;

constexpr const char* WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Bytes that end a PJL line or start a command, and with them the reserved characters.
bool EndsLine(unsigned char c) { return c < 0x20 || c == DEL; }
bool IsUnsafe(unsigned char c) {
  return EndsLine(c) || PJL_RESERVED.find(static_cast<char>(c)) != std::string_view::npos;
}

// Blanks every byte the test picks.
void ReplaceBytes(char* text, bool (*unsafe)(unsigned char)) {
  if (text == nullptr) return;
  for (char* p = text; *p != '\0'; ++p) {
    if (unsafe(static_cast<unsigned char>(*p))) *p = ' ';
  }
}

}  // namespace

// Byte by byte, so that whatever the code page made of the text, no byte of
// it can leave the value it stands in.
void SanitizePjlText(char* text) { ReplaceBytes(text, IsUnsafe); }

void SanitizePjlLineText(char* text) { ReplaceBytes(text, EndsLine); }

std::size_t PjlTextFromWide(char* target, std::size_t size, LPCWSTR text, std::size_t limit) {
  if (target == nullptr || size == 0) return 0;
  const std::size_t room = std::min(limit, size - 1) + 1;
  AnsiFromWide(target, text, static_cast<INT>(std::min<std::size_t>(room, 0x7FFFFFFF)));
  SanitizePjlText(target);
  return std::strlen(target);
}

// Out-of-range fields of the clock show as "?" rather than reading past the tables.
void FormatDateTime(char (&buffer)[DATE_TIME_SIZE]) {
  ENG_TIME_FIELDS time{};
  EngQueryLocalTime(&time);
  const char* weekday = time.usWeekday < 7 ? WEEKDAYS[time.usWeekday] : "?";
  const char* month = time.usMonth >= 1 && time.usMonth <= 12 ? MONTHS[time.usMonth - 1] : "?";
  Format(buffer, "%s,%d %s %d %d:%d:%d", weekday, time.usDay, month, time.usYear, time.usHour, time.usMinute,
         time.usSecond);
}

bool WriteCopyCount(DeviceRecord* device, LONG copies) {
  const LONG lastTwo = (copies % 100 + 100) % 100;
  const char command[] = {
      '\x1B', '~', 'l', static_cast<char>('0' + lastTwo / 10), static_cast<char>('0' + lastTwo % 10), 'X'};
  return WriteBytes(device, command, sizeof command);
}

bool WritePclCommand(DeviceRecord* device, char group, char parameter, LONG value, char terminator) {
  return WriteFormatted(device, "\x1B%c%c%d%c", group, parameter, value, terminator) >= 0;
}
