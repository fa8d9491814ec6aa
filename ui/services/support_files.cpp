#include "services/support_files.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "pxwin/kernel.h"
#include "pxwin/spooler.h"
#include "pxwin/version.h"
#include "services/library.h"
#include "services/sheet_state.h"
#include "services/spooler_info.h"

namespace {

constexpr char16_t TRANSLATIONS[] = u"\\VarFileInfo\\Translation";
constexpr UINT MAX_PATH_ROOM = 260;

std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return folder;
}

std::u16string Widened(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string SystemFolder() {
  WCHAR folder[MAX_PATH_ROOM] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH_ROOM);
  return WithSeparator(length < MAX_PATH_ROOM ? std::u16string(folder, length) : std::u16string());
}

std::u16string PrintProcessorFolder() {
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrintProcessorDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  return WithSeparator(folder ? std::u16string(folder.get()) : std::u16string());
}

// The support list's line of a file: its name and version or date; none
// when it has neither.
void AddLine(std::u16string& list, std::u16string_view folder, std::u16string_view name) {
  if (name.empty()) return;
  const std::u16string path = std::u16string(folder) + std::u16string(name);
  std::optional<std::u16string> text = ProductVersionText(path.c_str());
  if (!text) text = FileDateText(path.c_str());
  if (!text) return;
  list += std::u16string(name) + u"\t" + *text + u"\r\n";
}

// The status monitor's file, or the name with the third character from the
// end of its base name turned from a digit d into the letter A + d, as its
// other build is named.
void AddProgramLine(std::u16string& list, const std::u16string& folder, const std::u16string& name) {
  const std::size_t before = list.size();
  AddLine(list, folder, name);
  if (list.size() != before) return;
  const std::size_t dot = name.size() >= 4 ? name.size() - 4 : std::u16string::npos;
  if (dot == std::u16string::npos || name[dot] != u'.' || dot < 3) return;
  std::u16string other = name;
  char16_t& marker = other[dot - 3];
  if (marker < u'0' || marker > u'9') return;
  marker = static_cast<char16_t>(u'A' + (marker - u'0'));
  AddLine(list, folder, other);
}

std::u16string WithExtension(const std::u16string& name, std::u16string_view extension) {
  return name.size() >= 3 ? name.substr(0, name.size() - 3) + std::u16string(extension) : std::u16string();
}

}  // namespace

std::optional<std::u16string> ProductVersionText(LPCWSTR file) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &handle);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file, handle, size, block.data())) return std::nullopt;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), TRANSLATIONS, &value, &length) || length < 2 * sizeof(WORD)) return std::nullopt;
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  char key[64];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%08x\\ProductVersion",
                (unsigned{translation[0]} << 16) | translation[1]);
  if (!VerQueryValueW(block.data(), Widened(key).c_str(), &value, &length) || length == 0) return std::nullopt;
  std::u16string text(static_cast<const WCHAR*>(value), length);
  return text.substr(0, text.find(u'\0'));
}

std::optional<std::u16string> FileDateText(LPCWSTR file) {
  HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  FILETIME written{};
  FILETIME local{};
  SYSTEMTIME time{};
  const bool known = GetFileTime(handle, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
                     FileTimeToSystemTime(&local, &time);
  CloseHandle(handle);
  if (!known) return std::nullopt;
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%4d %02d:%02d:%02d", time.wMonth, time.wDay, time.wYear, time.wHour,
                time.wMinute, time.wSecond);
  return Widened(text);
}

bool FileExists(LPCWSTR file) {
  const DWORD attributes = GetFileAttributesW(file);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string BuildSupportFileList(const SheetState& state) {
  const std::u16string library = LibraryFolder();
  LocalBlock<DRIVER_INFO_2W> driver = FetchDriverInfo<DRIVER_INFO_2W>(state.printer, 2);
  const std::u16string modelFile = driver && driver->pDataFile != nullptr ? FileNamePart(driver->pDataFile) : u"";
  std::u16string list;
  AddLine(list, library, modelFile);
  for (const char16_t* name : {u"PXGRDRV8.DLL", u"PXUIDRV8.DLL", u"PXLMDRV8.DLL"}) AddLine(list, library, name);
  if (state.helpPath != nullptr) AddLine(list, library, FileNamePart(state.helpPath));
  const std::u16string monitor(state.settings.priv.statusMonitorProgram,
                               std::u16string_view(state.settings.priv.statusMonitorProgram,
                                                   std::size(state.settings.priv.statusMonitorProgram))
                                   .find(u'\0'));
  if (!monitor.empty()) {
    AddProgramLine(list, SystemFolder(), monitor);
    AddProgramLine(list, SystemFolder(), WithExtension(monitor, u"DLL"));
  }
  AddLine(list, PrintProcessorFolder(), u"CVPRPR4.DLL");
  AddLine(list, library, WithExtension(modelFile, u"INI"));
  for (const char16_t* name : {u"PXWMARKS.INI", u"CVQPSMON.EXE", u"ENQPSMON.CHM"}) AddLine(list, library, name);
  if (list.ends_with(u"\r\n")) list.resize(list.size() - 2);
  return list;
}
