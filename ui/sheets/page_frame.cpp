// The common behaviour of the pages and the context help.
#include "sheets/page_frame.h"

#include <algorithm>
#include <string>

#include "pxwin/gdi.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/module.h"
#include "pxwin/ole.h"
#include "pxwin/prsht.h"
#include "services/library.h"
#include "sheets/control_helpers.h"
#include "sheets/custom_controls.h"

namespace {

// The template's own buttons, for a page used as a plain dialog.
constexpr INT BUTTON_OK = 1;
constexpr INT BUTTON_CANCEL = 2;
// Basic places Default where this button was.
constexpr INT BUTTON_HELP = 9;
// Stays visible on the Basic page; on Advanced and Accessories the Default button takes its place.
constexpr INT BUTTON_ABOUT = 12;
constexpr INT BUTTON_DEFAULT = 16;

// The command id of the popup's help item, which HelpChosen relabels and compares with the answer
// of TrackPopupMenu.
constexpr UINT HELP_MENU_ITEM = 5001;
constexpr UINT HELP_MENU_TEXT = 5000;
constexpr INT HELP_SCREEN_MARGIN = 5;

// Links a help id, as the pages' ControlHelp tables use it, to a page inside the compiled help
// file.
struct HelpTopicRow {
  DWORD helpId;
  LPCWSTR topic;
};

constexpr HelpTopicRow HELP_TOPICS[] = {
    {4096, u"html/idx_basic_setup.htm"},
    {4352, u"html/bs_paper_size.htm"},
    {4353, u"html/bs_custom.htm"},
    {4608, u"html/bs_multipage.htm"},
    {4864, u"html/bs_orientation.htm"},
    {5120, u"html/bs_copies.htm"},
    {5376, u"html/bs_media_type.htm"},
    {5632, u"html/bs_paper_source.htm"},
    {37120, u"html/bs_paper_size_small.htm"},
    {8192, u"html/idx_advanced_setup.htm"},
    {8448, u"html/as_page.htm"},
    {8464, u"html/as_page_document.htm"},
    {8480, u"html/as_page_mirror.htm"},
    {8704, u"html/as_print_quality.htm"},
    {8720, u"html/as_quality_resolution.htm"},
    {8736, u"html/as_quality_toner.htm"},
    {8752, u"html/as_quality_psetting.htm"},
    {8754, u"html/as_quality_prnhalftone.htm"},
    {8755, u"html/as_quality_syshalftone.htm"},
    {8757, u"html/as_quality_graytext.htm"},
    {8768, u"html/as_quality_psetting_manual.htm"},
    {8769, u"html/as_quality_psetting_manual_bandc.htm"},
    {8770, u"html/as_quality_psetting_manual_gmode.htm"},
    {8771, u"html/as_quality_psetting_manual_gqual.htm"},
    {8960, u"html/as_duplex_duplex.htm"},
    {9216, u"html/as_overlay.htm"},
    {9232, u"html/as_overlay_wmark.htm"},
    {9472, u"html/as_device_option.htm"},
    {9488, u"html/as_device_sequre_warning.htm"},
    {9489, u"html/as_device_sequre.htm"},
    {9490, u"html/as_device_sequre_private.htm"},
    {9504, u"html/as_device_qps.htm"},
    {9568, u"html/as_device_admin.htm"},
    {9569, u"html/as_device_admin_new.htm"},
    {9616, u"html/as_device_datetime.htm"},
    {41216, u"html/as_page_small.htm"},
    {41472, u"html/as_print_quality_small.htm"},
    {41520, u"html/as_quality_psetting_small.htm"},
    {41536, u"html/as_quality_psetting_manual_small.htm"},
    {41728, u"html/as_duplex_duplex_small.htm"},
    {41984, u"html/as_overlay_small.htm"},
    {41985, u"html/as_overlay_small2.htm"},
    {41986, u"html/as_overlay_small3.htm"},
    {41987, u"html/as_overlay_small4.htm"},
    {42240, u"html/as_device_option_small.htm"},
    {42256, u"html/as_device_sequre_small.htm"},
    {42272, u"html/as_device_qps_small.htm"},
    {12288, u"html/idx_accessories.htm"},
    {12544, u"html/ac_auto.htm"},
    {12800, u"html/ac_advanced_paper_source.htm"},
    {45568, u"html/ac_advanced_paper_source_small.htm"},
    {45569, u"html/ac_advanced_paper_source_small2.htm"},
    {16384, u"html/idx_web_support.htm"},
    {49152, u"html/idx_web_support_small.htm"},
};
// Adding or removing a row stops the build until this count is changed too, which catches a row
// lost by accident.
static_assert(std::size(HELP_TOPICS) == 54);

// The help engine, loaded once per process by its system name; a failure
// is remembered and help stays off.
PFN_HtmlHelpW HelpEngine() {
  // A local static is initialised on the first call and once, even with several threads. The
  // module is not freed, so the function pointer stays valid. 15 is an export ordinal:
  // GetProcAddress takes one in place of a name when the pointer's high part is zero.
  static const PFN_HtmlHelpW engine = [] {
    HMODULE module = LoadLibraryW(u"hhctrl.ocx");
    if (module == nullptr) return static_cast<PFN_HtmlHelpW>(nullptr);
    return reinterpret_cast<PFN_HtmlHelpW>(GetProcAddress(module, reinterpret_cast<LPCSTR>(ULONG_PTR{15})));
  }();
  return engine;
}

// The type is a number in the low bits of the style and not a set of flags, so it must be masked
// and compared whole.
bool IsGroupBox(HWND window) {
  return LowerClassName(window) == u"button" && (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A control the user changes settings with. The Support page's buttons
// only start programs and show pages, so a page there keeps its push buttons.
bool IsEditingControl(HWND control, PageKind kind) {
  // The class decides first, then for buttons the id and the type. The template's OK, Cancel, Help
  // and About are left out, and so are group boxes and owner-drawn buttons. What remains at the
  // end, such as check boxes and radio buttons, counts as editing.
  const std::u16string name = LowerClassName(control);
  if (name == u"edit" || name == u"combobox" || name == u"listbox" || name == u"scrollbar") return true;
  if (name == SPIN_CLASS_LOWER) return true;
  if (name != u"button") return false;
  const INT id = GetDlgCtrlID(control);
  if (id == BUTTON_OK || id == BUTTON_CANCEL || id == BUTTON_HELP || id == BUTTON_ABOUT) return false;
  const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
  if (type == BS_GROUPBOX || type == BS_OWNERDRAW) return false;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return kind != PAGE_SUPPORT;
  return true;
}

// Disabled as well as hidden, because a dialog's keyboard mnemonics can still reach a control that
// is merely hidden.
void HideAndDisable(HWND page, INT id) {
  const HWND control = GetDlgItem(page, id);
  ShowWindow(control, SW_HIDE);
  EnableWindow(control, FALSE);
}

// Moves the Default button into the place of another button of the template.
void MoveDefaultTo(HWND page, INT placeOf) {
  const HWND place = GetDlgItem(page, placeOf);
  const HWND button = GetDlgItem(page, BUTTON_DEFAULT);
  if (place == nullptr || button == nullptr) return;
  // GetWindowRect answers in screen coordinates while SetWindowPos places a child in its parent's,
  // so both corners are mapped into the page. It also works for a hidden window, which
  // LayOutButtons relies on: Help is already hidden when Default moves there. The button keeps its
  // own size.
  RECT rect;
  GetWindowRect(place, &rect);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  SetWindowPos(button, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// OK, Cancel and Help of the template go on each page, as the property sheet supplies its own.
// Default then moves into a freed place, except on Support, where it is hidden as well and the
// function ends early.
void LayOutButtons(HWND page, PageKind kind) {
  HideAndDisable(page, BUTTON_OK);
  HideAndDisable(page, BUTTON_CANCEL);
  HideAndDisable(page, BUTTON_HELP);
  switch (kind) {
    case PAGE_BASIC:
      MoveDefaultTo(page, BUTTON_HELP);
      break;
    case PAGE_ADVANCED:
    case PAGE_ACCESSORIES:
      MoveDefaultTo(page, BUTTON_ABOUT);
      HideAndDisable(page, BUTTON_ABOUT);
      break;
    case PAGE_SUPPORT:
      HideAndDisable(page, BUTTON_ABOUT);
      HideAndDisable(page, BUTTON_DEFAULT);
      return;
  }
  const HWND button = GetDlgItem(page, BUTTON_DEFAULT);
  // WS_GROUP starts a new group at Default, so the arrow keys don't run into it from the group of
  // controls before it.
  if (button != nullptr) SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) | WS_GROUP);
}

// Visits the page's direct children. Default is named separately because IsEditingControl leaves
// out push buttons on the Support page.
void DisableEditing(HWND page, PageKind kind) {
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsEditingControl(child, kind) || GetDlgCtrlID(child) == BUTTON_DEFAULT) EnableWindow(child, FALSE);
  }
}

// 0 when the table is null or has no row for the control; ShowPageHelp then shows nothing.
DWORD HelpIdOf(const ControlHelp* table, INT control) {
  for (const ControlHelp* row = table; row != nullptr && row->control != 0; ++row) {
    if (row->control == control) return row->helpId;
  }
  return 0;
}

// The help id of the visible control under `point` (screen coordinates): an
// inner control wins over the group box around it.
DWORD HelpIdAt(HWND page, const ControlHelp* table, POINT point) {
  DWORD found = 0;
  // A group box is remembered and the search goes on, while a hit on another control ends it. The
  // order of the rows therefore doesn't matter between a group box and the controls inside it.
  // Hidden controls are skipped because sections of a page can share the same place.
  for (const ControlHelp* row = table; row != nullptr && row->control != 0; ++row) {
    const HWND control = GetDlgItem(page, row->control);
    if (control == nullptr || !IsWindowVisible(control)) continue;
    RECT rect;
    GetWindowRect(control, &rect);
    // The right and bottom edges lie outside the rectangle: with left 10 and right 20, x = 19 is a
    // hit and x = 20 is not.
    if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom) continue;
    found = row->helpId;
    if (!IsGroupBox(control)) break;
  }
  return found;
}

