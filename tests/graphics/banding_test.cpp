// The drawing surface through the engine's entry points: the band bitmaps
// and their geometry, the shrink-and-retry loop, hooks and orientation, the
// band origins and what a page of bands sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "job_fixture.h"
#include "pxwin/surface.h"
#include "stream/decoder.h"

namespace {

// Letter-sized measures in model units: 5000 x 6600 dots at 600 dpi.
constexpr LONG WIDTH_5000 = 153600;
constexpr LONG HEIGHT_6600 = 202752;

class BandingTest : public JobTest {
 protected:
  void SetUp() override {
    Open("models/GANNET.PPD");
    SetPage(WIDTH_5000, HEIGHT_6600);
    Priv().bandDivisions = 1;
  }
  void TearDown() override {
    PxSetBitmapAllocationLimit(0);
    if (device_ != nullptr) Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device_->Handle());
  }

  template <class Function>
  Function Entry(ULONG index) const {
    return driver_->Entry<Function>(index);
  }
  void SetPage(LONG width, LONG height) { Record().paperGeometry.imageableArea = {0, 0, width, height}; }
  HSURF Enable() const { return Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device_->Handle()); }

  // The bitmap's SURFOBJ as the engine keeps it (unlocked again at once).
  static SURFOBJ Bitmap(HSURF surface) {
    SURFOBJ* so = EngLockSurface(surface);
    EXPECT_NE(so, nullptr);
    if (so == nullptr) return {};
    const SURFOBJ copy = *so;
    EngUnlockSurface(so);
    return copy;
  }
  static PX_SURFACE_INFO Info(HSURF surface) {
    PX_SURFACE_INFO info{};
    EXPECT_TRUE(PxQuerySurface(surface, &info));
    return info;
  }
  static bool AllBytes(HSURF surface, BYTE value) {
    const SURFOBJ so = Bitmap(surface);
    const BYTE* bits = static_cast<const BYTE*>(so.pvBits);
    return std::all_of(bits, bits + so.cjBits, [&](BYTE b) { return b == value; });
  }

  // The origins DrvStartBanding and DrvNextBand give, with the bands sent
  // into a job; the job's bytes in `stream`.
  std::vector<std::pair<LONG, LONG>> Origins(std::string* stream = nullptr) {
    TestJob job(printer_->Handle());
    std::vector<std::pair<LONG, LONG>> origins;
    POINTL origin{};
    EXPECT_TRUE(Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&surface_, &origin));
    for (int guard = 0; guard < 16 && origin.x != -1; ++guard) {
      origins.emplace_back(origin.x, origin.y);
      EXPECT_TRUE(Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(&surface_, &origin));
    }
    EXPECT_EQ(origin.y, -1);
    const std::string bytes = job.Finish();
    if (stream != nullptr) *stream = bytes;
    return origins;
  }
};

using Origin = std::pair<LONG, LONG>;

TEST_F(BandingTest, HorizontalBands) {
  Priv().bandDivisions = 3;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Record().bandCount, 3);
  EXPECT_EQ(Record().bandSize, 2200);
  EXPECT_EQ(Record().lastBandSize, 2200);
  EXPECT_EQ(Record().pageExtent, 6600);
  const SURFOBJ so = Bitmap(surface);
  EXPECT_EQ(so.iBitmapFormat, BMF_1BPP);
  EXPECT_EQ(so.sizlBitmap.cx, 5000);
  EXPECT_EQ(so.sizlBitmap.cy, 2200);
  EXPECT_GT(so.lDelta, 0);
  EXPECT_TRUE(AllBytes(surface, 0xFF));
  const PX_SURFACE_INFO info = Info(surface);
  EXPECT_TRUE(info.bBanding);
  EXPECT_EQ(info.flHooks, 0x40Bu);
  EXPECT_EQ(info.dhpdev, device_->Handle());
  EXPECT_EQ(Origins(), (std::vector<Origin>{{0, 0}, {0, 2200}, {0, 4400}}));
}

// Vertical bands are whole words wide; the last one ends at column 0 and
// starts left of it.
TEST_F(BandingTest, VerticalBands) {
  Record().rotateBands = 1;
  Priv().bandDivisions = 2;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Record().bandSize, 2528);
  EXPECT_EQ(Record().lastBandSize, 2472);
  EXPECT_EQ(Record().bandCount, 2);
  const SURFOBJ so = Bitmap(surface);
  EXPECT_EQ(so.sizlBitmap.cx, 2528);
  EXPECT_EQ(so.sizlBitmap.cy, 6600);
  EXPECT_EQ(Origins(), (std::vector<Origin>{{2472, 0}, {-56, 0}}));
  // A printer row of a vertical band is the page height: the work area is
  // sized for it, not for a fixed page.
  EXPECT_EQ(Record().rasterWork.groupRowSize, 825u);
  EXPECT_GE(Record().rasterWork.seedSize, 825u);
}

