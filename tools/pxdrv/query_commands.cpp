// pxdrv query and pxdrv settings convert: the user-interface library's print
// query and settings conversion, called as the spooler calls them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_settings.h"
#include "arguments.h"
#include "commands.h"
#include "host/host_error.h"
#include "host/printers.h"
#include "host/text_convert.h"
#include "host/ui_driver.h"
#include "output.h"
#include "print_query.h"
#include "pxwin/kernel.h"
#include "pxwin/winddiui.h"

namespace {

// Counted in UTF-16 units, not bytes: the number both sizes the text buffer in QueryPrint and
// tells the driver how much room it has, so the two must stay equal.
constexpr DWORD MESSAGE_ROOM = 512;

struct QueryOptions {
  std::optional<std::string> state;
  std::string printer;
  std::vector<std::string> assignments;
  std::optional<std::string> settings;
  int mode = 0;
  std::optional<std::string> input;
  std::string output;
};

// A refusal is an answer here, not an error: nothing is thrown for it, and the reason goes out as
// message. When the job can print, printable is true and message is null; a refusal with an empty
// text still gives printable false, because only the presence of the optional counts.
void Query(const QueryOptions& options) {
  const OpenedPrinter printer(WideArgument(options.printer, "printer name"));
  const SettingsRecord settings = JobSettings(printer, options.settings, options.assignments);
  const std::optional<std::string> refusal = QueryPrint(printer, settings);
  const nlohmann::ordered_json answer = {{"printable", !refusal.has_value()},
                                         {"message", refusal ? nlohmann::ordered_json(*refusal) : nullptr}};
  WriteStdout(answer.dump(2) + "\n");
}

void Convert(const QueryOptions& options) {
  if (options.mode != CDM_CONVERT && options.mode != CDM_CONVERT351 && options.mode != CDM_DRIVER_DEFAULT) {
    throw CommandError("--mode: 1 (convert to this driver's record), 2 (to the record of version 0x320) or 4 "
                       "(the driver's default record)");
  }
  // Mode 4 works without IN, and the driver then gets a null input record; an IN given with mode 4
  // is still read, checked and passed on.
  if (options.mode != CDM_DRIVER_DEFAULT && !options.input) throw CommandError("--mode 1 and 2 convert a record IN");
  const OpenedPrinter printer(WideArgument(options.printer, "printer name"));
  std::vector<std::uint8_t> input;
  if (options.input) {
    input = ReadInputFile(*options.input);
    // A record must hold what its header says it holds.
    if (input.size() < offsetof(DEVMODEW, dmFields)) throw CommandError(*options.input + ": not a settings record", 1);
    const auto* header = reinterpret_cast<const DEVMODEW*>(input.data());
    // A header with dmSize 220 and dmDriverExtra 100 needs a file of at least 320 bytes; bytes
    // beyond that are accepted. dmSize must itself reach dmFields.
    if (std::size_t{header->dmSize} + header->dmDriverExtra > input.size() || header->dmSize < offsetof(DEVMODEW, dmFields)) {
      throw CommandError(*options.input + ": its header says it is larger than the file", 1);
    }
  }
  // Conversion writes into a record of this driver, as the spooler's output buffer is.
  SettingsRecord output = ApplicationSettings(printer, {});
  std::u16string name = printer.Name();
  // Goes in as the room in output and comes back as the length of the record written, which is
  // what the file gets: after a 300-byte record from mode 2, the rest of output is not written to
  // the file.
  LONG size = sizeof output;
  try {
    const UiDriver ui;
    const auto convert = ui.Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    if (!convert(name.data(), input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data()), &output.dm, &size,
                 static_cast<DWORD>(options.mode))) {
      // Read before anything else can replace it. A failure that set no error code is reported as
      // a model that cannot be loaded.
      const DWORD error = GetLastError();
      throw CommandError("the driver cannot convert the record: " +
                             (error == ERROR_SUCCESS ? std::string("the printer's model cannot be loaded")
                                                     : DescribeError(error)),
                         1);
    }
  } catch (const HostError& e) {
    // Caught here and not left to WithState, so that a host error while the library is loaded or
    // called ends in exit code 1 whatever its error number.
    throw CommandError(e.what(), 1);
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&output);
  WriteOutputFile(options.output, std::vector<std::uint8_t>(bytes, bytes + size));
}

template <class Body>
void WithState(const QueryOptions& options, Body body) {
  if (options.state) PxSetStateDirectory(options.state->c_str());
  try {
    body(options);
  } catch (const HostError& e) {
    throw CommandError(e.what(), e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

std::optional<std::string> QueryPrint(const OpenedPrinter& printer, const SettingsRecord& settings) {
  // The driver gets a writable pointer to the record, so it works on a copy and the caller's
  // settings stay as they were.
  SettingsRecord job = settings;
  // Filled with NULs so that a refusal for which the driver writes no text reads as an empty
  // string at the end.
  std::u16string message(MESSAGE_ROOM, u'\0');
  DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer.Handle(), &job.dm, message.data(), MESSAGE_ROOM, 0};
  try {
    const UiDriver ui;
    if (ui.Export<PFN_DevQueryPrintEx>("DevQueryPrintEx")(&info)) return std::nullopt;
  } catch (const HostError& e) {
    throw CommandError(e.what(), 1);
  }
  return Utf8FromWide(message.c_str());
}

static RegisterCommands reg([](CLI::App& app) {
  // The parser stores values through references into this object after the lambda has returned;
  // the callbacks' copies of the shared pointer keep it alive until then.
  auto options = std::make_shared<QueryOptions>();
  auto* query = app.add_subcommand(
      "query",
      "Ask the driver whether a job with these settings can print on the printer as it is\n"
      "configured, as the spooler asks before it prints: {\"printable\": true|false, \"message\": ...}.");
  query->add_option("--printer", options->printer, "an installed printer")->required();
  query->add_option("--set", options->assignments, "NAME=VALUE of the job's settings record");
  query->add_option("--settings", options->settings, "a saved settings record (2848 bytes) in place of the defaults");
  query->add_option("--state", options->state, "state directory");
  query->callback([options] { WithState(*options, Query); });

  auto& settings = CommandGroup(app, "settings", "Settings records");
  auto* convert = settings.add_subcommand(
      "convert",
      "Run the driver's settings conversion: --mode 1 copies IN into this driver's record,\n"
      "--mode 2 writes the 300-byte record of version 0x320, --mode 4 the printer's default record.");
  convert->add_option("--printer", options->printer, "an installed printer")->required();
  convert->add_option("--mode", options->mode, "1, 2 or 4")->required();
  convert->add_option("IN", options->input, "the settings record to convert (modes 1 and 2)");
  convert->add_option("-o,--output", options->output, "the record to write")->required();
  convert->add_option("--state", options->state, "state directory");
  convert->callback([options] { WithState(*options, Convert); });
});
