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
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pxdrv-endtoend";
  auto keep = [&] {
    std::filesystem::create_directories(folder);
    WritePng(printed, folder / (Name(c) + "-printed.png"));
    WritePng(reference, folder / (Name(c) + "-reference.png"));
    return folder.string();
  };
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
