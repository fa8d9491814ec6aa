// pxdrv preferences: the document sheet (or the device sheet) of a printer,
// run headless on the driven input from a script of steps.
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "arguments.h"
#include "commands.h"
#include "host/host_error.h"
#include "host/printers.h"
#include "host/text_convert.h"
#include "host/ui_driver.h"
#include "output.h"
#include "pxwin/kernel.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "pxwin/winddiui.h"

namespace {

using json = nlohmann::ordered_json;
using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterPropertiesFunction = BOOL (*)(HWND, HANDLE);
// The size of the output buffer, and the least an input record must have to be handed to the
// document sheet.
constexpr DWORD RECORD_SIZE = 2848;

struct PreferencesOptions {
  std::string printer;
  bool device = false;
  std::optional<std::string> settings;
  std::optional<std::string> output;
  std::optional<std::string> script;
  bool dump = false;
  bool openWebPages = false;
  std::optional<std::string> state;
};

std::string Utf8(const std::u16string& text) { return Utf8FromWide(text.c_str(), text.size()); }

// Holds up to 511 characters and the terminator; a longer text is cut.
std::u16string TextOf(HWND window) {
  WCHAR text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::u16string ClassName(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The class name in lower case, as class names compare.
std::u16string ClassOf(HWND window) {
  std::u16string text = ClassName(window);
  for (char16_t& c : text) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return text;
}

// The state of one script, shared by Preferences, which owns it on its stack, and NextStep, which
// gets its address as the idle handler's context. The handler must therefore be removed before the
// object goes away.
struct ScriptRun {
  json steps;
  size_t next = 0;
  bool dump = false;
  // NextStep puts a failure here instead of throwing through the sheet's message loop; Preferences
  // throws it once the sheet has returned.
  std::optional<std::string> error;
  HWND sheet = nullptr;
  std::optional<std::string> answer;  // for the next message box or dialog
};

HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// The window steps act on: an open dialog over the sheet, else the current page.
HWND TargetWindow(const ScriptRun& run) {
  const HWND active = GetActiveWindow();
  if (active != nullptr && active != run.sheet) return active;
  return CurrentPage(run.sheet);
}

// Hidden and disabled controls are refused, so a step acts only on what a user could reach at that
// moment. The id is looked up in an open dialog first, through TargetWindow.
HWND Control(const ScriptRun& run, const json& id) {
  if (!id.is_number_integer()) throw std::runtime_error("a control id must be a number");
  const HWND control = GetDlgItem(TargetWindow(run), id.get<int>());
  const std::string name = "control " + std::to_string(id.get<int>());
  if (control == nullptr) throw std::runtime_error(name + " is not on the page");
  if (!IsWindowVisible(control)) throw std::runtime_error(name + " is hidden");
  if (!IsWindowEnabled(control)) throw std::runtime_error(name + " is disabled");
  return control;
}

// Gives an empty list for classes other than combo box and list box. Select relies on this to
// refuse them.
std::vector<std::u16string> Items(HWND control) {
  const std::u16string kind = ClassOf(control);
  const bool combo = kind == u"combobox";
  if (!combo && kind != u"listbox") return {};
  std::vector<std::u16string> items;
  const auto count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[256] = {};
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

// A click (or double click) at a point of the control's client area, as
// the mouse messages the control gets.
void PostClick(HWND control, POINT at, bool twice) {
  const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  // The messages are posted, not sent, so the sheet's own loop handles them after the step has
  // returned. In a double click the second press arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN.
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
  if (!twice) return;
  PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
}

// The point is in client coordinates, as PostClick wants it: a control of 80 by 20 gives (40, 10).
POINT Centre(HWND control) {
  RECT rect;
  GetClientRect(control, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

INT VirtualKey(const std::string& name) {
  static const std::pair<const char*, INT> KEYS[] = {
      {"Tab", VK_TAB}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
      {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN},
  };
  for (const auto& [text, key] : KEYS) {
    if (name == text) return key;
  }
  // For capital letters and digits the virtual-key code equals the character code, so "A" gives
  // 65. A lower-case "a" is an unknown key.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) return name[0];
  throw std::runtime_error("unknown key \"" + name + "\"");
}

void PostKey(const json& step) {
  const INT key = VirtualKey(step.at("key").get<std::string>());
  std::vector<INT> modifiers;
  if (step.value("ctrl", false)) modifiers.push_back(VK_CONTROL);
  if (step.value("alt", false)) modifiers.push_back(VK_MENU);
  if (step.value("shift", false)) modifiers.push_back(VK_SHIFT);
  // Modifiers go down before the key and come up after it in reverse order. With ctrl and shift:
  // Ctrl down, Shift down, the key, Shift up, Ctrl up.
  for (INT m : modifiers) {
    PX_INPUT down{PX_INPUT_KEYDOWN, static_cast<DWORD>(m), {}, 0};
    PxPostInput(&down);
  }
  PxPostKeyPress(key);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) {
    PX_INPUT up{PX_INPUT_KEYUP, static_cast<DWORD>(*m), {}, 0};
    PxPostInput(&up);
  }
}

void Select(HWND control, const json& step) {
  const bool combo = ClassOf(control) == u"combobox";
  LRESULT index = -1;
  if (step.contains("text")) {
    const std::u16string text = WideArgument(step["text"].get<std::string>(), "item text");
    // A start of -1 searches from the first item. The whole text must match, though not its case,
    // and a miss gives -1.
    index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(text.c_str()));
  } else {
    index = step.at("index").get<LRESULT>();
  }
  // Catches both a text that was not found and an index out of range: with three items, 0 to 2
  // pass.
  if (index < 0 || index >= static_cast<LRESULT>(Items(control).size())) throw std::runtime_error("no such item");
  SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
  // Setting the selection by message does not notify the parent, so the notification a user's
  // choice would cause is sent here. Without it the page would not react to the new item.
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
}

// A button's text as the script names it: without "&", in lower case.
std::string ButtonName(HWND button) {
  std::string name;
  for (char c : Utf8(TextOf(button))) {
    if (c != '&') name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return name;
}

// Clicks the button of `dialog` that the answer names.
void Answer(HWND dialog, const std::string& answer) {
  std::string wanted;
  for (char c : answer) wanted.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == u"button" && IsWindowVisible(child) && IsWindowEnabled(child) && ButtonName(child) == wanted) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(child)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(child));
      return;
    }
  }
  throw std::runtime_error("the dialog has no button \"" + answer + "\"");
}

// Null when the sheet itself is active or no window is; another active window counts as a dialog
// over the sheet.
HWND OpenDialog(const ScriptRun& run) {
  const HWND active = GetActiveWindow();
  return active != nullptr && active != run.sheet ? active : nullptr;
}

// The keys are tried in a fixed order and the first one present decides the step: an object with
// both "click" and "key" only clicks. Errors are thrown, and NextStep adds the step's number to
// them.
void RunStep(ScriptRun& run, const json& step) {
  if (!step.is_object()) throw std::runtime_error("a step must be an object");
  if (step.contains("tab")) {
    const std::u16string caption = WideArgument(step["tab"].get<std::string>(), "tab caption");
    const std::vector<std::u16string> tabs = PxSheetTabCaptions(run.sheet);
    for (size_t i = 0; i < tabs.size(); ++i) {
      // The caption must match exactly, case included. The position in the caption list is also
      // the page index that PSM_SETCURSEL takes.
      if (tabs[i] == caption) {
        SendMessageW(run.sheet, PSM_SETCURSEL, i, 0);
        return;
      }
    }
    throw std::runtime_error("no tab \"" + step["tab"].get<std::string>() + "\"");
  }
  if (step.contains("click") || step.contains("dblclick")) {
    const bool twice = step.contains("dblclick");
    const HWND control = Control(run, step[twice ? "dblclick" : "click"]);
    POINT at = Centre(control);
    // "at" is a pair [x, y] that replaces the centre, for controls where the place of the click
    // matters.
    if (step.contains("at")) at = POINT{step["at"].at(0).get<LONG>(), step["at"].at(1).get<LONG>()};
    PostClick(control, at, twice);
  } else if (step.contains("check")) {
    const HWND control = Control(run, step["check"]);
    const bool on = step.value("on", true);
    // Clicks only when the state differs from the wanted one, so repeating the step changes
    // nothing. Using a click rather than setting the state lets the page react to it. "on" left
    // out means checked.
    if ((SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) != on) PostClick(control, Centre(control), false);
  } else if (step.contains("select")) {
    Select(Control(run, step["select"]), step);
  } else if (step.contains("type")) {
    const HWND control = Control(run, step["type"]);
    // A step without "text" empties the field.
    const std::u16string text = WideArgument(step.value("text", std::string()), "text");
    SetFocus(control);
    SetWindowTextW(control, text.c_str());
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), EN_CHANGE),
                 reinterpret_cast<LPARAM>(control));
    // Moving to the next tab stop takes the focus from the field, as when a user tabs out of it,
    // so handling that waits for the loss of focus runs as well.
    SetFocus(GetNextDlgTabItem(GetParent(control), control, FALSE));
  } else if (step.contains("key")) {
    PostKey(step);
  } else if (step.contains("ok") || step.contains("cancel") || step.contains("apply")) {
    // If a step names more than one of these, "ok" wins over "cancel" and "cancel" over "apply".
    const INT button = step.contains("ok") ? PSBTN_OK : step.contains("cancel") ? PSBTN_CANCEL : PSBTN_APPLYNOW;
    PostMessageW(run.sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
  } else if (step.contains("answer")) {
    run.answer = step["answer"].get<std::string>();
    // With a dialog already open the answer is used at once and cleared. Otherwise it is kept for
    // NextStep to give to the next dialog; a later answer given before then replaces it.
    if (const HWND dialog = OpenDialog(run)) {
      Answer(dialog, *run.answer);
      run.answer.reset();
    }
  } else if (step.contains("wait")) {
    // The wait is posted as input, like the keys, instead of sleeping here, which would hold up
    // the sheet's messages.
    PX_INPUT wait{PX_INPUT_WAIT, 0, {}, step["wait"].get<DWORD>()};
    PxPostInput(&wait);
  } else {
    throw std::runtime_error("unknown step " + step.dump());
  }
}

