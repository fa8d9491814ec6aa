// The property sheet frame: a dialog with a tab control, the pages shown in
// its display area, OK, Cancel, Apply and Help, and the PSN_* exchange with
// the pages.
#include <algorithm>
#include <vector>

#include "pxwin/dialog_builder.h"
#include "pxwin/gdi.h"
#include "pxwin/kernel.h"
#include "sheets/sheet_pages.h"
#include "user/dialog_build.h"

namespace pxsheets {
namespace {

// Runs a modal property sheet: PropertySheetW gathers the page handles, creates the frame from a
// template built in memory, adds the tabs, lays everything out and runs the dialog loop. SheetProc
// turns buttons, tab clicks and PSM_* messages into Show, Switch, Apply and Cancel, which question
// the pages through Tell. They share one Sheet on PropertySheetW's stack, reached through
// DWLP_USER. Its page list and the tab control must keep the same order, since one index serves
// both. A page's window is made when it is first shown, so loops over the pages must allow for
// pages without one.
constexpr LONG MARGIN = 7;
// Button sizes are pixels, passed to MoveWindow as they are, while page sizes are converted from
// dialog units.
constexpr LONG BUTTON_WIDTH = 75;
constexpr LONG BUTTON_HEIGHT = 23;
constexpr LONG BUTTON_GAP = 6;

struct Sheet {
  DWORD flags = 0;
  std::vector<HPROPSHEETPAGE> pages;
  // -1 while no page is shown; PageAt answers null for it and Tell then answers 0, so the first
  // Show needs no special case.
  INT current = -1;
  bool applied = false;  // Apply (or OK) succeeded at least once
  INT_PTR result = 0;
  HWND window = nullptr;
  HWND tabs = nullptr;
  RECT display{};  // the pages' area in the sheet's client coordinates
};

// Null until WM_INITDIALOG has stored the pointer; SheetProc leaves earlier messages alone.
Sheet* SheetOf(HWND window) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(window, DWLP_USER)); }

// Null for an index out of range, -1 included, and for a page destroyed since it was added.
Page* PageAt(const Sheet& sheet, INT index) {
  return index >= 0 && static_cast<size_t>(index) < sheet.pages.size() ? PageOf(sheet.pages[static_cast<size_t>(index)]) : nullptr;
}

