/*
 * Checks the named values stored with a printer: setting, reading, listing and deleting them. Each
 * test runs on the fixture's printer handle, and some open a second handle without write rights to
 * show that it can read but not change. Sizes are in bytes throughout, also for UTF-16 names and
 * text, and include the closing NUL. Errors come back as return codes here, not through
 * GetLastError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "printer_fixture.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"

namespace {
// The API takes writable pointers even for names and data it only reads; W and B cast the const
// away for such calls.
LPWSTR W(const char16_t* text) { return const_cast<LPWSTR>(text); }
LPBYTE B(const void* data) { return static_cast<LPBYTE>(const_cast<void*>(data)); }
}  // namespace

TEST_F(PrinterTest, DataValuesKeepTheirTypeAndBytes) {
  const DWORD dword = 8192;
  // The zero bytes inside show that binary data is not cut off as text would be.
  const BYTE binary[] = {1, 0, 0, 0, 0xFF, 0x80};
  const char16_t text[] = u"Letter";
  struct Case {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  } const cases[] = {
      {u"FreeMem", REG_DWORD, &dword, sizeof dword},
      {u"PrinterHT", REG_BINARY, binary, sizeof binary},
      {u"CstPaper", REG_SZ, text, sizeof text},
      {u"Empty", REG_BINARY, nullptr, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetPrinterDataW(printer_, W(c.name), c.type, B(c.data), c.size), ERROR_SUCCESS);
  }
  // A separate loop, so every value is read after all have been written and a value that overwrote
  // another would show.
  for (const Case& c : cases) {
    DWORD type = 0;
    DWORD needed = 0;
    std::vector<BYTE> buffer(64, 0xEE);
    ASSERT_EQ(GetPrinterDataW(printer_, W(c.name), &type, buffer.data(), 64, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(needed, c.size);
    // The empty value has a null data pointer, which memcmp must not be given.
    if (c.size > 0) {
      EXPECT_EQ(std::memcmp(buffer.data(), c.data, c.size), 0);
    }
  }
  // Another handle, opened for printing only, reads the same values.
  HANDLE reader = Open(0);
  DWORD value = 0;
  DWORD needed = 0;
  // Value names ignore case: this finds "FreeMem".
  EXPECT_EQ(GetPrinterDataW(reader, W(u"freemem"), nullptr, B(&value), 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(value, 8192u);
  ClosePrinter(reader);
}

TEST_F(PrinterTest, DataReturnCodes) {
  const BYTE record[108] = {0x59, 0x01, 108};
  ASSERT_EQ(SetPrinterDataW(printer_, W(u"PrinterData"), REG_BINARY, B(record), sizeof record), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD needed = 0;
  BYTE small[16];
  // Even when the buffer is too small the call reports the type and the full size, so a caller can
  // allocate 108 bytes and ask again.
  EXPECT_EQ(GetPrinterDataW(printer_, W(u"PrinterData"), &type, small, sizeof small, &needed), ERROR_MORE_DATA);
  EXPECT_EQ(needed, 108u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(GetPrinterDataW(printer_, W(u"PrinterData"), &type, nullptr, 0, &needed), ERROR_MORE_DATA);
  EXPECT_EQ(GetPrinterDataW(printer_, W(u"Missing"), &type, small, sizeof small, &needed), ERROR_FILE_NOT_FOUND);

  const BYTE three[3] = {};
  // A REG_DWORD must have exactly 4 bytes, and 3 are given.
  EXPECT_EQ(SetPrinterDataW(printer_, W(u"Bad"), REG_DWORD, B(three), 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetPrinterDataW(printer_, W(u""), REG_BINARY, B(three), 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetPrinterDataW(reinterpret_cast<HANDLE>(0x99), W(u"X"), REG_BINARY, B(three), 3),
            ERROR_INVALID_HANDLE);

  // A handle without the right to change the printer is refused writes, as a
  // user without rights is on Windows (the driver probes this with "SAVE").
  HANDLE user = Open(0);
  const DWORD one = 1;
  EXPECT_EQ(SetPrinterDataW(user, W(u"SAVE"), REG_DWORD, B(&one), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeletePrinterDataW(user, W(u"PrinterData")), ERROR_ACCESS_DENIED);
  ClosePrinter(user);

  // Success here also shows that the refused delete above left the value in place.
  EXPECT_EQ(DeletePrinterDataW(printer_, W(u"PRINTERDATA")), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataW(printer_, W(u"PrinterData")), ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterTest, EnumPrinterDataWalksEveryValue) {
  const DWORD values[] = {1, 2, 3};
  const char16_t* names[] = {u"Tray2", u"ACC", u"RAM"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SetPrinterDataW(printer_, W(names[i]), REG_DWORD, B(&values[i]), 4), ERROR_SUCCESS);
  }
  DWORD nameSize = 0;
  DWORD dataSize = 0;
  // With both buffers sized zero, index 0 asks for the largest name and data sizes among all
  // values instead of the first value.
  ASSERT_EQ(EnumPrinterDataW(printer_, 0, nullptr, 0, &nameSize, nullptr, nullptr, 0, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(nameSize, 12u);  // "Tray2" with its NUL
  EXPECT_EQ(dataSize, 4u);
  std::vector<std::u16string> seen;
  // Any status but success or the end of the list stops the test, so the loop cannot run on after
  // an error.
  for (DWORD index = 0;; ++index) {
    char16_t name[32];
    DWORD type = 0;
    DWORD data = 0;
    DWORD status = EnumPrinterDataW(printer_, index, name, sizeof name, &nameSize, &type, B(&data), 4, &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    seen.push_back(name);
  }
  // The values come back sorted by name, not in the order Tray2, ACC, RAM in which they were set.
  // The exact match also means the printer starts with no values.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"ACC", u"RAM", u"Tray2"}));
  char16_t tiny[2];
  DWORD data = 0;
  EXPECT_EQ(EnumPrinterDataW(printer_, 0, tiny, sizeof tiny, &nameSize, nullptr, B(&data), 4, &dataSize),
            ERROR_MORE_DATA);
  // "ACC" with its NUL takes 4 * 2 bytes, while tiny holds 4.
  EXPECT_EQ(nameSize, 8u);
}
