// Printers for the spooler tests: each test installs its own, named after it,
// from a small model description written into the state directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pxwin/spooler.h"
#include "support/printer_job.h"

// The model description every test printer is installed from.
std::filesystem::path TestModelFile();

// A wide copy of ASCII or UTF-8 text.
std::u16string Wide(const std::string& text);

class PrinterTest : public InstalledPrinterTest {
 protected:
  void SetUp() override;
  // A handle on the test's printer with the given access (0: no defaults).
  HANDLE Open(DWORD access = PRINTER_ALL_ACCESS) const { return installed_->Open(access); }
};
