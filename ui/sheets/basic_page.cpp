// The Basic page: its lists, its rules and its pictures over the working record.
#include "sheets/basic_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/locale.h"
#include "modeldesc/queries.h"
#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/prsht.h"
#include "services/decimal_text.h"
#include "services/library.h"
#include "services/string_tables.h"
#include "sheets/basic_dialogs.h"
#include "sheets/basic_rules.h"
#include "sheets/control_helpers.h"
#include "sheets/custom_controls.h"
#include "sheets/frame.h"
#include "sheets/page_frame.h"
#include "sheets/page_links.h"
#include "sheets/support_page.h"

namespace {

// Shows the settings record in the controls of one property page and writes user changes back into
// it at once. Messages enter through BasicPageProc, which finds the page's own data in
// GWLP_USERDATA; that data exists from InitPage until WM_DESTROY. A change handler typically reads
// the selected row's item data, updates the record fields that must agree, tells the advanced
// page, invalidates the pictures concerned and reports the change to the sheet. Selecting a row
// from code sends no notification, so the handlers call one another directly after doing so. The
// pictures are drawn from the record alone, and two of them also take clicks that act like a
// choice in a list.
constexpr INT ID_PAPER_NAME = 163, ID_SCALING = 164, ID_OUTPUT_PAPER = 165;
constexpr INT ID_LAYOUT_PICTURE = 166, ID_COPIES_PICTURE = 167, ID_PRINTER_PICTURE = 168;
constexpr INT ID_PAPER_LABEL = 169, ID_PAPER = 170, ID_MULTIPAGE_LABEL = 171, ID_MULTIPAGE = 172;
constexpr INT ID_BORDER_LABEL = 173, ID_BORDER = 174, ID_PORTRAIT = 176, ID_LANDSCAPE = 177;
constexpr INT ID_COPIES = 179, ID_COPIES_SPIN = 180, ID_COLLATE = 181, ID_MEDIA = 183;
constexpr INT ID_SEPARATOR = 184, ID_FIRST_LABEL = 186, ID_FIRST_PAGE = 187, ID_OTHER_LABEL = 188;
constexpr INT ID_OTHER_PAGES = 189, ID_BOTTOM_SEPARATOR = 190, ID_DEFAULT = 16, ID_ABOUT = 12;

// Pairs of a control id and its help number, closed by a pair of zeros; BasicPageProc hands the
// table to the page frame.
constexpr ControlHelp BASIC_HELP[] = {
    {169, 37120}, {170, 37120}, {171, 4608}, {172, 4608}, {173, 4608}, {174, 4608}, {175, 4864},
    {176, 4864},  {177, 4864},  {178, 5120}, {179, 5120}, {180, 5120}, {181, 5120}, {182, 5376},
    {183, 5376},  {185, 5632},  {186, 5632}, {187, 5632}, {188, 5632}, {189, 5632}, {0, 0},
};

constexpr UINT NAME_CUT_MINIMUM = 9;
// A COLORREF holds blue in its high byte, so this is pure blue, not red.
constexpr COLORREF PAPER_NAME_COLOUR = 0xFF0000;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr UINT HAND_CURSOR = 13086;
constexpr UINT STRING_AUTO_SELECT = 3062;
constexpr UINT STRING_SAME_AS_FIRST = 3061;
// Bits of refreshFlags in the settings. Activated acts on the first two and clears them; the other
// two are raised here for use outside this page.
constexpr BYTE REFRESH_SOURCES = 1u << 0;
constexpr BYTE REFRESH_PAPER_TEXT = 1u << 4;
constexpr BYTE REFRESH_ADVANCED_DUPLEX = 1u << 5;
constexpr BYTE NOTICE_MANUAL_SOURCE = 1u << 6;
constexpr WORD OUTPUT_ACCESSORIES = 0x0700;

// What the page keeps besides the state: its Multiple Page rows, the
// copies last accepted and the picture the pointer is over.
struct BasicPage {
  SheetState* state;
  std::vector<MultipageRow> multipage;
  // What ShowCopies puts back in the field after a refused entry. SetCopies keeps it equal to
  // dmCopies.
  SHORT copies;
  // The row of the user-defined paper in the paper list, or -1 when the list has none.
  INT userRow;
  // Setting the text of the copies field raises EN_CHANGE before the call returns; this flag keeps
  // Command from taking that for user input.
  bool updating;  // the page is setting its own controls
  // The picture that holds the mouse capture while the pointer is over a clickable part of it,
  // otherwise null.
  HWND hovered;
};

// Null until InitPage has stored the data and again after WM_DESTROY, so callers have to test it.
BasicPage* PageData(HWND page) { return reinterpret_cast<BasicPage*>(GetWindowLongPtrW(page, GWLP_USERDATA)); }

std::u16string Text(UINT id) {
  WCHAR text[256] = {};
  const INT length = LoadStringW(StringModule(), id, text, 256);
  return std::u16string(text, static_cast<std::size_t>(std::max(length, 0)));
}

// The name line of a two-line paper string.
std::u16string NameLine(UINT id) {
  std::u16string text = Text(id);
  const std::size_t feed = text.find(u'\n');
  return feed == std::u16string::npos ? text : text.substr(0, feed);
}

// Each byte is widened without its sign: 0xE9 becomes U+00E9, where a signed char would have given
// 0xFFE9. A null pointer gives an empty string.
std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; text != nullptr && *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

// `format` with each "%d" replaced by `number`.
std::u16string WithNumber(const std::u16string& format, INT number) {
  const std::u16string digits = Decimal(static_cast<DWORD>(number));
  std::u16string text;
  // The format is walked once and the inserted digits are not looked at again. A "%" not followed
  // by "d" is copied as it stands.
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd') {
      text += digits;
      ++i;
    } else {
      text.push_back(format[i]);
    }
  }
  return text;
}

// The number an option's invocation starts with ("9", "-4").
LONG InvocationNumber(const OptionRecord* option) {
  const char* text = option->invocation;
  if (text == nullptr) return 0;
  while (*text == ' ') ++text;
  const bool negative = *text == '-';
  if (negative) ++text;
  LONG value = 0;
  // Nine digits at most are read, so the value stays at or below 999,999,999 and fits a LONG. For
  // " -4" the blank is skipped, the sign noted, 4 read and -4 returned; text without digits gives
  // 0.
  for (int digits = 0; *text >= '0' && *text <= '9' && digits < 9; ++text, ++digits) value = value * 10 + (*text - '0');
  return negative ? -value : value;
}

BYTE ModelNumber(const SheetState* state) { return static_cast<BYTE>(state->settings.priv.modelCode & 0xFF); }

// Null when there is no model. The list fillers pass the result straight to OptionCount without a
// test of their own.
const FeatureRecord* Feature(const SheetState* state, WORD index) {
  return state->model != nullptr ? PredefinedFeature(*state->model, index) : nullptr;
}

LRESULT AddRow(HWND combo, const std::u16string& text, LPARAM data) {
  const LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The item data carries the code that the handlers read back, so a row's text can change freely.
  // It is set when the row was really added.
  if (row >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), data);
  return row;
}

