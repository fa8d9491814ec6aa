// Message boxes: a modal dialog on the dialog machinery with the buttons of
// the type, laid out from the text's size, recorded with its answer.
#include <algorithm>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/dialog_builder.h"
#include "pxwin/gdi.h"
#include "user/requests.h"

namespace pxuser {
namespace {

// One button of the box. The id serves both as the control's id and as the value MessageBoxW
// returns; label points at a string literal, so copies of a Choice stay valid.
struct Choice {
  INT id;
  const char16_t* label;
};

// Only the low four bits of type pick the set, so icon and default-button flags do not disturb it:
// MB_YESNO | MB_DEFBUTTON2 is 0x104, which masks to 4 and gives Yes and No. The order is the
// left-to-right order on screen and the one the default index counts in.
std::vector<Choice> ChoicesOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

// Ends the dialog with the id of the clicked button, which becomes the answer of
// DialogBoxIndirectParamW.
INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The default button starts with the focus, so Enter answers it.
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    SetFocus(GetDlgItem(dialog, LOWORD(static_cast<ULONG_PTR>(defaultId))));
    // FALSE keeps the dialog code from moving the focus off the button just chosen.
    return FALSE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  const INT id = LOWORD(wParam);
  // Esc and the close box answer Cancel only where there is a Cancel button;
  // a box with OK alone takes them as OK.
  if (id == IDCANCEL && GetDlgItem(dialog, IDCANCEL) == nullptr) {
    // With neither Cancel nor OK, as in Yes/No or Abort/Retry/Ignore, the box stays open and Esc
    // is swallowed.
    if (GetDlgItem(dialog, IDOK) != nullptr && GetDlgItem(dialog, IDNO) == nullptr) EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (GetDlgItem(dialog, id) != nullptr) EndDialog(dialog, id);
  return TRUE;
}

}  // namespace
}  // namespace pxuser

using namespace pxuser;

PXWINAPI INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::u16string body = TextOr(text);
  // Only a null caption becomes "Error"; an empty one stays empty.
  const std::u16string title = caption != nullptr ? std::u16string(caption) : std::u16string(u"Error");
  // Recorded before the box opens, so a request handler has already run by then; the index is kept
  // to file the answer later.
  const size_t record = Record(PX_REQUEST_MESSAGEBOX, type, {body, title});
  // The text's size in dialog units of the message font decides the box's.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // Text wraps at 360 pixels; DT_CALCRECT draws nothing and writes the needed size back into
  // measure.
  RECT measure{0, 0, 360, 0};
  DrawTextW(dc, body.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE letters{};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  DeleteDC(dc);
  // The average letter width, rounded: 312 pixels for 52 letters gives 312 / 26 = 12, then 13 / 2
  // = 6. The minimum of 1 keeps the divisions below defined.
  const LONG baseX = std::max<LONG>(1, (letters.cx / 26 + 1) / 2), baseY = std::max<LONG>(1, metrics.tmHeight);
  // A dialog unit is a quarter of baseX across and an eighth of baseY down. Both round up so the
  // text is not cut: 100 pixels at baseX 6 give 405 / 6 = 67 units.
  const auto dluX = [&](LONG pixels) { return static_cast<SHORT>(std::min<LONG>(0x7FFF, (pixels * 4 + baseX - 1) / baseX)); };
  const auto dluY = [&](LONG pixels) { return static_cast<SHORT>(std::min<LONG>(0x7FFF, (pixels * 8 + baseY - 1) / baseY)); };
  const std::vector<Choice> choices = ChoicesOf(type);
  const SHORT buttonWidth = 50, buttonHeight = 14, gap = 6;
  const SHORT textWidth = dluX(measure.right), textHeight = dluY(measure.bottom);
  // The last button has no gap after it: three buttons take 3 * 56 - 6 = 162 units.
  const auto buttons = static_cast<SHORT>(choices.size() * (buttonWidth + gap) - gap);
  const auto width = static_cast<SHORT>(std::max<SHORT>(textWidth, buttons) + 2 * 10);
  // Three margins of 8: above the text, between text and buttons, and below the buttons. The
  // button row at textHeight + 16 relies on the first two.
  const auto height = static_cast<SHORT>(textHeight + buttonHeight + 3 * 8);
  PxDialogBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, width, height, title);
  // SS_NOPREFIX matches DT_NOPREFIX in the measurement, so an ampersand in the text is shown as it
  // was measured.
  builder.Control(0x82, 0xFFFF, body, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 8, textWidth, textHeight);
  const UINT defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  SHORT x = static_cast<SHORT>((width - buttons) / 2);
  for (size_t i = 0; i < choices.size(); ++i) {
    // Only the first button opens a group, so the arrow keys move through the whole row.
    const DWORD style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    builder.Control(0x80, static_cast<DWORD>(choices[i].id), choices[i].label, style, x, static_cast<SHORT>(textHeight + 16),
                    buttonWidth, buttonHeight);
    x = static_cast<SHORT>(x + buttonWidth + gap);
  }
  const INT_PTR answer = DialogBoxIndirectParamW(nullptr, builder.Template(), owner, MessageBoxProc, 0);
  // A dialog that could not be shown gives a negative answer; callers and the record get 0 for it.
  const INT result = answer < 0 ? 0 : static_cast<INT>(answer);
  Answer(record, result);
  return result;
}
