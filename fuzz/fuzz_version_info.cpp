// The version block reader behind VerQueryValueW: any bytes as the block
// GetFileVersionInfoW would give, the values the support list asks for read
// back whole.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pxwin/version.h"

namespace {

// Every byte of an answered value, so that a value outside the block shows.
unsigned Touch(const void* value, UINT bytes) {
  unsigned sum = 0;
  const auto* first = static_cast<const std::uint8_t*>(value);
  for (UINT i = 0; i < bytes; ++i) sum += first[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // GetFileVersionInfoW hands out a block as long as the resource, whose
  // first word is its length: the block is never shorter than that.
  std::vector<std::uint8_t> block(std::max<std::size_t>(size, 0x10000), 0);
  std::copy_n(data, std::min<std::size_t>(size, block.size()), block.begin());
  static const char16_t* const PATHS[] = {
      u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\ProductVersion",
      u"\\StringFileInfo\\040904B0\\FileVersion", u"\\\\StringFileInfo\\\\", u"\\A\\B\\C\\D",
  };
  volatile unsigned sink = 0;
  for (const char16_t* path : PATHS) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length)) continue;
    const bool text = std::u16string_view(path).starts_with(u"\\StringFileInfo");
    sink = sink + Touch(value, text ? length * 2 : length);
  }
  return 0;
}