LPARAM RowData(HWND combo, LRESULT row) { return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0); }

// Selects the row whose item data is `data`; row 0 (answered -1) when none is.
LRESULT SelectData(HWND combo, LPARAM data) {
  // The first match wins. The answer of -1 lets a caller tell a real match from the fallback to
  // row 0 and correct the record or restore the old selection.
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    if (RowData(combo, row) == data) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      return row;
    }
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  return -1;
}

LPARAM SelectedData(HWND combo, LPARAM fallback) {
  const LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (row < 0) return fallback;
  const LPARAM data = RowData(combo, row);
  // CB_ERR is -1, so a row whose own data is -1 also gives the fallback.
  return data == CB_ERR ? fallback : data;
}

// Lets the property sheet know that this page has something to apply.
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// Marks the control for repainting; the drawing itself comes later as a WM_DRAWITEM that ends in
// DrawItem, so the record may still change until then.
void Redraw(HWND page, INT id) { InvalidateRect(GetDlgItem(page, id), nullptr, TRUE); }

// ---- paper texts -------------------------------------------------------------

// `name` cut to fit control 163; a cut name that keeps at least nine
// characters ends in "...".
std::u16string FittedName(HWND page, const std::u16string& name) {
  const HWND control = GetDlgItem(page, ID_PAPER_NAME);
  RECT box;
  GetClientRect(control, &box);
  const HDC dc = GetDC(control);
  // A fresh device context has the system font selected. The control's own font has to be in place
  // for the widths to be those of the text on screen.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const auto width = [&](const std::u16string& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &size);
    return size.cx;
  };
  std::u16string shown = name;
  if (width(shown) > box.right) {
    std::u16string cut = name;
    while (!cut.empty() && width(cut + u"...") > box.right) cut.pop_back();
    // The cut was measured together with the dots, so it fits with or without them. Nine remaining
    // characters get the dots, eight are shown bare.
    shown = cut.size() >= NAME_CUT_MINIMUM ? cut + u"..." : cut;
  }
  // The old font goes back in before the context is released, as the control still owns its font.
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return shown;
}

// Scaling mode 1 names the output paper and mode 2 gives the percentage. In other modes both
// strings stay empty, which wipes what the controls showed before.
void ShowPaperTexts(HWND page, const SheetState* state) {
  const PrivateSettings& priv = state->settings.priv;
  const auto paper = static_cast<WORD>(state->settings.dm.dmPaperSize);
  const std::u16string name = PaperCodeName(paper, state);
  SetDlgItemTextW(page, ID_PAPER_NAME, (paper == PAPER_USER_DEFINED ? FittedName(page, name) : name).c_str());
  std::u16string scaling;
  std::u16string output;
  if (priv.scalingMode == 1) {
    scaling = Text(3065);
    output = PaperCodeName(priv.fitPaperSize2, state);
  } else if (priv.scalingMode == 2) {
    scaling = Text(3732) + u" " + Decimal(priv.scalePercent) + u" %";
  }
  SetDlgItemTextW(page, ID_SCALING, scaling.c_str());
  SetDlgItemTextW(page, ID_OUTPUT_PAPER, output.c_str());
}

// ---- lists -------------------------------------------------------------------

void FillMedia(HWND page, SheetState* state) {
  const HWND combo = GetDlgItem(page, ID_MEDIA);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const FeatureRecord* media = Feature(state, FEATURE_MEDIA_TYPE);
  for (DWORD i = 0; i < OptionCount(media); ++i) {
    const OptionRecord* option = OptionAt(media, i);
    // The text comes from the string table when the keyword is known there, otherwise from the
    // model's translation, and last from the raw option name.
    const UINT id = OptionKeywordString(option->name);
    AddRow(combo, id != 0 ? Text(id) : Wide(option->translation != nullptr ? option->translation : option->name),
           InvocationNumber(option));
  }
  // A media type that the list lacks shows row 0, but the record keeps its value until the user
  // chooses.
  SelectData(combo, state->settings.priv.mediaType);
}

// Set when the other pages name a definite source that differs from the first page's. If they are
// on SOURCE_AUTO it is 0 whatever the first page uses. It must be worked out again after either
// source changes.
void RecomputeSeparateFirst(PrivateSettings& priv) {
  priv.separateFirstSource = priv.otherPagesSource != SOURCE_AUTO && priv.otherPagesSource != priv.firstPageSource;
}

// Both lists get the same rows with the same codes, leaving out sources that the model and its
// fitted accessories do not admit.
void FillSources(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  const HWND first = GetDlgItem(page, ID_FIRST_PAGE);
  const HWND other = GetDlgItem(page, ID_OTHER_PAGES);
  SendMessageW(first, CB_RESETCONTENT, 0, 0);
  SendMessageW(other, CB_RESETCONTENT, 0, 0);
  const FeatureRecord* slots = Feature(state, FEATURE_INPUT_SLOT);
  for (DWORD i = 0; i < OptionCount(slots); ++i) {
    if (!SourceAdmitted(ModelNumber(state), record.priv.accessoriesLow, i)) continue;
    const OptionRecord* option = OptionAt(slots, i);
    const UINT id = OptionKeywordString(option->name);
    const std::u16string name = id != 0 ? Text(id) : Wide(option->name);
    const auto code = static_cast<LPARAM>(InputSlotBin(option->name));
    AddRow(first, name, code);
    // The automatic source has one code in both lists but reads differently here: for the other
    // pages it means the same source as the first page.
    AddRow(other, id == STRING_AUTO_SELECT ? Text(STRING_SAME_AS_FIRST) : name, code);
  }
  const bool userPaper = record.dm.dmPaperSize == static_cast<SHORT>(PAPER_USER_DEFINED);
  if (userPaper) {
    // A user-defined size is fed from wherever the printer finds it.
    SendMessageW(first, CB_SETCURSEL, 0, 0);
    SendMessageW(other, CB_SETCURSEL, 0, 0);
    // The record is reset along with the lists, so that a source chosen earlier does not stay
    // behind the disabled controls. dmDefaultSource and firstPageSource hold the same choice and
    // are written together.
    record.dm.dmDefaultSource = SOURCE_AUTO;
    record.priv.firstPageSource = SOURCE_AUTO;
    record.priv.otherPagesSource = SOURCE_AUTO;
    record.priv.separateFirstSource = 0;
  } else {
    SelectData(first, record.dm.dmDefaultSource);
    SelectData(other, record.priv.otherPagesSource);
  }
  // This call is also what enables the four controls again after the user-defined size has been
  // left.
  const BOOL enable = !userPaper && state->canModify;
  for (INT id : {ID_FIRST_LABEL, ID_FIRST_PAGE, ID_OTHER_LABEL, ID_OTHER_PAGES}) EnableWindow(GetDlgItem(page, id), enable);
  Redraw(page, ID_PRINTER_PICTURE);
}

