// The Support page of the document sheet (template 148) and the About box
// (template 143): the driver's version and date, the model, the support web
// service, the web update program and the setting summary.
#pragma once

#include "pxwin/dialogs.h"
#include "services/sheet_state.h"

INT_PTR SupportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the About box modally over `owner`: the device name, the version and
// date, and the driver's files with their versions.
void ShowAboutBox(HWND owner, SheetState* state);
