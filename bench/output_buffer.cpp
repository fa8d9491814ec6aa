// The device's writer on its way to the spooler: 1 MiB of print stream in
// pieces of the sizes the driver writes (short commands, rows of raster,
// whole raster blocks), in bytes per second, next to a memcpy of the same
// MiB on the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/device.h"
#include "core/output.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "pxwin/kernel.h"
#include "pxwin/spooler.h"

namespace {

constexpr std::size_t STREAM = 1 << 20;
// Jobs are restarted (untimed) this often, so that the spooled file stays small.
constexpr int ITERATIONS_PER_JOB = 32;

// A printer in a state directory of its own with a job open on it.
class Spool {
 public:
  Spool() {
    std::u16string name = printer_file_.Name();
    if (!OpenPrinterW(name.data(), &printer_, nullptr)) std::abort();
    output_ = (state_.Directory() / "job.prn").u16string();
    Start();
  }
  ~Spool() {
    AbortPrinter(printer_);
    ClosePrinter(printer_);
  }
  // A new job in place of the old one, whose bytes are dropped.
  void Restart() {
    AbortPrinter(printer_);
    Start();
  }
  HANDLE Printer() const { return printer_; }

 private:
  void Start() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"bench"), output_.data(), nullptr};
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)) == 0) std::abort();
  }
  TemporaryState state_;
  TemporaryPrinter printer_file_{(std::filesystem::path(PXDRV_SOURCE_DIR) / "models/BITTERN.PPD").u16string()};
  std::u16string output_;
  HANDLE printer_ = nullptr;
};

void WriteInPieces(benchmark::State& state) {
  const auto piece = static_cast<DWORD>(state.range(0));
  Spool spool;
  auto device = std::make_unique<DeviceRecord>();
  device->printer = spool.Printer();
  device->sending = 1;
  ResetOutput(device.get());
  const std::vector<BYTE> bytes(piece, 0x5A);
  const std::size_t pieces = STREAM / piece;
  int iterations = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < pieces; ++i) WriteBytes(device.get(), bytes.data(), piece);
    FlushOutput(device.get());
    if (++iterations % ITERATIONS_PER_JOB == 0) {
      state.PauseTiming();
      spool.Restart();
      state.ResumeTiming();
    }
  }
  if (device->stateFlags & STATE_WRITE_FAILED) state.SkipWithError("the spooler refused the stream");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pieces * piece));
}
BENCHMARK(WriteInPieces)->Arg(16)->Arg(640)->Arg(65536);

void MemcpyOfTheStream(benchmark::State& state) {
  const std::vector<BYTE> source(STREAM, 0x5A);
  std::vector<BYTE> target(STREAM);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), STREAM);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * STREAM);
}
BENCHMARK(MemcpyOfTheStream);

}  // namespace
