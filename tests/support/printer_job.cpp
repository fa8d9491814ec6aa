/*
 * Installs printers and runs jobs on them, then reads back the bytes a job wrote. A TestPrinter's
 * handle is passed to a TestJob, which prints to its own file until Finish ends it. Setup failures
 * are reported as test failures, not thrown. The job must be destroyed before its printer, because
 * its destructor may still use the handle.
 */
#include "support/printer_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "support/state.h"

namespace {

// Shared by printers and jobs; being atomic, it gives distinct numbers across threads.
std::atomic<unsigned> g_serial{0};

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

TestPrinter::TestPrinter(const std::filesystem::path& modelFile)
    : name_(u"Test printer " + Ascii(std::to_string(g_serial++))) {
  const std::u16string model = modelFile.u16string();
  if (!PxAddPrinter(name_.c_str(), name_.c_str(), model.c_str(), nullptr, nullptr, nullptr)) {
    ADD_FAILURE() << "cannot install a printer for " << modelFile << ": error " << GetLastError();
    return;
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name_.data(), &handle_, &defaults)) ADD_FAILURE() << "cannot open the test printer";
}

TestPrinter::~TestPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
  PxDeletePrinter(name_.c_str());
}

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
  // Cleared first, so the destructor does not abort an ended job and a second Finish returns an
  // empty string.
  open_ = false;
  EXPECT_TRUE(EndDocPrinter(printer_));
  std::ifstream in(output_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