void FillMultipage(HWND page, BasicPage* data) {
  SheetState* state = data->state;
  PrivateSettings& priv = state->settings.priv;
  std::vector<LONG> values;
  const FeatureRecord* feature = Feature(state, FEATURE_MULTIPLE_PAGE);
  for (DWORD i = 0; i < OptionCount(feature); ++i) values.push_back(InvocationNumber(OptionAt(feature, i)));
  // The rows depend on dmScale, so the scale must be in range before this is called; InitPage sees
  // to that first.
  data->multipage = MultipageRows(values, state->settings.dm.dmScale, state->driverProcessor);
  const HWND combo = GetDlgItem(page, ID_MULTIPAGE);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const MultipageRow& row : data->multipage) {
    const UINT format = row.kind == MULTIPAGE_NORMAL ? 2001 : row.kind == MULTIPAGE_N_UP ? 2009 : 2004;
    AddRow(combo, WithNumber(Text(format), row.number), row.data);
  }
  // The WORD field can hold a negative number, hence the cast: -4 is stored as 65532 and reads as
  // -4 again. Without the driver's processor such a value, or zero, is replaced by one page per
  // sheet.
  if (!state->driverProcessor && static_cast<SHORT>(priv.pagesPerSheet) <= 0) {
    priv.pagesPerSheet = 1;
    priv.ticket.ticketPagesPerSheet = 1;
  }
  SendMessageW(combo, CB_SETCURSEL,
               static_cast<WPARAM>(MultipageRowOf(data->multipage, static_cast<SHORT>(priv.pagesPerSheet),
                                                  priv.ticket.ticketPagesPerSheet)),
               0);
  const HWND border = GetDlgItem(page, ID_BORDER);
  SendMessageW(border, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < std::size(BORDER_STRINGS); ++i) AddRow(border, Text(BORDER_STRINGS[i]), static_cast<LPARAM>(i));
  const INT borderRow = BorderRowOf(priv.ticket.ticketBorderLine);
  // Writes back the value of the row found, so that the record holds the line the list shows.
  priv.ticket.ticketBorderLine = BORDER_VALUES[borderRow];
  SendMessageW(border, CB_SETCURSEL, static_cast<WPARAM>(borderRow), 0);
}

void EnableBorder(HWND page, const SheetState* state) {
  // One page per sheet, zero and the negative values all leave the border disabled.
  const BOOL on = static_cast<SHORT>(state->settings.priv.pagesPerSheet) > 1 && state->canModify;
  EnableWindow(GetDlgItem(page, ID_BORDER_LABEL), on);
  EnableWindow(GetDlgItem(page, ID_BORDER), on);
}

// ---- copies ------------------------------------------------------------------

void SetCopies(HWND page, BasicPage* data, SHORT copies) {
  SheetState* state = data->state;
  state->settings.dm.dmCopies = copies;
  data->copies = copies;
  SendDlgItemMessageW(page, ID_COPIES_SPIN, SPM_SETPOS, static_cast<WPARAM>(copies), 0);
  // A single copy has nothing to collate, so the box is disabled then.
  EnableWindow(GetDlgItem(page, ID_COLLATE), copies != 1 && state->canModify);
  Redraw(page, ID_COPIES_PICTURE);
}

void ShowCopies(HWND page, BasicPage* data) {
  data->updating = true;
  SetDlgItemInt(page, ID_COPIES, static_cast<UINT>(data->copies), FALSE);
  data->updating = false;
}

// "&Copies" as an error box's caption: without "&" and a mnemonic in parentheses.
std::u16string CopiesCaption() {
  // "Copies (&C)" first loses the "&", then "(C)" from the last parenthesis on, then the blank
  // left at the end, which gives "Copies". Parentheses that do not end the text are kept.
  std::u16string caption;
  for (char16_t c : Text(3706)) {
    if (c != u'&') caption.push_back(c);
  }
  const std::size_t open = caption.rfind(u'(');
  if (open != std::u16string::npos && caption.back() == u')') caption.erase(open);
  while (!caption.empty() && caption.back() == u' ') caption.pop_back();
  return caption;
}

void CopiesEdited(HWND page, BasicPage* data) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, ID_COPIES, text, 16);
  LONG value = 0;
  INT length = 0;
  // Up to four digits are read so that a number too large is seen as such: "1000" gives 1000 and
  // fails the range, "12345" stops before the 5 and fails the end test, as "12a" does at the
  // letter.
  for (; text[length] >= u'0' && text[length] <= u'9' && length < 4; ++length) value = value * 10 + (text[length] - u'0');
  // A refused entry, an empty field included, is replaced by the number last accepted, so the
  // record and the field agree again.
  if (length == 0 || text[length] != u'\0' || value < 1 || value > 999) {
    MessageBoxW(page, Text(389).c_str(), CopiesCaption().c_str(), MB_OK | MB_ICONERROR);
    ShowCopies(page, data);
    SetFocus(GetDlgItem(page, ID_COPIES));
    return;
  }
  SetCopies(page, data, static_cast<SHORT>(value));
  Changed(page);
}

// Three fields hold the same answer and have to stay in step. Switching off also clears the flag
// for collating in the printer; switching on does not set it.
void CollateClicked(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  const BYTE on = IsDlgButtonChecked(page, ID_COLLATE) == BST_CHECKED ? 1 : 0;
  record.priv.mailboxEnabled = on;
  record.priv.ticket.processorCollates = on;
  record.dm.dmCollate = on;
  if (!on) record.priv.collateFlags = static_cast<BYTE>(record.priv.collateFlags & ~COLLATE_FLAG_PRINTER_DOES);
  Redraw(page, ID_COPIES_PICTURE);
}

// ---- paper -------------------------------------------------------------------

void ReadMultipage(HWND page, BasicPage* data);

void SelectPaperRow(HWND page, SheetState* state) {
  SelectData(GetDlgItem(page, ID_PAPER), state->settings.dm.dmPaperSize);
}

// The row of the user-defined paper includes the custom name, so the list is built anew after that
// name may have changed. Filling clears the selection, which is then taken from the record.
void RefillPaper(HWND page, BasicPage* data) {
  data->userRow = FillPaperList(GetDlgItem(page, ID_PAPER), data->state, false);
  SelectPaperRow(page, data->state);
}

// The user-defined size gives up the duplex unit and the output accessories' choices.
void UserSizeChosen(SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  priv.duplexFlags = static_cast<WORD>(priv.duplexFlags & ~DUPLEX_FLAG_PRINTER_DUPLEXES);
  priv.destinationMode = 0;
  // The request for duplex survives when the driver's processor is at work.
  if (!state->driverProcessor) priv.duplexFlags = static_cast<WORD>(priv.duplexFlags & ~DUPLEX_FLAG_REQUESTED);
  // After this choice, the printer's ability to collate is decided by the output accessories
  // alone.
  if (priv.accessoriesLow & OUTPUT_ACCESSORIES) {
    priv.collateFlags = static_cast<BYTE>(priv.collateFlags | COLLATE_FLAG_PRINTER_CAN);
  } else {
    priv.collateFlags = static_cast<BYTE>(priv.collateFlags & ~COLLATE_FLAG_PRINTER_CAN);
  }
  priv.refreshFlags = static_cast<BYTE>(priv.refreshFlags | REFRESH_ADVANCED_DUPLEX);
  TellPage(state->advancedPage, LINK_USER_SIZE_CHOSEN);
}

