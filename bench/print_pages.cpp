// Line-art and image pages through the whole print path, as two processes on
// the same run: `pxdrv print` against Ghostscript's ljet4 (600 and 1200 dpi)
// and pxlmono devices on the same PDF. The pages are made here, so the
// figures do not depend on files outside the source tree. Without Ghostscript
// these benchmarks say so and are skipped.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_file.h"
#include "versus_ghostscript.h"

namespace {

// A one-page letter PDF of `content` with, when `image` is not empty, a grey
// image /Im1 of width × height.
std::string PdfOf(const std::string& content, const std::string& image = {}, int width = 0, int height = 0) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " + std::to_string(image.size()) + " >>\nstream\n" +
          image + "\nendstream",
  };
  if (image.empty()) objects.pop_back();
  return bench_pdf::PdfFile(objects, 1);
}

// Strokes of every width, dashes, curves, grey and black fills, a
// self-intersecting star and a ring with a hole: what drawings and charts hold.
std::string LineArt() {
  std::ostringstream ops;
  ops.setf(std::ios::fixed);
  ops.precision(2);
  for (int i = 0; i < 60; ++i) {
    const double a = M_PI * i / 60;
    ops << (0.25 + (i % 6) * 0.5) << " w 306 520 m " << 306 + 230 * std::cos(a) << ' ' << 520 + 230 * std::sin(a) << " l S\n";
  }
  ops << "[6 3] 0 d 1.5 w";
  for (int i = 0; i < 20; ++i) ops << " 40 " << 250 + 6 * i << " m 572 " << 270 + 6 * i << " l";
  ops << " S [] 0 d\n";
  for (int i = 0; i < 8; ++i) {
    const double grey = 0.1 + 0.1 * i, x = 40 + 66 * i;
    ops << grey << " g " << x << " 120 60 100 re f\n";
  }
  constexpr double K = 0.5523;
  for (int i = 0; i < 5; ++i) {
    const double cx = 90 + 108 * i, cy = 60, r = 40;
    ops << (0.2 * i) << " g " << cx + r << ' ' << cy << " m " << cx + r << ' ' << cy + K * r << ' ' << cx + K * r << ' '
        << cy + r << ' ' << cx << ' ' << cy + r << " c " << cx - K * r << ' ' << cy + r << ' ' << cx - r << ' '
        << cy + K * r << ' ' << cx - r << ' ' << cy << " c " << cx - r << ' ' << cy - K * r << ' ' << cx - K * r << ' '
        << cy - r << ' ' << cx << ' ' << cy - r << " c " << cx + K * r << ' ' << cy - r << ' ' << cx + r << ' '
        << cy - K * r << ' ' << cx + r << ' ' << cy << " c f\n";
  }
  ops << "0 g 150 700 m";
  for (int i = 1; i <= 5; ++i) ops << ' ' << 150 + 80 * std::sin(4 * M_PI * i / 5) << ' ' << 700 + 80 * std::cos(4 * M_PI * i / 5) << " l";
  ops << " h f\n0.4 g 400 640 150 120 re 430 670 90 60 re f*\n";
  ops << "0 G 3 w 1 j 40 40 532 712 re S\n";
  return ops.str();
}

// A photograph-sized grey image over most of the page.
std::string ImagePage(std::string& image, int& width, int& height) {
  width = 1200;
  height = 1500;
  image.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double v = 127.5 + 64 * std::sin(x / 37.0) + 63 * std::cos((x + y) / 53.0);
      image[static_cast<size_t>(y) * width + x] = static_cast<char>(std::lround(v));
    }
  }
  return "q 480 0 0 600 66 96 cm /Im1 Do Q";
}

// The documents, written once into a folder of their own.
struct Documents {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pxdrv-bench-pages-" + std::to_string(getpid()));
  std::filesystem::path lineArt = folder / "line-art.pdf";
  std::filesystem::path imagePage = folder / "image.pdf";
  Documents() {
    std::filesystem::create_directories(folder);
    std::ofstream(lineArt, std::ios::binary) << PdfOf(LineArt());
    std::string image;
    int width = 0, height = 0;
    const std::string content = ImagePage(image, width, height);
    std::ofstream(imagePage, std::ios::binary) << PdfOf(content, image, width, height);
  }
  ~Documents() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Documents& Shared() {
  static Documents documents;
  return documents;
}

using bench_versus::Pairing;

void BM_LineArt(benchmark::State& state, const Pairing& pairing) {
  bench_versus::Versus(state, Shared().lineArt, 1, pairing, Shared().folder);
}
void BM_Image(benchmark::State& state, const Pairing& pairing) {
  bench_versus::Versus(state, Shared().imagePage, 1, pairing, Shared().folder);
}

BENCHMARK_CAPTURE(BM_LineArt, ljet4_600, bench_versus::AT_600_LJET4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LineArt, pxlmono_600, bench_versus::AT_600_PXLMONO)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LineArt, ljet4_1200, bench_versus::AT_1200_LJET4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Image, ljet4_600, bench_versus::AT_600_LJET4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Image, pxlmono_600, bench_versus::AT_600_PXLMONO)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Image, ljet4_1200, bench_versus::AT_1200_LJET4)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
