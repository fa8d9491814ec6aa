// Pages of random content played band by band through the standard
// transfer and read back by the PCL decoder: what the printer builds must be
// exactly the page that was drawn, turned as the band layout turns it.
#include <gtest/gtest.h>

#include <memory>

#include "core/output.h"
#include "raster_fixture.h"
#include "stream/decoder.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "writer_fixture.h"

namespace {

// Checks the raster path dot by dot, with one parameterized test run over a table of page sizes,
// contents and band plans. Each case draws a page, plays it through a device and a print job, and
// decodes the finished job's bytes into a sheet. That sheet is compared with a prediction worked
// out from the page and plan alone, so the sending code is not used to judge itself. The cases
// share one printer, created before the first and deleted after the last.
struct RoundTripCase {
  const char* name;
  LONG width;
  LONG height;
  PageContent content;
  PagePlan plan;
};

// Expects a non-negative value and a positive multiple: 1275 to a multiple of 8 gives 1282 / 8 * 8
// = 1280.
LONG RoundUp(LONG value, LONG multiple) { return (value + multiple - 1) / multiple * multiple; }

// Where the printer puts the page's dot (x, y): a bottom-up surface sends
// its rows last first, which turns the page upside down (a vertical band
// turns within the surface height, rounded up to whole bytes).
bool ExpectedBlack(const TestPage& page, const PagePlan& plan, LONG x, LONG y) {
  // A rotated sheet is compared up to its rounded height, so y can pass the page's last row; those
  // padding rows must be white.
  if (!plan.bottomUp) return y < page.height && page.Black(x, y);
  const LONG turnedHeight = plan.rotated ? RoundUp(page.height, 8) : page.height;
  // With 637 rows rounded to 640, y = 0 gives source 639, which is padding and so white; y = 3
  // gives 636, the page's last row.
  const LONG source = turnedHeight - 1 - y;
  return source < page.height && page.Black(x, source);
}

class RasterRoundTripTest : public testing::TestWithParam<RoundTripCase> {
 protected:
  static void SetUpTestSuite() { printer_ = new TestPrinter(SourcePath("models/GANNET.PPD")); }
  static void TearDownTestSuite() {
    delete printer_;
    printer_ = nullptr;
  }
  static TestPrinter* printer_;
};

TestPrinter* RasterRoundTripTest::printer_ = nullptr;

TEST_P(RasterRoundTripTest, DecodesToTheDrawnPage) {
  const RoundTripCase& c = GetParam();
  // The last argument depends only on the size, so a case passes the same number on every run.
  const TestPage page = MakePage(c.width, c.height, c.content, static_cast<unsigned>(c.width * 31 + c.height));
  std::string stream;
  {
    // Declared before the job, so the device outlives it; output is flushed before Finish collects
    // the stream.
    WriterDevice device(printer_->Handle());
    TestJob job(printer_->Handle());
    PlayPage(device.get(), page, c.plan);
    ASSERT_TRUE(FlushOutput(device.get()));
    stream = job.Finish();
  }
  StreamOptions options;
  // Positions below 600 dpi count 300ths of an inch, so one row moves 2 units at 150 dpi and 4 at
  // 75.
  options.unitsPerRow = c.plan.dpi == 150 ? 2 : c.plan.dpi == 75 ? 4 : 1;
  options.rowsAdvanceLeft = c.plan.rotated;
  const StreamJob decoded = DecodeStream(stream, options);
  ASSERT_EQ(decoded.Errors(), "");
  EXPECT_EQ(decoded.textBytes, 0u);
  const LONG height = c.plan.rotated ? RoundUp(c.height, 8) : c.height;
  const Sheet printed = RenderRows(decoded.AllRows(), c.width, height);
  // The loop below looks only inside the sheet, so dots landing outside it have to be caught here.
  EXPECT_EQ(printed.clipped, 0u);
  std::size_t wrong = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < c.width; ++x) {
      if (printed.Black(x, y) == ExpectedBlack(page, c.plan, x, y)) continue;
      // Only the first mismatch is located, to keep a badly broken page readable; the rest are
      // just counted.
      if (wrong++ == 0) ADD_FAILURE() << "first wrong dot at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(wrong, 0u);
}

constexpr PagePlan Plan(SHORT dpi, LONG bands, bool rotated = false, bool bottomUp = false) {
  PagePlan plan;
  plan.dpi = dpi;
  plan.bands = bands;
  plan.rotated = rotated;
  plan.bottomUp = bottomUp;
  return plan;
}

// Each rotated case has a height that is not a multiple of 8, so the padding is exercised. Names
// become test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Pages, RasterRoundTripTest,
    testing::Values(RoundTripCase{"text_600", 1276, 1650, PageContent::TEXT, Plan(600, 1)},
                    RoundTripCase{"text_600_short_last_band", 1275, 1651, PageContent::TEXT, Plan(600, 3)},
                    RoundTripCase{"halftone_300", 850, 1100, PageContent::HALFTONE, Plan(300, 2)},
                    RoundTripCase{"text_150", 637, 825, PageContent::TEXT, Plan(150, 1)},
                    RoundTripCase{"halftone_75", 319, 413, PageContent::HALFTONE, Plan(75, 4)},
                    RoundTripCase{"blank_300", 850, 1100, PageContent::BLANK, Plan(300, 2)},
                    RoundTripCase{"black_150", 640, 400, PageContent::BLACK, Plan(150, 1)},
                    RoundTripCase{"unbanded_text_600", 900, 700, PageContent::TEXT, Plan(600, 0)},
                    RoundTripCase{"bottom_up_text_600", 1001, 1201, PageContent::TEXT, Plan(600, 3, false, true)},
                    RoundTripCase{"bottom_up_halftone_300", 700, 500, PageContent::HALFTONE, Plan(300, 1, false, true)},
                    RoundTripCase{"rotated_text_600", 1650, 1275, PageContent::TEXT, Plan(600, 2, true)},
                    RoundTripCase{"rotated_halftone_300", 1100, 850, PageContent::HALFTONE, Plan(300, 3, true)},
                    RoundTripCase{"rotated_unbanded_600", 1013, 805, PageContent::TEXT, Plan(600, 0, true)},
                    RoundTripCase{"rotated_unbanded_black_75", 301, 99, PageContent::BLACK, Plan(75, 0, true)},
                    RoundTripCase{"rotated_bottom_up_150", 825, 637, PageContent::HALFTONE, Plan(150, 2, true, true)},
                    RoundTripCase{"rotated_blank_600", 700, 500, PageContent::BLANK, Plan(600, 4, true)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
