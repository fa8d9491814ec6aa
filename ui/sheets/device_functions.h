// Which printer functions the Device Options list offers, and in which order:
// the standard list, or the model's own from its resource module, or the one
// of the model's dialog defaults file; then the service functions revealed.
#pragma once

#include <vector>

#include "pxwin/types.h"

// The function list before any service function: the dialog defaults file
// (`dialogDefaults`, none when null) wins over the model's resource (a count
// and that many ids, 16 bits each; none when null), which wins over the
// standard list. Ids other than 0 to 11 are skipped, and each id is taken
// once; a list left empty falls back to the one before it.
std::vector<WORD> ReadFunctionList(const BYTE* resource, DWORD size, LPCWSTR dialogDefaults);

// `list` with the service functions whose bits of `hidden` are set.
std::vector<WORD> WithServiceFunctions(std::vector<WORD> list, BYTE hidden);

// `list` after the hidden bits went from `before` to `after`: a function
// revealed is inserted after the last entry with a smaller id, one hidden
// again is removed; the rest keep their places.
std::vector<WORD> ToggleServiceFunctions(std::vector<WORD> list, BYTE before, BYTE after);