// Tells a page; its answer (DWLP_MSGRESULT of a page that handled it).
LRESULT Tell(const Sheet& sheet, const Page* page, UINT code, LPARAM lParam = 0) {
  // A page without a window counts as answering 0, which is consent for the codes whose answer is
  // read here.
  if (page == nullptr || !IsWindow(page->window)) return 0;
  PSHNOTIFY notice{{sheet.window, 0, code}, lParam};
  return SendMessageW(page->window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// Makes the page's window once; later calls find it, so its controls keep their contents between
// tab changes. After a failure there is no window, and the next Show tries again.
bool Make(Sheet& sheet, Page& page) {
  if (IsWindow(page.window)) return true;
  // A callback that answers 0 to PSPCB_CREATE keeps its page from being made.
  if ((page.page.dwFlags & PSP_USECALLBACK) && page.page.pfnCallback != nullptr &&
      page.page.pfnCallback(nullptr, PSPCB_CREATE, &page.page) == 0) {
    return false;
  }
  page.window = pxuser::BuildDialog(page.page.hInstance, page.templateBytes, page.templateSize, sheet.window,
                                    page.page.pfnDlgProc, reinterpret_cast<LPARAM>(&page.page), true);
  if (page.window == nullptr) return false;
  // Page templates are written disabled, as for a dialog that is not shown
  // by itself; in the sheet the page takes input.
  EnableWindow(page.window, TRUE);
  // Each page gets the whole display area, whatever its own template says, so Layout must have run
  // before the first page is shown.
  MoveWindow(page.window, sheet.display.left, sheet.display.top, sheet.display.right - sheet.display.left,
             sheet.display.bottom - sheet.display.top, TRUE);
  return true;
}

// Shows page `index` if it accepts (PSN_SETACTIVE answers 0); whether it is current.
bool Show(Sheet& sheet, INT index) {
  Page* page = PageAt(sheet, index);
  if (page == nullptr || !Make(sheet, *page)) return false;
  // Asked before anything is hidden, so a refusal leaves the old page and `current` as they were.
  if (Tell(sheet, page, PSN_SETACTIVE) != 0) return false;
  if (Page* old = PageAt(sheet, sheet.current); old != nullptr && old != page) ShowWindow(old->window, SW_HIDE);
  sheet.current = index;
  // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so this does not come back into
  // SheetProc.
  SendMessageW(sheet.tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowWindow(page->window, SW_SHOW);
  return true;
}

// Lets the current page go (PSN_KILLACTIVE answers FALSE) and shows another.
bool Switch(Sheet& sheet, INT index) {
  if (index == sheet.current) return true;
  if (Tell(sheet, PageAt(sheet, sheet.current), PSN_KILLACTIVE) != 0) return false;
  if (Show(sheet, index)) return true;
  // A failed Show has left `current` alone, so the tab selection is put back to the page still on
  // view.
  SendMessageW(sheet.tabs, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
  return false;
}

// Apply is enabled while at least one page is marked changed, and PSM_UNCHANGED from one page does
// not disable it while another is still marked.
void UpdateApply(const Sheet& sheet) {
  bool any = false;
  for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) {
    if (const Page* page = PageAt(sheet, i)) any = any || page->changed;
  }
  EnableWindow(GetDlgItem(sheet.window, ID_APPLY_NOW), any);
}

// OK (`ok`) or Apply: the current page lets go, then every page made so
// far applies. Whether all of them did.
bool Apply(Sheet& sheet, bool ok) {
  // Comes before the PSN_APPLY round, so a current page that refuses to let go stops the whole run
  // before any page has applied.
  if (Tell(sheet, PageAt(sheet, sheet.current), PSN_KILLACTIVE) != 0) return false;
  for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) {
    Page* page = PageAt(sheet, i);
    // A page that was never shown has no window and is passed over.
    if (page == nullptr || !IsWindow(page->window)) continue;
    // The notice's lParam is 1 for OK and 0 for Apply.
    const LRESULT answer = Tell(sheet, page, PSN_APPLY, ok);
    if (answer == PSNRET_INVALID) {
      // Brings the refusing page forward. If page 1 of 0, 1 and 2 refuses, page 0 has already
      // applied, page 2 is not asked, and all `changed` marks stay, because they are cleared below
      // after full success.
      Show(sheet, i);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) {
    if (Page* page = PageAt(sheet, i)) page->changed = false;
  }
  sheet.applied = true;
  UpdateApply(sheet);
  return true;
}

void Cancel(Sheet& sheet) {
  if (Tell(sheet, PageAt(sheet, sheet.current), PSN_QUERYCANCEL) != 0) return;
  // The current page alone could object; now each page that has a window is told to drop its
  // edits.
  for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) Tell(sheet, PageAt(sheet, i), PSN_RESET);
  // Cancelling after a successful Apply still answers 1, since something was applied.
  sheet.result = sheet.applied ? 1 : 0;
  EndDialog(sheet.window, sheet.result);
}

// Places the tab control, the display area and the buttons from the largest page.
void Layout(Sheet& sheet) {
  LONG width = 0, height = 0;
  for (HPROPSHEETPAGE handle : sheet.pages) {
    const Page* page = PageOf(handle);
    pxuser::TemplateSummary summary{};
    if (page == nullptr || !pxuser::SummarizeTemplate(page->templateBytes, page->templateSize, summary)) continue;
    // A dialog unit is a quarter of the base width across and an eighth of the base height down:
    // 200 units at a base width of 6 make 300 pixels. Templates are measured because the page
    // windows do not exist yet.
    width = std::max<LONG>(width, MulDiv(summary.units.cx, summary.base.cx, 4));
    height = std::max<LONG>(height, MulDiv(summary.units.cy, summary.base.cy, 8));
  }
  RECT tabArea{0, 0, width, height};
  // TRUE asks for the reverse conversion, from the wanted display area to the whole control, so
  // left and top normally come out negative.
  SendMessageW(sheet.tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabArea));
  const LONG tabWidth = tabArea.right - tabArea.left, tabHeight = tabArea.bottom - tabArea.top;
  MoveWindow(sheet.tabs, MARGIN, MARGIN, tabWidth, tabHeight, TRUE);
  // For a page of 300 by 200 and an adjusted area of -4, -24, 304, 204, the control is 308 by 228
  // and the display area is 11, 31, 311, 231 in the sheet.
  sheet.display = RECT{MARGIN - tabArea.left, MARGIN - tabArea.top, MARGIN - tabArea.left + width, MARGIN - tabArea.top + height};
  const LONG clientWidth = tabWidth + 2 * MARGIN;
  const LONG buttonsTop = MARGIN + tabHeight + MARGIN;
  const LONG clientHeight = buttonsTop + BUTTON_HEIGHT + MARGIN;
  LONG x = clientWidth - MARGIN;
  // Placed from the right edge leftwards, so the row reads OK, Cancel, Apply, Help. With a client
  // width of 322 the first button starts at 240 and the next at 159.
  for (INT id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
    const HWND button = GetDlgItem(sheet.window, id);
    // The style bit is read because IsWindowVisible also depends on the frame being shown. A
    // hidden button takes no room in the row.
    if (button == nullptr || !(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE)) continue;
    x -= BUTTON_WIDTH;
    MoveWindow(button, x, buttonsTop, BUTTON_WIDTH, BUTTON_HEIGHT, TRUE);
    x -= BUTTON_GAP;
  }
  RECT window{0, 0, clientWidth, clientHeight}, client;
  GetWindowRect(sheet.window, &window);
  GetClientRect(sheet.window, &client);
  // A client rectangle starts at 0, 0, so the differences are what borders and caption add.
  const LONG frameX = (window.right - window.left) - client.right, frameY = (window.bottom - window.top) - client.bottom;
  const LONG outerWidth = clientWidth + frameX, outerHeight = clientHeight + frameY;
  MoveWindow(sheet.window, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2,
             outerWidth, outerHeight, TRUE);
}

INT IndexOf(const Sheet& sheet, HPROPSHEETPAGE handle) {
  const auto at = std::find(sheet.pages.begin(), sheet.pages.end(), handle);
  return at == sheet.pages.end() ? -1 : static_cast<INT>(at - sheet.pages.begin());
}

// The tab is inserted at the list's size before the handle is pushed, which gives both the same
// index.
void AddTab(Sheet& sheet, HPROPSHEETPAGE handle) {
  const Page* page = PageOf(handle);
  if (page == nullptr) return;
  TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(page->title.c_str()), 0, 0, 0};
  SendMessageW(sheet.tabs, TCM_INSERTITEMW, sheet.pages.size(), reinterpret_cast<LPARAM>(&item));
  sheet.pages.push_back(handle);
}

