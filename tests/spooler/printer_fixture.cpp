/*
 * Installs one printer per test from a small PPD that is written on first use, opens a full-access
 * handle on it for the test body, and closes and deletes both afterwards.
 */
#include "printer_fixture.h"

#include <fstream>

#include "support/state.h"

std::filesystem::path TestModelFile() {
  std::filesystem::path path = TemporaryStateEnvironment::Directory() / "TESTMODL.PPD";
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << "*PPD-Adobe: \"4.3\"\n*ModelName: \"Test Model\"\n";
  }
  return path;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void PrinterTest::SetUp() {
  name_ = Wide(testing::UnitTest::GetInstance()->current_test_info()->name());
  std::u16string model = Wide(TestModelFile().string());
  ASSERT_TRUE(PxAddPrinter(name_.c_str(), u"Test Driver", model.c_str(), nullptr, nullptr, nullptr))
      << GetLastError();
  printer_ = Open();
  ASSERT_NE(printer_, nullptr);
}

void PrinterTest::TearDown() {
  // TearDown runs even when SetUp stopped at a failed assertion, so the handle may still be null;
  // the delete's result is ignored because a test may have removed or renamed the printer.
  if (printer_ != nullptr) ClosePrinter(printer_);
  PxDeletePrinter(name_.c_str());
}

HANDLE PrinterTest::Open(DWORD access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name_.data(), &handle, access == 0 ? nullptr : &defaults)) return nullptr;
  return handle;
}
