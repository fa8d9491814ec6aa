// The Duplex section of the Advanced page: two-sided printing by the
// duplex unit or by hand, how the sheet turns, and the binding offset.
#include <string>

#include "pxwin/kernel.h"
#include "services/library.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"

namespace {

// GROUP and LAST_CONTROL bound the IDs that Command answers for, so a control added to the section
// must get an ID from 253 to 281 to have its clicks handled here.
constexpr INT GROUP = 253;
constexpr INT PICTURE = 257;
constexpr INT DUPLEX_BOX = 258;
constexpr INT UNIT = 259;
constexpr INT MANUAL = 260;
constexpr INT SEPARATOR = 261;
constexpr INT TYPE_LABEL = 262;
// The type buttons must stay consecutive and match TYPE_COUNT: 268 - 263 + 1 = 6. A button's ID
// minus FIRST_TYPE is the type stored in the low byte of duplexFlags, and also the row in
// TYPE_CAPTIONS.
constexpr INT FIRST_TYPE = 263;
constexpr INT LAST_TYPE = 268;
constexpr INT SEPARATOR2 = 269;
constexpr INT BINDING = 270;
constexpr INT OFFSET = 271;
constexpr INT MILLIMETRES = 273;
constexpr INT INCHES = 274;
constexpr INT RANGE_MIN = 275;
constexpr INT RANGE_MAX = 276;
constexpr INT RANGE_UNIT = 280;
constexpr INT LAST_CONTROL = 281;
// This ID lies outside GROUP to LAST_CONTROL: Refresh enables or disables the button, but Command
// returns false for its clicks.
constexpr INT BUTTON_DEFAULT = 16;
constexpr LONG PICTURE_WIDTH = 130;
constexpr LONG PICTURE_HEIGHT = 139;
constexpr WORD PICTURE_UPRIGHT_OFF = 13087;
constexpr WORD PICTURE_TURNED_OFF = 13094;
constexpr BYTE TYPE_COUNT = 6;
constexpr WORD TYPE_MASK = 0xFF;
constexpr WORD DUPLEX_ON = DUPLEX_FLAG_REQUESTED;
constexpr WORD DUPLEX_UNIT = DUPLEX_FLAG_PRINTER_DUPLEXES;
constexpr WORD ACCESSORY_DUPLEX_UNIT = 1u << 12;
constexpr SHORT USER_DEFINED_PAPER = 256;
constexpr BYTE REFRESH_MANUAL_SOURCE = 1u << 6;
constexpr BYTE REFRESH_DUPLEX_OPTIONS = 1u << 2;
constexpr SHORT HIGH_RESOLUTION = 1200;
constexpr WORD MAX_OFFSET = 2032;  // tenths of a millimetre: 203.2 mm, 8.00 inches
constexpr UINT OUT_OF_RANGE_TEXT = 389;

// The captions of the six types, upright and turned.
constexpr UINT TYPE_CAPTIONS[TYPE_COUNT][2] = {
    {14019, 14021}, {14020, 14022}, {14021, 14020}, {14022, 14019}, {14023, 14023}, {14024, 14024},
};

constexpr ControlSpan CONTROLS[] = {{GROUP, LAST_CONTROL}};
constexpr ControlHelp HELP[] = {
    {258, 8960}, {259, 8960}, {260, 8960}, {261, 8960}, {262, 8960}, {263, 8960}, {264, 8960}, {265, 8960},
    {266, 8960}, {267, 8960}, {268, 8960}, {269, 8960}, {270, 8960}, {271, 8960}, {272, 8960}, {273, 8960},
    {274, 8960}, {0, 0},
};

// An error box of the offset edit is up: its own focus changes are no edits.
thread_local bool g_checkingOffset = false;

bool IsMpTrayModel(const SheetState* state) { return (state->settings.priv.sourceFlags & SOURCE_FLAG_MP_TRAY) != 0; }

// An MP tray model counts as having the unit whatever its accessory bit says; other models need
// the bit.
bool UnitInstalled(const SheetState* state) {
  return IsMpTrayModel(state) || (state->settings.priv.accessoriesLow & ACCESSORY_DUPLEX_UNIT) != 0;
}

// User-defined paper rules the unit out, whether it is the document's own size or, with
// scalingMode 1, the size the page is fitted to. The unit then stays installed but cannot be
// chosen.
bool UnitUsable(const SheetState* state) {
  const SettingsRecord& record = state->settings;
  return UnitInstalled(state) && record.dm.dmPaperSize != USER_DEFINED_PAPER &&
         !(record.priv.scalingMode == 1 && record.priv.fitPaperSize2 == USER_DEFINED_PAPER);
}

// Two pages on a sheet turn the sheet, so their portrait reads as landscape.
bool TurnedLayout(const SheetState* state) {
  const bool landscape = state->settings.dm.dmOrientation == DMORIENT_LANDSCAPE;
  // The two conditions cancel out: landscape with two pages per sheet gives true != true, so it
  // counts as upright, just like portrait with one page.
  return landscape != (state->settings.priv.pagesPerSheet == 2);
}

bool DuplexOn(const SheetState* state) { return (state->settings.priv.duplexFlags & DUPLEX_ON) != 0; }
// The low byte can hold any value up to 255, so callers compare the result with TYPE_COUNT before
// relying on it.
BYTE DuplexType(const SheetState* state) { return static_cast<BYTE>(state->settings.priv.duplexFlags & TYPE_MASK); }

// Several bits may be passed at once, as DUPLEX_UNIT | DUPLEX_ON; the other bits of the word, the
// type among them, are left alone.
void SetFlag(WORD& flags, WORD bit, bool on) { flags = static_cast<WORD>(on ? flags | bit : flags & ~bit); }

// Turns the section's own flags into the public dmDuplex field. It has to run again after a change
// of the on flag, the type, the orientation or the pages per sheet, since types 4 and 5 take their
// direction from the layout: type 4 is vertical when upright and horizontal when turned. Duplex
// off, or a type of 6 or more, gives simplex.
void DeriveDuplex(SheetState* state) {
  SHORT duplex = DMDUPLEX_SIMPLEX;
  const BYTE type = DuplexType(state);
  if (DuplexOn(state) && type < TYPE_COUNT) {
    if (type < 2) {
      duplex = DMDUPLEX_VERTICAL;
    } else if (type < 4) {
      duplex = DMDUPLEX_HORIZONTAL;
    } else {
      duplex = TurnedLayout(state) ? DMDUPLEX_HORIZONTAL : DMDUPLEX_VERTICAL;
    }
  }
  state->settings.dm.dmDuplex = duplex;
}

bool InInches(const SheetState* state) { return (state->settings.priv.bindingOptions & BINDING_OFFSET_IN_INCHES) != 0; }

// Tenths of a millimetre as the edit shows them: "12.5" mm or "0.49" inches.
std::u16string OffsetText(WORD tenths, bool inches) {
  // MulDiv rounds to the nearest hundredth of an inch: 125 tenths give 12500 / 254 = 49.2, so 49,
  // shown as "0.49". The limit of 2032 gives exactly 800, shown as "8.00".
  const INT value = inches ? MulDiv(tenths, 100, 254) : tenths;
  const INT decimals = inches ? 100 : 10;
  std::u16string fraction = std::u16string(inches ? 2 : 1, u'0');
  INT rest = value % decimals;
  // Digits are filled in from the right, so leading zeros of the fraction survive: a rest of 5 in
  // inches becomes "05".
  for (size_t i = fraction.size(); i-- > 0; rest /= 10) fraction[i] = static_cast<char16_t>(u'0' + rest % 10);
  std::u16string whole;
  // The test for an empty string makes the loop run at least once, so a value below one still gets
  // its "0" before the point.
  for (INT part = value / decimals; whole.empty() || part != 0; part /= 10) {
    whole.insert(whole.begin(), static_cast<char16_t>(u'0' + part % 10));
  }
  return whole + u"." + fraction;
}

// The edit's text in tenths of a millimetre: blanks, at most one minus sign,
// digits and at most one (mm) or two (inches) decimals; -1 when it is no
// number or lies outside 0 to 203.2 mm.
LONG ReadOffset(const std::u16string& text, bool inches) {
  size_t i = text.find_first_not_of(u' ');
  if (i == std::u16string::npos) return -1;
  bool negative = false;
  if (text[i] == u'-') {
    negative = true;
    ++i;
  }
  const INT places = inches ? 2 : 1;
  LONG value = 0;
  INT digits = 0;
  INT decimals = -1;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    // A second point ends up here too and is refused as a non-digit, as is a trailing blank. The
    // bound on value, tested before each new digit, keeps it at 1000009 or less, so scaling by up
    // to 100 below still fits a LONG.
    if (c < u'0' || c > u'9' || decimals == places || value > 100000) return -1;
    value = value * 10 + (c - u'0');
    ++digits;
    if (decimals >= 0) ++decimals;
  }
  if (digits == 0) return -1;
  // Missing decimals are made up with zeros, so value is in the smallest unit the edit shows: "3"
  // in inches becomes 300, "12.5" in millimetres is already 125.
  for (INT d = decimals < 0 ? 0 : decimals; d < places; ++d) value *= 10;
  // A minus sign is accepted before zero, so "-0" reads as 0 while "-1" is refused.
  if (negative && value != 0) return -1;
  const LONG tenths = inches ? MulDiv(value, 254, 100) : value;
  // The limit is compared in the unit that was typed, before rounding to tenths can matter: "8.00"
  // inches is 800 against 800 and passes, "8.01" is refused.
  const LONG limit = inches ? MulDiv(MAX_OFFSET, 100, 254) : MAX_OFFSET;
  return value <= limit ? tenths : -1;
}

