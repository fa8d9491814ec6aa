/*
 * Installs printers through the spooler calls, opens them and runs jobs on them whose bytes land
 * in a file. The chained setters fill a TestPrinterSetup, which the TestPrinter constructor reads
 * once. A TestJob only borrows the printer's handle, so it has to end before that handle is
 * closed. Destructors undo what is still open: an unfinished job is aborted, the handle closed and
 * the printer deleted.
 */
#include "support/printer_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "support/state.h"

namespace {

// Numbers both the printers without a given name and the job files, so a generated name is not
// repeated within one process.
std::atomic<unsigned> g_serial{0};

// Widens byte by byte, which is right for ASCII only; here it gets decimal digits.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

TestPrinterSetup& TestPrinterSetup::Name(std::u16string value) {
  name = std::move(value);
  return *this;
}

TestPrinterSetup& TestPrinterSetup::Driver(std::u16string value) {
  driver = std::move(value);
  return *this;
}

TestPrinterSetup& TestPrinterSetup::Processor(const char16_t* value) {
  processor = value;
  return *this;
}

TestPrinterSetup& TestPrinterSetup::Defaults(const DEVMODEW* value) {
  defaults = value;
  return *this;
}

TestPrinterSetup& TestPrinterSetup::Access(DWORD value) {
  access = value;
  return *this;
}

TestPrinter::TestPrinter(const std::filesystem::path& modelFile, const TestPrinterSetup& setup)
    : name_(setup.name.empty() ? u"Test printer " + Ascii(std::to_string(g_serial++)) : setup.name) {
  const std::u16string model = modelFile.u16string();
  // Falls back to name_, not setup.name, so that a generated printer name serves as the driver
  // name too.
  const std::u16string& driver = setup.driver.empty() ? name_ : setup.driver;
  if (!PxAddPrinter(name_.c_str(), driver.c_str(), model.c_str(), nullptr, setup.processor, setup.defaults)) {
    ADD_FAILURE() << "cannot install a printer for " << modelFile << ": error " << GetLastError();
    return;
  }
  handle_ = Open(setup.access);
  if (handle_ == nullptr) ADD_FAILURE() << "cannot open the test printer";
}

TestPrinter::~TestPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
  PxDeletePrinter(name_.c_str());
}

HANDLE TestPrinter::Open(DWORD access) const {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE handle = nullptr;
  // OpenPrinterW takes a mutable name, hence the copy.
  std::u16string name = name_;
  if (!OpenPrinterW(name.data(), &handle, access == 0 ? nullptr : &defaults)) return nullptr;
  return handle;
}

BOOL TestPrinter::Close() {
  HANDLE handle = handle_;
  // Cleared first so that the destructor does not close the handle a second time.
  handle_ = nullptr;
  return ClosePrinter(handle);
}

void InstalledPrinterTest::InstallPrinter(const std::filesystem::path& modelFile, const TestPrinterSetup& setup) {
  // emplace destroys a printer installed earlier by the same test before it makes the new one.
  installed_.emplace(modelFile, setup);
  ASSERT_NE(installed_->Handle(), nullptr);
  name_ = installed_->Name();
  printer_ = installed_->Handle();
}

void InstalledPrinterTest::TearDown() { installed_.reset(); }

TestJob::TestJob(HANDLE printer)
    : printer_(printer),
      output_(TemporaryStateEnvironment::Directory() / ("job-" + std::to_string(g_serial++) + ".prn")) {
  std::u16string output = output_.u16string();
  DOC_INFO_1W info{const_cast<LPWSTR>(u"test document"), output.data(), nullptr};
  id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  open_ = id_ != 0;
  if (!open_) ADD_FAILURE() << "cannot start a job: error " << GetLastError();
}

TestJob::~TestJob() {
  if (open_) AbortPrinter(printer_);
}

std::string TestJob::Finish() {
  if (!open_) return {};
  // Cleared before the job is ended, so the destructor does not abort it even if ending fails; a
  // second Finish answers an empty string.
  open_ = false;
  EXPECT_TRUE(EndDocPrinter(printer_));
  return ReadWholeFile(output_);
}
