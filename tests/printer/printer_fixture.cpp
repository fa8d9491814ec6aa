/*
 * Installs a printer named after the running test and gives the tests raw access to its data
 * values. Install comes first, since the other helpers use the handle printer_. The setters record
 * a test failure when the spooler refuses a value; the getters answer none for a missing one.
 */
#include "printer_fixture.h"

#include <cctype>

#include "support/state.h"

void PrinterDataTest::Install(const std::string& modelText, const DEVMODEW* defaults) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : test) {
    // The name also becomes a file name, so other characters are replaced. The cast matters
    // because isalnum is undefined for negative values.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  model_ = LoadModelText(modelText, test + ".PPD");
  ASSERT_NE(model_, nullptr);
  InstallPrinter(
      TemporaryStateEnvironment::Directory() / (test + ".PPD"),
      TestPrinterSetup().Name(std::u16string(test.begin(), test.end())).Driver(u"Test Driver").Defaults(defaults));
}

void PrinterDataTest::SetDword(const char16_t* name, DWORD value) {
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4),
            ERROR_SUCCESS);
}

void PrinterDataTest::SetBytes(const char16_t* name, const std::vector<BYTE>& bytes, DWORD type) {
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, const_cast<LPBYTE>(bytes.data()),
                            static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

std::optional<std::vector<BYTE>> PrinterDataTest::Value(const char16_t* name) {
  DWORD needed = 0;
  // A first call with an empty buffer learns the size needed; the second fetches the bytes.
  DWORD status = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  std::vector<BYTE> bytes(needed);
  status = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, bytes.data(), needed, &needed);
  EXPECT_EQ(status, ERROR_SUCCESS);
  return bytes;
}

std::optional<DWORD> PrinterDataTest::Dword(const char16_t* name) {
  std::optional<std::vector<BYTE>> bytes = Value(name);
  // Goes by length, not type, so four binary bytes count too.
  if (!bytes || bytes->size() != 4) return std::nullopt;
  return DWORD{(*bytes)[0]} | DWORD{(*bytes)[1]} << 8 | DWORD{(*bytes)[2]} << 16 | DWORD{(*bytes)[3]} << 24;
}
