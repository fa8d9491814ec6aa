// The library's resource table: its font resources, found by
// EngFindResource on the library's module handle.
#include "text/font_resources.h"

#include <array>

#include "core/driver.h"

namespace {

const std::array<PX_RESOURCE_ENTRY, FONT_RESOURCE_COUNT> ENTRIES = [] {
  std::array<PX_RESOURCE_ENTRY, FONT_RESOURCE_COUNT> entries{};
  for (DWORD id = 1; id <= FONT_RESOURCE_COUNT; ++id) {
    const FontResourceBytes& font = RESIDENT_FONT_RESOURCES[id - 1];
    entries[id - 1] = {static_cast<DWORD>(FONT_RESOURCE_TYPE), nullptr, id, nullptr, font.bytes, font.size};
  }
  return entries;
}();

}  // namespace

PXWIN_EXPORT_RESOURCES const PX_RESOURCE_TABLE PxModuleResources = {FONT_RESOURCE_COUNT, ENTRIES.data()};
