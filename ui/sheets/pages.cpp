// The pages of the sheets.
#include "sheets/pages.h"

#include "sheets/page_frame.h"

namespace {

constexpr ControlHelp SUPPORT_HELP[] = {
    {471, 49152}, {466, 49152}, {472, 49152}, {467, 49152}, {473, 49152},
    {468, 49152}, {474, 49152}, {469, 49152}, {1000, 49152}, {1002, 49152}, {0, 0},
};

INT_PTR FramedPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageKind kind, const ControlHelp* help) {
  if (message == WM_INITDIALOG) {
    InitPageFrame(page, lParam, kind);
    return TRUE;
  }
  INT_PTR answer = FALSE;
  return PageFrameMessage(page, message, wParam, lParam, kind, help, &answer) ? answer : FALSE;
}

}  // namespace

INT_PTR SupportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return FramedPage(page, message, wParam, lParam, PAGE_SUPPORT, SUPPORT_HELP);
}
