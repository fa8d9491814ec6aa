// Support information: the companions' versions and probes, the status
// monitor's ports and the About box's file list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "pxwin/atom.h"
#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/sheet_state.h"
#include "services/support_files.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "ui/ui_library.h"

namespace {

std::filesystem::path HostPath(const std::u16string& windowsPath) {
  char host[4096];
  EXPECT_TRUE(PxHostPathFromWindows(windowsPath.c_str(), host, sizeof host));
  return host;
}

// A file of the Windows file system, written whole, with a last write of
// `localTime` when one is given.
void WriteWindowsFile(const std::u16string& path, const std::string& text, const std::tm* localTime = nullptr) {
  const std::filesystem::path host = HostPath(path);
  std::filesystem::create_directories(host.parent_path());
  // The stream is a temporary and closes at the end of this statement; a write after utimensat
  // would move the file's time to now.
  std::ofstream(host, std::ios::binary) << text;
  if (localTime != nullptr) {
    std::tm copy = *localTime;
    // With -1 mktime works out for itself whether summer time applied on that day, so the file's
    // local time reads back as it was given. It may change its argument, hence the copy.
    copy.tm_isdst = -1;
    const timespec when[2] = {{std::mktime(&copy), 0}, {std::mktime(&copy), 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, host.c_str(), when, 0), 0);
  }
}

TEST(VersionAtLeastTest, ComparesMajorThenMinor) {
  // The parts are compared as whole numbers and not as decimals: 3.10 is newer than 3.1, since 10
  // exceeds 1, and 1.9 is older than 1.18. A higher major number settles it, as with 4, and text
  // without digits reads as 0.0.
  const struct {
    const char16_t* required;
    const char16_t* actual;
    bool expected;
  } cases[] = {
      {u"3.1", u"3.10", true}, {u"1.18", u"1.9", false}, {u"3.1", u"4", true},   {u"3.1", u"3.1", true},
      {u"3.1", u"3.0", false}, {u"3.1", u"2.99", false}, {u"1.18", u"", false},  {u"0.0", u"abc", true},
      // Only 15 characters count: the minor number is read as 0 here.
      {u"1.2", u"1.0000000000000009", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionAtLeast(c.required, c.actual), c.expected)
        << std::string(c.required, c.required + std::char_traits<char16_t>::length(c.required)) << " "
        << std::string(c.actual, c.actual + std::char_traits<char16_t>::length(c.actual));
  }
}

// Whole port names decide: a network port whose name merely contains COM,
// USB or FILE is one the remote setup tool can reach.
TEST(RemoteTool, PortKinds) {
  // COM needs a number after it; case and the final colon do not matter. An LPT port does not
  // count as local here.
  const struct {
    const char16_t* port;
    bool local;
  } cases[] = {
      {u"USB001", true},  {u"usb002", true},       {u"COM1:", true},        {u"COM12", true},
      {u"FILE:", true},   {u"file", true},         {u"IP_10.0.0.5", false}, {u"IP_COMPANY_USB", false},
      {u"PROFILE:", false}, {u"COM", false},       {u"COMx:", false},       {u"LPT1:", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLocalPortKind(c.port), c.local)
        << std::string(c.port, c.port + std::char_traits<char16_t>::length(c.port));
  }
  std::u16string model = SourcePath("models/BITTERN.PPD").u16string();
  // The two printers differ in name and port alone, so the port must decide the answer.
  ASSERT_TRUE(PxAddPrinter(u"remote tool usb", u"PX Driver", model.c_str(), u"USB001", nullptr, nullptr));
  ASSERT_TRUE(PxAddPrinter(u"remote tool ip", u"PX Driver", model.c_str(), u"IP_10.0.0.5", nullptr, nullptr));
  for (const auto& [name, usable] : {std::pair{u"remote tool usb", false}, std::pair{u"remote tool ip", true}}) {
    std::u16string copy = name;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(copy.data(), &printer, nullptr));
    EXPECT_EQ(IsRemoteToolUsable(printer), usable);
    ClosePrinter(printer);
    PxDeletePrinter(name);
  }
}

