// DrvPrinterEvent and DrvUpgradePrinter through the library loaded by name:
// what installing and upgrading leave on the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/profile.h"
#include "pxwin/security.h"
#include "pxwin/spooler.h"
#include "services/model_forms.h"
#include "services/printer_events.h"
#include "services/watermark_files.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "ui/ui_library.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Asks for the size with no buffer first, then reads the value. A failed read gives an empty
// vector, so a value that does not exist makes the comparisons fail instead of stopping the test.
// The name is copied because the API takes a pointer to non-const text.
std::vector<BYTE> PrinterValue(HANDLE printer, const char16_t* name) {
  std::u16string key = name;
  DWORD type = 0;
  DWORD needed = 0;
  GetPrinterDataW(printer, key.data(), &type, nullptr, 0, &needed);
  std::vector<BYTE> value(needed);
  if (GetPrinterDataW(printer, key.data(), &type, value.data(), needed, &needed) != ERROR_SUCCESS) return {};
  return value;
}

// A copy of what the tests need from FORM_INFO_1W. The names there point into the buffer of the
// enumeration, which is gone once Forms returns.
struct Form {
  std::u16string name;
  DWORD flags;
};

std::vector<Form> Forms(HANDLE printer) {
  DWORD needed = 0;
  DWORD count = 0;
  // This call is expected to fail for lack of room; it is made for the byte count it leaves in
  // needed.
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
  std::vector<Form> forms;
  const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) forms.push_back({info[i].pName, info[i].Flags});
  return forms;
}

std::size_t CountNamed(const std::vector<Form>& forms, const std::u16string& name) {
  return std::count_if(forms.begin(), forms.end(), [&](const Form& f) { return f.name == name; });
}

class PrinterEvents : public testing::Test {
 protected:
  // Calls the exported entry point as the spooler would, with flags and parameter zero. The name
  // is copied since the function takes it as non-const text.
  BOOL Event(const TestPrinter& printer, INT event) {
    std::u16string name = printer.Name();
    return library_.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent")(name.data(), event, 0, 0);
  }
  BOOL Upgrade(const TestPrinter& printer) {
    std::u16string name = printer.Name();
    // The structure goes with level 1, passed in the call below; the null is the old driver's
    // directory.
    DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
    return library_.Export<PFN_DrvUpgradePrinter>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&info));
  }
  LoadedUiLibrary library_;
};

TEST_F(PrinterEvents, InitialisingTwiceAddsTheModelFormsOnce) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  const std::vector<Form> first = Forms(printer.Handle());
  EXPECT_EQ(CountNamed(first, u"User Defined"), 1u);
  // The mark is a DWORD read back as little-endian bytes. It is what keeps a second initialisation
  // from adding the forms again.
  EXPECT_EQ(PrinterValue(printer.Handle(), FORMS_REGISTERED_VALUE), (std::vector<BYTE>{2, 0, 0, 0}));
  // A form the user removed stays removed: the model's forms are added once per printer.
  std::u16string name = u"User Defined";
  ASSERT_TRUE(DeleteFormW(printer.Handle(), name.data()));
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  // One form fewer than after the first event: the deleted form did not come back, and the others
  // were not added twice.
  EXPECT_EQ(Forms(printer.Handle()).size(), first.size() - 1);
  // A client's refresh opens the printer without the right to change forms.
  ASSERT_TRUE(SetPrinterDword(printer.Handle(), FORMS_REGISTERED_VALUE, 0));
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_CACHE_REFRESH));
  EXPECT_EQ(Forms(printer.Handle()).size(), first.size() - 1);
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  // The refresh left both the forms and the cleared mark alone, so this initialisation adds the
  // forms again. The count returns to that of the first time: the one deleted form is back and
  // those still present are not doubled.
  EXPECT_EQ(Forms(printer.Handle()).size(), first.size());
}

