// Page scripts on arbitrary bytes: the reader must take the script or refuse
// it with an ImportError, never crash, whatever the JSON holds. Files the
// script names are looked up in an empty folder (absolute paths reach real
// files, as a user's script would).
#include <cstdint>
#include <string_view>

#include "fuzz_workspace.h"
#include "host/page_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PageGeometry geometry;
  geometry.dpiX = geometry.dpiY = 300;
  geometry.paperWidth = 2550;
  geometry.paperHeight = 3300;
  geometry.printableLeft = geometry.printableTop = 50;
  geometry.printableWidth = 2450;
  geometry.printableHeight = 3200;
  try {
    ImportPageScript(std::string_view(reinterpret_cast<const char*>(data), size), FuzzWorkspace(), geometry, {});
  } catch (const ImportError&) {
  }
  return 0;
}
