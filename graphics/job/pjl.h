// The small builders of the job header and trailer: PJL text values made
// safe, the job log date, and the PCL commands with one number.
#pragma once

#include <cstddef>

#include "core/device.h"

// Replaces, in place, every byte that could end a quoted PJL value or start
// another PJL line or printer command by a blank: the bytes below 32 (CR, LF,
// ESC among them), 127, and the characters " * + , / ; = ? \ |.
void SanitizePjlText(char* text);
// Replaces only what would end the line: the bytes below 32 and 127. For
// texts whose separators belong to them, such as a date.
void SanitizePjlLineText(char* text);

// A user's or application's text as a PJL value: converted to the ANSI code
// page, cut to `limit` bytes (at most `size` - 1), sanitised, NUL-terminated.
// None or a text that cannot be converted gives an empty value. Answers the
// length.
std::size_t PjlTextFromWide(char* target, std::size_t size, LPCWSTR text, std::size_t limit);

// Room for the job log date.
constexpr std::size_t DATE_TIME_SIZE = 32;
// The local time as "Thu,18 Dec 2025 9:5:30": weekday, day, month, year,
// hours, minutes, seconds.
void FormatDateTime(char (&buffer)[DATE_TIME_SIZE]);

// ESC "~l", the two last digits of `copies` and "X": the copy count of a
// tower feeder.
bool WriteCopyCount(DeviceRecord* device, LONG copies);
// ESC, `group`, `parameter`, the signed decimal value and `terminator`, as in
// ESC "&l2X".
bool WritePclCommand(DeviceRecord* device, char group, char parameter, LONG value, char terminator);
