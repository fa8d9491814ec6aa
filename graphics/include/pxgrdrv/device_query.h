// The graphics library's private escape that reports what a device was
// enabled with: the papers of the job, its resolution and its merged settings.
// This folder holds the only declarations of the library that programs
// outside it may include: they see the exported interface (this record and
// its escape number), never the device record behind the handle, whose
// layout is free to change. The record is the library's own, not the
// platform's, so it lives here rather than in platform/include/pxwin/.
//
// The question: DrvEscape (from the driver's entry table) with iEsc
// DEVICE_QUERY_ESCAPE on a surface whose dhpdev is the device; no input;
// pvOut at least sizeof(DeviceQueryRecord) bytes. The answers:
//   sizeof(DeviceQueryRecord)  the record was written to pvOut
//   ESCAPE_FAILED              nothing was written; the last error says why:
//                              ERROR_INSUFFICIENT_BUFFER for a short or
//                              missing buffer, ERROR_INVALID_PARAMETER when
//                              the surface is not a device of the library
// QUERYESCSUPPORT with this escape number answers nonzero.
#pragma once

#include <bit>
#include <cstddef>

#include "pxwin/types.h"
#include "settings/paper.h"
#include "settings/private_settings.h"

constexpr ULONG DEVICE_QUERY_ESCAPE = 0x50584451;  // "PXDQ", far from the engine's own escape numbers
constexpr ULONG ESCAPE_FAILED = 0xFFFFFFFF;
constexpr DWORD DEVICE_QUERY_VERSION = 1;

// Little-endian, as the platform is; byte offsets in the comments. A later
// version only appends fields and raises `version`.
struct DeviceQueryRecord {
  DWORD size;                  //    0: sizeof(DeviceQueryRecord) of the version written
  DWORD version;               //    4: DEVICE_QUERY_VERSION
  PaperGeometry paperGeometry; //    8: the paper the job is laid out on
  PaperGeometry fitGeometry;   //  144: a fit-to-paper job's source paper
  PaperGeometry fitGeometry2;  //  280: and its target paper
  LONG effectiveDpi;           //  416: dmScale × dmPrintQuality / 100
  LONG copies;                 //  420: the job's copy count (dmCopies at enable)
  DWORD deviceFontCount;       //  424: device fonts offered to the engine
  BYTE rotateBands;            //  428: 1 for a landscape job, banded in columns
  BYTE reserved[3];            //  429: zero
  SettingsRecord settings;     //  432: the device's current settings record
};
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(PaperGeometry) == 136);
static_assert(offsetof(DeviceQueryRecord, paperGeometry) == 8 && offsetof(DeviceQueryRecord, fitGeometry) == 144 &&
              offsetof(DeviceQueryRecord, fitGeometry2) == 280);
static_assert(offsetof(DeviceQueryRecord, effectiveDpi) == 416 && offsetof(DeviceQueryRecord, copies) == 420 &&
              offsetof(DeviceQueryRecord, deviceFontCount) == 424 && offsetof(DeviceQueryRecord, rotateBands) == 428);
static_assert(offsetof(DeviceQueryRecord, settings) == 432 &&
              sizeof(DeviceQueryRecord) == 432 + SETTINGS_RECORD_SIZE);
