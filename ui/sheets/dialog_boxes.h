// The small modal dialogs the Device Options section opens: the secure-print
// password, the date and time stamp, the macro setting and the choice of the
// quick print setup items; and the masked edit that shows a password.
// Each answers 1 for OK (the record then holds the choice), 2 for Cancel
// (the record is untouched), -1 when the dialog cannot be shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/dialogs.h"
#include "services/sheet_state.h"
#include "settings/private_settings.h"

constexpr INT PASSWORD_DIALOG_ID = 118;
constexpr INT DATE_TIME_DIALOG_ID = 119;
constexpr INT MACRO_DIALOG_ID = 109;
constexpr INT QUICK_SETUP_DIALOG_ID = 108;

// The password edit of the dialog; the Date & Time dialog's optional colour button.
constexpr INT PASSWORD_EDIT = 583;
constexpr INT STAMP_COLOUR_BUTTON = 570;

// ---- the masked PIN edit ----------------------------------------------------------------
// Subclasses an edit so that whatever reads its window text (WM_GETTEXT,
// WM_GETTEXTLENGTH: another program, an accessibility tool, a dump) gets one
// '*' per character and never the digits; PinEditDigits reads them.
bool SubclassPinEdit(HWND edit);
std::u16string PinEditDigits(HWND edit);
// Shows `pin` as four digits, or nothing for a PIN that is not one.
void ShowPin(HWND edit, WORD pin);

// ---- the dialogs ------------------------------------------------------------------------
// `resources` holds the templates and strings (the resource library).
INT_PTR ShowPasswordDialog(HWND owner, HMODULE resources, PrivateSettings* settings);
// The stamp: stampFlags, stampFont, stampTextColor, stampBackColor.
// `stringModule` is the per-model module that may carry the localized format
// lists and the stamp face.
INT_PTR ShowDateTimeDialog(HWND owner, HMODULE resources, HMODULE stringModule, PrivateSettings* settings);
// macroFlags, macroId, macroName and macroPage of the state's working record.
INT_PTR ShowMacroDialog(HWND owner, HMODULE resources, SheetState* state);
// The items of the quick print setup; OK with a change rewrites the
// monitor's file and restarts it. -1 as well when the item set cannot be read.
INT_PTR ShowQuickSetupDialog(HWND owner, HMODULE resources, SheetState* state);

// The stamp's background gray for a darkness of 0 to 100 percent, and back.
COLORREF StampBackground(INT darkness);
INT StampDarkness(COLORREF background);
// The grey the sample shows the stamp text colour in.
COLORREF SampleTextGrey(COLORREF colour);

// ---- shared by the dialogs ------------------------------------------------------------------
// Writes (or with `value` none, removes) an INI value; when the file cannot
// be written the user is told once per `reported` flag, naming the file.
bool WriteIniValue(HWND owner, HMODULE resources, LPCWSTR section, LPCWSTR key, LPCWSTR value,
                   const std::u16string& file, bool* reported);
// An INI value, `fallback` when missing.
std::u16string ReadIniValue(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, const std::u16string& file);
// Joins arguments into one command line that splits back into the same
// arguments: each one with a blank, a tab, a double quote or nothing in it
// is quoted, its quotes and the backslashes before them escaped, and
// control characters (line ends, escapes) are refused (none answered).
std::optional<std::u16string> CommandLineOf(const std::vector<std::u16string>& arguments);
// A decimal number of at most `digits` digits (and at most 2^31 - 1), no
// sign; -1 for anything else.
LONG DecimalNumber(std::u16string_view text, size_t digits);
// A number of a companion file: decimal with an optional "-" (within
// LONG), or "0x" hex of at most 32 bits (read as those bits); none for
// anything else.
std::optional<LONG> StoredNumber(std::u16string_view text);
// A string of `module`, empty when missing.
std::u16string LoadText(HMODULE module, UINT id);
// Shows string `textId` with caption `captionId` of `resources`; the button pressed.
INT ShowMessage(HWND owner, HMODULE resources, UINT textId, UINT captionId, UINT type);
// The printer's name, empty when the spooler cannot say.
std::u16string PrinterNameOf(HANDLE printer);

// ---- the quick print setup monitor's settings file -------------------------------------------
struct QuickSetupFile {
  std::u16string path;     // the per-user file of a registered monitor, else the bare name
  bool registered = false;  // the monitor (3.1 and later) keeps its file in the user folder
  std::u16string printer;  // the printer's section
};
// None when the monitor's file or the printer's name cannot be had.
std::optional<QuickSetupFile> QuickSetupFileOf(SheetState* state);
// The printer's items ("Set", else the model's default list copied in) as
// a mask of 0x703; 0 when there is none.
DWORD ReadQuickSetupItems(HWND owner, HMODULE resources, const QuickSetupFile& file, HMODULE stringModule,
                          bool* reported);
// The items a "Set" list names (10, 11, 12, 1, 2) as their mask; other
// numbers and text are passed over.
DWORD QuickSetupItemsOfSet(std::u16string_view set);
// Starts the monitor when it runs or the record turns it on: its program
// path and arguments quoted as arguments, never from the service account.
void StartQuickSetupMonitor(const SheetState* state, const QuickSetupFile& file);
// At the sheet's OK: the printer's current values of the items go to the
// monitor's file (when the monitor is on and the file is the user's), and
// the monitor is started when needed. Write failures are reported.
void PublishQuickSetup(SheetState* state, HWND owner, HMODULE resources);
