// Hatch and pattern brushes: the cells the engine paints, and what it hands
// the driver's DrvRealizeBrush for the brushes its palette cannot show.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/draw_support.h"
#include "pxwin/surface.h"
#include "pxwin/winddi_entry.h"

namespace {

// What the last call of the recording driver was given.
struct Realized {
  // Starts at a value no test expects, so a driver call that never happened cannot pass for a
  // recorded one.
  ULONG hatch = 0xFFFFFFFF;
  std::vector<ULONG> palette;
  LONG patternWidth = 0;
  int calls = 0;
};
// Global because a driver entry is a plain function with no context argument; SetUp clears it
// before each test of the fixture.
Realized lastRealized;

// Stands in for the driver's realization entry. Allocating the memory attaches it to the brush,
// which is what lets BRUSHOBJ_pvGetRbrush return something other than null afterwards.
BOOL RecordRealize(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG hatch) {
  lastRealized.calls += 1;
  lastRealized.hatch = hatch;
  // The colours are copied, so they can be compared after the call has returned.
  lastRealized.palette.assign(pxlo->pulXlate, pxlo->pulXlate + pxlo->cEntries);
  lastRealized.patternWidth = pattern == nullptr ? 0 : pattern->sizlBitmap.cx;
  return BRUSHOBJ_pvAllocRbrush(pbo, 4) != nullptr;
}

// An engine device whose driver realizes brushes with RecordRealize, and a
// 1-bit band of it.
class DeviceBrushes : public testing::Test {
 protected:
  void SetUp() override {
    lastRealized = {};
    ASSERT_NE(device_, nullptr);
    // The detour through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    DRVFN table[] = {{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&RecordRealize))}};
    const DRVENABLEDATA data = {0, 1, table};
    ASSERT_TRUE(PxSetEngineDeviceDriver(device_, &data, nullptr));
    // The surface leads to the device and so to its driver; a brush given this surface as target
    // is realized there.
    ASSERT_TRUE(EngAssociateSurface(target_.so()->hsurf, device_, 0));
  }
  // Runs after the brushes local to a test are gone and before target_ is destroyed with the
  // fixture.
  void TearDown() override { PxDeleteEngineDevice(device_); }

  HDEV device_ = PxCreateEngineDevice();
  DrawTarget target_{{16, 16}, BMF_1BPP, 0xFF};
  Palette rgb_ = RgbPalette(), mono_ = MonoPalette();
  // Built from the two palettes, so it has to be declared after them: members are initialised in
  // order of declaration.
  Xlate toDevice_ = MakeXlate(rgb_.get(), mono_.get());
};

TEST_F(DeviceBrushes, TheDriverRealizesWhatThePaletteLacksWithRgbColours) {
  Brush grey(PxCreateBrushObj(0x808080, toDevice_.get()));
  PxSetBrushTarget(grey.get(), target_.so());
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(grey.get()), nullptr);
  EXPECT_EQ(lastRealized.hatch, HS_SOLID_COLOR);
  // A solid colour arrives as a pair, white first and the wanted colour second, in RGB and not as
  // indices of the mono palette.
  EXPECT_EQ(lastRealized.palette, (std::vector<ULONG>{0xFFFFFF, 0x808080}));
  // Once: the realization is the brush's until its target changes.
  BRUSHOBJ_pvGetRbrush(grey.get());
  EXPECT_EQ(lastRealized.calls, 1);

  Brush hatch(PxCreateHatchBrushObj(HS_CROSS, 0x404040, toDevice_.get()));
  PxSetBrushTarget(hatch.get(), target_.so());
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(hatch.get()), nullptr);
  EXPECT_EQ(lastRealized.hatch, HS_CROSS);
  EXPECT_EQ(lastRealized.palette, (std::vector<ULONG>{0xFFFFFF, 0x404040}));

  ScopedBitmap bits({3, 2}, BMF_1BPP, BMF_TOPDOWN);
  // Red and green, neither of which the mono palette has, so the pair can reach the driver intact
  // only if it is not translated on the way.
  ULONG two[2] = {0x0000FF, 0x00FF00};
  Palette colours(EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0));
  Brush pattern(PxCreatePatternBrushObj(bits.surface(), colours.get(), toDevice_.get()));
  ASSERT_NE(pattern, nullptr);
  PxSetBrushTarget(pattern.get(), target_.so());
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(pattern.get()), nullptr);
  EXPECT_EQ(lastRealized.hatch, HS_PATTERN);
  EXPECT_EQ(lastRealized.palette, (std::vector<ULONG>{0x0000FF, 0x00FF00}));
  // The driver gets the pattern's own bitmap, 3 pixels wide.
  EXPECT_EQ(lastRealized.patternWidth, 3);

  // A colour the device has needs nothing of the driver.
  Brush black(PxCreateBrushObj(0x000000, toDevice_.get()));
  PxSetBrushTarget(black.get(), target_.so());
  // Black is index 0 of the device, so the brush is solid and the count below stays at the three
  // calls made for grey, hatch and pattern.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(black.get()), nullptr);
  EXPECT_EQ(lastRealized.calls, 3);
}

