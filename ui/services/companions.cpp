/*
 * Finds the programs that accompany the driver, records where their per-user files live, and
 * compares their versions. RegisterCompanions writes the data folder and the program versions
 * under the user's companion key, and IsCompanionAtLeast later reads those versions back, turning
 * to the program files when the key cannot be opened. The installation checks combine registry
 * values of the 32-bit view with tests that the files exist. Helpers return an empty optional for
 * whatever is missing, which the yes-or-no functions turn into false.
 */
#include "services/companions.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "pxwin/atom.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/registry.h"
#include "pxwin/shell.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/spooler_info.h"
#include "services/support_files.h"

namespace {

// Kept apart from the full folder because CreateDirectoryW makes one level at a time and needs the
// parent first.
constexpr char16_t USER_FOLDER_PARENT[] = u"\\PXDRV008";
constexpr char16_t USER_FOLDER[] = u"\\PXDRV008\\PrtDrv";
constexpr char16_t PATH_VALUE[] = u"Path";
constexpr std::size_t VERSION_TEXT_ROOM = 15;
constexpr DWORD VERSION_VALUE_ROOM = 16;
constexpr char16_t STATUS_MONITOR_KEY[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wrenlet.exe";
constexpr char16_t STATUS_MONITOR_PROGRAM[] = u"cvstsw64.exe";
constexpr char16_t STATUS_MONITOR_FILE[] = u"wrenlet.ini";
constexpr char16_t STATUS_MONITOR_ATOM[] = u"CvStsWndAtom";
constexpr char16_t REMOTE_TOOL_PROGRAM[] = u"CVXCTOOL.EXE";
constexpr char16_t QUICK_PRINT_SETUP_PROGRAM[] = u"CVQPSMON.EXE";
constexpr char16_t MAILBOX_MONITOR_PROGRAM[] = u"CVMBOX90.EXE";
constexpr char16_t WEB_UPDATE_KEY[] = u"Software\\WebUpdate\\";
constexpr char16_t WEB_UPDATE_LAUNCHER[] = u"cvwebup.exe";
constexpr char16_t WEB_UPDATE_PROGRAM[] = u"\\Installshield\\Webupdate\\webupdate.exe";
constexpr char16_t WINDOWS_VERSION_KEY[] = u"Software\\Microsoft\\Windows\\CurrentVersion";
constexpr UINT IDS_WEB_UPDATE_PRODUCT_KEY = 4232;

std::optional<std::u16string> ShellFolder(INT csidl) {
  WCHAR path[MAX_PATH] = {};
  // Only S_OK counts. S_FALSE, which reports a folder that does not exist, is treated as missing
  // too.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return std::nullopt;
  return std::u16string(path);
}

std::u16string WithSeparator(std::u16string folder) {
  // Empty text stays empty, so a folder that was not found does not turn into the root of a drive.
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return folder;
}

std::u16string Wow64Folder() { return WithSeparator(ShellFolder(CSIDL_SYSTEMX86).value_or(u"")); }

std::optional<std::u16string> UserFile(const char16_t* name, bool quoted) {
  std::optional<std::u16string> folder = UserDataFolder();
  if (!folder) return std::nullopt;
  const std::u16string path = *folder + u"\\" + name;
  // The quotes enclose the whole path, so a folder name with spaces stays one argument in a
  // command line.
  return quoted ? u"\"" + path + u"\"" : path;
}

// A text value of an open key; none when missing or not text.
std::optional<std::u16string> TextValue(HKEY key, const char16_t* name, DWORD room) {
  // One more character than the registry may fill. It stays zero and ends the text even when the
  // value was stored without a terminator.
  std::vector<WCHAR> text(room + 1, u'\0');
  DWORD type = 0;
  // The registry counts bytes, `room` counts characters. A longer value makes the query fail, so
  // it is reported as missing and not cut short.
  DWORD size = room * sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  return std::u16string(text.data());
}

std::optional<std::u16string> MachineValue32(const char16_t* keyName, const char16_t* valueName) {
  HKEY key = nullptr;
  // The 32-bit view is asked for explicitly, so a 64-bit process finds what 32-bit installers
  // wrote.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::u16string> value = TextValue(key, valueName, MAX_PATH);
  RegCloseKey(key);
  return value;
}

bool WritePath(HKEY key, const std::string& bytes) {
  return RegSetValueExW(key, PATH_VALUE, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

std::optional<std::string> StoredPath(HKEY key) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query gets the size and the second the bytes. If the value grows in between, the
  // second fails and the path counts as missing.
  if (RegQueryValueExW(key, PATH_VALUE, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::string bytes(size, '\0');
  if (RegQueryValueExW(key, PATH_VALUE, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Keeps just the bytes the second query delivered, so that RegisterCompanions can compare the
  // result byte for byte.
  bytes.resize(size);
  return bytes;
}

void RegisterVersion(HKEY key, const std::u16string& program, const char16_t* valueName) {
  std::optional<std::u16string> version = ProductVersionText(program.c_str());
  // A program that is not there leaves an earlier registered version as it was.
  if (!version) return;
  // The size is in bytes and includes the terminator: "6.10" has four characters and is written as
  // 10 bytes.
  RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(version->c_str()),
                 static_cast<DWORD>((version->size() + 1) * sizeof(WCHAR)));
}

// The major and minor numbers of a version text, read from its first 15 characters.
std::pair<long, long> VersionNumbers(std::u16string_view text) {
  text = text.substr(0, VERSION_TEXT_ROOM);
  long numbers[2] = {0, 0};
  std::size_t at = 0;
  // Reads digits up to a dot, twice at most: "6.10.3" gives 6 and 10, "7" gives 7 and 0, and text
  // without leading digits gives 0 and 0.
  for (long& number : numbers) {
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') number = number * 10 + (text[at++] - u'0');
    if (at < text.size() && text[at] == u'.') ++at;
    else break;
  }
  return {numbers[0], numbers[1]};
}

bool IsDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Raises only the letters a to z, whatever the locale; other characters pass unchanged.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return out;
}

// The profile list of `section` (null: its keys) of `file`, one entry each.
std::vector<std::u16string> ProfileKeys(const char16_t* section, const std::u16string& file) {
  std::vector<WCHAR> buffer(4096);
  for (;;) {
    // With a null key name the call returns the section's key names, each ended by a NUL, with one
    // more NUL after the last.
    const DWORD length = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), file.c_str());
    // A list that does not fit is cut and its length reported as the buffer size less 2: 4094 for
    // 4096, which fails this test and doubles the buffer. Growth ends at 1048576 characters, and a
    // list cut there still ends in two NULs.
    if (length + 2 < buffer.size() || buffer.size() >= (1u << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::u16string> keys;
  // Steps over each name and its NUL. The empty name after the last one ends the walk, and an
  // empty list ends it at once.
  for (const WCHAR* key = buffer.data(); *key != u'\0'; key += std::u16string_view(key).size() + 1) {
    keys.emplace_back(key);
  }
  return keys;
}

std::u16string ProfileValue(const char16_t* section, const std::u16string& key, const std::u16string& file) {
  WCHAR value[MAX_PATH] = {};
  GetPrivateProfileStringW(section, key.c_str(), u"", value, MAX_PATH, file.c_str());
  return value;
}

}  // namespace

std::string CompanionPathBytes(const std::u16string& path) {
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, &lossy);
  // A path the ANSI code page cannot express, or a failed conversion, is written as UTF-8 instead,
  // so no character is replaced by a substitute.
  const UINT codePage = lossy || size <= 0 ? CP_UTF8 : CP_ACP;
  // The length of -1 makes the count include the terminating NUL, so the returned bytes end with
  // one. The last argument must be null here, because UTF-8 conversion rejects a used-default
  // flag.
  const int needed = WideCharToMultiByte(codePage, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, path.c_str(), -1, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

std::optional<std::u16string> UserDataFolder() {
  std::optional<std::u16string> appData = ShellFolder(CSIDL_APPDATA);
  if (!appData) return std::nullopt;
  // Builds the path only; CreateUserDataFolder is what makes the folder exist.
  return *appData + USER_FOLDER;
}

bool CreateUserDataFolder() {
  std::optional<std::u16string> appData = ShellFolder(CSIDL_APPDATA);
  if (!appData) return false;
  // The results are ignored because creation also fails when the folder is already there. The
  // attribute check below decides.
  CreateDirectoryW((*appData + USER_FOLDER_PARENT).c_str(), nullptr);
  CreateDirectoryW((*appData + USER_FOLDER).c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW((*appData + USER_FOLDER).c_str());
  // The failure value has every bit set, the directory bit too, so it must be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::u16string> QuickPrintSetupFile(bool quoted) { return UserFile(u"cvqpsmon.ini", quoted); }
std::optional<std::u16string> MailboxFile(bool quoted) { return UserFile(u"cvmbox91.ini", quoted); }

std::u16string PerUserFile(std::u16string_view name) {
  std::optional<std::u16string> folder = UserDataFolder();
  // Without an application data folder the name is returned with no folder before it.
  return folder ? *folder + u"\\" + std::u16string(name) : std::u16string(name);
}

bool VersionAtLeast(std::u16string_view required, std::u16string_view actual) {
  const auto [requiredMajor, requiredMinor] = VersionNumbers(required);
  const auto [actualMajor, actualMinor] = VersionNumbers(actual);
  // The parts are compared as numbers, not as text: for a required 6.9, both 6.10 and 7.0 are
  // enough. Later parts of the version play no role.
  return actualMajor > requiredMajor || (actualMajor == requiredMajor && actualMinor >= requiredMinor);
}

void RegisterCompanions() {
  const std::u16string folder =
      ShellFolder(CSIDL_APPDATA).value_or(ShellFolder(CSIDL_WINDOWS).value_or(u"C:\\Windows")) + USER_FOLDER;
  const std::string pathBytes = CompanionPathBytes(folder);
  HKEY key = nullptr;
  // A missing key means the first run for this user: the folder and the key are created and the
  // path written. Past this chain `key` is open in every case that goes on.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, COMPANION_KEY, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) {
    CreateUserDataFolder();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, COMPANION_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    WritePath(key, pathBytes);
  } else if (std::optional<std::string> stored = StoredPath(key); !stored) {
    // The key exists but holds no path, so the value is added without touching the folder.
    WritePath(key, pathBytes);
  } else if (*stored != pathBytes) {
    // The recorded path differs, for instance after the profile moved, so the folder is made at
    // the new place before the value changes. An equal path needs no write.
    CreateUserDataFolder();
    WritePath(key, pathBytes);
  }
  const std::u16string libraryFolder = LibraryFolder();
  RegisterVersion(key, libraryFolder + QUICK_PRINT_SETUP_PROGRAM, QUICK_PRINT_SETUP_VERSION);
  RegisterVersion(key, libraryFolder + MAILBOX_MONITOR_PROGRAM, MAILBOX_MONITOR_VERSION);
  RegisterVersion(key, Wow64Folder() + REMOTE_TOOL_PROGRAM, REMOTE_TOOL_VERSION);
  RegCloseKey(key);
}

bool IsCompanionAtLeast(std::u16string_view name, std::u16string_view required) {
  const std::u16string valueName(name);
  HKEY key = nullptr;
  // Once the key opens, its value alone decides. A version missing there gives false, and the
  // program file is not consulted.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, COMPANION_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    std::optional<std::u16string> version = TextValue(key, valueName.c_str(), VERSION_VALUE_ROOM);
    RegCloseKey(key);
    return version && VersionAtLeast(required, *version);
  }
  std::optional<std::u16string> version;
  // Without the key, the version is read from the program file itself. A name that matches neither
  // of these two leaves it empty, and the answer is false.
  if (SameTextIgnoringCase(valueName, QUICK_PRINT_SETUP_VERSION)) {
    version = ProductVersionText((LibraryFolder() + QUICK_PRINT_SETUP_PROGRAM).c_str());
  } else if (SameTextIgnoringCase(valueName, REMOTE_TOOL_VERSION)) {
    version = ProductVersionText((Wow64Folder() + REMOTE_TOOL_PROGRAM).c_str());
  }
  return version && VersionAtLeast(required, *version);
}

bool IsStatusMonitorInstalled() {
  std::optional<std::u16string> folder = MachineValue32(STATUS_MONITOR_KEY, PATH_VALUE);
  // The registry entry alone is not enough, since it can outlast the program; the file must be in
  // the folder it names.
  return folder && FileExists((WithSeparator(*folder) + STATUS_MONITOR_PROGRAM).c_str());
}

bool IsRemoteToolInstalled() { return FileExists((Wow64Folder() + REMOTE_TOOL_PROGRAM).c_str()); }

bool IsLocalPortKind(std::u16string_view port) {
  const std::u16string name = Upper(port);
  if (name == u"FILE" || name == u"FILE:") return true;
  // A view into `name`, which must stay alive and unchanged while `rest` is in use.
  std::u16string_view rest(name);
  if (!rest.starts_with(u"COM") && !rest.starts_with(u"USB")) return false;
  rest.remove_prefix(3);
  // The colon is optional and a number is required: "USB001" and "com1:" match, while "COM:"
  // leaves nothing and "LPT1:" fails the prefix test.
  if (rest.ends_with(u':')) rest.remove_suffix(1);
  return IsDigits(rest);
}

bool IsRemoteToolUsable(HANDLE printer) {
  LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  // A server name marks a printer shared by another machine. The tool needs a printer managed here
  // and a port that is not a file, serial or USB port. Failing to fetch the information gives
  // false.
  return info && info->pServerName == nullptr && !IsLocalPortKind(TextOf(info->pPortName));
}

bool IsWebUpdateInstalled(HMODULE resourceModule) {
  WCHAR product[MAX_PATH] = {};
  // A key name from a resource module must stay one key below WebUpdate.
  if (LoadStringW(resourceModule, IDS_WEB_UPDATE_PRODUCT_KEY, product, MAX_PATH) <= 0 ||
      std::u16string_view(product).find(u'\\') != std::u16string_view::npos) {
    return false;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(WEB_UPDATE_KEY) + product).c_str(), 0,
                    KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    return false;
  }
  // The key's existence is all that is asked, so it is closed without reading a value. The
  // launcher and the update program must be found as well.
  RegCloseKey(key);
  if (!FileExists(WebUpdateLauncher().c_str())) return false;
  std::optional<std::u16string> common = MachineValue32(WINDOWS_VERSION_KEY, u"CommonFilesDir");
  return common && FileExists((*common + WEB_UPDATE_PROGRAM).c_str());
}

std::u16string WebUpdateFolder() { return Wow64Folder(); }

std::u16string WebUpdateLauncher() { return Wow64Folder() + WEB_UPDATE_LAUNCHER; }

bool IsPortMonitored(std::u16string_view port) {
  if (SameTextIgnoringCase(port, u"FILE:") || SameTextIgnoringCase(port, u"FILE")) return false;
  // Without the status monitor's atom it is not running, and its file says nothing.
  if (GlobalFindAtomW(STATUS_MONITOR_ATOM) == 0) return false;
  const std::u16string file = WithSeparator(ShellFolder(CSIDL_WINDOWS).value_or(u"C:\\Windows")) + STATUS_MONITOR_FILE;
  for (const std::u16string& key : ProfileKeys(u"PortConfig", file)) {
    // In this section the port is the value of an entry, so each key has to be looked up. In the
    // busy list below, the key name itself is the port.
    if (SameTextIgnoringCase(ProfileValue(u"PortConfig", key, file), port)) return true;
  }
  for (const std::u16string& key : ProfileKeys(u"Busy Port", file)) {
    if (SameTextIgnoringCase(key, port)) return true;
  }
  return false;
}
