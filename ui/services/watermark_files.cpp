#include "services/watermark_files.h"

#include <memory>
#include <string_view>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "services/library.h"
#include "services/printer_events.h"
#include "services/process_account.h"

namespace {

constexpr char16_t WATERMARK_LIST_SECTION[] = u":cvwatermark:";
constexpr char16_t CURRENT_WATERMARK_KEY[] = u"Current";
constexpr DWORD VALUE_ROOM = 8;
constexpr UINT PATH_ROOM = 260;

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

void ResetWatermarkFiles(LPCWSTR printerName) {
  const std::u16string file = WindowsFolderFile(USER_WATERMARK_FILE);
  if (file.empty() || printerName == nullptr) return;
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
  SetAccess(WindowsFolderFile(USER_WATERMARK_FILE), UserWatermarkAccess());
  const std::u16string folder = LibraryFolder();
  if (!folder.empty()) SetAccess(folder + SHARED_WATERMARK_FILE, SHARED_WATERMARK_ACCESS);
}
