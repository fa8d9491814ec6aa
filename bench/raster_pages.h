// What the raster benchmarks share: a device with one band the size of the
// page, and timing a transfer of a whole page against a memcpy of it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/device.h"
#include "core/output.h"
#include "pxwin/surface.h"

// A 600 dpi device with one band of `height` rows; its writer drops what it
// would send unless a benchmark gives it a capture buffer.
struct BenchDevice {
  explicit BenchDevice(LONG height) : record(new DeviceRecord{}) {
    record->headSignature = record->tailSignature = DEVICE_SIGNATURE;
    record->pool = PoolCreate();
    record->settings.dm.dmPrintQuality = 600;
    record->bandCount = 1;
    record->bandSize = record->lastBandSize = height;
    record->pageExtent = height;
    ResetOutput(record);
  }
  ~BenchDevice() {
    PoolDestroy(record->pool);
    delete record;
  }
  BenchDevice(const BenchDevice&) = delete;
  BenchDevice& operator=(const BenchDevice&) = delete;
  DeviceRecord* record;
};

// Each iteration copies `page` into `band` and times `send()` alone; reports
// pages per second and the transfer's time as a multiple of the copy's.
template <typename Send>
void TimePageTransfers(benchmark::State& state, SURFOBJ* band, const std::vector<BYTE>& page, Send send) {
  using Clock = std::chrono::steady_clock;
  double transferSeconds = 0;
  double copySeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::memcpy(band->pvBits, page.data(), page.size());
    benchmark::ClobberMemory();
    const auto copied = Clock::now();
    send();
    benchmark::ClobberMemory();
    const auto sent = Clock::now();
    const double seconds = std::chrono::duration<double>(sent - copied).count();
    state.SetIterationTime(seconds);
    transferSeconds += seconds;
    copySeconds += std::chrono::duration<double>(copied - start).count();
  }
  state.counters["pages/s"] = static_cast<double>(state.iterations()) / transferSeconds;
  state.counters["x_memcpy"] = transferSeconds / copySeconds;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
