// Dialogs built from templates: fonts and dialog units, the controls, the
// dialog procedure behind DefDlgProcW, modal loops and the dialog helpers.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/kernel.h"
#include "user/control_procs.h"
#include "user/dialog_state.h"
#include "user/dialog_build.h"
#include "user/dialog_template.h"

namespace pxuser {

// Builds dialogs from parsed templates and runs them. Build creates the window hidden, attaches a
// DialogState to its record, makes the controls and sends WM_INITDIALOG before showing the dialog.
// From then on DefDlgProcW offers each message to the dialog procedure first and acts itself on
// what is left. A modal run is a message loop that watches the state's ended flag: EndDialog sets
// the flag and hides the window, and the loop destroys it. The state owns the font it was given
// only when ownsFont is set, so stock fonts are never deleted here.
DialogState::~DialogState() {
  if (ownsFont && font != nullptr) DeleteObject(font);
}

// The cast relies on the record's dialog slot holding a DialogState, which is what Build puts
// there. The pointer is good only while the window lives, so look it up again after anything that
// can destroy the dialog.
DialogState* DialogOf(HWND window) {
  Window* w = Peek(window);
  return w != nullptr ? static_cast<DialogState*>(w->dialog.get()) : nullptr;
}

void BaseUnitsOf(HANDLE font, LONG& x, LONG& y) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{};
  static constexpr WCHAR LETTERS[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, LETTERS, 52, &size);
  DeleteDC(dc);
  // The text has 52 letters, so dividing by 26 gives twice the average width, and adding 1 before
  // halving rounds it: 338 pixels give 13, then 7. The lower bound of 1 keeps the units usable
  // when measuring yields nothing.
  x = std::max<LONG>(1, (size.cx / 26 + 1) / 2);
  y = std::max<LONG>(1, metrics.tmHeight);
}