LRESULT SheetMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETCURSEL: {
      // A page handle in lParam wins over the index in wParam; an unknown handle becomes -1, which
      // Show refuses.
      const INT index = lParam != 0 ? IndexOf(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<INT>(wParam);
      return Switch(sheet, index);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) {
        Page* page = PageAt(sheet, i);
        if (page != nullptr && page->window == reinterpret_cast<HWND>(wParam)) page->changed = message == PSM_CHANGED;
      }
      UpdateApply(sheet);
      return TRUE;
    case PSM_GETTABCONTROL:
      return reinterpret_cast<LRESULT>(sheet.tabs);
    case PSM_GETCURRENTPAGEHWND: {
      const Page* page = PageAt(sheet, sheet.current);
      return reinterpret_cast<LRESULT>(page != nullptr ? page->window : nullptr);
    }
    case PSM_QUERYSIBLINGS:
      for (INT i = 0; i < static_cast<INT>(sheet.pages.size()); ++i) {
        const Page* page = PageAt(sheet, i);
        if (page == nullptr || !IsWindow(page->window)) continue;
        // The first nonzero answer ends the round, so later pages are not asked.
        if (const LRESULT answer = SendMessageW(page->window, PSM_QUERYSIBLINGS, wParam, lParam)) return answer;
      }
      return 0;
    case PSM_APPLY:
      return Apply(sheet, false);
    case PSM_PRESSBUTTON: {
      const INT ids[] = {0, IDOK, 0, 0, ID_APPLY_NOW, IDCANCEL, IDHELP};
      const INT id = wParam < std::size(ids) ? ids[wParam] : 0;
      // Posted rather than sent, so a page may press a button from its own handler and return
      // before the button acts.
      if (id != 0) PostMessageW(sheet.window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
      return TRUE;
    }
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextW(sheet.window, IDCANCEL, u"Close");
      EnableWindow(GetDlgItem(sheet.window, IDOK), FALSE);
      return TRUE;
    case PSM_SETTITLEW:
      if (lParam != 0 && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(lParam))) {
        std::u16string title = reinterpret_cast<LPCWSTR>(lParam);
        if (wParam & PSH_PROPTITLE) title += u" Properties";
        SetWindowTextW(sheet.window, title.c_str());
      }
      return TRUE;
    case PSM_ADDPAGE:
      if (PageOf(reinterpret_cast<HPROPSHEETPAGE>(lParam)) == nullptr) return FALSE;
      AddTab(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam));
      return TRUE;
    case PSM_REMOVEPAGE: {
      const INT index = lParam != 0 ? IndexOf(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<INT>(wParam);
      if (PageAt(sheet, index) == nullptr) return FALSE;
      if (index == sheet.current) {
        // The left neighbour takes over, or the right one for the first page: removing page 2
        // shows 1, removing page 0 also shows 1.
        const INT other = index > 0 ? index - 1 : index + 1;
        if (PageAt(sheet, other) != nullptr) Show(sheet, other);
      }
      // Destroys the page's window as well. The handle is read from the list, so the entry is
      // erased afterwards.
      DestroyPropertySheetPage(sheet.pages[static_cast<size_t>(index)]);
      sheet.pages.erase(sheet.pages.begin() + index);
      SendMessageW(sheet.tabs, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
      if (sheet.current > index) --sheet.current;
      if (sheet.current == index) sheet.current = sheet.pages.empty() ? -1 : std::max(0, index - 1);
      return TRUE;
    }
    case PSM_ISDIALOGMESSAGE:
      return IsDialogMessageW(sheet.window, reinterpret_cast<MSG*>(lParam));
    default:
      return 0;
  }
}

INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG brings the Sheet in lParam, before DWLP_USER holds it.
  Sheet* sheet = message == WM_INITDIALOG ? reinterpret_cast<Sheet*>(lParam) : SheetOf(window);
  if (sheet == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      sheet->window = window;
      sheet->tabs = GetDlgItem(window, IDC_PROPSHEET_TAB);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          // The sheet stays open when a page refuses, so the user can correct it.
          if (Apply(*sheet, true)) {
            sheet->result = 1;
            EndDialog(window, 1);
          }
          return TRUE;
        case IDCANCEL:
          Cancel(*sheet);
          return TRUE;
        case ID_APPLY_NOW:
          Apply(*sheet, false);
          return TRUE;
        case IDHELP:
          Tell(*sheet, PageAt(*sheet, sheet->current), PSN_HELP);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom != sheet->tabs) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        // The page may refuse to go: TRUE keeps the tab where it is.
        const bool refused = Tell(*sheet, PageAt(*sheet, sheet->current), PSN_KILLACTIVE) != 0;
        // A dialog procedure's return value says whether it handled the message; the answer itself
        // travels in DWLP_MSGRESULT.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, refused);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        // The tab has moved by now and the old page already agreed in TCN_SELCHANGING, so this
        // calls Show and not Switch, which would ask it again. If the new page refuses, the tab
        // goes back.
        const INT chosen = static_cast<INT>(SendMessageW(sheet->tabs, TCM_GETCURSEL, 0, 0));
        if (!Show(*sheet, chosen)) SendMessageW(sheet->tabs, TCM_SETCURSEL, static_cast<WPARAM>(sheet->current), 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      // Messages in this range that SheetMessage does not know are answered with 0.
      if (message >= PSM_SETCURSEL && message <= PSM_SETTITLEW) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, SheetMessage(*sheet, message, wParam, lParam));
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace
}  // namespace pxsheets

using namespace pxsheets;