json WindowJson(HWND window, HWND relativeTo) {
  RECT rect;
  GetWindowRect(window, &rect);
  // A null source window means screen coordinates. The rectangle is passed as two points, its top
  // left and bottom right corners, so both are moved to the coordinates of `relativeTo`.
  MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
  const std::u16string kind = ClassOf(window);
  json entry = {{"id", GetDlgCtrlID(window)},
                {"class", Utf8(ClassName(window))},
                {"text", Utf8(TextOf(window))},
                {"visible", IsWindowVisible(window) != 0},
                {"enabled", IsWindowEnabled(window) != 0},
                {"checked", kind == u"button" && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED},
                {"rect", {rect.left, rect.top, rect.right, rect.bottom}}};
  const std::vector<std::u16string> items = Items(window);
  // An empty list still gets "items" and "selection", the latter -1 when nothing is chosen;
  // windows of other classes have neither key.
  if (kind == u"combobox" || kind == u"listbox") {
    json list = json::array();
    for (const std::u16string& item : items) list.push_back(Utf8(item));
    entry["items"] = list;
    entry["selection"] = SendMessageW(window, kind == u"combobox" ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  }
  return entry;
}

// Lists direct children only, in window order, each with its rectangle relative to `parent`.
void AddChildren(json& windows, HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    windows.push_back(WindowJson(child, parent));
  }
}

