/*
 * Runs the Support tab of the property sheet and the About box. When the page is created it is
 * laid out from the dialog template's own texts and positions, and switches in the sheet's state
 * decide which buttons are usable, greyed or hidden. From then on clicks go to one command
 * handler, which opens the browser, starts the update program or shows the setting summary, while
 * owner-draw messages paint the model picture and the buttons. Other messages are passed to the
 * shared page frame. The About box uses the same version, date and picture helpers on the same
 * state.
 */
#include "sheets/support_page.h"

#include <optional>
#include <string>

#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/prsht.h"
#include "pxwin/shell.h"
#include "pxwin/version.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/support_files.h"
#include "settings/model_identity.h"
#include "sheets/control_helpers.h"
#include "sheets/page_frame.h"
#include "sheets/support_summary.h"
#include "sheets/support_texts.h"

namespace resources {
#include "resources/resource_ids.h"
}  // namespace resources

namespace {

using namespace resources;

// All the controls lead to one help topic, and the pair of zeros ends the table.
constexpr ControlHelp SUPPORT_HELP[] = {
    {IDC_SP_SUPPORT_DESK, 49152}, {IDC_SP_SUPPORT_DESK_LABEL, 49152}, {IDC_SP_PRINT_CONFIG, 49152},
    {IDC_SP_PRINT_CONFIG_LABEL, 49152}, {IDC_SP_PRINT_FONT, 49152}, {IDC_SP_PRINT_FONT_LABEL, 49152},
    {IDC_SP_CHECK_SETTING, 49152}, {IDC_SP_CHECK_SETTING_LABEL, 49152}, {IDC_SP_WEB_UPDATE, 49152},
    {IDC_SP_WEB_UPDATE_LABEL, 49152}, {0, 0},
};

// Strings of the page: in the string module unless said otherwise.
constexpr UINT LANGUAGE_KEY_STRING = 4223;
constexpr UINT VERSION_LABEL_STRING = 4224;
constexpr UINT MODEL_KEY_STRING = 4226;     // of the per-model module
constexpr UINT LANGUAGE_ID_STRING = 4231;
constexpr UINT PRODUCT_KEY_STRING = 4232;   // of the per-model module
constexpr UINT FIRST_MONTH_STRING = 14006;  // + the month number
// Used when the string module has no version label, so the version line is never left without one.
constexpr char16_t VERSION_LABEL[] = u"Version";

// The switches have three outcomes: SWITCH_SHOW leaves a feature usable, SWITCH_HIDE disables and
// hides it, and any other value leaves it visible but greyed.
constexpr DWORD SWITCH_SHOW = 1;
constexpr DWORD SWITCH_HIDE = 2;

// The Support page is the sheet's third tab when it is shown at all.
constexpr LRESULT SUPPORT_TAB = 2;

// Pictures: the button's id plus this, except the web update button's.
constexpr WORD BUTTON_PICTURE_BASE = 12631;
// The web update button has its own pair of pictures because it does not follow the rule of base
// plus id.
constexpr WORD WEB_UPDATE_PICTURE = 13106;
constexpr WORD WEB_UPDATE_PICTURE_DISABLED = 13107;
constexpr WORD SUPPORT_DESK_PICTURE_DISABLED = 13108;
constexpr WORD MODEL_PICTURE = 13152;
constexpr INT PICTURE_MARGIN = 2;

// A picture button and the label it takes its caption from.
struct LabelledButton {
  INT button;
  // In ACCELERATORS this member holds the hidden key button instead of a label, so there it is the
  // id that arrives and button is the one to press.
  INT label;
};
// Goes through captions, sizing and redrawing alike, so a new picture button needs a row here to
// get all three.
constexpr LabelledButton LABELLED_BUTTONS[] = {
    {IDC_SP_WEB_UPDATE, IDC_SP_WEB_UPDATE_LABEL},       {IDC_SP_SUPPORT_DESK, IDC_SP_SUPPORT_DESK_LABEL},
    {IDC_SP_PRINT_CONFIG, IDC_SP_PRINT_CONFIG_LABEL},   {IDC_SP_PRINT_FONT, IDC_SP_PRINT_FONT_LABEL},
    {IDC_SP_CHECK_SETTING, IDC_SP_CHECK_SETTING_LABEL},
};

// The hidden buttons that carry the labels' mnemonics, and what they press.
constexpr LabelledButton ACCELERATORS[] = {
    {IDC_SP_SUPPORT_DESK, IDC_SP_SUPPORT_DESK_KEY}, {IDC_SP_PRINT_CONFIG, IDC_SP_PRINT_CONFIG_KEY},
    {IDC_SP_PRINT_FONT, IDC_SP_PRINT_FONT_KEY},     {IDC_SP_CHECK_SETTING, IDC_SP_CHECK_SETTING_KEY},
    {IDC_SP_WEB_UPDATE, IDC_SP_WEB_UPDATE_KEY},
};

// Everything that makes up the support desk on the page, switched off together so that no frame or
// text is left behind.
constexpr INT SUPPORT_DESK_PARTS[] = {IDC_SP_SUPPORT_DESK, IDC_SP_SUPPORT_DESK_LABEL, IDC_SP_DESK_FRAME,
                                      IDC_SP_DESK_TEXT, IDC_SP_SEPARATOR};

std::u16string WindowText(HWND window) {
  const INT length = GetWindowTextLengthW(window);
  // One extra place is for the terminator that GetWindowTextW writes. The resize below cuts the
  // string to the characters really copied, so an empty window gives an empty string.
  std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<INT>(text.size()))));
  return text;
}

