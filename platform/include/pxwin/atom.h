// Global atoms: names registered in a table that programs use to tell each
// other they are running. The table belongs to the process here (there is no
// session of several programs to share it with).
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

using ATOM = WORD;

// Adds the name (or counts it once more) and answers its atom, 0xC000 and up;
// 0 with ERROR_INVALID_PARAMETER for an empty name or one of more than 255
// characters. Names compare ignoring case.
PXWINAPI ATOM GlobalAddAtomW(LPCWSTR name);
// The atom of a name in the table; 0 with ERROR_FILE_NOT_FOUND when it is not there.
PXWINAPI ATOM GlobalFindAtomW(LPCWSTR name);
// Counts the atom down and removes it at 0; answers 0 (success), or the atom
// with ERROR_INVALID_HANDLE when there is no such atom.
PXWINAPI ATOM GlobalDeleteAtom(ATOM atom);
