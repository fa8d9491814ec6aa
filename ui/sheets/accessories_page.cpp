// The Accessories page of the device sheet: the installed options, the paper
// in each tray, the source of automatic selection and the printer picture.
// It edits the working record; the device sheet stores its device values in
// the printer's data when it closes with OK.
#include <vector>

#include "printer/device_values.h"
#include "printer/printer_values.h"
#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "settings/model_identity.h"
#include "sheets/accessories_rules.h"
#include "sheets/control_helpers.h"
#include "sheets/page_frame.h"
#include "sheets/pages.h"

namespace {

constexpr INT ID_DEFAULT = 16;
constexpr INT ID_FRAME = 430;
constexpr INT ID_PICTURE = 431;
constexpr INT ID_AVAILABLE = 437;
constexpr INT ID_INSTALLED = 438;
constexpr INT ID_ADD = 440;
constexpr INT ID_REMOVE = 441;
constexpr INT ID_TRAY_ID_HEADER = 445;
constexpr INT ID_TRAYS = 446;
constexpr INT ID_PAPER = 449;
constexpr INT ID_SOURCE = 450;
constexpr INT ID_UPDATE = 451;
// Printer memory and its automatic detection: never shown.
constexpr INT MEMORY_CONTROLS[] = {453, 454, 455, 456, 452, 439};
// Add and Remove are not here, because UpdateOptionButtons also makes them depend on a selection.
constexpr INT EDITING_CONTROLS[] = {ID_AVAILABLE, ID_INSTALLED, ID_TRAYS, ID_PAPER, ID_SOURCE, ID_UPDATE};

constexpr BYTE REFRESH_OPTIONS = 0x07;  // Basic sources and media, Advanced duplex
constexpr BYTE REFRESH_DEFAULTS = 0x0D;  // Basic sources, Advanced duplex and memory

constexpr WORD PRINTER_PICTURE = 13118;
constexpr WORD LOWER_TRAY_PICTURE = 13119;
constexpr WORD OPTIONS_PICTURE = 13157;  // model number 1, of this library
constexpr WORD MODEL_OPTIONS_PICTURE = 13210;
constexpr UINT OPTIONS_STRING = 440;

constexpr WCHAR SAVE_VALUE[] = u"SAVE";
constexpr WORD TAB_STOPS_RESOURCE = 100;

constexpr ControlHelp ACCESSORIES_HELP[] = {
    {435, 12544}, {436, 12544}, {437, 12544}, {438, 12544}, {439, 12544}, {440, 12544}, {441, 12544},
    {442, 45568}, {443, 45568}, {444, 45568}, {445, 45568}, {446, 45568},
    {447, 45569}, {448, 45569}, {449, 45569}, {450, 45569}, {451, 45569}, {0, 0},
};

LRESULT Send(HWND page, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(GetDlgItem(page, id), message, wParam, lParam);
}

// The page may change settings: it had the permission and the printer took
// its probe. The tray list is enabled exactly then.
bool CanEdit(HWND page) { return IsWindowEnabled(GetDlgItem(page, ID_TRAYS)) != 0; }

// Whether the user may change the printer's device settings: a "SAVE" value
// the printer takes, taken away again so that nothing of the probe stays.
bool PrinterTakesSettings(HANDLE printer) {
  // The answer rests on this write alone; whether the value could be deleted again does not change
  // it.
  if (!SetPrinterDword(printer, SAVE_VALUE, 1)) return false;
  DeletePrinterDataW(printer, const_cast<LPWSTR>(SAVE_VALUE));
  return true;
}

// The reset also clears the selection, so callers that need one must set it again. Each row
// carries its data, which later code uses instead of the row's text or position. The data goes to
// the index the add message returns, since a sorted list may place the row elsewhere.
void FillList(HWND page, INT id, const std::vector<AccessoryRow>& rows, bool listBox) {
  const UINT reset = listBox ? LB_RESETCONTENT : CB_RESETCONTENT;
  const UINT add = listBox ? LB_ADDSTRING : CB_ADDSTRING;
  const UINT setData = listBox ? LB_SETITEMDATA : CB_SETITEMDATA;
  Send(page, id, reset);
  for (const AccessoryRow& row : rows) {
    const LRESULT index = Send(page, id, add, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
    if (index >= 0) Send(page, id, setData, static_cast<WPARAM>(index), row.data);
  }
}

// The item data of the selected row, or `none`.
LONG_PTR SelectedData(HWND page, INT id, bool listBox, LONG_PTR none) {
  const LRESULT index = Send(page, id, listBox ? LB_GETCURSEL : CB_GETCURSEL);
  if (index < 0) return none;
  return Send(page, id, listBox ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(index));
}

// Selects the first row whose data is `data`, else row 0; whether a row had it.
bool SelectData(HWND page, INT id, LONG_PTR data) {
  // These are combo box messages, so this does not work for the list boxes on the page.
  const LRESULT count = Send(page, id, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    if (Send(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i)) == data) {
      Send(page, id, CB_SETCURSEL, static_cast<WPARAM>(i));
      return true;
    }
  }
  Send(page, id, CB_SETCURSEL, 0);
  return false;
}

// Each button needs an editable page and a selected row in its own list. Refilling the lists
// clears both selections, so this has to run after it as well as after each change of selection.
void UpdateOptionButtons(HWND page) {
  const bool editing = CanEdit(page);
  EnableWindow(GetDlgItem(page, ID_ADD), editing && Send(page, ID_AVAILABLE, LB_GETCURSEL) >= 0);
  EnableWindow(GetDlgItem(page, ID_REMOVE), editing && Send(page, ID_INSTALLED, LB_GETCURSEL) >= 0);
}

void FillOptionLists(HWND page, const SheetState& state) {
  const PrivateSettings& priv = state.settings.priv;
  std::vector<AccessoryRow> installed;
  for (int bit = 0; bit < ACCESSORY_BITS; ++bit) {
    // The bit number is the row's data; ChangeOption turns it back into a mask.
    if (priv.accessoriesLow & (1u << bit)) installed.push_back({AccessoryName(priv, bit, StringModule()), bit});
  }
  std::vector<AccessoryRow> available;
  // The lower tray is the one option offered for adding, and only while it is not installed and
  // the model has it. Its row carries bit 0.
  if (!(priv.accessoriesLow & ACCESSORY_LOWER_TRAY) && HasLowerTrayOption(ModelNumber(priv))) {
    available.push_back({AccessoryName(priv, 0, StringModule()), 0});
  }
  FillList(page, ID_INSTALLED, installed, true);
  FillList(page, ID_AVAILABLE, available, true);
  UpdateOptionButtons(page);
}

void FillPaperList(HWND page, const SheetState& state) {
  // The row's data, not its position, is the index into `trayPaper`; without a selected tray it is
  // -1.
  const auto entry = static_cast<int>(SelectedData(page, ID_TRAYS, true, -1));
  FillList(page, ID_PAPER, TrayPaperRows(state.settings, state.model, entry, StringModule()), false);
  // The range is tested before the array is read, and anything outside it selects the unknown
  // paper.
  const LONG paper = entry >= 0 && entry < TRAY_ENTRIES ? state.settings.priv.trayPaper[entry][0] : TRAY_PAPER_UNKNOWN;
  SelectData(page, ID_PAPER, paper);
}

// Rebuilds the tray list with row `selected` chosen, then the paper list for it.
void FillTrayList(HWND page, const SheetState& state, LRESULT selected) {
  const HMODULE strings = StringModule();
  const HRSRC found = FindResourceW(strings, MAKEINTRESOURCEW(TAB_STOPS_RESOURCE), RT_RCDATA);
  const auto* resource =
      found != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(strings, found))) : nullptr;
  // A missing resource is passed on as a null pointer with size 0.
  const std::vector<INT> stops = TrayListTabStops(resource, found != nullptr ? SizeofResource(strings, found) : 0);
  Send(page, ID_TRAYS, LB_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data()));
  FillList(page, ID_TRAYS, TrayListRows(state.settings, state.model, StringModule()), true);
  Send(page, ID_TRAYS, LB_SETCURSEL, static_cast<WPARAM>(selected));
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the paper list has to be filled from here.
  FillPaperList(page, state);
}

