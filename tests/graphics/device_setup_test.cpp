// The job state a device derives from its settings: papers the printer
// cannot feed, the landscape turn, pixels of model units, dither cells.
#include <gtest/gtest.h>

#include "core/device_caps.h"
#include "core/units.h"
#include "job/device_setup.h"

namespace {

// Checks the set-up calculations on literal values, without opening a printer or a device.
// Letter() supplies the page for the turn test, a table of FitCase rows drives the fit-to-paper
// test, and the unit and dither tests call their functions directly. Model units run 18432 to the
// inch, so Letter()'s 156672 by 202752 is 8.5 by 11 inches.
PaperGeometry Letter() {
  PaperGeometry geometry{};
  geometry.paperWidth = 156672;
  geometry.paperHeight = 202752;
  geometry.imageableArea = {4608, 3072, 152064, 198144};
  geometry.rasterOffsetX = 11;
  geometry.rasterOffsetY = 22;
  return geometry;
}

TEST(TurnPaperGeometryTest, TurnsALetterPageForLandscape) {
  struct Case {
    bool minus90;
    PaperArea area;
  };
  // The upper margin is 202752 - 198144 = 4608 and the lower one 3072, so the direction of the
  // turn shows in x. Without minus90 the left edge is the old lower margin, 3072; with it, the old
  // upper margin, 4608, and the right edge is 202752 - 3072 = 199680. Both side margins are 4608,
  // so y comes out the same.
  for (const Case& c : {Case{false, {3072, 4608, 198144, 152064}}, Case{true, {4608, 4608, 199680, 152064}}}) {
    PaperGeometry geometry = Letter();
    TurnPaperGeometry(geometry, c.minus90);
    EXPECT_EQ(geometry.paperWidth, 202752);
    EXPECT_EQ(geometry.paperHeight, 156672);
    EXPECT_EQ(geometry.imageableArea.lowerLeftX, c.area.lowerLeftX) << c.minus90;
    EXPECT_EQ(geometry.imageableArea.lowerLeftY, c.area.lowerLeftY) << c.minus90;
    EXPECT_EQ(geometry.imageableArea.upperRightX, c.area.upperRightX) << c.minus90;
    EXPECT_EQ(geometry.imageableArea.upperRightY, c.area.upperRightY) << c.minus90;
    EXPECT_EQ(geometry.rasterOffsetX, 11);
    EXPECT_EQ(geometry.rasterOffsetY, 22);
    EXPECT_EQ(geometry.turned, 1);
  }
}

struct FitCase {
  BYTE modelNumber;
  SHORT paperSize;
  SHORT width;  // tenths of a millimetre, for paper 256
  SHORT length;
  BYTE scalingMode;
  WORD bandDivisions;
  BYTE expectedScaling;
  WORD expectedFitPaper;
};

class SelectFitToPaperTest : public testing::TestWithParam<FitCase> {};

TEST_P(SelectFitToPaperTest, ChoosesFitToPaperForSheetsThePrinterCannotFeed) {
  const FitCase& c = GetParam();
  SettingsRecord settings{};
  settings.priv.modelCode = static_cast<WORD>(0x700 | c.modelNumber);
  settings.dm.dmPaperSize = c.paperSize;
  settings.dm.dmPaperWidth = c.width;
  settings.dm.dmPaperLength = c.length;
  settings.priv.scalingMode = c.scalingMode;
  settings.priv.bandDivisions = c.bandDivisions;
  // A marker: where a case expects 77, the fit paper must have been left alone.
  settings.priv.fitPaperSize = 77;
  SelectFitToPaper(settings);
  EXPECT_EQ(settings.priv.scalingMode, c.expectedScaling);
  EXPECT_EQ(settings.priv.fitPaperSize, c.expectedFitPaper);
}

// The custom sizes probe each limit alone: 2159 by 4064 still fits, while one tenth more in either
// direction turns fitting on.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectFitToPaperTest,
    testing::Values(FitCase{97, 8, 0, 0, 0, 1, 1, 8},          // A3
                    FitCase{97, 12, 0, 0, 0, 1, 1, 12},        // B4
                    FitCase{97, 3, 0, 0, 0, 1, 1, 3},          // Tabloid
                    FitCase{2, 8, 0, 0, 0, 1, 0, 77},          // model number 2 feeds A3 itself
                    FitCase{97, 9, 0, 0, 0, 1, 0, 77},         // A4 is fed as it is
                    FitCase{97, 256, 2160, 2000, 0, 1, 1, 256},  // wider than the widest sheet
                    FitCase{97, 256, 2000, 4065, 0, 1, 1, 256},  // longer than the longest
                    FitCase{97, 256, 2159, 4064, 0, 1, 0, 77},   // just fits
                    FitCase{97, 9, 0, 0, 1, 0, 1, 9},          // a fit job without bands keeps its paper
                    FitCase{97, 9, 0, 0, 1, 2, 1, 77},         // ... with bands, its fit paper
                    FitCase{2, 9, 0, 0, 1, 0, 1, 9},
                    FitCase{97, 9, 0, 0, 2, 1, 2, 77}));       // scaled by a percentage: untouched

TEST(ModelUnitsTest, PixelsComeFromThe300DpiCount) {
  struct Case {
    LONG units;
    LONG dpi;
    LONG pixels;
  };
  // The count at 300 dpi is cut to a whole number before it is scaled. 100 units give 100 * 300 /
  // 18432 = 1.6, so 1, which makes 2 at 600 dpi and 4 at 1200, where a direct conversion would
  // give 3 and 6.
  for (const Case& c : {Case{18432, 75, 75}, Case{18432, 150, 150}, Case{18432, 300, 300}, Case{18432, 600, 600},
                        Case{18432, 1200, 1200}, Case{18432, 360, 360}, Case{100, 600, 2}, Case{100, 1200, 4},
                        Case{100, 360, 1}, Case{202752, 600, 6600}, Case{-3072, 600, -100}}) {
    EXPECT_EQ(ModelUnitsToPixels(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;
  }
  // 8.5 inches of 25400 micrometres each.
  EXPECT_EQ(ModelUnitsToMicrometres(156672), 215900);
  EXPECT_EQ(ModelUnitsToMicrometres(-18432), -25400);
}

TEST(DitherCellSizeTest, FollowsThePatternSize) {
  EXPECT_EQ(DitherCellSize(HT_PATSIZE_2x2), 2);
  EXPECT_EQ(DitherCellSize(HT_PATSIZE_4x4_M), 4);
  EXPECT_EQ(DitherCellSize(HT_PATSIZE_8x8_M), 8);
  EXPECT_EQ(DitherCellSize(HT_PATSIZE_16x16), 16);
  // A user pattern has no size in its name and gets a cell of 8.
  EXPECT_EQ(DitherCellSize(HT_PATSIZE_USER), 8);
}

}  // namespace
