// What the controls share: notifications to the parent, colours chosen by
// the parent, mnemonics, and the registration of the system classes.
#include <mutex>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/class_table.h"
#include "user/control_procs.h"

namespace pxuser {

// Carries traffic between controls and their parent windows: notifications go up as WM_COMMAND or
// WM_NOTIFY, while item heights and background brushes come back as answers to messages sent
// synchronously. Each helper that needs the parent copes with having none, by doing nothing or by
// using a default. The class registration at the end ties class names to window procedures and
// runs its body once per process, so it can be called again before every window creation.
void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentOf(HWND control, NMHDR& header, UINT code) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  const HWND parent = GetParent(control);
  return parent != nullptr ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// A doubled ampersand stands for a literal one and both are skipped, so "A&&B&c" yields the folded
// c. An ampersand at the very end has nothing after it and gives 0.
WCHAR MnemonicOf(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return FoldCase(text[i + 1]);
  }
  return 0;
}

LONG MeasureItem(HWND control, UINT type, UINT item, LONG fallback) {
  MEASUREITEMSTRUCT measure{type, static_cast<UINT>(GetDlgCtrlID(control)), item, 0, static_cast<UINT>(fallback), 0};
  const HWND parent = GetParent(control);
  if (parent != nullptr) SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  // The structure starts with the fallback as its height, so a parent that ignores the message
  // leaves that in place. An answer of 0, or of 256 and more, is replaced by the fallback too.
  return measure.itemHeight > 0 && measure.itemHeight < 256 ? static_cast<LONG>(measure.itemHeight) : fallback;
}

HBRUSH PrepareControlDc(HWND control, HDC dc, UINT ctlColorMessage) {
  // These defaults go in before the parent is asked, so that whatever the parent sets on the DC
  // wins.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  const HWND parent = GetParent(control);
  auto brush = reinterpret_cast<HBRUSH>(parent != nullptr ? SendMessageW(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                                                         reinterpret_cast<LPARAM>(control))
                                                          : 0);
  if (brush == nullptr) brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, ctlColorMessage, reinterpret_cast<WPARAM>(dc), 0));
  // The grey goes on last, so a disabled control shows it whatever text colour the parent chose.
  if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return brush;
}

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Entry {
      LPCWSTR name;
      WNDPROC proc;
      UINT style;
      // Extra bytes per window; the dialog class needs them for its DWLP_ values.
      INT extra;
    };
    const Entry entries[] = {
        {u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {u"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {UPDOWN_CLASSW, UpDownProc, 0, 0},
        {WC_TABCONTROLW, TabControlProc, CS_DBLCLKS, 0},
        {u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {TRACKBAR_CLASSW, TrackbarProc, CS_DBLCLKS, 0},
        {u"#32770", DialogClassProc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA},
        {u"HH Parent", DefWindowProcW, 0, 0},
    };
    for (const Entry& entry : entries) {
      WNDCLASSEXW wc{sizeof(WNDCLASSEXW), entry.style, entry.proc, 0, entry.extra, nullptr, nullptr, nullptr, nullptr,
                     nullptr, entry.name, nullptr};
      AddClass(wc, true);
    }
  });
}

}  // namespace pxuser

PXWINAPI void InitCommonControls() { pxuser::RegisterSystemClasses(); }
