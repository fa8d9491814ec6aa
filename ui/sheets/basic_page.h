// The Basic page of the document sheet (template 145): paper, multiple
// pages, orientation, copies, media and sources, with its three pictures;
// and the paper services other pages and dialogs call.
#pragma once

#include <string>

#include "pxwin/dialogs.h"
#include "services/sheet_state.h"

INT_PTR BasicPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Fills `combo` with the model's paper list (the fixed list when the model
// has none), each row's item data its paper code. The user-defined row shows
// the custom name when there is one. With `fitList` the papers that are only
// printed fitted to another are left out (but on model number 2). The index
// of the user-defined row, or -1.
INT FillPaperList(HWND combo, const SheetState* state, bool fitList);
// The name of a paper code as the page shows it ("undefined" for a code the
// paper table lacks); for 256 the custom name when one is set.
std::u16string PaperCodeName(WORD code, const SheetState* state);
