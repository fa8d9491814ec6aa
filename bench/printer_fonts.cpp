// A page of office text with printer fonts against the raster route: the
// same page script of 60 lines in a TrueType face the printer has a
// counterpart of (Arial, so printed with the resident font), and with
// printer fonts off (drawn into the bands), at 600 dpi with the default
// model. Reports bytes a page and pages a second of each, next to a memcpy
// of the raster route's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/import.h"
#include "host/temporary_state.h"
#include "memcpy_baseline.h"
#include "print_route.h"
#include "settings/private_settings.h"

namespace {

const std::filesystem::path SOURCE = PXDRV_SOURCE_DIR;
constexpr int LINES = 60;

// A Letter page of 10-point lines, every line different.
std::filesystem::path WriteTextPage(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "text-page.json";
  std::ofstream out(file);
  out << R"({"pages":[{"items":[)";
  for (int line = 0; line < LINES; ++line) {
    out << (line == 0 ? "" : ",") << R"({"text":"Line )" << line + 1
        << R"(: the quarterly figures for every region, with their totals and notes","at":[54,)" << 60 + line * 11.5
        << R"(],"size":10,"fontFamily":"Arial","font":"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})";
  }
  out << "]}]}";
  return file;
}

// The page with printer fonts on or off.
struct Route : PrintRoute {
  Route(const TemporaryState& state, bool printerFonts)
      : PrintRoute(SOURCE / "models" / "BITTERN.PPD", state.Directory() / (printerFonts ? "fonts.prn" : "raster.prn"),
                   [printerFonts](SettingsRecord& settings) {
                     if (printerFonts) {
                       settings.priv.privFlags |= PRIV_FLAG_PRINTER_FONTS;
                     } else {
                       settings.priv.privFlags &= ~PRIV_FLAG_PRINTER_FONTS;
                     }
                   }) {
    document = ImportDocument(WriteTextPage(state.Directory()), Geometry(), PageSelection::Parse("1"));
  }
};

Route& RouteOf(bool printerFonts) {
  static TemporaryState state;
  static Route raster(state, false), fonts(state, true);
  return printerFonts ? fonts : raster;
}

void BM_TextPage(benchmark::State& state) {
  Route& route = RouteOf(state.range(0) != 0);
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes = route.Print();
  state.SetLabel(state.range(0) != 0 ? "printer fonts" : "raster route");
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = double(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TextPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheRasterStream(benchmark::State& state) {
  MemcpyPages(state, static_cast<std::size_t>(RouteOf(false).Print()));
}
BENCHMARK(BM_MemcpyOfTheRasterStream);

}  // namespace
