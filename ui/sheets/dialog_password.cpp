// The Secure Print Password dialog and the masked edit that holds a PIN.
#include <algorithm>
#include <array>

#include "pxwin/controls.h"
#include "sheets/dialog_boxes.h"

namespace {

constexpr UINT STRING_PASSWORD_CAPTION = 3970;  // "Password error"
constexpr UINT STRING_PASSWORD_TEXT = 3971;     // "must be 4 digits."
constexpr INT PIN_DIGITS = 4;
constexpr char16_t MASK = u'*';
// The subclass keeps the edit's own procedure under this property-like slot:
// the window's user data, which an edit does not use.
constexpr INT ORIGINAL_SLOT = GWLP_USERDATA;
// Answered only by the subclass: the digits, for the dialog that owns the edit.
constexpr UINT PIN_GETDIGITS = WM_APP + 0x61;

LRESULT PinEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, ORIGINAL_SLOT));
  switch (message) {
    case WM_GETTEXTLENGTH:
      return CallWindowProcW(original, edit, WM_GETTEXTLENGTH, 0, 0);
    case WM_GETTEXT: {
      auto* text = reinterpret_cast<LPWSTR>(lParam);
      if (text == nullptr || wParam == 0) return 0;
      const auto length = static_cast<WPARAM>(CallWindowProcW(original, edit, WM_GETTEXTLENGTH, 0, 0));
      const WPARAM count = std::min(length, wParam - 1);
      std::fill(text, text + count, MASK);
      text[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case PIN_GETDIGITS:
      return CallWindowProcW(original, edit, WM_GETTEXT, wParam, lParam);
    case WM_COPY:
    case WM_CUT:
      return 0;  // the digits never reach the clipboard
    default:
      return CallWindowProcW(original, edit, message, wParam, lParam);
  }
}

struct PasswordContext {
  HMODULE resources;
  PrivateSettings* settings;
};

INT_PTR PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = reinterpret_cast<PasswordContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const HWND edit = GetDlgItem(dialog, PASSWORD_EDIT);
    SubclassPinEdit(edit);
    SendMessageW(edit, EM_LIMITTEXT, PIN_DIGITS, 0);
    ShowPin(edit, reinterpret_cast<PasswordContext*>(lParam)->settings->holdPin);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || context == nullptr) return FALSE;
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (LOWORD(wParam) != IDOK) return FALSE;
  const HWND edit = GetDlgItem(dialog, PASSWORD_EDIT);
  const std::u16string digits = PinEditDigits(edit);
  const bool valid = digits.size() == PIN_DIGITS &&
                     std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (!valid) {
    const HMODULE module = context->resources;
    std::array<WCHAR, 128> text{}, caption{};
    LoadStringW(module, STRING_PASSWORD_TEXT, text.data(), static_cast<INT>(text.size()));
    LoadStringW(module, STRING_PASSWORD_CAPTION, caption.data(), static_cast<INT>(caption.size()));
    MessageBoxW(dialog, text.data(), caption.data(), MB_OK | MB_ICONEXCLAMATION);
    SetWindowTextW(edit, u"");
    SetFocus(edit);
    return TRUE;
  }
  WORD pin = 0;
  for (char16_t c : digits) pin = static_cast<WORD>(pin * 10 + (c - u'0'));
  context->settings->holdPin = pin;
  EndDialog(dialog, IDOK);
  return TRUE;
}

}  // namespace

bool SubclassPinEdit(HWND edit) {
  if (edit == nullptr || GetWindowLongPtrW(edit, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(PinEditProc)) return false;
  SetWindowLongPtrW(edit, ORIGINAL_SLOT, GetWindowLongPtrW(edit, GWLP_WNDPROC));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PinEditProc));
  SendMessageW(edit, EM_SETPASSWORDCHAR, MASK, 0);
  return true;
}

std::u16string PinEditDigits(HWND edit) {
  std::array<WCHAR, PIN_DIGITS + 2> text{};
  const auto count = SendMessageW(edit, PIN_GETDIGITS, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return std::u16string(text.data(), static_cast<size_t>(std::max<LRESULT>(count, 0)));
}

void ShowPin(HWND edit, WORD pin) {
  std::array<WCHAR, PIN_DIGITS + 1> text{};
  if (pin <= 9999) {
    for (INT i = PIN_DIGITS - 1, value = pin; i >= 0; --i, value /= 10) text[static_cast<size_t>(i)] = static_cast<WCHAR>(u'0' + value % 10);
  }
  SetWindowTextW(edit, text.data());
}

INT_PTR ShowPasswordDialog(HWND owner, HMODULE resources, PrivateSettings* settings) {
  PasswordContext context{resources, settings};
  return DialogBoxParamW(resources, MAKEINTRESOURCEW(PASSWORD_DIALOG_ID), owner, PasswordProc,
                         reinterpret_cast<LPARAM>(&context));
}