TEST_F(DeviceBrushes, RealizedBrushesAreStillPaintedByTheEngine) {
  // The line colour is one the device has, yet a hatch is still offered to the driver.
  Brush hatch(PxCreateHatchBrushObj(HS_HORIZONTAL, 0x000000, toDevice_.get()));
  PxSetBrushTarget(hatch.get(), target_.so());
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(hatch.get()), nullptr);
  RECTL all = {0, 0, 16, 16};
  // The hatch cell is 8 rows high with its line in row 0, so an origin of 3 moves the lines to
  // rows 3 and 11.
  POINTL origin = {0, 3};
  ASSERT_TRUE(EngBitBlt(target_.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch.get(), &origin,
                        ROP4_PATCOPY));
  // Rows 3 and 11 are the lines; between them the band stays white.
  for (LONG y = 0; y < 16; ++y) EXPECT_EQ(target_.Count(0, {0, y, 16, y + 1}), y % 8 == 3 ? 16 : 0) << y;
}

ULONG DitherToLevel(DHPDEV, ULONG, ULONG, ULONG* cell) {
  // A row of 3 bytes is padded to 4, which makes 8 bytes for the cell. The size has to agree with
  // cxDither and cyDither in the test below.
  std::memset(cell, 77, 4 * 2);  // two rows of 3 levels, 4-byte aligned
  return DCR_DRIVER;
}

TEST(DriverDither, GreySurfacesPaintTheCellTheDriverFills) {
  HDEV device = PxCreateEngineDevice();
  DRVFN table[] = {{INDEX_DrvDitherColor, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DitherToLevel))}};
  const DRVENABLEDATA data = {0, 1, table};
  DEVINFO info{};
  // A width of 3 does not divide the surface's 8 columns, so the cell is also cut off at the right
  // edge.
  info.cxDither = 3;
  info.cyDither = 2;
  ASSERT_TRUE(PxSetEngineDeviceDriver(device, &data, &info));
  DrawTarget target({8, 4}, BMF_8BPP, 0xFF);
  ASSERT_TRUE(EngAssociateSurface(target.so()->hsurf, device, 0));
  Palette rgb = RgbPalette(), grey = GreyPalette();
  Xlate toDevice = MakeXlate(rgb.get(), grey.get());
  Brush red(PxCreateBrushObj(0x0000FF, toDevice.get()));
  // The grey palette has no red, so the brush has to go through the driver's dither cell.
  ASSERT_EQ(red->iSolidColor, BRUSH_NOT_SOLID);
  RECTL all = {0, 0, 8, 4};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, red.get(), nullptr,
                        ROP4_PATCOPY));
  // All 8 * 4 pixels carry the driver's level, so neither the padding byte nor the engine's own
  // halftone was painted.
  EXPECT_EQ(target.Count(77), 32);
  PxDeleteEngineDevice(device);
}

TEST(PatternBrushes, RepeatFromTheBrushOrigin) {
  DrawTarget target({8, 4}, BMF_1BPP, 0xFF);
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  // A 2 × 2 cell: black at its top-left only.
  std::vector<BYTE> rows = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
  ScopedBitmap bits({2, 2}, BMF_1BPP, BMF_TOPDOWN, 4, rows.data());
  // Entry 0 is white and entry 1 black, so the one set bit of 0x80 is the black pixel.
  ULONG blackFirst[2] = {0xFFFFFF, 0x000000};
  Palette colours(EngCreatePalette(PAL_INDEXED, 2, blackFirst, 0, 0, 0));
  Brush pattern(PxCreatePatternBrushObj(bits.surface(), colours.get(), toDevice.get()));
  ASSERT_NE(pattern, nullptr);
  RECTL all = {0, 0, 8, 4};
  POINTL origin = {1, 0};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, pattern.get(), &origin,
                        ROP4_PATCOPY));
  // The origin shifts the cell right by one: black falls on columns 1, 3, 5 and 7 of rows 0 and 2,
  // which makes 8.
  EXPECT_EQ(target.Count(0), 8);
  EXPECT_EQ(target.At(1, 0), 0u);
  EXPECT_EQ(target.At(0, 0), 1u);
  EXPECT_EQ(target.At(3, 2), 0u);
  // Formats the engine has no cell for are refused.
  ScopedBitmap wide({2, 2}, BMF_16BPP, BMF_TOPDOWN);
  EXPECT_EQ(PxCreatePatternBrushObj(wide.surface(), nullptr, toDevice.get()), nullptr);
  // A solid colour is not a hatch style, so no brush is made.
  EXPECT_EQ(PxCreateHatchBrushObj(HS_SOLID_COLOR, 0, toDevice.get()), nullptr);
}

}  // namespace
