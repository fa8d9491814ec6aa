// PCL rectangles, fill patterns, transparency and logical operations, and
// the HP-GL/2 block rules, drawn from streams written by hand: Letter at
// 300 dpi, the logical page's origin at sheet dot (75, 150).
#include <gtest/gtest.h>

#include <functional>

#include "stream/decoder.h"
#include "stream/listing.h"
#include "support/stream_text.h"

namespace {

constexpr std::int64_t LEFT = 75, TOP = 150;

struct Drawn {
  StreamJob job;
  std::vector<Sheet> sheets;
  // A dot of the first sheet, in logical page dots.
  bool Black(std::int64_t x, std::int64_t y) const { return sheets.at(0).Black(LEFT + x, TOP + y); }
  // Black dots of the first sheet in the logical square [x, x + side) × [y, y + side).
  std::size_t Count(std::int64_t x, std::int64_t y, std::int64_t side) const {
    std::size_t count = 0;
    for (std::int64_t j = y; j < y + side; ++j)
      for (std::int64_t i = x; i < x + side; ++i) count += Black(i, j);
    return count;
  }
};

Drawn Draw(const std::string& stream) {
  Drawn drawn;
  StreamOptions options;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) { drawn.sheets.push_back(sheet); };
  drawn.job = DecodeStream(stream, options);
  return drawn;
}

// A rectangle of `size` dots at logical (x, y) filled as `fill` says.
std::string Rect(int x, int y, int size, const std::string& fill) {
  return Esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y") +
         Esc("*c" + std::to_string(size) + "a" + std::to_string(size) + "b" + fill);
}

TEST(StreamPrintModel, RulesAloneMakeAPageAndLeaveTheCursor) {
  const Drawn drawn = Draw(Esc("E") + Rect(100, 40, 20, "0P") + Esc("*c720h72V") + Esc("*c0P") + "\f");
  ASSERT_EQ(drawn.sheets.size(), 1u);
  ASSERT_EQ(drawn.job.pages.size(), 1u);
  EXPECT_EQ(drawn.job.pages[0].summary.rectangles, 2u);
  EXPECT_EQ(drawn.job.cursorX, 100);
  EXPECT_EQ(drawn.job.cursorY, 40);
  // The second rule is 720 decipoints (300 dots) wide and 72 (30 dots) high.
  EXPECT_EQ(drawn.sheets[0].CountBlack(), 300u * 30u);
  EXPECT_TRUE(drawn.Black(100, 40) && drawn.Black(399, 69));
  EXPECT_FALSE(drawn.Black(400, 40) || drawn.Black(100, 70) || drawn.Black(99, 40) || drawn.Black(100, 39));
  EXPECT_EQ(drawn.job.Errors(), "");
  EXPECT_NE(FormatListing(drawn.job).find("2 rectangles"), std::string::npos);
}

TEST(StreamPrintModel, EraseFillPaintsWhite) {
  const Drawn drawn = Draw(Rect(0, 0, 40, "0P") + Rect(10, 10, 20, "1P"));
  EXPECT_EQ(drawn.Count(0, 0, 40), 40u * 40u - 20u * 20u);
  EXPECT_FALSE(drawn.Black(10, 10));
  EXPECT_TRUE(drawn.Black(9, 10));
}

TEST(StreamPrintModel, ShadingDensityMatchesThePercentage) {
  for (int percent : {0, 2, 10, 25, 50, 90, 100}) {
    SCOPED_TRACE(percent);
    const Drawn drawn = Draw(Esc("*c" + std::to_string(percent) + "G") + Rect(3, 5, 64, "2P"));
    EXPECT_EQ(drawn.Count(3, 5, 64), static_cast<std::size_t>((percent * 256 + 50) / 100 * 16));
    EXPECT_EQ(drawn.Count(-20, -20, 120), drawn.Count(3, 5, 64));
  }
  // Shading is spread out: a half-tone leaves no two black dots side by side.
  const Drawn half = Draw(Esc("*c50G") + Rect(0, 0, 32, "2P"));
  for (std::int64_t y = 0; y < 32; ++y)
    for (std::int64_t x = 0; x + 1 < 32; ++x) ASSERT_FALSE(half.Black(x, y) && half.Black(x + 1, y));
}

