/*
 * Writes a small model file into the state directory and installs a printer from it before each
 * test.
 */
#include "printer_fixture.h"

#include "support/state.h"

std::filesystem::path TestModelFile() {
  const std::string name = "TESTMODL.PPD";
  const std::filesystem::path path = TemporaryStateEnvironment::Directory() / name;
  // An existing file is reused, so tests sharing the directory install from the same model.
  if (std::filesystem::exists(path)) return path;
  return WriteStateFile(name, "*PPD-Adobe: \"4.3\"\n*ModelName: \"Test Model\"\n");
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void PrinterTest::SetUp() {
  InstallPrinter(TestModelFile(), TestPrinterSetup()
                                      .Name(Wide(testing::UnitTest::GetInstance()->current_test_info()->name()))
                                      .Driver(u"Test Driver"));
}
