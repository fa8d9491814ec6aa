// Bytes a page of TrueType text as soft fonts: the first page of the
// download fixture (tests/fixtures/text/download_truetype.pdf) at 600 dpi
// on GANNET, sent as outlines, as bitmaps and drawn into the bands (the
// raster route), and, when Ghostscript is installed, as its PCL XL driver
// (pxlmono) prints the same page. Reports bytes a page and pages a second,
// next to a memcpy of the raster route's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/import.h"
#include "host/temporary_state.h"
#include "memcpy_baseline.h"
#include "print_route.h"
#include "settings/private_settings.h"

namespace {

const std::filesystem::path SOURCE = PXDRV_SOURCE_DIR;
const std::filesystem::path DOCUMENT = SOURCE / "tests" / "fixtures" / "text" / "download_truetype.pdf";

enum RouteKind { RASTER, OUTLINES, BITMAPS };

struct Route : PrintRoute {
  Route(const TemporaryState& state, RouteKind kind)
      : PrintRoute(SOURCE / "models" / "GANNET.PPD", state.Directory() / ("route" + std::to_string(kind) + ".prn"),
                   [kind](SettingsRecord& settings) {
                     DWORD& flags = settings.priv.privFlags;
                     flags &= ~(PRIV_FLAG_TT_OUTLINES | PRIV_FLAG_TT_BITMAPS | PRIV_FLAG_PRINTER_FONTS);
                     if (kind == OUTLINES) flags |= PRIV_FLAG_TT_OUTLINES;
                     if (kind == BITMAPS) flags |= PRIV_FLAG_TT_BITMAPS;
                     settings.dm.dmPrintQuality = settings.dm.dmYResolution = 600;
                   }) {
    document = ImportDocument(DOCUMENT, Geometry(), PageSelection::Parse("1"));
  }
};

// One state directory for the whole program: the routes' printers live in it.
TemporaryState& State() {
  static TemporaryState state;
  return state;
}

Route& RouteOf(RouteKind kind) {
  static Route raster(State(), RASTER), outlines(State(), OUTLINES), bitmaps(State(), BITMAPS);
  return kind == RASTER ? raster : kind == OUTLINES ? outlines : bitmaps;
}

void BM_TrueTypePage(benchmark::State& state) {
  const auto kind = static_cast<RouteKind>(state.range(0));
  Route& route = RouteOf(kind);
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes = route.Print();
  state.SetLabel(kind == RASTER ? "raster route" : kind == OUTLINES ? "TrueType outlines" : "bitmaps");
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = double(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TrueTypePage)->Arg(RASTER)->Arg(OUTLINES)->Arg(BITMAPS)->Unit(benchmark::kMillisecond);

// Ghostscript's PCL XL output of the same page: a yardstick of size only.
void BM_TrueTypePageGhostscriptPxlmono(benchmark::State& state) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) {
    state.SkipWithError("Ghostscript (gs) is not installed; it is needed for this comparison only");
    return;
  }
  const std::filesystem::path out = State().Directory() / "pxlmono.pxl";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pxlmono -r600 -dFirstPage=1 -dLastPage=1 -o '" +
                              out.string() + "' '" + DOCUMENT.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gs failed on the document");
      return;
    }
  }
  state.SetLabel("gs pxlmono");
  state.counters["bytes/page"] = double(std::filesystem::file_size(out));
}
BENCHMARK(BM_TrueTypePageGhostscriptPxlmono)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyOfTheRasterStream(benchmark::State& state) {
  MemcpyPages(state, static_cast<std::size_t>(RouteOf(RASTER).Print()));
}
BENCHMARK(BM_MemcpyOfTheRasterStream);

}  // namespace
