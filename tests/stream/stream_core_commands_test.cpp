// pxdrv print of a page script, read back by pxdrv inspect and pxdrv render:
// the sheet the stream prints is the page that was drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

struct DotRect {
  std::int64_t x0, y0, x1, y1;  // dots, right and bottom exclusive
};

// Two rectangles, in points from the paper's corner, and the same at 600 dpi.
const char* SCRIPT = R"({"pages": [{"items": [{"rect": [72, 72, 144, 72]}, {"rect": [300, 500, 100, 200]}]}]})";
const DotRect DRAWN[] = {{600, 600, 1800, 1200}, {2500, 4167, 3333, 5833}};

// Says whether a dot should be black. The right and bottom edges are excluded, so x = 1799 is
// inside the first rectangle and x = 1800 is not.
bool Drawn(std::int64_t x, std::int64_t y) {
  for (const DotRect& r : DRAWN) {
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
  }
  return false;
}

class PrintedPage : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TemporaryStateEnvironment::Directory() / "printed";
    fs::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(folder_ / "page.json") << SCRIPT;
    const PxdrvRun print = RunPxdrv("print --quiet " + ShellQuote((folder_ / "page.json").string()) + " -o " +
                                    ShellQuote(Prn()));
    // A fatal failure here keeps the test body from running on a missing or partial print.
    ASSERT_EQ(print.exitCode, 0) << print.err;
  }
  std::string Prn() const { return (folder_ / "page.prn").string(); }
  fs::path folder_;
};

// The page through each raster path: method 1028 (the built-in model), the
// standard methods and the host-based records.
class PrintedPageOf : public testing::TestWithParam<const char*> {};

TEST_P(PrintedPageOf, RendersBackToTheDrawnPage) {
  // Each parameter gets its own folder, so one raster path cannot pass on a file left by another.
  const fs::path folder = TemporaryStateEnvironment::Directory() / ("printed-" + std::string(GetParam()));
  fs::create_directories(folder);
  std::ofstream(folder / "page.json") << SCRIPT;
  // The empty parameter adds no --model option, which selects the built-in model.
  const std::string model = *GetParam() == 0 ? "" : " --model " + ShellQuote(SourcePath(std::string("models/") + GetParam() + ".PPD"));
  const PxdrvRun print = RunPxdrv("print --quiet" + model + " " + ShellQuote((folder / "page.json").string()) + " -o " +
                                  ShellQuote((folder / "page.prn").string()));
  ASSERT_EQ(print.exitCode, 0) << print.err;
  std::ifstream in(folder / "page.prn", std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t sheets = 0;
  StreamOptions options;
  // Runs for each decoded sheet. A failed ASSERT in it leaves only this callback, not the test, so
  // decoding and the checks after it still go on.
  options.onSheet = [&](const StreamPage& page, const Sheet& sheet) {
    ++sheets;
    EXPECT_EQ(page.summary.resolution, 600);
    ASSERT_EQ(sheet.width, 5100);  // Letter at 600 dpi
    ASSERT_EQ(sheet.height, 6600);
    // The printable area's offset: the family's printer line takes the
    // raster on whole bytes, so the page may sit up to 7 dots left.
    std::int64_t left = sheet.width;
    // Row 900 crosses the first rectangle (rows 600 to 1199) but not the second, so the first
    // black dot is the first rectangle's left edge. If the row is blank, left stays 5100 and dx
    // becomes 4500, which fails the check below.
    for (std::int64_t x = 0; x < sheet.width && left == sheet.width; ++x) {
      if (sheet.Black(x, 900)) left = x;
    }
    const std::int64_t dx = left - DRAWN[0].x0;
    EXPECT_LE(std::abs(dx), 7);
    // Counts dots that differ either way, missing or extra. The bound is both outlines added up, 2
    // * 4299 = 8598 dots, so on average less than one dot may be wrong along the edges, out of
    // 33,660,000 on the sheet.
    std::size_t wrong = 0;
    for (std::int64_t y = 0; y < sheet.height; ++y) {
      // Shifts the expected page instead of the sheet: with dx = -7, sheet column 593 is compared
      // with drawn column 600.
      for (std::int64_t x = 0; x < sheet.width; ++x) wrong += sheet.Black(x, y) != Drawn(x - dx, y);
    }
    // Only the rectangles' rounded edges may differ.
    EXPECT_LT(wrong, 2 * (1200u + 600u + 833u + 1666u)) << "dx " << dx;
    EXPECT_EQ(sheet.clipped, 0u);
  };
  const StreamJob job = DecodeStream(stream, options);
  EXPECT_EQ(job.Errors(), "");
  // Without this count, a stream that yields no sheet would pass, since the dot checks run only in
  // the callback.
  EXPECT_EQ(sheets, 1u);
}

INSTANTIATE_TEST_SUITE_P(RasterPaths, PrintedPageOf, testing::Values("", "GANNET", "HARRIER"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // A test name suffix cannot be empty, so the built-in model's parameter
                           // needs a name of its own.
                           return *info.param == 0 ? std::string("BuiltIn") : std::string(info.param);
                         });

TEST_F(PrintedPage, InspectAndRenderFromTheCommandLine) {
  const PxdrvRun inspect = RunPxdrv("inspect " + ShellQuote(Prn()));
  EXPECT_EQ(inspect.exitCode, 0) << inspect.err;
  EXPECT_NE(inspect.out.find("PJL    @PJL ENTER LANGUAGE=PCL"), std::string::npos);
  EXPECT_NE(inspect.out.find("page 1 (offset "), std::string::npos);
  EXPECT_NE(inspect.out.find("PCL, 600 dpi, portrait, paper Letter (2)"), std::string::npos) << inspect.out;

  const PxdrvRun json = RunPxdrv("inspect --json " + ShellQuote(Prn()));
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out.front(), '{');

  const std::string prefix = (folder_ / "sheet").string();
  const PxdrvRun render = RunPxdrv("render " + ShellQuote(Prn()) + " -o " + ShellQuote(prefix));
  EXPECT_EQ(render.exitCode, 0) << render.err;
  // The output must be exactly the name of the one file written, so any extra message there fails.
  EXPECT_EQ(render.out, prefix + "-1.png\n");
  EXPECT_TRUE(fs::is_regular_file(prefix + "-1.png"));
  // The script has one page, so a second file would mean a stray sheet.
  EXPECT_FALSE(fs::exists(prefix + "-2.png"));

  // A separate prefix keeps the first render's file from satisfying the check.
  const PxdrvRun grey = RunPxdrv("render --dpi 100 " + ShellQuote(Prn()) + " -o " + ShellQuote(prefix + "-grey"));
  EXPECT_EQ(grey.exitCode, 0) << grey.err;
  EXPECT_TRUE(fs::is_regular_file(prefix + "-grey-1.png"));
}

