// End to end with soft fonts: the three-page document of
// tests/fixtures/text/make_download_text.py, in TrueType fonts sent as
// outlines and in CFF fonts sent as bitmaps, at each resolution, upright and
// in landscape, drawn back by the stream reader (and by a PCL interpreter
// when one is installed) and compared with MuPDF's own rendering.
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

struct DownloadCase {
  const char* document;
  const char* flags;  // privFlags: outlines (bit 15) or bitmaps (bit 16)
  int dpi;
  bool landscape;
};

std::string Name(const DownloadCase& c) {
  return std::string(c.document).substr(0, std::string(c.document).find('.')) + "_" + std::to_string(c.dpi) +
         (c.landscape ? "_landscape" : "_portrait");
}

std::string Settings(const DownloadCase& c) {
  return std::string(" --set privFlags=") + c.flags + " --set dmPrintQuality=" + std::to_string(c.dpi) +
         " --set dmYResolution=" + std::to_string(c.dpi) + " --set dmOrientation=" + (c.landscape ? "2" : "1");
}

const std::string MODEL = "models/GANNET.PPD";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PrintDownload : public testing::TestWithParam<DownloadCase> {
 protected:
  // Prints the case's pages (the first two, or the third, landscape page
  // for landscape paper); the stream file.
  std::filesystem::path Print() const {
    const DownloadCase& c = GetParam();
    const std::filesystem::path out = TemporaryStateEnvironment::Directory() / (Name(c) + ".prn");
    const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(SourcePath(MODEL).string()) + Settings(c) +
                                  " --pages " + (c.landscape ? "3" : "1-2") + " " +
                                  ShellQuote(Document().string()) + " -o " + ShellQuote(out.string()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
  }
  std::filesystem::path Document() const { return SourcePath(std::string("tests/fixtures/text/") + GetParam().document); }
  PageGeometry Geometry() const { return DeviceGeometry(SourcePath(MODEL).string(), Settings(GetParam())); }

  void ExpectLikeMuPdf(const GreyPage& printed, const PageGeometry& geometry, const std::string& who, int page) {
    const DownloadCase& c = GetParam();
    const GreyPage reference = RenderPdfPage(Document(), page, geometry);
    ASSERT_EQ(reference.width, geometry.printableWidth);
    const PageComparison result = ComparePages(printed, reference, c.dpi / 25, c.dpi / 38);
    RecordProperty("differing", std::to_string(result.differingShare));
    EXPECT_LE(result.differingShare, 0.005)
        << who << " page " << page << ": offset " << result.dx << "," << result.dy << "; pages in "
        << KeepPages(printed, reference, Name(c) + "-" + who + "-" + std::to_string(page));
  }
};

TEST_P(PrintDownload, StreamReaderDrawsWhatMuPdfDraws) {
  const std::filesystem::path out = Print();
  const std::string stream = ReadFile(out);
  // The text went as soft fonts, not as raster; at 1200 dpi the device takes
  // outlines for bitmaps, which a CFF font cannot be sent as: it is drawn.
  const bool sent = GetParam().dpi < 1200 || std::string(GetParam().flags) == "0xA000";
  EXPECT_EQ(stream.find("\x1B*c16385D\x1B)s") != std::string::npos, sent);
  EXPECT_EQ(stream.find("\x1B(016385X") != std::string::npos, sent);
  const PageGeometry geometry = Geometry();
  ASSERT_GT(geometry.printableWidth, 0);
  // The second page prints with the fonts the first left in the printer.
  const int pages = GetParam().landscape ? 1 : 2;
  for (int sheet = 0; sheet < pages; ++sheet) {
    std::string error;
    const GreyPage printed = DrawSheet(stream, geometry, static_cast<std::size_t>(sheet), error);
    ASSERT_EQ(error, "");
    ExpectLikeMuPdf(printed, geometry, "reader", GetParam().landscape ? 3 : sheet + 1);
  }
}

TEST_P(PrintDownload, PclInterpreterDrawsWhatMuPdfDraws) {
  if (std::system("command -v gpcl6 >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpcl6 is not on PATH: no PCL interpreter to compare with";
  const std::filesystem::path out = Print();
  const PageGeometry geometry = Geometry();
  std::string error;
  const GreyPage printed = RenderWithPclInterpreter(out, geometry, error);
  ASSERT_EQ(error, "");
  ExpectLikeMuPdf(printed, geometry, "gpcl6", GetParam().landscape ? 3 : 1);
}

std::vector<DownloadCase> Cases() {
  std::vector<DownloadCase> cases;
  for (const auto& [document, flags] : {std::pair{"download_truetype.pdf", "0xA000"}, std::pair{"download_cff.pdf", "0x12000"}}) {
    for (int dpi : {300, 600, 1200}) {
#ifdef PXDRV_SANITIZED
      if (dpi != 300) continue;
#endif
      for (bool landscape : {false, true}) cases.push_back({document, flags, dpi, landscape});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Documents, PrintDownload, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DownloadCase>& info) { return Name(info.param); });

}  // namespace
