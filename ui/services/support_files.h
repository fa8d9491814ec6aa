// The files the About box lists with their versions: the driver's own
// modules and data, its help, and the companions it knows of.
#pragma once

#include <optional>
#include <string>

#include "pxwin/types.h"

struct SheetState;

// The "ProductVersion" of the file's version resource in its first listed
// translation; none when the file has none.
std::optional<std::u16string> ProductVersionText(LPCWSTR file);
// The file's last write in local time as "MM/DD/YYYY hh:mm:ss"; none when it
// cannot be opened.
std::optional<std::u16string> FileDateText(LPCWSTR file);
// Whether a file (not a folder) is there.
bool FileExists(LPCWSTR file);

// One line "NAME\tVERSION" per file found (its date when it has no version),
// separated by "\r\n", in the About box's order.
std::u16string BuildSupportFileList(const SheetState& state);