void Dump(const ScriptRun& run) {
  const HWND page = CurrentPage(run.sheet);
  json tabs = json::array();
  for (const std::u16string& tab : PxSheetTabCaptions(run.sheet)) tabs.push_back(Utf8(tab));
  const auto current = SendMessageW(GetDlgItem(run.sheet, IDC_PROPSHEET_TAB), TCM_GETCURSEL, 0, 0);
  json windows = json::array();
  AddChildren(windows, page);
  const HWND active = GetActiveWindow();
  // An open dialog's controls follow the page's in the same list. Their rectangles are relative to
  // the dialog, not the page.
  if (active != nullptr && active != run.sheet) AddChildren(windows, active);
  json messages = json::array();
  json launched = json::array();
  // Collects the message boxes and program launches requested so far, each kind in order of
  // request. Requests of other kinds are left out.
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    if (!PxGetRequest(i, &request)) continue;
    if (request.kind == PX_REQUEST_MESSAGEBOX) messages.push_back(Utf8(request.text[0]));
    if (request.kind == PX_REQUEST_SHELLEXECUTE) {
      launched.push_back({{"verb", Utf8(request.text[0])},
                          {"file", Utf8(request.text[1])},
                          {"parameters", Utf8(request.text[2])},
                          {"directory", Utf8(request.text[3])}});
    }
  }
  json sheet = {{"tabs", tabs},
                {"current", current >= 0 && static_cast<size_t>(current) < tabs.size() ? tabs[current] : json()},
                {"windows", windows},
                {"messages", messages},
                {"launched", launched}};
  WriteStdout(sheet.dump(2) + "\n");
}

