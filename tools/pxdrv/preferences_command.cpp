// pxdrv preferences: the document sheet (or the device sheet) of a printer,
// run headless on the driven input from a script of steps.
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "host/ui_driver.h"
#include "output.h"
#include "pxwin/kernel.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "pxwin/winddiui.h"
#include "settings/private_settings.h"
#include "sheet_steps.h"
#include "web/sheet_server.h"

namespace {

using json = nlohmann::ordered_json;
using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterPropertiesFunction = BOOL (*)(HWND, HANDLE);
constexpr DWORD RECORD_SIZE = 2848;

struct PreferencesOptions {
  std::string printer;
  bool device = false;
  std::optional<std::string> settings;
  std::optional<std::string> output;
  std::optional<std::string> script;
  bool dump = false;
  std::optional<std::string> pictures;
  bool openWebPages = false;
  bool serve = false;
  int port = 0;
  std::optional<std::string> state;
};

struct ScriptRun {
  json steps;
  size_t next = 0;
  bool dump = false;
  std::optional<std::string> pictures;  // where the dump saves the owner-drawn controls
  std::optional<std::string> error;
  HWND sheet = nullptr;
  std::optional<std::string> answer;  // for the next message box or dialog
};

// Whether the control is drawn by its dialog (WM_DRAWITEM).
bool IsOwnerDrawn(HWND window) {
  const std::u16string kind = sheet_steps::ClassOf(window);
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  if (kind == u"button") return (style & BS_TYPEMASK) == BS_OWNERDRAW;
  if (kind == u"static") return (style & SS_TYPEMASK) == SS_OWNERDRAW;
  if (kind == u"combobox") return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  return false;
}

// Each owner-drawn control of `page` as DIR/<control id>.png, painted as
// the user sees it.
void SavePictures(HWND page, const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make the folder " + folder + ": " + error.message());
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsOwnerDrawn(child)) continue;
    const std::string file = (std::filesystem::path(folder) / (std::to_string(GetDlgCtrlID(child)) + ".png")).string();
    if (!PxPaintWindowToPng(child, file.c_str())) throw std::runtime_error("cannot write the picture " + file);
  }
}

BOOL NextStep(void* context) {
  auto& run = *static_cast<ScriptRun*>(context);
  if (run.sheet == nullptr) run.sheet = GetActiveWindow();
  if (run.error || run.sheet == nullptr) return FALSE;
  try {
    // A dialog that opened after its answer was given takes it first.
    if (const HWND dialog = sheet_steps::OpenDialog(run.sheet); dialog != nullptr && run.answer) {
      sheet_steps::Answer(dialog, *run.answer);
      run.answer.reset();
      return TRUE;
    }
    if (run.next >= run.steps.size()) {
      if (run.dump) WriteStdout(sheet_steps::SheetJson(run.sheet).dump(2) + "\n");
      if (run.pictures) SavePictures(sheet_steps::CurrentPage(run.sheet), *run.pictures);
      run.dump = false;
      run.pictures.reset();
      return FALSE;
    }
    sheet_steps::RunStep(run.sheet, run.steps[run.next++], run.answer);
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
  json steps = json::parse(text, nullptr, false);
  if (!steps.is_array()) throw CommandError(source + ": a script is a JSON array of steps", 1);
  return steps;
}

// A handle of the printer that may change it, as the printers folder opens a
// printer for a user who may administer it; the caller closes it.
HANDLE OpenForChanges(const OpenedPrinter& printer, const std::string& purpose) {
  std::u16string name = printer.Name();
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, &access)) throw CommandError("the printer cannot be opened " + purpose, 1);
  return handle;
}

// Stores `record` as the printer's default settings, which every user of the
// printer shares: without a secure-print PIN.
void StoreDefaults(const OpenedPrinter& printer, std::vector<BYTE>& record) {
  if (record.size() >= sizeof(SettingsRecord)) {
    constexpr std::size_t PIN_AT = offsetof(SettingsRecord, priv) + offsetof(PrivateSettings, holdPin);
    std::memcpy(record.data() + PIN_AT, &NO_HOLD_PIN, sizeof NO_HOLD_PIN);
  }
  HANDLE handle = OpenForChanges(printer, "to store its default settings");
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(record.data())};
  const BOOL stored = SetPrinterW(handle, 8, reinterpret_cast<LPBYTE>(&info), 0);
  const DWORD error = GetLastError();
  ClosePrinter(handle);
  if (!stored) throw CommandError("the printer's default settings cannot be stored (error " + std::to_string(error) + ")", 1);
}

