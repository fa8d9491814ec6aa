// End to end with simulated faces: tests/fixtures/text/simulated_text.pdf
// names its one regular font file as bold and italic faces too. Printed with
// soft fonts (outlines asked for, bitmaps asked for) and as raster, the page
// is compared with MuPDF's rendering of simulated_text_drawn.pdf, which spells
// the simulation out (a leaning text matrix, the outline stroked as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

struct SimulatedCase {
  const char* name;
  const char* flags;  // privFlags: outlines (bit 15), bitmaps (bit 16), neither: raster
  int dpi;
};

std::string Settings(const SimulatedCase& c) {
  return std::string(" --set privFlags=") + c.flags + " --set dmPrintQuality=" + std::to_string(c.dpi) +
         " --set dmYResolution=" + std::to_string(c.dpi);
}

const std::string MODEL = "models/GANNET.PPD";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The header formats of the soft fonts the stream sends (0 and 20 bitmaps, 15 outlines).
std::vector<int> HeaderFormats(const std::string& stream) {
  std::vector<int> formats;
  for (size_t at = stream.find("\x1B)s"); at != std::string::npos; at = stream.find("\x1B)s", at + 1)) {
    size_t end = at + 3;
    while (end < stream.size() && std::isdigit(static_cast<unsigned char>(stream[end]))) ++end;
    if (end < stream.size() && stream[end] == 'W' && end + 3 < stream.size()) {
      formats.push_back(static_cast<unsigned char>(stream[end + 3]));
    }
  }
  return formats;
}

class PrintSimulated : public testing::TestWithParam<SimulatedCase> {};

TEST_P(PrintSimulated, PrintsTheSimulatedFacesAsMuPdfDrawsThemSpeltOut) {
  const SimulatedCase& c = GetParam();
  const std::filesystem::path out =
      TemporaryStateEnvironment::Directory() / (std::string(c.name) + std::to_string(c.dpi) + ".prn");
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(SourcePath(MODEL).string()) + Settings(c) + " " +
                                ShellQuote(SourcePath("tests/fixtures/text/simulated_text.pdf").string()) + " -o " +
                                ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string stream = ReadFile(out);
  const std::vector<int> formats = HeaderFormats(stream);
  const auto outlines = std::count(formats.begin(), formats.end(), 15);
  const auto bitmaps = static_cast<std::ptrdiff_t>(formats.size()) - outlines;
  const std::string flags = c.flags;
  // Bitmap fonts are one per face and size: the regular face at one size,
  // the three simulated faces at two sizes each.
  if (flags == "0xA000") {
    // The regular face goes as outlines; the file's outlines lack the
    // simulations, so the simulated faces go as bitmaps.
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(bitmaps, 6);
  } else if (flags == "0x12000") {
    EXPECT_EQ(outlines, 0);
    EXPECT_EQ(bitmaps, 7);
  } else {
    EXPECT_TRUE(formats.empty()) << "no soft fonts on the raster route";
  }
  const PageGeometry geometry = DeviceGeometry(SourcePath(MODEL).string(), Settings(c));
  ASSERT_GT(geometry.printableWidth, 0);
  std::string error;
  const GreyPage printed = DrawSheet(stream, geometry, 0, error);
  ASSERT_EQ(error, "");
  const GreyPage reference =
      RenderPdfPage(SourcePath("tests/fixtures/text/simulated_text_drawn.pdf"), 1, geometry);
  ASSERT_EQ(reference.width, geometry.printableWidth);
  const PageComparison result = ComparePages(printed, reference, c.dpi / 25, c.dpi / 38);
  RecordProperty("differing", std::to_string(result.differingShare));
  EXPECT_LE(result.differingShare, 0.005)
      << "offset " << result.dx << "," << result.dy << "; pages in "
      << KeepPages(printed, reference, std::string("simulated-") + c.name + std::to_string(c.dpi));
  // MuPDF draws the document itself with the faces unsimulated: far from what was printed.
  const GreyPage plain = RenderPdfPage(SourcePath("tests/fixtures/text/simulated_text.pdf"), 1, geometry);
  EXPECT_GT(ComparePages(printed, plain, c.dpi / 25, c.dpi / 38).differingShare, 0.0075);
}

std::vector<SimulatedCase> Cases() {
  std::vector<SimulatedCase> cases;
  for (const auto& [name, flags] : {std::pair{"outlines", "0xA000"}, std::pair{"bitmaps", "0x12000"},
                                    std::pair{"raster", "0x2000"}}) {
    for (int dpi : {300, 600}) {
#ifdef PXDRV_SANITIZED
      if (dpi != 300) continue;
#endif
      cases.push_back({name, flags, dpi});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Routes, PrintSimulated, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SimulatedCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.dpi);
                         });

}  // namespace
