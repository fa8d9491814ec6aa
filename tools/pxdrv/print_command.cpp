// pxdrv print: a document (PDF, PNG, PNM or a page script) played through the
// graphics library into the printer's data stream, as an application prints
// to a printer whose port is a file.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "application_settings.h"
#include "arguments.h"
#include "commands.h"
#include "host/host_error.h"
#include "host/import.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "paths.h"
#include "print_job.h"
#include "print_query.h"
#include "pxwin/kernel.h"
#include "settings_values.h"

namespace {

struct PrintOptions {
  std::optional<std::string> printer;
  std::optional<std::string> model;
  std::optional<std::string> state;
  std::vector<std::string> assignments;
  std::optional<std::string> settings;
  std::string pages;
  bool quiet = false;
  bool force = false;
  std::string input;
  std::string output;
};

// What the user is told when the fronts of a manual duplex job are done.
void TellToTurnStack(std::size_t fronts) {
  std::fprintf(stderr,
               "manual duplex: the first %zu sheet%s are the fronts. When they are printed, turn the stack over\n"
               "without changing its order, put it back in the paper tray and let the backs print.\n",
               fronts, fronts == 1 ? "" : "s");
}

// Prints on an open printer: the job's settings, asked of the print query
// first when `ask`, then the print path.
void PrintOn(const OpenedPrinter& printer, const PrintOptions& options, bool ask) {
  SettingsRecord settings = JobSettings(printer, options.settings, options.assignments);
  // The spooler asks the driver first whether the job can print on this printer.
  if (ask && !options.force) {
    if (const std::optional<std::string> refusal = QueryPrint(printer, settings)) {
      throw CommandError("the printer cannot print this job: " + *refusal + " (--force prints it anyway)", 1);
    }
  }
  PrintRequest request;
  request.input = options.input;
  request.output = std::filesystem::absolute(options.output);
  request.pages = options.pages;
  if (!options.quiet) {
    request.warning = [&](const std::string& warning) {
      std::fprintf(stderr, "pxdrv: warning: %s: %s\n", options.input.c_str(), warning.c_str());
    };
    request.frontsDone = TellToTurnStack;
    request.sheetStarts = [](size_t sheet, size_t sheets) { std::fprintf(stderr, "page %zu of %zu\n", sheet, sheets); };
  }
  const PrintResult result = PrintJob(printer, settings, request);
  if (options.quiet) return;
  const char* plural = result.sheets == 1 ? "" : "s";
  // A device or FIFO has no size to tell.
  std::error_code error;
  if (std::filesystem::is_regular_file(request.output, error)) {
    std::fprintf(stderr, "%zu page%s, %ju bytes to %s\n", result.sheets, plural,
                 static_cast<std::uintmax_t>(std::filesystem::file_size(request.output, error)),
                 options.output.c_str());
  } else {
    std::fprintf(stderr, "%zu page%s to %s\n", result.sheets, plural, options.output.c_str());
  }
}

void Print(const PrintOptions& options) {
  if (options.printer && options.model) throw CommandError("give either --printer NAME or --model FILE, not both");
  std::error_code error;
  if (!std::filesystem::is_regular_file(options.input, error)) throw CommandError(options.input + ": no such file", 1);
  try {
    if (options.printer) {
      if (options.state) PxSetStateDirectory(options.state->c_str());
      OpenedPrinter printer(WideArgument(*options.printer, "printer name"));
      PrintOn(printer, options, true);
      return;
    }
    const std::filesystem::path model =
        options.model ? std::filesystem::absolute(*options.model) : DefaultModelPath();
    if (!std::filesystem::is_regular_file(model, error)) throw CommandError(model.string() + ": no such file", 1);
    // A printer of its own in a state of its own: nothing of the user's
    // printers or driver files changes.
    TemporaryState state;
    TemporaryPrinter temporary(model.u16string());
    OpenedPrinter printer(temporary.Name());
    PrintOn(printer, options, false);
  } catch (const ImportError& e) {
    throw CommandError(e.what(), 1);
  } catch (const HostError& e) {
    // The driver reports any failed write of its data as a write fault: the output file's.
    const std::string what =
        e.error == ERROR_WRITE_FAULT ? "cannot write " + options.output + ": " + e.what() : std::string(e.what());
    throw CommandError(what, e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto options = std::make_shared<PrintOptions>();
  auto* print = app.add_subcommand("print", "Print a document to a file of printer data");
  print->add_option("--printer", options->printer, "an installed printer");
  print->add_option("--model", options->model, "a model description file (.PPD), on a temporary printer");
  print->add_option("--set", options->assignments,
                    "NAME=VALUE of the job's settings record; a public DEVMODE member also sets its dmFields bit")
      ->allow_extra_args(false);
  print->add_option("--settings", options->settings,
                    "a saved settings record (2848 bytes) to print with in place of the printer's defaults");
  print->add_option("--pages", options->pages, "the pages to print, as 1-3,5,8- (default: all)");
  print->add_flag("--quiet", options->quiet, "no progress or warnings on standard error");
  print->add_flag("--force", options->force,
                  "with --printer: print even when the driver says the printer cannot print the job");
  print->add_option("--state", options->state, "state directory (with --printer)");
  print->add_option("input", options->input, "a PDF, PNG or PNM file, or a page script (.json)")->required();
  print->add_option("-o,--output", options->output, "the printer data file to write")->required();
  print->footer(
      "Without --printer or --model the built-in default model is used. The driver derives the processor\n"
      "ticket from the settings as the property sheets do, and the print processor lays out the pages by it:\n"
      "pages per sheet, poster, border lines, the date and time stamp, copies and manual duplex\n"
      "(docs/print-processor.md). Progress (\"page n of N\", counting printed sheets) and the reader's\n"
      "warnings (\"pxdrv: warning: ...\") go to standard error. On any failure no output file is left\n"
      "behind and the exit code is non-zero.");
  print->callback([options] { Print(*options); });
});
