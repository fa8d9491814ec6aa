// The Print Quality section of the Advanced page: resolution, toner save,
// improved grey printing and the choice of halftone.
#include <string>

#include "modeldesc/model_data.h"
#include "modeldesc/queries.h"
#include "pxwin/htui.h"
#include "pxwin/kernel.h"
#include "pxwin/module.h"
#include "services/library.h"
#include "settings/defaults.h"
#include "settings/model_identity.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"

namespace {

// Edits the resolution, toner, grey and halftone fields of the shared settings record and shows
// the result as a picture. Command sends each click to a handler that writes the record, after
// which enabling and picture are derived from it again. Choosing 1200 dpi first has to settle a
// conflict with the duplex unit, and that reaches into controls outside this section's range. The
// compact model changes the layout, the enabling and the picture numbers. Reset writes defaults
// and then reuses Init to show them.
constexpr INT GROUP = 229;
constexpr INT RESOLUTION_TEXT = 233;
constexpr INT PICTURE = 234;
constexpr INT HQ1200 = 236;
constexpr INT HQ1200_NOTE = 237;
constexpr INT DPI600 = 238;
constexpr INT DPI300 = 239;
constexpr INT TONER_LABEL = 241;
constexpr INT TONER_OFF = 242;
constexpr INT TONER_ON = 243;
constexpr INT GRAY = 246;
constexpr INT PRINTER_HALFTONE = 249;
constexpr INT SYSTEM_HALFTONE = 250;
constexpr INT HALFTONE_SETTING = 251;
constexpr LONG PICTURE_WIDTH = 128;
constexpr LONG PICTURE_HEIGHT = 115;
// Each resolution has a pair of pictures: this number without toner save and the next one with it.
// PictureId relies on that spacing.
constexpr WORD PICTURE_1200 = 13060;
constexpr WORD PICTURE_600 = 13062;
constexpr WORD PICTURE_300 = 13064;
constexpr BYTE COMPACT_MODEL = 2;  // a model without HQ 1200, whose pictures are one step finer
constexpr SHORT HIGH = 1200;
constexpr SHORT NORMAL = 600;
constexpr SHORT LOW = 300;
constexpr DWORD HALFTONE_DIALOG_DPI = 1200;
// Both bits must be set before the duplex unit stands in the way of 1200 dpi.
constexpr WORD DUPLEX_ON_WITH_UNIT = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;
// These three lie outside this section's span of 229 to 252, but are reached through the same page
// window.
constexpr INT DUPLEX_BOX = 258;
constexpr INT DUPLEX_UNIT = 259;
constexpr INT MANUAL_DUPLEX = 260;

constexpr ControlSpan CONTROLS[] = {{229, 252}};
constexpr ControlHelp HELP[] = {
    {235, 8720}, {236, 8720}, {237, 8720}, {238, 8720}, {239, 8720}, {241, 8736}, {242, 8736}, {243, 8736},
    {246, 8757}, {249, 8754}, {250, 8755}, {251, 8755}, {247, 41520}, {248, 41536}, {0, 0},
};

bool IsCompactModel(const SheetState* state) { return ModelNumber(state->settings.priv) == COMPACT_MODEL; }

INT ResolutionButton(SHORT quality) {
  if (quality == HIGH) return HQ1200;
  // A quality other than 1200 or 300 is shown as 600.
  return quality == LOW ? DPI300 : DPI600;
}

void ShowResolution(HWND page, const SheetState* state) {
  const INT button = ResolutionButton(state->settings.dm.dmPrintQuality);
  CheckRadioButton(page, HQ1200, DPI300, button);
  SetSectionText(page, RESOLUTION_TEXT, PlainCaption(page, button));
}

RECT ChildRect(HWND page, INT id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(page, id), &rect);
  // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points turns it into
  // page coordinates, which SetWindowPos needs for a child.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Without HQ 1200 the other two resolutions move up into its room.
void CloseResolutionGap(HWND page) {
  // Half the distance between the first two buttons, measured before either moves: tops of 20 and
  // 60 move both remaining buttons up by 20. The move is relative, so a second call would shift
  // them again; Init makes it only the first time.
  const LONG shift = (ChildRect(page, DPI600).top - ChildRect(page, HQ1200).top) / 2;
  for (INT id : {DPI600, DPI300}) {
    const RECT rect = ChildRect(page, id);
    SetWindowPos(GetDlgItem(page, id), nullptr, rect.left, rect.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  HideControl(page, HQ1200);
  HideControl(page, HQ1200_NOTE);
}

void Init(HWND page, SheetState* state, bool firstTime) {
  const PrivateSettings& priv = state->settings.priv;
  if (firstTime) {
    CentrePicture(GetDlgItem(page, PICTURE), PICTURE_WIDTH, PICTURE_HEIGHT, ChildRect(page, GROUP));
    if (IsCompactModel(state)) CloseResolutionGap(page);
  }
  ShowResolution(page, state);
  CheckRadioButton(page, TONER_OFF, TONER_ON, priv.tonerSave != 0 ? TONER_ON : TONER_OFF);
  CheckDlgButton(page, GRAY, (priv.grayFlags & GRAY_FLAG_GRAY_SURFACE) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(page, PRINTER_HALFTONE, SYSTEM_HALFTONE, priv.halftoneSource != 0 ? SYSTEM_HALFTONE : PRINTER_HALFTONE);
}

void Refresh(HWND page, SheetState* state) {
  const bool modify = state->canModify != FALSE;
  if (IsCompactModel(state)) {
    HideControl(page, HQ1200);
    HideControl(page, HQ1200_NOTE);
  } else {
    EnableControl(page, HQ1200, modify);
  }
  for (INT id : {DPI600, DPI300, PRINTER_HALFTONE, SYSTEM_HALFTONE, GRAY}) EnableControl(page, id, modify);
  // Toner save is not offered at 1200 dpi, except on the compact model, where resolution plays no
  // part.
  const bool toner = modify && (IsCompactModel(state) || state->settings.dm.dmPrintQuality != HIGH);
  EnableControls(page, {TONER_LABEL, TONER_ON}, toner);
  EnableControl(page, HALFTONE_SETTING, modify && state->settings.priv.halftoneSource != 0);
}

void Reset(HWND page, SheetState* state) {
  SettingsRecord& record = state->settings;
  // Without a model there are no defaults to read, so resolution, toner save and grey printing
  // keep their values, while the halftone choice is still reset.
  if (state->model != nullptr) {
    record.dm.dmPrintQuality = static_cast<SHORT>(DefaultResolution(*state->model));
    record.priv.tonerSave = static_cast<WORD>(DefaultOptionNumber(*state->model, FEATURE_TONER_SAVE_MODE));
    const bool gray = (state->model->header.modelFlags & MODEL_FLAG_GRAY_TEXT) != 0;
    record.priv.grayFlags = static_cast<BYTE>(gray ? record.priv.grayFlags | GRAY_FLAG_GRAY_SURFACE
                                                   : record.priv.grayFlags & ~GRAY_FLAG_GRAY_SURFACE);
  }
  // Both axes share one resolution, so this follows whichever value the record now holds.
  record.dm.dmYResolution = record.dm.dmPrintQuality;
  record.priv.halftoneSource = 0;
  Init(page, state, false);
  RedrawControl(page, PICTURE);
}

// HQ 1200 and the duplex unit exclude each other: the user gives duplex up
// (true) or keeps the old resolution (false).
bool GiveUpDuplexUnit(HWND page, SheetState* state) {
  WORD& duplex = state->settings.priv.duplexFlags;
  // No question is needed unless duplex is requested and the printer does it itself; manual duplex
  // may stay.
  if ((duplex & DUPLEX_ON_WITH_UNIT) != DUPLEX_ON_WITH_UNIT) return true;
  if (AskUser(page, 4401, 4403, MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
    // The click has already moved the button to HQ 1200, so it goes back to the old resolution.
    // That cannot be 1200, since ChooseResolution returns early when nothing changes.
    CheckRadioButton(page, HQ1200, DPI300, state->settings.dm.dmPrintQuality == LOW ? DPI300 : DPI600);
    return false;
  }
  // The flags, the DEVMODE field and the duplex controls are changed together so that they tell
  // the same story.
  duplex = static_cast<WORD>(duplex & ~DUPLEX_ON_WITH_UNIT);
  state->settings.dm.dmDuplex = DMDUPLEX_SIMPLEX;
  CheckDlgButton(page, DUPLEX_BOX, BST_UNCHECKED);
  CheckRadioButton(page, DUPLEX_UNIT, MANUAL_DUPLEX, MANUAL_DUPLEX);
  return true;
}

void ChooseResolution(HWND page, SheetState* state, SHORT quality) {
  DEVMODEW& dm = state->settings.dm;
  if (dm.dmPrintQuality == quality) return;
  // Asked before the first write, so a refusal leaves the record's resolution untouched.
  if (quality == HIGH && !GiveUpDuplexUnit(page, state)) return;
  dm.dmPrintQuality = quality;
  dm.dmYResolution = quality;
  ShowResolution(page, state);
  Refresh(page, state);
  RedrawControl(page, PICTURE);
  MarkPageChanged(page);
}

// The system's halftone dialog over the record's halftone information; the
// settings stay as they are when the dialog is missing or cancelled.
void AdjustHalftone(HWND page, SheetState* state) {
  WCHAR folder[260] = {};
  const UINT length = GetSystemDirectoryW(folder, 260);
  // Zero means failure, and a length of 260 or more means the buffer was too small and holds no
  // usable path.
  if (length == 0 || length >= 260) return;
  // The full path makes the loader take the library from the system folder instead of searching
  // for it.
  const std::u16string path = std::u16string(folder, length) + u"\\htui.dll";
  HMODULE library = LoadLibraryW(path.c_str());
  if (library == nullptr) return;
  const auto adjust = reinterpret_cast<PFN_HTUI_DeviceColorAdjustment>(GetProcAddress(library, "HTUI_DeviceColorAdjustment"));
  if (adjust != nullptr) {
    DEVHTINFO defaults{};
    MakeHalftoneInfo(defaults);
    // The dialog works on a copy, which goes back into the record only when the call reports at
    // least 1.
    DEVHTINFO adjusted = state->settings.priv.halftoneInfo;
    DEVHTADJDATA data{0, HALFTONE_DIALOG_DPI, HALFTONE_DIALOG_DPI, &defaults, &adjusted};
    char name[CCHDEVICENAME + 1] = {};
    // The entry point takes a narrow name: characters beyond ASCII become question marks. The
    // array has one element more than the longest name and starts zeroed, so it stays terminated.
    for (size_t i = 0; i < CCHDEVICENAME && state->settings.dm.dmDeviceName[i] != u'\0'; ++i) {
      const char16_t c = state->settings.dm.dmDeviceName[i];
      name[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    if (adjust(name, &data) >= 1) {
      state->settings.priv.halftoneInfo = adjusted;
      MarkPageChanged(page);
    }
  }
  FreeLibrary(library);
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  if (id < GROUP || id > 252) return false;
  // Other notifications from these controls count as handled but change nothing.
  if (code != BN_CLICKED) return true;
  PrivateSettings& priv = state->settings.priv;
  switch (id) {
    // Cases that return here leave marking the page to their handlers, which do so only after a
    // real change. Cases that break are marked below the switch.
    case HQ1200: ChooseResolution(page, state, HIGH); return true;
    case DPI600: ChooseResolution(page, state, NORMAL); return true;
    case DPI300: ChooseResolution(page, state, LOW); return true;
    case TONER_OFF:
    case TONER_ON:
      priv.tonerSave = id == TONER_ON ? 1 : 0;
      RedrawControl(page, PICTURE);
      break;
    case GRAY:
      priv.grayFlags = static_cast<BYTE>(IsDlgButtonChecked(page, GRAY) == BST_CHECKED
                                             ? priv.grayFlags | GRAY_FLAG_GRAY_SURFACE
                                             : priv.grayFlags & ~GRAY_FLAG_GRAY_SURFACE);
      break;
    case PRINTER_HALFTONE:
    case SYSTEM_HALFTONE:
      priv.halftoneSource = id == SYSTEM_HALFTONE ? 1 : 0;
      // The button for the halftone settings depends on this choice, so enabling has to be derived
      // again.
      Refresh(page, state);
      break;
    case HALFTONE_SETTING:
      AdjustHalftone(page, state);
      return true;
    default:
      return true;
  }
  MarkPageChanged(page);
  return true;
}

WORD PictureId(const SheetState* state) {
  const SHORT quality = state->settings.dm.dmPrintQuality;
  WORD id = quality == HIGH ? PICTURE_1200 : quality == LOW ? PICTURE_300 : PICTURE_600;
  // The compact model uses the pair one step finer: 600 dpi shows 13060 and 300 dpi shows 13062.
  // With toner save, 300 dpi there gives 13063. At 1200 there is no finer pair, so the number
  // stays.
  if (IsCompactModel(state) && quality != HIGH) id = static_cast<WORD>(id - 2);
  return static_cast<WORD>(id + (state->settings.priv.tonerSave != 0 ? 1 : 0));
}

bool DrawItem(HWND, SheetState* state, const DRAWITEMSTRUCT* item) {
  if (item->CtlID != PICTURE) return false;
  // The background is cleared before the picture is drawn over it.
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  DrawButtonPicture(item->hDC, StringModule(), PictureId(state), item->rcItem, false);
  return true;
}

}  // namespace

// Slots without a hook are null. The list ends before the last slot that the Page Setting section
// fills, its message hook, so that one keeps its default.
extern const SectionHooks PRINT_QUALITY_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, Init, Refresh, Reset, Command, DrawItem, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
};
