// PNG and PNM decoding on arbitrary bytes: the decoder must give an image or
// refuse the bytes with an ImportError, never crash, and never allocate for
// pixels that the bytes cannot hold.
#include <cstdint>
#include <span>

#include "host/import_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    DecodeImage(std::span<const std::uint8_t>(data, size));
  } catch (const ImportError&) {
  }
  return 0;
}
