// The pages of the sheets.
#include "sheets/pages.h"

#include "sheets/page_frame.h"

namespace {

// HelpIdOf and HelpIdAt walk the table until a zero control id, so the last row must stay.
constexpr ControlHelp ACCESSORIES_HELP[] = {
    {435, 12544}, {436, 12544}, {437, 12544}, {438, 12544}, {439, 12544}, {440, 12544}, {441, 12544},
    {442, 45568}, {443, 45568}, {444, 45568}, {445, 45568}, {446, 45568},
    {447, 45569}, {448, 45569}, {449, 45569}, {450, 45569}, {451, 45569}, {0, 0},
};

// WM_INITDIALOG answers TRUE with or without a state, which lets Windows set the first focus.
// Messages the frame doesn't handle answer FALSE.
INT_PTR FramedPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageKind kind, const ControlHelp* help) {
  if (message == WM_INITDIALOG) {
    InitPageFrame(page, lParam, kind);
    return TRUE;
  }
  INT_PTR answer = FALSE;
  return PageFrameMessage(page, message, wParam, lParam, kind, help, &answer) ? answer : FALSE;
}

}  // namespace

INT_PTR AccessoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return FramedPage(page, message, wParam, lParam, PAGE_ACCESSORIES, ACCESSORIES_HELP);
}
