// End to end through the print processor: the example document at each
// pages-per-sheet count and as a 2 × 2 poster, read back from the printer
// stream and compared with MuPDF's rendering of the same pages in the same
// rectangles; then the stream's pages for copies, collation, manual duplex
// and the stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "host/processor/sheet_layout.h"
#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

constexpr int DPI = 300;
constexpr int EXAMPLE_PAGES = 3;
const std::string RESOLUTION = " --set dmPrintQuality=300 --set dmYResolution=300";

std::string Model() { return SourcePath("models/GANNET.PPD").string(); }
std::filesystem::path Example() { return SourcePath("examples/example.pdf"); }

// The stream of the example printed with `settings`; `run` gets pxdrv's answer.
std::string PrintExample(const std::string& name, const std::string& settings, PxdrvRun* run = nullptr) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / (name + ".prn");
  const PxdrvRun done = RunPxdrv("print --model " + ShellQuote(Model()) + RESOLUTION + settings + " " +
                                 ShellQuote(Example().string()) + " -o " + ShellQuote(out.string()));
  EXPECT_EQ(done.exitCode, 0) << done.err;
  if (run != nullptr) *run = done;
  return ReadWholeFile(out);
}

// Compares a printed sheet with its reference, aligned within `reach`
// pixels, keeping both as PNG on failure.
void ExpectSameSheet(const GreyPage& printed, const GreyPage& reference, const std::string& name, double share,
                     std::int64_t reach) {
  ASSERT_EQ(printed.width, reference.width);
  const PageComparison result = ComparePages(printed, reference, reach, DPI / 38);
  auto keep = [&] { return KeepPages(printed, reference, name); };
  testing::Test::RecordProperty("differing", std::to_string(result.differingShare));
  EXPECT_LE(result.differingShare, share) << "offset " << result.dx << "," << result.dy << "; sheets in " << keep();
  EXPECT_LE(std::abs(result.dx), DPI / 50) << name << ": the pages sit in their cells; sheets in " << keep();
  EXPECT_LE(std::abs(result.dy), DPI / 50) << name;
  if (result.greyPixels > 0) {
    EXPECT_NEAR(result.greyDensityPrinted, result.greyDensityReference, 0.05) << "sheets in " << keep();
  }
}

class PagesPerSheet : public testing::TestWithParam<int> {};