TEST(StreamPrintModel, CrossHatchPatterns) {
  // Sheet dots: lines one dot wide every 16.
  const std::function<bool(std::int64_t, std::int64_t)> expected[] = {
      [](auto, auto y) { return y % 16 == 0; },
      [](auto x, auto) { return x % 16 == 0; },
      [](auto x, auto y) { return (x + y) % 16 == 0; },
      [](auto x, auto y) { return (x - y + 1600) % 16 == 0; },
      [](auto x, auto y) { return x % 16 == 0 || y % 16 == 0; },
      [](auto x, auto y) { return (x + y) % 16 == 0 || (x - y + 1600) % 16 == 0; },
  };
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    const Drawn drawn = Draw(Esc("*c" + std::to_string(id) + "G") + Rect(0, 0, 48, "3P"));
    std::size_t wrong = 0;
    for (std::int64_t y = TOP; y < TOP + 48; ++y)
      for (std::int64_t x = LEFT; x < LEFT + 48; ++x) wrong += drawn.sheets[0].Black(x, y) != expected[id - 1](x, y);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(drawn.Count(-10, -10, 70), drawn.Count(0, 0, 48));
  }
  const Drawn unknown = Draw(Esc("*c7G") + Rect(0, 0, 48, "3P"));
  EXPECT_EQ(unknown.sheets.at(0).CountBlack(), 0u);
  EXPECT_NE(unknown.job.Errors().find("not defined"), std::string::npos);
}

// An 8 x 8 pattern: the top-left 4 x 4 quarter black.
std::string Download(int id) {
  std::string pattern = Bytes({0, 0, 1, 0, 0, 8, 0, 8});
  for (int row = 0; row < 8; ++row) pattern += static_cast<char>(row < 4 ? 0xF0 : 0x00);
  return Esc("*c" + std::to_string(id) + "G") + Esc("*c" + std::to_string(pattern.size()) + "W") + pattern;
}

TEST(StreamPrintModel, UserDefinedPatterns) {
  // Fill 4 takes the pattern of Esc*c#G; fill 5 the current one of Esc*v4T.
  for (const std::string& fill : {Esc("*c7G") + Rect(0, 0, 40, "4P"), Esc("*v4T") + Esc("*c1G") + Rect(0, 0, 40, "5P")}) {
    const Drawn drawn = Draw(Download(9) + Download(7) + fill);
    ASSERT_EQ(drawn.job.Errors(), "");
    std::size_t wrong = 0;
    for (std::int64_t y = TOP; y < TOP + 40; ++y)
      for (std::int64_t x = LEFT; x < LEFT + 40; ++x) wrong += drawn.sheets[0].Black(x, y) != (x % 8 < 4 && y % 8 < 4);
    EXPECT_EQ(wrong, 0u);
  }
  // Deleted (Esc*c2Q deletes the pattern of Esc*c#G), undefined or broken: reported, nothing drawn.
  for (const std::string& stream : {Download(7) + Esc("*c2Q") + Rect(0, 0, 40, "4P"), Esc("*c3G") + Rect(0, 0, 40, "4P"),
                                    Esc("*c2G") + Esc("*c4W") + Bytes({0, 0, 1, 0}) + Rect(0, 0, 40, "4P")}) {
    const Drawn drawn = Draw(stream);
    EXPECT_EQ(drawn.sheets.at(0).CountBlack(), 0u);
    EXPECT_NE(drawn.job.Errors(), "");
  }
}

TEST(StreamPrintModel, PatternTransparency) {
  // A 50% shade over a black square: transparent white dots keep the black, opaque ones paint white.
  const std::string under = Rect(0, 0, 32, "0P") + Esc("*c50G");
  EXPECT_EQ(Draw(under + Rect(0, 0, 32, "2P")).Count(0, 0, 32), 32u * 32u);
  EXPECT_EQ(Draw(under + Esc("*v1O") + Rect(0, 0, 32, "2P")).Count(0, 0, 32), 32u * 32u / 2);
}

TEST(StreamPrintModel, LogicalOperationsOnRectangles) {
  // A black rule over half of the test square, then a black rectangle over all of it.
  struct Case {
    int rop;
    std::size_t leftBlack, rightBlack;  // of the 16 x 32 halves
  } cases[] = {
      {252, 512, 512},  // source or pattern: black
      {0, 512, 512},    // black
      {255, 0, 0},      // white
      {170, 512, 0},    // the destination
      {85, 0, 512},     // the destination inverted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    const std::string stream = Esc("*p0x0Y") + Esc("*c16a32b0P") + Esc("*l" + std::to_string(c.rop) + "O") +
                               Esc("*c32a32b0P");
    const Drawn drawn = Draw(stream);
    std::size_t left = 0, right = 0;
    for (std::int64_t y = 0; y < 32; ++y)
      for (std::int64_t x = 0; x < 32; ++x) (x < 16 ? left : right) += drawn.Black(x, y);
    EXPECT_EQ(left, c.leftBlack);
    EXPECT_EQ(right, c.rightBlack);
  }
}

