// The tab stops of the Accessories page's tray list, read from a resource
// that a resource library of its own may bring: any bytes.
#include <cstdint>
#include <vector>

#include "sheets/accessories_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<BYTE> resource(data, data + size);
  const std::vector<INT> stops =
      TrayListTabStops(resource.empty() ? nullptr : resource.data(), static_cast<DWORD>(resource.size()));
  if (stops.empty() || stops.size() > 16) __builtin_trap();
  return 0;
}
