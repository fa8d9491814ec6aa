// Installed printers and jobs for tests: a printer for a model description
// file, as a test's own or in a fixture, and a job whose bytes go to a file of
// the test state directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "pxwin/spooler.h"

// How a test printer is installed and opened; each setter answers the setup,
// so that a test names only what it needs.
struct TestPrinterSetup {
  std::u16string name;                  // none: a name of its own
  std::u16string driver;                // none: the printer's name
  const char16_t* processor = nullptr;  // none: the spooler's default
  const DEVMODEW* defaults = nullptr;   // the printer's default settings record
  DWORD access = PRINTER_ALL_ACCESS;    // 0: opened without defaults

  TestPrinterSetup& Name(std::u16string value);
  TestPrinterSetup& Driver(std::u16string value);
  TestPrinterSetup& Processor(const char16_t* value);
  TestPrinterSetup& Defaults(const DEVMODEW* value);
  TestPrinterSetup& Access(DWORD value);
};

// A printer installed for `modelFile`, open with the setup's access, removed
// again at the end. A failure to install or open is reported through the test
// framework and leaves no handle.
class TestPrinter {
 public:
  explicit TestPrinter(const std::filesystem::path& modelFile, const TestPrinterSetup& setup = {});
  ~TestPrinter();
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;

  HANDLE Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }
  // A further handle with `access` (0: no defaults), which the caller closes;
  // none when the printer does not open.
  HANDLE Open(DWORD access = PRINTER_ALL_ACCESS) const;
  // Closes the handle before the end, for tests of what closing does.
  BOOL Close();

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// A test with a printer of its own, installed when the test asks, removed
// after it. name_ and printer_ stand for the printer's name and handle.
class InstalledPrinterTest : public testing::Test {
 protected:
  // Installs the printer; the test stops when it cannot be installed or opened.
  void InstallPrinter(const std::filesystem::path& modelFile, const TestPrinterSetup& setup);
  void TearDown() override;

  std::optional<TestPrinter> installed_;
  std::u16string name_;
  HANDLE printer_ = nullptr;
};

// A job started on a printer; Finish ends it and answers its bytes. A job not
// finished is cancelled.
class TestJob {
 public:
  explicit TestJob(HANDLE printer);
  ~TestJob();
  TestJob(const TestJob&) = delete;
  TestJob& operator=(const TestJob&) = delete;

  std::string Finish();
  // The spooler's id of the job (0 when it could not be started).
  DWORD Id() const { return id_; }

 private:
  HANDLE printer_;
  std::filesystem::path output_;
  DWORD id_ = 0;
  bool open_ = false;
};
