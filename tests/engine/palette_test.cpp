/*
 * Creates palettes of the indexed and masked kinds and reads them back through the host's queries.
 * An indexed palette keeps a table of colours, a masked one three channel masks and no table, and
 * the tests check that the arguments fit the mode. Further cases cover deleted handles and a
 * failing allocation. The tests delete the palettes they create.
 */
#include "pxwin/ddi.h"

#include <gtest/gtest.h>

#include <vector>

#include "pxwin/kernel.h"

namespace {

// The colours of a palette, read back through the host's query.
std::vector<ULONG> ColorsOf(HPALETTE palette) {
  // A refused handle gives an empty vector. The resize to the number of colours really copied
  // makes a short read visible as a size difference.
  PX_PALETTE_INFO info{};
  if (!PxQueryPalette(palette, &info)) return {};
  std::vector<ULONG> colors(info.cColors);
  colors.resize(PxGetPaletteColors(palette, 0, info.cColors, colors.data()));
  return colors;
}

TEST(Palettes, IndexedPalettesKeepTheirColours) {
  std::vector<ULONG> grey(256);
  // The same value goes into the three channel bytes: 0x80 becomes 0x808080.
  for (ULONG i = 0; i < 256; ++i) grey[i] = i | i << 8 | i << 16;
  std::vector<ULONG> vga = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                            0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  std::vector<ULONG> mono = {0x000000, 0xFFFFFF};
  // Tables of 2, 256 and 16 colours, as many as pixels of 1, 8 and 4 bits can index.
  for (std::vector<ULONG>* colors : {&mono, &grey, &vga}) {
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors->size()), colors->data(), 0, 0, 0);
    ASSERT_NE(palette, nullptr) << GetLastError();
    PX_PALETTE_INFO info{};
    ASSERT_TRUE(PxQueryPalette(palette, &info));
    EXPECT_EQ(info.iMode, PAL_INDEXED);
    EXPECT_EQ(info.cColors, colors->size());
    EXPECT_EQ(ColorsOf(palette), *colors);
    EXPECT_TRUE(EngDeletePalette(palette));
  }
}

TEST(Palettes, ColoursAreCopiedAndReadInPieces) {
  std::vector<ULONG> grey(256);
  for (ULONG i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 256, grey.data(), 0, 0, 0);
  ASSERT_NE(palette, nullptr);
  grey[0] = 0x123456;  // the palette holds its own copy
  ULONG part[10] = {};
  // From index 250 only 6 of the 256 entries remain, so the count is cut to 6 and part[5] is entry
  // 255, 255 * 0x010101 = 0xFFFFFF.
  EXPECT_EQ(PxGetPaletteColors(palette, 250, 10, part), 6u);
  EXPECT_EQ(part[5], 0xFFFFFFu);
  EXPECT_EQ(PxGetPaletteColors(palette, 0, 1, part), 1u);
  // Still black although the caller's array was changed after the palette was made.
  EXPECT_EQ(part[0], 0u);
  // A start just past the last entry copies nothing and is no error; a null buffer below also
  // gives 0, not the size needed.
  EXPECT_EQ(PxGetPaletteColors(palette, 256, 1, part), 0u);
  EXPECT_EQ(PxGetPaletteColors(palette, 0, 1, nullptr), 0u);
  EXPECT_TRUE(EngDeletePalette(palette));
}

TEST(Palettes, MaskedForms) {
  struct MaskCase {
    ULONG mode;
    FLONG red, green, blue;      // given
    FLONG wantRed, wantGreen, wantBlue;
  };
  // PAL_RGB and PAL_BGR are given no masks and report fixed ones: red sits in the low byte for RGB
  // and in the high byte for BGR.
  const MaskCase cases[] = {
      {PAL_BITFIELDS, 0xF800, 0x07E0, 0x001F, 0xF800, 0x07E0, 0x001F},
      {PAL_BITFIELDS, 0xFF0000, 0xFF00, 0xFF, 0xFF0000, 0xFF00, 0xFF},
      {PAL_RGB, 0, 0, 0, 0xFF, 0xFF00, 0xFF0000},
      {PAL_BGR, 0, 0, 0, 0xFF0000, 0xFF00, 0xFF},
  };
  for (const MaskCase& c : cases) {
    HPALETTE palette = EngCreatePalette(c.mode, 0, nullptr, c.red, c.green, c.blue);
    ASSERT_NE(palette, nullptr);
    PX_PALETTE_INFO info{};
    ASSERT_TRUE(PxQueryPalette(palette, &info));
    EXPECT_EQ(info.iMode, c.mode);
    EXPECT_EQ(info.cColors, 0u);
    EXPECT_EQ(info.flRed, c.wantRed);
    EXPECT_EQ(info.flGreen, c.wantGreen);
    EXPECT_EQ(info.flBlue, c.wantBlue);
    EXPECT_TRUE(EngDeletePalette(palette));
  }
}

TEST(Palettes, RefuseArgumentsThatDoNotFitTheMode) {
  ULONG colors[2] = {0, 0xFFFFFF};
  struct BadCase {
    ULONG mode;
    ULONG count;
    ULONG* colors;
    FLONG red, green, blue;
  };
  // The array holds two colours, so the count of 65537 has to be refused before anything is
  // copied. In the gap case 0xFF0F00 lacks bits 12 to 15; in the overlap case red and green share
  // 0x0F00. The last row shows that modes cannot be combined.
  const BadCase cases[] = {
      {PAL_INDEXED, 0, colors, 0, 0, 0},
      {PAL_INDEXED, 2, nullptr, 0, 0, 0},
      {PAL_INDEXED, 65537, colors, 0, 0, 0},
      {PAL_BITFIELDS, 0, nullptr, 0, 0xFF00, 0xFF},         // a mask missing
      {PAL_BITFIELDS, 0, nullptr, 0xFF0F00, 0xF0, 0x0F},    // a mask with a gap
      {PAL_BITFIELDS, 0, nullptr, 0xFF00, 0x0FF0, 0x000F},  // masks overlapping
      {PAL_CMYK, 0, nullptr, 0, 0, 0},
      {0, 2, colors, 0, 0, 0},
      {PAL_INDEXED | PAL_RGB, 2, colors, 0, 0, 0},
  };
  for (const BadCase& c : cases) {
    SetLastError(0);
    EXPECT_EQ(EngCreatePalette(c.mode, c.count, c.colors, c.red, c.green, c.blue), nullptr) << c.mode;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Palettes, DeletedAndUnknownPalettesAndShortMemory) {
  ULONG colors[2] = {0, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  ASSERT_TRUE(EngDeletePalette(palette));
  SetLastError(0);
  // A handle that was already deleted must be recognised, not freed a second time.
  EXPECT_FALSE(EngDeletePalette(palette));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  PX_PALETTE_INFO info{};
  EXPECT_FALSE(PxQueryPalette(palette, &info));
  EXPECT_FALSE(EngDeletePalette(nullptr));

  PxSetAllocFailureCountdown(0);
  SetLastError(0);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