// The idle handler: each call does at most one thing, so the messages a step has posted can be
// handled before the next step looks at the windows. TRUE means something was done, FALSE that the
// script is finished, has failed or has no sheet to act on.
BOOL NextStep(void* context) {
  auto& run = *static_cast<ScriptRun*>(context);
  // The window active at the first call that finds one is taken as the sheet and kept; later a
  // different active window is treated as a dialog.
  if (run.sheet == nullptr) run.sheet = GetActiveWindow();
  if (run.error || run.sheet == nullptr) return FALSE;
  try {
    // A dialog that opened after its answer was given takes it first.
    if (const HWND dialog = OpenDialog(run); dialog != nullptr && run.answer) {
      Answer(dialog, *run.answer);
      run.answer.reset();
      // Returns without advancing `next`, so the waiting step runs on a later call.
      return TRUE;
    }
    if (run.next >= run.steps.size()) {
      if (run.dump) Dump(run);
      // Cleared so that further idle calls do not print the sheet again. A failed script returns
      // earlier and prints no dump.
      run.dump = false;
      return FALSE;
    }
    // `next` moves on before the step runs, so the number in an error counts from 1: a failure in
    // the first step reads "step 1: ...".
    RunStep(run, run.steps[run.next++]);
  } catch (const std::exception& e) {
    run.error = "step " + std::to_string(run.next) + ": " + e.what();
    return FALSE;
  }
  return TRUE;
}

json ReadScript(const std::string& source) {
  std::string text;
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    const std::vector<std::uint8_t> bytes = ReadInputFile(source);
    text.assign(bytes.begin(), bytes.end());
  }
  // Parsing without exceptions turns malformed text into a discarded value, which is not an array,
  // so bad JSON and JSON of another type end in the same error.
  json steps = json::parse(text, nullptr, false);
  if (!steps.is_array()) throw CommandError(source + ": a script is a JSON array of steps", 1);
  return steps;
}

// A handle of the printer that may change it, as the printers folder opens a
// printer for a user who may administer it; the caller closes it.
HANDLE OpenForChanges(const OpenedPrinter& printer, const std::string& purpose) {
  // A local copy, because OpenPrinterW takes the name as a writable pointer.
  std::u16string name = printer.Name();
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, &access)) throw CommandError("the printer cannot be opened " + purpose, 1);
  return handle;
}

// Stores `record` as the printer's default settings.
void StoreDefaults(const OpenedPrinter& printer, std::vector<BYTE>& record) {
  HANDLE handle = OpenForChanges(printer, "to store its default settings");
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(record.data())};
  const BOOL stored = SetPrinterW(handle, 8, reinterpret_cast<LPBYTE>(&info), 0);
  // Read before ClosePrinter, which may change the last error.
  const DWORD error = GetLastError();
  ClosePrinter(handle);
  if (!stored) throw CommandError("the printer's default settings cannot be stored (error " + std::to_string(error) + ")", 1);
}

