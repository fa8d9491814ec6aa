// The job header of the host-based personality (printers without PJL): a
// few PJL lines that enter the personality, then its one-letter commands for
// the job's user, resolution, toner save, media, paper width, duplex and
// error print.
#pragma once

#include <cstddef>

#include "core/device.h"

// A counted string: one byte holding the text length plus 1, the text and a
// NUL, from a text of at most 254 bytes. The bytes written to `out`, which
// takes at least length + 2.
std::size_t PutCountedString(BYTE* out, const char* text, std::size_t length);

// The PIN of a secure job as the printer takes it: the last four decimal
// digits, with leading zeros.
void HostPinDigits(WORD pin, char (&digits)[5]);

// The "@L" byte of a resolution: 5 at 300 dpi, 10 at 150, 15 at 1200, 0
// otherwise.
BYTE HostResolutionCode(LONG dpi);

// The "@O" byte of a duplex setting: '1' short edge, '2' long edge, '0' one
// side.
BYTE HostDuplexCode(SHORT duplex);

// Writes the header, from the universal exit to the source of the first
// page. False when the write failed.
bool WriteHostJobHeader(DeviceRecord* device);
