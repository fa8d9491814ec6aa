// End to end: the bundled example PDF through pxdrv print on a PJL model and
// the host-based model, at each resolution, portrait and landscape, whole and
// in three bands, decoded and compared with MuPDF's own rendering.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// One combination of printer model, resolution, orientation and banding; a `bandDivisions` of 0
// prints the page whole.
struct PrintCase {
  const char* model;
  int dpi;
  bool landscape;
  int bandDivisions;
};

// Serves as the gtest parameter name and as the stem of the output file, so it must differ for
// each case. GoogleTest allows only letters, digits and underscores there, hence the cut at the
// dot: GANNET.PPD at 600 dpi, landscape, 3 bands gives GANNET_600_landscape_bands3.
std::string Name(const PrintCase& c) {
  std::string model = c.model;
  model = model.substr(0, model.find('.'));
  return model + "_" + std::to_string(c.dpi) + (c.landscape ? "_landscape" : "_portrait") + "_bands" +
         std::to_string(c.bandDivisions);
}

// The same options go to the print run and to DeviceGeometry, so the stream and the reference are
// laid out for one and the same page. The leading space lets the string follow the model argument
// directly.
std::string Settings(const PrintCase& c) {
  return " --set dmPrintQuality=" + std::to_string(c.dpi) + " --set dmYResolution=" + std::to_string(c.dpi) +
         " --set dmOrientation=" + (c.landscape ? "2" : "1") + " --set bandDivisions=" + std::to_string(c.bandDivisions);
}

class PrintPdf : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintPdf, MatchesMuPdfsRendering) {
  const PrintCase& c = GetParam();
  const std::string model = SourcePath(std::string("models/") + c.model).string();
  const std::filesystem::path pdf = SourcePath("examples/example.pdf");
  const int page = c.landscape ? 3 : 1;  // the example's landscape page is its third
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / (Name(c) + ".prn");
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(model) + Settings(c) + " --pages " +
                                std::to_string(page) + " " + ShellQuote(pdf.string()) + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const PageGeometry geometry = DeviceGeometry(model, Settings(c));
  ASSERT_GT(geometry.printableWidth, 0);
  std::ifstream in(out, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // Landscape pages are sent in vertical bands, so the orientation doubles as the `verticalBands`
  // argument.
  const GreyPage printed = DecodeFirstPage(stream, geometry, c.landscape, error);
  ASSERT_EQ(error, "");
  const GreyPage reference = RenderPdfPage(pdf, page, geometry);
  // A failed rendering is an empty page of width 0, which cannot equal the width found positive
  // above.
  ASSERT_EQ(reference.width, geometry.printableWidth);

  // Both limits grow with the resolution, by integer division: 12 and 7 at 300 dpi, 24 and 15 at
  // 600, 48 and 31 at 1200.
  const PageComparison result = ComparePages(printed, reference, c.dpi / 25, c.dpi / 38);
  // Called only inside failure messages, which gtest evaluates when a check fails, so passing
  // cases write no PNG files.
  auto keep = [&] { return KeepPages(printed, reference, Name(c)); };
  RecordProperty("differing", std::to_string(result.differingShare));
  RecordProperty("greyPrinted", std::to_string(result.greyDensityPrinted));
  RecordProperty("greyReference", std::to_string(result.greyDensityReference));
  EXPECT_LE(result.differingShare, 0.005) << "offset " << result.dx << "," << result.dy << "; pages in " << keep();
  // Without grey pixels the density comparison below would prove nothing.
  EXPECT_GT(result.greyPixels, 0);
  EXPECT_NEAR(result.greyDensityPrinted, result.greyDensityReference, 0.03) << "pages in " << keep();
  // The shift may be at most 1/50 inch either way, 12 pixels at 600 dpi.
  EXPECT_LE(std::abs(result.dx), c.dpi / 50) << "the page sits where the printable area starts";
  EXPECT_LE(std::abs(result.dy), c.dpi / 50);
}

// Yields 20 cases, 12 for GANNET and 8 for HARRIER; a PXDRV_SANITIZED build keeps the 8 at 300
// dpi.
std::vector<PrintCase> Cases() {
  std::vector<PrintCase> cases;
  // GANNET speaks PJL and PCL up to 1200 dpi; HARRIER is host-based, up to 600 dpi.
  for (const char* model : {"GANNET.PPD", "HARRIER.PPD"}) {
    for (int dpi : {300, 600, 1200}) {
      if (dpi == 1200 && std::string(model) == "HARRIER.PPD") continue;
#ifdef PXDRV_SANITIZED
      if (dpi != 300) continue;
#endif
      for (bool landscape : {false, true}) {
        for (int bands : {0, 3}) cases.push_back({model, dpi, landscape, bands});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Example, PrintPdf, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PrintCase>& info) { return Name(info.param); });

}  // namespace
