// The Date & Time dialog: the formats, position, background and font of the
// date and time stamp, with a sample drawn as it will look.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "pxwin/commdlg.h"
#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "services/decimal_text.h"
#include "sheets/custom_controls.h"
#include "sheets/dialog_boxes.h"

namespace {

constexpr INT SAMPLE = 561;
constexpr INT DATE_LIST = 564;
constexpr INT TIME_LIST = 566;
constexpr INT FONT_BUTTON = 568;
// The three align buttons are numbered in a row so that `id - LEFT` in Command gives the position
// value directly: 571 left is 0, 572 centre is 1, 573 right is 2. CheckRadioButton works on a
// range of ids too, so a renumbering must keep both pairs and this triple together.
constexpr INT LEFT = 571, CENTRE = 572, RIGHT = 573, TOP = 576, BOTTOM = 577;
constexpr INT OPAQUE_BUTTON = 579, TRANSPARENT_BUTTON = 580, DEFAULT_BUTTON = 581;
constexpr INT DARKNESS_EDIT = 520, DARKNESS_SPIN = 521, DARKNESS_LABEL = 582, DARKNESS_UNIT = 583;
constexpr INT DARKNESS_MAX = 100;

// The stamp's choices share one DWORD, and these masks must not overlap. Position 0 is left, 1
// centre and 2 right; a stored 3 is shown and drawn as left.
constexpr DWORD POSITION_MASK = 0x3;
constexpr DWORD DATE_MASK = 0xE000;
constexpr DWORD TIME_MASK = 0x1F00;
// "None" is the pattern with the whole field set, so it equals its mask and can be compared
// directly after masking.
constexpr DWORD DATE_NONE = 0xE000;
constexpr DWORD TIME_NONE = 0x1F00;

constexpr UINT STRING_DATE = 3930;
constexpr UINT STRING_TIME = 3931;
// The string module's own names of the formats: 3990 to 3994 the dates, 3995
// to 3999 the times, in the order of the standard lists.
constexpr UINT STRING_LOCALIZED_FORMATS = 3990;
constexpr UINT STRING_STAMP_FACE = 65280;

struct Format {
  UINT string;
  DWORD bits;
};
// Row order matters: FillList adds the row's index to the first localized string's number. The
// bits must lie inside the mask of their field, as SetFlags cuts off the rest.
constexpr std::array<Format, 5> DATE_FORMATS = {{{3940, 0x0000}, {3941, 0x2000}, {3942, 0x8000}, {3943, 0xA000}, {3944, DATE_NONE}}};
constexpr std::array<Format, 5> TIME_FORMATS = {{{3945, 0x0000}, {3946, 0x0100}, {3947, 0x1000}, {3948, 0x1100}, {3949, TIME_NONE}}};

// Lives on the stack of ShowDateTimeDialog for as long as the modal dialog runs; the dialog keeps
// just a pointer to it in DWLP_USER.
struct StampContext {
  HMODULE resources;
  HMODULE stringModule;
  PrivateSettings* target;
  PrivateSettings work;  // the dialog edits this copy; OK copies the stamp back
  // Percent from 0 to 100, kept in step with work.stampBackColor by SetDarkness.
  INT darkness;
};

// Null until WM_INITDIALOG has stored the pointer, so DateTimeProc has to test it for messages
// that come earlier.
StampContext* ContextOf(HWND dialog) { return reinterpret_cast<StampContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The rows of a format list. With `localized`, the string module's strings
// from `localizedFirst` on name the same formats in their order; a string it
// lacks keeps the standard text, so every format stays on offer.
void FillList(HWND dialog, INT id, const StampContext& context, const std::array<Format, 5>& formats, bool localized,
              UINT localizedFirst, DWORD current) {
  const HWND list = GetDlgItem(dialog, id);
  // The Default button fills the lists again, so the old rows must go first.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (size_t n = 0; n < formats.size(); ++n) {
    const Format& format = formats[n];
    std::u16string text = localized ? LoadText(context.stringModule, localizedFirst + static_cast<UINT>(n)) : std::u16string();
    if (text.empty()) text = LoadText(context.resources, format.string);
    const auto row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The row carries its own format bits, so Command reads the choice from the item and does not
    // depend on the row's place in the list.
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), format.bits);
    // `current` is already cut to the field's mask. Bits that match no format leave the list
    // without a selection.
    if (format.bits == current) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
}

void EnableDarkness(HWND dialog, bool opaque) {
  for (INT id : {DARKNESS_EDIT, DARKNESS_SPIN, DARKNESS_LABEL, DARKNESS_UNIT}) {
    if (const HWND control = GetDlgItem(dialog, id)) EnableWindow(control, opaque);
  }
}