std::u16string ItemText(HWND dialog, INT id) { return WindowText(GetDlgItem(dialog, id)); }

RECT ChildRect(HWND dialog, INT id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // GetWindowRect answers in screen coordinates, while moving a child needs those of its parent.
  // The rectangle is converted as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void MoveChild(HWND dialog, INT id, LONG left, LONG top) {
  // The zero width and height are ignored because of SWP_NOSIZE, so only the position changes.
  SetWindowPos(GetDlgItem(dialog, id), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Show(HWND dialog, INT id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, INT id, bool enabled) { EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE); }

// The version line of a template control, with the label of the string table.
void SetVersionText(HWND dialog, INT id, WORD driverVersion) {
  const std::u16string label = ResourceText(StringModule(), VERSION_LABEL_STRING).value_or(VERSION_LABEL);
  // The control's template text is the pattern and is then overwritten with the result. Run this
  // once for each dialog, since a second run would start from the finished line.
  SetDlgItemTextW(dialog, id, VersionText(ItemText(dialog, id), label, driverVersion).c_str());
}

// The release date, from the date template of the Support page.
std::u16string ReleaseDate(const std::u16string& pattern) {
  const INT month = DateMonth(pattern);
  std::optional<std::u16string> name;
  // For month 3 this loads string 14009. With a month outside 1 to 12, or a missing string, the
  // name stays empty and DateText is called without one.
  if (month >= 1 && month <= 12) name = ResourceText(StringModule(), FIRST_MONTH_STRING + static_cast<UINT>(month));
  return DateText(pattern, name);
}

void SizeButtonToPicture(HWND dialog, INT id, WORD pictureId) {
  // The bitmap is loaded only to learn its size and is freed as soon as that is copied into info.
  // If it cannot be loaded, the button keeps its template size.
  const HBITMAP bitmap = LoadBitmapW(StringModule(), MAKEINTRESOURCEW(pictureId));
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  DeleteObject(bitmap);
  SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
}

// The picture fills the frame inside its edge.
void FitPictureToFrame(HWND dialog, INT picture, INT frame) {
  const RECT box = ChildRect(dialog, frame);
  // The margin is taken off on both sides: a frame at 10, 20 of 100 by 80 puts the picture at 12,
  // 22 with 96 by 76.
  SetWindowPos(GetDlgItem(dialog, picture), nullptr, box.left + PICTURE_MARGIN, box.top + PICTURE_MARGIN,
               box.right - box.left - 2 * PICTURE_MARGIN, box.bottom - box.top - 2 * PICTURE_MARGIN, SWP_NOZORDER);
}

// Only the web update and support desk buttons have a picture of their own for the disabled state;
// the others use the same one in both states.
WORD ButtonPicture(INT id, bool enabled) {
  if (id == IDC_SP_WEB_UPDATE) return enabled ? WEB_UPDATE_PICTURE : WEB_UPDATE_PICTURE_DISABLED;
  if (id == IDC_SP_SUPPORT_DESK && !enabled) return SUPPORT_DESK_PICTURE_DISABLED;
  return static_cast<WORD>(BUTTON_PICTURE_BASE + id);
}

// The web update switch: shown and usable only with the program installed.
void ApplyWebUpdateSwitch(HWND page, const SheetState& state) {
  // Both conditions are needed. With the switch on but the program absent, the button and its
  // label stay visible and greyed.
  const bool usable = state.webUpdateSwitch == SWITCH_SHOW && state.webUpdateInstalled;
  for (INT id : {IDC_SP_WEB_UPDATE, IDC_SP_WEB_UPDATE_LABEL}) {
    Enable(page, id, usable);
    if (state.webUpdateSwitch == SWITCH_HIDE) Show(page, id, false);
  }
}

void ApplySupportDeskSwitch(HWND page, const SheetState& state) {
  // The template already shows the support desk as usable, so nothing has to be done for this
  // value.
  if (state.supportDeskSwitch == SWITCH_SHOW) return;
  for (INT id : SUPPORT_DESK_PARTS) {
    Enable(page, id, false);
    if (state.supportDeskSwitch == SWITCH_HIDE) Show(page, id, false);
  }
}

// Print Config and Print Font are not offered: Check Setting takes their
// place, under the support desk or, without it, centred right of the group.
void PlaceCheckSetting(HWND page, const SheetState& state) {
  for (INT id : {IDC_SP_PRINT_CONFIG, IDC_SP_PRINT_CONFIG_LABEL, IDC_SP_PRINT_FONT, IDC_SP_PRINT_FONT_LABEL}) {
    Show(page, id, false);
    // Disabling matters as well as hiding: Command refuses to press a disabled target, so the keys
    // of these two buttons do nothing.
    Enable(page, id, false);
  }
  const RECT button = ChildRect(page, IDC_SP_CHECK_SETTING);
  const RECT label = ChildRect(page, IDC_SP_CHECK_SETTING_LABEL);
  // The label's distance from its button is taken before either moves, so the pair keeps its
  // arrangement at the new place.
  const LONG labelLeft = label.left - button.left;
  const LONG labelTop = label.top - button.top;
  LONG left;
  LONG top;
  if (state.supportDeskSwitch != SWITCH_HIDE) {
    // A hidden window still has its rectangle, so Print Config can mark the place although it was
    // hidden above.
    const RECT place = ChildRect(page, IDC_SP_PRINT_CONFIG);
    left = place.left;
    top = place.top;
  } else {
    const RECT group = ChildRect(page, IDC_SP_GROUP);
    RECT client{};
    GetClientRect(page, &client);
    const RECT desk = ChildRect(page, IDC_SP_SUPPORT_DESK);
    // Button and label are centred as one block. With the group ending at 200, a client width of
    // 400 and a block 120 wide, left is 200 + (200 - 120) / 2 = 240, which leaves 40 on each side.
    const LONG width = label.right - button.left;
    left = group.right + (client.right - group.right - width) / 2;
    top = desk.top;
  }
  MoveChild(page, IDC_SP_CHECK_SETTING, left, top);
  MoveChild(page, IDC_SP_CHECK_SETTING_LABEL, left + labelLeft, top + labelTop);
}

void ClearUserDefaultOnOldSystem(HWND page, SheetState& state) {
  OSVERSIONINFOW version{};
  // GetVersionExW fails unless the structure's size is filled in first.
  version.dwOSVersionInfoSize = sizeof version;
  // Version 5.0 is Windows 2000. Later systems, beginning with Windows XP as 5.1, leave here with
  // the state unchanged, and so does a failed query.
  if (!GetVersionExW(&version) || version.dwMajorVersion != 5 || version.dwMinorVersion != 0) return;
  const auto tabs = reinterpret_cast<HWND>(SendMessageW(GetParent(page), PSM_GETTABCONTROL, 0, 0));
  // Tab indexes count from zero. The flag is cleared only when the tab control is found and
  // another tab is the current one.
  if (tabs != nullptr && SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != SUPPORT_TAB) state.userDefault = FALSE;
}

// Prepares the page once, after the frame has supplied the state. Several steps read template
// texts and replace them, so it is not meant to be run again on the same page.
void InitSupportPage(HWND page, SheetState& state) {
  ClearUserDefaultOnOldSystem(page, state);
  for (const LabelledButton& pair : LABELLED_BUTTONS) {
    SetDlgItemTextW(page, pair.button, ItemText(page, pair.label).c_str());
  }
  ApplyWebUpdateSwitch(page, state);
  ApplySupportDeskSwitch(page, state);
  FitPictureToFrame(page, IDC_SP_MODEL_PICTURE, IDC_SP_MODEL_FRAME);
  for (const LabelledButton& pair : LABELLED_BUTTONS) {
    // The enabled picture sets the size even for a greyed button, so the size does not depend on
    // the switches.
    SizeButtonToPicture(page, pair.button, ButtonPicture(pair.button, true));
  }
  // The sentence is kept in two template controls and joined here into the one that shows it.
  SetDlgItemTextW(page, IDC_SP_DESK_TEXT,
                  (ItemText(page, IDC_SP_DESK_TEXT1) + ItemText(page, IDC_SP_DESK_TEXT2)).c_str());
  SetVersionText(page, IDC_SP_VERSION, state.settings.dm.dmDriverVersion);
  SetDlgItemTextW(page, IDC_SP_DATE, ReleaseDate(ItemText(page, IDC_SP_DATE)).c_str());
  PlaceCheckSetting(page, state);
  if (LPCWSTR name = ModelName(ModelNumber(state.settings.priv)); name != nullptr) {
    // The name is stored as the picture control's window text, and DrawModelPicture reads it from
    // there when painting. Without a known name the template's text stays.
    SetDlgItemTextW(page, IDC_SP_MODEL_PICTURE, name);
  }
}

// The support web service's page for the model, in the browser.
void OpenSupportDesk(HWND page, const SheetState& state) {
  // The model key comes from the per-model module and the language key from the string module. If
  // either is missing no address can be built, and the click does nothing.
  const std::optional<std::u16string> model = ResourceText(state.modelModule, MODEL_KEY_STRING);
  const std::optional<std::u16string> language = ResourceText(StringModule(), LANGUAGE_KEY_STRING);
  if (!model || !language) return;
  ShellExecuteW(page, u"open", SupportDeskAddress(*model, *language).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The web update program, started in its own folder.
void StartWebUpdate(HWND page, const SheetState& state) {
  const std::u16string folder = WebUpdateFolder();
  const std::optional<std::u16string> product = ResourceText(state.modelModule, PRODUCT_KEY_STRING);
  const std::optional<std::u16string> language = ResourceText(StringModule(), LANGUAGE_ID_STRING);
  // All parts are checked before the arguments are built, so the program is never started with an
  // incomplete command line.
  if (folder.empty() || !product || !language || state.driverName == nullptr) return;
  const std::u16string arguments =
      WebUpdateArguments(state.driverName, *product, state.settings.dm.dmDriverVersion, *language);
  ShellExecuteW(page, u"open", WebUpdateLauncher().c_str(), arguments.c_str(), folder.c_str(), SW_SHOWNORMAL);
}

void RedrawPictures(HWND page) {
  // Only marks the pictures as needing paint; the drawing itself follows through WM_DRAWITEM.
  for (const LabelledButton& pair : LABELLED_BUTTONS) InvalidateRect(GetDlgItem(page, pair.button), nullptr, TRUE);
  InvalidateRect(GetDlgItem(page, IDC_SP_MODEL_PICTURE), nullptr, TRUE);
}

// The model picture with the model's name under it.
void DrawModelPicture(const DRAWITEMSTRUCT& item) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const HBITMAP bitmap = LoadBitmapW(StringModule(), MAKEINTRESOURCEW(MODEL_PICTURE));
  BITMAP info{};
  if (bitmap != nullptr) {
    // Just the measurements are needed here, as DrawTransparentBitmap is given the module and the
    // id. If the bitmap is missing, info stays zero and the name is still drawn.
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
  }
  const std::u16string name = WindowText(item.hwndItem);
  TEXTMETRICW metrics{};
  GetTextMetricsW(item.hDC, &metrics);
  const LONG width = item.rcItem.right - item.rcItem.left;
  const LONG textTop = item.rcItem.bottom - metrics.tmHeight;
  // The picture is centred in the space above the name. In an item 100 wide and 120 high with a 16
  // high font, the text starts at 104, and a 60 by 64 picture goes to 20, 20.
  DrawTransparentBitmap(item.hDC, StringModule(), MODEL_PICTURE, item.rcItem.left + (width - info.bmWidth) / 2,
                        item.rcItem.top + (textTop - item.rcItem.top - info.bmHeight) / 2);
  RECT text{item.rcItem.left, textTop, item.rcItem.right, item.rcItem.bottom};
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  // DT_NOPREFIX shows an ampersand in the name as it is instead of underlining the next letter.
  DrawTextW(item.hDC, name.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawPictureButton(const DRAWITEMSTRUCT& item) {
  const bool enabled = !(item.itemState & ODS_DISABLED);
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  DrawButtonPicture(item.hDC, StringModule(), ButtonPicture(static_cast<INT>(item.CtlID), enabled), item.rcItem,
                    pressed);
  // Being pressed takes precedence over having the focus, so a focused button still shows its
  // pressed frame while held down.
  const FrameKind frame = pressed ? FRAME_PRESSED : (item.itemState & ODS_FOCUS) ? FRAME_FOCUSED : FRAME_RAISED;
  DrawFrame(item.hDC, item.rcItem, frame);
}

void Command(HWND page, SheetState& state, INT id) {
  // First looks for the hidden key buttons. A match is turned into a click on the visible button
  // and goes no further here.
  for (const LabelledButton& pair : ACCELERATORS) {
    if (pair.label != id) continue;
    const HWND target = GetDlgItem(page, pair.button);
    // The hidden button does not follow the switches, so the visible one is asked. A key cannot
    // start something that is greyed or hidden.
    if (target == nullptr || !IsWindowEnabled(target)) return;
    SetFocus(target);
    // The click is posted, so it comes back through SupportPageProc as a separate message after
    // the focus has moved. It then carries the visible button's id, which matches no key button
    // and reaches the switch below.
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(pair.button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(target));
    return;
  }
  switch (id) {
    case IDC_SP_SUPPORT_DESK:
      OpenSupportDesk(page, state);
      break;
    case IDC_SP_WEB_UPDATE:
      StartWebUpdate(page, state);
      break;
    case IDC_SP_CHECK_SETTING:
      ShowSettingSummary(page, &state);
      // The summary may have covered the owner-drawn pictures, so they are painted again once it
      // returns.
      RedrawPictures(page);
      break;
    default:
      break;
  }
}

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing is dealt with first, so the cases below see only the remaining messages.
  if (ClosedByOkOrCancel(dialog, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      // This is the pointer ShowAboutBox passed to DialogBoxParamW. It is used only while the
      // dialog is being set up and is not stored.
      const auto* state = reinterpret_cast<const SheetState*>(lParam);
      const std::u16string device(state->settings.dm.dmDeviceName,
                                  std::u16string_view(state->settings.dm.dmDeviceName,
                                                      std::size(state->settings.dm.dmDeviceName))
                                      .find(u'\0'));
      SetWindowTextW(dialog, device.c_str());
      SetDlgItemTextW(dialog, IDC_AB_DEVICE, device.c_str());
      SetVersionText(dialog, IDC_AB_VERSION, state->settings.dm.dmDriverVersion);
      SetDlgItemTextW(dialog, IDC_AB_DATE, ReleaseDate(ItemText(dialog, IDC_AB_DATE)).c_str());
      FitPictureToFrame(dialog, IDC_AB_PICTURE, IDC_AB_FRAME);
      const HWND files = GetDlgItem(dialog, IDC_AB_FILES);
      // Zero raises the edit control's text limit to its maximum, and it is set before the long
      // file list goes in.
      SendMessageW(files, EM_SETLIMITTEXT, 0, 0);
      SetWindowTextW(files, BuildSupportFileList(*state).c_str());
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The model picture is the one item drawn here; FALSE leaves any other to the default
      // handling.
      if (item == nullptr || item->CtlID != static_cast<UINT>(IDC_AB_PICTURE)) return FALSE;
      DrawModelPicture(*item);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR SupportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // If the frame supplies no state, the page stays as the template made it.
    if (SheetState* state = InitPageFrame(page, lParam, PAGE_SUPPORT); state != nullptr) InitSupportPage(page, *state);
    return TRUE;
  }
  // Messages can arrive before the page has a state, so the pointer is tested before a command
  // uses it.
  SheetState* state = PageState(page);
  if (state != nullptr && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    Command(page, *state, LOWORD(wParam));
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr) return FALSE;
    // The model picture is an owner-drawn static control and the rest are buttons, so the control
    // type is enough to choose the painter. No sheet state is needed for either.
    if (item->CtlType == ODT_STATIC) {
      DrawModelPicture(*item);
    } else {
      DrawPictureButton(*item);
    }
    return TRUE;
  }
  INT_PTR answer = FALSE;
  // The frame's answer counts only if it says it handled the message; otherwise FALSE asks for the
  // default processing.
  return PageFrameMessage(page, message, wParam, lParam, PAGE_SUPPORT, SUPPORT_HELP, &answer) ? answer : FALSE;
}

void ShowAboutBox(HWND owner, SheetState* state) {
  // The pointer comes from the caller, so it is checked before the dialog reads through it; if the
  // check fails no box appears.
  if (!IsSheetState(state)) return;
  // The box is modal and the call returns once it is closed, so the state has to stay alive just
  // that long.
  DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, reinterpret_cast<LPARAM>(state));
}
