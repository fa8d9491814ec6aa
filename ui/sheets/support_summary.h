// The setting summary of the Support page: a read-only list of what the
// working record will print with, one "caption<TAB>value" line per setting.
#pragma once

#include <optional>
#include <string>

#include "pxwin/module.h"
#include "pxwin/user.h"

struct SheetState;

// The summary's text, each line ended by "\r\n", with the captions and value
// names of `strings`; none when one of the texts it needs is missing.
std::optional<std::u16string> BuildSettingSummary(const SheetState& state, HMODULE strings);

// For the small dialogs of the page: ends the dialog with the button's id at
// OK or Cancel, answering whether it did.
bool ClosedByOkOrCancel(HWND dialog, UINT message, WPARAM wParam);

// Shows the summary modally over `owner` (template 123). It closes at once,
// as if cancelled, when the text cannot be built. The dialog's answer.
INT_PTR ShowSettingSummary(HWND owner, SheetState* state);
