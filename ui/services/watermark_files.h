// The watermark files as printer events leave them: the user's file in the
// Windows folder and the driver's shared file beside this library.
#pragma once

#include <string>

#include "pxwin/types.h"

// The user's file (in the Windows folder) and the shared file (in the
// driver's folder "3" of the printer driver directory); empty when the
// folder cannot be named.
std::u16string UserWatermarkFile();
std::u16string SharedWatermarkFile();

// Merges the shared file's watermarks into the user's file: each name of the
// shared list that the user's file has no section of is appended to the
// user's list, and every shared watermark's section (at most 1024
// characters) replaces the user's section of that name.
void MergeSharedWatermarks(const std::u16string& userFile, const std::u16string& sharedFile);

// Merges the shared watermarks into the user's file, then forgets the
// printer's current watermark (section named after the part of the printer
// name after its last backslash) when the user's file lists no watermark
// ("0" of ":cvwatermark:" missing or empty).
void ResetWatermarkFiles(LPCWSTR printerName);

// The access lists the files are given: the user's own file is written by
// that user, the system and administrators and read by every interactive
// user; the shared file is written by the system and administrators only
// and read by every user.
std::u16string UserWatermarkAccess();
constexpr char16_t SHARED_WATERMARK_ACCESS[] = u"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)(A;;FR;;;IU)";
// Gives the files that exist those lists.
void ShareWatermarkFiles();