// "&Help" as the popup shows it: without "&" and without anything from "(" on.
std::u16string HelpMenuText() {
  // A label such as "Help(&H)" becomes "Help". If the string can't be loaded the length is 0 and
  // the label is empty, and HelpChosen then keeps the text from the menu template.
  WCHAR text[64] = {};
  const INT length = LoadStringW(StringModule(), HELP_MENU_TEXT, text, 64);
  std::u16string label;
  for (INT i = 0; i < length && text[i] != u'('; ++i) {
    if (text[i] != u'&') label.push_back(text[i]);
  }
  return label;
}

// The popup at `point`; true when its help item was chosen.
bool HelpChosen(HWND page, POINT point) {
  HMENU menu = LoadMenuW(StringModule(), u"MYPOPUP");
  // The popup is looked for in the string module first, then in the library itself. Without
  // either, the right click has no effect.
  if (menu == nullptr) menu = LoadMenuW(LibraryModule(), u"MYPOPUP");
  if (menu == nullptr) return false;
  const HMENU popup = GetSubMenu(menu, 0);
  bool chosen = false;
  if (popup != nullptr) {
    const std::u16string label = HelpMenuText();
    if (!label.empty()) ModifyMenuW(popup, HELP_MENU_ITEM, MF_BYCOMMAND | MF_STRING, HELP_MENU_ITEM, label.c_str());
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen id instead of posting WM_COMMAND to the
    // page; closing the popup without a choice gives 0.
    chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, page, nullptr) ==
             static_cast<BOOL>(HELP_MENU_ITEM);
  }
  // Also destroys the submenu `popup`, which must not be used after this.
  DestroyMenu(menu);
  return chosen;
}