// The one place that changes the darkness: it clamps the number, derives the gray from it and
// writes both back to the edit and the spin control. An entry of 150 thus becomes 100 in the edit,
// and the background becomes black.
void SetDarkness(HWND dialog, StampContext& context, INT darkness) {
  context.darkness = std::clamp(darkness, 0, DARKNESS_MAX);
  context.work.stampBackColor = StampBackground(context.darkness);
  SetDlgItemTextW(dialog, DARKNESS_EDIT, Decimal(static_cast<DWORD>(context.darkness)).c_str());
  SendDlgItemMessageW(dialog, DARKNESS_SPIN, SPM_SETPOS, static_cast<WPARAM>(context.darkness), 0);
}

void Redraw(HWND dialog) { InvalidateRect(GetDlgItem(dialog, SAMPLE), nullptr, TRUE); }

// Every control from the working copy.
void ShowAll(HWND dialog, StampContext& context) {
  const DWORD flags = context.work.stampFlags;
  const bool localized = (flags & STAMP_FLAG_LOCALIZED_FORMATS) != 0;
  FillList(dialog, DATE_LIST, context, DATE_FORMATS, localized, STRING_LOCALIZED_FORMATS, flags & DATE_MASK);
  FillList(dialog, TIME_LIST, context, TIME_FORMATS, localized, STRING_LOCALIZED_FORMATS + DATE_FORMATS.size(),
           flags & TIME_MASK);
  const DWORD position = flags & POSITION_MASK;
  CheckRadioButton(dialog, LEFT, RIGHT, position == 1 ? CENTRE : position == 2 ? RIGHT : LEFT);
  CheckRadioButton(dialog, TOP, BOTTOM, (flags & STAMP_FLAG_BOTTOM) ? BOTTOM : TOP);
  const bool opaque = (flags & STAMP_FLAG_OPAQUE) != 0;
  CheckRadioButton(dialog, OPAQUE_BUTTON, TRANSPARENT_BUTTON, opaque ? OPAQUE_BUTTON : TRANSPARENT_BUTTON);
  // The stored colour is turned into a percentage and back, so from here on the working background
  // is one of the grays that StampBackground can give.
  SetDarkness(dialog, context, StampDarkness(context.work.stampBackColor));
  EnableDarkness(dialog, opaque);
  Redraw(dialog);
}

// Replaces one field and leaves the others alone. With flags 0x2006, DATE_MASK and bits 0x8000,
// the result is 0x8006: the date changes, the low bits stay.
void SetFlags(StampContext& context, DWORD mask, DWORD bits) {
  context.work.stampFlags = (context.work.stampFlags & ~mask) | (bits & mask);
}

// The stamp's own defaults, as a fresh record has them, with printing on.
void RestoreDefaults(StampContext& context) {
  PrivateSettings& s = context.work;
  // The first localized date string stands for the whole set: if the string module has it, the
  // localized formats are switched on.
  const bool localized = !LoadText(context.stringModule, STRING_LOCALIZED_FORMATS).empty();
  // The flags are assigned whole, so earlier choices are dropped. Of the 6, the position field
  // takes the value 2, which is right-aligned.
  s.stampFlags = 6 | STAMP_FLAG_PRINTED | (localized ? STAMP_FLAG_LOCALIZED_FORMATS : 0);
  s.stampFont = LOGFONTW{};
  // A negative height asks GDI for the height of the characters, without the internal leading of
  // the cell.
  s.stampFont.lfHeight = -11;
  s.stampFont.lfCharSet = DEFAULT_CHARSET;
  std::u16string face = LoadText(context.stringModule, STRING_STAMP_FACE);
  if (face.empty()) face = u"Arial";
  // copy writes no terminator; the zeroed LOGFONTW supplies it, which is why at most LF_FACESIZE -
  // 1 characters are taken.
  face.copy(s.stampFont.lfFaceName, LF_FACESIZE - 1);
  s.stampTextColor = 0;
  s.stampBackColor = StampBackground(0);
}

using ChooseFontFunction = BOOL (*)(CHOOSEFONTW*);
using ChooseColorFunction = BOOL (*)(CHOOSECOLORW*);

// The system's chooser, found by name as the dialog library is loaded on demand.
template <typename Function>
Function CommonDialog(const char* name, HMODULE* library) {
  *library = LoadLibraryW(u"comdlg32.dll");
  // The library handle goes back through `library` even when the name is not found. The caller
  // frees it, and must do so after its last call of the function.
  return *library != nullptr ? reinterpret_cast<Function>(GetProcAddress(*library, name)) : nullptr;
}