void FillSourceList(HWND page, SheetState& state) {
  FillList(page, ID_SOURCE, DefaultSourceRows(state.settings.priv, StringModule()), false);
  // A source whose tray is gone is shown, and kept, as automatic selection.
  DWORD& source = state.settings.priv.undefinedTrayPaper;
  // SelectData has by now moved the box to row 0, and the record has to follow what is shown.
  if (!SelectData(page, ID_SOURCE, static_cast<LONG_PTR>(source))) source = SOURCE_AUTOMATIC;
}

// Rebuilds the whole page from the record, so callers change the record first. The tray selection
// returns to row 0, and the picture is redrawn because it shows the lower tray when that is
// installed.
void FillPage(HWND page, SheetState& state) {
  FillOptionLists(page, state);
  FillTrayList(page, state, 0);
  FillSourceList(page, state);
  InvalidateRect(GetDlgItem(page, ID_PICTURE), nullptr, TRUE);
}

// The page's parent is the property sheet, which learns from this message that the page holds
// changes not yet applied.
void MarkChanged(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// After the options changed: the settings that follow them, what the
// document pages reload, the lists and the picture.
void OptionsChanged(HWND page, SheetState& state, BYTE refresh) {
  // Added to the flags already there, so that reloads still waiting from an earlier change are not
  // lost.
  state.settings.priv.refreshFlags |= refresh;
  FillPage(page, state);
  MarkChanged(page);
}

void ChangeOption(HWND page, SheetState& state, INT list, bool install) {
  // A double-click arrives here without going through the buttons, so the selection and the
  // permission are both checked again.
  const LONG_PTR bit = SelectedData(page, list, true, -1);
  if (bit < 0 || bit >= ACCESSORY_BITS || !CanEdit(page)) return;
  WORD& options = state.settings.priv.accessoriesLow;
  // The shift binds before the `|`. With options 0x0004, installing bit 0 gives 0x0005; removing
  // bit 2 from that leaves 0x0001.
  options = install ? static_cast<WORD>(options | 1u << bit) : static_cast<WORD>(options & ~(1u << bit));
  // Runs after the bit has changed and before the page is refilled, so that the lists show the
  // settings as it leaves them.
  ApplyAccessories(&state.settings);
  OptionsChanged(page, state, REFRESH_OPTIONS);
}

void UpdateTrayPaper(HWND page, SheetState& state) {
  const LRESULT row = Send(page, ID_TRAYS, LB_GETCURSEL);
  const auto entry = static_cast<int>(SelectedData(page, ID_TRAYS, true, -1));
  // Both a tray and a paper must be selected, and the entry must lie inside `trayPaper`, since it
  // is used as an index next.
  if (row < 0 || entry < 0 || entry >= TRAY_ENTRIES || Send(page, ID_PAPER, CB_GETCURSEL) < 0) return;
  state.settings.priv.trayPaper[entry][0] = static_cast<LONG>(SelectedData(page, ID_PAPER, false, TRAY_PAPER_UNKNOWN));
  // The tray's text includes its paper, so the list is rebuilt; `row` was read beforehand because
  // the rebuild clears the selection, and passing it keeps the user on the same tray.
  FillTrayList(page, state, row);
  MarkChanged(page);
}

void DrawPicture(const DRAWITEMSTRUCT& item, const SheetState& state) {
  // The background comes first, because the bitmaps are drawn with transparent parts.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const BYTE model = ModelNumber(state.settings.priv);
  const INT x = item.rcItem.left;
  const INT y = item.rcItem.top;
  // Models 102 and 103 have a picture with their options when the string
  // library says so.
  WCHAR flag[2] = {};
  // Room for one character and its NUL is enough, as only the presence of text counts.
  const bool optionsPicture = (model == 102 || model == 103) && LoadStringW(StringModule(), OPTIONS_STRING, flag, 2) > 0;
  bool drawn = false;
  if (model == 1) {
    drawn = DrawTransparentBitmap(item.hDC, LibraryModule(), OPTIONS_PICTURE, x, y);
  } else {
    drawn = optionsPicture && DrawTransparentBitmap(item.hDC, state.modelModule, MODEL_OPTIONS_PICTURE, x, y);
    // The plain picture is drawn when the one with options is not wanted or could not be drawn.
    drawn = drawn || DrawTransparentBitmap(item.hDC, state.modelModule, PRINTER_PICTURE, x, y);
  }
  // The tray is laid over the printer at the same corner, so it is drawn only when there is a
  // printer under it.
  if (drawn && (state.settings.priv.accessoriesLow & ACCESSORY_LOWER_TRAY)) {
    DrawTransparentBitmap(item.hDC, state.modelModule, LOWER_TRAY_PICTURE, x, y);
  }
}

// Sizes the picture from the model's picture layout, centred in its frame.
void PlacePicture(HWND page, const SheetState& state) {
  // Without a layout the picture keeps the place the dialog gave it.
  if (state.pictureLayout == nullptr) return;
  // Reads the layout as 32-bit numbers, lowest byte first: `at` = 1 takes bytes 4 to 7, and 2C 01
  // 00 00 there means 300.
  const auto number = [&state](int at) {
    const BYTE* p = state.pictureLayout + 4 * at;
    return static_cast<INT>(static_cast<DWORD>(p[0]) | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24);
  };
  RECT frame;
  GetWindowRect(GetDlgItem(page, ID_FRAME), &frame);
  // GetWindowRect answers in screen coordinates. The rectangle is converted as its two corner
  // points into those of the page.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&frame), 2);
  CentrePicture(GetDlgItem(page, ID_PICTURE), number(0), number(1), frame);
}

void InitPage(HWND page, SheetState& state) {
  PlacePicture(page, state);
  KeepHandledAccessories(&state.settings, TowerFeederSupported(state.settings.priv));
  // The permission is tested first, so a user without it causes no write to the printer.
  const bool editing = state.canModify && PrinterTakesSettings(state.printer);
  // This has to come before FillPage: CanEdit reads the answer back from the tray list's enabled
  // state, and the Add and Remove buttons follow it.
  for (INT id : EDITING_CONTROLS) EnableWindow(GetDlgItem(page, id), editing);
  for (INT id : MEMORY_CONTROLS) {
    ShowWindow(GetDlgItem(page, id), SW_HIDE);
    EnableWindow(GetDlgItem(page, id), FALSE);
  }
  if (ModelNumber(state.settings.priv) != 1) {
    ShowWindow(GetDlgItem(page, ID_TRAY_ID_HEADER), SW_HIDE);
    EnableWindow(GetDlgItem(page, ID_TRAY_ID_HEADER), FALSE);
  }
  // This also reaches controls outside EDITING_CONTROLS, such as the Default button. FillPage
  // below does not enable Add and Remove again, since CanEdit is now false.
  if (!editing) {
    // Only the pictures stay: nothing of the page can be changed.
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      const INT id = GetDlgCtrlID(child);
      if (id != ID_FRAME && id != ID_PICTURE) EnableWindow(child, FALSE);
    }
  }
  FillPage(page, state);
}

