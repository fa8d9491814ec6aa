// The keyboard of dialogs: Tab order over WS_TABSTOP controls, arrow keys
// within WS_GROUP groups, Enter, Esc and mnemonics. Child dialogs with
// WS_EX_CONTROLPARENT (property pages) are walked into as part of the order.
#include <vector>

#include "pxwin/controls.h"
#include "user/control_procs.h"
#include "user/dialog_state.h"

namespace pxuser {
namespace {

// Turns keyboard messages into dialog navigation. IsDialogMessageW asks the message's target
// through WM_GETDLGCODE which keys it wants for itself, then handles the others by moving the
// focus, pressing buttons or matching mnemonics. Tab and arrow movement both search a flat list of
// controls that is rebuilt on each call, so controls hidden, disabled or added between keystrokes
// are taken into account. When IsDialogMessageW returns TRUE the message has been dealt with,
// dispatched here if need be, and the caller's loop must not dispatch it again.
LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// The dialog's controls in order, entering control parents.
void Flatten(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // A hidden control parent is listed as a single entry instead of being entered, which keeps
    // its children out of the order; being hidden, it is then passed over by Usable.
    if ((GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && (StyleOf(child) & WS_VISIBLE)) {
      Flatten(child, out);
    } else {
      out.push_back(child);
    }
  }
}

// Whether a control can take the focus: shown and enabled itself (its
// dialog may not be shown yet).
bool Usable(HWND control) { return (StyleOf(control) & WS_VISIBLE) && IsWindowEnabled(control); }

// Lower-case mnemonic of a control's text, 0 for none.
WCHAR ControlMnemonic(HWND control) {
  // Group boxes also report DLGC_STATIC, but SS_NOPREFIX has its meaning only for real statics, so
  // the type test keeps their mnemonics working.
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX) &&
      (StyleOf(control) & BS_TYPEMASK) != BS_GROUPBOX) {
    return 0;
  }
  // The extra character makes room for the terminator; the resize then cuts the string to what was
  // really copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<INT>(text.size()))));
  return MnemonicOf(text);
}

// Carries out the control whose mnemonic is `c`; false when none has it.
bool Mnemonic(HWND dialog, WCHAR c) {
  c = FoldCase(c);
  std::vector<HWND> controls;
  Flatten(dialog, controls);
  for (HWND control : controls) {
    // Only visibility is tested here. The enabled test comes after the label branch, so a disabled
    // label still passes the focus on.
    if (!(StyleOf(control) & WS_VISIBLE) || ControlMnemonic(control) != c) continue;
    const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      // A label hands the focus to the next control that takes it.
      const HWND next = GetNextDlgTabItem(dialog, control, FALSE);
      if (next != nullptr) FocusControl(next);
      return true;
    }
    if (!IsWindowEnabled(control)) continue;
    if (code & DLGC_BUTTON) {
      // Check boxes and radio buttons take the focus before the click; push buttons are clicked
      // without moving it from here.
      if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
    } else {
      FocusControl(control);
    }
    return true;
  }
  return false;
}

void Press(HWND dialog, INT id) {
  // A missing button does not stop the command: it is sent with a null handle, so Esc reaches a
  // dialog that has no Cancel button. A button that exists but is disabled does stop it.
  const HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace
}  // namespace pxuser

using namespace pxuser;

PXWINAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls;
  Flatten(dialog, controls);
  const size_t count = controls.size();
  if (count == 0) return nullptr;
  // A value equal to count means that the control is not in the list, as when null is passed; the
  // search then starts from the first entry, or from the last when going back.
  size_t at = count;
  for (size_t i = 0; i < count; ++i) {
    if (controls[i] == control) at = i;
  }
  // With 4 controls and the current one at 1, going forward tries 2, 3, 0, 1 and going back tries
  // 0, 3, 2, 1. The last step is the control itself.
  for (size_t step = 1; step <= count; ++step) {
    size_t i;
    if (at == count) i = previous ? count - step : step - 1;
    else i = previous ? (at + count - step) % count : (at + step) % count;
    if (Usable(controls[i]) && (StyleOf(controls[i]) & WS_TABSTOP)) return controls[i];
  }
  return control;
}

PXWINAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls;
  Flatten(dialog, controls);
  size_t at = controls.size();
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == control) at = i;
  }
  if (at == controls.size()) return nullptr;
  // The group: from the WS_GROUP control at or before it to the next one.
  size_t first = at;
  while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < controls.size() && !(StyleOf(controls[last]) & WS_GROUP)) ++last;
  const size_t size = last - first;
  for (size_t step = 1; step < size; ++step) {
    // The position wraps inside the group: with first 3 and size 3, moving on from 5 gives 3 + (2
    // + 1) % 3 = 3, and moving back from 3 gives 3 + (0 + 3 - 1) % 3 = 5.
    const size_t i = first + (previous ? (at - first + size - step) % size : (at - first + step) % size);
    if (Usable(controls[i])) return controls[i];
  }
  return control;
}

PXWINAPI BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (msg == nullptr || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  const HWND focus = GetFocus();
  // The message goes along in lParam so that a control can decide for this very key.
  const LRESULT code = msg->hwnd != nullptr ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  const auto dispatch = [&] {
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
  };
  switch (msg->message) {
    case WM_KEYDOWN: {
      if (code & DLGC_WANTALLKEYS) return dispatch();
      const auto key = static_cast<INT>(msg->wParam);
      switch (key) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) return dispatch();
          FocusControl(GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0));
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return dispatch();
          const HWND next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP);
          if (next == nullptr || next == focus) return TRUE;
          FocusControl(next);
          const LRESULT nextCode = SendMessageW(next, WM_GETDLGCODE, 0, 0);
          // Arrow keys select as they move only for automatic radio buttons; other controls just
          // get the focus.
          if ((nextCode & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          if (focus != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
            // The command goes to the button's own parent, so a button inside a child page reports
            // to that page and not to the outer dialog.
            Press(GetParent(focus), GetDlgCtrlID(focus));
            return TRUE;
          }
          const LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          // Without a default button Enter acts as IDOK, even if no such control exists.
          Press(dialog, HIWORD(static_cast<ULONG_PTR>(defId)) == DC_HASDEFID ? LOWORD(static_cast<ULONG_PTR>(defId)) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          Press(dialog, IDCANCEL);
          return TRUE;
        default:
          return dispatch();
      }
    }
    case WM_CHAR:
      // Codes below the space, such as the one Enter produces, can't be mnemonics and go straight
      // to the window.
      if ((code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) || msg->wParam < 0x20) return dispatch();
      if (Mnemonic(dialog, static_cast<WCHAR>(msg->wParam))) return TRUE;
      return dispatch();
    case WM_SYSCHAR:
      // The message is used up either way, so an Alt combination that matches nothing only beeps.
      if (!Mnemonic(dialog, static_cast<WCHAR>(msg->wParam))) MessageBeep(0);
      return TRUE;
    default:
      return dispatch();
  }
}
