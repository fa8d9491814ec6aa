// What the raster transfer tests share: band bitmaps as the engine hands
// them over, a device staged with the band geometry of a page, pages of
// random content, and playing a page band by band through the transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/device.h"
#include "pxwin/surface.h"

// A band bitmap, white at first, locked for its life. Black is a clear bit,
// as the engine draws.
class TestBand {
 public:
  TestBand(LONG width, LONG height, bool bottomUp, ULONG format = BMF_1BPP);
  ~TestBand();
  TestBand(const TestBand&) = delete;
  TestBand& operator=(const TestBand&) = delete;

  SURFOBJ* get() const { return so_; }
  BYTE* Row(LONG y) const;
  void SetBlack(LONG x, LONG y) const;
  // Every byte of the bitmap is 0xFF.
  bool IsWhite() const;

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// Records the bands of a page of `extent` rows (columns for vertical bands)
// cut into bands of `bandSize`, as the surface does, with the work area for
// printer rows of `rowBytes`; the resolution sets the unit shift of the PCL
// personality. The band index starts at 0.
void StageBands(DeviceRecord* device, SHORT dpi, bool rotated, LONG extent, LONG bandSize, DWORD rowBytes);

// A page of dots, true for black.
struct TestPage {
  LONG width = 0;
  LONG height = 0;
  std::vector<std::uint8_t> black;
  bool Black(LONG x, LONG y) const { return black[static_cast<std::size_t>(y) * width + x] != 0; }
};
enum class PageContent { TEXT, HALFTONE, BLANK, BLACK };
TestPage MakePage(LONG width, LONG height, PageContent content, unsigned seed);

// How a page is cut and drawn for the transfer.
struct PagePlan {
  SHORT dpi = 600;
  bool rotated = false;
  bool bottomUp = false;
  LONG bands = 1;  // 0: an unbanded page, drawn whole at the origin (0, 0)
};

// Stages the bands `plan` cuts `page` into (vertical bands a whole number of
// 32-dot words wide) and answers the size of one band bitmap.
SIZEL StagePlannedBands(DeviceRecord* device, const TestPage& page, const PagePlan& plan);

// Plays the page through band start and the standard transfer, one band
// bitmap per band placed at the band's origin, on `device` (whose writer
// must be sending). Each band must be white again after its transfer; a
// failure is reported through the test framework.
void PlayPage(DeviceRecord* device, const TestPage& page, const PagePlan& plan);