void ShowOffset(HWND page, const SheetState* state) {
  const bool inches = InInches(state);
  SetDlgItemTextW(page, OFFSET, OffsetText(state->settings.priv.bindingOffset, inches).c_str());
  SetDlgItemTextW(page, RANGE_MIN, u"0");
  SetDlgItemTextW(page, RANGE_MAX, OffsetText(MAX_OFFSET, inches).c_str());
  SetDlgItemTextW(page, RANGE_UNIT, PlainCaption(page, inches ? INCHES : MILLIMETRES).c_str());
}

// Text beyond 63 characters is cut off, as the buffer also holds the closing zero.
std::u16string EditText(HWND page, INT id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(page, id, text, 64);
  return text;
}

// Stores the edit's offset; a bad one is refused with a message and the
// stored offset shown again. False when it was refused.
bool TakeOffset(HWND page, SheetState* state) {
  const LONG tenths = ReadOffset(EditText(page, OFFSET), InInches(state));
  if (tenths >= 0) {
    state->settings.priv.bindingOffset = static_cast<WORD>(tenths);
    return true;
  }
  // The message box takes the focus, and if the edit had it, EN_KILLFOCUS reaches Command while
  // the bad text is still there. Without the flag that would call TakeOffset again and raise a
  // second box.
  g_checkingOffset = true;
  MessageBoxW(page, LoadText(OUT_OF_RANGE_TEXT).c_str(), PlainCaption(page, BINDING).c_str(), MB_OK | MB_ICONSTOP);
  g_checkingOffset = false;
  ShowOffset(page, state);
  return false;
}

