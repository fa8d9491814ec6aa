// The standard band transfer on small bands whose bytes can be written out:
// band start, blank rows, method announcement, unit scaling, bottom-up and
// short last bands, vertical bands with dropped columns, and the bands it
// refuses.
#include <gtest/gtest.h>

#include "raster/band_start.h"
#include "raster/commands.h"
#include "raster/raster_work.h"
#include "raster/transfer_standard.h"
#include "raster_fixture.h"
#include "stream/decoder.h"
#include "support/stream_text.h"
#include "writer_fixture.h"

namespace {


// One band of 64 x `height` dots of a horizontal page `extent` rows high cut
// into bands of `bandSize`, at 600 dpi.
struct SmallPage {
  explicit SmallPage(LONG height, LONG extent = 0, LONG bandSize = 0, SHORT dpi = 600, bool bottomUp = false)
      : band(64, height, bottomUp) {
    StageBands(device.get(), dpi, false, extent == 0 ? height : extent, bandSize == 0 ? height : bandSize, 8);
    ForgetRasterPosition(device.get());
  }
  std::string Send() {
    StartBandRaster(device.get(), *band.get());
    TransferBandStandard(device.get(), band.get());
    return device.Pending();
  }
  WriterDevice device;
  TestBand band;
};

TEST(RasterTransfer, WhiteBandIsOneMove) {
  SmallPage page(10);
  EXPECT_EQ(page.Send(), Esc("*p0Y") + Esc("*p0X") + Esc("*p+10Y"));
  EXPECT_TRUE(page.band.IsWhite());
}

// The first row covers the whole row and announces its method; an equal
// row is a delta row with nothing to change, and the next one keeps the method.
TEST(RasterTransfer, AnnouncesAMethodOnlyWhenItChanges) {
  SmallPage page(3);
  for (LONG y = 0; y < 3; ++y) page.band.SetBlack(0, y);
  EXPECT_EQ(page.Send(), Esc("*p0Y") + Esc("*p0X") + Esc("*r1A") + Esc("*b2m4W") + std::string("\x00\x80\xFA\x00", 4) +
                             Esc("*b9m0W") + Esc("*b0W") + Esc("*rB"));
  EXPECT_TRUE(page.band.IsWhite());
}

// Blank rows end raster graphics, and the printer's seed row with them: the
// next row goes without delta.
TEST(RasterTransfer, BlankRunRestartsRasterGraphics) {
  SmallPage page(4);
  page.band.SetBlack(0, 0);
  page.band.SetBlack(8, 3);
  EXPECT_EQ(page.Send(), Esc("*p0Y") + Esc("*p0X") + Esc("*r1A") + Esc("*b2m4W") + std::string("\x00\x80\xFA\x00", 4) +
                             Esc("*rB") + Esc("*p+2Y") + Esc("*r1A") + Esc("*b0m2W") + std::string("\x00\x80", 2) +
                             Esc("*rB"));
}

// Below 600 dpi positions are in 300ths of an inch.
TEST(RasterTransfer, MovesScaleWithTheUnit) {
  const struct {
    SHORT dpi;
    const char* start;
    const char* skip;
  } cases[] = {{600, "*p10Y", "*p+10Y"}, {300, "*p10Y", "*p+10Y"}, {150, "*p20Y", "*p+20Y"}, {75, "*p40Y", "*p+40Y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    SmallPage page(10, 30, 10, c.dpi);
    page.device->bandIndex = 1;
    EXPECT_EQ(page.Send(), Esc(c.start) + Esc("*p0X") + Esc(c.skip));
  }
}

// Rows that differ in their first byte, to tell them apart when decoded.
void MarkRows(const TestBand& band, LONG rows) {
  for (LONG y = 0; y < rows; ++y) {
    for (LONG bit = 0; bit < 8; ++bit) {
      if ((y + 1) & (1 << bit)) band.SetBlack(7 - bit, y);
    }
  }
}

std::vector<int> FirstBytes(const std::string& stream) {
  const StreamJob decoded = DecodeStream(stream);
  EXPECT_EQ(decoded.Errors(), "");
  std::vector<int> bytes;
  for (const RasterRow& row : decoded.AllRows()) bytes.push_back(row.bytes.empty() ? 0 : row.bytes[0]);
  return bytes;
}

TEST(RasterTransfer, BottomUpBandIsSentLastRowFirst) {
  SmallPage page(4, 4, 4, 600, true);
  MarkRows(page.band, 4);
  const std::string stream = page.Send();
  EXPECT_TRUE(stream.starts_with(Esc("*p0Y")));
  EXPECT_EQ(FirstBytes(stream), (std::vector<int>{4, 3, 2, 1}));
}

// A bottom-up last band holds its page rows at the top of the bitmap; they
// are sent from the last of them, at the top of the turned page.
TEST(RasterTransfer, BottomUpShortLastBandSendsItsPageRows) {
  SmallPage page(10, 24, 10, 600, true);
  page.device->bandIndex = 2;
  MarkRows(page.band, 4);
  for (LONG y = 4; y < 10; ++y) page.band.SetBlack(63, y);  // off the page
  const std::string stream = page.Send();
  EXPECT_TRUE(stream.starts_with(Esc("*p0Y")));
  EXPECT_EQ(FirstBytes(stream), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_TRUE(page.band.IsWhite());
}

TEST(RasterTransfer, ShortLastBandStopsAtThePageEnd) {
  SmallPage page(10, 24, 10);
  page.device->bandIndex = 2;
  MarkRows(page.band, 4);
  for (LONG y = 4; y < 10; ++y) page.band.SetBlack(63, y);
  EXPECT_EQ(FirstBytes(page.Send()), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(page.band.IsWhite());
}

TEST(RasterTransfer, WithoutAWorkAreaTheBandIsOnlyWhitened) {
  SmallPage page(4);
  MarkRows(page.band, 4);
  FreeRasterWork(page.device.get());
  TransferBandStandard(page.device.get(), page.band.get());
  EXPECT_EQ(page.device.Pending(), "");
  EXPECT_TRUE(page.band.IsWhite());
}

// A band larger than the surface the work area was made for is refused, not
// written past the work area.
TEST(RasterTransfer, RefusesABandTheWorkAreaDoesNotTake) {
  WriterDevice device;
  StageBands(device.get(), 600, false, 4, 4, 8);
  TestBand band(8 * 2000, 4, false);
  band.SetBlack(15999, 0);
  TransferBandStandard(device.get(), band.get());
  EXPECT_EQ(device.Pending(), "");
  EXPECT_TRUE(band.IsWhite());
}

TEST(RasterTransfer, RefusesAGreyBand) {
  WriterDevice device;
  StageBands(device.get(), 600, false, 4, 4, 64);
  TestBand band(64, 4, false, BMF_8BPP);
  band.Row(0)[0] = 0;
  TransferBandStandard(device.get(), band.get());
  EXPECT_EQ(device.Pending(), "");
  EXPECT_TRUE(band.IsWhite());
}

// An unbanded landscape page 20 dots wide is drawn from column 0 of a
// 32-dot surface: the surface's last 12 columns are past the page and are
// left out, one whole byte column and four dropped rows.
TEST(RasterTransfer, UnbandedVerticalPageDropsColumnsPastThePage) {
  WriterDevice device;
  StageBands(device.get(), 600, true, 20, 32, 1);
  device->bandOriginX = 20 - 32;
  ForgetRasterPosition(device.get());
  TestBand band(32, 8, false);
  band.SetBlack(19, 0);  // the page's last column
  band.SetBlack(0, 7);   // its first
  band.SetBlack(25, 3);  // past the page
  StartBandRaster(device.get(), *band.get());
  TransferBandStandard(device.get(), band.get());
  EXPECT_TRUE(band.IsWhite());
  const std::string stream = device.Pending();
  EXPECT_TRUE(stream.starts_with(Esc("*p20X")));
  StreamOptions options;
  options.rowsAdvanceLeft = true;
  const StreamJob decoded = DecodeStream(stream, options);
  ASSERT_EQ(decoded.Errors(), "");
  const Sheet printed = RenderRows(decoded.AllRows(), 20, 8);
  EXPECT_EQ(printed.clipped, 0u);
  EXPECT_TRUE(printed.Black(19, 0));
  EXPECT_TRUE(printed.Black(0, 7));
  // The first row of the page's last column is sent first and the column past
  // the page not at all: 20 printer rows in all, 18 of them blank.
  EXPECT_EQ(decoded.AllRows().size(), 2u);
  EXPECT_EQ(decoded.cursorX, 0);
}

}  // namespace