TEST_F(PrinterEvents, InitialisingInstallsTheProcessorRecordAndLanguage) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  DWORD needed = 0;
  // The first call only fetches the size. PRINTER_INFO_2W is followed by its strings in the same
  // buffer, so the size of the structure would not be enough.
  GetPrinterW(printer.Handle(), 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer.Handle(), 2, info.data(), needed, &needed));
  EXPECT_EQ(Narrow(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrintProcessor), "CVMFP PRINT");
  const std::vector<BYTE> record = PrinterValue(printer.Handle(), u"PrinterData");
  ASSERT_EQ(record.size(), 108u);
  // The record opens with two little-endian words, version and size. Version 345 is stored as 89
  // and 1, since 89 + 256 = 345; the size 108 fits in the low byte.
  EXPECT_EQ(record[0] | record[1] << 8, 345);
  EXPECT_EQ(record[2], 108);
  // The model's status monitor is CMS2PX3A.EXE.
  WCHAR language[16] = {};
  // The section is the monitor's program name without its extension and with the third character
  // from the end changed, as LanguageRecordSection does it: CMS2PX3A becomes CMS2PZ3A. 1033 is the
  // Windows language id of US English.
  GetPrivateProfileStringW(u"CMS2PZ3A", u"SplLang", u"", language, 16, u"CVSPL7Q.INI");
  EXPECT_EQ(Narrow(language), "1033");
  // Other events, and printers that do not open, change nothing and still answer 1.
  EXPECT_TRUE(Event(printer, 1));
  std::u16string nobody = u"no such printer";
  // A printer that cannot be opened is no error for an event, whereas DrvUpgradePrinter answers
  // FALSE for the same name.
  EXPECT_TRUE(library_.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent")(nobody.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
}

TEST(LanguageRecordSectionTest, TheThirdCharacterFromTheEndBecomesALetter) {
  // The extension goes first, then the name is cut to 16 characters, then the letter is changed. A
  // digit picks a letter counted from A, so 0 gives A and 2 gives C, while the letters X and N
  // here become Z. In the long name the cut leaves A to P, whose third character from the end is
  // N. Names under three characters stay as they are.
  const struct {
    const char16_t* program;
    const char* section;
  } cases[] = {
      {u"ABC12DE.EXE", "ABC1CDE"}, {u"ABXYZ.EXE", "ABZYZ"}, {u"CMS2PX3A.EXE", "CMS2PZ3A"},
      {u"AB.EXE", "AB"},           {u"", ""},               {u"X0YZ", "XAYZ"},
      {u"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMZOP"},  // the first 16 characters only
  };
  for (const auto& c : cases) EXPECT_EQ(Narrow(LanguageRecordSection(c.program)), c.section) << c.section;
}

// A record of version 300 and 60 bytes becomes a 108-byte record of version
// 345 with its first 60 bytes and zero after them.
TEST_F(PrinterEvents, UpgradeBringsAnOldPrivateRecordUpToDate) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  std::vector<BYTE> old(60);
  // Each byte gets a different, non-zero value, so bytes that were moved, lost or cleared show up
  // in the comparisons below.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<BYTE>(0x40 + i);
  old[0] = 300 & 0xFF;
  old[1] = 300 >> 8;
  old[2] = 60;
  old[3] = 0;
  // The size is stored as a value of its own next to the record. The two must agree, and the
  // upgrade has to renew both.
  ASSERT_TRUE(SetPrinterDword(printer.Handle(), u"PrinterDataSize", 60));
  ASSERT_TRUE(SetPrinterBinary(printer.Handle(), u"PrinterData", old.data(), 60));
  EXPECT_TRUE(Upgrade(printer));
  const std::vector<BYTE> record = PrinterValue(printer.Handle(), u"PrinterData");
  ASSERT_EQ(record.size(), 108u);
  EXPECT_EQ(record[0] | record[1] << 8, 345);
  EXPECT_EQ(record[2] | record[3] << 8, 108);
  // The record is compared in pieces because the upgrade sets some bytes itself: 0 to 3 are
  // version and size, 20 to 23 the language index. Bytes 4 to 19 and 24 to 59 must be the old
  // ones, and 60 to 107 are new and zero.
  EXPECT_TRUE(std::equal(old.begin() + 4, old.begin() + 20, record.begin() + 4));
  EXPECT_EQ(std::vector<BYTE>(record.begin() + 20, record.begin() + 24), (std::vector<BYTE>{0, 0, 0, 0}))
      << "language index 0: the model's language is English";
  EXPECT_TRUE(std::equal(old.begin() + 24, old.end(), record.begin() + 24));
  EXPECT_TRUE(std::all_of(record.begin() + 60, record.end(), [](BYTE b) { return b == 0; }));
  EXPECT_EQ(PrinterValue(printer.Handle(), u"PrinterDataSize"), (std::vector<BYTE>{108, 0, 0, 0}));
}