void FocusControl(HWND control) {
  // Accepting null lets callers pass on the result of a tab search that found nothing.
  if (control == nullptr) return;
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

namespace {

// Messages whose answer is the dialog procedure's own, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}

// Gives the default push button style to `id` and takes it from the others.
void MarkDefault(HWND dialog, INT id) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const LRESULT code = SendMessageW(child, WM_GETDLGCODE, 0, 0);
    // The code is read once, before either change, and the two id tests exclude each other, so a
    // button is restyled at most once. Only direct children are visited, not those inside pages.
    if (code & DLGC_DEFPUSHBUTTON && GetDlgCtrlID(child) != id) SendMessageW(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (code & DLGC_UNDEFPUSHBUTTON && GetDlgCtrlID(child) == id) SendMessageW(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// The template comes by value because the page case rewrites its styles and position. On failure
// the result is null and no window is left behind.
HWND Build(HINSTANCE instance, DialogTemplate dialog, HWND parent, DLGPROC proc, LPARAM param, bool asChild) {
  if (asChild) {
    // A page of a sheet: a control parent inside its frame, whatever its template says.
    dialog.style = (dialog.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER)) | WS_CHILD | DS_CONTROL;
    dialog.x = dialog.y = 0;
  }
  // The classes must exist before the first window is created below.
  RegisterSystemClasses();
  HANDLE font = nullptr;
  bool ownsFont = false;
  if (dialog.hasFont && dialog.pointSize != 0x7FFF) {
    // A negative height asks for the character height without internal leading: 8 points become
    // MulDiv(8, 96, 72) = 11, passed as -11.
    font = CreateFontW(-MulDiv(dialog.pointSize, 96, 72), 0, 0, 0, dialog.weight, dialog.italic, 0, 0, dialog.charSet, 0, 0,
                       0, 0, dialog.face.c_str());
    ownsFont = font != nullptr;
  }
  // Also catches a font that could not be created. ownsFont is false in both cases, so the stock
  // object is not deleted later.
  if (font == nullptr) font = GetStockObject(dialog.hasFont ? DEFAULT_GUI_FONT : SYSTEM_FONT);
  LONG baseX, baseY;
  BaseUnitsOf(font, baseX, baseY);
  // Across, 4 units make one base width; down, 8 make one base height. With base units 6 and 13, a
  // size of 50 by 14 becomes 75 by 23 pixels.
  auto units = [&](LONG value, LONG base, LONG divisor) { return MulDiv(value, base, divisor); };

  const bool child = (dialog.style & WS_CHILD) != 0;
  // WS_VISIBLE is held back so that the dialog isn't seen while it is being filled; the original
  // bit in dialog.style is consulted again at the end.
  DWORD style = dialog.style & ~(WS_VISIBLE | DS_SETFONT);
  DWORD exStyle = dialog.exStyle;
  if (dialog.style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if ((dialog.style & DS_MODALFRAME) && !child) exStyle |= WS_EX_DLGMODALFRAME;
  // The template gives the size of the client area. A temporary record with just the styles lets
  // the frame be worked out before the real window exists.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  const RECT frame = FrameOf(probe);
  const LONG width = units(dialog.cx, baseX, 4) + frame.left + frame.right;
  const LONG height = units(dialog.cy, baseY, 8) + frame.top + frame.bottom;
  LONG x = units(dialog.x, baseX, 4), y = units(dialog.y, baseY, 8);
  if (!child) {
    if (dialog.style & DS_CENTER) {
      x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    } else if (parent != nullptr && !(dialog.style & DS_ABSALIGN)) {
      // Template positions count from the parent's client area, but a window that isn't a child is
      // placed in screen coordinates.
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      x += origin.x;
      y += origin.y;
    }
  }
  std::u16string className = u"#32770";
  if (dialog.windowClass.isOrdinal) className = ClassOfOrdinal(dialog.windowClass.ordinal);
  else if (!dialog.windowClass.text.empty()) className = dialog.windowClass.text;
  const HWND window = CreateWindowExW(exStyle, className.c_str(), dialog.title.c_str(), style, x, y, width, height, parent,
                                      nullptr, instance, nullptr);
  if (window == nullptr) {
    // No state owns the font yet, so it has to be deleted by hand; once the state holds it,
    // destroying the dialog does that.
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  Window* w = Peek(window);
  auto state = std::make_unique<DialogState>();
  state->font = font;
  state->ownsFont = ownsFont;
  state->baseX = baseX;
  state->baseY = baseY;
  // Moving the unique_ptr leaves the object where it is, so this pointer stays good for as long as
  // the window does.
  DialogState* raw = state.get();
  w->dialog = std::move(state);
  w->font = font;
  // The procedure hears from the controls as they are made (WM_MEASUREITEM).
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  for (const DialogItem& item : dialog.items) {
    std::u16string itemClass = item.windowClass.isOrdinal ? ClassOfOrdinal(item.windowClass.ordinal) : item.windowClass.text;
    LPCWSTR title = item.title.isOrdinal ? MAKEINTRESOURCEW(item.title.ordinal) : item.title.text.c_str();
    // WS_CHILD is forced whatever the template says, and for a child the menu argument carries the
    // control id.
    const HWND control = CreateWindowExW(item.exStyle, itemClass.c_str(), title, item.style | WS_CHILD, units(item.x, baseX, 4),
                                         units(item.y, baseY, 8), units(item.cx, baseX, 4), units(item.cy, baseY, 8), window,
                                         reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
                                         item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (control == nullptr) {
      // With DS_NOFAILCREATE a control that can't be made is left out; otherwise one failure takes
      // down the whole dialog.
      if (dialog.style & DS_NOFAILCREATE) continue;
      DestroyWindow(window);
      // Set after DestroyWindow, so that nothing done while tearing down replaces the error code.
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first default button in template order wins; later ones don't change the id.
    if (raw->defaultId == 0 && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
      raw->defaultId = static_cast<INT>(item.id);
    }
  }
  const HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  const LRESULT focus = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may have destroyed the window while handling WM_INITDIALOG, so w and raw
  // must not be used from here on.
  if (!IsWindow(window)) return nullptr;
  // The search is repeated because WM_INITDIALOG may have hidden or disabled the control found
  // before. A child dialog leaves the focus where it is.
  if (focus && !child) FocusControl(GetNextDlgTabItem(window, nullptr, FALSE));
  if (dialog.style & WS_VISIBLE) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

// The template of a resource with its size.
bool FindTemplate(HINSTANCE instance, LPCWSTR name, const BYTE*& bytes, size_t& size) {
  HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
  if (resource == nullptr) return false;
  bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
  size = SizeofResource(instance, resource);
  return bytes != nullptr;
}

// A template given by pointer alone: its items are read as far as they go,
// up to a bound no dialog reaches.
constexpr size_t UNSIZED_TEMPLATE_LIMIT = 0x10000;

}  // namespace

// Takes over the dialog: whichever way the loop ends, the window is destroyed if it still exists.
// The result is -1 unless EndDialog supplied another.
INT_PTR RunDialogModal(HWND dialog, HWND owner, HWND focus) {
  if (dialog == nullptr) return -1;
  DialogState* state = DialogOf(dialog);
  if (state == nullptr) {
    DestroyWindow(dialog);
    return -1;
  }
  state->modal = true;
  // An owner that was already disabled, for instance by an outer modal dialog, is left alone here
  // and isn't enabled at the end either.
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  // EndDialog may have been called during WM_INITDIALOG; such a dialog isn't shown by the loop and
  // its result is returned at once.
  if (!state->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  INT_PTR result = -1;
  for (;;) {
    // Looked up anew on each pass, since the last message may have destroyed the dialog; the
    // result then stays -1.
    if ((state = DialogOf(dialog)) == nullptr) break;
    if (state->ended) {
      result = state->result;
      break;
    }
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // This loop has swallowed WM_QUIT, so it is posted again with the same exit code for the
      // loop outside.
      PostQuitMessage(static_cast<INT>(msg.wParam));
      break;
    }
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Enabled before the dialog is destroyed, so that the owner can be activated when the dialog
  // goes away.
  if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  // The loop may have destroyed the window that had the focus, hence the check.
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
  return result;
}

// Disabling a control or a page alone would leave the rest of its window open to input, so the
// owner is the top-level window around the given parent.
HWND OwnerOf(HWND parent) { return parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr; }

HWND BuildDialog(HINSTANCE instance, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param, bool asChild) {
  DialogTemplate dialog;
  if (!ReadDialogTemplate(static_cast<const BYTE*>(bytes), size, dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return Build(instance, std::move(dialog), parent, proc, param, asChild);
}

LRESULT DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(dialog, message, wParam, lParam);
}

}  // namespace pxuser

using namespace pxuser;

PXWINAPI HWND PxCreateDialogFromBytes(HINSTANCE instance, const void* bytes, SIZE_T size, HWND parent, DLGPROC proc,
                                      LPARAM param) {
  return BuildDialog(instance, bytes, size, parent, proc, param, false);
}

PXWINAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                         LPARAM param) {
  return PxCreateDialogFromBytes(instance, dialogTemplate, UNSIZED_TEMPLATE_LIMIT, parent, proc, param);
}

PXWINAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const BYTE* bytes = nullptr;
  size_t size = 0;
  if (!FindTemplate(instance, name, bytes, size)) return nullptr;
  return PxCreateDialogFromBytes(instance, bytes, size, parent, proc, param);
}

PXWINAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const BYTE* bytes = nullptr;
  size_t size = 0;
  if (!FindTemplate(instance, name, bytes, size)) return -1;
  const HWND owner = OwnerOf(parent);
  // Noted before the dialog is made, because Build may move the focus to one of the new controls.
  const HWND focus = GetFocus();
  return RunDialogModal(PxCreateDialogFromBytes(instance, bytes, size, owner, proc, param), owner, focus);
}

PXWINAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                         LPARAM param) {
  const HWND owner = OwnerOf(parent);
  const HWND focus = GetFocus();
  return RunDialogModal(CreateDialogIndirectParamW(instance, dialogTemplate, owner, proc, param), owner, focus);
}

PXWINAPI BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = DialogOf(dialog);
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only recorded here: the window stays valid, so the dialog procedure can go on after the call,
  // and the modal loop sees the flag on its next pass. For a dialog without such a loop this hides
  // the window and nothing more.
  state->ended = true;
  state->result = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

PXWINAPI LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  // Null while CreateWindowExW is still running, because Build stores the procedure afterwards;
  // the earliest messages therefore go straight to the defaults.
  if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC))) {
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog, and then its extra bytes can no longer be read.
    if (!IsWindow(dialog)) return handled;
    if (AnswersDirectly(message)) {
      // A zero answer to a colour message means no brush was chosen and falls through to the
      // default one. For WM_INITDIALOG zero is an answer in itself, telling Build not to set the
      // focus.
      if (handled || message == WM_INITDIALOG) return handled;
    } else if (handled) {
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
  }
  // Can be null, as for messages sent while the window is being created, so each use below checks
  // it.
  DialogState* state = DialogOf(dialog);
  switch (message) {
    case DM_GETDEFID:
      return state != nullptr && state->defaultId != 0 ? MAKELONG(static_cast<WORD>(state->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state != nullptr) {
        state->defaultId = static_cast<INT>(wParam);
        MarkDefault(dialog, state->defaultId);
      }
      return TRUE;
    case WM_CLOSE: {
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Closing is turned into the Cancel command, even without a Cancel button, and a disabled
      // button blocks it. Nothing is destroyed here; the dialog procedure has to end the dialog.
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      // The dialog asks itself, which gives the dialog procedure the chance to choose the
      // background.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_NEXTDLGCTL: {
      // The low word of lParam tells how to read wParam: as a window handle when it is nonzero,
      // otherwise as a direction, where nonzero means backwards.
      const HWND next = LOWORD(static_cast<ULONG_PTR>(lParam)) ? reinterpret_cast<HWND>(wParam)
                                                               : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      FocusControl(next);
      return 0;
    }
    case WM_SETFOCUS:
      // A top-level dialog hands the focus on to its first tab stop; a child dialog keeps it.
      if (state != nullptr && (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD) == 0) {
        FocusControl(GetNextDlgTabItem(dialog, nullptr, FALSE));
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state != nullptr ? state->font : nullptr);
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

PXWINAPI BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const DialogState* state = DialogOf(dialog);
  if (state == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Same scale as in Build: with base units 6 and 13, a right edge of 50 becomes 75 and a bottom
  // edge of 16 becomes 26.
  rect->left = MulDiv(rect->left, state->baseX, 4);
  rect->right = MulDiv(rect->right, state->baseX, 4);
  rect->top = MulDiv(rect->top, state->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, state->baseY, 8);
  return TRUE;
}

PXWINAPI LONG GetDialogBaseUnits() {
  LONG x, y;
  BaseUnitsOf(GetStockObject(SYSTEM_FONT), x, y);
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

PXWINAPI BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr && SetWindowTextW(item, text);
}

PXWINAPI UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR text, INT maxCount) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // Leaves an empty string, so a caller that ignores the result doesn't read an unset buffer.
    if (text != nullptr && maxCount > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, text, maxCount));
}

PXWINAPI BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned) {
  // The same bits give different text: 0xFFFFFFFF is written as "-1" when signed and as
  // "4294967295" otherwise.
  const std::string digits = isSigned ? std::to_string(static_cast<INT>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

PXWINAPI UINT GetDlgItemInt(HWND dialog, INT id, BOOL* translated, BOOL isSigned) {
  // Cleared first and set only after full success, since a result of 0 alone can't be told from a
  // failure.
  if (translated != nullptr) *translated = FALSE;
  WCHAR text[64];
  if (GetDlgItem(dialog, id) == nullptr) return 0;
  GetDlgItemTextW(dialog, id, text, 64);
  std::u16string value(text);
  while (!value.empty() && value.front() == u' ') value.erase(value.begin());
  while (!value.empty() && value.back() == u' ') value.pop_back();
  bool negative = false;
  size_t at = 0;
  if (isSigned && at < value.size() && (value[at] == u'-' || value[at] == u'+')) negative = value[at++] == u'-';
  // Covers an empty or blank field as well as a sign with no digits.
  if (at == value.size()) return 0;
  unsigned long long number = 0;
  for (; at < value.size(); ++at) {
    if (value[at] < u'0' || value[at] > u'9') return 0;
    number = number * 10 + static_cast<unsigned>(value[at] - u'0');
    // Checked after each digit, so number is at most 0xFFFFFFFF before the next multiplication and
    // the 64-bit value can't overflow, however many digits follow.
    if (number > 0xFFFFFFFFull) return 0;
  }
  // The negative range reaches one further: "-2147483648" is accepted and "2147483648" is refused.
  if (isSigned && number > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  // Negated as unsigned, which is defined for the lowest value too: "-5" gives 0xFFFFFFFB.
  return negative ? static_cast<UINT>(0u - static_cast<UINT>(number)) : static_cast<UINT>(number);
}

PXWINAPI BOOL CheckDlgButton(HWND dialog, INT id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

PXWINAPI UINT IsDlgButtonChecked(HWND dialog, INT id) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

PXWINAPI BOOL CheckRadioButton(HWND dialog, INT firstId, INT lastId, INT checkId) {
  if (Find(dialog) == nullptr) return FALSE;
  for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr; item = GetWindow(item, GW_HWNDNEXT)) {
    const INT id = GetDlgCtrlID(item);
    // Every direct child with an id in the range gets the message, whatever its class, so the ids
    // of a radio group should not enclose those of other controls. A checkId outside the range
    // clears the whole group.
    if (id >= firstId && id <= lastId) SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

PXWINAPI LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

bool pxuser::SummarizeTemplate(const void* bytes, size_t size, TemplateSummary& summary) {
  DialogTemplate dialog;
  if (!ReadDialogTemplate(static_cast<const BYTE*>(bytes), size, dialog)) return false;
  summary.units = SIZE{dialog.cx, dialog.cy};
  summary.title = dialog.title;
  HANDLE font = nullptr;
  if (dialog.hasFont && dialog.pointSize != 0x7FFF) {
    font = CreateFontW(-MulDiv(dialog.pointSize, 96, 72), 0, 0, 0, dialog.weight, dialog.italic, 0, 0, 0, 0, 0, 0, 0,
                       dialog.face.c_str());
  }
  // The font, if one was made, serves only this measurement and is deleted right after it. A stock
  // font is not kept in the variable, so it escapes the deletion.
  BaseUnitsOf(font != nullptr ? font : GetStockObject(dialog.hasFont ? DEFAULT_GUI_FONT : SYSTEM_FONT), summary.base.cx,
              summary.base.cy);
  if (font != nullptr) DeleteObject(font);
  return true;
}