TEST(StatusMonitor, PortsAreMonitoredOnlyWhileItRuns) {
  // The monitor's file names ports in two ways: as values under PortConfig and as keys under Busy
  // Port. It is there from the start, so the first answer is false just because the atom is
  // missing.
  WriteWindowsFile(u"C:\\Windows\\wrenlet.ini",
                   "[PortConfig]\nPrinter1=IP_10.0.0.5\nPrinter2=IP_10.0.0.50\n[Busy Port]\nUSB003=1\n");
  EXPECT_FALSE(IsPortMonitored(u"IP_10.0.0.5"));
  // This atom is the sign that the status monitor runs; deleting it below turns the answer for a
  // port that is still listed back to false.
  const ATOM atom = GlobalAddAtomW(u"CvStsWndAtom");
  ASSERT_NE(atom, 0);
  EXPECT_TRUE(IsPortMonitored(u"IP_10.0.0.5"));
  EXPECT_TRUE(IsPortMonitored(u"ip_10.0.0.50"));
  EXPECT_TRUE(IsPortMonitored(u"USB003"));
  EXPECT_FALSE(IsPortMonitored(u"IP_10.0.0"));  // a part of a listed name is not that port
  EXPECT_FALSE(IsPortMonitored(u"FILE:"));
  GlobalDeleteAtom(atom);
  EXPECT_FALSE(IsPortMonitored(u"USB003"));
}

// Each probe answers true only when all it looks for is there.
TEST(Companions, InstalledProgramsAreFoundWhereTheRegistrySays) {
  EXPECT_FALSE(IsStatusMonitorInstalled());
  HKEY key = nullptr;
  // The companions are registered in the 32-bit view of the registry, which KEY_WOW64_32KEY
  // selects; a key in the 64-bit view is a different one.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wrenlet.exe", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string folder = u"C:\\Program Files (x86)\\Wrenlet";
  RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * 2));
  RegCloseKey(key);
  EXPECT_FALSE(IsStatusMonitorInstalled());
  // The registered path alone was not enough. An empty file is, so the probe looks for presence
  // and not for content.
  WriteWindowsFile(folder + u"\\cvstsw64.exe", "");
  EXPECT_TRUE(IsStatusMonitorInstalled());

  EXPECT_FALSE(IsRemoteToolInstalled());
  WriteWindowsFile(u"C:\\Windows\\SysWOW64\\CVXCTOOL.EXE", "");
  EXPECT_TRUE(IsRemoteToolInstalled());

  HMODULE resources = LoadLibraryW(u"px61res8.dll");
  ASSERT_NE(resources, nullptr);
  EXPECT_FALSE(IsWebUpdateInstalled(resources));
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\WebUpdate\\PXDRV8_BITTERN", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string common = u"C:\\Program Files (x86)\\Common Files";
  RegSetValueExW(key, u"CommonFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(common.c_str()),
                 static_cast<DWORD>((common.size() + 1) * 2));
  RegCloseKey(key);
  WriteWindowsFile(u"C:\\Windows\\SysWOW64\\cvwebup.exe", "");
  // Two of the three conditions hold by now, the model's key and cvwebup.exe; webupdate.exe in the
  // common folder is the third.
  EXPECT_FALSE(IsWebUpdateInstalled(resources));
  WriteWindowsFile(common + u"\\Installshield\\Webupdate\\webupdate.exe", "");
  EXPECT_TRUE(IsWebUpdateInstalled(resources));
  FreeLibrary(resources);
}

