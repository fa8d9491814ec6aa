#include "printer_fixture.h"

#include <cctype>

#include "support/state.h"

std::string PrinterModelText(const std::string& nickName, const std::string& extra) {
  return "*PPD-Adobe: \"4.3\"\n*NickName: \"" + nickName + "\"\n" + extra +
         "*PrinterCaps: \"32768\"\n"
         "*DefaultPageSize: Letter\n"
         "*PageSize Letter: \"&l2A\"\n"
         "*DefaultResolution: 600dpi\n"
         "*Resolution 600dpi: \"\"\n";
}

void PrinterDataTest::Install(const std::string& modelText, const DEVMODEW* defaults) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : test) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  name_ = std::u16string(test.begin(), test.end());
  model_ = LoadModelText(modelText, test + ".PPD");
  ASSERT_NE(model_, nullptr);
  const std::u16string file = (TemporaryStateEnvironment::Directory() / (test + ".PPD")).u16string();
  ASSERT_TRUE(PxAddPrinter(name_.c_str(), u"Test Driver", file.c_str(), nullptr, nullptr, defaults))
      << GetLastError();
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, &access));
}

void PrinterDataTest::TearDown() {
  if (printer_ != nullptr) ClosePrinter(printer_);
  if (!name_.empty()) PxDeletePrinter(name_.c_str());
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
  DWORD status = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  std::vector<BYTE> bytes(needed);
  status = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, bytes.data(), needed, &needed);
  EXPECT_EQ(status, ERROR_SUCCESS);
  return bytes;
}

std::optional<DWORD> PrinterDataTest::Dword(const char16_t* name) {
  std::optional<std::vector<BYTE>> bytes = Value(name);
  if (!bytes || bytes->size() != 4) return std::nullopt;
  return DWORD{(*bytes)[0]} | DWORD{(*bytes)[1]} << 8 | DWORD{(*bytes)[2]} << 16 | DWORD{(*bytes)[3]} << 24;
}
