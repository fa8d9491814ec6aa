// The HP-GL/2 context: initialisation and picture frame, the attribute
// caches, shading, the input window and the encoded polylines.
#include <gtest/gtest.h>

#include <string>

#include "support/printer_job.h"
#include "support/state.h"
#include "vector/hpgl_commands.h"
#include "vector/hpgl_state.h"
#include "writer_fixture.h"

namespace {

// Expected strings carry this switch once, ahead of a whole run of HP-GL/2 commands.
const std::string ENTER_HPGL = "\x1B%0B";

// A Letter page with quarter-inch margins: 5760 x 7620 decipoints, 6350 dots
// high at 600 dpi.
void UseLetterPage(DeviceRecord* device) {
  // The imageable area is 152064 - 4608 = 147456 units wide, which is 8 inches or 5760 decipoints.
  // Its height of 195072 units is 7620 decipoints, or 6350 dots at 600 dpi, the value Y
  // coordinates are flipped against below.
  device->paperGeometry.paperWidth = 156672;
  device->paperGeometry.paperHeight = 202752;
  device->paperGeometry.imageableArea = {4608, 3072, 152064, 198144};
}

class HpglTest : public testing::Test {
 protected:
  void SetUp() override {
    UseLetterPage(device_.get());
    // After the reset the attribute cache describes a solid line of width 0 with miter join, butt
    // cap and miter limit 10, so setting exactly that line writes nothing.
    ResetHpglState(device_.get());
  }
  // Disarms the allocation failure even when a test stops early, so that it cannot reach the next
  // test.
  void TearDown() override { PxSetAllocFailureCountdown(-1); }

  // Everything written so far, as the printer receives it.
  std::string Sent() {
    // Output still held by the device must be flushed before the job is finished. Finishing ends
    // the job, so tests call this last.
    EXPECT_TRUE(FlushOutput(device_.get()));
    return job_.Finish();
  }

  static LINEATTRS Geometric(FLOATL width, ULONG join = JOIN_MITER, ULONG cap = ENDCAP_BUTT, FLOATL miter = 10.0f) {
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = join;
    line.iEndCap = cap;
    line.elWidth.e = width;
    line.eMiterLimit = miter;
    return line;
  }

