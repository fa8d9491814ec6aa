// The watermark files as printer events leave them: the user's own file in
// the user's application data and the driver's shared file beside this
// library, with the folder of the private picture copies.
#pragma once

#include <string>
#include <vector>

#include "pxwin/types.h"

// The user's file (in the user's own application data folder, so that no
// user changes another's watermarks) and the shared file (in the driver's
// folder "3" of the printer driver directory); empty when the folder cannot
// be named.
std::u16string UserWatermarkFile();
std::u16string SharedWatermarkFile();
// The user's folder that holds the user's file and the private copies of
// watermark pictures; created when missing. Empty when it cannot be named.
std::u16string WatermarkFolder();
constexpr char16_t WATERMARK_FOLDER_NAME[] = u"PXDRV008";
constexpr char16_t WATERMARK_LIST_SECTION[] = u":cvwatermark:";
constexpr char16_t CURRENT_WATERMARK_KEY[] = u"Current";
// The list ends at its first missing key; no list of watermarks is longer.
constexpr DWORD MAX_WATERMARKS = 1000;

// The most characters a watermark's section takes when it is copied between
// the files; a longer section is not copied.
constexpr DWORD WATERMARK_SECTION_ROOM = 1024;
// Replaces `to`'s section `section` by `from`'s, whole; false, leaving `to`
// as it was, when the section does not fit in WATERMARK_SECTION_ROOM
// characters or cannot be written.
bool CopyWatermarkSection(const std::u16string& from, const std::u16string& to, const std::u16string& section);
// The names of a file's watermark list (":cvwatermark:" keys "0", "1" ...
// up to the first missing one), in order.
std::vector<std::u16string> WatermarkNames(const std::u16string& file);

// Merges the shared file's watermarks into the user's file: each name of the
// shared list that the user's file has no section of is appended to the
// user's list, and every shared watermark's section that fits in
// WATERMARK_SECTION_ROOM characters replaces the user's section of that
// name. False when some section was left out for its length.
bool MergeSharedWatermarks(const std::u16string& userFile, const std::u16string& sharedFile);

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
