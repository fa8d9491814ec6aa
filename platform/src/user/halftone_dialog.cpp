// The system's halftone adjustment dialog: a modal dialog over a device's
// halftone information, changed only when the user chooses OK.
#include <string>

#include "pxwin/controls.h"
#include "pxwin/dialog_builder.h"
#include "pxwin/errors.h"
#include "pxwin/htui.h"
#include "pxwin/kernel.h"

namespace {

constexpr DWORD MAX_DEVICE_DPI = 9600;
constexpr LONG MIN_GAMMA = 100;     // 0.0100
constexpr LONG MAX_GAMMA = 65000;   // 6.5000
constexpr LONG DECIMAL_PLACES = 10000;

struct Session {
  DEVHTADJDATA* data;
  DEVHTINFO working;
};

// A stored value as the edit shows it; one below zero, which no device has,
// shows as zero.
std::u16string Decimal(LONG stored) {
  const LONG value = stored < 0 ? 0 : stored;
  std::u16string text;
  LONG whole = value / DECIMAL_PLACES;
  LONG fraction = value % DECIMAL_PLACES;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + whole % 10));
    whole /= 10;
  } while (whole != 0);
  text += u'.';
  for (LONG place = DECIMAL_PLACES / 10; place != 0; place /= 10) {
    text += static_cast<char16_t>(u'0' + fraction / place % 10);
  }
  return text;
}

// A decimal with at most four places, in ten-thousandths; -1 when it is none.
LONG ReadDecimal(const std::u16string& text) {
  LONG value = 0;
  LONG places = -1;
  bool digits = false;
  for (const char16_t c : text) {
    if (c == u'.' && places < 0) {
      places = 0;
      continue;
    }
    if (c < u'0' || c > u'9' || places == 4 || value > MAX_GAMMA * 10) return -1;
    value = value * 10 + (c - u'0');
    digits = true;
    if (places >= 0) ++places;
  }
  if (!digits) return -1;
  for (LONG p = places < 0 ? 0 : places; p < 4; ++p) value *= 10;
  return value;
}

std::u16string ItemText(HWND dialog, INT id) {
  WCHAR text[32] = {};
  GetDlgItemTextW(dialog, id, text, 32);
  return text;
}

void Show(HWND dialog, const DEVHTINFO& info) {
  SetDlgItemInt(dialog, HTUI_PATTERN_SIZE, info.HTPatternSize, FALSE);
  SetDlgItemInt(dialog, HTUI_DEVICE_DPI, info.DevPelsDPI, FALSE);
  SetDlgItemTextW(dialog, HTUI_RED_GAMMA, Decimal(info.ColorInfo.RedGamma).c_str());
  SetDlgItemTextW(dialog, HTUI_GREEN_GAMMA, Decimal(info.ColorInfo.GreenGamma).c_str());
  SetDlgItemTextW(dialog, HTUI_BLUE_GAMMA, Decimal(info.ColorInfo.BlueGamma).c_str());
}

// The edits into `info`; the id of the first edit that holds no valid value, else 0.
INT Read(HWND dialog, DEVHTINFO* info) {
  const LONG pattern = ReadDecimal(ItemText(dialog, HTUI_PATTERN_SIZE));
  if (pattern < 0 || pattern % DECIMAL_PLACES != 0 || pattern / DECIMAL_PLACES > static_cast<LONG>(HTUI_PATTERN_SIZE_MAX)) {
    return HTUI_PATTERN_SIZE;
  }
  const LONG dpi = ReadDecimal(ItemText(dialog, HTUI_DEVICE_DPI));
  if (dpi < 0 || dpi % DECIMAL_PLACES != 0 || dpi / DECIMAL_PLACES > static_cast<LONG>(MAX_DEVICE_DPI)) {
    return HTUI_DEVICE_DPI;
  }
  LDECI4* gammas[] = {&info->ColorInfo.RedGamma, &info->ColorInfo.GreenGamma, &info->ColorInfo.BlueGamma};
  for (INT n = 0; n < 3; ++n) {
    const LONG gamma = ReadDecimal(ItemText(dialog, HTUI_RED_GAMMA + n));
    if (gamma < MIN_GAMMA || gamma > MAX_GAMMA) return HTUI_RED_GAMMA + n;
    *gammas[n] = gamma;
  }
  info->HTPatternSize = static_cast<DWORD>(pattern / DECIMAL_PLACES);
  info->DevPelsDPI = static_cast<DWORD>(dpi / DECIMAL_PLACES);
  return 0;
}

INT_PTR HalftoneProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Show(dialog, reinterpret_cast<Session*>(lParam)->working);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || session == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: {
      DEVHTINFO read = session->working;
      const INT bad = Read(dialog, &read);
      if (bad != 0) {
        MessageBoxW(dialog, u"Enter a value within the range of this setting.", u"Device Color Adjustment",
                    MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, bad));
        return TRUE;
      }
      *session->data->pAdjHTInfo = read;
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case HTUI_DEFAULT:
      if (session->data->pDefHTInfo != nullptr) Show(dialog, *session->data->pDefHTInfo);
      return TRUE;
    default: return FALSE;
  }
}

void Row(PxDialogBuilder& builder, INT id, const std::u16string& label, SHORT y) {
  builder.Control(0x82, static_cast<DWORD>(-1), label, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, static_cast<SHORT>(y + 2), 90, 8);
  builder.Control(0x81, static_cast<DWORD>(id), u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100,
                  y, 50, 12);
}

}  // namespace

PXWINAPI LONG HTUI_DeviceColorAdjustment(LPSTR deviceName, DEVHTADJDATA* data) {
  if (data == nullptr || data->pAdjHTInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::u16string title = u"Device Color Adjustment";
  if (deviceName != nullptr && *deviceName != '\0') {
    title += u" - ";
    for (const char* c = deviceName; *c != '\0' && title.size() < 96; ++c) title += static_cast<char16_t>(*c & 0x7F);
  }
  PxDialogBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 160, 112, title);
  Row(builder, HTUI_PATTERN_SIZE, u"&Pattern size", 7);
  Row(builder, HTUI_DEVICE_DPI, u"&Device resolution", 23);
  Row(builder, HTUI_RED_GAMMA, u"&Red gamma", 39);
  Row(builder, HTUI_GREEN_GAMMA, u"&Green gamma", 55);
  Row(builder, HTUI_BLUE_GAMMA, u"&Blue gamma", 71);
  builder.Control(0x80, IDOK, u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 91, 44, 14);
  builder.Control(0x80, IDCANCEL, u"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 56, 91, 44, 14);
  builder.Control(0x80, HTUI_DEFAULT, u"De&fault", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 106, 91, 44, 14);
  Session session{data, *data->pAdjHTInfo};
  const INT_PTR answer =
      DialogBoxIndirectParamW(nullptr, builder.Template(), GetActiveWindow(), HalftoneProc, reinterpret_cast<LPARAM>(&session));
  return answer < 0 ? -1 : static_cast<LONG>(answer);
}
