// Line art in the two graphics modes: the same four pages of drawings,
// charts, curves and clips with paths sent as HP-GL/2 (vector route) and
// drawn into the bands (raster route), at 600 dpi with the default model.
// Reports pages a second and bytes a page of each, next to a memcpy of the
// raster route's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/import_pdf.h"
#include "host/temporary_state.h"
#include "memcpy_baseline.h"
#include "print_route.h"

namespace {

const std::filesystem::path SOURCE = PXDRV_SOURCE_DIR;
const std::filesystem::path LINE_ART = SOURCE / "tests" / "fixtures" / "vector" / "line_art.pdf";
constexpr int PAGES = 4;

// The default model (vector mode) or a copy of it that defaults to raster.
std::filesystem::path ModelIn(const std::filesystem::path& folder, bool vector) {
  std::ifstream in(SOURCE / "models" / "BITTERN.PPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "*DefaultGraphicsMode: HPGL2";
  if (!vector && text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), "*DefaultGraphicsMode: Raster");
  const std::filesystem::path file = folder / (vector ? "VECTOR.PPD" : "RASTER.PPD");
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// One route: the model's vector or raster mode, the four pages imported.
struct Route : PrintRoute {
  Route(const TemporaryState& state, bool vector)
      : PrintRoute(ModelIn(state.Directory(), vector), state.Directory() / (vector ? "vector.prn" : "raster.prn")) {
    document = ImportPdf(LINE_ART, Geometry(), PageSelection::Parse("1-4"));
  }
};

Route& RouteOf(bool vector) {
  static TemporaryState state;
  static Route raster(state, false), vectors(state, true);
  return vector ? vectors : raster;
}

void BM_LineArt(benchmark::State& state) {
  Route& route = RouteOf(state.range(0) != 0);
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes = route.Print();
  state.SetLabel(state.range(0) != 0 ? "vector route" : "raster route");
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * PAGES, benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = double(bytes) / PAGES;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LineArt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheRasterStream(benchmark::State& state) {
  MemcpyPages(state, static_cast<std::size_t>(RouteOf(false).Print()));
}
BENCHMARK(BM_MemcpyOfTheRasterStream);

}  // namespace
