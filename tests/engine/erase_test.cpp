#include "pxwin/surface.h"

#include <gtest/gtest.h>

#include "engine/surface_support.h"

namespace {

struct EraseCase {
  ULONG format;
  ULONG color;  // a colour index that uses every bit of the format
};

constexpr EraseCase CASES[] = {
    {BMF_1BPP, 1}, {BMF_4BPP, 0xA}, {BMF_8BPP, 0x5C}, {BMF_16BPP, 0xBEEF}, {BMF_24BPP, 0x123456}, {BMF_32BPP, 0x89ABCDEF},
};

// Whether (x, y) lies in the rectangle.
bool Inside(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Every pixel of the bitmap as `expected` gives it, and the padding of every row still 0.
template <class Expected>
void ExpectPixels(const SURFOBJ& so, Expected expected) {
  for (LONG y = 0; y < so.sizlBitmap.cy; ++y) {
    for (LONG x = 0; x < RowCapacity(so); ++x) {
      ASSERT_EQ(Pixel(so, x, y), x < so.sizlBitmap.cx ? expected(x, y) : 0u) << "pixel " << x << "," << y;
    }
  }
}

TEST(Erase, FillsTheRectangleInEveryFormatAndOrientation) {
  // 21 pixels a row puts both ends of the rectangles inside bytes for 1 and 4 bits.
  const RECTL rectangles[] = {{3, 1, 17, 4}, {0, 0, 21, 5}, {9, 2, 10, 3}, {1, 0, 6, 5}, {-5, -5, 100, 2}, {17, 3, 40, 9}};
  for (const EraseCase& c : CASES) {
    for (const FLONG flags : {BMF_TOPDOWN, FLONG{0}}) {
      for (const RECTL& r : rectangles) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " flags " << flags << " rectangle " << r.left
                                        << "," << r.top << "," << r.right << "," << r.bottom);
        ScopedBitmap bitmap({21, 5}, c.format, flags);
        SURFOBJ* so = EngLockSurface(bitmap.surface());
        ASSERT_NE(so, nullptr);
        RECTL area = r;
        ASSERT_TRUE(EngEraseSurface(so, &area, c.color));
        ExpectPixels(*so, [&](LONG x, LONG y) { return Inside(r, x, y) ? c.color : 0u; });
        // Erasing inside a filled bitmap leaves the rest alone.
        RECTL all = {0, 0, 21, 5};
        ASSERT_TRUE(EngEraseSurface(so, &all, c.color));
        ASSERT_TRUE(EngEraseSurface(so, &area, 0));
        ExpectPixels(*so, [&](LONG x, LONG y) { return Inside(r, x, y) ? 0u : c.color; });
        EngUnlockSurface(so);
      }
    }
  }
}

TEST(Erase, TakesTheLowBitsOfTheColour) {
  ScopedBitmap bitmap({8, 1}, BMF_4BPP, BMF_TOPDOWN);
  SURFOBJ* so = EngLockSurface(bitmap.surface());
  RECTL all = {0, 0, 8, 1};
  ASSERT_TRUE(EngEraseSurface(so, &all, 0x1F3));
  EXPECT_EQ(Pixel(*so, 7, 0), 3u);
  ASSERT_TRUE(EngEraseSurface(so, &all, 0xFF));
  EXPECT_EQ(static_cast<const BYTE*>(so->pvScan0)[0], 0xFF);
  EngUnlockSurface(so);
}

TEST(Erase, EmptyRectanglesChangeNothingAndBadArgumentsFail) {
  ScopedBitmap bitmap({16, 4}, BMF_8BPP, 0);
  SURFOBJ* so = EngLockSurface(bitmap.surface());
  const ULONG before = so->iUniq;
  for (RECTL empty : {RECTL{5, 1, 5, 3}, RECTL{6, 1, 2, 3}, RECTL{0, 3, 16, 1}, RECTL{16, 0, 20, 4}, RECTL{0, -3, 16, 0}}) {
    EXPECT_TRUE(EngEraseSurface(so, &empty, 0x77));
  }
  ExpectPixels(*so, [](LONG, LONG) { return 0u; });
  RECTL one = {0, 0, 1, 1};
  ASSERT_TRUE(EngEraseSurface(so, &one, 1));
  EXPECT_NE(so->iUniq, before);  // the contents changed

  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(so, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SURFOBJ stray = *so;  // looks like a bitmap, but the engine did not make it
  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(&stray, &one, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(EngEraseSurface(nullptr, &one, 0));
  EngUnlockSurface(so);
}

}  // namespace