PXWINAPI INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (header == nullptr || header->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || header->nPages == 0 ||
      (header->dwFlags & PSH_PROPSHEETPAGE ? header->ppsp == nullptr : header->phpage == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (header->dwFlags & PSH_MODELESS) {
    // The sheet owns the pages it was handed, even the ones it cannot show.
    if (!(header->dwFlags & PSH_PROPSHEETPAGE)) {
      for (UINT i = 0; i < header->nPages; ++i) DestroyPropertySheetPage(header->phpage[i]);
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  std::vector<HPROPSHEETPAGE> handles;
  bool madeHere = (header->dwFlags & PSH_PROPSHEETPAGE) != 0;
  for (UINT i = 0; i < header->nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (madeHere) {
      // Steps by the first record's dwSize and not by sizeof, so the records must share one size:
      // at 120 bytes each, the third starts at byte 240.
      const auto* page = reinterpret_cast<LPCPROPSHEETPAGEW>(reinterpret_cast<const BYTE*>(header->ppsp) + i * header->ppsp->dwSize);
      handle = CreatePropertySheetPageW(page);
    } else {
      handle = PageOf(header->phpage[i]) != nullptr ? header->phpage[i] : nullptr;
    }
    if (handle == nullptr) {
      for (HPROPSHEETPAGE made : handles) DestroyPropertySheetPage(made);
      // Handles that were passed in are used up even on failure. Those the loop above destroyed
      // are no longer registered and are refused, so none is freed twice.
      if (!madeHere) for (UINT j = 0; j < header->nPages; ++j) DestroyPropertySheetPage(header->phpage[j]);
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    handles.push_back(handle);
  }
  std::u16string caption;
  if (header->pszCaption != nullptr) {
    if (IS_INTRESOURCE(header->pszCaption)) {
      WCHAR text[256];
      LoadStringW(header->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(header->pszCaption)), text, 256);
      caption = text;
    } else {
      caption = header->pszCaption;
    }
  }
  if (header->dwFlags & PSH_PROPTITLE) caption += u" Properties";

  const DWORD visible = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  // The sizes here and below are provisional; Layout sets the real ones once the pages are known.
  PxDialogBuilder frame(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 100, 100, caption);
  // Unwanted Apply and Help buttons are created hidden, not left out, so GetDlgItem still finds
  // them. Apply starts disabled because no page is changed yet.
  frame.Control(WC_TABCONTROLW, IDC_PROPSHEET_TAB, u"", visible | WS_GROUP, 0, 0, 10, 10)
      .Control(0x80, IDOK, u"OK", visible | WS_GROUP | BS_DEFPUSHBUTTON, 0, 0, 10, 10)
      .Control(0x80, IDCANCEL, u"Cancel", visible | BS_PUSHBUTTON, 0, 0, 10, 10)
      .Control(0x80, ID_APPLY_NOW, u"&Apply", (header->dwFlags & PSH_NOAPPLYNOW) ? WS_CHILD : visible | WS_DISABLED, 0, 0, 10, 10)
      .Control(0x80, IDHELP, u"Help", (header->dwFlags & PSH_HASHELP) ? visible : WS_CHILD, 0, 0, 10, 10);
  Sheet sheet;
  sheet.flags = header->dwFlags;
  // Raised to the top-level window, since a child window cannot own a popup.
  const HWND owner = header->hwndParent != nullptr ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
  // Read before the frame exists, as the SetFocus below moves the focus away; RunDialogModal
  // receives it.
  const HWND focus = GetFocus();
  // WM_INITDIALOG runs inside this call, so sheet.window and sheet.tabs are set when it returns.
  const HWND window = PxCreateDialogFromBytes(header->hInstance, frame.Bytes().data(), frame.Bytes().size(), owner, SheetProc,
                                              reinterpret_cast<LPARAM>(&sheet));
  INT_PTR result = -1;
  if (window != nullptr) {
    // The order matters: AddTab fills sheet.pages, Layout measures them, and Show needs the
    // display area Layout computed.
    for (HPROPSHEETPAGE handle : handles) AddTab(sheet, handle);
    Layout(sheet);
    if (header->dwFlags & PSH_USECALLBACK && header->pfnCallback != nullptr) header->pfnCallback(window, PSCB_INITIALIZED, 0);
    const UINT start = header->nStartPage < handles.size() ? header->nStartPage : 0;
    if (!Show(sheet, static_cast<INT>(start))) {
      // When the start page refuses, the first page that accepts is taken; if none does, the sheet
      // opens with `current` at -1.
      for (INT i = 0; i < static_cast<INT>(sheet.pages.size()) && sheet.current < 0; ++i) Show(sheet, i);
    }
    if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) SetFocus(first);
    result = pxuser::RunDialogModal(window, owner, focus);
  }
  // The sheet owns its pages from now on: they go with it.
  for (HPROPSHEETPAGE handle : sheet.pages.empty() ? handles : sheet.pages) DestroyPropertySheetPage(handle);
  return result;
}
