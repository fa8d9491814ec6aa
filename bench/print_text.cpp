// Text documents through the whole print path against Ghostscript, two
// processes on the same run: a page of text and a 100-page manual, at
// 600 dpi (ljet4 and pxlmono) and 1200 dpi (ljet4).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "host/temporary_state.h"
#include "text_documents.h"
#include "versus_ghostscript.h"

namespace {

constexpr std::size_t MANUAL_PAGES = 100;

// The documents, written once into a folder of their own.
struct Documents {
  TemporaryState folder;
  std::filesystem::path page = folder.Directory() / "text-page.pdf";
  std::filesystem::path manual = folder.Directory() / "text-manual.pdf";
  Documents() {
    bench_text::WriteTextPdf(page, 1);
    bench_text::WriteTextPdf(manual, MANUAL_PAGES);
  }
};

Documents& Shared() {
  static Documents documents;
  return documents;
}

void BM_TextPage(benchmark::State& state, const bench_versus::Pairing& pairing) {
  bench_versus::Versus(state, Shared().page, 1, pairing, Shared().folder.Directory());
}
void BM_TextManual(benchmark::State& state, const bench_versus::Pairing& pairing) {
  bench_versus::Versus(state, Shared().manual, MANUAL_PAGES, pairing, Shared().folder.Directory());
}

BENCHMARK_CAPTURE(BM_TextPage, 600dpi_ljet4, bench_versus::AT_600_LJET4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_TextPage, 1200dpi_ljet4, bench_versus::AT_1200_LJET4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_TextPage, 600dpi_pxlmono, bench_versus::AT_600_PXLMONO)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_TextManual, 600dpi_ljet4, bench_versus::AT_600_LJET4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_TextManual, 1200dpi_ljet4, bench_versus::AT_1200_LJET4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_TextManual, 600dpi_pxlmono, bench_versus::AT_600_PXLMONO)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