TEST(Companions, RegisteredVersionsAndThePath) {
  RegDeleteTreeW(HKEY_CURRENT_USER, COMPANION_KEY);
  // Before anything is registered, the programs' own files answer; here there are none.
  EXPECT_FALSE(IsCompanionAtLeast(QUICK_PRINT_SETUP_VERSION, u"3.1"));
  RegisterCompanions();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, COMPANION_KEY, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  char path[512] = {};
  DWORD type = 0;
  DWORD size = sizeof path;
  ASSERT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  const std::optional<std::u16string> folder = UserDataFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(std::string(path), std::string(folder->begin(), folder->end()));
  EXPECT_EQ(size, folder->size() + 1);  // with its terminator
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(*folder)));
  const std::u16string version = u"1.9";
  // Replaces the registered version so that the comparison has something to decide: 1.9 is below
  // 1.18 because 9 is less than 18, and above 1.8.
  ASSERT_EQ(RegSetValueExW(key, MAILBOX_MONITOR_VERSION, 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                           static_cast<DWORD>((version.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(IsCompanionAtLeast(MAILBOX_MONITOR_VERSION, u"1.18"));
  EXPECT_TRUE(IsCompanionAtLeast(MAILBOX_MONITOR_VERSION, u"1.8"));
  EXPECT_FALSE(IsCompanionAtLeast(REMOTE_TOOL_VERSION, u"1.0"));  // registered without a program
  // With true the path comes in quotes, so blanks in the folder do not split it on a command line.
  EXPECT_EQ(QuickPrintSetupFile(true), u"\"" + *folder + u"\\cvqpsmon.ini\"");
  EXPECT_EQ(PerUserFile(u"macros.ini"), *folder + u"\\macros.ini");
}

// A path that the ANSI code page cannot hold is stored in UTF-8, not as
// question marks.
TEST(Companions, PathBytesKeepEveryCharacter) {
  // The length is given because the bytes include the terminator, which would otherwise end the
  // string: 12 characters and one zero make 13. The accented letter of the next case fits the code
  // page as one byte, E9, while the omega takes two in UTF-8.
  EXPECT_EQ(CompanionPathBytes(u"C:\\Users\\ann"), std::string("C:\\Users\\ann\0", 13));
  EXPECT_EQ(CompanionPathBytes(u"C:\\Users\\Jos\u00e9"), std::string("C:\\Users\\Jos\xE9\0", 14));
  EXPECT_EQ(CompanionPathBytes(u"C:\\Users\\\u03a9"), std::string("C:\\Users\\\xCE\xA9\0", 12));
}

// The static copy of the library takes the loaded library's module as its
// own, so that its folder and resources are the shared library's.
class SupportFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DllMain(ui_.Module(), DLL_PROCESS_ATTACH, nullptr)); }
  void TearDown() override { DllMain(ui_.Module(), DLL_PROCESS_DETACH, nullptr); }
  LoadedUiLibrary ui_;
};

TEST_F(SupportFiles, VersionsOfOurModulesAndDatesOfOtherFiles) {
  std::tm march{};
  // Years count from 1900 and months from 0, so this is 14 March 2010.
  march.tm_year = 110;
  march.tm_mon = 2;
  march.tm_mday = 14;
  march.tm_hour = 10;
  march.tm_min = 5;
  // This is no module and has no version to read, so the list gives its date. The two files get
  // different days, which shows that each line has its own file's date.
  WriteWindowsFile(u"C:\\Windows\\System32\\spool\\prtprocs\\x64\\CVPRPR4.DLL", "not a module", &march);
  march.tm_mday = 15;
  WriteWindowsFile(u"C:\\Windows\\System32\\CMS2PX3A.DLL", "", &march);
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  SheetState* state = CreateSheetState(printer.Handle(), nullptr);
  ASSERT_NE(state, nullptr);
  // A module shows its version and the other files their last write in local time. The lines end
  // with a line break except the last, and their order is not that in which the files were
  // written.
  EXPECT_EQ(BuildSupportFileList(*state),
            u"PXUIDRV8.DLL\t8.00\r\nCMS2PX3A.DLL\t03/15/2010 10:05:00\r\nCVPRPR4.DLL\t03/14/2010 10:05:00");
  DestroySheetState(state);
}

TEST_F(SupportFiles, ProductVersionOfModules) {
  // Versions are found by full path and by bare module name; no version and no file both give an
  // empty optional.
  EXPECT_EQ(ProductVersionText((LibraryFolder() + u"PXUIDRV8.DLL").c_str()), u"8.00");
  EXPECT_EQ(ProductVersionText(u"px61res8.dll"), u"8.00");
  EXPECT_EQ(ProductVersionText(u"pxgrdrv8.dll"), std::nullopt);  // a module without a version resource
  EXPECT_EQ(ProductVersionText(u"C:\\Windows\\no-such-file.dll"), std::nullopt);
  EXPECT_EQ(FileDateText(u"C:\\Windows\\no-such-file.dll"), std::nullopt);
  // Strings come from the library's own table when the resource library is missing.
  EXPECT_EQ(StringModule(), ui_.Module());
}

}  // namespace
