// End to end in the HP-GL/2 graphics mode: pages of line art printed with
// paths as vectors and, for comparison, as raster; drawn by the stream reader
// (and by a PCL interpreter when one is installed) and compared with MuPDF's
// own rendering of the same page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

const char* const PAGES[] = {"", "drawing", "chart", "dashes", "clips"};

struct VectorCase {
  int page;
  bool vector;
  int bandDivisions;
  bool landscape = false;
};

std::string Name(const VectorCase& c) {
  return std::string(PAGES[c.page]) + (c.vector ? "_vector" : "_raster") + "_bands" + std::to_string(c.bandDivisions) +
         (c.landscape ? "_landscape" : "");
}

std::string Settings(const VectorCase& c) {
  return std::string(" --set dmOrientation=") + (c.landscape ? "2" : "1") +
         " --set bandDivisions=" + std::to_string(c.bandDivisions);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The default model with the graphics mode its description offers besides
// vectors.
std::filesystem::path RasterModel() {
  const std::filesystem::path file = TemporaryStateEnvironment::Directory() / "RASTER.PPD";
  if (!std::filesystem::exists(file)) {
    std::string text = ReadFile(SourcePath("models/BITTERN.PPD"));
    const std::string from = "*DefaultGraphicsMode: HPGL2";
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, from.size(), "*DefaultGraphicsMode: Raster");
    std::ofstream(file, std::ios::binary) << text;
  }
  return file;
}

std::string Model(const VectorCase& c) {
  return c.vector ? SourcePath("models/BITTERN.PPD").string() : RasterModel().string();
}

// The case printed to a file; empty when pxdrv failed.
std::filesystem::path Print(const VectorCase& c) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / (Name(c) + ".prn");
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(Model(c)) + Settings(c) + " --pages " +
                                std::to_string(c.page) + " " +
                                ShellQuote(SourcePath("tests/fixtures/vector/line_art.pdf").string()) + " -o " +
                                ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.exitCode == 0 ? out : std::filesystem::path();
}

void ExpectLikeReference(const VectorCase& c, const GreyPage& printed, const PageGeometry& geometry) {
  const GreyPage reference = RenderPdfPage(SourcePath("tests/fixtures/vector/line_art.pdf"), c.page, geometry);
  ASSERT_EQ(reference.width, geometry.printableWidth);
  const PageComparison result = ComparePages(printed, reference, geometry.dpiX / 25, geometry.dpiX / 38);
  testing::Test::RecordProperty("differing", std::to_string(result.differingShare));
  auto keep = [&] { return KeepPages(printed, reference, Name(c)); };
  EXPECT_LE(result.differingShare, 0.005) << "offset " << result.dx << "," << result.dy << "; pages in " << keep();
  EXPECT_LE(std::abs(result.dx), geometry.dpiX / 50);
  EXPECT_LE(std::abs(result.dy), geometry.dpiX / 50);
}

class PrintLineArt : public testing::TestWithParam<VectorCase> {};

TEST_P(PrintLineArt, StreamReaderMatchesMuPdf) {
  const VectorCase& c = GetParam();
  const std::filesystem::path out = Print(c);
  ASSERT_FALSE(out.empty());
  const std::string stream = ReadFile(out);
  // The vector route sends its paths as HP-GL/2 polygons or lines; the raster
  // route none.
  EXPECT_EQ(stream.find("PE=<") != std::string::npos, c.vector);
  const PageGeometry geometry = DeviceGeometry(Model(c), Settings(c));
  ASSERT_GT(geometry.printableWidth, 0);
  std::string error;
  const GreyPage printed = DrawFirstSheet(stream, geometry, error);
  ASSERT_EQ(error, "");
  ExpectLikeReference(c, printed, geometry);
}

// GhostPCL's interpreter, when it is on PATH: the printer's own reading of the stream.
TEST_P(PrintLineArt, PclInterpreterMatchesMuPdf) {
  const VectorCase& c = GetParam();
  if (std::system("command -v gpcl6 >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpcl6 is not on PATH: no PCL interpreter to compare with";
  const std::filesystem::path out = Print(c);
  ASSERT_FALSE(out.empty());
  const PageGeometry geometry = DeviceGeometry(Model(c), Settings(c));
  std::string error;
  const GreyPage printed = RenderWithPclInterpreter(out, geometry, error);
  ASSERT_EQ(error, "");
  ExpectLikeReference(c, printed, geometry);
}

// A page script's hatch, pattern and grey fills, in points from the paper's
// corner; the grey square crosses the second band's end.
constexpr char FILLS[] = R"({"pages": [{"items": [
    {"fill": "M 72 72 L 272 72 L 272 272 L 72 272 Z", "hatch": "cross"},
    {"fill": "M 300 72 L 500 72 L 500 272 L 300 272 Z", "pattern": ["##..", "##..", "..##", "..##"]},
    {"fill": "M 72 400 L 272 400 L 272 600 L 72 600 Z", "color": 128}
  ]}]})";

TEST(PrintFills, HatchesAndPatternsGoAsPrinterFillsAndRenderAsTheirShare) {
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory() / "fills";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "fills.json") << FILLS;
  const PxdrvRun run = RunPxdrv("print --quiet --set bandDivisions=3 " + ShellQuote((folder / "fills.json").string()) +
                                " -o " + ShellQuote((folder / "fills.prn").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string stream = ReadFile(folder / "fills.prn");
  EXPECT_NE(stream.find("FT4,20,0FP1"), std::string::npos) << "the cross hatch";
  EXPECT_NE(stream.find("RF8,4,4,1,1,0,0,1,1,0,0,0,0,1,1,0,0,1,1FT11,8FP1"), std::string::npos) << "the pattern";
  EXPECT_EQ(stream.find("RF8", stream.find("RF8") + 1), std::string::npos) << "the pattern is sent once";
  EXPECT_NE(stream.find("FT130,50FP1"), std::string::npos) << "the grey";

  // The black share of each square's inside, in 600 dpi dots of the sheet:
  // hatch lines 20 dots apart, half the pattern, the grey at 50 %.
  struct Share {
    const char* what;
    std::int64_t left, top, right, bottom;
    double low, high;
  };
  const Share shares[] = {
      {"hatch", 650, 650, 2200, 2200, 0.05, 0.15},
      {"pattern", 2550, 650, 4100, 2200, 0.45, 0.55},
      {"grey", 650, 3400, 2200, 4950, 0.45, 0.55},
      {"between", 650, 2400, 4100, 3200, 0.0, 0.0},
  };
  std::size_t sheets = 0;
  StreamOptions options;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) {
    ++sheets;
    for (const Share& s : shares) {
      std::size_t black = 0;
      for (std::int64_t y = s.top; y < s.bottom; ++y) {
        for (std::int64_t x = s.left; x < s.right; ++x) black += sheet.Black(x, y);
      }
      const double share = static_cast<double>(black) / static_cast<double>((s.right - s.left) * (s.bottom - s.top));
      EXPECT_GE(share, s.low) << s.what;
      EXPECT_LE(share, s.high) << s.what;
    }
  };
  EXPECT_EQ(DecodeStream(stream, options).Errors(), "");
  EXPECT_EQ(sheets, 1u);
}

std::vector<VectorCase> Cases() {
  std::vector<VectorCase> cases;
  for (int page = 1; page <= 4; ++page) {
    for (bool vector : {true, false}) {
      for (int bands : {0, 3}) cases.push_back({page, vector, bands});
      // Landscape pages are drawn in vertical bands.
      cases.push_back({page, vector, 3, true});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LineArt, PrintLineArt, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<VectorCase>& info) { return Name(info.param); });

}  // namespace
