// The tables that turn the model's option keywords into the user interface's
// strings and the applications' paper codes, and the loading of a string into
// an entry of fixed width.
#pragma once

#include <string_view>

#include "pxwin/module.h"
#include "pxwin/types.h"

// The string id of a paper keyword of the model's paper list ("A4" 553,
// "Letter" 550 ...); 0 for a keyword the table lacks or none.
UINT PaperKeywordString(const char* keyword);
// The string id of a media, source or other option keyword ("Regular" 392,
// "Tray1" 3048 ...), the table searched in its order; 0 when it lacks the keyword.
UINT OptionKeywordString(const char* keyword);
// The paper code of a page size name ("A4" 9, "JL3" 73 ...), compared
// exactly; 1 (Letter) for a name the table lacks or none.
WORD PaperCodeOfName(const char* name);

// Copies `text` into a field of `room` characters that always ends in NUL
// and holds nothing after it. A longer text is cut to room - 1 characters,
// one less when that would split a surrogate pair. Answers whether the whole
// text fitted.
bool CopyNameField(LPWSTR field, std::u16string_view text, DWORD room);
// Loads string `id` of `module` into an entry of `width` characters as
// CopyNameField copies; a missing string leaves the entry empty.
void LoadStringEntry(HMODULE module, UINT id, LPWSTR entry, DWORD width);
