// Hostile escape buffers through DrvEscape and DrvDrawEscape: any escape the
// library answers, with inputs and outputs of any size and content (held in
// blocks of exactly that size, so that a read or write past either end is
// caught), EPS data with any bounding box and destination, any model level.
// The escapes must answer without touching memory outside the buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/device.h"
#include "core/entry_points.h"
#include "core/escape_input.h"
#include "core/output.h"
#include "pxgrdrv/device_query.h"
#include "pxwin/engine_draw.h"
#include "vector/hpgl_state.h"

namespace {

constexpr ULONG ESCAPES[] = {QUERYESCSUPPORT,   SETCOPYCOUNT,      PASSTHROUGH,       GETTECHNOLOGY,
                             GETPRINTABLEAREA,  ESCAPE_PRIVATE_FD, ESCAPE_PRIVATE_FE, ESCAPE_HOLD_PAGES,
                             DEVICE_QUERY_ESCAPE, 4096};

struct Device {
  Device() {
    record.headSignature = record.tailSignature = DEVICE_SIGNATURE;
    record.pool = PoolCreate();
    record.plotScale = 1.0f;
    record.modelData = &model;
    record.settings.dm.dmPrintQuality = 600;
    record.paperGeometry.paperHeight = 202752;
    record.paperGeometry.imageableArea = {4608, 3072, 152064, 198144};
    ResetOutput(&record);
    ResetHpglState(&record);
  }
  ~Device() { PoolDestroy(record.pool); }
  ModelData model{};
  DeviceRecord record{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static Device* device = new Device;
  DeviceRecord& record = device->record;
  // No spooler stands behind the device: a failed write is forgotten, so that
  // every input gets as far as it can.
  record.stateFlags = data[0] & 1 ? STATE_PAGE_OPEN : 0;
  ResetOutput(&record);
  record.modelData->header.languageLevel = data[1] % 4;
  record.settings.priv.printerCaps = static_cast<WORD>(data[2] << 8 | data[3]);
  record.bandOriginX = static_cast<SHORT>(data[2] * 37);
  record.bandOriginY = static_cast<SHORT>(data[3] * 41);
  SURFOBJ surface{};
  surface.dhpdev = HandleOf(&record);
  const std::uint8_t choice = data[0] >> 1;
  const std::size_t outputSize = data[1] >> 2;  // 0 to 63 bytes
  std::vector<std::uint8_t> input(data + 4, data + size);
  // Exact blocks, so that the sanitizer sees any step past their ends.
  auto* in = input.empty() ? nullptr : static_cast<std::uint8_t*>(std::malloc(input.size()));
  if (in != nullptr) std::copy(input.begin(), input.end(), in);
  auto* out = outputSize == 0 ? nullptr : static_cast<std::uint8_t*>(std::malloc(outputSize));
  const auto inSize = static_cast<ULONG>(input.size());
  if (choice % 2 == 0) {
    const ULONG escape = ESCAPES[(choice / 2) % (sizeof ESCAPES / sizeof ESCAPES[0])];
    DrvEscape(&surface, escape, inSize, in, static_cast<ULONG>(outputSize), out);
  } else {
    CLIPOBJ* clip = EngCreateClip();
    if (clip == nullptr) std::abort();
    if (choice & 2) {
      const RECTL rect = {0, 0, 1 + data[2] * 16, 1 + data[3] * 16};
      PxSetClipRectangles(clip, &rect, 1);
    }
    DrvDrawEscape(&surface, choice & 4 ? QUERYESCSUPPORT : ENCAPSULATED_POSTSCRIPT, clip, nullptr, inSize, in);
    EngDeleteClip(clip);
  }
  std::free(in);
  std::free(out);
  return 0;
}