// The sheet's answer: 1 for OK (the record in `output`), else Cancel.
LONG ShowSheet(const PreferencesOptions& options, const OpenedPrinter& printer, std::vector<BYTE>& output) {
  UiDriver driver;
  if (options.device) {
    // The device sheet stores the device settings in the printer's data.
    HANDLE handle = OpenForChanges(printer, "to change its device settings");
    const BOOL stored = driver.Export<PrinterPropertiesFunction>("PrinterProperties")(nullptr, handle);
    ClosePrinter(handle);
    return stored ? 1 : 2;
  }
  std::vector<BYTE> input = options.settings ? ReadInputFile(*options.settings) : printer.DefaultSettings();
  std::u16string name = printer.Name();
  return driver.Export<DocumentProperties>("DrvDocumentProperties")(
      nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()),
      input.size() >= RECORD_SIZE ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr, DM_PROMPT | DM_COPY);
}

// Stores what OK handed back: the edited record to OUT, or as the printer's
// defaults. The device sheet has stored its settings itself.
void StoreResult(const PreferencesOptions& options, const OpenedPrinter& printer, LONG answer, std::vector<BYTE>& output) {
  if (answer != 1 || options.device) return;
  const auto* record = reinterpret_cast<const DEVMODEW*>(output.data());
  output.resize(std::min<std::size_t>(RECORD_SIZE, std::size_t{record->dmSize} + record->dmDriverExtra));
  if (options.output) {
    WriteOutputFile(*options.output, output);
  } else {
    StoreDefaults(printer, output);
  }
}

// The sheet in the browser: the server's idle handler waits for the page.
void Serve(const PreferencesOptions& options, const OpenedPrinter& printer) {
  web::SheetServer server(web::NewToken());
  try {
    server.Start(options.port);
  } catch (const std::runtime_error& e) {
    throw CommandError(e.what(), 1);
  }
  WriteStdout("Printing preferences of " + options.printer + ": " + server.Address() + "\n");
  std::fflush(stdout);
  PxSetInputIdleHandler(web::SheetServer::Idle, &server);
  std::vector<BYTE> output(RECORD_SIZE);
  try {
    const LONG answer = ShowSheet(options, printer, output);
    PxSetInputIdleHandler(nullptr, nullptr);
    StoreResult(options, printer, answer, output);
    server.Finish(answer == 1 ? "ok" : "cancel");
  } catch (const std::exception& e) {
    PxSetInputIdleHandler(nullptr, nullptr);
    server.Finish(json{{"error", e.what()}});
    throw;
  }
}

void Preferences(const PreferencesOptions& options) {
  if (options.settings.has_value() != options.output.has_value()) throw CommandError("--settings needs -o OUT");
  if (options.pictures && !options.dump) throw CommandError("--pictures needs --dump");
  if (options.device && options.settings) throw CommandError("--device edits the printer, not a settings record");
  if (options.serve && (options.script || options.dump)) throw CommandError("--serve takes its input from the browser, not a script");
  if (options.port < 0 || options.port > 65535) throw CommandError("--port must be between 0 and 65535");
  ScriptRun run;
  run.steps = options.script ? ReadScript(*options.script) : json::array();
  run.dump = options.dump;
  run.pictures = options.pictures;
  try {
    if (options.state) PxSetStateDirectory(options.state->c_str());
    OpenedPrinter printer(WideArgument(options.printer, "printer name"));
    PxResetInput();
    PxSetOpenWebPages(options.openWebPages);
    if (options.serve) {
      Serve(options, printer);
      return;
    }
    PxSetInputIdleHandler(NextStep, &run);
    std::vector<BYTE> output(RECORD_SIZE);
    const LONG answer = ShowSheet(options, printer, output);
    PxSetInputIdleHandler(nullptr, nullptr);
    if (run.error) throw CommandError(*run.error, 1);
    StoreResult(options, printer, answer, output);
  } catch (const HostError& e) {
    PxSetInputIdleHandler(nullptr, nullptr);
    throw CommandError(e.what(), e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto options = std::make_shared<PreferencesOptions>();
  auto* command = app.add_subcommand("preferences", "Printing preferences (or printer properties), driven by a script or in the browser");
  command->add_option("--printer", options->printer, "an installed printer")->required();
  command->add_flag("--device", options->device, "the printer's device sheet instead of the document sheet");
  command->add_option("--settings", options->settings, "a settings record to edit (a file)");
  command->add_option("-o", options->output, "where OK writes the edited record (with --settings)");
  command->add_option("--script", options->script, "a JSON array of steps (a file, or - for standard input)");
  command->add_flag("--dump", options->dump, "print the open sheet as JSON after the script");
  command->add_option("--pictures", options->pictures,
                      "with --dump: save each owner-drawn control of the current page as DIR/<control id>.png");
  command->add_flag("--serve", options->serve, "show the sheet as a local web page and print its address");
  command->add_option("--port", options->port, "the web page's port on 127.0.0.1 (default: a free one)");
  command->add_option("--state", options->state, "state directory");
  command->add_flag("--open-web-pages", options->openWebPages,
                    "show the web pages the sheet opens in the browser (xdg-open); programs are never started");
  command->footer("See docs/preferences.md for the steps and the dump.");
  command->callback([options] { Preferences(*options); });
});