// A box a third of the screen wide and high, centred on the cursor across and
// starting at it downwards, inside the screen.
RECT HelpWindowBox(POINT cursor) {
  const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const LONG width = screenWidth / 3;
  const LONG height = screenHeight / 3;
  // On a 1920 by 1080 screen the box is 640 by 360. With the cursor at (100, 1000), left would be
  // -220 and is raised to 5, and top is lowered from 1000 to 1080 - 5 - 360 = 715.
  const LONG left = std::clamp(cursor.x - width / 2, LONG{HELP_SCREEN_MARGIN}, screenWidth - HELP_SCREEN_MARGIN - width);
  const LONG top = std::clamp(cursor.y, LONG{HELP_SCREEN_MARGIN}, screenHeight - HELP_SCREEN_MARGIN - height);
  return RECT{left, top, left + width, top + height};
}

POINT CursorPoint(LPARAM lParam) {
  // WM_CONTEXTMENU carries -1 when it came from the keyboard, so the cursor's place stands in. The
  // GET_X and GET_Y macros keep the sign, which matters on monitors left of or above the primary
  // one.
  if (lParam == -1) {
    POINT cursor{};
    GetCursorPos(&cursor);
    return cursor;
  }
  return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace

// The four ids all have a row in HELP_TOPICS, so the fallback in ShowPageHelp finds a topic.
DWORD OverviewHelpId(PageKind kind) {
  switch (kind) {
    case PAGE_BASIC: return 4096;
    case PAGE_ADVANCED: return 8704;
    case PAGE_ACCESSORIES: return 12288;
    case PAGE_SUPPORT: break;
  }
  return 16384;
}

LPCWSTR HelpTopic(DWORD helpId) {
  for (const HelpTopicRow& row : HELP_TOPICS) {
    if (row.helpId == helpId) return row.topic;
  }
  return nullptr;
}

// A state that IsSheetState refuses leaves the page as the template made it: nothing is stored and
// no button moves.
SheetState* InitPageFrame(HWND page, LPARAM lParam, PageKind kind) {
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* state = record != nullptr ? reinterpret_cast<SheetState*>(record->lParam) : nullptr;
  if (!IsSheetState(state)) return nullptr;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  LayOutButtons(page, kind);
  // Comes after the layout, which neither enables nor disables Default on the pages that keep it,
  // so the two steps don't undo each other.
  if (!state->canModify) DisableEditing(page, kind);
  return state;
}

// The pointer is checked again on each call, so callers need to test for null and nothing more.
SheetState* PageState(HWND page) {
  auto* state = reinterpret_cast<SheetState*>(GetWindowLongPtrW(page, DWLP_USER));
  return IsSheetState(state) ? state : nullptr;
}

// The user may have closed the help window already, so the handle is tested before the engine is
// asked. Clearing it makes a second call harmless, as when PSN_RESET is followed by WM_DESTROY.
void CloseHelp(SheetState* state) {
  if (state == nullptr || state->helpWindow == nullptr) return;
  if (IsWindow(state->helpWindow)) {
    const PFN_HtmlHelpW engine = HelpEngine();
    if (engine != nullptr) engine(nullptr, nullptr, HH_CLOSE_ALL, 0);
  }
  state->helpWindow = nullptr;
}

bool ShowPageHelp(HWND page, SheetState* state, PageKind kind, DWORD helpId, POINT cursor) {
  if (state == nullptr || state->helpPath == nullptr || helpId == 0) return false;
  LPCWSTR topic = HelpTopic(helpId);
  if (topic == nullptr) topic = HelpTopic(OverviewHelpId(kind));
  const PFN_HtmlHelpW engine = HelpEngine();
  if (engine == nullptr) return false;
  const HRESULT com = CoInitialize(nullptr);
  // S_FALSE means COM was already initialised on this thread; it still counts and must be balanced
  // by CoUninitialize. Other answers, such as a different threading model, end the call without
  // help.
  if (com != S_OK && com != S_FALSE) return false;
  // The part after ">" names the window type within the help file that the following calls refer
  // to.
  const std::u16string file = std::u16string(state->helpPath) + u">sub";
  HH_WINTYPE* type = nullptr;
  engine(page, file.c_str(), HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&type));
  // The position has to be set before the topic is displayed, and the engine takes the rectangle
  // into account when its flag is in fsValidMembers. Without a window type the topic is still
  // shown, at the engine's own place.
  if (type != nullptr) {
    type->rcWindowPos = HelpWindowBox(cursor);
    type->fsValidMembers |= HHWIN_PARAM_RECT;
    engine(page, file.c_str(), HH_SET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(type));
  }
  const HWND window = engine(page, file.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topic));
  CoUninitialize();
  // A failed call keeps the earlier handle, so CloseHelp can still close a window opened before.
  if (window != nullptr) state->helpWindow = window;
  return window != nullptr;
}

