/*
 * Checks drawing on a one-bit sheet and writing sheets out as PNG. The drawing tests compare black
 * counts, bounding rectangles and clipped counts with numbers worked out by hand, or with a sheet
 * set dot by dot. Fills go by dot centres, so dot (x, y) stands for the point (x + 0.5, y + 0.5).
 * The PNG tests encode to memory, write the bytes to a file and decode that with libpng.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <limits>

#include "stream/png_writer.h"
#include "stream/sheet.h"
#include "support/state.h"

namespace {

using Contours = std::vector<std::vector<SheetPoint>>;

// The corners run clockwise as seen on the sheet, since y grows downwards. Reversing them keeps
// the outline and flips only the winding, which decides between a hole and an overlap under the
// nonzero rule.
std::vector<SheetPoint> Box(double left, double top, double right, double bottom,
                            bool clockwise = true) {
  std::vector<SheetPoint> box{{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  if (!clockwise) std::reverse(box.begin(), box.end());
  return box;
}

// The smallest rectangle holding every black dot: left, top, right, bottom (inclusive).
std::array<std::int64_t, 4> Bounds(const Sheet& sheet) {
  // An inverted rectangle lets the first black dot set all four sides. A blank sheet keeps these
  // values, hence {40, 40, -1, -1} for the degenerate contours.
  std::array<std::int64_t, 4> b{sheet.width, sheet.height, -1, -1};
  for (std::int64_t y = 0; y < sheet.height; ++y)
    for (std::int64_t x = 0; x < sheet.width; ++x)
      if (sheet.Black(x, y)) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x),
                                  std::max(b[3], y)};
  return b;
}

TEST(StreamDrawSheet, SizesAboveTheCapOrNotPositiveAreRefused) {
  EXPECT_FALSE(MakeSheet(0, 10));
  EXPECT_FALSE(MakeSheet(10, -1));
  EXPECT_FALSE(MakeSheet(20001, 10));
  EXPECT_FALSE(MakeSheet(10, 1LL << 40));
  auto sheet = MakeSheet(13, 2);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->bits.size(), 4u);  // two bytes a row
}

TEST(StreamDrawSheet, DotsOffTheSheetAreCountedNotStored) {
  auto sheet = MakeSheet(10, 3);
  sheet->Set(9, 2);
  sheet->Set(10, 0);
  sheet->Set(-1, 1);
  EXPECT_TRUE(sheet->Black(9, 2));
  EXPECT_FALSE(sheet->Black(10, 0));
  EXPECT_EQ(sheet->clipped, 2u);
  // Bits from column 6, not byte aligned, running off the right edge and below the sheet.
  const std::uint8_t bits[] = {0xF0, 0x0F};
  PlaceBits(*sheet, 6, 0, bits, 16);
  PlaceBits(*sheet, 0, 5, bits, 8);
  EXPECT_TRUE(sheet->Black(6, 0) && sheet->Black(9, 0));
  EXPECT_EQ(sheet->CountBlack(), 5u);
  // Only black bits count as clipped. The 16 bits span columns 6 to 21: the first four land on 6
  // to 9, the last four fall on 18 to 21 and are counted, the white ones between are not. Row 5 is
  // below the sheet, so the four black bits of 0xF0 count too.
  EXPECT_EQ(sheet->clipped, 2u + 4u + 4u);
  sheet->Clear(9, 2);
  EXPECT_FALSE(sheet->Black(9, 2));
}

// Set is the reference for PlaceBits. The offsets include runs wholly off either side, and 40 bits
// from -5 overrun both edges of the 29-dot row at once. Comparing whole bytes also catches a stray
// bit in the row's padding.
TEST(StreamDrawSheet, PlacedBitsMatchSettingEachDot) {
  const std::uint8_t bits[] = {0xA5, 0xFF, 0x3C, 0x81, 0x7E};
  for (std::int64_t x = -20; x <= 30; ++x) {
    for (std::size_t count : {1u, 7u, 8u, 9u, 17u, 40u}) {
      SCOPED_TRACE(testing::Message() << "x " << x << ", " << count << " bits");
      auto placed = MakeSheet(29, 1);
      auto expected = MakeSheet(29, 1);
      PlaceBits(*placed, x, 0, bits, count);
      for (std::size_t i = 0; i < count; ++i)
        if ((bits[i / 8] >> (7 - i % 8)) & 1) expected->Set(x + static_cast<std::int64_t>(i), 0);
      EXPECT_EQ(placed->bits, expected->bits);
      EXPECT_EQ(placed->clipped, expected->clipped);
    }
  }
}

TEST(StreamDrawSheet, PolygonFills) {
  struct Case {
    const char* name;
    Contours contours;
    FillRule rule;
    std::size_t black;
    std::array<std::int64_t, 4> bounds;
  };
  // Two 400-dot boxes sharing 100 dots give 400 + 400 - 200 = 600 under even-odd and 700 under
  // nonzero. The fractional box holds the centres 10.5, 11.5 and 12.5 across but only 21.5 down:
  // 20.5 is above its top, and 22.5 lies on its bottom edge, which is not inside. The triangle
  // keeps the dots with x + y up to 38, so 39 + 38 + ... + 1 = 780.
  const Case cases[] = {
      {"integer rectangle covers exactly its dots", {Box(10, 20, 30, 25)}, FillRule::EVEN_ODD, 100,
       {10, 20, 29, 24}},
      {"either winding", {Box(10, 20, 30, 25, false)}, FillRule::NON_ZERO, 100, {10, 20, 29, 24}},
      {"a dot is inside when its centre is", {Box(10.4, 20.6, 12.6, 22.5)}, FillRule::EVEN_ODD,
       3, {10, 21, 12, 21}},
      {"overlap, even-odd leaves the shared part white",
       {Box(0, 0, 20, 20), Box(10, 10, 30, 30)}, FillRule::EVEN_ODD, 600, {0, 0, 29, 29}},
      {"overlap, nonzero fills the union", {Box(0, 0, 20, 20), Box(10, 10, 30, 30)},
       FillRule::NON_ZERO, 700, {0, 0, 29, 29}},
      {"a hole wound the other way", {Box(0, 0, 30, 30), Box(10, 10, 20, 20, false)},
       FillRule::NON_ZERO, 800, {0, 0, 29, 29}},
      {"a hole wound the same way stays black under nonzero",
       {Box(0, 0, 30, 30), Box(10, 10, 20, 20)}, FillRule::NON_ZERO, 900, {0, 0, 29, 29}},
      {"right triangle: the dots on the diagonal have their centres outside",
       {{{0, 0}, {40, 0}, {0, 40}}}, FillRule::EVEN_ODD, 780, {0, 0, 38, 38}},
      {"degenerate contours draw nothing", {{{5, 5}, {9, 9}}, {}}, FillRule::NON_ZERO, 0,
       {40, 40, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = MakeSheet(40, 40);
    FillPolygon(*sheet, c.contours, c.rule);
    EXPECT_EQ(sheet->CountBlack(), c.black);
    EXPECT_EQ(Bounds(*sheet), c.bounds);
    EXPECT_EQ(sheet->clipped, 0u);
  }
}

TEST(StreamDrawSheet, NeighbouringShapesNeitherOverlapNorLeaveAGap) {
  auto sheet = MakeSheet(50, 50);
  FillPolygon(*sheet, {{{0, 0}, {40, 0}, {0, 40}}}, FillRule::EVEN_ODD);
  const std::size_t first = sheet->CountBlack();
  FillPolygon(*sheet, {{{40, 0}, {40, 40}, {0, 40}}}, FillRule::EVEN_ODD);
  // The first triangle leaves out the 40 dots centred exactly on the shared diagonal, so the
  // second must take them: 780 + 820. A total of 1600 on one sheet rules out a gap; separate
  // counts adding up to 1600 rule out an overlap.
  EXPECT_EQ(sheet->CountBlack(), 1600u);
  auto alone = MakeSheet(50, 50);
  FillPolygon(*alone, {{{40, 0}, {40, 40}, {0, 40}}}, FillRule::EVEN_ODD);
  EXPECT_EQ(first + alone->CountBlack(), 1600u);
}

TEST(StreamDrawSheet, HostilePolygonsAreClippedAndCounted) {
  auto sheet = MakeSheet(20, 20);
  FillPolygon(*sheet, {Box(-10, -10, 10, 10)}, FillRule::NON_ZERO);
  EXPECT_EQ(sheet->CountBlack(), 100u);
  // The box covers 20 x 20 = 400 dots, and only the 10 x 10 part from the origin is on the sheet.
  EXPECT_EQ(sheet->clipped, 300u);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  FillPolygon(*sheet, {Box(-1e300, -1e300, 1e300, 1e300)}, FillRule::EVEN_ODD);
  EXPECT_EQ(sheet->CountBlack(), 400u);
  auto other = MakeSheet(20, 20);
  // No particular picture is expected from NaN and infinite corners; the call has to return with
  // the count within the sheet's 400 dots.
  FillPolygon(*other, Contours{{{nan, 1}, {infinity, 2}, {3, nan}}}, FillRule::EVEN_ODD);
  EXPECT_LE(other->CountBlack(), 400u);
}

TEST(StreamDrawSheet, Strokes) {
  struct Case {
    const char* name;
    std::vector<SheetPoint> points;
    double width;
    bool closed;
    std::array<std::int64_t, 4> bounds;
    std::size_t black;  // 0: not checked exactly
  };
  // The single point fills a 4 x 4 block less its corners, 16 - 4 = 12: a corner dot's centre is
  // 1.5 away on both axes, about 2.12 from the middle and so outside the radius of 2.
  const Case cases[] = {
      {"horizontal, round caps reach half the width beyond the ends",
       {{20, 20}, {60, 20}}, 10, false, {15, 15, 64, 24}, 0},
      {"a hairline is one dot wide", {{10.5, 5}, {10.5, 45}}, 0.1, false, {10, 5, 10, 44}, 0},
      {"closed square, outline only", {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 2, true,
       {9, 9, 50, 50}, 0},
      {"one point leaves a dot", {{30, 30}}, 4, false, {28, 28, 31, 31}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = MakeSheet(80, 80);
    StrokePolyline(*sheet, c.points, c.width, c.closed);
    EXPECT_EQ(Bounds(*sheet), c.bounds);
    if (c.black != 0) {
      EXPECT_EQ(sheet->CountBlack(), c.black);
    }
  }
  auto square = MakeSheet(80, 80);
  StrokePolyline(*square, {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 2, true);
  EXPECT_FALSE(square->Black(30, 30));
  // The outline lies between a 42 x 42 and a 38 x 38 square: 1764 - 1444 = 320 dots.
  EXPECT_EQ(square->CountBlack(), 4u * 40u * 2u);
}

TEST(StreamDrawSheet, MiterAndBevelJoins) {
  // A right angle at (40, 40): the miter fills the outer corner square, the bevel cuts it.
  const std::vector<SheetPoint> corner{{10, 40}, {40, 40}, {40, 10}};
  // Butt caps add nothing past the ends, so only the join changes the count. Dot (44, 44) lies in
  // the outer corner square, beyond the bevel's cut from (45, 40) to (40, 45).
  auto count = [&](LineJoin join) {
    auto sheet = MakeSheet(80, 80);
    FillPolygon(*sheet, StrokeContours(corner, 10, false, {LineCap::BUTT, join, 5}),
                FillRule::NON_ZERO);
    return std::pair{sheet->CountBlack(), sheet->Black(44, 44)};
  };
  const auto miter = count(LineJoin::MITER);
  const auto bevel = count(LineJoin::BEVEL);
  const auto none = count(LineJoin::NONE);
  // Two 30 x 10 bodies sharing a 5 x 5 square, and the 5 x 5 miter corner.
  EXPECT_EQ(miter.first, 2u * 300u - 25u + 25u);
  EXPECT_TRUE(miter.second);
  EXPECT_FALSE(bevel.second);
  EXPECT_GT(bevel.first, none.first);
  EXPECT_LT(bevel.first, miter.first);
}

// Rows keep the samples as the file packs them, so a ten-dot bilevel row is two bytes.
struct DecodedPng {
  png_uint_32 width = 0, height = 0, pixelsPerMetre = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<std::vector<std::uint8_t>> rows;
};

// Decodes with libpng; its errors longjmp here, past nothing with a destructor.
bool ReadPngFrom(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng's default jumps back here, so both structs are created
  // first and freed on this path. The output may be half filled by then; ReadPng discards it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  int unit = 0;
  png_uint_32 y = 0;
  png_get_pHYs(png, info, &out.pixelsPerMetre, &y, &unit);
  out.rows.assign(out.height, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
  for (auto& row : out.rows) png_read_row(png, row.data(), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A file that cannot be opened or decoded comes back as a default DecodedPng, whose zero sizes and
// depths fail the callers' checks.
DecodedPng ReadPng(const std::string& path) {
  DecodedPng out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  if (!ReadPngFrom(file, out)) out = DecodedPng{};
  std::fclose(file);
  return out;
}

TEST(StreamDrawSheet, PngFilesRoundTripWithTheirResolution) {
  auto sheet = MakeSheet(10, 2);
  sheet->Set(0, 0);
  sheet->Set(9, 1);
  std::string error;
  PngBytes png;
  ASSERT_TRUE(EncodeSheetPng(*sheet, 600, png, error)) << error;
  const DecodedPng bilevel = ReadPng(WriteStateFile("sheet.png", std::string(png.begin(), png.end())).string());
  EXPECT_EQ(bilevel.width, 10u);
  EXPECT_EQ(bilevel.height, 2u);
  EXPECT_EQ(bilevel.bitDepth, 1);
  EXPECT_EQ(bilevel.colourType, PNG_COLOR_TYPE_GRAY);
  // PNG stores dots per metre as a whole number: 600 / 0.0254 = 23622.05.
  EXPECT_EQ(bilevel.pixelsPerMetre, 23622u);  // 600 dpi
  // Black is 0 in a grey PNG; the bits after column 9 are padding.
  ASSERT_EQ(bilevel.rows.size(), 2u);
  EXPECT_EQ(bilevel.rows[0][0], 0x7F);
  EXPECT_EQ(bilevel.rows[0][1] & 0xC0, 0xC0);
  EXPECT_EQ(bilevel.rows[1][0], 0xFF);
  // Dot 9 is black, so columns 8 and 9 read 1 and 0, which is 0x80 under the mask.
  EXPECT_EQ(bilevel.rows[1][1] & 0xC0, 0x80);

  const std::vector<std::uint8_t> grey = {0, 128, 255, 7, 8, 9};
  ASSERT_TRUE(EncodeGreyPng(3, 2, grey, 300, png, error)) << error;
  const DecodedPng decoded = ReadPng(WriteStateFile("grey.png", std::string(png.begin(), png.end())).string());
  EXPECT_EQ(decoded.bitDepth, 8);
  EXPECT_EQ(decoded.pixelsPerMetre, 11811u);
  EXPECT_EQ(decoded.rows[1], (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST(StreamDrawSheet, PngEncodingRefusesSamplesThatDoNotMatchTheSize) {
  std::string error;
  PngBytes png;
  const std::vector<std::uint8_t> grey(5, 0);
  EXPECT_FALSE(EncodeGreyPng(3, 2, grey, 300, png, error));
  EXPECT_NE(error.find("do not match"), std::string::npos) << error;
  // No samples do match a 0 x 2 picture, so only the check of the size itself can refuse this one.
  EXPECT_FALSE(EncodeGreyPng(0, 2, {}, 300, png, error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
}

}  // namespace
