// INI files with the system's profile semantics. A file name without a folder
// is a file of the Windows directory; any other is a virtual or host path.
// Section and key names are compared without regard to case; in a file, blanks
// around names and values do not count, lines starting with ";" are comments,
// and keys before the first section belong to none. Files are read as ANSI
// text (code page 1252) unless they begin with a UTF-16LE or UTF-8 byte order
// mark, and are written back in the encoding they had.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

// With a section and a key: the key's value (without one pair of enclosing
// quotes), else lpDefault without its trailing blanks; truncated to nSize - 1
// characters and NUL-terminated. With a null section: the names of all
// sections; with a null key: the keys of the section. Lists are NUL-separated
// with a second NUL at the end; a list that does not fit is cut and ends in two
// NULs. Answers the number of characters copied, not counting the final NUL
// (nSize - 1 for a cut value, nSize - 2 for a cut list).
PXWINAPI DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                        LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);

// The key's value read as a number: blanks, an optional sign, then decimal
// digits, or hexadecimal after "0x", octal after "0o", binary after "0b", up to
// the first other character. nDefault when the key is missing or empty.
PXWINAPI UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                    LPCWSTR lpFileName);

// Sets the key (creating the section and the file as needed); a null lpString
// deletes the key, a null lpKeyName the whole section. The file is replaced
// whole (a new file written beside it, then renamed over it), so a reader sees
// the old or the new file, never a half-written one. Names and values that
// would break the file's lines (a line break, "=" or a leading "[" or ";" in a
// key, "]" in a section name) are refused with ERROR_INVALID_PARAMETER.
PXWINAPI BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                         LPCWSTR lpFileName);
