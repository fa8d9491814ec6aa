// pxdrv render: the sheets a printer data file prints, one PNG per page.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "host/import_types.h"
#include "output.h"
#include "stream/decoder.h"
#include "stream/grey_scale.h"
#include "stream/png_writer.h"

namespace {

constexpr int MIN_DPI = 10;
constexpr int MAX_DPI = 2400;
// A stream of form feeds alone would otherwise fill the disk with blank pages.
constexpr std::size_t DEFAULT_MAX_PAGES = 100;

struct RenderOptions {
  std::vector<std::string> inputs;  // jobs sent to one printer, in order
  std::string prefix;
  int dpi = 0;  // 0: each page at the stream's own resolution
  bool dpiGiven = false;
  std::string pages;
  std::size_t maxPages = DEFAULT_MAX_PAGES;  // 0: no limit
};

// One page as a PNG; false with `error` set when it cannot be made.
bool EncodePage(const StreamPage& page, const Sheet& sheet, int dpi, PngBytes& png, std::string& error) {
  const int sheetDpi = page.summary.resolution;
  if (dpi == 0 || dpi == sheetDpi) return EncodeSheetPng(sheet, sheetDpi, png, error);
  const auto grey = ScaleToGrey(sheet, sheetDpi, dpi);
  if (!grey) {
    error = "page " + std::to_string(page.summary.number) + " at " + std::to_string(dpi) + " dpi is above the size limit";
    return false;
  }
  return EncodeGreyPng(grey->width, grey->height, grey->grey, dpi, png, error);
}

void Render(const RenderOptions& options) {
  if (options.dpiGiven && (options.dpi < MIN_DPI || options.dpi > MAX_DPI)) {
    throw CommandError("--dpi must be between " + std::to_string(MIN_DPI) + " and " + std::to_string(MAX_DPI));
  }
  std::error_code status;
  const std::filesystem::file_status prefix = std::filesystem::status(options.prefix, status);
  if (std::filesystem::exists(prefix) && !std::filesystem::is_regular_file(prefix) &&
      !std::filesystem::is_directory(prefix)) {
    throw CommandError(options.prefix + " is a device or FIFO; the pages are PNG files named PREFIX-1.png ...");
  }
  PageSelection selection;
  try {
    selection = PageSelection::Parse(options.pages);
  } catch (const ImportError& e) {
    throw CommandError(std::string("--pages: ") + e.what());
  }
  // Every file is read before any page is written, so that a file that
  // cannot be read leaves no pages behind.
  std::vector<std::vector<std::uint8_t>> files;
  for (const std::string& input : options.inputs) files.push_back(ReadInputFile(input));
  std::vector<std::string> written;
  std::string failure;
  bool limited = false;
  // The files are jobs that reach one printer in turn: the macros one stores
  // permanently stay for the next, and the pages are numbered on.
  MacroStore held;
  std::size_t pagesBefore = 0;
  std::size_t diagnostics = 0;
  for (std::size_t file = 0; file < files.size(); ++file) {
    const std::string& input = options.inputs[file];
    const std::vector<std::uint8_t>& bytes = files[file];
    StreamOptions decode;
    decode.keepPages = false;
    decode.keepRows = false;
    decode.macros = std::move(held);
    decode.firstPage = pagesBefore + 1;
    // Without a selection no page past the limit needs drawing; one more tells that there is one.
    if (options.maxPages > 0 && options.pages.empty()) decode.maxSheets = options.maxPages + 1 - written.size();
    decode.onSheet = [&](const StreamPage& page, const Sheet& sheet) {
      if (!failure.empty() || limited || !selection.Includes(page.summary.number)) return;
      if (options.maxPages > 0 && written.size() == options.maxPages) {
        limited = true;
        return;
      }
      const std::string path = options.prefix + "-" + std::to_string(page.summary.number) + ".png";
      std::string error;
      PngBytes png;
      if (!EncodePage(page, sheet, options.dpi, png, error)) {
        failure = "cannot write " + path + ": " + error;
        return;
      }
      try {
        WriteOutputFile(path, png);
      } catch (const CommandError& e) {
        failure = e.what();
        return;
      }
      written.push_back(path);
    };
    StreamJob job = DecodeStream(std::span(bytes.data(), bytes.size()), decode);
    if (!failure.empty()) {
      // Nothing half done is left: the pages written before the failure go too.
      for (const std::string& path : written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
      }
      throw CommandError(failure);
    }
    for (const StreamDiagnostic& diagnostic : job.diagnostics) {
      std::fprintf(stderr, "pxdrv: %s: %s\n", input.c_str(), FormatDiagnostic(diagnostic).c_str());
    }
    diagnostics += job.diagnostics.size();
    held = std::move(job.macros);
    pagesBefore += job.pagesRead;
    if (limited) break;
  }
  if (written.empty()) {
    const char* what = options.pages.empty() ? " prints no page" : " prints none of the pages chosen";
    throw CommandError((options.inputs.size() == 1 ? options.inputs.front() : std::string("the files")) + what, 1);
  }
  std::string list;
  for (const std::string& path : written) list += path + "\n";
  WriteStdout(list);
  if (limited) {
    throw CommandError(
        "stopped after " + std::to_string(options.maxPages) + " pages, the limit; --max-pages N sets it (0: none)", 1);
  }
  if (diagnostics != 0) {
    throw CommandError(std::to_string(diagnostics) + " diagnostics: the pages show what could be read", 1);
  }
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto options = std::make_shared<RenderOptions>();
  auto* render = app.add_subcommand("render", "Draw the sheets a printer data file prints, one PNG per page");
  render->add_option("input", options->inputs,
                     "the printer data files (.prn); several are jobs sent to one printer in turn")
      ->required();
  render->add_option("-o,--output", options->prefix, "PREFIX: pages are written as PREFIX-1.png, PREFIX-2.png ...")
      ->required();
  auto* dpi = render->add_option("--dpi", options->dpi, "resolution of the images (default: the stream's); others are grey");
  render->add_option("--pages", options->pages, "the pages to write, as 1-3,5,8- (default: all)");
  render->add_option("--max-pages", options->maxPages,
                     "at most N pages are written (default: " + std::to_string(DEFAULT_MAX_PAGES) + "; 0: no limit)");
  render->footer(
      "Several files are read as jobs that one printer receives in turn: macros a job stores permanently\n"
      "run in the later ones, and pages are numbered on from file to file.\n"
      "Diagnostics go to standard error and drawing goes on; the exit code is then 1. When a page cannot be\n"
      "written, the pages already written are removed and the exit code is 2. When the stream has more pages\n"
      "than --max-pages allows, the pages up to the limit are written and listed, standard error says so and\n"
      "the exit code is 1.");
  render->callback([options, dpi] {
    options->dpiGiven = dpi->count() > 0;
    Render(*options);
  });
});
