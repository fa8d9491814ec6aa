/*
 * Checks how printers are installed, queried, changed, listed and removed through the spooler
 * calls, mostly by the error code or the record they answer. Queries follow the two-step pattern
 * of the Windows API: a first call without a buffer gives the size, a second fills a buffer of
 * that size. Helpers wrap these steps and return the raw bytes, which the tests then view as the
 * structure for the level they asked for. Pointers inside such a structure are used only while its
 * buffer is alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "printer_fixture.h"
#include "pxwin/devmode.h"
#include "pxwin/kernel.h"
#include "pxwin/spooler.h"
#include "support/state.h"

namespace {

// Returns the buffer itself, so the caller must keep it for as long as it reads the structure or
// its strings. The level must be one that GetPrinterW supports, as otherwise the first call gives
// a different error and the check fails.
std::vector<BYTE> Query(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed)) << GetLastError();
  return buffer;
}

std::vector<BYTE> DriverInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // The result of this sizing call is not checked; a wrong size shows up as a failure of the
  // second call.
  GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(GetPrinterDriverW(printer, nullptr, level, buffer.data(), needed, &needed)) << GetLastError();
  return buffer;
}

// A settings record: the public part and `extra` private bytes.
std::vector<BYTE> Record(WORD extra, BYTE fill) {
  // The fill byte first covers the whole record, then the header is copied over the front. Only
  // the private bytes keep the fill, so a test can tell whether they were stored.
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, fill);
  DEVMODEW header{};
  header.dmSpecVersion = DM_SPECVERSION;
  header.dmDriverVersion = 345;
  header.dmSize = sizeof(DEVMODEW);
  header.dmDriverExtra = extra;
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// Turns a path as the spooler reports it into one that the host's file functions can open.
std::string HostFile(const char16_t* windowsPath) {
  char host[4096];
  EXPECT_TRUE(PxHostPathFromWindows(windowsPath, host, sizeof host));
  return host;
}

}  // namespace

TEST_F(PrinterTest, InstallCopiesTheModelIntoTheDriverDirectory) {
  std::vector<BYTE> buffer = DriverInfo(printer_, 2);
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  EXPECT_EQ(info->cVersion, 3u);
  EXPECT_EQ(std::u16string(info->pName), u"Test Driver");
  // DriverInfo passes no environment, so this is the default one.
  EXPECT_EQ(std::u16string(info->pEnvironment), u"Windows x64");
  EXPECT_EQ(std::u16string(info->pDataFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TESTMODL.PPD");
  EXPECT_EQ(std::u16string(info->pDriverPath), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PXGRDRV8.DLL");
  EXPECT_EQ(std::u16string(info->pConfigFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PXUIDRV8.DLL");
  // The copy is compared by content, which also proves that the reported Windows path leads to a
  // real file.
  EXPECT_EQ(ReadWholeFile(HostFile(info->pDataFile)), ReadWholeFile(TestModelFile().string()));

  buffer = DriverInfo(printer_, 3);
  const auto* info3 = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(info3->pHelpFile, nullptr);
  // The list of dependent files is empty but present: the pointer can be read and its first
  // character is the terminator.
  EXPECT_EQ(info3->pDependentFiles[0], 0);
  EXPECT_EQ(std::u16string(info3->pDefaultDataType), u"RAW");

  DWORD needed = 0;
  BYTE small[8];
  // The buffer is also small, but the unsupported level is what gets reported.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 4, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_FALSE(GetPrinterDriverW(printer_, const_cast<LPWSTR>(u"Windows NT x86"), 2, small, 8, &needed));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(PrinterTest, Level2AnswersPackedInfoWithTheSizeNeeded) {
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The size has to exceed the structure, because the strings it points to are stored in the same
  // buffer.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  // One byte too few must fail and report the same size again, so the size is exact and not merely
  // an estimate that happens to be enough.
  EXPECT_FALSE(GetPrinterW(printer_, 2, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(again, needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &again));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const BYTE* end = buffer.data() + needed;
  // Each string must start after the fixed structure and before the end of the buffer. A pointer
  // to anywhere else would tie the answer to memory that the caller does not own.
  for (LPWSTR text : {info->pPrinterName, info->pPortName, info->pDriverName, info->pPrintProcessor}) {
    ASSERT_NE(text, nullptr);
    EXPECT_GE(reinterpret_cast<const BYTE*>(text), buffer.data() + sizeof(PRINTER_INFO_2W));
    EXPECT_LT(reinterpret_cast<const BYTE*>(text), end);
  }
  EXPECT_EQ(std::u16string(info->pPrinterName), name_);
  EXPECT_EQ(std::u16string(info->pPortName), u"FILE:");
  EXPECT_EQ(std::u16string(info->pPrintProcessor), u"winprint");
  EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
  EXPECT_EQ(info->pServerName, nullptr);
  EXPECT_EQ(info->pDevMode, nullptr);
  EXPECT_EQ(info->Attributes & PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_LOCAL);
}

TEST_F(PrinterTest, ErrorCodes) {
  DWORD needed = 0;
  HANDLE handle = nullptr;
  std::u16string model = Wide(TestModelFile().string());
  // A call that must fail, with the error code it must leave and a label for the failure message.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  };
  // The lambdas capture by reference, so they share needed, handle and model and must run before
  // this test returns. They do not run here but one by one in the loop below.
  const Case cases[] = {
      {"level 1", [&] { return GetPrinterW(printer_, 1, nullptr, 0, &needed); }, ERROR_INVALID_LEVEL},
      {"set level 3", [&] { return SetPrinterW(printer_, 3, reinterpret_cast<LPBYTE>(&needed), 0); },
       ERROR_INVALID_LEVEL},
      {"no such printer", [&] { return OpenPrinterW(const_cast<LPWSTR>(u"No Such Printer"), &handle, nullptr); },
       ERROR_INVALID_PRINTER_NAME},
      {"bad handle", [&] { return GetPrinterW(reinterpret_cast<HANDLE>(0x7777), 2, nullptr, 0, &needed); },
       ERROR_INVALID_HANDLE},
      {"closed handle",
       [&] {
         // The value was a valid handle until it was closed, unlike the made-up number in the case
         // before.
         HANDLE other = Open();
         ClosePrinter(other);
         return GetPrinterW(other, 2, nullptr, 0, &needed);
       },
       ERROR_INVALID_HANDLE},
      {"duplicate name, other case",
       [&] {
         std::u16string upper = name_;
         // Only ASCII letters change: 'e' (101) becomes 'E' (69). The name then differs from the
         // installed one by case alone and must still count as taken.
         for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
         return PxAddPrinter(upper.c_str(), u"Test Driver", model.c_str(), nullptr, nullptr, nullptr);
       },
       ERROR_PRINTER_ALREADY_EXISTS},
      {"backslash", [&] { return PxAddPrinter(u"a\\b", u"Test Driver", model.c_str(), nullptr, nullptr, nullptr); },
       ERROR_INVALID_PRINTER_NAME},
      {"comma", [&] { return PxAddPrinter(u"a,b", u"Test Driver", model.c_str(), nullptr, nullptr, nullptr); },
       ERROR_INVALID_PRINTER_NAME},
      {"empty", [&] { return PxAddPrinter(u"", u"Test Driver", model.c_str(), nullptr, nullptr, nullptr); },
       ERROR_INVALID_PRINTER_NAME},
      {"unknown processor", [&] { return PxAddPrinter(u"P1", u"Test Driver", model.c_str(), nullptr, u"Nope", nullptr); },
       ERROR_UNKNOWN_PRINTPROCESSOR},
      {"missing model",
       [&] { return PxAddPrinter(u"P2", u"Test Driver", u"/nonexistent/X.PPD", nullptr, nullptr, nullptr); },
       ERROR_FILE_NOT_FOUND},
      {"remove unknown", [&] { return PxDeletePrinter(u"No Such Printer"); }, ERROR_INVALID_PRINTER_NAME},
      {"change without administer",
       [&] {
         // Access 0 is enough to read the printer, as Query succeeds, but not to change it. The
         // record is written back unchanged, so the refusal depends on the handle's access and not
         // on the data.
         HANDLE user = Open(0);
         std::vector<BYTE> info = Query(user, 2);
         BOOL done = SetPrinterW(user, 2, info.data(), 0);
         // Saved before the handle is closed and put back afterwards, because ClosePrinter may set
         // the error code itself.
         DWORD error = GetLastError();
         ClosePrinter(user);
         SetLastError(error);
         return done;
       },
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    // Cleared first so that a code left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // The failed open in the table must not have written a handle.
  EXPECT_EQ(handle, nullptr);
  // P1 was refused only for its print processor, so its name and model were acceptable and a
  // half-made printer would be found here.
  HANDLE missing = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"P1"), &missing, nullptr)) << "a failed add leaves no printer";
}

TEST_F(PrinterTest, SetPrinterChangesPortProcessorAndName) {
  // The processor may already be installed when this runs, so that error is accepted as well.
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, const_cast<LPWSTR>(u"CVPRPR4.DLL"),
                                 const_cast<LPWSTR>(u"CVMFP PRINT")) ||
              GetLastError() == ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  std::vector<BYTE> buffer = Query(printer_, 2);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  std::u16string port = u"IP_10.0.0.5";
  // Written in lower case to show that processors are found without regard to case.
  std::u16string processor = u"cvmfp print";
  std::u16string renamed = name_ + u" (renamed)";
  // The pointers in the queried record are redirected to local strings, which must stay alive
  // until the last SetPrinterW call. All other fields go back as they were read.
  info->pPortName = port.data();
  info->pPrintProcessor = processor.data();
  info->pPrinterName = renamed.data();
  ASSERT_TRUE(SetPrinterW(printer_, 2, buffer.data(), 0)) << GetLastError();

  std::vector<BYTE> after = Query(printer_, 2);
  const auto* changed = reinterpret_cast<const PRINTER_INFO_2W*>(after.data());
  EXPECT_EQ(std::u16string(changed->pPortName), port);
  EXPECT_EQ(std::u16string(changed->pPrintProcessor), u"CVMFP PRINT") << "stored as installed";
  EXPECT_EQ(std::u16string(changed->pPrinterName), renamed);
  HANDLE byNewName = nullptr;
  EXPECT_TRUE(OpenPrinterW(renamed.data(), &byNewName, nullptr));
  ClosePrinter(byNewName);

  std::u16string unknown = u"Nope";
  // The record still carries the accepted port and name, so the processor is the only thing left
  // to refuse.
  info->pPrintProcessor = unknown.data();
  EXPECT_FALSE(SetPrinterW(printer_, 2, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
  // The printer now goes by its new name, so it is removed under that one.
  PxDeletePrinter(renamed.c_str());
}

TEST_F(PrinterTest, NamesWithControlCharactersAreRefusedToAddAndToRename) {
  std::u16string model = Wide(TestModelFile().string());
  // The names put characters 13, 10, 27, 9, 1, 31 and 127 at the start, middle or end, so a check
  // of the first character alone would not be enough.
  const std::u16string refused[] = {u"a\rb", u"a\nb", u"\x1b[2J", u"tab\there", u"\x01", u"end\x1f", u"del\x7f"};
  std::vector<BYTE> buffer = Query(printer_, 2);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  for (const std::u16string& name : refused) {
    SetLastError(0);
    EXPECT_FALSE(PxAddPrinter(name.c_str(), u"Test Driver", model.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // The structure takes a pointer to writable text, so each name is copied before it is used for
    // the rename.
    std::u16string renamed = name;
    info->pPrinterName = renamed.data();
    SetLastError(0);
    EXPECT_FALSE(SetPrinterW(printer_, 2, buffer.data(), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  }
  std::vector<BYTE> after = Query(printer_, 2);
  // After all the refused renames, the printer must still have its first name.
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(after.data())->pPrinterName), name_);
  // The printable ends of the range, space and tilde, stay allowed.
  EXPECT_TRUE(PxAddPrinter(u" ~", u"Test Driver", model.c_str(), nullptr, nullptr, nullptr)) << GetLastError();
  // This printer was added by the test and not by the fixture, so the test removes it.
  EXPECT_TRUE(PxDeletePrinter(u" ~"));
}

TEST_F(PrinterTest, Level8StoresTheDefaultRecordWhole) {
  std::vector<BYTE> record = Record(2628, 0x5A);
  PRINTER_INFO_8W info{reinterpret_cast<LPDEVMODEW>(record.data())};
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  // The record is set through level 8 but must be answered by level 2 too, as both show the same
  // default.
  for (DWORD level : {8u, 2u}) {
    std::vector<BYTE> buffer = Query(printer_, level);
    LPDEVMODEW stored = level == 8 ? reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode
                                   : reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    ASSERT_NE(stored, nullptr);
    // The record follows other data in the buffer, so its start has to be aligned to 8 bytes
    // before it is read as a structure.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stored) % 8, 0u);
    EXPECT_EQ(std::memcmp(stored, record.data(), record.size()), 0);
    // The public part is 220 bytes and the private part 2628, together 2848.
    EXPECT_EQ(stored->dmSize + stored->dmDriverExtra, 2848);
  }
  // A null record is valid and removes the stored default.
  info.pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(Query(printer_, 8).data())->pDevMode, nullptr);

  std::vector<BYTE> broken = Record(0, 0);
  // A dmSize of 10 is shorter than the public structure, so the record is refused even though its
  // memory is large enough.
  reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = 10;
  info.pDevMode = reinterpret_cast<LPDEVMODEW>(broken.data());
  EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PrinterTest, EnumPrintersListsInstalledPrinters) {
  for (DWORD level : {2u, 4u}) {
    DWORD needed = 0;
    DWORD count = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &count));
    bool found = false;
    // The structures stand one after another at the front of the buffer, so the index steps by the
    // size of the level's own structure.
    for (DWORD i = 0; i < count; ++i) {
      LPWSTR name = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())[i].pPrinterName
                               : reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName;
      // Other printers may be installed as well, so the test looks for its own name and expects no
      // particular count or order.
      found = found || std::u16string(name) == name_;
    }
    EXPECT_TRUE(found) << "level " << level;
  }
  // Nothing to answer needs no buffer.
  DWORD needed = 99;
  // Starting at 99 proves that the call sets both values to zero.
  DWORD count = 99;
  EXPECT_TRUE(EnumPrintersW(0, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(PrinterTest, RemovedPrinterAnswersDeletedThroughOpenHandles) {
  // printer_ stays open on purpose: the deletion must show through a handle opened before it.
  ASSERT_TRUE(PxDeletePrinter(name_.c_str()));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DELETED);
  HANDLE handle = nullptr;
  EXPECT_FALSE(OpenPrinterW(name_.data(), &handle, nullptr));
  // A printer of the same name installed later is another printer.
  std::u16string model = Wide(TestModelFile().string());
  ASSERT_TRUE(PxAddPrinter(name_.c_str(), u"Test Driver", model.c_str(), nullptr, nullptr, nullptr));
  // The old handle must not attach itself to the new printer through the shared name.
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DELETED);
}

TEST(PrinterSecurity, ImpersonationRoundTrip) {
  HANDLE token = RevertToPrinterSelf();
  ASSERT_NE(token, nullptr);
  EXPECT_TRUE(ImpersonatePrinterClient(token));
  // Only a token that was handed out is accepted; a made-up value is refused.
  EXPECT_FALSE(ImpersonatePrinterClient(reinterpret_cast<HANDLE>(0x10)));
}

TEST(DriverDirectories, AnswerTheWindowsFolders) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buffer.data(), needed, &needed));
  // This is the folder for the environment; the driver files in the install test lie one level
  // deeper, in "3", the same number as their cVersion.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())),
            u"C:\\Windows\\System32\\spool\\drivers\\x64");
  buffer.resize(512);
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, buffer.data(), 512, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())),
            u"C:\\Windows\\System32\\spool\\prtprocs\\x64");
  // The 512 bytes were enough for level 1, so the level alone causes this failure.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, buffer.data(), 512, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}