// Bad input: a diagnostic exit code with the listing still printed; files
// that cannot be read or written are one-line errors with nothing left behind.
TEST_F(PrintedPage, CommandLineErrors) {
  const fs::path broken = folder_ / "broken.prn";
  std::ofstream(broken, std::ios::binary) << "\x1b*b1028m3W\x05\x00" << "A\x0c";
  const PxdrvRun inspect = RunPxdrv("inspect " + ShellQuote(broken.string()));
  // Exit code 1 means the stream was read but has faults, while 2, further down, means that the
  // command could not be carried out.
  EXPECT_EQ(inspect.exitCode, 1);
  EXPECT_NE(inspect.out.find("offset 0: method 1028 row record"), std::string::npos) << inspect.out;
  EXPECT_NE(inspect.err.find("1 diagnostics"), std::string::npos);

  const std::string prefix = (folder_ / "broken").string();
  const PxdrvRun render = RunPxdrv("render " + ShellQuote(broken.string()) + " -o " + ShellQuote(prefix));
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_NE(render.err.find("offset 0: method 1028 row record"), std::string::npos);
  // The page is still written despite the fault, so the image and the error code come together.
  EXPECT_TRUE(fs::is_regular_file(prefix + "-1.png"));

  const PxdrvRun missing = RunPxdrv("inspect " + ShellQuote((folder_ / "missing.prn").string()));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);

  // The print itself is good, so only the missing output directory can cause the error.
  const PxdrvRun unwritable = RunPxdrv("render " + ShellQuote(Prn()) + " -o " + ShellQuote((folder_ / "no/such/dir/x").string()));
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);

  const PxdrvRun badDpi = RunPxdrv("render --dpi 0 " + ShellQuote(Prn()) + " -o " + ShellQuote(prefix));
  EXPECT_EQ(badDpi.exitCode, 2);
  EXPECT_NE(RunPxdrv("render --dpi 5 " + ShellQuote(Prn()) + " -o x").err.find("--dpi must be between"), std::string::npos);

  const fs::path empty = folder_ / "empty.prn";
  // The literal is split because E is a hex digit and would otherwise be read as part of the
  // escape. The file holds only a PCL reset, with nothing to print.
  std::ofstream(empty, std::ios::binary) << "\x1b" "E";
  const PxdrvRun nothing = RunPxdrv("render " + ShellQuote(empty.string()) + " -o " + ShellQuote(prefix + "-empty"));
  // The file can be read, so a job without pages gives 1, not the 2 of a missing file.
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_NE(nothing.err.find("prints no page"), std::string::npos);
}

}  // namespace
