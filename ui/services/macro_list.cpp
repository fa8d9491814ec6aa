#include "services/macro_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "services/companions.h"
#include "services/decimal_text.h"
#include "services/process_account.h"
#include "services/spooler_info.h"

namespace {

constexpr DWORD VALUE_ROOM = 256;
constexpr UINT PATH_ROOM = 260;
// Keys beyond this many could not all hold ids below 2^32; a longer list is damaged.
constexpr DWORD MAX_ID_KEYS = 4096;

std::u16string KeyName(std::u16string_view prefix, DWORD number) { return std::u16string(prefix) + Decimal(number); }

// The ids of one value: decimal numbers separated by commas, up to any other character.
void ReadIds(const WCHAR* value, std::vector<DWORD>& ids) {
  ULONGLONG id = 0;
  bool digits = false;
  for (const WCHAR* c = value;; ++c) {
    if (*c >= u'0' && *c <= u'9' && id <= 0xFFFFFFFFu) {
      id = id * 10 + static_cast<DWORD>(*c - u'0');
      digits = true;
      continue;
    }
    if (digits && id <= 0xFFFFFFFFu) ids.push_back(static_cast<DWORD>(id));
    if (*c != u',') return;
    id = 0;
    digits = false;
  }
}

void WriteIds(const std::u16string& file, const std::vector<DWORD>& ids) {
  for (std::size_t first = 0, key = 0; first < ids.size(); first += MACRO_IDS_PER_KEY, ++key) {
    std::u16string value;
    for (std::size_t i = first; i < std::min(ids.size(), first + MACRO_IDS_PER_KEY); ++i) {
      if (!value.empty()) value += u",";
      value += Decimal(ids[i]);
    }
    WritePrivateProfileStringW(MACRO_LIST_SECTION, KeyName(u"IDLIST", static_cast<DWORD>(key)).c_str(),
                               value.c_str(), file.c_str());
  }
}

// The path with "." and ".." resolved and "/" as "\\", so that folders are
// compared by what the path names, not how it is spelled.
std::u16string PlainPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'\\' && path[i] != u'/') {
      part += path[i];
      continue;
    }
    if (part == u"..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (part != u"." && !(part.empty() && !parts.empty())) {
      parts.push_back(part);
    }
    part.clear();
  }
  std::u16string plain;
  for (std::size_t i = 0; i < parts.size(); ++i) plain += (i == 0 ? u"" : u"\\") + parts[i];
  return plain;
}

}  // namespace

std::vector<DWORD> ListedMacroIds(const std::u16string& file) {
  std::vector<DWORD> ids;
  for (DWORD key = 0; key < MAX_ID_KEYS; ++key) {
    WCHAR value[VALUE_ROOM] = {};
    if (GetPrivateProfileStringW(MACRO_LIST_SECTION, KeyName(u"IDLIST", key).c_str(), u"", value, VALUE_ROOM,
                                 file.c_str()) == 0) {
      break;
    }
    ReadIds(value, ids);
  }
  return ids;
}

bool IsUserProfilePath(const std::u16string& given) {
  const std::u16string path = PlainPath(given);
  WCHAR folder[PATH_ROOM] = {};
  const UINT length = GetSystemDirectoryW(folder, PATH_ROOM);
  if (length > 0 && length < PATH_ROOM) {
    std::u16string system(folder, length);
    while (!system.empty() && system.back() == u'\\') system.pop_back();
    // Inside the folder means the folder's whole name and then a separator.
    const bool inside = path.size() > system.size() && SameTextIgnoringCase(path.substr(0, system.size()), system) &&
                        path[system.size()] == u'\\';
    if (inside || SameTextIgnoringCase(path, system)) return false;
  }
  return !RunsAsLocalSystem();
}

void AddMacroToList(const MacroListEntry& entry) {
  const std::u16string file = PerUserFile(entry.fileName);
  if (entry.fileName.empty() || !IsUserProfilePath(file)) return;
  std::vector<DWORD> ids = ListedMacroIds(file);
  if (std::find(ids.begin(), ids.end(), entry.macroId) == ids.end()) {
    ids.push_back(entry.macroId);
    // Sorted through pointers: the iterators' comparison would leave the
    // library as an export of its own in unoptimised builds.
    std::sort(ids.data(), ids.data() + ids.size());
    WriteIds(file, ids);
  }
  const std::u16string id = Decimal(entry.macroId);
  WritePrivateProfileStringW(MACRO_CONFIG_SECTION, id.c_str(), entry.macroName.c_str(), file.c_str());
  if (entry.keepItem) WritePrivateProfileStringW(MACRO_CONFIG_SECTION, (u"B" + id).c_str(), nullptr, file.c_str());
}