TEST_F(BandingTest, UnbandedPageIsNotABandingSurface) {
  Priv().bandDivisions = 0;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Record().bandCount, 1);
  EXPECT_EQ(Bitmap(surface).sizlBitmap.cy, 6600);
  EXPECT_FALSE(Info(surface).bBanding);
}

// 5000 dots take 628 bytes a row: a whole page is 4.1 MB, half a page
// 2.07 MB, a third 1.38 MB.
TEST_F(BandingTest, ShrinksBandsUntilTheEngineCanAllocateThem) {
  PxSetBitmapAllocationLimit(2'000'000);
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Record().bandCount, 3);
  EXPECT_EQ(Record().bandSize, 2200);
  EXPECT_TRUE(Info(surface).bBanding);
}

// Nine bands of 734 rows (461 kB) would fit; eight of 825 rows (518 kB) do
// not, and a ninth is never tried.
TEST_F(BandingTest, GivesUpAfterEightBands) {
  PxSetBitmapAllocationLimit(500'000);
  SetLastError(0);
  EXPECT_EQ(Enable(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(Record().bandSurface, nullptr);
  EXPECT_EQ(Record().rasterWork.bytes, nullptr);
}

// Rounded-up vertical bands can cover a narrow page in fewer bands than
// were asked for; the page then has only the bands it needs.
TEST_F(BandingTest, NarrowPageGetsTheBandsItNeeds) {
  Record().rotateBands = 1;
  Priv().bandDivisions = 4;
  Dm().dmPrintQuality = 75;
  SetPage(15729, HEIGHT_6600);  // 64 dots at 75 dpi
  ASSERT_NE(Enable(), nullptr);
  EXPECT_EQ(Record().pageExtent, 64);
  EXPECT_EQ(Record().bandSize, 32);
  EXPECT_EQ(Record().bandCount, 2);
  EXPECT_EQ(Record().lastBandSize, 32);
}

TEST_F(BandingTest, GreySurfaceHasADitherBitmap) {
  Priv().grayFlags |= GRAY_FLAG_GRAY_SURFACE;
  SetPage(WIDTH_5000 - 61, HEIGHT_6600);  // 4998 dots
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  const SURFOBJ grey = Bitmap(surface);
  EXPECT_EQ(grey.iBitmapFormat, BMF_8BPP);
  EXPECT_EQ(grey.sizlBitmap.cx, 5000);
  ASSERT_NE(Record().ditherSurface, nullptr);
  const SURFOBJ dither = Bitmap(Record().ditherSurface);
  EXPECT_EQ(dither.iBitmapFormat, BMF_1BPP);
  EXPECT_EQ(dither.sizlBitmap.cx, 5000);
  EXPECT_EQ(dither.sizlBitmap.cy, grey.sizlBitmap.cy);
  EXPECT_TRUE(AllBytes(surface, 0xFF));
  EXPECT_TRUE(AllBytes(Record().ditherSurface, 0xFF));
}

TEST_F(BandingTest, VectorModeHooksThePaths) {
  Priv().graphicsMode = 1;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(Info(surface).flHooks, 0x4EBu);
}

TEST_F(BandingTest, OrientationOfTheBitmap) {
  const struct {
    BYTE pageFlags;
    SHORT dpi;
    bool bottomUp;
  } cases[] = {
      // The standard transfer mirrors with a bottom-up surface ...
      {PAGE_FLAG_TURN, 600, true},
      {PAGE_FLAG_PROCESSOR_TURN, 600, false},
      {0, 600, false},
      // ... the 1200 dpi transfer when the print processor turns the page.
      {PAGE_FLAG_TURN, 1200, false},
      {PAGE_FLAG_PROCESSOR_TURN, 1200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.pageFlags} << " at " << c.dpi);
    Priv().pageFlags = c.pageFlags;
    Dm().dmPrintQuality = c.dpi;
    const HSURF surface = Enable();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Bitmap(surface).lDelta < 0, c.bottomUp);
    EXPECT_EQ((Priv().privFlags & PRIV_FLAG_BOTTOM_UP) != 0, c.bottomUp);
  }
}

TEST_F(BandingTest, WorkAreasComeAndGoWithTheSurface) {
  ASSERT_NE(Record().halftone, nullptr);
  Record().halftone->limit = 7;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(Record().halftone->workArea, nullptr);
  EXPECT_EQ(Record().halftone->limit, 255);
  EXPECT_NE(Record().rasterWork.bytes, nullptr);
  EXPECT_EQ(Record().rasterWork.seedSize, 1295u);
  EXPECT_NE(Record().captureBuffer, nullptr);

  Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device_->Handle());
  EXPECT_EQ(Record().bandSurface, nullptr);
  EXPECT_EQ(Record().halftone->workArea, nullptr);
  EXPECT_EQ(Record().rasterWork.bytes, nullptr);
  EXPECT_EQ(Record().captureBuffer, nullptr);
  PX_SURFACE_INFO info;
  EXPECT_FALSE(PxQuerySurface(surface, &info));

  // Without the halftone mode that needs it, no work area is made.
  Record().halftone->mode = 0;
  ASSERT_NE(Enable(), nullptr);
  EXPECT_EQ(Record().halftone->workArea, nullptr);
}