void ChooseStampFont(HWND dialog, StampContext& context) {
  HMODULE library = nullptr;
  if (const auto choose = CommonDialog<ChooseFontFunction>("ChooseFontW", &library)) {
    // The chooser writes into the LOGFONTW it is given, so it gets a copy; Cancel then leaves the
    // working font as it was.
    LOGFONTW font = context.work.stampFont;
    CHOOSEFONTW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.lpLogFont = &font;
    choice.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_NOSCRIPTSEL;
    if (choose(&choice)) context.work.stampFont = font;
  }
  if (library != nullptr) FreeLibrary(library);
}

void ChooseStampColour(HWND dialog, StampContext& context) {
  HMODULE library = nullptr;
  if (const auto choose = CommonDialog<ChooseColorFunction>("ChooseColorW", &library)) {
    // ChooseColorW requires room for 16 custom colours. The array is local, so colours mixed by
    // the user last for one call.
    std::array<COLORREF, 16> custom{};
    CHOOSECOLORW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.rgbResult = context.work.stampTextColor;
    choice.lpCustColors = custom.data();
    choice.Flags = CC_RGBINIT;
    if (choose(&choice)) context.work.stampTextColor = choice.rgbResult;
  }
  if (library != nullptr) FreeLibrary(library);
}

// Draws from the working copy, so the sample follows each choice before OK. The two sample texts
// come from the resources and do not change with the selected format.
void DrawSample(const DRAWITEMSTRUCT& item, const StampContext& context) {
  const PrivateSettings& s = context.work;
  RECT area = item.rcItem;
  FillRect(item.hDC, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  std::u16string text;
  if ((s.stampFlags & DATE_MASK) != DATE_NONE) text = LoadText(context.resources, STRING_DATE);
  if ((s.stampFlags & TIME_MASK) != TIME_NONE) {
    // DrawTextW treats & as a prefix mark here, so the doubled && appears as a single & between
    // date and time.
    if (!text.empty()) text += u" && ";
    text += LoadText(context.resources, STRING_TIME);
  }
  // With both date and time set to none, the sample stays a white field.
  if (text.empty()) return;
  const HFONT font = CreateFontIndirectW(&s.stampFont);
  const HGDIOBJ old = SelectObject(item.hDC, font);
  const DWORD position = s.stampFlags & POSITION_MASK;
  // DT_BOTTOM has an effect only together with DT_SINGLELINE.
  const UINT format = DT_SINGLELINE | (position == 1 ? DT_CENTER : position == 2 ? DT_RIGHT : DT_LEFT) |
                      ((s.stampFlags & STAMP_FLAG_BOTTOM) ? DT_BOTTOM : DT_TOP);
  const bool opaque = (s.stampFlags & STAMP_FLAG_OPAQUE) != 0;
  SetBkMode(item.hDC, opaque ? OPAQUE : TRANSPARENT);
  SetBkColor(item.hDC, s.stampBackColor);
  // The sample shows the text colour as a gray, while the chosen colour itself stays in the
  // working copy.
  SetTextColor(item.hDC, SampleTextGrey(s.stampTextColor));
  DrawTextW(item.hDC, text.c_str(), static_cast<INT>(text.size()), &area, format);
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(item.hDC, old);
  DeleteObject(font);
}

// Returns whether the message was handled. Cases that change the look of the stamp leave by
// `break` and reach the Redraw at the end; the others return at once.
bool Command(HWND dialog, StampContext& context, WORD id, WORD code) {
  switch (id) {
    case DATE_LIST:
    case TIME_LIST: {
      if (code != CBN_SELCHANGE) return false;
      const LRESULT row = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      // A negative row is CB_ERR: nothing is selected, so the flags stay.
      if (row < 0) return true;
      const auto bits = static_cast<DWORD>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
      SetFlags(context, id == DATE_LIST ? DATE_MASK : TIME_MASK, bits);
      break;
    }
    case LEFT:
    case CENTRE:
    case RIGHT:
      SetFlags(context, POSITION_MASK, static_cast<DWORD>(id - LEFT));
      break;
    case TOP:
    case BOTTOM:
      SetFlags(context, STAMP_FLAG_BOTTOM, id == BOTTOM ? STAMP_FLAG_BOTTOM : 0);
      break;
    case OPAQUE_BUTTON:
    case TRANSPARENT_BUTTON:
      SetFlags(context, STAMP_FLAG_OPAQUE, id == OPAQUE_BUTTON ? STAMP_FLAG_OPAQUE : 0);
      EnableDarkness(dialog, id == OPAQUE_BUTTON);
      break;
    case DARKNESS_EDIT: {
      // The number is taken when the edit loses the focus, so it is not rewritten under the user's
      // typing.
      if (code != EN_KILLFOCUS) return false;
      std::array<WCHAR, 8> text{};
      GetDlgItemTextW(dialog, DARKNESS_EDIT, text.data(), static_cast<INT>(text.size()));
      INT value = 0;
      // Reads leading digits and stops once the value is over the maximum, so it cannot overflow:
      // "250" ends at 250 and SetDarkness makes it 100, "7x" gives 7, and an empty edit gives 0.
      for (const WCHAR* c = text.data(); *c >= u'0' && *c <= u'9' && value <= DARKNESS_MAX; ++c) value = value * 10 + (*c - u'0');
      SetDarkness(dialog, context, value);
      break;
    }
    case FONT_BUTTON:
      ChooseStampFont(dialog, context);
      break;
    case STAMP_COLOUR_BUTTON:
      ChooseStampColour(dialog, context);
      break;
    case DEFAULT_BUTTON:
      RestoreDefaults(context);
      ShowAll(dialog, context);
      // ShowAll has already asked for the redraw.
      return true;
    case IDOK:
      // Just the four stamp fields go back; the rest of the target record is not touched by this
      // dialog.
      context.target->stampFlags = context.work.stampFlags;
      context.target->stampFont = context.work.stampFont;
      context.target->stampTextColor = context.work.stampTextColor;
      context.target->stampBackColor = context.work.stampBackColor;
      EndDialog(dialog, IDOK);
      return true;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
  Redraw(dialog);
  return true;
}

INT_PTR DateTimeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    ShowAll(dialog, *reinterpret_cast<StampContext*>(lParam));
    return TRUE;
  }
  StampContext* context = ContextOf(dialog);
  if (context == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return Command(dialog, *context, LOWORD(wParam), HIWORD(wParam));
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != DARKNESS_SPIN || LOWORD(wParam) == SPIN_SET) return FALSE;
      // The position is read as signed, so one step below zero, 0xFFFF, is -1 and is clamped to 0
      // rather than to 100.
      SetDarkness(dialog, *context, static_cast<SHORT>(HIWORD(wParam)));
      SendDlgItemMessageW(dialog, DARKNESS_EDIT, EM_SETSEL, 0, -1);
      Redraw(dialog);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlID != SAMPLE) return FALSE;
      DrawSample(*item, *context);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// 0 gives white and 100 black, with equal red, green and blue. For 50, 50 * 255 / 100 is 127 in
