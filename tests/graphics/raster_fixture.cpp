#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "job/banding.h"
#include "raster/band_start.h"
#include "raster/commands.h"
#include "raster/raster_work.h"
#include "raster/transfer_standard.h"

TestBand::TestBand(LONG width, LONG height, bool bottomUp, ULONG format) {
  // A scan width of 0 and null bits leave the stride and the memory to the engine. On failure so_
  // stays null too, and the destructor then does nothing.
  handle_ = reinterpret_cast<HSURF>(EngCreateBitmap({width, height}, 0, format, bottomUp ? 0 : BMF_TOPDOWN, nullptr));
  if (handle_ == nullptr) {
    ADD_FAILURE() << "cannot make a band of " << width << " x " << height;
    return;
  }
  so_ = EngLockSurface(handle_);
  // This also fills the padding at the end of each scan, which IsWhite checks as well.
  std::memset(so_->pvBits, 0xFF, so_->cjBits);
}

TestBand::~TestBand() {
  if (so_ != nullptr) EngUnlockSurface(so_);
  if (handle_ != nullptr) EngDeleteSurface(handle_);
}

BYTE* TestBand::Row(LONG y) const {
  // In a bottom-up bitmap lDelta is negative and pvScan0 points at the top scan, so row 0 is the
  // top one either way.
  return static_cast<BYTE*>(so_->pvScan0) + static_cast<std::ptrdiff_t>(y) * so_->lDelta;
}

// The leftmost dot is the highest bit: x 10 clears 0x20 in byte 1. The caller keeps x and y inside
// the band.
void TestBand::SetBlack(LONG x, LONG y) const { Row(y)[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8))); }

bool TestBand::IsWhite() const {
  const BYTE* bits = static_cast<const BYTE*>(so_->pvBits);
  return std::all_of(bits, bits + so_->cjBits, [](BYTE b) { return b == 0xFF; });
}

void StageBands(DeviceRecord* device, SHORT dpi, bool rotated, LONG extent, LONG bandSize, DWORD rowBytes) {
  device->settings.dm.dmPrintQuality = dpi;
  device->unitShift = dpi == 150 ? 1 : dpi == 75 ? 2 : 0;
  device->rotateBands = rotated ? 1 : 0;
  // An extent of 1000 in bands of 300 gives 4 bands, the last of 100.
  const LONG count = (extent + bandSize - 1) / bandSize;
  device->bandSize = static_cast<WORD>(bandSize);
  device->bandCount = static_cast<WORD>(count);
  device->lastBandSize = static_cast<WORD>(extent - (count - 1) * bandSize);
  device->pageExtent = extent;
  device->bandIndex = 0;
  ASSERT_TRUE(MakeRasterWork(device, rowBytes, rotated));
}

TestPage MakePage(LONG width, LONG height, PageContent content, unsigned seed) {
  TestPage page;
  page.width = width;
  page.height = height;
  page.black.assign(static_cast<std::size_t>(width) * height, content == PageContent::BLACK ? 1 : 0);
  std::mt19937 random(seed);
  auto set = [&](LONG x, LONG y) {
    if (x >= 0 && y >= 0 && x < width && y < height) page.black[static_cast<std::size_t>(y) * width + x] = 1;
  };
  if (content == PageContent::TEXT) {
    // Lines of words: short runs of glyph-sized boxes with speckled strokes.
    for (LONG line = static_cast<LONG>(random() % 40); line + 14 < height;
         line += 20 + static_cast<LONG>(random() % 30)) {
      for (LONG x = static_cast<LONG>(random() % 60); x < width;) {
        const LONG word = 8 + static_cast<LONG>(random() % 60);
        for (LONG gx = x; gx < x + word; ++gx) {
          for (LONG gy = line; gy < line + 12; ++gy) {
            if (random() % 3 == 0) set(gx, gy);
          }
        }
        x += word + 6 + static_cast<LONG>(random() % 40);
      }
    }
  } else if (content == PageContent::HALFTONE) {
    // A grey level per 16 x 16 cell through an ordered threshold.
    const std::uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<std::uint8_t> levels(static_cast<std::size_t>((width / 16 + 1) * (height / 16 + 1)));
    for (auto& level : levels) level = static_cast<std::uint8_t>(random() % 17);
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        if (bayer[y % 4][x % 4] < levels[static_cast<std::size_t>((y / 16) * (width / 16 + 1) + x / 16)]) set(x, y);
      }
    }
  }
  return page;
}

namespace {

LONG RoundUp(LONG value, LONG multiple) { return (value + multiple - 1) / multiple * multiple; }

// Paints the page's black dots into the band at `origin`.
void DrawBand(const TestBand& band, const TestPage& page, POINTL origin) {
  const SURFOBJ& so = *band.get();
  for (LONG y = 0; y < so.sizlBitmap.cy; ++y) {
    const LONG pageY = y + origin.y;
    if (pageY < 0 || pageY >= page.height) continue;
    for (LONG x = 0; x < so.sizlBitmap.cx; ++x) {
      const LONG pageX = x + origin.x;
      if (pageX >= 0 && pageX < page.width && page.Black(pageX, pageY)) band.SetBlack(x, y);
    }
  }
}

}  // namespace

SIZEL StagePlannedBands(DeviceRecord* device, const TestPage& page, const PagePlan& plan) {
  const LONG extent = plan.rotated ? page.width : page.height;
  const LONG cut = std::max<LONG>(plan.bands, 1);
  LONG bandSize = (extent + cut - 1) / cut;
  // Rounding can leave fewer bands than planned: a width of 100 in 3 bands gives 34, rounded to
  // 64, and so 2 bands.
  if (plan.rotated) bandSize = RoundUp(bandSize, 32);
  const SIZEL size = plan.rotated ? SIZEL{bandSize, RoundUp(page.height, 8)} : SIZEL{page.width, bandSize};
  // A rotated band's columns become printer rows, hence its height in bytes. Otherwise a row is
  // padded to 32 bits, so 100 dots take 16 bytes.
  const DWORD rowBytes = plan.rotated ? static_cast<DWORD>(size.cy / 8) : static_cast<DWORD>((size.cx + 31) / 32 * 4);
  StageBands(device, plan.dpi, plan.rotated, extent, bandSize, rowBytes);
  // An unbanded page keeps its 0 here, although it is staged as one band.
  device->settings.priv.bandDivisions = static_cast<WORD>(plan.bands);
  return size;
}

void PlayPage(DeviceRecord* device, const TestPage& page, const PagePlan& plan) {
  const SIZEL size = StagePlannedBands(device, page, plan);
  ForgetRasterPosition(device);
  for (POINTL origin; NextBandOrigin(device, &origin); ++device->bandIndex) {
    // An unbanded page is drawn whole from the surface's origin.
    if (plan.bands == 0) origin = {0, 0};
    TestBand band(size.cx, size.cy, plan.bottomUp);
    DrawBand(band, page, origin);
    StartBandRaster(device, *band.get());
    TransferBandStandard(device, band.get());
    EXPECT_TRUE(band.IsWhite()) << "band " << device->bandIndex;
  }
}
