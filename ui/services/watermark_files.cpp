#include "services/watermark_files.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/shell.h"
#include "pxwin/spooler.h"
#include "services/decimal_text.h"
#include "services/printer_events.h"
#include "services/process_account.h"

namespace {

constexpr DWORD VALUE_ROOM = 8;
constexpr DWORD NAME_ROOM = 256;
// Room for the names of every section of a user's file.
constexpr DWORD SECTIONS_ROOM = 65536;

// The NUL-separated names of a section's keys, or of a file's sections (none);
// false when the list does not fit in `room` characters.
bool ProfileNames(const std::u16string& file, LPCWSTR section, DWORD room, std::vector<std::u16string>& names) {
  std::vector<WCHAR> list(room, u'\0');
  const DWORD length = GetPrivateProfileStringW(section, nullptr, u"", list.data(), room, file.c_str());
  names.clear();
  for (const WCHAR* name = list.data(); name < list.data() + length && *name != u'\0'; name += names.back().size() + 1) {
    names.emplace_back(name);
  }
  return length + 2 < room || length == 0;
}

void SetAccess(const std::u16string& file, const std::u16string& access) {
  if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(access.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return;
  }
  SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
}

}  // namespace

std::u16string WatermarkFolder() {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
  const std::u16string own = std::u16string(folder) + u"\\" + WATERMARK_FOLDER_NAME;
  if (GetFileAttributesW(own.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(own.c_str(), nullptr)) return {};
  return own;
}

std::u16string UserWatermarkFile() {
  const std::u16string folder = WatermarkFolder();
  return folder.empty() ? folder : folder + u"\\" + USER_WATERMARK_FILE;
}

std::vector<std::u16string> WatermarkNames(const std::u16string& file) {
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < MAX_WATERMARKS; ++i) {
    WCHAR name[NAME_ROOM] = {};
    if (GetPrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(i).c_str(), u"", name, NAME_ROOM, file.c_str()) ==
        0) {
      break;
    }
    names.emplace_back(name);
  }
  return names;
}

bool CopyWatermarkSection(const std::u16string& from, const std::u16string& to, const std::u16string& section) {
  std::vector<std::u16string> keys;
  if (!ProfileNames(from, section.c_str(), WATERMARK_SECTION_ROOM, keys)) return false;
  // Read all of it first: a section that does not fit is refused whole
  // rather than cut at some key.
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  std::size_t used = 1;
  for (const std::u16string& key : keys) {
    std::vector<WCHAR> value(WATERMARK_SECTION_ROOM, u'\0');
    const DWORD length =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value.data(), WATERMARK_SECTION_ROOM, from.c_str());
    used += key.size() + 1 + length + 1;
    if (used > WATERMARK_SECTION_ROOM) return false;
    entries.emplace_back(key, std::u16string(value.data(), length));
  }
  WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, to.c_str());
  bool written = true;
  for (const auto& [key, value] : entries) {
    written = WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), to.c_str()) && written;
  }
  return written;
}

std::u16string SharedWatermarkFile() {
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  if (!folder) return {};
  return std::u16string(folder.get()) + u"\\3\\" + SHARED_WATERMARK_FILE;
}

bool MergeSharedWatermarks(const std::u16string& userFile, const std::u16string& sharedFile) {
  if (userFile.empty() || sharedFile.empty() || GetFileAttributesW(sharedFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  std::vector<std::u16string> sections;
  ProfileNames(userFile, nullptr, SECTIONS_ROOM, sections);
  DWORD next = static_cast<DWORD>(WatermarkNames(userFile).size());
  bool whole = true;
  for (const std::u16string& name : WatermarkNames(sharedFile)) {
    const bool known = std::any_of(sections.begin(), sections.end(),
                                   [&](const std::u16string& section) { return SameTextIgnoringCase(section, name); });
    if (!CopyWatermarkSection(sharedFile, userFile, name)) {
      whole = false;
      continue;
    }
    if (!known) WritePrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(next++).c_str(), name.c_str(), userFile.c_str());
  }
  return whole;
}

void ResetWatermarkFiles(LPCWSTR printerName) {
  const std::u16string file = UserWatermarkFile();
  if (file.empty() || printerName == nullptr) return;
  MergeSharedWatermarks(file, SharedWatermarkFile());
  WCHAR first[VALUE_ROOM] = {};
  GetPrivateProfileStringW(WATERMARK_LIST_SECTION, u"0", u"", first, VALUE_ROOM, file.c_str());
  if (first[0] != u'\0') return;
  const std::u16string_view name(printerName);
  const std::size_t slash = name.find_last_of(u'\\');
  const std::u16string section(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
  if (section.empty()) return;
  // Deleting a key that is not there changes nothing; the file is then left alone.
  WCHAR current[VALUE_ROOM] = {};
  if (GetPrivateProfileStringW(section.c_str(), CURRENT_WATERMARK_KEY, u"", current, VALUE_ROOM, file.c_str()) == 0) {
    return;
  }
  WritePrivateProfileStringW(section.c_str(), CURRENT_WATERMARK_KEY, nullptr, file.c_str());
}

std::u16string UserWatermarkAccess() {
  std::u16string access = u"D:P(A;;FA;;;SY)(A;;FA;;;BA)";
  if (const std::u16string sid = ProcessAccountSid(); !sid.empty()) access += u"(A;;FA;;;" + sid + u")";
  return access + u"(A;;FR;;;IU)";
}

void ShareWatermarkFiles() {
  SetAccess(UserWatermarkFile(), UserWatermarkAccess());
  SetAccess(SharedWatermarkFile(), SHARED_WATERMARK_ACCESS);
}
