// The function list of the Device Options section.
#include "sheets/device_functions.h"

#include <algorithm>
#include <array>

#include "sheets/advanced_page.h"

namespace {

constexpr WORD LAST_LISTED_ID = 11;
constexpr LONG MOST_INI_FUNCTIONS = 9;
constexpr std::array<WORD, 10> STANDARD_LIST = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11};
constexpr WORD DENSITY = 9, SERVICE_DENSITY = 255;

// The service functions of each hidden bit, in the order they are revealed.
struct ServiceGroup {
  BYTE bit;
  std::vector<WORD> ids;
};
const std::array<ServiceGroup, 5>& ServiceGroups() {
  static const std::array<ServiceGroup, 5> groups = {{
      {0x01, {256, 257, 258}}, {0x02, {259}}, {0x04, {SERVICE_DENSITY}}, {0x08, {260}}, {0x10, {261}},
  }};
  return groups;
}

bool Holds(const std::vector<WORD>& list, WORD id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Adds `id` when it is one the list may hold and not there yet.
void Take(std::vector<WORD>* list, LONG id) {
  if (id < 0 || id > LAST_LISTED_ID) return;
  const WORD function = static_cast<WORD>(id);
  if (std::find(list->begin(), list->end(), function) == list->end()) list->push_back(function);
}

std::vector<WORD> ResourceList(const BYTE* resource, DWORD size) {
  std::vector<WORD> list;
  if (resource == nullptr || size < 2) return list;
  const auto word = [resource](DWORD at) { return static_cast<WORD>(resource[at] | resource[at + 1] << 8); };
  // The count is the resource's word; the ids it claims past the end are not there.
  const DWORD count = std::min<DWORD>(word(0), (size - 2) / 2);
  for (DWORD n = 0; n < count; ++n) Take(&list, word(2 + 2 * n));
  return list;
}

std::vector<WORD> IniList(LPCWSTR path) {
  std::vector<WORD> list;
  if (path == nullptr) return list;
  const LONG count = DialogDefaultsNumber(path, u"DEVICEDLG", u"NUM");
  if (count < 1 || count > MOST_INI_FUNCTIONS) return list;
  std::vector<LONG> ids;
  for (LONG n = 0; n < count; ++n) {
    const char16_t key[2] = {static_cast<char16_t>(u'0' + n), u'\0'};
    const LONG id = DialogDefaultsNumber(path, u"DEVICEDLG", key);
    if (id < 0) return list;  // a key missing: the file's list is not whole
    ids.push_back(id);
  }
  for (LONG id : ids) Take(&list, id);
  return list;
}

}  // namespace

std::vector<WORD> ReadFunctionList(const BYTE* resource, DWORD size, LPCWSTR dialogDefaults) {
  std::vector<WORD> list = IniList(dialogDefaults);
  if (list.empty()) list = ResourceList(resource, size);
  if (list.empty()) list.assign(STANDARD_LIST.begin(), STANDARD_LIST.end());
  return list;
}

std::vector<WORD> WithServiceFunctions(std::vector<WORD> list, BYTE hidden) {
  if (hidden & 0x4 && !Holds(list, DENSITY)) list.push_back(SERVICE_DENSITY);
  if (hidden & 0x8) list.push_back(260);
  if (hidden & 0x10) list.push_back(261);
  if (hidden & 0x1) list.insert(list.end(), {256, 257, 258});
  if (hidden & 0x2) list.push_back(259);
  return list;
}

std::vector<WORD> ToggleServiceFunctions(std::vector<WORD> list, BYTE before, BYTE after) {
  for (const ServiceGroup& group : ServiceGroups()) {
    const bool was = before & group.bit, is = after & group.bit;
    if (was == is) continue;
    for (WORD id : group.ids) {
      if (!is) {
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        continue;
      }
      // The model's own density adjustment stands for the service one.
      if (Holds(list, id) || (id == SERVICE_DENSITY && Holds(list, DENSITY))) continue;
      const auto smaller = std::find_if(list.rbegin(), list.rend(), [id](WORD other) { return other < id; });
      list.insert(smaller.base(), id);
    }
  }
  return list;
}
