// The print path of `pxdrv print` and of the CUPS filter: a document played
// through the graphics library on an open printer with a job's settings.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/printers.h"
#include "settings/private_settings.h"

struct PrintRequest {
  std::string input;               // the document
  std::filesystem::path output;    // the printer data file (absolute)
  std::string pages;               // a page range, empty for all
  std::optional<std::string> title;  // in place of the document's own title
  // Called before each sheet with its number (from 1) and the number of sheets.
  std::function<void(std::size_t sheet, std::size_t sheets)> sheetStarts;
  std::function<void(const std::string& warning)> warning;
  // Called once when the fronts of a manual duplex job are done.
  std::function<void(std::size_t fronts)> frontsDone;
};

struct PrintResult {
  std::size_t sheets = 0;         // the sheets the driver printed
  std::size_t printerCopies = 1;  // the copies the printer makes of each
};

// Prints the document: the device with the settings, the document imported
// for its pages, the sheets the print processor makes of them, the job.
// Throws ImportError, HostError or CommandError; the output file is then left
// as it was. `settings` is the job's own record: once the job has reached the
// printer it no longer holds a secure-print PIN, so that nothing which keeps
// the record afterwards keeps the PIN; a job that failed keeps it for the
// next try.
PrintResult PrintJob(const OpenedPrinter& printer, SettingsRecord& settings, const PrintRequest& request);