  // Declaration order matters: the job and the device are built from the printer's handle, and
  // members are destroyed in reverse, so the printer outlives both.
  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  TestJob job_{printer_.Handle()};
  WriterDevice device_{printer_.Handle()};
};

TEST(EncodePeNumberTest, WritesBase64DigitsWithAnEightBitTerminator) {
  struct Case {
    LONGLONG value;
    std::basic_string<BYTE> bytes;
  };
  // The value is doubled, with the low bit set for negatives, then split into 6-bit digits, lowest
  // first. A digit is sent as 63 + digit, the last one as 191 + digit. 1000 becomes 2000 = 31 x 64
  // + 16, hence 79 and 222. Doubling -2147483648 needs more than 32 bits, which is why the
  // parameter is a LONGLONG.
  const Case cases[] = {
      {0, {191}},      {1, {193}},       {-1, {194}},       {31, {253}},
      {32, {63, 192}}, {-32, {64, 192}}, {1000, {79, 222}}, {-2147483648LL, {64, 63, 63, 63, 63, 195}},
  };
  for (const Case& c : cases) {
    BYTE out[PE_NUMBER_MAX];
    const std::size_t count = EncodePeNumber(c.value, out);
    EXPECT_EQ(std::basic_string<BYTE>(out, count), c.bytes) << c.value;
  }
}

TEST(GrayPercentTest, WeighsTheThreePrimaries) {
  struct Case {
    ULONG colour;
    DWORD percent;
  };
  // Red is the low byte, as in a COLORREF, so 0x0000FF weighs 28 and 0xFF0000, blue, only 10.
  for (const Case& c : {Case{0x000000, 0}, Case{0xFFFFFF, 100}, Case{0x808080, 50}, Case{0x0000FF, 28},
                        Case{0x00FF00, 60}, Case{0xFF0000, 10}}) {
    EXPECT_EQ(GrayPercent(c.colour), c.percent) << std::hex << c.colour;
  }
}

TEST_F(HpglTest, InitialisationIsOneHpglString) {
  ASSERT_TRUE(WriteHpglInit(device_.get()));
  // IN comes first because it resets the settings the later commands make. The lengths of each UL
  // line type add up to 100, as they are shares of the pattern length.
  EXPECT_EQ(Sent(), ENTER_HPGL +
                        "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25"
                        "UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TR0");
}

TEST_F(HpglTest, PictureFrameCoversTheImageableArea) {
  ASSERT_TRUE(WritePictureFrame(device_.get()));
  // The cursor moves to the origin before the frame is anchored there. IP spans 1016 plotter
  // units, one inch, and SC maps it to 600 user units, so one HP-GL/2 unit is one dot.
  EXPECT_EQ(Sent(), "\x1B*p0x0Y\x1B*c5760x7620Y\x1B*c0T" + ENTER_HPGL + "IP0,0,1016,1016SC0,600,0,600;");
}

TEST_F(HpglTest, PictureFrameOnLetterIsOneDecipointShorterWhenThePrinterAsks) {
  // Bit 8 of printerCaps takes one decipoint off the frame height, 7620 to 7619. The resolution
  // changes only the SC range.
  device_->settings.priv.printerCaps = 1u << 8;
  device_->settings.dm.dmPrintQuality = 300;
  ASSERT_TRUE(WritePictureFrame(device_.get()));
  EXPECT_EQ(Sent(), "\x1B*p0x0Y\x1B*c5760x7619Y\x1B*c0T" + ENTER_HPGL + "IP0,0,1016,1016SC0,300,0,300;");
}

TEST_F(HpglTest, SameAttributesAreSentOnce) {
  const LINEATTRS line = Geometric(3.0f, JOIN_ROUND, ENDCAP_ROUND);
  ASSERT_TRUE(SetLineAttributes(device_.get(), &line));
  ASSERT_TRUE(SetLineAttributes(device_.get(), &line));
  const LINEATTRS bevel = Geometric(3.0f, JOIN_BEVEL, ENDCAP_SQUARE);
  ASSERT_TRUE(SetLineAttributes(device_.get(), &bevel));
  // The repeated line adds nothing, and the bevel line sends only its join and cap because the
  // width of 3 dots, 0.127 mm, is already set.
  EXPECT_EQ(Sent(), ENTER_HPGL + "LA2,4LA1,4PW.1270,1LA2,5LA1,2");
}

TEST_F(HpglTest, PenWidthIsWrittenInMillimetres) {
  struct Case {
    SHORT dpi;
    FLOATL width;
    const char* command;
  };
  // Widths are cut to whole dots before conversion: 2.75 dots are sent as 2, or .0846 mm. A width
  // of 1/256 still differs from the cached 0, so a command goes out although it says 0.
  for (const Case& c : {Case{600, 3.0f, "PW.1270,1"}, Case{300, 30.0f, "PW2.5400,1"}, Case{600, 1.0f / 256, "PW0,1"},
                        Case{600, 2.75f, "PW.0846,1"}}) {
    WriterDevice device;
    UseLetterPage(device.get());
    ResetHpglState(device.get());
    device->settings.dm.dmPrintQuality = c.dpi;
    const LINEATTRS line = Geometric(c.width);
    ASSERT_TRUE(SetLineAttributes(device.get(), &line));
    EXPECT_EQ(device.Pending(), ENTER_HPGL + c.command) << c.width;
  }
}

TEST_F(HpglTest, MiterLimitIsRaisedToOneAndSentInFixedPoint) {
  const LINEATTRS low = Geometric(0.0f, JOIN_MITER, ENDCAP_BUTT, 0.5f);
  const LINEATTRS standard = Geometric(0.0f);
  ASSERT_TRUE(SetLineAttributes(device_.get(), &standard));
  ASSERT_TRUE(SetLineAttributes(device_.get(), &low));
  ASSERT_TRUE(SetLineAttributes(device_.get(), &standard));
  // The first call matches the reset state and writes nothing. The limit of 0.5 is raised to 1 and
  // sent as 256, and 10 is sent as 2560.
  EXPECT_EQ(Sent(), ENTER_HPGL + "LA3,256LA3,2560");
}

TEST_F(HpglTest, DashesAreCachedAndSolidLinesRestored) {
  FLOAT_LONG dashes[2];
  dashes[0].e = 3.0f;
  dashes[1].e = 1.0f;
  LINEATTRS dashed = Geometric(0.0f);
  dashed.cstyle = 2;
  dashed.pstyle = dashes;
  ASSERT_TRUE(SetLineAttributes(device_.get(), &dashed));
  EXPECT_EQ(device_->hpglState.dashCount, 2u);
  const LINEATTRS solid = Geometric(0.0f);
  ASSERT_TRUE(SetLineAttributes(device_.get(), &solid));
  ASSERT_TRUE(SetLineAttributes(device_.get(), &solid));

  // A cosmetic line sends its width in dots and keeps its dashes; the
  // alternate kind changes nothing.
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 2;
  cosmetic.cstyle = 2;
  cosmetic.pstyle = dashes;
  ASSERT_TRUE(SetLineAttributes(device_.get(), &cosmetic));
  EXPECT_EQ(device_->hpglState.penWidth, 512);
  LINEATTRS alternate{};
  alternate.fl = LA_ALTERNATE;
  alternate.elWidth.l = 7;
  ASSERT_TRUE(SetLineAttributes(device_.get(), &alternate));
  EXPECT_EQ(device_->hpglState.penWidth, 512);
  LINEATTRS cosmeticSolid{};
  cosmeticSolid.elWidth.l = 1;
  ASSERT_TRUE(SetLineAttributes(device_.get(), &cosmeticSolid));
  EXPECT_EQ(Sent(), ENTER_HPGL + "LTPW.0846,1PW.0423,1LT");
}

TEST_F(HpglTest, DashesWithoutMemoryAbandonTheStroke) {
  FLOAT_LONG dashes[1];
  dashes[0].e = 2.0f;
  LINEATTRS dashed = Geometric(0.0f);
  dashed.cstyle = 1;
  dashed.pstyle = dashes;
  PxSetAllocFailureCountdown(0);
  EXPECT_FALSE(SetLineAttributes(device_.get(), &dashed));
  PxSetAllocFailureCountdown(-1);
  // The count must stay 0 after the failure, or the cache would claim dashes it does not hold.
  EXPECT_EQ(device_->hpglState.dashCount, 0u);
  EXPECT_TRUE(SetLineAttributes(device_.get(), &dashed));
}

TEST_F(HpglTest, PenAndFillShadesFollowTheGreyLevel) {
  ASSERT_TRUE(SetPenGray(device_.get(), 0x808080));
  ASSERT_TRUE(SetPenGray(device_.get(), 0xFFFFFF));
  ASSERT_TRUE(SetPenGray(device_.get(), 1));
  ASSERT_TRUE(SetPenGray(device_.get(), 0));
  ASSERT_TRUE(SetPenGray(device_.get(), 0x404040, PenUse::TEXT));
  EXPECT_EQ(device_->hpglState.penColor, 0x404040u);
  ASSERT_TRUE(WriteFillPolygon(device_.get(), 0xFFFFFF, FP_WINDINGMODE, true));
  ASSERT_TRUE(WriteFillPolygon(device_.get(), 0, FP_ALTERNATEMODE, true));
  ASSERT_TRUE(WriteFillPolygon(device_.get(), 0x808080, FP_ALTERNATEMODE, true));
  ASSERT_TRUE(WriteFillPolygon(device_.get(), 0x808080, FP_WINDINGMODE, false));
  EXPECT_EQ(Sent(), ENTER_HPGL + "SV130,50SV1,0SV1,0SVFT10,0FP1FTFPFT130,50FPFP1");
}

TEST_F(HpglTest, InputWindowIsFlippedAndRemovedOnce) {
  const RECTL window{100, 200, 300, 400};
  ASSERT_TRUE(SetClipWindow(device_.get(), &window));
  ASSERT_TRUE(SetClipWindow(device_.get(), nullptr));
  ASSERT_TRUE(SetClipWindow(device_.get(), nullptr));
  ASSERT_TRUE(SetClipWindow(device_.get(), &window));
  ResetHpglState(device_.get());
  ASSERT_TRUE(SetClipWindow(device_.get(), nullptr));
  // Y is flipped against the 6350 dot page, so 400 becomes 5950 and 200 becomes 6150, and the
  // lower edge comes first. The reset forgets the last window, so removing it afterwards writes
  // nothing.
  EXPECT_EQ(Sent(), ENTER_HPGL + "IW100,5950,300,6150IWIW100,5950,300,6150");
}

TEST_F(HpglTest, PolygonsAndEncodedPolylines) {
  ASSERT_TRUE(WritePolygonBegin(device_.get()));
  ASSERT_TRUE(WritePenUpMove(device_.get(), POINTL{32, 6349}));
  const POINTL path[] = {{0, 0}, {1, 0}, {1, -1}};
  ASSERT_TRUE(WriteRelativePolyline(device_.get(), path));
  ASSERT_TRUE(WriteSubpolygon(device_.get()));
  ASSERT_TRUE(WriteRelativeStep(device_.get(), POINTL{5, 5}, POINTL{4, 6}));
  ASSERT_TRUE(WritePolygonClose(device_.get()));
  ASSERT_TRUE(WriteEdgePolygon(device_.get()));
  // The move is absolute and flipped: 32 takes two bytes and 6350 - 6349 = 1 takes one. The
  // polyline sends only the differences between its points, with the sign of Y reversed. The
  // single step runs from its first point to its second, giving -1,-1.
  EXPECT_EQ(Sent(), ENTER_HPGL + "PMPE=<\x3F\xC0\xC1;PE\xC1\xBF\xBF\xC1;PM1PE\xC2\xC2;PM2;EP;");
}

TEST_F(HpglTest, BeziersAreRelativeToEachCurvesStart) {
  const POINTL points[] = {{10, -10}, {20, -10}, {30, 0}, {40, 10}, {50, 0}};
  ASSERT_TRUE(WriteRelativeBeziers(device_.get(), POINTL{0, 0}, points));
  const POINTL one[] = {{7, 7}};
  ASSERT_TRUE(WriteRelativeBeziers(device_.get(), POINTL{0, 0}, one));
  // Every curve counts from the end of the one before, so the second starts at 30,0. It has only
  // two points left: the last is its end, and 40,10 serves as both control points. A lone point
  // fills all three places.
  EXPECT_EQ(Sent(), ENTER_HPGL + ";PDBR10,10,20,10,30,0,10,-10,10,-10,20,0PU;PDBR7,-7,7,-7,7,-7PU");
}

}  // namespace