// Returns true for the page's own controls even when the notification needs no action; false lets
// the common page frame have the message.
bool Command(HWND page, SheetState& state, WORD id, WORD code) {
  switch (id) {
    case ID_ADD:
    case ID_REMOVE:
      if (code == BN_CLICKED) ChangeOption(page, state, id == ID_ADD ? ID_AVAILABLE : ID_INSTALLED, id == ID_ADD);
      return true;
    case ID_AVAILABLE:
    case ID_INSTALLED:
      // A double-click does what the button for that list does: it installs from the available
      // list and removes from the installed one.
      if (code == LBN_DBLCLK) ChangeOption(page, state, id, id == ID_AVAILABLE);
      if (code == LBN_SELCHANGE) UpdateOptionButtons(page);
      return true;
    case ID_TRAYS:
      if (code == LBN_SELCHANGE) FillPaperList(page, state);
      return true;
    case ID_UPDATE:
      if (code == BN_CLICKED) UpdateTrayPaper(page, state);
      return true;
    case ID_SOURCE:
      if (code == CBN_SELCHANGE) {
        // The source goes into the record as soon as it is chosen, whereas a tray's paper waits
        // for the Update button.
        state.settings.priv.undefinedTrayPaper = static_cast<DWORD>(SelectedData(page, ID_SOURCE, false, SOURCE_AUTOMATIC));
        MarkChanged(page);
      }
      return true;
    case ID_DEFAULT:
      if (code == BN_CLICKED) {
        RestoreDefaultAccessories(state.printer, &state.settings, TowerFeederSupported(state.settings.priv));
        OptionsChanged(page, state, REFRESH_DEFAULTS);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR AccessoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (SheetState* state = InitPageFrame(page, lParam, PAGE_ACCESSORIES)) InitPage(page, *state);
    return TRUE;
  }
  // The tests below allow for a null state, because a dialog receives messages such as WM_SETFONT
  // before WM_INITDIALOG. Those go straight to the page frame.
  SheetState* state = PageState(page);
  if (state != nullptr && message == WM_COMMAND && Command(page, *state, LOWORD(wParam), HIWORD(wParam))) {
    return TRUE;
  }
  if (state != nullptr && message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Only the picture is drawn here; a request for another control is answered as not handled.
    if (item == nullptr || item->CtlID != ID_PICTURE) return FALSE;
    DrawPicture(*item, *state);
    return TRUE;
  }
  INT_PTR answer = FALSE;
  return PageFrameMessage(page, message, wParam, lParam, PAGE_ACCESSORIES, ACCESSORIES_HELP, &answer) ? answer
                                                                                                      : FALSE;
}
