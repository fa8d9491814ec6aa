// What every page of the property sheets does besides its own controls: the
// buttons of the template in a sheet, the pages opened without permission,
// apply, the overview help, the background and the context help.
#pragma once

#include "pxwin/dialogs.h"
#include "services/sheet_state.h"

enum PageKind {
  PAGE_BASIC,
  PAGE_ADVANCED,
  PAGE_ACCESSORIES,
  PAGE_SUPPORT,
};

// A page's controls with their help ids, ended by a zero control id.
struct ControlHelp {
  INT control;
  DWORD helpId;
};

// The page's overview help id (PSN_HELP).
DWORD OverviewHelpId(PageKind kind);
// The topic of a help id; none when the topic table lacks it.
LPCWSTR HelpTopic(DWORD helpId);

// At WM_INITDIALOG (`lParam` the PROPSHEETPAGEW): keeps the state in the
// page's DWLP_USER, lays out the template's own buttons for a sheet and,
// without permission, disables the editing controls and Default. The state,
// or none when the page was not given one.
SheetState* InitPageFrame(HWND page, LPARAM lParam, PageKind kind);
// The state InitPageFrame kept, or none.
SheetState* PageState(HWND page);

// The frame's part of a page's dialog procedure: true when it handled the
// message, with the procedure's answer in *answer (the page's own answers,
// such as PSN_APPLY's, are set in DWLP_MSGRESULT).
bool PageFrameMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageKind kind,
                      const ControlHelp* helpTable, INT_PTR* answer);

// Shows the topic of `helpId` in the help window beside `cursor` (screen
// coordinates) and records the window in the state. A help id without a
// topic shows the page's overview instead. False when no help could be shown.
bool ShowPageHelp(HWND page, SheetState* state, PageKind kind, DWORD helpId, POINT cursor);
// Closes the help windows when the one the state records still exists.
void CloseHelp(SheetState* state);