// The record still holds the old paper until the fit dialog has been accepted, which is what lets
// a cancel restore the list. After that the new code is written, the advanced page is told and the
// texts and pictures follow.
void PaperChanged(HWND page, BasicPage* data) {
  SheetState* state = data->state;
  SettingsRecord& record = state->settings;
  const HWND combo = GetDlgItem(page, ID_PAPER);
  // Must be taken before dmPaperSize is overwritten, since the test near the end compares the old
  // paper with the new one.
  const WORD before = static_cast<WORD>(record.dm.dmPaperSize);
  auto code = static_cast<WORD>(SelectedData(combo, 0));
  // A paper of this kind can be printed only when fitted to another size. Unless fitting is
  // already on, the user must name the output paper or go back to the former choice.
  if (record.priv.scalingMode != 1 && IsFitOnlyPaper(code)) {
    if (ShowFitToPaperDialog(page, state) != IDOK) {
      SelectPaperRow(page, state);
      return;
    }
    // Fitting and several pages per sheet exclude each other here, so the multiple page list goes
    // back to its first row. ReadMultipage is called because CB_SETCURSEL sends no notification.
    if (static_cast<SHORT>(record.priv.pagesPerSheet) != 1) {
      SendDlgItemMessageW(page, ID_MULTIPAGE, CB_SETCURSEL, 0, 0);
      ReadMultipage(page, data);
    }
    record.priv.scalingMode = 1;
    TellPage(state->advancedPage, LINK_FIT_TO_PAPER_CHOSEN);
  }
  record.dm.dmPaperSize = static_cast<SHORT>(code);
  record.priv.fitPaperSize = code;
  if (code == PAPER_USER_DEFINED) {
    // The paper stays user-defined whichever way the dialog is closed; cancelling there just keeps
    // the former size and name.
    ShowUserSizeDialog(page, state);
    RefillPaper(page, data);
    UserSizeChosen(state);
  } else {
    TellPage(state->advancedPage, LINK_OTHER_PAPER_CHOSEN);
  }
  ShowPaperTexts(page, state);
  TellPage(state->advancedPage, LINK_PAPER_CHANGED);
  // The source lists depend on the paper only through its being user-defined. Changing from one
  // standard size to another leaves them as they are.
  if ((before == PAPER_USER_DEFINED) != (code == PAPER_USER_DEFINED)) FillSources(page, state);
  Redraw(page, ID_LAYOUT_PICTURE);
  Changed(page);
}

// ---- multiple page -------------------------------------------------------------

void ReadMultipage(HWND page, BasicPage* data) {
  SettingsRecord& record = data->state->settings;
  const MultipageChoice choice = ReadMultipageRow(SelectedData(GetDlgItem(page, ID_MULTIPAGE), 0x100));
  record.priv.pagesPerSheet = static_cast<WORD>(choice.pagesPerSheet);
  record.priv.ticket.ticketPagesPerSheet = choice.ticketPagesPerSheet;
  if (choice.resetsScale) record.dm.dmScale = 100;
  EnableBorder(page, data->state);
}

void MultipageChanged(HWND page, BasicPage* data) {
  SheetState* state = data->state;
  SettingsRecord& record = state->settings;
  const LRESULT row = SendDlgItemMessageW(page, ID_MULTIPAGE, CB_GETCURSEL, 0, 0);
  // Fitting to a paper ends when a row other than the first is chosen, so the user is asked.
  // Nothing in the record has changed yet, and a refusal only needs the list put back to row 0.
  if (row > 0 && record.priv.scalingMode == 1) {
    const INT answer = MessageBoxW(page, Text(3044).c_str(), Text(3043).c_str(), MB_OKCANCEL | MB_ICONQUESTION);
    if (answer != IDOK) {
      SendDlgItemMessageW(page, ID_MULTIPAGE, CB_SETCURSEL, 0, 0);
      return;
    }
    // A paper that exists only for fitting cannot stay once fitting ends; the output paper takes
    // its place.
    if (IsFitOnlyPaper(static_cast<WORD>(record.dm.dmPaperSize))) {
      record.dm.dmPaperSize = static_cast<SHORT>(record.priv.fitPaperSize2);
      record.priv.fitPaperSize = record.priv.fitPaperSize2;
      SelectPaperRow(page, state);
      // Run while scalingMode is still 1, so that PaperChanged does not open the fit dialog. Its
      // ShowPaperTexts still writes the scaling texts, which are emptied below.
      PaperChanged(page, data);
    }
    record.priv.scalingMode = 0;
    record.priv.scalePercent = 100;
    record.dm.dmScale = 100;
    SetDlgItemTextW(page, ID_SCALING, u"");
    SetDlgItemTextW(page, ID_OUTPUT_PAPER, u"");
    TellPage(state->advancedPage, LINK_SCALING_OFF);
  }
  // Reached for row 0 as well, and for choices made by a click or a page link, because the row is
  // read from the list and not passed in.
  ReadMultipage(page, data);
  TellPage(state->advancedPage, LINK_LAYOUT_CHANGED);
  Redraw(page, ID_LAYOUT_PICTURE);
  Changed(page);
}

// ---- sources -----------------------------------------------------------------

// A source fed by hand on model number 2 sends the output to the standard tray.
void NoteManualSource(SheetState* state, WORD code) {
  PrivateSettings& priv = state->settings.priv;
  if ((code == SOURCE_MP_TRAY || code == SOURCE_MANUAL) && ModelNumber(state) == 2) {
    priv.refreshFlags = static_cast<BYTE>(priv.refreshFlags | NOTICE_MANUAL_SOURCE);
    priv.destinationMode = 0;
  } else {
    // Only the notice is taken back. A destination already reset by an earlier manual source is
    // not restored.
    priv.refreshFlags = static_cast<BYTE>(priv.refreshFlags & ~NOTICE_MANUAL_SOURCE);
  }
}

void FirstPageChanged(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  const auto code = static_cast<WORD>(SelectedData(GetDlgItem(page, ID_FIRST_PAGE), SOURCE_AUTO));
  record.priv.firstPageSource = code;
  record.dm.dmDefaultSource = static_cast<SHORT>(code);
  // Has to follow the new firstPageSource, which it compares with the source of the other pages.
  RecomputeSeparateFirst(record.priv);
  NoteManualSource(state, code);
  Redraw(page, ID_PRINTER_PICTURE);
  Changed(page);
}

// The printer picture is not redrawn, since DrawPrinter highlights the first page's source and
// does not look at this one.
void OtherPagesChanged(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  const auto code = static_cast<WORD>(SelectedData(GetDlgItem(page, ID_OTHER_PAGES), SOURCE_AUTO));
  priv.otherPagesSource = code;
  RecomputeSeparateFirst(priv);
  NoteManualSource(state, code);
  Changed(page);
}

// ---- Default -----------------------------------------------------------------