void SetTypeCaptions(HWND page, const SheetState* state) {
  const size_t layout = TurnedLayout(state) ? 1 : 0;
  for (INT n = 0; n < TYPE_COUNT; ++n) SetSectionText(page, FIRST_TYPE + n, LoadText(TYPE_CAPTIONS[n][layout]));
}

// Without a duplex unit to choose, the type and offset controls move up into
// the room of the unit and manual buttons.
void CloseUnitGap(HWND page) {
  // The shift is measured before the loop, because the loop moves TYPE_LABEL itself. With the
  // label at 80 and the unit button at 50, everything from the label down rises by 30.
  const LONG shift = ControlRect(page, TYPE_LABEL).top - ControlRect(page, UNIT).top;
  for (INT id = TYPE_LABEL; id <= LAST_CONTROL; ++id) {
    const HWND control = GetDlgItem(page, id);
    if (control == nullptr) continue;
    const RECT rect = ControlRect(page, id);
    SetWindowPos(control, nullptr, rect.left, rect.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  WCHAR manual[64] = {};
  GetDlgItemTextW(page, MANUAL, manual, 64);
  // Refresh hides the manual button on these models, so the duplex box takes over its caption.
  SetSectionText(page, DUPLEX_BOX, manual);
}

// The manual source chosen on the Basic page needs the duplex done by hand.
void ApplyManualSource(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  if (!(priv.refreshFlags & REFRESH_MANUAL_SOURCE)) return;
  priv.destinationMode = 0;
  if (!DuplexOn(state)) return;
  SetFlag(priv.duplexFlags, DUPLEX_UNIT, false);
  CheckRadioButton(page, UNIT, MANUAL, MANUAL);
}

// Brings the stored settings into a valid state, then copies them to the controls. It also serves
// Reset, Activate and Link, which pass firstTime as false to leave out the one-time placing of
// controls.
void Init(HWND page, SheetState* state, bool firstTime) {
  PrivateSettings& priv = state->settings.priv;
  const bool usable = UnitUsable(state);
  // Without the driver's processor the unit is the only way to duplex: no usable unit switches
  // duplex off, and a usable one is always selected. With the processor, the stored choice between
  // unit and manual stands as long as the unit is usable.
  if (!state->driverProcessor && !usable) SetFlag(priv.duplexFlags, DUPLEX_ON, false);
  if (!usable) SetFlag(priv.duplexFlags, DUPLEX_UNIT, false);
  if (usable && !state->driverProcessor) SetFlag(priv.duplexFlags, DUPLEX_UNIT, true);
  CheckDlgButton(page, DUPLEX_BOX, DuplexOn(state) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(page, UNIT, MANUAL, (priv.duplexFlags & DUPLEX_UNIT) ? UNIT : MANUAL);
  const BYTE type = DuplexType(state);
  for (INT n = 0; n < TYPE_COUNT; ++n) CheckDlgButton(page, FIRST_TYPE + n, n == type ? BST_CHECKED : BST_UNCHECKED);
  DeriveDuplex(state);
  SetTypeCaptions(page, state);
  // An offset beyond the range is taken as the farthest the printer can bind.
  if (priv.bindingOffset > MAX_OFFSET) priv.bindingOffset = MAX_OFFSET;
  CheckDlgButton(page, BINDING, (priv.bindingOptions & BINDING_OFFSET_ENABLED) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(page, MILLIMETRES, INCHES, InInches(state) ? INCHES : MILLIMETRES);
  ShowOffset(page, state);
  if (firstTime) {
    CentrePicture(GetDlgItem(page, PICTURE), PICTURE_WIDTH, PICTURE_HEIGHT, ControlRect(page, GROUP));
    if (!IsMpTrayModel(state)) CloseUnitGap(page);
    ApplyManualSource(page, state);
  }
}

void Refresh(HWND page, SheetState* state) {
  const bool modify = state->canModify != FALSE;
  const bool usable = UnitUsable(state);
  const bool on = DuplexOn(state);
  const bool binding = (state->settings.priv.bindingOptions & BINDING_OFFSET_ENABLED) != 0;
  EnableControl(page, DUPLEX_BOX, modify && (state->driverProcessor || usable));
  // Manual duplex depends on the driver's processor, the unit on the paper and the source, so
  // either button can be grey while the other is live.
  EnableControl(page, UNIT, modify && on && usable && !(state->settings.priv.refreshFlags & REFRESH_MANUAL_SOURCE));
  EnableControl(page, MANUAL, modify && on && state->driverProcessor);
  EnableControls(page, {TYPE_LABEL, LAST_TYPE}, modify && on);
  EnableControl(page, BINDING, modify && on);
  EnableControls(page, {OFFSET, LAST_CONTROL}, modify && on && binding);
  EnableControl(page, BUTTON_DEFAULT, modify && (state->driverProcessor || usable));
  for (INT id : {GROUP, PICTURE, SEPARATOR, SEPARATOR2}) EnableControl(page, id, false);
  // Same condition as for CloseUnitGap in Init, so the controls hidden here are those whose room
  // was closed up.
  if (!IsMpTrayModel(state)) {
    for (INT id : {UNIT, MANUAL, SEPARATOR}) HideControl(page, id);
  }
}

// The common end of a change to the duplex choices: dmDuplex is derived before the controls and
// picture are brought up to date.
void Changed(HWND page, SheetState* state) {
  DeriveDuplex(state);
  Refresh(page, state);
  RedrawControl(page, PICTURE);
  MarkPageChanged(page);
}

// The duplex unit and HQ 1200 exclude each other; true when the user gives
// the resolution up.
bool GiveUpHighResolution(HWND page, SheetState* state) {
  if (state->settings.dm.dmPrintQuality != HIGH_RESOLUTION) return true;
  if (AskUser(page, 4400, 4402, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
  ChooseNormalResolution(page, state);
  return true;
}

void DuplexBoxClicked(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  // The question is put before the box is read. If the user keeps the high resolution, box, radio
  // buttons and both flags all go back to duplex off with manual selected.
  if ((priv.duplexFlags & DUPLEX_UNIT) && !GiveUpHighResolution(page, state)) {
    CheckDlgButton(page, DUPLEX_BOX, BST_UNCHECKED);
    CheckRadioButton(page, UNIT, MANUAL, MANUAL);
    SetFlag(priv.duplexFlags, DUPLEX_UNIT | DUPLEX_ON, false);
    Changed(page, state);
    return;
  }
  SetFlag(priv.duplexFlags, DUPLEX_ON, IsDlgButtonChecked(page, DUPLEX_BOX) == BST_CHECKED);
  // Must follow the line above, since it looks at DUPLEX_ON to decide whether the unit has to be
  // dropped.
  ApplyManualSource(page, state);
  Changed(page, state);
}

void UnitClicked(HWND page, SheetState* state) {
  if (DuplexOn(state) && !GiveUpHighResolution(page, state)) {
    // The click has already moved the radio mark, so it is put back; the flags were not touched
    // yet.
    CheckRadioButton(page, UNIT, MANUAL, MANUAL);
    return;
  }
  SetFlag(state->settings.priv.duplexFlags, DUPLEX_UNIT, true);
  Changed(page, state);
}

void UnitOfOffsetClicked(HWND page, SheetState* state, bool inches) {
  if (InInches(state) == inches) return;
  // The text must be read while the old unit is still in force. Were the bit switched first, "5.0"
  // typed as millimetres would be taken as 5 inches, 1270 tenths instead of 50.
  if (!TakeOffset(page, state)) {
    CheckRadioButton(page, MILLIMETRES, INCHES, inches ? MILLIMETRES : INCHES);
    return;
  }
  BYTE& options = state->settings.priv.bindingOptions;
  options = static_cast<BYTE>(inches ? options | BINDING_OFFSET_IN_INCHES : options & ~BINDING_OFFSET_IN_INCHES);
  ShowOffset(page, state);
  MarkPageChanged(page);
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  if (id < GROUP || id > LAST_CONTROL) return false;
  if (id == OFFSET) {
    // The offset is checked on leaving the edit, not on each keystroke, so half-typed text raises
    // no error box.
    if (code == EN_KILLFOCUS && !g_checkingOffset) TakeOffset(page, state);
    if (code == EN_CHANGE) MarkPageChanged(page);
    return true;
  }
  if (code != BN_CLICKED) return true;
  PrivateSettings& priv = state->settings.priv;
  if (id >= FIRST_TYPE && id <= LAST_TYPE) {
    // Replaces the low byte and keeps the flags above it: ID 266 stores type 3.
    priv.duplexFlags = static_cast<WORD>((priv.duplexFlags & ~TYPE_MASK) | (id - FIRST_TYPE));
    Changed(page, state);
    return true;
  }
  switch (id) {
    case DUPLEX_BOX: DuplexBoxClicked(page, state); break;
    case UNIT: UnitClicked(page, state); break;
    case MANUAL:
      SetFlag(priv.duplexFlags, DUPLEX_UNIT, false);
      Changed(page, state);
      break;
    case BINDING:
      // Toggling relies on the box and the bit being in step, which Init sets up.
      priv.bindingOptions ^= BINDING_OFFSET_ENABLED;
      Changed(page, state);
      break;
    case MILLIMETRES:
    case INCHES: UnitOfOffsetClicked(page, state, id == INCHES); break;
    default: break;
  }
  return true;
}

void Reset(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  // Overwrites the whole word, so the type returns to 0 and duplex is off. Init then drops the
  // unit flag again if the paper rules the unit out.
  priv.duplexFlags = UnitInstalled(state) ? DUPLEX_UNIT : 0;
  priv.bindingOptions = static_cast<BYTE>(priv.bindingOptions & ~BINDING_OFFSET_ENABLED);
  priv.bindingOffset = 0;
  Init(page, state, false);
  RedrawControl(page, PICTURE);
}

WORD PictureId(const SheetState* state) {
  const bool turned = TurnedLayout(state);
  const BYTE type = DuplexType(state);
  if (!DuplexOn(state) || type >= TYPE_COUNT) return turned ? PICTURE_TURNED_OFF : PICTURE_UPRIGHT_OFF;
  // Each layout has a run of seven pictures, the off picture followed by the six types: upright is
  // 13087 to 13093, turned 13094 to 13100. Turned type 3 gives 13094 + 1 + 3 = 13098.
  return static_cast<WORD>((turned ? PICTURE_TURNED_OFF : PICTURE_UPRIGHT_OFF) + 1 + type);
}

bool DrawItem(HWND, SheetState* state, const DRAWITEMSTRUCT* item) {
  if (item->CtlID != PICTURE) return false;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  DrawButtonPicture(item->hDC, StringModule(), PictureId(state), item->rcItem, false);
  return true;
}

void Activate(HWND page, SheetState* state) {
  if (state->settings.priv.refreshFlags & REFRESH_DUPLEX_OPTIONS) Init(page, state, false);
  // Comes after Init, which may have selected the unit again.
  ApplyManualSource(page, state);
  DeriveDuplex(state);
  RedrawControl(page, PICTURE);
}

void Apply(HWND page, SheetState* state) {
  // The edit may still have the focus, so its text is taken now. A refused text leaves the stored
  // offset as it was, and Apply carries on with that.
  TakeOffset(page, state);
  if (!(state->settings.priv.bindingOptions & BINDING_OFFSET_ENABLED)) state->settings.priv.bindingOffset = 0;
}

void Link(HWND page, SheetState* state, PageLink link, bool showing) {
  if (link == LINK_LAYOUT_CHANGED) {
    SetTypeCaptions(page, state);
    DeriveDuplex(state);
    RedrawControl(page, PICTURE);
  } else if (link == LINK_USER_SIZE_CHOSEN) {
    // The new paper size can change whether the unit is usable, so flags and controls are both
    // worked out anew.
    Init(page, state, false);
    if (showing) Refresh(page, state);
    RedrawControl(page, PICTURE);
  }
}

}  // namespace

// Switches duplex off altogether, unlike a click on the manual button, which clears just the unit
// flag. The chosen type is kept. It neither refreshes the enabled state of the controls nor marks
// the page changed.
void DropDuplexUnit(HWND page, SheetState* state) {
  SetFlag(state->settings.priv.duplexFlags, DUPLEX_ON | DUPLEX_UNIT, false);
  CheckDlgButton(page, DUPLEX_BOX, BST_UNCHECKED);
  CheckRadioButton(page, UNIT, MANUAL, MANUAL);
  DeriveDuplex(state);
  RedrawControl(page, PICTURE);
}

// A const object at namespace scope is local to its file by default; extern makes this table
// visible to others. The entries are matched by position, so the order and the null hooks must be
// kept.
extern const SectionHooks DUPLEX_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, Init, Refresh, Reset, Command, DrawItem, nullptr, nullptr, Activate,
    nullptr, Apply, Link, nullptr,
};
