// The family's raster methods next to the standard transfer (methods 0, 2
// and 9): the same 600 dpi Letter pages (the 4800 x 6400 dots of the
// imageable area, one band), text-like and halftone-like, encoded with each
// transfer. Reported in pages per second, as a multiple of the time a memcpy
// of the page takes on the same run, and in bytes sent per page.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "job/capture.h"
#include "raster/band_start.h"
#include "raster/host_based.h"
#include "raster/method1028.h"
#include "raster/method1030.h"
#include "raster/method1200.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/transfer_standard.h"
#include "raster_pages.h"

namespace {

constexpr LONG WIDTH = 4800;
constexpr LONG HEIGHT = 6400;
// Room for the bytes of any page, so that capturing them never grows.
constexpr DWORD CAPTURE_SIZE = 16 << 20;

enum Content { TEXT, HALFTONE };

// The page as the engine draws it (a set bit white), `stride` bytes a row:
// lines of words, or grey cells of an ordered dither with noise.
std::vector<BYTE> MakePage(Content content, std::size_t stride) {
  std::vector<BYTE> page(stride * HEIGHT, 0xFF);
  std::mt19937 random(3);
  const std::size_t used = WIDTH / 8;
  if (content == TEXT) {
    for (LONG line = 200; line + 14 < HEIGHT - 200; line += 48 + static_cast<LONG>(random() % 8)) {
      for (std::size_t x = 30; x + 14 < used - 30;) {
        const std::size_t word = 2 + random() % 9;
        for (LONG y = line; y < line + 14; ++y) {
          for (std::size_t b = x; b < x + word; ++b) page[y * stride + b] = static_cast<BYTE>(random() | 0x24);
        }
        x += word + 1 + random() % 4;
      }
    }
  } else {
    const BYTE patterns[4] = {0x77, 0xDD, 0xBB, 0xEE};
    for (LONG y = 0; y < HEIGHT; ++y) {
      for (std::size_t b = 0; b < used; ++b) {
        const unsigned level = (static_cast<unsigned>(y / 16) * 5 + static_cast<unsigned>(b / 2) * 11) % 6;
        BYTE value = level == 0 ? 0xFF : static_cast<BYTE>(patterns[(y + level) % 4] & (level > 3 ? 0x55 : 0xFF));
        if (random() % 64 == 0) value ^= static_cast<BYTE>(1u << (random() % 8));
        page[y * stride + b] = value;
      }
    }
  }
  return page;
}

struct Method {
  void (*transfer)(DeviceRecord*, const SURFOBJ*);
  WORD printerCaps;
  bool hostBased;
};
const Method STANDARD_METHOD = {TransferBandStandard, CAPS_PJL, false};
const Method k1028 = {TransferBand1028, CAPS_PJL | CAPS_ADVANCED_RASTER, false};
const Method k1030 = {TransferBand1030, CAPS_PJL | CAPS_ADVANCED_RASTER, false};
const Method HOST_BASED_METHOD = {TransferBandHostBased, 0, true};
const Method k1027 = {TransferBand1200, CAPS_PJL, false};

// A device on Letter paper whose writer collects what it sends in a capture
// buffer, with one band the size of the page.
struct MethodDevice : BenchDevice {
  explicit MethodDevice(const Method& method) : BenchDevice(HEIGHT) {
    record->settings.priv.printerCaps = method.printerCaps;
    record->paperGeometry.paperWidth = 156672;
    record->paperGeometry.paperHeight = 202752;
    record->paperGeometry.imageableArea = {4608, 3072, 152064, 198144};
    record->pageCount = 1;
    record->captureBuffer = NewCaptureBuffer(record, CAPTURE_SIZE);
    record->captureOn = 1;
    record->sending = 1;
  }
};

void BM_EncodePage(benchmark::State& state, const Method& method, Content content) {
  HBITMAP bitmap = EngCreateBitmap({WIDTH, HEIGHT}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) {
    state.SkipWithError("no bitmap");
    return;
  }
  SURFOBJ* band = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const auto stride = static_cast<std::size_t>(band->lDelta);
  MethodDevice device(method);
  if (device.record->captureBuffer == nullptr || !MakeRasterWork(device.record, static_cast<DWORD>(stride), false)) {
    state.SkipWithError("no work area");
    return;
  }
  const std::vector<BYTE> page = MakePage(content, stride);
  TimePageTransfers(state, band, page, [&] {
    ResetCapture(device.record, false);
    device.record->pageRasterBytes = 0;
    if (!method.hostBased) StartBandRaster(device.record, *band);
    method.transfer(device.record, band);
    if (method.hostBased) FinishHostBasedPage(device.record);
  });
  state.counters["bytes/page"] = static_cast<double>(CapturedBytes(device.record->captureBuffer).size());
  EngUnlockSurface(band);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

#define METHOD_BENCHMARKS(name, method)                                                                        \
  BENCHMARK_CAPTURE(BM_EncodePage, name##_text, method, TEXT)->UseManualTime()->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_EncodePage, name##_halftone, method, HALFTONE)->UseManualTime()->Unit(benchmark::kMillisecond)
METHOD_BENCHMARKS(standard_0_2_9, STANDARD_METHOD);
METHOD_BENCHMARKS(method_1028, k1028);
METHOD_BENCHMARKS(method_1030, k1030);
METHOD_BENCHMARKS(host_based, HOST_BASED_METHOD);
METHOD_BENCHMARKS(method_1027, k1027);

}  // namespace
