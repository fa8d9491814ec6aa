// Line art in the two graphics modes: the same four pages of drawings,
// charts, curves and clips with paths sent as HP-GL/2 (vector route) and
// drawn into the bands (raster route), at 600 dpi with the default model.
// Reports pages a second and bytes a page of each, next to a memcpy of the
// raster route's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/import_pdf.h"
#include "host/page_loop.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "memcpy_baseline.h"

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

// One route: its printer, device and driver.
struct Route {
  explicit Route(const TemporaryState& state, bool vector)
      : printer(ModelIn(state.Directory(), vector).u16string()), opened(printer.Name()),
        output(state.Directory() / (vector ? "vector.prn" : "raster.prn")) {
    device = std::make_unique<EnabledDevice>(driver, opened.Handle(), opened.Name().c_str(), nullptr);
    document = ImportPdf(LINE_ART, GeometryOf(device->GdiInfo()), PageSelection::Parse("1-4"));
  }
  // The four pages printed; answers the stream's size.
  std::uintmax_t Print() {
    PrintDocument(driver, *device, opened.Handle(), document, output.u16string(), {});
    return std::filesystem::file_size(output);
  }
  TemporaryPrinter printer;
  OpenedPrinter opened;
  GraphicsDriver driver;
  std::unique_ptr<EnabledDevice> device;
  Document document;
  std::filesystem::path output;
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
