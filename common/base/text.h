// Bounded string conversions and copies into fixed-size fields, and small
// answers about names.
#pragma once

#include "pxwin/types.h"

// Converts a narrow string of the ANSI code page into at most `count` wide
// characters at `target`, the last always NUL. A `count` below 1 means the
// text's length + 1. None as text gives an empty string. Answers the number of
// wide characters written before the NUL.
INT WideFromAnsi(LPWSTR target, LPCSTR text, INT count);
// Converts a wide string into at most `count` bytes of the ANSI code page at
// `target`, the last always NUL (characters the code page lacks become "?"). A
// `count` below 1 means the text's length + 1. Answers the number of bytes
// written before the NUL.
INT AnsiFromWide(LPSTR target, LPCWSTR text, INT count);

// Copies at most `count` - 1 characters of `text` (none: nothing) into a field of
// `count` characters and zeroes the rest of the field, so that it ends in NUL
// and carries no stale bytes. A `count` of 0 leaves the field alone.
void CopyWideField(LPWSTR target, LPCWSTR text, SIZE_T count);
void CopyAnsiField(LPSTR target, LPCSTR text, SIZE_T count);

// The file name of a path: the part after the last backslash (or slash, for a
// host path); the whole path when it has none, none for none.
LPCWSTR FileNamePart(LPCWSTR path);
LPCSTR FileNamePart(LPCSTR path);

// The form name of the default paper: "A4" for metric defaults, else "Letter".
LPCWSTR DefaultPaperName(bool metric);
