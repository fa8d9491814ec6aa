// The steps that the browser page (or a script) sends to an open sheet are
// outside input: each input is a JSON step or array of steps, run on a
// property sheet whose page has one control of each kind. A step may fail
// with an error; it must never crash, and the sheet must close.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "pxwin/sheet_builder.h"
#include "pxwin/user_driven.h"
#include "sheet_steps.h"

namespace {

constexpr size_t MOST_STEPS = 32;

struct Run {
  nlohmann::ordered_json steps;
  bool done = false;
  std::optional<std::string> answer;
};

INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* item : {u"Letter", u"A4"}) {
      SendDlgItemMessageW(page, 302, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendDlgItemMessageW(page, 306, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    return TRUE;
  }
  // The button asks, as pages do before they change something.
  if (message == WM_COMMAND && LOWORD(wParam) == 300 && HIWORD(wParam) == BN_CLICKED) {
    MessageBoxW(page, u"Sure?", u"Page", MB_YESNO);
  }
  return FALSE;
}

const PxDialogBuilder& PageTemplate() {
  static const PxDialogBuilder page = [] {
    constexpr DWORD shown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    PxDialogBuilder b(WS_CHILD | DS_CONTROL, 0, 0, 200, 120, u"Page");
    b.Control(0x80, 300, u"&Ask", shown | BS_PUSHBUTTON, 5, 5, 50, 14)
        .Control(0x80, 301, u"&Duplex", shown | BS_AUTOCHECKBOX, 5, 25, 80, 10)
        .Control(0x85, 302, u"", shown | CBS_DROPDOWNLIST, 5, 40, 80, 60)
        .Control(0x81, 303, u"1", shown | ES_NUMBER, 5, 58, 30, 12)
        .Control(u"msctls_updown32", 304, u"", shown | 0x19, 35, 58, 10, 12)
        .Control(0x80, 305, u"&Off", shown | WS_DISABLED | BS_PUSHBUTTON, 100, 25, 50, 14)
        .Control(0x83, 306, u"", shown | LBS_NOTIFY | WS_BORDER, 100, 45, 60, 40);
    return b;
  }();
  return page;
}

BOOL RunSteps(void* context) {
  auto& run = *static_cast<Run*>(context);
  const HWND active = GetActiveWindow();
  if (run.done || active == nullptr) return FALSE;
  run.done = true;
  // The sheet is the window that owns the page with the controls.
  HWND sheet = active;
  while (GetParent(sheet) != nullptr) sheet = GetParent(sheet);
  if (sheet_steps::OpenDialog(sheet) != nullptr) return FALSE;
  for (size_t i = 0; i < run.steps.size() && i < MOST_STEPS; ++i) {
    try {
      sheet_steps::RunStep(sheet, run.steps[i], run.answer);
    } catch (const std::exception&) {
      // An error answer; the next step goes on.
    }
  }
  sheet_steps::SheetJson(sheet);
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run run;
  run.steps = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
  if (run.steps.is_discarded()) return 0;
  if (!run.steps.is_array()) run.steps = nlohmann::ordered_json::array({run.steps});
  PxResetInput();
  PxSetInputIdleHandler(RunSteps, &run);
  PxShowOnePageSheet(PageTemplate(), PageProc, u"Basic", u"Printer");
  PxSetInputIdleHandler(nullptr, nullptr);
  PxResetInput();
  PxClearRequests();
  return 0;
}
