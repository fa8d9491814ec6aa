/*
 * Checks the spooler's list of paper forms and its list of print processors. The form tests read
 * the built-in forms by position, then add, look up and delete a form, with each refusal checked
 * by its error code. Forms belong to the spooler and not to one printer, so a form added through a
 * printer handle is looked up through a server handle. The added form is deleted at the end
 * through the printer handle, since the server handle lacks the right.
 */
#include <gtest/gtest.h>

#include <vector>

#include "printer_fixture.h"
#include "pxwin/spooler.h"

namespace {

// Asks for the size with no buffer, then fetches the records. The returned records are copies, but
// their pName pointers still lead into storage, so the caller must keep storage alive and
// unchanged while using them.
std::vector<FORM_INFO_1W> Forms(HANDLE printer, std::vector<BYTE>& storage) {
  DWORD needed = 0;
  DWORD count = 0;
  EXPECT_FALSE(EnumFormsW(printer, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  storage.resize(needed);
  EXPECT_TRUE(EnumFormsW(printer, 1, storage.data(), needed, &needed, &count));
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(storage.data());
  return std::vector<FORM_INFO_1W>(forms, forms + count);
}

// Sizes are in thousandths of a millimetre and the printable area covers the whole sheet. Only the
// name's pointer is kept, so the text must outlive the record.
FORM_INFO_1W Form(const char16_t* name, DWORD flags, LONG cx, LONG cy) {
  return FORM_INFO_1W{flags, const_cast<LPWSTR>(name), {cx, cy}, {0, 0, cx, cy}};
}

}  // namespace

TEST_F(PrinterTest, BuiltinFormsFollowThePaperNumbers) {
  std::vector<BYTE> storage;
  std::vector<FORM_INFO_1W> forms = Forms(printer_, storage);
  // Also keeps the lookups below in range; the highest paper number used is 37.
  ASSERT_GE(forms.size(), 47u);
  struct Expected {
    int paper;
    const char16_t* name;
    LONG cx;
    LONG cy;
  } const expected[] = {
      {1, u"Letter", 215900, 279400},   {5, u"Legal", 215900, 355600},    {7, u"Executive", 184150, 266700},
      {9, u"A4", 210000, 297000},       {11, u"A5", 148000, 210000},      {13, u"B5 (JIS)", 182000, 257000},
      {20, u"Envelope #10", 104775, 241300}, {27, u"Envelope DL", 110000, 220000},
      {37, u"Envelope Monarch", 98425, 190500},
  };
  for (const Expected& e : expected) {
    // Paper numbers start at 1 and the list at 0, so A4, paper 9, is at index 8.
    const FORM_INFO_1W& form = forms[e.paper - 1];
    EXPECT_EQ(std::u16string(form.pName), e.name);
    EXPECT_EQ(form.Flags, FORM_BUILTIN);
    EXPECT_EQ(form.Size.cx, e.cx);
    EXPECT_EQ(form.Size.cy, e.cy);
    // Letter is 8.5 inches wide, and 8.5 * 25.4 mm gives 215900.
    EXPECT_EQ(form.ImageableArea.right, e.cx);
    EXPECT_EQ(form.ImageableArea.bottom, e.cy);
  }
}

TEST_F(PrinterTest, AddedFormsAreSharedAndChecked) {
  FORM_INFO_1W form = Form(u"Test Postcard", FORM_PRINTER, 100000, 148000);
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  // Each case breaks one rule, so its error code points to that rule. In "area outside" the right
  // edge, 1001, is one unit past the width of 1000.
  struct Case {
    const char* what;
    FORM_INFO_1W form;
    DWORD level;
    DWORD error;
  } const cases[] = {
      {"same name, other case", Form(u"TEST POSTCARD", FORM_USER, 1000, 1000), 1, ERROR_FILE_EXISTS},
      {"built-in flag", Form(u"Mine", FORM_BUILTIN, 1000, 1000), 1, ERROR_INVALID_PARAMETER},
      {"empty size", Form(u"Mine", FORM_USER, 0, 1000), 1, ERROR_INVALID_FORM_SIZE},
      {"area outside", {FORM_USER, const_cast<LPWSTR>(u"Mine"), {1000, 1000}, {0, 0, 1001, 1000}}, 1,
       ERROR_INVALID_FORM_SIZE},
      {"empty name", Form(u"", FORM_USER, 1000, 1000), 1, ERROR_INVALID_PARAMETER},
      {"level 2", Form(u"Mine", FORM_USER, 1000, 1000), 2, ERROR_INVALID_LEVEL},
  };
  for (const Case& c : cases) {
    // AddFormW takes a pointer to writable data, while the case is const.
    FORM_INFO_1W copy = c.form;
    EXPECT_FALSE(AddFormW(printer_, c.level, reinterpret_cast<LPBYTE>(&copy))) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // Seen through the spooler's own handle too, after the built-in forms.
  HANDLE server = nullptr;
  // A null printer name opens the spooler itself.
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  std::vector<BYTE> storage;
  std::vector<FORM_INFO_1W> forms = Forms(server, storage);
  // The added form is still the last one, so none of the refused forms was appended after it.
  EXPECT_EQ(std::u16string(forms.back().pName), u"Test Postcard");
  EXPECT_EQ(forms.back().Flags, FORM_PRINTER);

  DWORD needed = 0;
  std::vector<BYTE> one(256);
  // Lookup ignores case, as does the duplicate check above.
  ASSERT_TRUE(GetFormW(server, const_cast<LPWSTR>(u"test postcard"), 1, one.data(), 256, &needed));
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(one.data())->Size.cy, 148000);
  EXPECT_FALSE(DeleteFormW(server, const_cast<LPWSTR>(u"Test Postcard"))) << "server handle without rights";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ClosePrinter(server);

  // A built-in form exists but may not be deleted, so the error differs from the one for an
  // unknown name further down.
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"A4")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Test Postcard")));
  // The second delete fails because the first removed the form.
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Test Postcard")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
}

TEST(PrintProcessors, WinprintIsInstalledAndNamesAreUnique) {
  // Needs a state where this name is not installed yet, since a repeat is refused.
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, const_cast<LPWSTR>(u"TESTPP.DLL"),
                                 const_cast<LPWSTR>(u"Test Processor")));
  // The name alone decides, without regard to case.
  EXPECT_FALSE(AddPrintProcessorW(nullptr, nullptr, const_cast<LPWSTR>(u"TESTPP.DLL"),
                                  const_cast<LPWSTR>(u"TEST PROCESSOR")));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  EXPECT_FALSE(AddPrintProcessorW(nullptr, const_cast<LPWSTR>(u"Windows NT x86"),
                                  const_cast<LPWSTR>(u"X.DLL"), const_cast<LPWSTR>(u"Other")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);

  std::vector<BYTE> buffer(2048);
  DWORD needed = 0;
  DWORD count = 0;
  ASSERT_TRUE(EnumPrintProcessorsW(nullptr, nullptr, 1, buffer.data(), 2048, &needed, &count));
  const auto* processors = reinterpret_cast<const PRINTPROCESSOR_INFO_1W*>(buffer.data());
  std::vector<std::u16string> names;
  // Copies each name out of the buffer that pName points into.
  for (DWORD i = 0; i < count; ++i) names.push_back(processors[i].pName);
  EXPECT_EQ(names.front(), u"winprint");
  // New processors go to the end, so neither refused call added one after it.
  EXPECT_EQ(names.back(), u"Test Processor");
}