// whole numbers, so the level is 128 and the colour 0x808080.
COLORREF StampBackground(INT darkness) {
  const auto level = static_cast<DWORD>(255 - std::clamp(darkness, 0, DARKNESS_MAX) * 255 / DARKNESS_MAX);
  return level | (level << 8) | (level << 16);
}

// The darkness whose gray is nearest the background's red.
INT StampDarkness(COLORREF background) {
  const INT red = static_cast<INT>(background & 0xFF);
  INT best = 0;
  for (INT d = 0; d <= DARKNESS_MAX; ++d) {
    const INT level = static_cast<INT>(StampBackground(d) & 0xFF);
    // The strict comparison keeps the smaller darkness on a tie: red 254 lies one step from both
    // 255 (darkness 0) and 253 (darkness 1), and gives 0. A gray made by StampBackground finds its
    // own darkness again, as the 101 levels all differ.
    if (std::abs(level - red) < std::abs(static_cast<INT>(StampBackground(best) & 0xFF) - red)) best = d;
  }
  return best;
}

COLORREF SampleTextGrey(COLORREF colour) {
  const DWORD r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // The weights add up to 16, so white stays 255. Pure red gives 5 * 255 / 16, which is 79.
  const DWORD grey = (5 * r + 9 * g + 2 * b) / 16;
  return grey | (grey << 8) | (grey << 16);
}

INT_PTR ShowDateTimeDialog(HWND owner, HMODULE resources, HMODULE stringModule, PrivateSettings* settings) {
  // The working copy is taken here. The darkness of 0 is a placeholder that ShowAll replaces from
  // the stored background before the dialog is used.
  StampContext context{resources, stringModule, settings, *settings, 0};
  return DialogBoxParamW(resources, MAKEINTRESOURCEW(DATE_TIME_DIALOG_ID), owner, DateTimeProc,
                         reinterpret_cast<LPARAM>(&context));
}