// Runs the sheet modally while NextStep drives it from the idle handler, then stores the result.
// The handler is set before the sheet opens, since the call does not return until the sheet
// closes.
void Preferences(const PreferencesOptions& options) {
  // The two go together: an edited record needs a file to go to, and without --settings the result
  // becomes the printer's defaults.
  if (options.settings.has_value() != options.output.has_value()) throw CommandError("--settings needs -o OUT");
  if (options.device && options.settings) throw CommandError("--device edits the printer, not a settings record");
  ScriptRun run;
  // Without a script the step list is empty, so the first idle call goes straight to the dump, if
  // one is wanted.
  run.steps = options.script ? ReadScript(*options.script) : json::array();
  run.dump = options.dump;
  try {
    if (options.state) PxSetStateDirectory(options.state->c_str());
    OpenedPrinter printer(WideArgument(options.printer, "printer name"));
    UiDriver driver;
    PxResetInput();
    PxSetOpenWebPages(options.openWebPages);
    PxSetInputIdleHandler(NextStep, &run);
    LONG answer = 0;
    std::vector<BYTE> input = options.settings ? ReadInputFile(*options.settings) : printer.DefaultSettings();
    std::vector<BYTE> output(RECORD_SIZE);
    if (options.device) {
      // The device sheet stores the device settings in the printer's data.
      HANDLE handle = OpenForChanges(printer, "to change its device settings");
      // Mapped to the document sheet's answers, 1 for OK and 2 for cancel, so one test below
      // serves both.
      answer = driver.Export<PrinterPropertiesFunction>("PrinterProperties")(nullptr, handle) ? 1 : 2;
      ClosePrinter(handle);
    } else {
      std::u16string name = printer.Name();
      answer = driver.Export<DocumentProperties>("DrvDocumentProperties")(
          nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()),
          input.size() >= RECORD_SIZE ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr, DM_PROMPT | DM_COPY);
    }
    PxSetInputIdleHandler(nullptr, nullptr);
    // Checked before the answer, so a script that failed writes no record even if the document
    // sheet was closed with OK.
    if (run.error) throw CommandError(*run.error, 1);
    // Cancel leaves the output file and the printer's defaults as they were.
    if (answer != 1 || options.device) return;
    const auto* record = reinterpret_cast<const DEVMODEW*>(output.data());
    // Keeps the public part and the driver's part only: sizes of 220 and 2000 leave 2220 bytes.
    // The result never exceeds the buffer's RECORD_SIZE.
    output.resize(std::min<std::size_t>(RECORD_SIZE, std::size_t{record->dmSize} + record->dmDriverExtra));
    if (options.output) {
      WriteOutputFile(*options.output, output);
    } else {
      StoreDefaults(printer, output);
    }
  } catch (const HostError& e) {
    // A HostError skips the removal above, and `run` is about to go out of scope, so the handler
    // is removed here too.
    PxSetInputIdleHandler(nullptr, nullptr);
    // Exit code 2 marks a printer name that is not known; other host errors give 1.
    throw CommandError(e.what(), e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  // Shared with the callback, which runs after this function has returned and the parser has
  // filled the options.
  auto options = std::make_shared<PreferencesOptions>();
  auto* command = app.add_subcommand("preferences", "Printing preferences (or printer properties), driven by a script");
  command->add_option("--printer", options->printer, "an installed printer")->required();
  command->add_flag("--device", options->device, "the printer's device sheet instead of the document sheet");
  command->add_option("--settings", options->settings, "a settings record to edit (a file)");
  command->add_option("-o", options->output, "where OK writes the edited record (with --settings)");
  command->add_option("--script", options->script, "a JSON array of steps (a file, or - for standard input)");
  command->add_flag("--dump", options->dump, "print the open sheet as JSON after the script");
  command->add_option("--state", options->state, "state directory");
  command->add_flag("--open-web-pages", options->openWebPages,
                    "show the web pages the sheet opens in the browser (xdg-open); programs are never started");
  command->footer("See docs/preferences.md for the steps and the dump.");
  command->callback([options] { Preferences(*options); });
});