TEST(StreamPrintModel, RasterThroughTransparencyPatternAndLogicalOperation) {
  // One row 0xF0 0x0F at the logical origin over a black rule 16 dots wide.
  const std::string rule = Rect(0, 0, 16, "0P") + Esc("*p0x0Y");
  const std::string row = Esc("*r1A") + Esc("*b2W") + Bytes({0xF0, 0x0F}) + Esc("*rB");
  struct Case {
    std::string setup;
    std::string expected;  // the 16 dots of the row, '#' black
  } cases[] = {
      {"", "################"},
      {Esc("*v1N"), "####........####"},            // opaque source: its white dots paint white
      {Esc("*v1N") + Esc("*l85O"), "................"},  // the destination inverted, source ignored
      {Esc("*v1T"), "################"},            // white pattern, transparent: nothing changes
      {Esc("*v1O") + Esc("*v1T"), "....########...."},  // white pattern, opaque: the black dots paint white
      {Esc("*l204O"), "################"},           // the source copied, white dots transparent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const Drawn drawn = Draw(rule + c.setup + row);
    std::string dots;
    for (std::int64_t x = 0; x < 16; ++x) dots += drawn.Black(x, 0) ? '#' : '.';
    EXPECT_EQ(dots, c.expected);
    EXPECT_TRUE(drawn.Black(0, 1));  // the rule's next row is untouched
  }
  // Raster through a shade on white paper: a 50% shade of the row's black dots.
  const Drawn shaded = Draw(Esc("*c50G") + Esc("*v2T") + Esc("*p0x0Y") + Esc("*r1A") +
                            Esc("*b4W") + Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + Esc("*b4W") + Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(shaded.Count(0, 0, 32), 32u);
}

TEST(StreamPrintModel, RectanglesTurnWithTheLogicalPage) {
  // Landscape: logical x runs up the sheet from its bottom edge, y rightwards from the top margin.
  const Drawn drawn = Draw(Esc("&l1O") + Rect(10, 20, 5, "0P"));
  const Sheet& sheet = drawn.sheets.at(0);
  EXPECT_EQ(sheet.CountBlack(), 25u);
  const std::int64_t x = 150 + 20, y = 3299 - 60 - 10;
  EXPECT_TRUE(sheet.Black(x, y) && sheet.Black(x + 4, y - 4));
  EXPECT_FALSE(sheet.Black(x + 5, y) || sheet.Black(x, y + 1));
}

TEST(StreamPrintModel, ResetRestoresTheDefaults) {
  const Drawn drawn = Draw(Esc("*l255O") + Esc("*c8G") + Esc("*c10a10B") + Esc("E") + Esc("*c0P") + Rect(0, 0, 4, "2P"));
  ASSERT_EQ(drawn.sheets.size(), 1u);
  EXPECT_EQ(drawn.sheets[0].CountBlack(), 0u);  // no size before the rectangle, then shade 0
  const Drawn black = Draw(Esc("*l255O") + Esc("E") + Rect(0, 0, 4, "0P"));
  EXPECT_EQ(black.sheets.at(0).CountBlack(), 16u);
}

// --- HP-GL/2 blocks ---------------------------------------------------------

std::vector<std::string> HpglEntries(const StreamJob& job) {
  std::vector<std::string> entries;
  for (const ListingEntry& entry : job.listing) {
    if (entry.kind == "HPGL") entries.push_back(entry.name + (entry.value.empty() ? "" : " " + entry.value));
  }
  return entries;
}

TEST(StreamPrintModel, OrientationAfterAnHpglSetUpTakesEffect) {
  const Drawn drawn = Draw(Esc("%0B") + "IN;SP1;" + Esc("%0A") + Esc("&l1O") + Rect(10, 20, 5, "0P"));
  ASSERT_EQ(drawn.job.pages.size(), 1u);
  EXPECT_EQ(drawn.job.pages[0].summary.orientation, 1);
  EXPECT_TRUE(drawn.sheets.at(0).Black(150 + 20, 3299 - 60 - 10));
  // Once the page is marked, it keeps its placement.
  const Drawn marked = Draw(Rect(0, 0, 5, "0P") + Esc("&l1O"));
  EXPECT_EQ(marked.job.pages.at(0).summary.orientation, 0);
}

TEST(StreamPrintModel, LabelTerminatorLastsAcrossBlocks) {
  const StreamJob job = DecodeStream(Esc("%0B") + "DT@;" + Esc("%1A") + Esc("%1B") + "LBhi@PU;" + Esc("%0A") + Esc("%0B") +
                                     "IN;LBab\x03PU;" + Esc("%0A"));
  EXPECT_EQ(HpglEntries(job), (std::vector<std::string>{"DT @", "LB hi@", "PU", "IN", "LB ab\\x03", "PU"}));
  EXPECT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].summary.hpglLabels, 2u);
  EXPECT_NE(FormatListing(job).find("2 HP-GL/2 labels"), std::string::npos);
}

TEST(StreamPrintModel, EnteringHpglAgainInsideHpgl) {
  for (const char* again : {"%0B", "%1B"}) {
    SCOPED_TRACE(again);
    const StreamJob job = DecodeStream(Esc("%0B") + "IN;" + Esc(again) + "PA10,10;" + Esc("%0A"));
    EXPECT_EQ(HpglEntries(job), (std::vector<std::string>{"IN", "PA 10,10"}));
    EXPECT_EQ(job.Errors(), "");
    EXPECT_EQ(job.Find("%B").size(), 2u);
  }
}

}  // namespace