TEST_P(PagesPerSheet, MatchMuPdfsPagesInTheSameCells) {
  const int count = GetParam();
  const std::string name = "nup" + std::to_string(count);
  const std::string settings = " --set pagesPerSheet=" + std::to_string(count) + " --set ticketBorderLine=0";
  const std::string stream = PrintExample(name, settings + " --quiet");
  const PageGeometry geometry = DeviceGeometry(Model(), RESOLUTION);
  const std::vector<PagePlace> cells = SheetCells(count, geometry.printableWidth, geometry.printableHeight);
  const std::size_t sheets = (EXAMPLE_PAGES + cells.size() - 1) / cells.size();
  EXPECT_EQ(DecodeStream(stream).pages.size(), sheets);
  for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
    std::vector<PlacedPdfPage> pages;
    for (std::size_t i = 0; i < cells.size() && sheet * cells.size() + i < EXAMPLE_PAGES; ++i) {
      pages.push_back({static_cast<int>(sheet * cells.size() + i + 1), cells[i].map, cells[i].cell});
    }
    std::string error;
    const GreyPage printed = DecodePclPage(stream, geometry, sheet, error);
    ASSERT_EQ(error, "");
    ExpectSameSheet(printed, RenderPdfSheet(Example(), pages, geometry), name + "-" + std::to_string(sheet + 1),
                    0.005, DPI / 25);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PagesPerSheet, testing::Values(2, 4, 9, 16, 25),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A tile may hold too little black and white to find its offset by itself
// (the last holds only the bottom of a disc): the tiles are compared where
// they must lie, give or take a few pixels.
TEST(Poster, TwoByTwoTilesMatchMuPdfsPageEnlarged) {
  const std::string stream = PrintExample("poster", " --quiet --pages 1 --set ticketPagesPerSheet=-4");
  const PageGeometry geometry = DeviceGeometry(Model(), RESOLUTION);
  const std::vector<PagePlace> tiles =
      PosterTiles(2, geometry.printableWidth, geometry.printableHeight, PosterOverlap(DPI));
  ASSERT_EQ(DecodeStream(stream).pages.size(), tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    std::string error;
    const GreyPage printed = DecodePclPage(stream, geometry, i, error);
    ASSERT_EQ(error, "");
    ExpectSameSheet(printed, RenderPdfSheet(Example(), {{1, tiles[i].map, tiles[i].cell}}, geometry),
                    "poster-" + std::to_string(i + 1), 0.01, DPI / 50);
  }
}

// Raster rows of each page of the stream: equal counts for the same sheet.
std::vector<std::size_t> RowsPerPage(const std::string& stream) {
  std::vector<std::size_t> rows;
  for (const StreamPage& page : DecodeStream(stream).pages) rows.push_back(page.summary.rows);
  return rows;
}

TEST(ProcessorCopies, CollatedSetsAndTheirCopyCommand) {
  struct Case {
    const char* name;
    const char* settings;
    std::size_t pages;
    const char* copyCommand;
  };
  const Case cases[] = {
      // The printer makes uncollated copies itself.
      {"printer_copies", " --set dmCopies=2", EXAMPLE_PAGES, "\x1B&l2X"},
      // Collated copies the printer cannot make come from the processor, one each.
      {"processor_collates", " --set dmCopies=2 --set dmCollate=1 --set processorCollates=1", 2 * EXAMPLE_PAGES,
       "\x1B&l1X"},
      {"collate_permitted", " --set dmCopies=3 --set dmCollate=1 --set collatePermitted=1", 3 * EXAMPLE_PAGES,
       "\x1B&l1X"},
  };
  for (const Case& c : cases) {
    const std::string stream = PrintExample(c.name, std::string(" --quiet") + c.settings);
    const std::vector<std::size_t> rows = RowsPerPage(stream);
    ASSERT_EQ(rows.size(), c.pages) << c.name;
    for (std::size_t i = EXAMPLE_PAGES; i < rows.size(); ++i) EXPECT_EQ(rows[i], rows[i % EXAMPLE_PAGES]) << c.name;
    EXPECT_NE(stream.find(c.copyCommand), std::string::npos) << c.name;
    EXPECT_EQ(stream.find("\x1B&l3X"), std::string::npos) << c.name << ": copies made twice";
  }
}

TEST(ManualDuplex, FrontsThenTheMessageThenTheBacks) {
  PxdrvRun run;
  // Duplex asked of a printer without a duplex unit.
  const std::string stream = PrintExample("manual_duplex", " --set dmDuplex=2", &run);
  const std::vector<std::size_t> rows = RowsPerPage(stream);
  const std::vector<std::size_t> single = RowsPerPage(PrintExample("simplex", " --quiet"));
  ASSERT_EQ(single.size(), 3u);
  // Pages 1 and 3 on the fronts, then page 2 and a blank back.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], single[0]);
  EXPECT_EQ(rows[1], single[2]);
  EXPECT_EQ(rows[2], single[1]);
  EXPECT_EQ(rows[3], 0u);
  const std::size_t message = run.err.find("manual duplex: the first 2 sheets are the fronts");
  ASSERT_NE(message, std::string::npos) << run.err;
  EXPECT_LT(run.err.find("page 2 of 4"), message);
  EXPECT_GT(run.err.find("page 3 of 4"), message);
}

TEST(Stamp, OnEverySheetAtItsCorner) {
  const PageGeometry geometry = DeviceGeometry(Model(), RESOLUTION);
  // Printed, top left, transparent; then bottom right.
  for (const auto& [flags, atBottom] : {std::pair{"0x80", false}, std::pair{"0x86", true}}) {
    const std::string stream =
        PrintExample("stamp", std::string(" --quiet --set pagesPerSheet=2 --set stampFlags=") + flags);
    const std::string plain = PrintExample("no_stamp", " --quiet --set pagesPerSheet=2");
    for (std::size_t sheet = 0; sheet < 2; ++sheet) {
      std::string error;
      const GreyPage stamped = DecodePclPage(stream, geometry, sheet, error);
      const GreyPage without = DecodePclPage(plain, geometry, sheet, error);
      ASSERT_EQ(error, "");
      // Where the two differ: the stamp, within an inch of its corner's edges.
      std::int64_t differing = 0;
      std::int64_t outside = 0;
      for (std::int64_t y = 0; y < stamped.height; ++y) {
        for (std::int64_t x = 0; x < stamped.width; ++x) {
          if (stamped.At(x, y) == without.At(x, y)) continue;
          ++differing;
          const bool nearEdge = atBottom ? y > stamped.height - DPI / 2 && x > stamped.width - 3 * DPI
                                         : y < DPI / 2 && x < 3 * DPI;
          if (!nearEdge) ++outside;
        }
      }
      EXPECT_GT(differing, 200) << flags << " sheet " << sheet + 1;
      EXPECT_EQ(outside, 0) << flags << " sheet " << sheet + 1;
    }
  }
}

TEST(SavedSettings, PrintWithTheRecordAndRefuseABrokenOne) {
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory();
  const std::string defaults = (folder / "defaults.rec").string();
  const std::string saved = (folder / "two_up.rec").string();
  ASSERT_EQ(RunPxdrv("settings defaults --model " + ShellQuote(Model()) + " -o " + ShellQuote(defaults)).exitCode, 0);
  ASSERT_EQ(RunPxdrv("settings set " + ShellQuote(defaults) + " pagesPerSheet=2 -o " + ShellQuote(saved)).exitCode, 0);
  EXPECT_EQ(DecodeStream(PrintExample("saved", " --quiet --settings " + ShellQuote(saved))).pages.size(), 2u);
  // --set goes on top of the saved record.
  EXPECT_EQ(DecodeStream(PrintExample("saved_set", " --quiet --settings " + ShellQuote(saved) +
                                                      " --set pagesPerSheet=4"))
                .pages.size(),
            1u);

  const std::filesystem::path broken = WriteStateFile("broken.rec", std::string(100, 'x'));
  const std::filesystem::path out = folder / "broken.prn";
  const PxdrvRun run = RunPxdrv("print --model " + ShellQuote(Model()) + " --settings " + ShellQuote(broken.string()) +
                                " " + ShellQuote(Example().string()) + " -o " + ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("is not a valid settings record"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