TEST_F(BandingTest, BadDevicesAreRefused) {
  DeviceRecord stranger{};
  SetLastError(0);
  EXPECT_EQ(Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(reinterpret_cast<DHPDEV>(&stranger)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(reinterpret_cast<DHPDEV>(&stranger));
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&stranger);
  POINTL origin{};
  EXPECT_FALSE(Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&surface, &origin));
  EXPECT_FALSE(Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(&surface, &origin));
  EXPECT_FALSE(Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(&surface));
}

// A page of three white bands: each band moves to its row and skips it, and
// the sheet is ejected after the last.
TEST_F(BandingTest, WhitePageOfThreeBands) {
  Priv().bandDivisions = 3;
  ASSERT_NE(Enable(), nullptr);
  std::string stream;
  Origins(&stream);
  EXPECT_EQ(stream, "\x1b*p0Y\x1b*p0X\x1b*p+2200Y\x1b*p2200Y\x1b*p0X\x1b*p+2200Y\x1b*p4400Y\x1b*p0X\x1b*p+2200Y\x0c");
}

// Pages whose rows print against the page order get their bands the other
// way round, so that the band printed first is drawn first: a bottom-up
// surface from the page's last band up, mirrored vertical bands from the left.
TEST_F(BandingTest, TurnedPagesTakeTheirBandsInPrintedOrder) {
  const struct {
    bool rotated;
    WORD bands;
    std::vector<Origin> origins;
  } cases[] = {
      {false, 3, {{0, 4400}, {0, 2200}, {0, 0}}},
      {true, 2, {{-56, 0}, {2472, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotated);
    Record().rotateBands = c.rotated ? 1 : 0;
    Priv().bandDivisions = c.bands;
    Priv().pageFlags = PAGE_FLAG_TURN;  // at 600 dpi: a bottom-up surface, mirrored rows
    const HSURF surface = Enable();
    ASSERT_NE(surface, nullptr);
    EXPECT_LT(Bitmap(surface).lDelta, 0);
    std::string stream;
    EXPECT_EQ(Origins(&stream), c.origins);
    // Each band still moves to its own rows, now down the sheet in order.
    if (!c.rotated) {
      EXPECT_EQ(stream,
                "\x1b*p0Y\x1b*p0X\x1b*p+2200Y\x1b*p2200Y\x1b*p0X\x1b*p+2200Y\x1b*p4400Y\x1b*p0X\x1b*p+2200Y\x0c");
    }
  }
}

// A page drawn whole is sent as one band by DrvSendPage.
TEST_F(BandingTest, SendPageSendsTheWholePage) {
  Priv().bandDivisions = 0;
  const HSURF surface = Enable();
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  static_cast<BYTE*>(so->pvScan0)[so->lDelta * 6599] = 0x7F;  // the last row's first dot
  EngUnlockSurface(so);
  TestJob job(printer_->Handle());
  Record().bandIndex = 0;
  EXPECT_TRUE(Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(&surface_));
  const StreamJob decoded = DecodeStream(job.Finish());
  ASSERT_EQ(decoded.Errors(), "");
  const std::vector<RasterRow> rows = decoded.AllRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].y, 6599);
  EXPECT_EQ(rows[0].bytes[0], 0x80);
  EXPECT_EQ(decoded.formFeeds, 1u);
  EXPECT_TRUE(AllBytes(surface, 0xFF));
}

}  // namespace
