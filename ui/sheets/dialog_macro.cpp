// The Macro Setting dialog: which macro a job is saved as or runs, with the
// list of the printer's macros that the remote setup tool asks the printer
// for while the dialog waits on a timer.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pxwin/atom.h"
#include "pxwin/controls.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/shell.h"
#include "services/companions.h"
#include "services/decimal_text.h"
#include "services/macro_list.h"
#include "services/spooler_info.h"
#include "sheets/dialog_boxes.h"
#include "sheets/page_frame.h"

namespace {

// Both are combo boxes whose rows carry the macro id as item data. Not every id has a name, so row
// numbers of one list mean nothing in the other.
constexpr INT ID_LIST = 536, NAME_LIST = 544;
constexpr INT SAVE = 537, TO_MEMORY = 538, TO_STORAGE = 539;
constexpr INT INSERT = 540, ALL_PAGES = 541, ONE_PAGE = 542, PAGE_EDIT = 543, TOP = 545, END = 548;
constexpr INT HELP_BUTTON = 9;
constexpr DWORD HELP_ID = 9553;


constexpr UINT_PTR ASK_TIMER = 13;
constexpr UINT ASK_INTERVAL_MS = 500;
constexpr INT ASK_TICKS = 30;  // 15 seconds
// The most characters Accept copies into macroName.
constexpr DWORD NAME_ROOM = 20;

constexpr UINT STRING_UNDEFINED = 3064, STRING_RANGE = 389, STRING_ERROR = 3067, STRING_WARNING = 1128;
constexpr UINT STRING_PAGE_RANGE = 418, STRING_NOT_IN_PRINTER = 419, STRING_NO_MACROS = 420;
constexpr UINT STRING_REPLACE = 421, STRING_MAY_REPLACE = 422;

constexpr char16_t MODEL_SECTION[] = u"Model";
constexpr char16_t CONFIG_SECTION[] = u"PXDRV008 config";
constexpr char16_t TOOL_PROGRAM[] = u"CVXCTOOL.EXE";

// Created by ShowMacroDialog on its stack and reached through DWLP_USER while the modal dialog
// runs.
struct MacroContext {
  HMODULE resources;
  SheetState* state;
  std::u16string optionsFile;
  // Not zero only while the tool is being waited for; Tick and the Cancel button go by this.
  ATOM atom = 0;
  INT ticks = 0;  // of the wait for the tool's answer
  // True when the file's MacResult says the printer answered. It decides whether TidyNames may run
  // and how strict Accept is about an id that is not listed.
  bool fromPrinter = false;
  bool reported = false;
  // The ids in the order of the file. ReadLists puts a single 0 here when there are none, so
  // IdListed then answers true for 0.
  std::vector<DWORD> ids;
};

MacroContext* ContextOf(HWND dialog) { return reinterpret_cast<MacroContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// These are the settings of the sheet itself, not a copy; ShowMacroDialog puts the macro fields
// back when the dialog ends without OK.
PrivateSettings& Work(MacroContext& context) { return context.state->settings.priv; }

std::u16string Text(HWND dialog, INT id) {
  std::array<WCHAR, 64> text{};
  GetDlgItemTextW(dialog, id, text.data(), static_cast<INT>(text.size()));
  return text.data();
}

std::u16string Ascii(const char* text) {
  std::u16string wide;
  // The step through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9. A null pointer gives an empty string.
  for (const char* c = text; c != nullptr && *c != 0; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return wide;
}

bool Checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The page edit follows the Insert box and not the One Page button, so the user can type a page
// straight away and have Command switch the button over.
void EnableDependents(HWND dialog) {
  const bool save = Checked(dialog, SAVE), insert = Checked(dialog, INSERT);
  for (INT id : {TO_MEMORY, TO_STORAGE}) EnableWindow(GetDlgItem(dialog, id), save);
  for (INT id : {ALL_PAGES, ONE_PAGE, PAGE_EDIT, TOP, END}) EnableWindow(GetDlgItem(dialog, id), insert);
}

// Used around the wait for the tool. Cancel is not among these controls, so the user can leave
// while the rest is disabled. On the way back the dependent controls follow their check boxes
// instead of being switched on together.
void EnableAll(HWND dialog, bool enable) {
  for (INT id : {ID_LIST, NAME_LIST, SAVE, INSERT, IDOK, HELP_BUTTON}) EnableWindow(GetDlgItem(dialog, id), enable);
  if (enable) {
    EnableDependents(dialog);
  } else {
    for (INT id : {TO_MEMORY, TO_STORAGE, ALL_PAGES, ONE_PAGE, PAGE_EDIT, TOP, END}) EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
}

void ShowFlags(HWND dialog, BYTE flags, BYTE page) {
  CheckDlgButton(dialog, SAVE, (flags & MACRO_FLAG_SAVE) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, TO_MEMORY, TO_STORAGE, (flags & MACRO_FLAG_END_PERMANENT) ? TO_STORAGE : TO_MEMORY);
  CheckDlgButton(dialog, INSERT, (flags & MACRO_FLAG_RUN) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, ALL_PAGES, ONE_PAGE, (flags & MACRO_FLAG_ONE_PAGE) ? ONE_PAGE : ALL_PAGES);
  CheckRadioButton(dialog, TOP, END, (flags & MACRO_FLAG_RUN_AT_START) ? TOP : END);
  SendDlgItemMessageW(dialog, PAGE_EDIT, EM_LIMITTEXT, 3, 0);
  // Setting the text sends EN_CHANGE as well; the focus test in Command keeps this from selecting
  // One Page.
  SetDlgItemTextW(dialog, PAGE_EDIT, Decimal(page).c_str());
  // Must come last, as it reads the boxes that were just set.
  EnableDependents(dialog);
}

// The names of macros no longer in the printer are kept under "B<id>" with
// Keep Macro Item (and brought back when the id returns), else removed. Only
// a list that the printer gave says what is gone.
void TidyNames(HWND dialog, MacroContext& context) {
  const bool keep = (Work(context).sourceFlags & SOURCE_FLAG_KEEP_MACRO_ITEM) != 0;
  std::vector<WCHAR> keys(32768);
  // With a null key name the call returns the names of the section's keys, each ended by a zero,
  // with one more zero after the last. The loop below walks this snapshot, so the writes inside it
  // do not disturb the walk.
  const DWORD length = GetPrivateProfileStringW(MACRO_CONFIG_SECTION, nullptr, u"", keys.data(),
                                                static_cast<DWORD>(keys.size()), context.optionsFile.c_str());
  const auto listed = [&](DWORD id) { return std::find(context.ids.begin(), context.ids.end(), id) != context.ids.end(); };
  for (const WCHAR* key = keys.data(); key < keys.data() + length && *key != 0; key += std::u16string(key).size() + 1) {
    const std::u16string name = key;
    const bool kept = name.size() > 1 && (name[0] == u'B' || name[0] == u'b');
    const LONG id = DecimalNumber(kept ? name.substr(1) : name, 10);
    // Two cases go on: a kept name whose id is listed again, and a plain name whose id is gone.
    // With only 5 listed, "B5" is written back as "5" and "7" becomes "B7" or is dropped, while
    // "5" and "B9" are left as they are. Keys that give no number are skipped.
    if (id < 0 || listed(static_cast<DWORD>(id)) != kept) continue;
    const std::u16string value = ReadIniValue(MACRO_CONFIG_SECTION, key, u"", context.optionsFile);
    const std::u16string plain = Decimal(static_cast<DWORD>(id));
    if (kept) {
      WriteIniValue(dialog, context.resources, MACRO_CONFIG_SECTION, plain.c_str(), value.c_str(), context.optionsFile, &context.reported);
    } else if (keep) {
      WriteIniValue(dialog, context.resources, MACRO_CONFIG_SECTION, (u"B" + plain).c_str(), value.c_str(),
                    context.optionsFile, &context.reported);
    }
    // The value has been read and stored under its new key by now, so the old key can go.
    WriteIniValue(dialog, context.resources, MACRO_CONFIG_SECTION, name.c_str(), nullptr, context.optionsFile, &context.reported);
  }
}

void SelectNameOf(HWND dialog, LONG id) {
  const HWND names = GetDlgItem(dialog, NAME_LIST);
  const auto count = SendMessageW(names, CB_GETCOUNT, 0, 0);
  // The last row is the "undefined" entry and serves as the answer when no name carries the id,
  // including an id of -1 from text that is no number. This needs that entry to stay last, as
  // ReadLists adds it.
  LRESULT row = count - 1;
  for (LRESULT i = 0; i + 1 < count; ++i) {
    if (SendMessageW(names, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id) row = i;
  }
  SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// Fills both lists from the options file, whether or not the printer was asked, and then selects
// the stored macro in them.
void ReadLists(HWND dialog, MacroContext& context) {
  // A missing entry counts as "0". StartAsking writes the same "0" before it starts the tool, so a
  // wait that ends without an answer is seen as such here.
  const std::u16string result = ReadIniValue(MODEL_SECTION, u"MacResult", u"0", context.optionsFile);
  context.fromPrinter = !result.empty() && result != u"0";
  context.ids = ListedMacroIds(context.optionsFile);
  if (context.fromPrinter) TidyNames(dialog, context);
  // Has to come after TidyNames, which would otherwise take this filler for a macro that the
  // printer holds.
  if (context.ids.empty()) context.ids.push_back(0);
  const HWND idList = GetDlgItem(dialog, ID_LIST), names = GetDlgItem(dialog, NAME_LIST);
  SendMessageW(idList, CB_RESETCONTENT, 0, 0);
  SendMessageW(names, CB_RESETCONTENT, 0, 0);
  for (DWORD id : context.ids) {
    const std::u16string text = Decimal(id);
    const auto row = SendMessageW(idList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(idList, CB_SETITEMDATA, static_cast<WPARAM>(row), id);
    const std::u16string name = ReadIniValue(MACRO_CONFIG_SECTION, text.c_str(), u"", context.optionsFile);
    // A macro without a name appears in the id list alone.
    if (name.empty()) continue;
    const auto nameRow = SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(names, CB_SETITEMDATA, static_cast<WPARAM>(nameRow), id);
  }
  const std::u16string undefined = LoadText(context.resources, STRING_UNDEFINED);
  const auto last = SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(undefined.c_str()));
  // The -1 marks the row that belongs to no macro; Command does not change the id when it is
  // chosen.
  SendMessageW(names, CB_SETITEMDATA, static_cast<WPARAM>(last), static_cast<LPARAM>(-1));
  const std::u16string current = Decimal(Work(context).macroId);
  const auto row = SendMessageW(idList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(current.c_str()));
  if (row >= 0) {
    SendMessageW(idList, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  } else {
    // An id that is not in the list is still shown, as if it had been typed.
    SetWindowTextW(idList, current.c_str());
  }
  SelectNameOf(dialog, static_cast<LONG>(Work(context).macroId));
}

// Asks the remote setup tool for the printer's macros: the model's atom
// tells it the model, and it removes the atom once it has written the list.
void StartAsking(HWND dialog, MacroContext& context) {
  const PrivateSettings& priv = Work(context);
  context.atom = GlobalAddAtomW(priv.setupToolAtom);
  const bool checkName = ReadIniValue(CONFIG_SECTION, u"XcCheckModelName", u"1", priv.modelDataName) != u"0";
  const std::u16string model = checkName ? Ascii(context.state->model->header.nickName) : u"Unknown";
  bool written = WriteIniValue(dialog, context.resources, MODEL_SECTION, u"Name", model.c_str(), context.optionsFile, &context.reported);
  // Clears the answer of an earlier run. The write stands before `&& written` so that it takes
  // place even when the first one failed.
  written = WriteIniValue(dialog, context.resources, MODEL_SECTION, u"MacResult", u"0", context.optionsFile, &context.reported) && written;
  std::array<WCHAR, MAX_PATH> folder{};
  // The folder of the 32-bit system programs. The call returns 0 on failure, and the size it needs
  // when the buffer is too small, hence the two tests of the length below.
  const UINT length = GetSystemWow64DirectoryW(folder.data(), MAX_PATH);
  const std::optional<std::u16string> arguments =
      CommandLineOf({u"MACRO", Decimal(context.atom), context.optionsFile, PrinterNameOf(context.state->printer)});
  if (!written || context.atom == 0 || length == 0 || length >= MAX_PATH || !arguments) {
    // Without its file or its atom the tool could not answer.
    if (context.atom != 0) GlobalDeleteAtom(context.atom);
    // Tells Tick that nothing was started, so that it ends the wait at once.
    context.atom = 0;
    return;
  }
  const std::u16string program = std::u16string(folder.data(), length) + u"\\" + TOOL_PROGRAM;
  // The outcome is not looked at here: if the program does not start, the atom stays and Tick
  // gives up after ASK_TICKS.
  ShellExecuteW(dialog, u"open", program.c_str(), arguments->c_str(), nullptr, SW_SHOWNORMAL);
}

// Ends the wait in each case: an answer, the time limit, a failed start or Cancel. The dialog is
// usable again afterwards, with whatever list the file holds.
void StopAsking(HWND dialog, MacroContext& context) {
  KillTimer(dialog, ASK_TIMER);
  // The tool may have removed the atom already, so it is deleted only if the name still leads to
  // the same atom.
  if (context.atom != 0 && GlobalFindAtomW(Work(context).setupToolAtom) == context.atom) GlobalDeleteAtom(context.atom);
  context.atom = 0;
  EnableAll(dialog, true);
  ReadLists(dialog, context);
}

void Tick(HWND dialog, MacroContext& context) {
  // The first tick starts the tool, so the launch is not part of WM_INITDIALOG. The counter is 1
  // after it, and the limit is passed when it reaches 31, which is 30 ticks of 500 ms later.
  if (context.ticks++ == 0) {
    StartAsking(dialog, context);
    if (context.atom == 0) StopAsking(dialog, context);
    return;
  }
  // Only the tool's own answer in the file counts as the printer's list
  // (ReadLists); a program that merely removes the atom ends the wait early.
  const bool answered = GlobalFindAtomW(Work(context).setupToolAtom) != context.atom;
  if (answered || context.ticks > ASK_TICKS) StopAsking(dialog, context);
}

bool IdListed(const MacroContext& context, LONG id) {
  return std::find(context.ids.begin(), context.ids.end(), static_cast<DWORD>(id)) != context.ids.end();
}

// The checks of OK; false when the dialog stays open.
bool Accept(HWND dialog, MacroContext& context) {
  PrivateSettings& priv = Work(context);
  // Clears the five flags this dialog sets and carries the others over unchanged.
  BYTE flags = static_cast<BYTE>(priv.macroFlags & ~(MACRO_FLAG_END_PERMANENT | MACRO_FLAG_SAVE | MACRO_FLAG_RUN_AT_START | MACRO_FLAG_ONE_PAGE | MACRO_FLAG_RUN));
  if (Checked(dialog, SAVE)) flags |= MACRO_FLAG_SAVE;
  if (Checked(dialog, TO_STORAGE)) flags |= MACRO_FLAG_END_PERMANENT;
  if (Checked(dialog, INSERT)) flags |= MACRO_FLAG_RUN;
  if (Checked(dialog, ONE_PAGE)) flags |= MACRO_FLAG_ONE_PAGE;
  if (Checked(dialog, TOP)) flags |= MACRO_FLAG_RUN_AT_START;
  const bool save = (flags & MACRO_FLAG_SAVE) != 0, insert = (flags & MACRO_FLAG_RUN) != 0;
  // With neither Save nor Insert checked, the stored id and page are kept and the edits are not
  // examined.
  LONG id = static_cast<LONG>(priv.macroId);
  LONG page = priv.macroPage;
  if (save || insert) {
    id = DecimalNumber(Text(dialog, ID_LIST), 5);
    // A negative result means the text was no usable number, so this one test covers both bad text
    // and the range 0 to 32767.
    if (id < 0 || id > 32767) {
      ShowMessage(dialog, context.resources, STRING_RANGE, STRING_ERROR, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // A listed id would surely be replaced. One that is not listed might be, unless the list came
    // from the printer; then the id is known to be free and no warning is needed.
    const UINT warning = IdListed(context, id) ? STRING_REPLACE : !context.fromPrinter ? STRING_MAY_REPLACE : 0;
    if (save && warning != 0 &&
        ShowMessage(dialog, context.resources, warning, STRING_WARNING, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
      return false;
    }
    if (insert && !IdListed(context, id)) {
      ShowMessage(dialog, context.resources, context.fromPrinter ? STRING_NOT_IN_PRINTER : STRING_NO_MACROS,
                  STRING_ERROR, MB_OK | MB_ICONEXCLAMATION);
      // Refuses only on the printer's own word. Without an answer from it the message is a notice,
      // and OK goes on.
      if (context.fromPrinter) return false;
    }
    if (insert && (flags & MACRO_FLAG_ONE_PAGE)) {
      page = DecimalNumber(Text(dialog, PAGE_EDIT), 3);
      // The upper limit is also what fits in the BYTE of macroPage.
      if (page < 1 || page > 255) {
        ShowMessage(dialog, context.resources, STRING_PAGE_RANGE, STRING_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    }
  }
  // Id, page and flags are stored after the last check, so a refused OK leaves these three as they
  // were.
  priv.macroFlags = flags;
  priv.macroPage = static_cast<BYTE>(page);
  priv.macroId = static_cast<DWORD>(id);
  const HWND names = GetDlgItem(dialog, NAME_LIST);
  const auto row = SendMessageW(names, CB_GETCURSEL, 0, 0);
  // A row below 0 means the name was typed, and a row before the last is a known name. The last
  // row, "undefined", is not a name, so macroName is left alone then.
  if ((save || insert) && (row < 0 || row + 1 < SendMessageW(names, CB_GETCOUNT, 0, 0))) {
    std::array<WCHAR, 64> name{};
    GetWindowTextW(names, name.data(), static_cast<INT>(name.size()));
    // Cleared first, so that a shorter name leaves nothing of a longer one behind it.
    std::fill(std::begin(priv.macroName), std::end(priv.macroName), u'\0');
    std::copy_n(name.data(), std::min<size_t>(std::u16string(name.data()).size(), NAME_ROOM), priv.macroName);
  }
  return true;
}

void Command(HWND dialog, MacroContext& context, WORD id, WORD code) {
  switch (id) {
    case ID_LIST:
      if (code == CBN_SELCHANGE) {
        const auto row = SendDlgItemMessageW(dialog, ID_LIST, CB_GETCURSEL, 0, 0);
        // Choosing an id shows its name, and choosing a name shows its id. Selecting a row by
        // message sends no CBN_SELCHANGE, so the two do not set each other off.
        if (row >= 0) SelectNameOf(dialog, static_cast<LONG>(SendDlgItemMessageW(dialog, ID_LIST, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
      } else if (code == CBN_EDITCHANGE) {
        // Follows the typing: as soon as the text is a listed id its name appears, otherwise the
        // "undefined" row.
        SelectNameOf(dialog, DecimalNumber(Text(dialog, ID_LIST), 5));
      }
      break;
    case NAME_LIST:
      if (code == CBN_SELCHANGE) {
        const auto row = SendDlgItemMessageW(dialog, NAME_LIST, CB_GETCURSEL, 0, 0);
        const auto macro = row >= 0 ? SendDlgItemMessageW(dialog, NAME_LIST, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) : -1;
        if (macro >= 0) {
          const std::u16string text = Decimal(static_cast<DWORD>(macro));
          SendDlgItemMessageW(dialog, ID_LIST, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        }
      } else if (code == CBN_EDITCHANGE) {
        // Typing a name drops the stored one at once; Accept writes the new one on OK, and Cancel
        // brings the old one back through ShowMacroDialog.
        std::fill(std::begin(Work(context).macroName), std::end(Work(context).macroName), u'\0');
      }
      break;
    case PAGE_EDIT:
      // Typing a page implies One Page. The focus test tells the user's typing from the text that
      // ShowFlags sets.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, PAGE_EDIT)) CheckRadioButton(dialog, ALL_PAGES, ONE_PAGE, ONE_PAGE);
      break;
    case SAVE:
    case INSERT:
      EnableDependents(dialog);
      break;
    case HELP_BUTTON:
      if (context.state->helpPath != nullptr) {
        context.state->helpWindow = HtmlHelpW(dialog, context.state->helpPath, HH_HELP_CONTEXT, HELP_ID);
      }
      break;
    case IDOK:
      if (!Accept(dialog, context)) break;
      CloseHelp(context.state);
      EndDialog(dialog, IDOK);
      break;
    case IDCANCEL:
      // Leaving during the wait has to stop the timer and take the atom back.
      if (context.atom != 0) StopAsking(dialog, context);
      CloseHelp(context.state);
      EndDialog(dialog, IDCANCEL);
      break;
    default:
      break;
  }
}

// Only a local parallel port qualifies: the port name must begin with LPT in any case, such as
// "lpt1:", and the remote tool must be there.
bool AsksThePrinter(const SheetState& state) {
  const std::u16string_view port(state.portName);
  const bool parallel = port.size() >= 3 && SameTextIgnoringCase(port.substr(0, 3), u"LPT");
  return parallel && state.remoteToolAvailable;
}

INT_PTR MacroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& context = *reinterpret_cast<MacroContext*>(lParam);
    SendDlgItemMessageW(dialog, ID_LIST, CB_LIMITTEXT, 5, 0);
    // Limits what can be typed; a name chosen from the list can be longer and is cut by NAME_ROOM
    // in Accept.
    SendDlgItemMessageW(dialog, NAME_LIST, CB_LIMITTEXT, 16, 0);
    // Must run before EnableAll, since it ends by enabling the dependent controls according to
    // their boxes, which would undo the lock for the wait.
    ShowFlags(dialog, Work(context).macroFlags, Work(context).macroPage);
    if (AsksThePrinter(*context.state)) {
      EnableAll(dialog, false);
      SetTimer(dialog, ASK_TIMER, ASK_INTERVAL_MS, nullptr);
    } else {
      ReadLists(dialog, context);
    }
    return TRUE;
  }
  MacroContext* context = ContextOf(dialog);
  if (context == nullptr) return FALSE;
  if (message == WM_TIMER && wParam == ASK_TIMER) {
    Tick(dialog, *context);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    Command(dialog, *context, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR ShowMacroDialog(HWND owner, HMODULE resources, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  // The dialog writes to the live settings, even before OK when a name is typed, so the old values
  // are kept here for the way back.
  const PrivateSettings before = priv;
  MacroContext context{resources, state, PerUserFile(priv.optionIniName), 0, 0, false, false, {}};
  const INT_PTR answer = DialogBoxParamW(resources, MAKEINTRESOURCEW(MACRO_DIALOG_ID), owner, MacroProc,
                                         reinterpret_cast<LPARAM>(&context));
  // Anything but IDOK counts as a cancel, a dialog that could not be created included. The four
  // macro fields are restored and the other settings stay.
  if (answer != IDOK) {
    priv.macroFlags = before.macroFlags;
    priv.macroPage = before.macroPage;
    priv.macroId = before.macroId;
    std::copy(std::begin(before.macroName), std::end(before.macroName), priv.macroName);
  }
  return answer;
}
