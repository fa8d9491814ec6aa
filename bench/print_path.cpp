// The whole printing path, a PDF page to the printer stream, at 600 dpi with
// the built-in default model: pages a second, next to a memcpy of the bytes
// the page becomes and, when Ghostscript is installed, next to the same page
// through Ghostscript's ljet4 device at the same resolution on the same run.
// Ghostscript is used here only, as a yardstick; without it that benchmark
// says so and is skipped.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/import_pdf.h"
#include "host/page_loop.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "memcpy_baseline.h"

namespace {

const std::filesystem::path EXAMPLE = std::filesystem::path(PXDRV_SOURCE_DIR) / "examples" / "example.pdf";
const std::filesystem::path MODEL_FILE = std::filesystem::path(PXDRV_SOURCE_DIR) / "models" / "BITTERN.PPD";

// A printer, its device at 600 dpi and the driver, made once for every benchmark.
struct Printing {
  TemporaryState state;
  TemporaryPrinter printer{MODEL_FILE.u16string()};
  OpenedPrinter opened{printer.Name()};
  GraphicsDriver driver;
  std::unique_ptr<EnabledDevice> device;
  std::filesystem::path output = state.Directory() / "page.prn";

  Printing() {
    device = std::make_unique<EnabledDevice>(driver, opened.Handle(), opened.Name().c_str(), nullptr);
  }
  // The example's first page printed; answers the stream's size.
  std::uintmax_t PrintPage() {
    const PageGeometry geometry = GeometryOf(device->GdiInfo());
    const Document document = ImportPdf(EXAMPLE, geometry, PageSelection::Parse("1"));
    PrintDocument(driver, *device, opened.Handle(), document, output.u16string(), {});
    return std::filesystem::file_size(output);
  }
};

Printing& Shared() {
  static Printing printing;
  return printing;
}

void BM_PdfPageToPrinterStream(benchmark::State& state) {
  Printing& printing = Shared();
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes = printing.PrintPage();
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PdfPageToPrinterStream)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheStream(benchmark::State& state) { MemcpyPages(state, static_cast<std::size_t>(Shared().PrintPage())); }
BENCHMARK(BM_MemcpyOfTheStream);

// Ghostscript's page through ljet4 at 600 dpi, a process each time; false when it failed.
bool GhostscriptPage(const std::filesystem::path& output) {
  const std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ljet4 -r600 -dFirstPage=1 -dLastPage=1 -sOutputFile='" +
                              output.string() + "' '" + EXAMPLE.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Both paths on the same run, one page each an iteration: the ratio is
// Ghostscript's time over ours (above 1: ours is faster).
void BM_VersusGhostscript(benchmark::State& state) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) {
    state.SkipWithError("Ghostscript (gs) is not installed; it is needed for this comparison only");
    return;
  }
  Printing& printing = Shared();
  const std::filesystem::path gsOutput = printing.state.Directory() / "gs.prn";
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    printing.PrintPage();
    const auto b = std::chrono::steady_clock::now();
    if (!GhostscriptPage(gsOutput)) {
      state.SkipWithError("Ghostscript failed on the example");
      return;
    }
    const auto c = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(b - a).count();
    theirs += std::chrono::duration<double>(c - b).count();
  }
  const double pages = static_cast<double>(state.iterations());
  state.counters["ours pages/s"] = pages / ours;
  state.counters["gs pages/s"] = pages / theirs;
  state.counters["gs time / ours"] = theirs / ours;
}
BENCHMARK(BM_VersusGhostscript)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