bool PageFrameMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageKind kind,
                      const ControlHelp* helpTable, INT_PTR* answer) {
  SheetState* state = PageState(page);
  switch (message) {
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      // Fills the part that needs repainting with the dialog face colour. The TRUE answer tells
      // Windows that the background is done.
      RECT box;
      GetClipBox(dc, &box);
      FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
      *answer = TRUE;
      return true;
    }
    case WM_DESTROY:
      CloseHelp(state);
      *answer = FALSE;
      return true;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // HELPINFO can also describe a menu item, whose id must not be looked up among the controls.
      if (info != nullptr && info->iContextType == HELPINFO_WINDOW) {
        ShowPageHelp(page, state, kind, HelpIdOf(helpTable, info->iCtrlId), info->MousePos);
      }
      *answer = TRUE;
      return true;
    }
    case WM_CONTEXTMENU: {
      const POINT point = CursorPoint(lParam);
      const DWORD helpId = HelpIdAt(page, helpTable, point);
      if (helpId != 0 && HelpChosen(page, point)) ShowPageHelp(page, state, kind, helpId, point);
      *answer = TRUE;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Apply needs the state for its callback, so without one the notification is left unhandled.
      if (header == nullptr || state == nullptr) return false;
      switch (header->code) {
        case PSN_APPLY:
          // Reports OK as the result of the sheet to the common property sheet code that called
          // it. PSNRET_NOERROR goes to DWLP_MSGRESULT because the return value of a dialog
          // procedure only says that the message was handled.
          state->callback(state->comSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(state->comSheet), CPSUI_OK);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          *answer = TRUE;
          return true;
        case PSN_HELP: {
          POINT cursor{};
          GetCursorPos(&cursor);
          ShowPageHelp(page, state, kind, OverviewHelpId(kind), cursor);
          *answer = TRUE;
          return true;
        }
        case PSN_RESET:
          CloseHelp(state);
          *answer = TRUE;
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}
