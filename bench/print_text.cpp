// Text documents through the whole print path against Ghostscript, two
// processes on the same run: a page of text and a 100-page manual, at
// 600 dpi (ljet4 and pxlmono) and 1200 dpi (ljet4).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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

// Every document against every pairing; the manual once a run, it is long.
const bool REGISTERED = [] {
  struct Named {
    const char* name;
    const bench_versus::Pairing* pairing;
  };
  const Named pairings[] = {{"600dpi_ljet4", &bench_versus::AT_600_LJET4},
                            {"1200dpi_ljet4", &bench_versus::AT_1200_LJET4},
                            {"600dpi_pxlmono", &bench_versus::AT_600_PXLMONO}};
  for (const bool manual : {false, true}) {
    for (const Named& named : pairings) {
      const std::string name = std::string(manual ? "BM_TextManual/" : "BM_TextPage/") + named.name;
      const bench_versus::Pairing* pairing = named.pairing;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [manual, pairing](benchmark::State& state) {
                                     Documents& documents = Shared();
                                     bench_versus::Versus(state, manual ? documents.manual : documents.page,
                                                          manual ? MANUAL_PAGES : 1, *pairing,
                                                          documents.folder.Directory());
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(manual ? 1 : 5);
    }
  }
  return true;
}();

}  // namespace
