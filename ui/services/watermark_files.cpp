#include "services/watermark_files.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/spooler.h"
#include "services/decimal_text.h"
#include "services/printer_events.h"
#include "services/process_account.h"

namespace {

constexpr char16_t WATERMARK_LIST_SECTION[] = u":cvwatermark:";
constexpr char16_t CURRENT_WATERMARK_KEY[] = u"Current";
constexpr DWORD VALUE_ROOM = 8;
constexpr UINT PATH_ROOM = 260;
constexpr DWORD NAME_ROOM = 256;
constexpr DWORD SECTION_ROOM = 1024;
// The list ends at its first missing key; no list of watermarks is longer.
constexpr DWORD MAX_WATERMARKS = 1000;

// The names of a file's watermark list, in order.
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

// The NUL-separated names of a section's keys, or of a file's sections (none).
std::vector<std::u16string> ProfileNames(const std::u16string& file, LPCWSTR section) {
  std::vector<WCHAR> list(SECTION_ROOM, u'\0');
  GetPrivateProfileStringW(section, nullptr, u"", list.data(), SECTION_ROOM, file.c_str());
  std::vector<std::u16string> names;
  for (const WCHAR* name = list.data(); *name != u'\0' && name < list.data() + list.size();
       name += names.back().size() + 1) {
    names.emplace_back(name);
  }
  return names;
}

// Replaces the user's section by the shared one, at most SECTION_ROOM characters of it.
void CopySection(const std::u16string& from, const std::u16string& to, const std::u16string& section) {
  WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, to.c_str());
  std::size_t used = 0;
  for (const std::u16string& key : ProfileNames(from, section.c_str())) {
    WCHAR value[SECTION_ROOM] = {};
    const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value, SECTION_ROOM, from.c_str());
    used += key.size() + 1 + length + 1;
    if (used > SECTION_ROOM) break;
    WritePrivateProfileStringW(section.c_str(), key.c_str(), value, to.c_str());
  }
}

std::u16string WindowsFolderFile(std::u16string_view name) {
  WCHAR folder[PATH_ROOM] = {};
  const UINT length = GetWindowsDirectoryW(folder, PATH_ROOM);
  if (length == 0 || length >= PATH_ROOM) return {};
  return std::u16string(folder, length) + u"\\" + std::u16string(name);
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

std::u16string UserWatermarkFile() { return WindowsFolderFile(USER_WATERMARK_FILE); }

std::u16string SharedWatermarkFile() {
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  if (!folder) return {};
  return std::u16string(folder.get()) + u"\\3\\" + SHARED_WATERMARK_FILE;
}

void MergeSharedWatermarks(const std::u16string& userFile, const std::u16string& sharedFile) {
  if (userFile.empty() || sharedFile.empty() || GetFileAttributesW(sharedFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  const std::vector<std::u16string> sections = ProfileNames(userFile, nullptr);
  DWORD next = static_cast<DWORD>(WatermarkNames(userFile).size());
  for (const std::u16string& name : WatermarkNames(sharedFile)) {
    const bool known = std::any_of(sections.begin(), sections.end(),
                                   [&](const std::u16string& section) { return SameTextIgnoringCase(section, name); });
    if (!known) WritePrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(next++).c_str(), name.c_str(), userFile.c_str());
    CopySection(sharedFile, userFile, name);
  }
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
