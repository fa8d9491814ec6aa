// The Device Options section of the Advanced page: the printer functions of
// the model in a list, each with its group of controls, several opening a
// dialog of their own; the service functions only for administrators.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "modeldesc/queries.h"
#include "pxwin/controls.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/security.h"
#include "services/companions.h"
#include "services/decimal_text.h"
#include "services/library.h"
#include "services/process_account.h"
#include "services/string_tables.h"
#include "settings/model_identity.h"
#include "sheets/advanced_page.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"
#include "sheets/custom_controls.h"
#include "sheets/device_functions.h"
#include "sheets/dialog_boxes.h"

namespace {

// FunctionOf finds a function by its id, and the row of this list box is the index into
// SectionData::functions, so rows and ids must not be confused.
constexpr INT FUNCTION_LIST = 313;
// Secure Print.
constexpr INT SECURE_GROUP = 361, SECURE = 362, USER_LABEL = 363, USER_NAME = 364, JOB_LABEL = 365, JOB_NAME = 366;
// WARNING lies outside the 361 to 374 span that the Secure Print function has in FUNCTIONS, so
// Refresh hides and shows it with a call of its own.
constexpr INT SYSTEM_NAME = 369, PASSWORD_LABEL = 373, PASSWORD = 374, WARNING = 380;
// Quick Print Setup, Sleep Time, Status Monitor.
constexpr INT QPS_ON = 345, QPS_OFF = 346, QPS_SETTING = 347;
// These four ids must stay consecutive and in this order: the stored sleepMode is the id less
// SLEEP_AUTO, so 321 is stored as 0, 322 as 1, 323 as 2 and 324 as 3. PlaceSleepButtons and the
// recorded places count from SLEEP_AUTO too.
constexpr INT SLEEP_AUTO = 321, SLEEP_DEFAULT = 322, SLEEP_OFF = 323, SLEEP_MANUAL = 324;
constexpr INT SLEEP_MINUTES = 325, SLEEP_SPIN = 326, SLEEP_UNIT = 327;
constexpr INT MONITOR_ON = 329, MONITOR_OFF = 330;
// Macro, Date & Time, Density, HRC, TrueType.
constexpr INT MACRO_ID = 336, MACRO_NAME = 338, MACRO_MODE = 339, MACRO_PAGES = 340, MACRO_PLACE = 341;
constexpr INT MACRO_SETTING = 343;
constexpr INT PROTECT = 316, MEMORY = 318;
constexpr INT STAMP = 378, STAMP_SETTING = 379;
constexpr INT DENSITY_DEFAULT = 400, DENSITY = 406, DENSITY_VALUE = 405;
constexpr INT HRC = 382, TRUETYPE_LABEL = 388, TRUETYPE = 389, PRINTER_FONTS = 390;
// The service functions.
constexpr INT COLLATE = 384, BANDING = 386, SPECIAL_FIRST = 392, SPECIAL_LAST_SHOWN = 395, SPECIAL_LAST = 398;
// The language whose "Special" group shows its last box.
constexpr WORD SPECIAL_LANGUAGE = 11;
// The stored transferVoltage is the id less VOLTAGE_FIRST, which gives 0 to 4 for the five
// buttons, so the ids must stay consecutive.
constexpr INT VOLTAGE_FIRST = 355, VOLTAGE_LAST = 359, MP_DEFAULT = 1011, TRAY_SEPARATE = 1021;

// PRIV_TRUETYPE and PRIV_BITMAP stand for the first two rows of the TrueType list, and neither of
// them set stands for the third. Command clears both before it sets one, so they are not set
// together there.
constexpr DWORD PRIV_TRUETYPE = 1u << 15, PRIV_BITMAP = 1u << 16, PRIV_PRINTER_FONTS = 1u << 7;
constexpr WORD CAPS_NO_TRUETYPE = 1u << 14, CAPS_TRUETYPE = 1u << 15;
constexpr SHORT DENSITY_MIN = -2, DENSITY_MAX = 2;
// Set by the Accessories page when the installed memory changed.
constexpr BYTE REFRESH_MEMORY = 1u << 3;

constexpr UINT STRING_RANGE = 389, STRING_ERROR = 3067, STRING_UNDEFINED = 3064;
constexpr UINT STRING_EMPTY_USER = 65313, STRING_EMPTY_JOB = 65314;
constexpr UINT STRING_SAVE_MACRO = 3962, STRING_INSERT_MACRO = 3963, STRING_ALL_PAGES = 3964, STRING_PAGE = 3965;
constexpr UINT STRING_TOP = 3960, STRING_END = 3961;
// The nineteen names follow each other from this id in the order of ENGLISH in SetStampNames:
// 14000 to 14006 are Sunday to Saturday, 14007 to 14018 are January to December.
constexpr UINT STRING_LOCALIZED_FORMATS = 3990, STRING_FIRST_STAMP_NAME = 14000;
// Counted in UTF-16 units before conversion; the bytes in the code page may be more, and the size
// of the field limits those separately.
constexpr size_t STAMP_NAME_LENGTH = 4;
constexpr WORD WARNING_PICTURE = 13151;
constexpr DWORD WARNING_HELP = 9488;
constexpr LONG WARNING_INSET = 10;
constexpr BYTE SLEEP_OFF_MODEL = 2;

// A function: its id, caption string (0: a fixed text) and control span.
struct Function {
  // Stored in the page's function list and used as the case label in Refresh, so a changed id must
  // be changed there and in RevealGesture as well.
  WORD id;
  UINT caption;
  const char16_t* text;
  // First and last control id, both included. Refresh shows or hides the whole span, then hides or
  // disables single controls within it.
  ControlSpan controls;
};
// An entry needs either a caption string or a fixed text, because CaptionOf loads the string when
// the text is null. The position in the table has no meaning; lookups go by id.
constexpr std::array<Function, 16> FUNCTIONS = {{
    {0, 14027, nullptr, {361, 374}},  {1, 14028, nullptr, {344, 347}},  {2, 14029, nullptr, {320, 327}},
    {3, 14030, nullptr, {328, 330}},  {4, 14031, nullptr, {334, 343}},  {5, 14032, nullptr, {375, 376}},
    {6, 14033, nullptr, {331, 333}},  {7, 14034, nullptr, {314, 318}},  {8, 14035, nullptr, {377, 379}},
    {9, 14037, nullptr, {399, 406}},  {10, 14036, nullptr, {381, 382}}, {11, 0, u"TrueType Mode", {387, 390}},
    {256, 0, u"Collate Field", {383, 384}}, {257, 0, u"Banding info", {385, 386}},
    {258, 0, u"Special", {391, 395}}, {259, 0, u"Transfer Voltage", {354, 359}},
}};
// Function 255 has the caption and controls of function 9, the density, under a second id. Refresh
// therefore treats both ids in one case, and RevealGesture leaves the matching bit alone when 9 is
// already listed.
constexpr std::array<Function, 3> MORE_FUNCTIONS = {{
    {255, 14037, nullptr, {399, 406}}, {260, 4051, nullptr, {1010, 1011}}, {261, 4055, nullptr, {1020, 1021}},
}};

// Searches both tables and returns null for an unknown id. FillFunctionList and Refresh
// dereference the result directly, so an id that enters the function list must have an entry in
// one of the tables.
const Function* FunctionOf(WORD id) {
  for (const auto* table : {FUNCTIONS.data(), MORE_FUNCTIONS.data()}) {
    const size_t count = table == FUNCTIONS.data() ? FUNCTIONS.size() : MORE_FUNCTIONS.size();
    for (size_t i = 0; i < count; ++i) {
      if (table[i].id == id) return &table[i];
    }
  }
  return nullptr;
}

// The page's function list and the function showing, per page window.
struct SectionData {
  HWND page;
  // Function ids in the order of the rows in the list box; FillFunctionList writes both together
  // so that a selected row can index this vector.
  std::vector<WORD> functions;
  // Index into functions, not an id. It means nothing while functions is empty, so readers test
  // for that first.
  size_t current = 0;
  // Set while ClickSecure runs, which can have a password dialog open, so that a nested click on
  // the box is ignored.
  bool inSecureClick = false;
  WNDPROC pageProc = nullptr;  // the page's procedure under the section's
  // The template's places of Auto, Printer Default and Off.
  std::array<RECT, 3> sleepPlaces{};
};
// One entry for each page window of this thread, as windows belong to the thread that created
// them. The vector may move or erase its entries when DataOf adds one, so a reference from DataOf
// must not be kept beyond that.
thread_local std::vector<SectionData> g_sections;

// Finds the page's entry or creates an empty one, so callers need no separate set-up step. The new
// entry has a null pageProc, which Init takes as the sign that the page is not yet subclassed.
SectionData& DataOf(HWND page) {
  for (SectionData& data : g_sections) {
    if (data.page == page) return data;
  }
  // Entries of destroyed pages are dropped here, just before a new one is added, so the vector
  // does not grow with each property sheet that is opened and closed.
  g_sections.erase(std::remove_if(g_sections.begin(), g_sections.end(), [](const SectionData& d) { return !IsWindow(d.page); }),
                   g_sections.end());
  g_sections.push_back({page, {}, 0, false, nullptr, {}});
  return g_sections.back();
}

PrivateSettings& Priv(SheetState* state) { return state->settings.priv; }

bool Checked(HWND page, INT id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The bit is narrowed to the type of the flags before it is inverted, so one helper serves flag
// fields of different widths. Clearing bit 4 in flags 6 gives 2; setting it again gives 6.
template <typename Flags, typename Bit>
void SetFlag(Flags& flags, Bit bit, bool on) {
  flags = static_cast<Flags>(on ? flags | bit : flags & ~static_cast<Flags>(bit));
}
void Check(HWND page, INT id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

bool TypedNamesLanguage(const PrivateSettings& priv) { return priv.uiLanguageCode == 11 || priv.uiLanguageCode == 12; }

// Both parts are needed: a secure type without the request flag does not count as held, nor does a
// request with another type.
bool SecureHeld(const PrivateSettings& priv) {
  return (priv.holdMode & HOLD_FLAG_REQUESTED) && (priv.holdMode & HOLD_TYPE_MASK) == HOLD_TYPE_SECURE;
}

// The per-user options file, which remembers that the warning was read.
std::u16string OptionsFile(const SheetState* state) { return PerUserFile(state->settings.priv.optionIniName); }

// The secure print warning: its help, remembered as read.
void ShowWarningHelp(HWND page, SheetState* state) {
  // Written before the help opens. ClickSecure reads the same section and key and opens the help
  // by itself only while the value is 0 or absent.
  WritePrivateProfileStringW(u"SECURE", u"HELP", u"1", OptionsFile(state).c_str());
  POINT cursor{};
  GetCursorPos(&cursor);
  ShowPageHelp(page, state, PAGE_ADVANCED, WARNING_HELP, cursor);
}

// The names of days and months the print processor writes the date with,
// unless the string module has date and time formats of its own.
void SetStampNames(HMODULE stringModule, PrivateSettings& priv) {
  // A non-empty string here means that the module brings its own formats; the flag records this
  // and the name fields are left untouched.
  if (!LoadText(stringModule, STRING_LOCALIZED_FORMATS).empty()) {
    priv.stampFlags |= STAMP_FLAG_LOCALIZED_FORMATS;
    return;
  }
  static constexpr const char* ENGLISH[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Jan", "Feb", "Mar",
                                            "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Ties the English list to the number of name fields in the ticket, since one loop index is used
  // for both.
  static_assert(std::size(ENGLISH) == std::size(ProcessorTicket{}.stampNames));
  // Size of one field in bytes including its terminator, hence the ROOM - 1 in the conversion and
  // in the English copy below.
  constexpr size_t ROOM = sizeof ProcessorTicket{}.stampNames[0];
  for (size_t n = 0; n < std::size(ENGLISH); ++n) {
    CHAR* name = priv.ticket.stampNames[n];
    // The conversion gets an explicit length and writes no terminator, so the zeros put here are
    // what ends the name.
    std::fill_n(name, ROOM, '\0');
    const std::u16string text = LoadText(stringModule, STRING_FIRST_STAMP_NAME + static_cast<UINT>(n)).substr(0, STAMP_NAME_LENGTH);
    // A name the code page cannot hold in the field is written in English.
    const INT length = text.empty() ? 0
                                    : WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<INT>(text.size()), name,
                                                          static_cast<INT>(ROOM - 1), nullptr, nullptr);
    // WideCharToMultiByte returns 0 when the name does not fit, and may have written some bytes by
    // then, so the field is cleared again before the English name goes in.
    if (length <= 0) {
      std::fill_n(name, ROOM, '\0');
      std::strncpy(name, ENGLISH[n], ROOM - 1);
    }
  }
}

// The model's sleep time limits; the spin holds positions up to 32767.
struct SleepLimits {
  LONG low;
  LONG high;
};
// Elements 1 and 3 of the model's list are the limits. Each is brought into 0 to 32767 and the
// pair is swapped when reversed, so 240 and 5 give low 5 and high 240. Callers pass the pair to
// std::clamp, which requires low not to exceed high.
SleepLimits SleepLimitsOf(const SheetState* state) {
  const LONG low = std::clamp<LONG>(SleepListElement(*state->model, 1), 0, SHRT_MAX);
  const LONG high = std::clamp<LONG>(SleepListElement(*state->model, 3), 0, SHRT_MAX);
  return low <= high ? SleepLimits{low, high} : SleepLimits{high, low};
}

// Either the flag in the settings, which RevealGesture toggles, or the model number is enough. For
// that model, clearing the flag therefore does not take Off away.
bool SleepOffOffered(const SheetState* state) {
  return (state->settings.priv.sourceFlags & SOURCE_FLAG_SLEEP_OFF) || ModelNumber(state->settings.priv) == SLEEP_OFF_MODEL;
}

// Without Off, Auto and Printer Default move down into the places of
// Printer Default and Off, so that the buttons leave no gap.
void PlaceSleepButtons(HWND page, const SheetState* state) {
  const SectionData& data = DataOf(page);
  const size_t shift = SleepOffOffered(state) ? 0 : 1;
  for (size_t n = 0; n < 2; ++n) {
    // The places are the ones recorded by Init before any button moved, not the current ones, so
    // repeated calls do not push the buttons further down. With a shift of 1, Auto takes place 1
    // and Printer Default place 2.
    const RECT& place = data.sleepPlaces[n + shift];
    SetWindowPos(GetDlgItem(page, SLEEP_AUTO + static_cast<INT>(n)), nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
}

constexpr WORD FUNCTION_LIST_RESOURCE = 13510;

// The list is read from a resource of the model's module together with the dialog defaults file. A
// missing resource is passed on as null with size 0, and an empty path as null.
std::vector<WORD> FunctionList(const SheetState* state) {
  const HRSRC found = FindResourceW(state->modelModule, MAKEINTRESOURCEW(FUNCTION_LIST_RESOURCE), RT_RCDATA);
  const auto* resource = found != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(state->modelModule, found))) : nullptr;
  const std::u16string defaults = DialogDefaultsPath(state);
  std::vector<WORD> list = ReadFunctionList(resource, found != nullptr ? SizeofResource(state->modelModule, found) : 0,
                                            defaults.empty() ? nullptr : defaults.c_str());
  // A set of bits, one for each group of service functions that RevealGesture can toggle. With no
  // bit set the account is not looked up at all.
  const BYTE hidden = state->settings.priv.hiddenFunctions;
  // The service functions change how the printer itself works: administrators only.
  return hidden != 0 && RunsAsAdministrator() ? WithServiceFunctions(std::move(list), hidden) : list;
}

std::u16string CaptionOf(const Function& f) { return f.text != nullptr ? std::u16string(f.text) : LoadText(f.caption); }

// Reads at most 129 characters, as the buffer includes the terminator; that covers the longest
// name of 124. A longer text comes back cut.
std::u16string EditText(HWND page, INT id) {
  std::array<WCHAR, 130> text{};
  GetDlgItemTextW(page, id, text.data(), static_cast<INT>(text.size()));
  return text.data();
}

void StoreNames(HWND page, SheetState* state) {
  PrivateSettings& priv = Priv(state);
  // The lengths are cut here as well as by EM_LIMITTEXT, because that message limits what the user
  // enters and not text set by the program.
  const std::u16string user = EditText(page, USER_NAME).substr(0, 124), job = EditText(page, JOB_NAME).substr(0, 80);
  // Both arrays are zeroed in full first, since u16string::copy writes no terminator and would
  // leave the tail of a longer earlier name behind.
  std::fill(std::begin(priv.holdUserName), std::end(priv.holdUserName), u'\0');
  std::fill(std::begin(priv.holdJobName), std::end(priv.holdJobName), u'\0');
  user.copy(priv.holdUserName, user.size());
  job.copy(priv.holdJobName, job.size());
}

void ShowMacroTexts(HWND page, SheetState* state) {
  const PrivateSettings& priv = Priv(state);
  const bool save = priv.macroFlags & MACRO_FLAG_SAVE, insert = priv.macroFlags & MACRO_FLAG_RUN;
  // Saving and inserting are the two uses of a macro. With neither flag set, the id and name show
  // dashes and the other three texts stay empty.
  SetSectionText(page, MACRO_ID, save || insert ? Decimal(priv.macroId) : u"---");
  const std::u16string name(priv.macroName);
  SetSectionText(page, MACRO_NAME, !save && !insert ? u"---" : name.empty() ? LoadText(STRING_UNDEFINED) : name);
  std::u16string mode, pages, place;
  // Saving is tested first, so it wins if both flags are set. It has no pages or place to show,
  // and the empty strings then clear whatever an earlier insert setting left in those controls.
  if (save) {
    mode = LoadText(STRING_SAVE_MACRO);
  } else if (insert) {
    mode = LoadText(STRING_INSERT_MACRO);
    // For a single page the word and the number are joined by a tab, so page 3 gives the page
    // text, a tab and 3.
    pages = (priv.macroFlags & MACRO_FLAG_ONE_PAGE) ? LoadText(STRING_PAGE) + u"\t" + Decimal(priv.macroPage) : LoadText(STRING_ALL_PAGES);
    place = LoadText((priv.macroFlags & MACRO_FLAG_RUN_AT_START) ? STRING_TOP : STRING_END);
  }
  SetSectionText(page, MACRO_MODE, mode);
  SetSectionText(page, MACRO_PAGES, pages);
  SetSectionText(page, MACRO_PLACE, place);
}

// A model feature's options in a list: each its display text, with the
// number its invocation starts with (the code the record keeps) as item data.
void FillOptions(HWND page, INT id, const SheetState* state, WORD featureIndex, WORD current) {
  const HWND list = GetDlgItem(page, id);
  // Init runs again on Reset, so old rows must go first or the options would appear twice.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const FeatureRecord* feature = PredefinedFeature(*state->model, featureIndex);
  for (DWORD i = 0; i < OptionCount(feature); ++i) {
    const OptionRecord* option = OptionAt(feature, i);
    // Entries without a name get no row, so a row number need not equal the option's index; the
    // code in the item data is what identifies the option.
    if (option == nullptr || option->name == nullptr || option->name[0] == '\0') continue;
    const UINT textId = OptionKeywordString(option->name);
    std::u16string text = textId != 0 ? LoadText(textId) : std::u16string();
    for (const char* c = option->translation != nullptr && option->translation[0] != '\0' ? option->translation : option->name;
         text.empty() && *c != '\0'; ++c) {
      text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    // Reads the leading digits of the invocation, so 12 followed by a letter gives 12, and an
    // invocation that starts with no digit gives 0. The limit is tested before each digit: 999 may
    // still become 9999, then the loop stops, and the value fits a WORD.
    WORD code = 0;
    for (const char* c = option->invocation; c != nullptr && *c >= '0' && *c <= '9' && code < 1000; ++c) {
      code = static_cast<WORD>(code * 10 + (*c - '0'));
    }
    const auto row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), code);
    // When no option has the current code, the list stays without a selection.
    if (code == current) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
}

// Counterpart of FillOptions: returns the code kept as item data of the selected row, or 0 when
// nothing is selected.
WORD ChosenCode(HWND page, INT id) {
  const auto row = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  return static_cast<WORD>(row < 0 ? 0 : SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

// CAPS_TRUETYPE overrides CAPS_NO_TRUETYPE. A model with neither bit counts as offering TrueType;
// just the second bit alone refuses it.
bool TrueTypeOffered(const SheetState* state) {
  const WORD caps = static_cast<WORD>(state->model->header.printerCaps);
  return !(caps & CAPS_NO_TRUETYPE) || (caps & CAPS_TRUETYPE);
}

void ShowDensity(HWND page, SheetState* state) {
  // Limits what is displayed; the stored level is not changed here. An out of range value from the
  // settings shows as the nearest end.
  const SHORT level = std::clamp<SHORT>(Priv(state).densityLevel, DENSITY_MIN, DENSITY_MAX);
  SetScrollPos(GetDlgItem(page, DENSITY), SB_CTL, level, TRUE);
  // Decimal is given an unsigned number, so the sign is written separately: level 2 shows as +2,
  // level -1 as -1, and 0 without a sign.
  SetSectionText(page, DENSITY_VALUE, level > 0 ? u"+" + Decimal(static_cast<DWORD>(level)) : level < 0 ? u"-" + Decimal(static_cast<DWORD>(-level)) : u"0");
}

// The function list shows `functions`, keeping the function showing when it
// stays, else showing the first.
void FillFunctionList(HWND page, std::vector<WORD> functions) {
  SectionData& data = DataOf(page);
  // Taken as an id before the vector is replaced, because the index may mean another function in
  // the new list. If Sleep Time was in row 2 and is now in row 1, current follows it to 1.
  const WORD showing = data.current < data.functions.size() ? data.functions[data.current] : 0;
  data.functions = std::move(functions);
  const auto kept = std::find(data.functions.begin(), data.functions.end(), showing);
  data.current = kept != data.functions.end() ? static_cast<size_t>(kept - data.functions.begin()) : 0;
  const HWND list = GetDlgItem(page, FUNCTION_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Rows are added in the order of data.functions, since Command uses the selected row as an index
  // into it.
  for (WORD id : data.functions) {
    const std::u16string caption = CaptionOf(*FunctionOf(id));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
  // Setting the selection by message sends no LBN_SELCHANGE, so the controls do not follow by
  // themselves; Refresh has to run afterwards, as it does in RevealGesture.
  SendMessageW(list, LB_SETCURSEL, data.current, 0);
}

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool Held(INT key) { return GetKeyState(key) < 0; }

void Refresh(HWND page, SheetState* state);

// The service functions are revealed by a double click in the Secure Print
// group's area with Ctrl and Alt held (and a letter or Shift); only for
// administrators.
void RevealGesture(HWND page, SheetState* state, POINT at) {
  RECT area;
  GetWindowRect(GetDlgItem(page, SECURE_GROUP), &area);
  // The group's rectangle comes in screen coordinates while the click is relative to the page.
  // Both corners are converted so that they can be compared.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
  const bool inside = at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom;
  if (!Held(VK_CONTROL) || !Held(VK_MENU) || !inside || !RunsAsAdministrator()) return;
  PrivateSettings& priv = Priv(state);
  const SectionData& data = DataOf(page);
  const bool sleepShowing = !data.functions.empty() && data.functions[data.current] == 2;
  // The letter A acts while Sleep Time is the function showing, and toggles the offer of its Off
  // button.
  if (Held('A') && sleepShowing) {
    priv.sourceFlags ^= SOURCE_FLAG_SLEEP_OFF;
    // If Off has just been withdrawn while it was the chosen mode, the setting falls back to
    // Printer Default, since Refresh will hide the button.
    if (!SleepOffOffered(state) && priv.sleepMode == 2) {
      priv.sleepMode = 1;
      CheckRadioButton(page, SLEEP_AUTO, SLEEP_MANUAL, SLEEP_DEFAULT);
    }
    PlaceSleepButtons(page, state);
  }
  // The old bits are kept so that ToggleServiceFunctions receives both states along with the
  // current list.
  const BYTE before = priv.hiddenFunctions;
  const bool hasDensity = std::find(data.functions.begin(), data.functions.end(), 9) != data.functions.end();
  // Each key flips one bit, so the same gesture hides a group again: B is 0x4, C is 0x8, D is 0x10
  // and Shift is 0x1. Several keys held together flip several bits.
  if (Held('B') && !hasDensity) priv.hiddenFunctions ^= 0x4;
  if (Held('C')) priv.hiddenFunctions ^= 0x8;
  if (Held('D')) priv.hiddenFunctions ^= 0x10;
  if (Held(VK_SHIFT)) priv.hiddenFunctions ^= 0x1;
  FillFunctionList(page, ToggleServiceFunctions(data.functions, before, priv.hiddenFunctions));
  Refresh(page, state);
}

// The density bar: lines and pages step by one, the thumb sets the value.
void ScrollDensity(HWND page, SheetState* state, WORD code, SHORT position) {
  PrivateSettings& priv = Priv(state);
  SHORT level = priv.densityLevel;
  if (code == SB_LINELEFT || code == SB_PAGEUP) --level;
  if (code == SB_LINERIGHT || code == SB_PAGEDOWN) ++level;
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) level = position;
  // A step beyond an end is taken back here: at level 2, a step to the right gives 3 and is stored
  // as 2.
  priv.densityLevel = std::clamp<SHORT>(level, DENSITY_MIN, DENSITY_MAX);
  ShowDensity(page, state);
  MarkPageChanged(page);
}

// The spin sets the minutes to its position, kept within the model's limits.
void SpinSleepMinutes(HWND page, SheetState* state, SHORT position) {
  // The model's limits are read again for each step. The record and the edit field are both
  // updated, so the number is stored without waiting for the field to lose the focus.
  const auto [low, high] = SleepLimitsOf(state);
  const LONG minutes = std::clamp<LONG>(position, low, high);
  Priv(state).sleepMinutes = static_cast<WORD>(minutes);
  SetDlgItemTextW(page, SLEEP_MINUTES, Decimal(static_cast<DWORD>(minutes)).c_str());
  MarkPageChanged(page);
}

// What the page's dialog procedure does not offer its sections: the mouse
// on the page itself and the scroll bar.
LRESULT PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  SectionData& data = DataOf(page);
  // The procedure that Init replaced. A message not handled below goes on to it, including those
  // that arrive while another section is showing.
  const WNDPROC original = data.pageProc;
  SheetState* state = PageState(page);
  // The page window is shared with other sections, so the messages are taken over just while this
  // one is showing.
  if (state != nullptr && IsSectionShowing(state, SECTION_DEVICE_OPTIONS)) {
    if (message == WM_LBUTTONDBLCLK) {
      // The coordinates are signed 16-bit values packed in lParam, so each half is cast to SHORT
      // before it widens.
      RevealGesture(page, state, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    }
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(page, DENSITY)) {
      ScrollDensity(page, state, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return 0;
    }
    // A step of the user's; a position set by the section itself is already stored.
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(page, SLEEP_SPIN)) {
      if (LOWORD(wParam) != SPIN_SET) SpinSleepMinutes(page, state, static_cast<SHORT>(HIWORD(wParam)));
      return 0;
    }
    const HWND warning = GetDlgItem(page, WARNING);
    // In WM_SETCURSOR, wParam is the window under the mouse. Returning TRUE tells Windows that the
    // cursor is set; otherwise default handling would put the arrow back.
    if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == warning && IsWindowVisible(warning)) {
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    }
  }
  return CallWindowProcW(original, page, message, wParam, lParam);
}

// Fills the controls from the settings and corrects some settings on the way. Reset calls it again
// with firstTime false, so everything outside the first block must bear repetition.
void Init(HWND page, SheetState* state, bool firstTime) {
  PrivateSettings& priv = Priv(state);
  SectionData& data = DataOf(page);
  // The page must be subclassed once only. A second time would store PageProc as its own
  // predecessor, and forwarding a message would then recurse without end.
  if (firstTime && data.pageProc == nullptr) {
    data.pageProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc)));
    // Recorded before PlaceSleepButtons first runs below, while the buttons still stand where the
    // template put them.
    for (size_t n = 0; n < data.sleepPlaces.size(); ++n) data.sleepPlaces[n] = ControlRect(page, SLEEP_AUTO + static_cast<INT>(n));
    const RECT box = ControlRect(page, SECURE);
    // The picture goes directly under the Secure Print box and slightly to its left: a box with
    // left 30 and bottom 80 puts it at 20, 80.
    SetWindowPos(GetDlgItem(page, WARNING), nullptr, box.left - WARNING_INSET, box.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  FillFunctionList(page, FunctionList(state));

  // These limits match the lengths that StoreNames keeps.
  SendDlgItemMessageW(page, USER_NAME, EM_LIMITTEXT, 124, 0);
  SendDlgItemMessageW(page, JOB_NAME, EM_LIMITTEXT, 80, 0);
  SubclassNameEdit(GetDlgItem(page, USER_NAME));
  SubclassNameEdit(GetDlgItem(page, JOB_NAME));
  SetDlgItemTextW(page, USER_NAME, priv.holdUserName);
  SetDlgItemTextW(page, JOB_NAME, priv.holdJobName);
  SubclassPinEdit(GetDlgItem(page, PASSWORD));
  ShowPin(GetDlgItem(page, PASSWORD), priv.holdPin);
  // A type beyond the secure one is replaced by a plain request, which also drops the other flags.
  // This has to come before the boxes below are set from holdMode.
  if ((priv.holdMode & HOLD_TYPE_MASK) > HOLD_TYPE_SECURE) priv.holdMode = HOLD_FLAG_REQUESTED;
  Check(page, SECURE, SecureHeld(priv));
  // In these languages the names are always typed.
  if (TypedNamesLanguage(priv)) priv.holdMode |= HOLD_FLAG_NAMES;
  // The box means the opposite of the flag: checked takes the system's name, and HOLD_FLAG_NAMES
  // stands for typed names. Command inverts it the same way.
  Check(page, SYSTEM_NAME, !(priv.holdMode & HOLD_FLAG_NAMES));
  CheckRadioButton(page, QPS_ON, QPS_OFF, priv.quickSetupEnabled ? QPS_ON : QPS_OFF);
  // A stored mode above 3 is shown as Manual, which keeps the computed id within the four buttons.
  CheckRadioButton(page, SLEEP_AUTO, SLEEP_MANUAL, SLEEP_AUTO + std::min<WORD>(priv.sleepMode, 3));
  const SleepLimits limits = SleepLimitsOf(state);
  // Both limits travel as 16-bit halves of one parameter, which they fit because SleepLimitsOf
  // holds them to 32767.
  SendDlgItemMessageW(page, SLEEP_SPIN, SPM_SETRANGE, 0, MAKELPARAM(limits.low, limits.high));
  // The field takes as many characters as the upper limit has digits, so a limit of 240 allows
  // three.
  SendDlgItemMessageW(page, SLEEP_MINUTES, EM_LIMITTEXT, Decimal(static_cast<DWORD>(limits.high)).size(), 0);
  SetDlgItemTextW(page, SLEEP_MINUTES, Decimal(priv.sleepMinutes).c_str());
  SendDlgItemMessageW(page, SLEEP_SPIN, SPM_SETPOS, priv.sleepMinutes, 0);
  PlaceSleepButtons(page, state);
  // A port the status monitor already watches keeps it on.
  if (IsPortMonitored(state->portName)) priv.statusMonitor = 3;
  CheckRadioButton(page, MONITOR_ON, MONITOR_OFF, priv.statusMonitor == 3 ? MONITOR_ON : MONITOR_OFF);
  ShowMacroTexts(page, state);
  FillOptions(page, PROTECT, state, FEATURE_PAGE_PROTECT, priv.pageProtect);
  SetDlgItemTextW(page, MEMORY, Decimal(priv.installedMemoryMB).c_str());
  FillOptions(page, HRC, state, FEATURE_HRC, priv.retLevel);
  SetStampNames(state->modelModule, priv);
  Check(page, STAMP, priv.stampFlags & STAMP_FLAG_PRINTED);
  Check(page, DENSITY_DEFAULT, priv.densityPrinterDefault == 1);
  // The range must be set before ShowDensity, because SetScrollPos keeps a position within the
  // current range.
  SetScrollRange(GetDlgItem(page, DENSITY), SB_CTL, DENSITY_MIN, DENSITY_MAX, FALSE);
  ShowDensity(page, state);

  const HWND truetype = GetDlgItem(page, TRUETYPE);
  SendMessageW(truetype, CB_RESETCONTENT, 0, 0);
  const bool offered = TrueTypeOffered(state);
  // The strings are added in the order of the meanings TrueType flag, bitmap flag, neither.
  // Without TrueType the first is left out and each later row moves up by one.
  for (UINT text : {1133u, 1131u, 1132u}) {
    if (text == 1133 && !offered) continue;
    SendMessageW(truetype, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  const INT row = (priv.privFlags & PRIV_TRUETYPE) ? 0 : (priv.privFlags & PRIV_BITMAP) ? 1 : 2;
  // The selected row is corrected for the missing first row: bitmap goes from 1 to 0 and neither
  // from 2 to 1. A TrueType flag on a model that does not offer it would give -1 and selects row 0
  // instead.
  SendMessageW(truetype, CB_SETCURSEL, static_cast<WPARAM>(std::max(0, row - (offered ? 0 : 1))), 0);
  Check(page, PRINTER_FONTS, priv.privFlags & PRIV_PRINTER_FONTS);

  Check(page, COLLATE, priv.collatePermitted != 0);
  const HWND banding = GetDlgItem(page, BANDING);
  SendMessageW(banding, CB_RESETCONTENT, 0, 0);
  // The number itself is kept as item data because the rows are not the values: row 3 means 4. A
  // stored number outside these four leaves the list without a selection.
  for (DWORD n : {0u, 1u, 2u, 4u}) {
    const auto at = SendMessageW(banding, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Decimal(n).c_str()));
    SendMessageW(banding, CB_SETITEMDATA, static_cast<WPARAM>(at), n);
    if (n == priv.bandDivisions) SendMessageW(banding, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // Each box stands for one bit of sourceFlags, counted from SPECIAL_FIRST: box 395 is 1 shifted
  // by 3, which is 8. Command uses the same formula to store a click.
  for (INT id = SPECIAL_FIRST; id <= SPECIAL_LAST; ++id) Check(page, id, priv.sourceFlags & (1u << (id - SPECIAL_FIRST)));
  CheckRadioButton(page, VOLTAGE_FIRST, VOLTAGE_LAST, VOLTAGE_FIRST + std::min<BYTE>(priv.transferVoltage, 4));
  Check(page, MP_DEFAULT, priv.sourceFlags & SOURCE_FLAG_MP_TRAY);
  Check(page, TRAY_SEPARATE, priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET);
}

// A missing file or key counts as 1, so the restriction applies unless the file sets the value to
// 0.
bool SecureAppOnly(const SheetState* state) {
  return GetPrivateProfileIntW(u"PXDRV008 config", u"SecureAppOnly", 1, state->settings.priv.modelDataName) != 0;
}

// Hides the controls of all functions, shows those of the current one and then sets what is
// enabled. It starts from scratch each time, so Command can call it after any change.
void Refresh(HWND page, SheetState* state) {
  const SectionData& data = DataOf(page);
  for (const Function& f : FUNCTIONS) ShowSectionControls(page, f.controls, false);
  for (const Function& f : MORE_FUNCTIONS) ShowSectionControls(page, f.controls, false);
  ShowSectionControls(page, {WARNING, WARNING}, false);
  if (data.functions.empty()) return;
  const Function& shown = *FunctionOf(data.functions[data.current]);
  ShowSectionControls(page, shown.controls, true);
  const bool m = state->canModify != FALSE;
  const PrivateSettings& priv = Priv(state);
  // The whole span is enabled or disabled first; the cases below then narrow it, which is why each
  // of their conditions includes m again.
  EnableControls(page, shown.controls, m);
  switch (shown.id) {
    case 0: {
      if (SecureHeld(priv)) ShowSectionControls(page, {WARNING, WARNING}, true);
      // With the restriction on, the box and the names are locked when userDefault is set. The
      // password label is not tied to this lock.
      const bool locked = SecureAppOnly(state) && state->userDefault;
      const bool secure = Checked(page, SECURE), typed = (priv.holdMode & HOLD_FLAG_NAMES) != 0;
      EnableControl(page, SECURE, m && !locked);
      // The name fields need both the checked box and typed names; while the system name is used
      // they stay visible but disabled.
      for (INT id : {USER_LABEL, USER_NAME, JOB_LABEL, JOB_NAME}) EnableControl(page, id, m && !locked && secure && typed);
      EnableControl(page, SYSTEM_NAME, m && !locked && secure);
      EnableControl(page, PASSWORD_LABEL, m && secure);
      // The field just displays the PIN. It is entered in the dialog that ClickSecure opens, so it
      // is disabled whatever the settings are.
      EnableControl(page, PASSWORD, false);
      break;
    }
    case 1:
      EnableControl(page, QPS_SETTING, m && priv.quickSetupEnabled);
      break;
    case 2:
      for (INT id : {SLEEP_MINUTES, SLEEP_SPIN, SLEEP_UNIT}) EnableControl(page, id, m && priv.sleepMode == 3);
      // The span shown above includes Off, so it has to be hidden again afterwards when it is not
      // offered.
      if (!SleepOffOffered(state)) HideControl(page, SLEEP_OFF);
      break;
    case 3:
      EnableControls(page, {MONITOR_ON, MONITOR_OFF}, m && state->statusMonitorAvailable);
      break;
    case 8:
      // Printing the stamp depends on the driver's own print processor, whereas its settings
      // button depends on the stamp being switched on.
      EnableControl(page, STAMP, m && state->driverProcessor);
      EnableControl(page, STAMP_SETTING, m && (priv.stampFlags & STAMP_FLAG_PRINTED));
      break;
    case 9:
    case 255:
      EnableControl(page, DENSITY, m && priv.densityPrinterDefault != 1);
      break;
    case 11:
      // The span runs from the label through the list to the printer fonts box, ids 388 to 390.
      EnableControls(page, {TRUETYPE_LABEL, PRINTER_FONTS}, m && TrueTypeOffered(state));
      break;
    case 258:
      // The first box is hidden in every case, and the last shown one except in SPECIAL_LANGUAGE.
      // Their bits are kept in sourceFlags all the same.
      HideControl(page, SPECIAL_FIRST);
      if (priv.uiLanguageCode != SPECIAL_LANGUAGE) HideControl(page, SPECIAL_LAST_SHOWN);
      break;
    default:
      break;
  }
}

// Puts the defaults into the settings, partly from the model's flags and options, and lets Init
// carry them to the controls. The values of the service functions and the installed memory are not
// reset.
void Reset(HWND page, SheetState* state) {
  PrivateSettings& priv = Priv(state);
  const ModelHeader& model = state->model->header;
  priv.holdUserName[0] = priv.holdJobName[0] = u'\0';
  priv.holdMode = static_cast<WORD>((model.modelFlags & MODEL_FLAG_USE_REPRINT) ? HOLD_FLAG_REQUESTED : 0);
  if (TypedNamesLanguage(priv)) priv.holdMode |= HOLD_FLAG_NAMES;
  priv.holdPin = NO_HOLD_PIN;
  priv.quickSetupEnabled = (model.modelFlags & MODEL_FLAG_QUICK_PRINT_SETUP) ? 1 : 0;
  priv.statusMonitor = (model.modelFlags & MODEL_FLAG_STATUS_MONITOR) && state->statusMonitorAvailable ? 3 : 0;
  // Mode 1 is Printer Default; the minutes are reset too, although they can be edited in mode 3
  // alone.
  priv.sleepMode = 1;
  priv.sleepMinutes = priv.sleepMinutesDefault;
  priv.macroFlags = 0;
  priv.macroPage = 1;
  priv.macroId = 0;
  std::fill(std::begin(priv.macroName), std::end(priv.macroName), u'\0');
  priv.retLevel = static_cast<WORD>(DefaultOptionNumber(*state->model, FEATURE_HRC));
  priv.pageProtect = static_cast<WORD>(DefaultOptionNumber(*state->model, FEATURE_PAGE_PROTECT));
  priv.densityPrinterDefault = 1;
  priv.densityLevel = 0;
  priv.stampFlags &= ~STAMP_FLAG_PRINTED;
  // With both list flags cleared, Init selects the last row of the TrueType list, the one that
  // stands for neither.
  priv.privFlags &= ~(PRIV_TRUETYPE | PRIV_BITMAP | PRIV_PRINTER_FONTS);
  // Passing false keeps Init from subclassing the page and recording the button places again.
  Init(page, state, false);
}

// The names must not be empty while job storage asks for typed names.
bool CheckSecure(HWND page, SheetState* state) {
  const PrivateSettings& priv = Priv(state);
  if (!SecureHeld(priv) || !(priv.holdMode & HOLD_FLAG_NAMES)) return true;
  // The fields are read first, as the user may still be in one of them and its EN_KILLFOCUS not
  // yet handled; the test then sees what is on the screen.
  StoreNames(page, state);
  // One message at a time, the user name first. Zero means that both names are there.
  const UINT missing = priv.holdUserName[0] == 0 ? STRING_EMPTY_USER : priv.holdJobName[0] == 0 ? STRING_EMPTY_JOB : 0;
  if (missing == 0) return true;
  AskUser(page, missing, STRING_ERROR, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void ClickSecure(HWND page, SheetState* state) {
  SectionData& data = DataOf(page);
  if (data.inSecureClick) return;
  data.inSecureClick = true;
  PrivateSettings& priv = Priv(state);
  if (Checked(page, SECURE)) {
    // The warning's help opens the first time, before the password is asked.
    if (GetPrivateProfileIntW(u"SECURE", u"HELP", 0, OptionsFile(state).c_str()) == 0) ShowWarningHelp(page, state);
    // The password dialog gets the whole settings record, so the mode is saved here and put back
    // if the user cancels.
    const WORD before = priv.holdMode;
    if (ShowPasswordDialog(page, StringModule(), &priv) == IDOK) {
      // The mask keeps bits 9 to 15 and clears the nine below, so no earlier hold type remains
      // when the request flag and the secure type are added.
      priv.holdMode = static_cast<WORD>((priv.holdMode & 0xFE00) | HOLD_FLAG_REQUESTED | HOLD_TYPE_SECURE);
      ShowPin(GetDlgItem(page, PASSWORD), priv.holdPin);
    } else {
      priv.holdMode = before;
      Check(page, SECURE, false);
    }
  } else {
    // Withdraws the request and clears the lowest bit; the remaining flags and the PIN stay as
    // they were.
    priv.holdMode = static_cast<WORD>(priv.holdMode & ~(HOLD_FLAG_REQUESTED | 1));
  }
  data.inSecureClick = false;
}

void SleepMinutesLeft(HWND page, SheetState* state) {
  PrivateSettings& priv = Priv(state);
  const auto [low, high] = SleepLimitsOf(state);
  // Reads at most five digits; a negative result is treated as text that is not a number.
  const LONG value = DecimalNumber(EditText(page, SLEEP_MINUTES), 5);
  // Text that is no number keeps the stored minutes, while a number out of range goes to the
  // nearest limit. With limits 5 and 240, 300 becomes 240 and 3 becomes 5, each after the message.
  const LONG kept = value < 0 ? priv.sleepMinutes : std::clamp(value, low, high);
  if (value < low || value > high) AskUser(page, STRING_RANGE, STRING_ERROR, MB_OK | MB_ICONEXCLAMATION);
  priv.sleepMinutes = static_cast<WORD>(kept);
  SetDlgItemTextW(page, SLEEP_MINUTES, Decimal(static_cast<DWORD>(kept)).c_str());
  // The spin is moved along so that its next step starts from the number now in the field.
  SendDlgItemMessageW(page, SLEEP_SPIN, SPM_SETPOS, static_cast<WPARAM>(kept), 0);
}

// A case that ends in break has changed a setting: the page is refreshed and marked as changed.
// Returning true early means handled with nothing to mark, and false means that the control is not
// this section's.
bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  PrivateSettings& priv = Priv(state);
  SectionData& data = DataOf(page);
  switch (id) {
    case FUNCTION_LIST: {
      if (code != LBN_SELCHANGE) return true;
      const auto row = SendDlgItemMessageW(page, FUNCTION_LIST, LB_GETCURSEL, 0, 0);
      if (row >= 0 && static_cast<size_t>(row) < data.functions.size() && static_cast<size_t>(row) != data.current) {
        // The user cannot go to another function while a required name is missing; the list
        // selection, which has already moved, is put back.
        if (!CheckSecure(page, state)) {
          SendDlgItemMessageW(page, FUNCTION_LIST, LB_SETCURSEL, data.current, 0);
          return true;
        }
        data.current = static_cast<size_t>(row);
        Refresh(page, state);
      }
      return true;
    }
    case SECURE:
      if (code == BN_CLICKED) ClickSecure(page, state);
      break;
    case WARNING:
      if (code == STN_CLICKED) ShowWarningHelp(page, state);
      return true;
    case SYSTEM_NAME:
      SetFlag(priv.holdMode, HOLD_FLAG_NAMES, !Checked(page, SYSTEM_NAME));
      break;
    case USER_NAME:
    case JOB_NAME:
      // The names are stored when the field loses the focus, so notifications for single
      // keystrokes do not mark the page.
      if (code != EN_KILLFOCUS) return true;
      StoreNames(page, state);
      break;
    case QPS_ON:
    case QPS_OFF:
      priv.quickSetupEnabled = id == QPS_ON ? 1 : 0;
      break;
    case QPS_SETTING:
      ShowQuickSetupDialog(page, StringModule(), state);
      return true;
    case SLEEP_AUTO:
    case SLEEP_DEFAULT:
    case SLEEP_OFF:
    case SLEEP_MANUAL:
      // Works because the four button ids follow the stored numbers, see SLEEP_AUTO.
      priv.sleepMode = static_cast<WORD>(id - SLEEP_AUTO);
      break;
    case SLEEP_MINUTES:
      if (code != EN_KILLFOCUS) return true;
      SleepMinutesLeft(page, state);
      break;
    case MONITOR_ON:
    case MONITOR_OFF:
      priv.statusMonitor = id == MONITOR_ON ? 3 : 0;
      break;
    case MACRO_SETTING: {
      // A copy of the whole record, compared after the dialog so that confirming it without a
      // change does not mark the page as changed.
      const PrivateSettings before = priv;
      if (ShowMacroDialog(page, StringModule(), state) != IDOK) return true;
      ShowMacroTexts(page, state);
      if (std::memcmp(&before, &priv, sizeof before) == 0) return true;
      break;
    }
    case PROTECT:
    case HRC:
      if (code != CBN_SELCHANGE) return true;
      (id == PROTECT ? priv.pageProtect : priv.retLevel) = ChosenCode(page, id);
      break;
    case STAMP:
      SetFlag(priv.stampFlags, STAMP_FLAG_PRINTED, Checked(page, STAMP));
      break;
    case STAMP_SETTING:
      if (ShowDateTimeDialog(page, StringModule(), state->modelModule, &priv) != IDOK) return true;
      break;
    case DENSITY_DEFAULT:
      priv.densityPrinterDefault = Checked(page, DENSITY_DEFAULT) ? 1 : 0;
      break;
    case TRUETYPE: {
      if (code != CBN_SELCHANGE) return true;
      // Undoes the shift made in Init: on a model without TrueType, row 0 counts as 1 and sets the
      // bitmap flag, and row 1 counts as 2 and sets neither.
      const auto row = SendDlgItemMessageW(page, TRUETYPE, CB_GETCURSEL, 0, 0) + (TrueTypeOffered(state) ? 0 : 1);
      priv.privFlags &= ~(PRIV_TRUETYPE | PRIV_BITMAP);
      if (row == 0) priv.privFlags |= PRIV_TRUETYPE;
      if (row == 1) priv.privFlags |= PRIV_BITMAP;
      break;
    }
    case PRINTER_FONTS:
      SetFlag(priv.privFlags, PRIV_PRINTER_FONTS, Checked(page, PRINTER_FONTS));
      break;
    case COLLATE:
      priv.collatePermitted = Checked(page, COLLATE) ? 1 : 0;
      break;
    case BANDING: {
      if (code != CBN_SELCHANGE) return true;
      const auto row = SendDlgItemMessageW(page, BANDING, CB_GETCURSEL, 0, 0);
      priv.bandDivisions = static_cast<WORD>(SendDlgItemMessageW(page, BANDING, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
      break;
    }
    case MP_DEFAULT:
      SetFlag(priv.sourceFlags, SOURCE_FLAG_MP_TRAY, Checked(page, MP_DEFAULT));
      break;
    case TRAY_SEPARATE:
      SetFlag(priv.sourceFlags, SOURCE_FLAG_FIRST_SHEET, Checked(page, TRAY_SEPARATE));
      break;
    default:
      // The boxes and buttons with consecutive ids are handled by range here, with the bit or
      // number computed from the distance to the first id.
      if (id >= SPECIAL_FIRST && id <= SPECIAL_LAST) {
        SetFlag(priv.sourceFlags, static_cast<WORD>(1u << (id - SPECIAL_FIRST)), Checked(page, id));
        break;
      }
      if (id >= VOLTAGE_FIRST && id <= VOLTAGE_LAST) {
        priv.transferVoltage = static_cast<BYTE>(id - VOLTAGE_FIRST);
        break;
      }
      return false;
  }
  Refresh(page, state);
  MarkPageChanged(page);
  return true;
}

// Stores the names once more on applying, in case a field still has the focus and has not sent
// EN_KILLFOCUS.
void Apply(HWND page, SheetState* state) { StoreNames(page, state); }

// Returning false leaves the drawing of other controls to the caller.
bool DrawItem(HWND, SheetState*, const DRAWITEMSTRUCT* item) {
  if (item->CtlID != WARNING) return false;
  DrawTransparentBitmap(item->hDC, StringModule(), WARNING_PICTURE, item->rcItem.left, item->rcItem.top);
  return true;
}

// The Accessories page may have changed the installed memory.
void Activate(HWND page, SheetState* state) {
  if (state->settings.priv.refreshFlags & REFRESH_MEMORY) {
    SetDlgItemTextW(page, MEMORY, Decimal(state->settings.priv.installedMemoryMB).c_str());
  }
}

// The section's fixed controls are just the list and the id before it. Those of the functions are
// left out because Refresh shows them one function at a time.
constexpr ControlSpan CONTROLS[] = {{312, 313}};
// Pairs of control id and help topic, ended by a pair of zeros. Controls of one function largely
// share a topic, so a new control needs an entry of its own here.
constexpr ControlHelp HELP[] = {
    {312, 9472}, {313, 42240}, {361, 42256}, {362, 42256}, {363, 42256}, {364, 42256}, {365, 42256}, {366, 42256},
    {367, 9490}, {369, 9490}, {373, 9490}, {374, 9490}, {380, 9488}, {344, 42272}, {345, 42272}, {346, 42272},
    {347, 42272}, {320, 9520}, {321, 9520}, {322, 9520}, {323, 9520}, {324, 9520}, {325, 9520}, {326, 9520},
    {328, 42304}, {329, 42304}, {330, 42304}, {334, 9553}, {343, 9553}, {375, 9568}, {376, 9568}, {331, 9584},
    {332, 9584}, {333, 9584}, {314, 9600}, {315, 9600}, {316, 9600}, {317, 9600}, {318, 9600}, {377, 9616},
    {378, 9616}, {379, 9616}, {399, 9617}, {400, 9617}, {406, 9617}, {381, 8773}, {382, 8773}, {387, 8775},
    {388, 8775}, {389, 8775}, {390, 8776}, {0, 0},
};

}  // namespace

// The extern is needed because a const object at namespace scope would otherwise be visible in
// this source file alone. The hooks are matched by position, so the nulls must stay where they
// are.
extern const SectionHooks DEVICE_OPTIONS_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, Init, Refresh, Reset, Command, DrawItem, nullptr, nullptr, Activate,
    CheckSecure, Apply, nullptr, nullptr,
};
