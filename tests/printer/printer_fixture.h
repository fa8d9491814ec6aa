// A printer for the printer-wide data tests: each test installs its own,
// named after it, from a model description text, and can read and change its
// printer data values directly.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "support/printer_job.h"
#include "support/test_model.h"

class PrinterDataTest : public InstalledPrinterTest {
 protected:
  // Installs the printer from `modelText` (with `defaults` as its default
  // settings record, when given) and loads its model.
  void Install(const std::string& modelText, const DEVMODEW* defaults = nullptr);

  void SetDword(const char16_t* name, DWORD value);
  void SetBytes(const char16_t* name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY);
  // A value's bytes, or none when it is missing.
  std::optional<std::vector<BYTE>> Value(const char16_t* name);
  std::optional<DWORD> Dword(const char16_t* name);

  ModelPtr model_;
};
