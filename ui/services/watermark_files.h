// The watermark files as printer events leave them: the user's file in the
// Windows folder and the driver's shared file beside this library.
#pragma once

#include <string>

#include "pxwin/types.h"

// Forgets the printer's current watermark (section named after the part of
// the printer name after its last backslash) when the user's file lists no
// watermark ("0" of ":cvwatermark:" missing or empty).
void ResetWatermarkFiles(LPCWSTR printerName);

// The access lists the files are given: the user's own file is written by
// that user, the system and administrators and read by every interactive
// user; the shared file is written by the system and administrators only
// and read by every user.
std::u16string UserWatermarkAccess();
constexpr char16_t SHARED_WATERMARK_ACCESS[] = u"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)(A;;FR;;;IU)";
// Gives the files that exist those lists.
void ShareWatermarkFiles();
