// The Page Setting section of the Advanced page: scaling off, to an output
// paper or by a percentage, mirror and reverse print, and the picture of the
// printed page.
#include <algorithm>
#include <string>

#include "base/locale.h"
#include "modeldesc/model_data.h"
#include "modeldesc/queries.h"
#include "services/library.h"
#include "settings/model_identity.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"
#include "sheets/custom_controls.h"

namespace {

// Keeps the scaling, mirror and reverse fields of the settings record in step with the controls
// and the preview. User input arrives through Command, and through Message for the spin control;
// handlers write the record first, then refresh texts, enabling and picture from it. Init goes the
// other way, from record to controls, and Reset ends with it after restoring defaults. Other parts
// of the sheet reach this code through Link, and it answers the Basic page with TellPage. Steps
// that leave the fit must call LeaveFit while the record still holds the old mode.
constexpr INT GROUP = 200;
constexpr INT AREA = 202;
constexpr INT PAGE_PICTURE = 203;
constexpr INT OUTPUT_TEXT = 204;
constexpr INT DOCUMENT_TEXT = 205;
constexpr INT OFF = 208;
constexpr INT FIT = 209;
constexpr INT FREE = 210;
constexpr INT OUTPUT_LABEL = 211;
constexpr INT OUTPUT_LIST = 212;
constexpr INT FREE_LABEL = 213;
constexpr INT PERCENT = 214;
constexpr INT SPIN = 215;
constexpr INT MIRROR = 217;
constexpr INT REVERSE = 228;
constexpr BYTE SCALING_OFF = 0;
constexpr BYTE SCALING_FIT = 1;
constexpr BYTE SCALING_FREE = 2;
constexpr WORD LOWEST_PERCENT = 25;
constexpr WORD HIGHEST_PERCENT = 400;
constexpr WORD FULL_SIZE = 100;
// These two bits also serve as an offset of 0 to 3 on the picture numbers in DrawPage, so changing
// their values would select other bitmaps.
constexpr BYTE PAGE_MIRROR = 1u << 0;
constexpr BYTE PAGE_REVERSE = 1u << 1;
constexpr BYTE REFRESH_SCALING = 1u << 4;
constexpr BYTE REFRESH_OUTPUT_PAPERS = 1u << 5;
constexpr WORD OUTPUT_ACCESSORIES = 0x0700;
constexpr BYTE COMPACT_MODEL = 2;
constexpr SHORT LETTER = 1;
constexpr SHORT A4 = 9;
constexpr WORD TALL_PAGE = 13114;
constexpr WORD WIDE_PAGE = 13056;
// A COLORREF keeps blue in its third byte, so this is pure blue and not red.
constexpr COLORREF PRINTED_AREA = 0xFF0000;
constexpr COLORREF SHADOW = 0x808080;
constexpr LONG SHADOW_WIDTH = 2;

// Papers only a fit to a smaller output paper prints: A3, Ledger, JIS B4.
bool IsLargePaper(LONG code) { return code == 3 || code == 8 || code == 12; }

constexpr ControlSpan CONTROLS[] = {{200, 228}};
constexpr ControlHelp HELP[] = {
    {207, 8464}, {208, 8464}, {209, 8464}, {210, 8464}, {211, 8464}, {212, 8464}, {213, 8464},
    {214, 8464}, {215, 8464}, {217, 8480}, {228, 8480}, {0, 0},
};

// The percentage edit is being rewritten by the section itself.
thread_local bool g_showingPercent = false;

// The model's papers: their display name and code.
template <class Visit>
void ForEachPaper(const SheetState* state, Visit visit) {
  // Without a model the feature stays null and the visitor is not called at all, so callers must
  // cope with no papers.
  const FeatureRecord* feature = state->model != nullptr ? PredefinedFeature(*state->model, FEATURE_PAPER) : nullptr;
  for (DWORD n = 0; feature != nullptr && n < OptionCount(feature); ++n) {
    const OptionRecord* option = OptionAt(feature, n);
    if (option == nullptr || option->invocation == nullptr) continue;
    LONG code = 0;
    // Takes the leading digits as the paper code, so "9 x" gives 9 and text without leading digits
    // gives 0. The bound stops after six digits, which keeps the sum within a LONG.
    for (const char* c = option->invocation; *c >= '0' && *c <= '9' && code < 100000; ++c) code = code * 10 + (*c - '0');
    const char* name = option->translation != nullptr && *option->translation != '\0' ? option->translation : option->name;
    visit(std::u16string(name, name + std::char_traits<char>::length(name)), code);
  }
}

// The first paper with the code wins. The form name in the DEVMODE stands in only for the
// document's own paper; another unknown code yields an empty text.
std::u16string PaperName(const SheetState* state, LONG code) {
  std::u16string found;
  ForEachPaper(state, [&](const std::u16string& name, LONG paper) {
    if (paper == code && found.empty()) found = name;
  });
  if (found.empty() && code == state->settings.dm.dmPaperSize) found = state->settings.dm.dmFormName;
  return found;
}

HWND List(HWND page) { return GetDlgItem(page, OUTPUT_LIST); }

// Rebuilds the list from the model and selects the record's output paper. The record itself is not
// written here, since CB_SETCURSEL sends no CBN_SELCHANGE.
void FillOutputPapers(HWND page, const SheetState* state) {
  const HWND list = List(page);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const bool compact = ModelNumber(state->settings.priv) == COMPACT_MODEL;
  ForEachPaper(state, [&](const std::u16string& name, LONG code) {
    // Large papers are meant to be fitted onto something smaller, so they are offered as output
    // paper only on the compact model.
    if (IsLargePaper(code) && !compact) return;
    const LRESULT row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The code is stored with the row that CB_ADDSTRING returned, which stays right even if the
    // list sorts its entries. A negative row means the string was not added.
    if (row >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), code);
  });
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  // Row 0 is shown when no row carries the record's output paper.
  LRESULT chosen = 0;
  for (LRESULT row = 0; row < count; ++row) {
    if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == state->settings.priv.fitPaperSize2) chosen = row;
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void ShowTexts(HWND page, const SheetState* state) {
  const PrivateSettings& priv = state->settings.priv;
  SetSectionText(page, DOCUMENT_TEXT, PaperName(state, state->settings.dm.dmPaperSize));
  SetSectionText(page, OUTPUT_TEXT, priv.scalingMode == SCALING_FIT ? PaperName(state, priv.fitPaperSize2) : u"");
}

void ShowPercent(HWND page, const SheetState* state) {
  // SetDlgItemInt makes the edit send EN_CHANGE before it returns, which ends up in PercentEdited.
  // The flag lets that handler ignore the section's own text; otherwise showing a value would
  // count as typing and mark the page as changed.
  g_showingPercent = true;
  SetDlgItemInt(page, PERCENT, state->settings.priv.scalePercent, FALSE);
  g_showingPercent = false;
  SendMessageW(GetDlgItem(page, SPIN), SPM_SETPOS, state->settings.priv.scalePercent, 0);
}

void RedrawPicture(HWND page) {
  RedrawControl(page, AREA);
  RedrawControl(page, PAGE_PICTURE);
  RedrawControl(page, DOCUMENT_TEXT);
  RedrawControl(page, OUTPUT_TEXT);
}

// The output area and the page in it: one square between the two texts.
void PlacePictures(HWND page) {
  const RECT group = ControlRect(page, GROUP);
  const RECT above = ControlRect(page, DOCUMENT_TEXT);
  const RECT below = ControlRect(page, OUTPUT_TEXT);
  const RECT between{group.left, above.bottom, group.right, below.top};
  // The shorter side of the gap, less 4 pixels, gives the square: a gap of 120 by 90 gives 86.
  // Both controls get the same square, so the page is painted over the area.
  const LONG side = std::min(between.right - between.left - 4, between.bottom - between.top - 4);
  for (INT id : {AREA, PAGE_PICTURE}) CentrePicture(GetDlgItem(page, id), side, side, between);
}

void Init(HWND page, SheetState* state, bool firstTime) {
  const PrivateSettings& priv = state->settings.priv;
  if (firstTime) {
    PlacePictures(page);
    // Three digits are enough for the highest percentage, 400.
    SendMessageW(GetDlgItem(page, PERCENT), EM_LIMITTEXT, 3, 0);
  }
  // The fit bit is tested first, and a mode with neither bit shows as Off.
  const INT scaling = (priv.scalingMode & SCALING_FIT) ? FIT : (priv.scalingMode & SCALING_FREE) ? FREE : OFF;
  CheckRadioButton(page, OFF, FREE, scaling);
  FillOutputPapers(page, state);
  ShowPercent(page, state);
  CheckDlgButton(page, MIRROR, (priv.pageFlags & PAGE_MIRROR) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, REVERSE, (priv.pageFlags & PAGE_REVERSE) ? BST_CHECKED : BST_UNCHECKED);
  ShowTexts(page, state);
}

// Derives what is enabled from the right to modify and the mode in the record, so it has to run
// after the mode is written. The output list needs the fit, the spin control the free percentage.
void Refresh(HWND page, SheetState* state) {
  const bool modify = state->canModify != FALSE;
  const BYTE mode = state->settings.priv.scalingMode;
  for (INT id : {OFF, FIT, FREE, MIRROR, REVERSE}) EnableControl(page, id, modify);
  EnableControls(page, {OUTPUT_LABEL, OUTPUT_LIST}, modify && mode == SCALING_FIT);
  EnableControls(page, {FREE_LABEL, SPIN}, modify && mode == SCALING_FREE);
}

// After a scaling change: the collation an output accessory offers, and the
// Basic page's paper texts.
void ScalingChanged(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  const bool collating = (priv.accessoriesLow & OUTPUT_ACCESSORIES) != 0;
  // Sets the bit when one or more of the accessory bits in the mask are present and clears it
  // otherwise; the other collate flags stay as they are.
  priv.collateFlags = static_cast<BYTE>(collating ? priv.collateFlags | COLLATE_FLAG_PRINTER_CAN
                                                  : priv.collateFlags & ~COLLATE_FLAG_PRINTER_CAN);
  priv.refreshFlags |= REFRESH_SCALING;
  ShowTexts(page, state);
  // Enabling is updated only while this section is on view, because the change may also come
  // through Link when another section is showing.
  if (IsSectionShowing(state, SECTION_PAGE_SETTING)) Refresh(page, state);
  RedrawPicture(page);
  MarkPageChanged(page);
}

// Large papers print only fitted: without the fit the paper becomes the
// output paper.
void LeaveFit(SheetState* state) {
  SettingsRecord& record = state->settings;
  // Tests the mode still in the record, so callers must run this before they overwrite
  // scalingMode. With document paper 8 fitted to output paper 9, the document paper becomes 9 and
  // the Basic page is told to select it.
  if (record.priv.scalingMode != SCALING_FIT || !IsLargePaper(record.dm.dmPaperSize)) return;
  record.dm.dmPaperSize = static_cast<SHORT>(record.priv.fitPaperSize2);
  record.priv.fitPaperSize = record.priv.fitPaperSize2;
  TellPage(state->basicPage, LINK_SELECT_PAPER);
}

void ChooseScaling(HWND page, SheetState* state, BYTE mode) {
  PrivateSettings& priv = state->settings.priv;
  // Scaling and several pages per sheet exclude each other. The user either gives up the multiple
  // pages or ends with scaling off; the refusal returns before the percentage or papers are
  // touched.
  if (mode != SCALING_OFF && priv.pagesPerSheet != 1) {
    if (AskUser(page, 3046, 3045, MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
      priv.scalingMode = SCALING_OFF;
      // The click has already moved the radio button, so it must be put back to match the record.
      CheckRadioButton(page, OFF, FREE, OFF);
      Refresh(page, state);
      return;
    }
    priv.pagesPerSheet = 1;
    TellPage(state->basicPage, LINK_MULTIPAGE_NORMAL);
  }
  // Must come before the next line, as LeaveFit does nothing once the mode is no longer the fit.
  if (mode != SCALING_FIT) LeaveFit(state);
  priv.scalingMode = mode;
  // Only Off returns the percentage to 100, in both the private settings and the DEVMODE. Fit and
  // Free keep the stored value.
  if (mode == SCALING_OFF) {
    priv.scalePercent = FULL_SIZE;
    state->settings.dm.dmScale = FULL_SIZE;
    ShowPercent(page, state);
  }
  if (mode == SCALING_FREE) TellPage(state->basicPage, LINK_SCALING_TEXT);
  ScalingChanged(page, state);
}

void OutputPaperChosen(HWND page, SheetState* state) {
  const HWND list = List(page);
  LRESULT row = SendMessageW(list, CB_GETCURSEL, 0, 0);
  // With no valid selection the first row is taken. If the list is empty, reading the item data
  // gives the negative CB_ERR and the old output paper stays in the record.
  if (row < 0 || row >= SendMessageW(list, CB_GETCOUNT, 0, 0)) {
    row = 0;
    SendMessageW(list, CB_SETCURSEL, 0, 0);
  }
  const LRESULT code = SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  if (code >= 0) state->settings.priv.fitPaperSize2 = static_cast<WORD>(code);
  ScalingChanged(page, state);
}

// The percentage as typed: -1 when it is no number.
LONG TypedPercent(HWND page) {
  // Room for seven characters and the terminator, so the largest value is 9999999 and the sum
  // cannot overflow.
  WCHAR text[8] = {};
  const UINT length = GetDlgItemTextW(page, PERCENT, text, 8);
  // An empty field counts as no number, just like one with a letter in it.
  if (length == 0) return -1;
  LONG value = 0;
  for (UINT i = 0; i < length; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

// Expects a percentage already within 25 to 400 and writes it to both places that hold it. The
// edit text is left alone so that typing is not disturbed; the spin path calls ShowPercent itself.
void TakePercent(HWND page, SheetState* state, WORD percent) {
  state->settings.priv.scalePercent = percent;
  state->settings.dm.dmScale = static_cast<SHORT>(percent);
  SendMessageW(GetDlgItem(page, SPIN), SPM_SETPOS, percent, 0);
  if (state->settings.priv.scalingMode == SCALING_FREE) TellPage(state->basicPage, LINK_SCALING_TEXT);
  RedrawPicture(page);
  MarkPageChanged(page);
}

void PercentEdited(HWND page, SheetState* state, WORD code) {
  if (g_showingPercent) return;
  const LONG typed = TypedPercent(page);
  if (code == EN_KILLFOCUS) {
    // On leaving the field, a value out of range is replaced by the last percentage taken.
    if (typed < LOWEST_PERCENT || typed > HIGHEST_PERCENT) ShowPercent(page, state);
    return;
  }
  if (code != EN_CHANGE) return;
  // Typing 150 passes through 1 and 15: both are too low to take, yet they stay in the field
  // without complaint, and 150 is then taken. Only text that is no number is rejected at once.
  if (typed < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    ShowPercent(page, state);
  } else if (typed >= LOWEST_PERCENT && typed <= HIGHEST_PERCENT) {
    TakePercent(page, state, static_cast<WORD>(typed));
  }
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  // The return value tells whether the control belongs to this section, not whether something
  // changed.
  if (id < GROUP || id > REVERSE) return false;
  PrivateSettings& priv = state->settings.priv;
  switch (id) {
    case OFF:
    case FIT:
    case FREE:
      if (code == BN_CLICKED) {
        const BYTE mode = id == FIT ? SCALING_FIT : id == FREE ? SCALING_FREE : SCALING_OFF;
        // A click on the mode already set is ignored, so it neither asks a question nor marks the
        // page as changed.
        if (mode != priv.scalingMode) ChooseScaling(page, state, mode);
      }
      break;
    case OUTPUT_LIST:
      if (code == CBN_SELCHANGE) OutputPaperChosen(page, state);
      break;
    case PERCENT: PercentEdited(page, state, code); break;
    case MIRROR:
    case REVERSE:
      if (code == BN_CLICKED) {
        // Flips the bit instead of reading the box, so the two agree only because Init set the box
        // from the same bit.
        priv.pageFlags = static_cast<BYTE>(priv.pageFlags ^ (id == MIRROR ? PAGE_MIRROR : PAGE_REVERSE));
        RedrawPicture(page);
        MarkPageChanged(page);
      }
      break;
    default: break;
  }
  return true;
}

bool Message(HWND page, SheetState* state, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer) {
  if ((message != WM_VSCROLL && message != WM_HSCROLL) || reinterpret_cast<HWND>(lParam) != GetDlgItem(page, SPIN)) {
    return false;
  }
  // The position sits in the high word of wParam and is held within the limits: 410 becomes 400
  // and 0 becomes 25.
  const WORD percent = std::clamp<WORD>(HIWORD(wParam), LOWEST_PERCENT, HIGHEST_PERCENT);
  if (LOWORD(wParam) != SPIN_SET) {
    // The record is written first because ShowPercent copies the edit text from it.
    TakePercent(page, state, percent);
    ShowPercent(page, state);
  }
  *answer = TRUE;
  return true;
}

void Reset(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  // Set before LeaveFit, which copies this value into the document paper. A large paper that was
  // being fitted thus ends as A4 or Letter by locale.
  record.priv.fitPaperSize2 = IsMetricLocale() ? A4 : LETTER;
  LeaveFit(state);
  record.priv.scalingMode = SCALING_OFF;
  record.priv.scalePercent = FULL_SIZE;
  record.dm.dmScale = FULL_SIZE;
  record.priv.refreshFlags |= REFRESH_SCALING;
  record.priv.pageFlags = static_cast<BYTE>(record.priv.pageFlags & ~(PAGE_MIRROR | PAGE_REVERSE));
  // The record is complete by now, so the controls can be filled from it; passing false leaves the
  // picture placement alone.
  Init(page, state, false);
  RedrawPicture(page);
}

void FillBox(HDC dc, const RECT& rect, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void FrameBox(HDC dc, const RECT& rect, COLORREF colour, LONG width) {
  // Draws nested one-pixel frames inwards, so a greater width never reaches outside the rectangle.
  for (LONG n = 0; n < width; ++n) {
    DrawBox(dc, RECT{rect.left + n, rect.top + n, rect.right - n, rect.bottom - n}, colour, colour);
  }
}

// The content picture stretched into `into`.
void DrawContent(HDC dc, WORD bitmapId, const RECT& into) {
  const HBITMAP bitmap = LoadBitmapW(StringModule(), MAKEINTRESOURCEW(bitmapId));
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, into.left, into.top, into.right - into.left, into.bottom - into.top, memory, 0, 0, info.bmWidth,
             info.bmHeight, SRCCOPY);
  // The bitmap has to leave the memory DC before it is deleted, because GDI does not delete a
  // selected bitmap.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// A part `percent` of `page`'s size in the corner mirror and reverse print
// put the page's top-left corner in.
RECT CornerPart(const RECT& page, LONG percent, BYTE flags) {
  const LONG width = (page.right - page.left) * percent / 100;
  const LONG height = (page.bottom - page.top) * percent / 100;
  // Compares whole values, so the caller must mask out other bits. No flag gives the top left
  // corner, mirror the top right, reverse the bottom right, and both together the bottom left, as
  // the two horizontal flips cancel out.
  const bool right = flags == PAGE_MIRROR || flags == PAGE_REVERSE;
  const bool bottom = (flags & PAGE_REVERSE) != 0;
  const LONG left = right ? page.right - width : page.left;
  const LONG top = bottom ? page.bottom - height : page.top;
  return RECT{left, top, left + width, top + height};
}

void DrawPage(const SheetState* state, const DRAWITEMSTRUCT* item) {
  const HDC dc = item->hDC;
  const RECT area = item->rcItem;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const DEVMODEW& dm = state->settings.dm;
  // DEVMODE sizes are in tenths of a millimetre; a missing one is replaced by that of A4, which
  // also keeps the divisions below from dividing by zero.
  LONG width = dm.dmPaperWidth > 0 ? dm.dmPaperWidth : 2100;
  LONG length = dm.dmPaperLength > 0 ? dm.dmPaperLength : 2970;
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
  const bool wide = width > length;
  const LONG areaWidth = area.right - area.left;
  const LONG areaHeight = area.bottom - area.top;
  // The longer side takes 95 percent of the area and the other follows the paper's proportions. In
  // an area of 200 by 200, upright A4 is 190 high and 190 * 2100 / 2970 = 134 wide.
  const LONG pageWidth = wide ? areaWidth * 95 / 100 : areaHeight * 95 / 100 * width / length;
  const LONG pageHeight = wide ? pageWidth * length / width : areaHeight * 95 / 100;
  const LONG left = area.left + (areaWidth - pageWidth) / 2;
  const LONG top = area.top + (areaHeight - pageHeight) / 2;
  const RECT sheet{left, top, left + pageWidth, top + pageHeight};
  // The shadow goes first, and the sheet then covers all but a strip at the right and bottom.
  FillBox(dc, RECT{sheet.left + SHADOW_WIDTH, sheet.top + SHADOW_WIDTH, sheet.right + SHADOW_WIDTH, sheet.bottom + SHADOW_WIDTH},
          SHADOW);
  FillBox(dc, sheet, RGB(255, 255, 255));
  const PrivateSettings& priv = state->settings.priv;
  const BYTE flags = static_cast<BYTE>(priv.pageFlags & (PAGE_MIRROR | PAGE_REVERSE));
  const WORD content = static_cast<WORD>((wide ? WIDE_PAGE : TALL_PAGE) + flags);
  const bool free = priv.scalingMode == SCALING_FREE;
  if (free && priv.scalePercent > FULL_SIZE) {
    DrawContent(dc, content, sheet);
    // Above full size only part of the page fits on the paper, so the content fills the sheet and
    // a frame marks that part: 200 percent gives 50 percent of each side, 400 gives 25.
    const RECT printed = CornerPart(sheet, FULL_SIZE * 100 / priv.scalePercent, flags);
    FrameBox(dc, RECT{printed.left + SHADOW_WIDTH, printed.top + SHADOW_WIDTH, printed.right + SHADOW_WIDTH,
                      printed.bottom + SHADOW_WIDTH},
             SHADOW, SHADOW_WIDTH);
    FrameBox(dc, printed, RGB(0, 0, 0), 1);
    FrameBox(dc, sheet, PRINTED_AREA, 1);
  } else {
    // Up to full size the content itself shrinks towards its corner; the fit and Off are drawn at
    // 100 percent.
    const RECT part = CornerPart(sheet, free ? priv.scalePercent : FULL_SIZE, flags);
    DrawContent(dc, content, part);
    if (priv.scalingMode != SCALING_OFF) {
      FrameBox(dc, RECT{part.left + 2, part.top + 2, part.right - 2, part.bottom - 2}, PRINTED_AREA, 1);
    }
  }
  FrameBox(dc, sheet, RGB(0, 0, 0), 1);
}

bool DrawItem(HWND, SheetState* state, const DRAWITEMSTRUCT* item) {
  if (item->CtlID == AREA) {
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
  if (item->CtlID != PAGE_PICTURE) return false;
  DrawPage(state, item);
  return true;
}

void Activate(HWND page, SheetState* state) {
  // Rebuilds the list only when the record's flag asks for it, and leaves the flag set.
  if (state->settings.priv.refreshFlags & REFRESH_OUTPUT_PAPERS) FillOutputPapers(page, state);
}

void Link(HWND page, SheetState* state, PageLink link, bool showing) {
  switch (link) {
    case LINK_PAPER_CHANGED:
      ShowTexts(page, state);
      RedrawPicture(page);
      break;
    // scalingMode is not written here. The output text and the enabling come out right only if the
    // record already holds the fit.
    case LINK_FIT_TO_PAPER_CHOSEN:
      FillOutputPapers(page, state);
      CheckRadioButton(page, OFF, FREE, FIT);
      ShowTexts(page, state);
      if (showing) Refresh(page, state);
      RedrawPicture(page);
      break;
    case LINK_SCALING_OFF:
      CheckRadioButton(page, OFF, FREE, OFF);
      // When the record still has a scaling, the full path runs, including LeaveFit and the return
      // to 100 percent. Off skips the question about pages per sheet.
      if (state->settings.priv.scalingMode != SCALING_OFF) ChooseScaling(page, state, SCALING_OFF);
      ShowTexts(page, state);
      break;
    default: break;
  }
}

}  // namespace

// The entries are matched by position, so their order must follow SectionHooks. The extern is
// needed because a const at namespace level is otherwise local to its file.
extern const SectionHooks PAGE_SETTING_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, Init, Refresh, Reset, Command, DrawItem, nullptr, nullptr, Activate,
    nullptr, nullptr, Link, Message,
};