// User forms that took the names of the model's forms are replaced by them.
TEST_F(PrinterEvents, UpgradeRenewsFormsTheUserTookOver) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  // The forms are registered first, so the upgrade is shown to renew them even on a printer where
  // a further initialisation would leave them alone.
  ASSERT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  std::u16string name = u"User Defined";
  ASSERT_TRUE(DeleteFormW(printer.Handle(), name.data()));
  // Form sizes are in thousandths of a millimetre, so this is a square of one millimetre under the
  // model form's name. Its FORM_USER flag is what tells it apart from the model's form.
  FORM_INFO_1W user{FORM_USER, name.data(), {1000, 1000}, {0, 0, 1000, 1000}};
  ASSERT_TRUE(AddFormW(printer.Handle(), 1, reinterpret_cast<LPBYTE>(&user)));
  EXPECT_TRUE(Upgrade(printer));
  const std::vector<Form> forms = Forms(printer.Handle());
  const auto renewed = std::find_if(forms.begin(), forms.end(), [&](const Form& f) { return f.name == name; });
  ASSERT_NE(renewed, forms.end());
  // The flag shows that the user's form was replaced and not merely kept beside its name.
  EXPECT_EQ(renewed->flags, FORM_PRINTER);
}

TEST_F(PrinterEvents, UpgradeRefusesWhatItCannotDo) {
  const auto upgrade = library_.Export<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  // Cleared so that an error code left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(upgrade(2, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::u16string nobody = u"no such printer";
  DRIVER_UPGRADE_INFO_1 info{nobody.data(), nullptr};
  EXPECT_FALSE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  // An old tray/form table whose walk does not end on its last word stays as it was.
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  // As 16-bit words this is T, zero, A, B: the text "T" with its end, then "AB" with no zero after
  // it. A walk from text to text runs into the end of the data there.
  const BYTE broken[] = {'T', 0, 0, 0, 'A', 0, 'B', 0};
  ASSERT_TRUE(SetPrinterDword(printer.Handle(), u"TrayFormSize", sizeof broken));
  ASSERT_TRUE(SetPrinterBinary(printer.Handle(), u"TrayFormTable", broken, sizeof broken));
  EXPECT_FALSE(Upgrade(printer));
  // The refusal must come before anything is written, so the stored bytes are compared with the
  // ones put in.
  EXPECT_EQ(PrinterValue(printer.Handle(), u"TrayFormTable"), std::vector<BYTE>(std::begin(broken), std::end(broken)));
}

}  // namespace

namespace {

// The tests create files with std::ofstream, which needs a path of the host, while the driver and
// the profile calls use the Windows path of the same file.
std::filesystem::path WindowsHostPath(const std::u16string& path) {
  char host[4096];
  EXPECT_TRUE(PxHostPathFromWindows(path.c_str(), host, sizeof host));
  return host;
}

// Tries a real write under the current account. When it succeeds, the [probe] section stays in the
// file.
bool Writes(const std::u16string& file) {
  return WritePrivateProfileStringW(u"probe", u"k", u"v", file.c_str()) != FALSE;
}

// The user's watermark file: its current watermark is forgotten when it
// lists none, and only its user (and the system and administrators) write
// it. The driver's shared file is written by administrators only.
TEST_F(PrinterEvents, WatermarkFilesAreResetAndGuarded) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const std::u16string user = UserWatermarkFile();
  ASSERT_FALSE(user.empty());
  EXPECT_NE(user.find(u"\\AppData\\"), std::u16string::npos) << "each user has a file of their own";
  const std::string section = Narrow(printer.Name());
  // The file has a section for this printer but no list of watermarks, so Current=3 refers to
  // nothing. The key Other is there to show that the reset takes out one key and not the section.
  std::ofstream(WindowsHostPath(user)) << "[" << section << "]\nCurrent=3\nOther=1\n";
  EXPECT_TRUE(Event(printer, PRINTER_EVENT_INITIALIZE));
  WCHAR value[8] = {};
  // With an empty default, a length of 0 means that the key is gone or empty; the length 1 in the
  // next check is the "1" of Other.
  EXPECT_EQ(GetPrivateProfileStringW(printer.Name().c_str(), u"Current", u"", value, 8, user.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileStringW(printer.Name().c_str(), u"Other", u"", value, 8, user.c_str()), 1u);

  // The event above ran under another account, so this shows that the access it left on the file
  // still lets the user write.
  ASSERT_TRUE(PxSetProcessAccount(PX_ACCOUNT_USER, nullptr));
  EXPECT_TRUE(Writes(user)) << "the user writes their own file";
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);

