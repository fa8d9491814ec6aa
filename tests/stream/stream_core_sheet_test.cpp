// Where the reader puts each kind of mark on the physical sheet.
#include <gtest/gtest.h>

#include <algorithm>

#include "stream/decoder.h"
#include "support/stream_text.h"

namespace {


struct Dot {
  std::int64_t x;
  std::int64_t y;
  bool operator==(const Dot&) const = default;
};

// The sheet's size and its only black dot.
struct Drawn {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<Dot> black;
};

Drawn Draw(const std::string& stream) {
  Drawn drawn;
  StreamOptions options;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) {
    drawn.width = sheet.width;
    drawn.height = sheet.height;
    for (std::int64_t y = 0; y < sheet.height; ++y) {
      for (std::size_t b = 0; b < sheet.Stride(); ++b) {
        if (sheet.bits[static_cast<std::size_t>(y) * sheet.Stride() + b] == 0) continue;
        for (std::int64_t x = static_cast<std::int64_t>(b) * 8; x < static_cast<std::int64_t>(b + 1) * 8; ++x) {
          if (sheet.Black(x, y)) drawn.black.push_back({x, y});
        }
      }
    }
  };
  const StreamJob job = DecodeStream(stream, options);
  EXPECT_EQ(job.Errors(), "");
  return drawn;
}

TEST(StreamSheet, RasterIsPlacedAsThePrinterPlacesIt) {
  const std::string uel = "\x1b%-12345X";
  const std::string pcl300 = Esc("&u300D") + Esc("*t300R");
  const std::string dot = Esc("*r1A") + Esc("*b0m1W") + "\x80" + Esc("*rB") + "\x0c";
  const struct {
    const char* name;
    std::string stream;
    std::int64_t width, height;
    Dot black;
  } cases[] = {
      // The logical page: 1/4 inch in, y = 0 at the half-inch top margin.
      {"portrait", pcl300 + Esc("&l2A") + Esc("*p0x0Y") + dot, 2550, 3300, {75, 150}},
      {"top_margin_zero", pcl300 + Esc("&l0E") + Esc("*p10x0Y") + dot, 2550, 3300, {85, 0}},
      {"registration", pcl300 + Esc("&l24U") + Esc("&l-24Z") + Esc("*p0x0Y") + dot, 2550, 3300, {85, 140}},
      {"a4", pcl300 + Esc("&l26A") + Esc("*p0x0Y") + dot, 2480, 3508, {71, 150}},
      // Landscape: the logical page a quarter turn counter-clockwise, rows
      // advancing left along the sheet's rows.
      {"landscape", pcl300 + Esc("&l1O") + Esc("*p100x0Y") + dot, 2550, 3300, {150, 3299 - 60 - 99}},
      // The family's printer line: 2/15 inch in, 1/6 inch down.
      {"method_1028", pcl300 + Esc("*b1028m3W") + Bytes({0x01, 0x00, 0x80}) + "\x0c", 2550, 3300, {40, 50}},
      {"method_1027", uel + "@PJL SET RAS1200MODE=TRUE\n@PJL ENTER LANGUAGE=PCL\n" + Esc("*b1027m13W") +
                          Bytes({0x00, 0x0B, 0x00, 0x20, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x10, 0x80, 0x00}) + "\x0c",
       10200, 13200, {160 + 32, 200 + 3}},
      // Host-based lines: 8.5 inches centred on the sheet, 1/6 inch down.
      {"host_based", uel + "@PJL ENTER LANGUAGE = HBP\n@L" + Bytes({0}) + "@J" + Bytes({1, 1}) + "@G" +
                         Bytes({0, 0, 4, 0x01, 0x08, 0x80, 0xFF}) + "@F",
       5100, 6600, {8, 100}},
      {"host_based_legal", uel + "@PJL ENTER LANGUAGE = HBP\n@L" + Bytes({5}) + "@J" + Bytes({1, 5}) + "@G" +
                               Bytes({0, 0, 3, 0x01, 0x00, 0x01}) + "@F",
       2550, 4200, {7, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn drawn = Draw(c.stream);
    EXPECT_EQ(drawn.width, c.width);
    EXPECT_EQ(drawn.height, c.height);
    EXPECT_EQ(drawn.black, std::vector<Dot>{c.black});
  }
}

// HP-GL/2 is plotted in the picture frame: by default anchored at the
// logical page's origin, 1 inch shorter than the sheet, y up from its bottom.
TEST(StreamSheet, HpglIsPlottedInThePictureFrame) {
  const std::string stream = Esc("E") + Esc("&u300D") + Esc("*t300R") + Esc("%0B") +
                             "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;" + Esc("%0A") + "\x0c";
  const Drawn drawn = Draw(stream);
  ASSERT_FALSE(drawn.black.empty());
  Dot low = drawn.black.front(), high = drawn.black.front();
  for (const Dot& dot : drawn.black) {
    low = {std::min(low.x, dot.x), std::min(low.y, dot.y)};
    high = {std::max(high.x, dot.x), std::max(high.y, dot.y)};
  }
  // One inch square from (75, 150 + 3000) up and right, give or take the pen.
  EXPECT_NEAR(low.x, 75, 2);
  EXPECT_NEAR(high.x, 375, 2);
  EXPECT_NEAR(low.y, 3150 - 300, 2);
  EXPECT_NEAR(high.y, 3150, 2);
}

// A registration sent after the frame was anchored moves the logical page,
// and the frame in it, on the sheet already being drawn.
TEST(StreamSheet, RegistrationMovesTheAnchoredFrame) {
  const std::string dot = Esc("*p0x0Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80" + Esc("*rB");
  const std::string stream = Esc("E") + Esc("&u300D") + Esc("*t300R") + dot + Esc("*p0x0Y") + Esc("*c0T") +
                             Esc("&l72U") + Esc("%0B") + "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;" + Esc("%0A") +
                             "\x0c";
  const Drawn drawn = Draw(stream);
  ASSERT_FALSE(drawn.black.empty());
  std::int64_t left = drawn.black.back().x;
  for (const Dot& dot : drawn.black) {
    if (dot.y > 1000) left = std::min(left, dot.x);
  }
  // 72 decipoints are 30 dots at 300 dpi.
  EXPECT_NEAR(left, 75 + 30, 2);
}

}  // namespace