void Defaults(HWND page, BasicPage* data) {
  SheetState* state = data->state;
  SettingsRecord& record = state->settings;
  const HWND paper = GetDlgItem(page, ID_PAPER);
  // Kept from before the reset; it decides below whether the source lists have to be built again.
  const WORD before = static_cast<WORD>(record.dm.dmPaperSize);
  // In the Windows paper numbers 9 is A4 and 1 is Letter. When the list lacks that size its first
  // row is used, and the next line reads the code of whatever row is selected.
  if (SelectData(paper, IsMetricLocale() ? 9 : 1) < 0) SendMessageW(paper, CB_SETCURSEL, 0, 0);
  record.dm.dmPaperSize = static_cast<SHORT>(SelectedData(paper, 0));
  record.priv.fitPaperSize = static_cast<WORD>(record.dm.dmPaperSize);
  record.dm.dmOrientation = DMORIENT_PORTRAIT;
  CheckRadioButton(page, ID_PORTRAIT, ID_LANDSCAPE, ID_PORTRAIT);
  // ShowCopies writes this field to the edit control, so it is set first.
  data->copies = 1;
  ShowCopies(page, data);
  SetCopies(page, data, 1);
  record.priv.mailboxEnabled = 0;
  record.priv.ticket.processorCollates = 0;
  record.dm.dmCollate = 0;
  CheckDlgButton(page, ID_COLLATE, BST_UNCHECKED);
  record.priv.mediaType = static_cast<WORD>(DefaultOptionNumber(*state->model, FEATURE_MEDIA_TYPE));
  SelectData(GetDlgItem(page, ID_MEDIA), record.priv.mediaType);
  record.dm.dmScale = 100;
  record.priv.pagesPerSheet = 1;
  record.priv.ticket.ticketPagesPerSheet = 1;
  SendDlgItemMessageW(page, ID_MULTIPAGE, CB_SETCURSEL, 0, 0);
  record.priv.ticket.ticketBorderLine = 1;
  SendDlgItemMessageW(page, ID_BORDER, CB_SETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(page, ID_BORDER_LABEL), FALSE);
  EnableWindow(GetDlgItem(page, ID_BORDER), FALSE);
  const auto source = static_cast<WORD>(DefaultInputBin(*state->model));
  record.dm.dmDefaultSource = static_cast<SHORT>(source);
  record.priv.firstPageSource = source;
  record.priv.otherPagesSource = source;
  record.priv.separateFirstSource = 0;
  // The lists were disabled for the user-defined size. FillSources enables them by looking at
  // dmPaperSize, which holds the new paper by now.
  if (before == PAPER_USER_DEFINED) FillSources(page, state);
  SendDlgItemMessageW(page, ID_FIRST_PAGE, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(page, ID_OTHER_PAGES, CB_SETCURSEL, 0, 0);
  ShowPaperTexts(page, state);
  for (INT id : {ID_LAYOUT_PICTURE, ID_COPIES_PICTURE, ID_PRINTER_PICTURE}) Redraw(page, id);
  SetFocus(GetDlgItem(page, ID_DEFAULT));
  Changed(page);
  TellPage(state->advancedPage, LINK_LAYOUT_CHANGED);
}

// ---- pictures ----------------------------------------------------------------

bool HasLayout(const SheetState* state) { return state->pictureLayout != nullptr; }

HMODULE PictureModule(const SheetState* state) {
  return state->modelModule != nullptr ? state->modelModule : LibraryModule();
}

// Pictures are laid over one another: the printer, then the lower tray if fitted, then the
// highlight of the first page's source. The order matters, as a later picture covers an earlier
// one. An automatic source highlights nothing.
void DrawPrinter(HDC dc, const RECT& box, const SheetState* state) {
  const PrivateSettings& priv = state->settings.priv;
  const HMODULE module = PictureModule(state);
  const BYTE model = ModelNumber(state);
  WCHAR probe[4];
  bool drawn = false;
  // The loaded text itself is not used; the presence of this string decides whether the special
  // picture is tried. If that is not drawn, the general one below is.
  if ((model == 102 || model == 103) && LoadStringW(StringModule(), 440, probe, 4) > 0) {
    drawn = DrawButtonPicture(dc, module, 13210, box, false);
  }
  // Without the base picture the overlays would have nothing to lie on, so drawing ends here.
  if (!drawn && !DrawButtonPicture(dc, module, 13118, box, false)) return;
  const bool lowerTray = priv.accessoriesLow & 0x1;
  if (lowerTray) DrawButtonPicture(dc, module, 13119, box, false);
  WORD highlight = 0;
  if (priv.firstPageSource == SOURCE_TRAY1) highlight = 13131;
  if (priv.firstPageSource == SOURCE_TRAY2 && lowerTray) highlight = 13132;
  if (priv.firstPageSource == SOURCE_MP_TRAY || priv.firstPageSource == SOURCE_MANUAL) highlight = 13136;
  if (highlight != 0) DrawButtonPicture(dc, module, highlight, box, false);
}

void DrawBorderSample(const DRAWITEMSTRUCT& item) {
  const bool selected = item.itemState & ODS_SELECTED;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item id of -1 means that the combo box asks for an empty field; it gets the background
  // filled above and no sample.
  if (item.itemID == static_cast<UINT>(-1) || item.itemData >= std::size(BORDER_VALUES)) return;
  const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const LONG y = (item.rcItem.top + item.rcItem.bottom) / 2;
  const LONG left = item.rcItem.left + 4;
  const LONG right = item.rcItem.right - 4;
  switch (BORDER_VALUES[item.itemData]) {
    case 1:
      DrawLine(item.hDC, ink, left, y, right, y);
      break;
    case 2:
      // Dashes of three pixels with gaps of three. From 4 to 20 they run 4 to 7, 10 to 13 and 16
      // to 19; with the right edge at 18 the last one is cut there.
      for (LONG x = left; x < right; x += 6) DrawLine(item.hDC, ink, x, y, std::min(x + 3, right), y);
      break;
    default: {
      const std::u16string none = Text(BORDER_STRINGS[item.itemData]);
      SetBkMode(item.hDC, TRANSPARENT);
      SetTextColor(item.hDC, ink);
      RECT text = item.rcItem;
      text.left = left;
      // DT_VCENTER has an effect only together with DT_SINGLELINE.
      DrawTextW(item.hDC, none.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

// Answers false for a control it does not draw, so that BasicPageProc passes the message on to the
// page frame.
bool DrawItem(const BasicPage* data, const DRAWITEMSTRUCT& item) {
  const SheetState* state = data->state;
  const SettingsRecord& record = state->settings;
  if (item.CtlID == ID_BORDER) {
    DrawBorderSample(item);
    return true;
  }
  if (item.CtlID != ID_LAYOUT_PICTURE && item.CtlID != ID_COPIES_PICTURE && item.CtlID != ID_PRINTER_PICTURE) return false;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (item.CtlID == ID_LAYOUT_PICTURE) {
    const LayoutView view{record.dm.dmOrientation == DMORIENT_LANDSCAPE, record.priv.scalingMode,
                          record.priv.scalePercent, static_cast<SHORT>(record.priv.pagesPerSheet)};
    DrawButtonPicture(item.hDC, StringModule(), LayoutBitmap(view), item.rcItem, false);
  } else if (item.CtlID == ID_COPIES_PICTURE) {
    const WORD bitmap = CopiesBitmap(record.dm.dmCopies, record.dm.dmCollate != 0);
    // Bitmap number 0 stands for no picture; the area then keeps the background just painted.
    if (bitmap != 0) DrawButtonPicture(item.hDC, StringModule(), bitmap, item.rcItem, false);
  } else {
    DrawPrinter(item.hDC, item.rcItem, state);
  }
  return true;
}

// ---- clicks on the pictures -----------------------------------------------------

bool LayoutClickable(const SheetState* state, POINT point) {
  const SettingsRecord& record = state->settings;
  if (record.priv.scalingMode == 1 || !state->driverProcessor || !state->canModify) return false;
  const RECT area = LayoutClickArea(record.dm.dmOrientation == DMORIENT_LANDSCAPE, static_cast<SHORT>(record.priv.pagesPerSheet));
  return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

// The source code of the tray under the point, 0 for none. The user-defined paper leaves no choice
// of source, so no tray answers for it, whether it is the paper itself or the output paper of a
// fit.
WORD PrinterTrayAt(const SheetState* state, POINT point) {
  const SettingsRecord& record = state->settings;
  if (!HasLayout(state) || !state->canModify || record.dm.dmPaperSize == static_cast<SHORT>(PAPER_USER_DEFINED)) return 0;
  if (record.priv.scalingMode == 1 && record.priv.fitPaperSize2 == PAPER_USER_DEFINED) return 0;
  return TrayAt(ReadPrinterLayout(state->pictureLayout), point, ModelNumber(state), record.priv.accessoriesLow,
                record.priv.sourceFlags & SOURCE_FLAG_MP_TRAY);
}

// Two pictures are subclassed, so one that is not the layout picture is the printer.
bool Clickable(HWND picture, const SheetState* state, POINT point) {
  return GetDlgCtrlID(picture) == ID_LAYOUT_PICTURE ? LayoutClickable(state, point) : PrinterTrayAt(state, point) != 0;
}

void PictureClicked(HWND page, BasicPage* data, INT id, POINT point) {
  SheetState* state = data->state;
  if (id == ID_LAYOUT_PICTURE) {
    if (!LayoutClickable(state, point)) return;
    // The click toggles: from one page per sheet it goes to the second row of the list, from
    // anything else back to the first.
    const WPARAM row = static_cast<SHORT>(state->settings.priv.pagesPerSheet) == 1 ? 1 : 0;
    SendDlgItemMessageW(page, ID_MULTIPAGE, CB_SETCURSEL, row, 0);
    MultipageChanged(page, data);
    SetFocus(GetDlgItem(page, ID_MULTIPAGE));
    return;
  }
  const WORD code = PrinterTrayAt(state, point);
  if (code == 0) return;
  const HWND first = GetDlgItem(page, ID_FIRST_PAGE);
  // SelectData falls back to row 0 when the tray's code is not in the list, so the old row is
  // remembered and put back in that case.
  const LRESULT before = SendMessageW(first, CB_GETCURSEL, 0, 0);
  if (SelectData(first, code) < 0) {
    SendMessageW(first, CB_SETCURSEL, static_cast<WPARAM>(before), 0);
    return;
  }
  FirstPageChanged(page, state);
  SetFocus(first);
}

// The window procedure the pictures had before, taken from the first one subclassed and used for
// both. This holds as long as they share a window class.
WNDPROC g_buttonProc = nullptr;

// Tracks the pointer over the clickable parts. The mouse is captured there so that moves outside
// the picture still arrive and the end of the hover is noticed; the signed coordinates can then be
// negative.
LRESULT PictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND page = GetParent(picture);
  BasicPage* data = PageData(page);
  if (data != nullptr && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const bool over = Clickable(picture, data->state, point);
    if (message == WM_LBUTTONDOWN && over) PictureClicked(page, data, GetDlgCtrlID(picture), point);
    if (over) {
      SetCursor(LoadCursorW(LibraryModule(), MAKEINTRESOURCEW(HAND_CURSOR)));
      if (GetCapture() != picture) SetCapture(picture);
      data->hovered = picture;
    } else if (data->hovered == picture) {
      // The capture is given back only by the picture that took it, so the other one does not
      // disturb it.
      data->hovered = nullptr;
      ReleaseCapture();
    }
    // The click ends here and never reaches the button, which would otherwise take the focus and
    // show itself pressed.
    if (message == WM_LBUTTONDOWN) return 0;
  }
  return CallWindowProcW(g_buttonProc, picture, message, wParam, lParam);
}

void SubclassPicture(HWND picture) {
  if (g_buttonProc == nullptr) g_buttonProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(picture, GWLP_WNDPROC));
  SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureProc));
}

// ---- initialisation ----------------------------------------------------------

RECT ChildRect(HWND page, INT id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(page, id), &rect);
  // Maps both corners from the screen to the page, with the rectangle treated as two points.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The copies picture keeps its corner and gets a fixed size of 48 by 32. The printer picture is
// centred below the layout picture, left of the separator and above the bottom one; without a
// layout it stays where the template puts it.
void PlacePictures(HWND page, const SheetState* state) {
  const RECT copies = ChildRect(page, ID_COPIES_PICTURE);
  SetWindowPos(GetDlgItem(page, ID_COPIES_PICTURE), nullptr, copies.left, copies.top, 48, 32, SWP_NOZORDER);
  if (!HasLayout(state)) return;
  const PrinterLayout layout = ReadPrinterLayout(state->pictureLayout);
  const RECT within{0, ChildRect(page, ID_LAYOUT_PICTURE).bottom, ChildRect(page, ID_SEPARATOR).left,
                    ChildRect(page, ID_BOTTOM_SEPARATOR).top};
  CentrePicture(GetDlgItem(page, ID_PRINTER_PICTURE), layout.width, layout.height, within);
}

void InitCollate(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  const HWND collate = GetDlgItem(page, ID_COLLATE);
  // When neither the driver's processor nor the printer can collate, the box is hidden and the two
  // private fields are cleared.
  if (!state->driverProcessor && !(record.priv.collateFlags & COLLATE_FLAG_PRINTER_CAN)) {
    record.priv.ticket.processorCollates = 0;
    record.priv.mailboxEnabled = 0;
    ShowWindow(collate, SW_HIDE);
    return;
  }
  // Decides which of two stored answers is the valid one: dmCollate is copied to the ticket when
  // the permission is set, and the ticket to dmCollate when it is not.
  if (record.priv.collatePermitted) {
    record.priv.ticket.processorCollates = static_cast<BYTE>(record.dm.dmCollate);
  } else {
    record.dm.dmCollate = record.priv.ticket.processorCollates;
  }
  record.priv.mailboxEnabled = static_cast<BYTE>(record.dm.dmCollate != 0);
  CheckDlgButton(page, ID_COLLATE, record.priv.mailboxEnabled ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(collate, record.dm.dmCopies != 1 && state->canModify);
}

// Builds the page in an order that matters: the paper is settled before the texts and sources that
// depend on it, the scale is corrected before the multiple page rows are made, and the read-only
// state is applied last, over whatever the fillers enabled.
void InitPage(HWND page, LPARAM lParam) {
  SheetState* state = InitPageFrame(page, lParam, PAGE_BASIC);
  // Without a state no page data is attached, and later messages go to the page frame alone.
  if (state == nullptr) return;
  auto* data = new BasicPage{state, {}, 1, -1, true, nullptr};
  SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  state->basicPage = page;
  SettingsRecord& record = state->settings;
  const HWND paper = GetDlgItem(page, ID_PAPER);
  data->userRow = FillPaperList(paper, state, false);
  // A paper the list lacks takes the first row's, so that the record holds the paper shown.
  if (SelectData(paper, record.dm.dmPaperSize) < 0) record.dm.dmPaperSize = static_cast<SHORT>(SelectedData(paper, 0));
  record.priv.fitPaperSize = static_cast<WORD>(record.dm.dmPaperSize);
  // A stored fit-only paper without fitting would contradict the rule that PaperChanged keeps, so
  // fitting is switched on without asking.
  if (record.priv.scalingMode != 1 && IsFitOnlyPaper(static_cast<WORD>(record.dm.dmPaperSize))) record.priv.scalingMode = 1;
  ShowPaperTexts(page, state);
  FillMedia(page, state);
  CheckRadioButton(page, ID_PORTRAIT, ID_LANDSCAPE, record.dm.dmOrientation == DMORIENT_LANDSCAPE ? ID_LANDSCAPE : ID_PORTRAIT);
  FillSources(page, state);
  const HWND spin = GetDlgItem(page, ID_COPIES_SPIN);
  // Without the group style the spin control no longer begins a keyboard group of its own.
  SetWindowLongW(spin, GWL_STYLE, GetWindowLongW(spin, GWL_STYLE) & ~static_cast<LONG>(WS_GROUP));
  if (record.dm.dmCopies <= 0) record.dm.dmCopies = 1;
  SendDlgItemMessageW(page, ID_COPIES, EM_LIMITTEXT, 3, 0);
  // A stored count above 999 is cut to what the three-digit field can show: 1500 becomes 999, and
  // SetCopies writes that back to the record.
  data->copies = std::min<SHORT>(record.dm.dmCopies, 999);
  ShowCopies(page, data);
  SetCopies(page, data, data->copies);
  InitCollate(page, state);
  // A scale outside 25 to 400 percent is discarded for 100 rather than moved to the nearer limit.
  if (record.dm.dmScale < 25 || record.dm.dmScale > 400) record.dm.dmScale = 100;
  if (!state->driverProcessor) {
    record.priv.ticket.ticketPagesPerSheet = 1;
    EnableWindow(GetDlgItem(page, ID_MULTIPAGE_LABEL), FALSE);
    EnableWindow(GetDlgItem(page, ID_MULTIPAGE), FALSE);
  }
  FillMultipage(page, data);
  EnableBorder(page, state);
  const HWND multipage = GetDlgItem(page, ID_MULTIPAGE);
  // The index -1 addresses the selection field instead of the list rows. The border field is made
  // six pixels lower than the multiple page field, but at least one.
  const auto multipageField = static_cast<LONG>(SendMessageW(multipage, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  SendDlgItemMessageW(page, ID_BORDER, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max<LONG>(1, multipageField - 6));
  PlacePictures(page, state);
  SubclassPicture(GetDlgItem(page, ID_LAYOUT_PICTURE));
  SubclassPicture(GetDlgItem(page, ID_PRINTER_PICTURE));
  if (!state->canModify) {
    // Relies on the ids from 169 to 189 being this page's settings controls; one added within that
    // range is disabled as well. The separator is left out.
    for (INT id = ID_PAPER_LABEL; id <= ID_OTHER_PAGES; ++id) {
      if (id != ID_SEPARATOR) EnableWindow(GetDlgItem(page, id), FALSE);
    }
    EnableWindow(GetDlgItem(page, ID_DEFAULT), FALSE);
  }
  data->updating = false;
}

// Catches up on work put off while another page was in front. Only the two bits served here are
// cleared, so the other bits in the byte survive.
void Activated(HWND page, BasicPage* data) {
  SheetState* state = data->state;
  PrivateSettings& priv = state->settings.priv;
  if (priv.refreshFlags & REFRESH_SOURCES) {
    FillSources(page, state);
    InvalidateRect(page, nullptr, TRUE);
  }
  if (priv.refreshFlags & REFRESH_PAPER_TEXT) ShowPaperTexts(page, state);
  priv.refreshFlags = static_cast<BYTE>(priv.refreshFlags & ~(REFRESH_SOURCES | REFRESH_PAPER_TEXT));
}

// Requests from other pages, which change the record or want a control set but do not touch this
// page's controls themselves.
void Linked(HWND page, BasicPage* data, WPARAM link) {
  switch (link) {
    case LINK_SELECT_PAPER:
      SelectPaperRow(page, data->state);
      ShowPaperTexts(page, data->state);
      Redraw(page, ID_LAYOUT_PICTURE);
      break;
    case LINK_MULTIPAGE_NORMAL:
      // Row 0 never raises the question in MultipageChanged, so this link runs without asking the
      // user.
      SendDlgItemMessageW(page, ID_MULTIPAGE, CB_SETCURSEL, 0, 0);
      MultipageChanged(page, data);
      break;
    case LINK_SCALING_TEXT:
      ShowPaperTexts(page, data->state);
      Redraw(page, ID_LAYOUT_PICTURE);
      break;
    default:
      break;
  }
}

// Answers true for an id it knows even when the notification is not one it acts on, so the page
// frame is asked about unknown ids alone.
bool Command(HWND page, BasicPage* data, WORD id, WORD code) {
  SheetState* state = data->state;
  SettingsRecord& record = state->settings;
  switch (id) {
    case ID_PAPER:
      if (code == CBN_SELCHANGE) PaperChanged(page, data);
      return true;
    case ID_MULTIPAGE:
      if (code == CBN_SELCHANGE) MultipageChanged(page, data);
      return true;
    case ID_BORDER:
      if (code == CBN_SELCHANGE) {
        const LPARAM row = SelectedData(GetDlgItem(page, ID_BORDER), 0);
        record.priv.ticket.ticketBorderLine = BORDER_VALUES[row >= 0 && row < 3 ? row : 0];
        Changed(page);
      }
      return true;
    case ID_PORTRAIT:
    case ID_LANDSCAPE:
      if (code == BN_CLICKED) {
        const SHORT orientation = id == ID_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        // A click on the orientation already set must not mark the page as changed.
        if (record.dm.dmOrientation != orientation) {
          record.dm.dmOrientation = orientation;
          TellPage(state->advancedPage, LINK_LAYOUT_CHANGED);
          Redraw(page, ID_LAYOUT_PICTURE);
          Changed(page);
        }
      }
      return true;
    case ID_COPIES:
      if (code == EN_CHANGE && !data->updating) {
        const HWND edit = GetDlgItem(page, ID_COPIES);
        // An unmodified field that has the focus got its text from the program and not from the
        // keyboard. Its text is then selected, ready to be typed over, instead of being read as an
        // entry.
        if (GetFocus() == edit && !SendMessageW(edit, EM_GETMODIFY, 0, 0)) {
          SendMessageW(edit, EM_SETSEL, 0, -1);
        } else {
          CopiesEdited(page, data);
        }
      } else if (code == EN_KILLFOCUS) {
        // A number set without typing (pasted, or set by a script) is read as it is left.
        if (!data->updating && GetDlgItemInt(page, ID_COPIES, nullptr, FALSE) != static_cast<UINT>(data->copies)) {
          CopiesEdited(page, data);
        }
        // The advanced page hears of the count when the field is left, not at each digit typed.
        TellPage(state->advancedPage, LINK_COPIES_CHANGED);
        Redraw(page, ID_COPIES_PICTURE);
      }
      return true;
    case ID_COLLATE:
      if (code == BN_CLICKED) {
        CollateClicked(page, state);
        Changed(page);
      }
      return true;
    case ID_MEDIA:
      if (code == CBN_SELCHANGE) {
        // With no row selected the present media type is its own fallback, so the record does not
        // change.
        record.priv.mediaType = static_cast<WORD>(SelectedData(GetDlgItem(page, ID_MEDIA), record.priv.mediaType));
        Changed(page);
      }
      return true;
    case ID_FIRST_PAGE:
      if (code == CBN_SELCHANGE) FirstPageChanged(page, state);
      return true;
    case ID_OTHER_PAGES:
      if (code == CBN_SELCHANGE) OtherPagesChanged(page, state);
      return true;
    case ID_DEFAULT:
      if (code == BN_CLICKED) Defaults(page, data);
      return true;
    case ID_ABOUT:
      if (code == BN_CLICKED) ShowAboutBox(page, state);
      return true;
    default:
      return false;
  }
}

void SpinMoved(HWND page, BasicPage* data, WPARAM wParam, LPARAM lParam) {
  // Scroll messages from other controls are passed over, as are those whose code is SPIN_SET.
  if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, ID_COPIES_SPIN) || LOWORD(wParam) == SPIN_SET) return;
  const auto position = static_cast<SHORT>(std::clamp<INT>(HIWORD(wParam), 1, 999));
  // SetCopies comes first, because ShowCopies writes the number it has just stored. A position of
  // 0 arrives here as 1, and 1200 as 999.
  SetCopies(page, data, position);
  ShowCopies(page, data);
  Changed(page);
}

HBRUSH PaperNameColours(HWND control, HDC dc) {
  if (GetDlgCtrlID(control) != ID_PAPER_NAME) return nullptr;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // If the user's colour scheme has a button face of this very blue, the name is written in white
  // to stay readable.
  SetTextColor(dc, face == PAPER_NAME_COLOUR ? WHITE : PAPER_NAME_COLOUR);
  SetBkColor(dc, face);
  // A system colour brush belongs to the system and must not be deleted by anyone here.
  return GetSysColorBrush(COLOR_BTNFACE);
}

}  // namespace

// Serves the paper list of the page and the output list of the fit dialog. Returns the row of the
// user-defined paper, -1 when there is none, and leaves the selection to the caller.
INT FillPaperList(HWND combo, const SheetState* state, bool fitList) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const bool keepFitOnly = !fitList || ModelNumber(state) == 2;
  INT userRow = -1;
  const FeatureRecord* papers = Feature(state, FEATURE_PAPER);
  // Without a model, or with one that names no papers, the built-in list is used.
  if (OptionCount(papers) == 0) {
    for (const PaperRow& row : FallbackPaperList()) {
      const LRESULT added = AddRow(combo, PaperCodeName(row.code, state), row.code);
      if (row.code == PAPER_USER_DEFINED) userRow = static_cast<INT>(added);
    }
    return userRow;
  }
  for (DWORD i = 0; i < OptionCount(papers); ++i) {
    const OptionRecord* option = OptionAt(papers, i);
    const auto code = static_cast<WORD>(InvocationNumber(option));
    // An output paper that itself needs fitting is of no use in the fit dialog, so it is left out
    // there, except on model number 2.
    if (!keepFitOnly && IsFitOnlyPaper(code)) continue;
    const UINT id = PaperKeywordString(option->name);
    std::u16string text = Text(id);
    if (id == USER_PAPER_KEYWORD_STRING && state->settings.priv.customName[0] != u'\0') {
      // A custom name of "Card" is shown as "Card (...)", with the general text for the
      // user-defined paper inside the parentheses.
      text = std::u16string(state->settings.priv.customName) + u" (" + text + u")";
    }
    const LRESULT added = AddRow(combo, text, code);
    if (id == USER_PAPER_KEYWORD_STRING) userRow = static_cast<INT>(added);
  }
  return userRow;
}

std::u16string PaperCodeName(WORD code, const SheetState* state) {
  // The state may be null, in which case the general text is used. The custom name is returned at
  // full length; ShowPaperTexts cuts it to its control.
  if (code == PAPER_USER_DEFINED && state != nullptr && state->settings.priv.customName[0] != u'\0') {
    return state->settings.priv.customName;
  }
  return NameLine(PaperDisplayString(code));
}

INT_PTR BasicPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitPage(page, lParam);
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG find no data here and are left to the page frame.
  BasicPage* data = PageData(page);
  if (data != nullptr) {
    switch (message) {
      case WM_COMMAND:
        if (Command(page, data, LOWORD(wParam), HIWORD(wParam))) return TRUE;
        break;
      case WM_VSCROLL:
      case WM_HSCROLL:
        SpinMoved(page, data, wParam, lParam);
        return TRUE;
      case WM_DRAWITEM:
        if (DrawItem(data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
          // A dialog procedure returns just whether it handled the message; the result for the
          // sender goes through DWLP_MSGRESULT.
          SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
          return TRUE;
        }
        break;
      case WM_CTLCOLORSTATIC:
        if (HBRUSH brush = PaperNameColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam))) {
          // The colour messages are an exception: the brush is returned directly and not through
          // DWLP_MSGRESULT.
          return reinterpret_cast<INT_PTR>(brush);
        }
        break;
      case PXM_PAGE_LINK:
        Linked(page, data, wParam);
        return TRUE;
      case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
          Activated(page, data);
          // Zero accepts the activation of the page.
          SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
          return TRUE;
        }
        break;
      case WM_DESTROY:
        if (data->state->basicPage == page) data->state->basicPage = nullptr;
        // The pointer is cleared before the data is freed. The child pictures are destroyed after
        // their page, and PictureProc still looks the data up for mouse messages; it must find
        // null then. The sheet state is not the page's to free.
        SetWindowLongPtrW(page, GWLP_USERDATA, 0);
        delete data;
        break;
      default:
        break;
    }
  }
  INT_PTR answer = FALSE;
  return PageFrameMessage(page, message, wParam, lParam, PAGE_BASIC, BASIC_HELP, &answer) ? answer : FALSE;
}