  const std::u16string shared = u"C:\\Windows\\shared-watermarks.ini";
  std::ofstream(WindowsHostPath(shared)) << "[a]\n";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The conversion allocates the descriptor, and the caller has to release it with LocalFree, here
  // after it has been applied to the file.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(SHARED_WATERMARK_ACCESS, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  ASSERT_TRUE(SetFileSecurityW(shared.c_str(), DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  // The administrator's write is checked first: it proves that the file can be written at all, so
  // the refusal below is due to the account.
  EXPECT_TRUE(Writes(shared));
  ASSERT_TRUE(PxSetProcessAccount(PX_ACCOUNT_USER, nullptr));
  EXPECT_FALSE(Writes(shared)) << "a user does not change the watermarks every user sees";
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  // In SDDL this entry allows (A) reading a file (FR) to interactive users (IU), so other people
  // at the machine can read a user's file without an entry here that lets them write it.
  EXPECT_NE(UserWatermarkAccess().find(u"(A;;FR;;;IU)"), std::u16string::npos);
}

}  // namespace

namespace {

TEST(WatermarkMerge, SharedWatermarksReachTheUsersFile) {
  const std::u16string user = u"C:\\Windows\\merge-user.ini";
  const std::u16string shared = u"C:\\Windows\\merge-shared.ini";
  // Draft is in both files, at index 1 here and 0 in the shared one, with different keys. Mine
  // exists only here and Confidential only there, so each way a watermark can meet the merge is
  // covered.
  std::ofstream(WindowsHostPath(user)) << "[:cvwatermark:]\n0=Mine\n1=Draft\n[Mine]\nStrings=mine\n[Draft]\nStrings=old\nSize=9\n";
  std::ofstream(WindowsHostPath(shared))
      << "[:cvwatermark:]\n0=Draft\n1=Confidential\n[Draft]\nStrings=DRAFT\nFont=Arial\n[Confidential]\nStrings=SECRET\n";
  MergeSharedWatermarks(user, shared);
  const auto value = [&](const char16_t* section, const char16_t* key) {
    WCHAR text[64] = {};
    GetPrivateProfileStringW(section, key, u"<none>", text, 64, user.c_str());
    return Narrow(text);
  };
  // Watermarks are matched by name, not by index. Mine and Draft keep their places 0 and 1, and
  // Confidential takes the next free index, 2. An entry at 3 would mean that Draft had been listed
  // twice.
  EXPECT_EQ(value(u":cvwatermark:", u"0"), "Mine");
  EXPECT_EQ(value(u":cvwatermark:", u"1"), "Draft");
  EXPECT_EQ(value(u":cvwatermark:", u"2"), "Confidential");
  EXPECT_EQ(value(u":cvwatermark:", u"3"), "<none>");
  EXPECT_EQ(value(u"Draft", u"Strings"), "DRAFT");
  // Size was in the user's section alone, so its absence shows that the sections are not mixed key
  // by key.
  EXPECT_EQ(value(u"Draft", u"Size"), "<none>") << "the shared section replaces the user's";
  EXPECT_EQ(value(u"Confidential", u"Strings"), "SECRET");
  EXPECT_EQ(value(u"Mine", u"Strings"), "mine");
  // Without a shared file nothing changes.
  MergeSharedWatermarks(user, u"C:\\Windows\\no-such-file.ini");
  EXPECT_EQ(value(u":cvwatermark:", u"3"), "<none>");
}

}  // namespace
