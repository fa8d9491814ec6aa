// The byte forms of the family's raster methods, byte for byte: blank rows
// of 1028 and of the host-based personality with its warm-up, the 1030 blank
// blocks cut at strips, the row block, the end of a host-based page with its
// padding; and the page offsets the transfers place rows by.
#include <gtest/gtest.h>

#include <string>

#include "raster/blank_rows.h"
#include "raster/host_based.h"
#include "raster/method1200.h"
#include "raster/page_offsets.h"
#include "raster_methods_fixture.h"

namespace {

std::string Fill(std::size_t n) { return std::string(n, '\xFF'); }
std::string Block(std::size_t rows) { return std::string("\x00", 1) + static_cast<char>(rows) + Fill(rows); }
constexpr char END_OF_PAGE[] = "@G\x00\x00\x01\xFF@F";
std::string EndOfPage() { return std::string(END_OF_PAGE, 8); }

using RasterFormsTest = RasterMethodsTest;

TEST_F(RasterFormsTest, BlankRowsOfMethod1028) {
  MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
  struct Case {
    DWORD rows;
    std::string bytes;
  };
  for (const Case& c : {Case{0, ""}, Case{1, "\x1b*b1W\xFF"}, Case{2, "\x1b*b1w\xFF" "1W\xFF"},
                        Case{4, "\x1b*b1w\xFF" "1w\xFF" "1w\xFF" "1W\xFF"}}) {
    DWORD written = 0;
    EXPECT_EQ(Capture([&] { written = WriteBlankRows(Device(), c.rows); }), c.bytes) << c.rows;
    EXPECT_EQ(written, c.rows == 0 ? 0 : 3 * c.rows + 3);
  }
  const std::string many = Capture([&] { WriteBlankRows(Device(), 1000); });
  EXPECT_EQ(many.size(), 3003u);
  EXPECT_EQ(many.substr(many.size() - 6), std::string("1w\xFF" "1W\xFF"));
}

TEST_F(RasterFormsTest, BlankRowsOfTheHostBasedPersonality) {
  MakeDevice(600, 0);
  const std::string warmUp = std::string("@G\x00\x10\x08", 5) + Fill(4104) + "@R\x01";
  struct Case {
    WORD caps;
    DWORD pageCount;
    DWORD pageRasterBytes;
    DWORD rows;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 1, 0, 3, std::string("@G\x00\x00\x03", 5) + Fill(3)},
      // The job's first page starts with the warm-up where the printer asks for it.
      {CAPS_HOST_WARM_UP, 1, 0, 2, warmUp + std::string("@G\x00\x00\x02", 5) + Fill(2)},
      {CAPS_HOST_WARM_UP, 1, 0, 0, warmUp},
      {CAPS_HOST_WARM_UP, 2, 0, 2, std::string("@G\x00\x00\x02", 5) + Fill(2)},
      {CAPS_HOST_WARM_UP, 1, 10, 2, std::string("@G\x00\x00\x02", 5) + Fill(2)},
      {CAPS_HOST_WARM_UP, 1, 0, 4096, std::string("@G\x00\x10\x00", 5) + Fill(4096)},
      // A record holds at most 50995 rows.
      {0, 1, 0, 50996, std::string("@G\x00\xC7\x33", 5) + Fill(50995) + std::string("@G\x00\x00\x01", 5) + Fill(1)},
  };
  for (const Case& c : cases) {
    Device()->settings.priv.printerCaps = c.caps;
    Device()->pageCount = c.pageCount;
    Device()->pageRasterBytes = c.pageRasterBytes;
    DWORD written = 0;
    const std::string bytes = Capture([&] { written = WriteBlankRows(Device(), c.rows); });
    EXPECT_EQ(bytes, c.bytes) << c.rows << " rows, caps " << c.caps;
    EXPECT_EQ(written, bytes.size());
  }
}

TEST_F(RasterFormsTest, BlankBlocksOfMethod1030AreCutAtStrips) {
  MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
  // 300 blank rows from row 100: 28 to the strip boundary at 128, two whole
  // strips, 16 more; one escape sequence.
  EXPECT_EQ(Capture([&] { WriteBlankBlocks(Device(), 300, 400); }),
            "\x1b*b30w" + Block(28) + "130w" + Block(128) + "130w" + Block(128) + "18W" + Block(16));
  EXPECT_EQ(Capture([&] { WriteBlankBlocks(Device(), 1, 129); }), "\x1b*b3W" + Block(1));
  EXPECT_EQ(Capture([&] { WriteBlankBlocks(Device(), 128, 256); }), "\x1b*b130W" + Block(128));
  EXPECT_EQ(Capture([&] { WriteBlankBlocks(Device(), 0, 10); }), "");
}

TEST_F(RasterFormsTest, RowBlockCarriesItsHeader) {
  MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
  BYTE buffer[] = {0xEE, 0xEE, 0x01, 0xFF, 0x00};
  EXPECT_EQ(Capture([&] { WriteRowBlock(Device(), buffer + 2, 3, 2); }),
            std::string("\x1b*b5W\x00\x02\x01\xFF\x00", 10));
}

TEST_F(RasterFormsTest, HostBasedPageEndPadsTheFirstPage) {
  MakeDevice(600, 0);
  struct Case {
    WORD caps;
    DWORD pageCount;
    DWORD pageRasterBytes;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 1, 0, std::string("@G\x00\x0F\xFB", 5) + Fill(4091) + EndOfPage()},
      {0, 1, 1000, std::string("@G\x00\x0C\x13", 5) + Fill(3091) + EndOfPage()},
      {0, 1, 4090, std::string("@G\x00\x00\x01", 5) + Fill(1) + EndOfPage()},  // 6 missing: 1 byte
      {0, 1, 4091, std::string("@G\x00\x00\x01", 5) + Fill(1) + EndOfPage()},  // fewer than 6: 1 byte
      {0, 1, 4096, EndOfPage()},
      {0, 2, 0, EndOfPage()},
      {CAPS_NO_PAGE_PADDING, 1, 0, EndOfPage()},
  };
  for (const Case& c : cases) {
    Device()->settings.priv.printerCaps = c.caps;
    Device()->pageCount = c.pageCount;
    Device()->pageRasterBytes = c.pageRasterBytes;
    EXPECT_EQ(Capture([&] { FinishHostBasedPage(Device()); }), c.bytes) << c.pageRasterBytes;
  }
  // The padding makes the page's raster 4096 bytes.
  Device()->settings.priv.printerCaps = 0;
  Device()->pageCount = 1;
  Device()->pageRasterBytes = 1000;
  Capture([&] { FinishHostBasedPage(Device()); });
  EXPECT_EQ(Device()->pageRasterBytes, 4096u);
}

// Letter at 600 dpi: the imageable area starts 150 dots from the left and
// top edges.
TEST_F(RasterFormsTest, TopOffsetRows) {
  struct Case {
    LONG dpi;
    WORD caps;
    bool rotated;
    WORD bandIndex;
    DWORD rows;
  };
  const Case cases[] = {
      {600, CAPS_PJL | CAPS_ADVANCED_RASTER, false, 0, 150},
      {600, CAPS_PJL, false, 0, 50},  // less the printer's own 100 rows
      {300, CAPS_PJL, false, 0, 25},  // less resolution / 6
      {1200, 0, false, 0, 200},
      {600, CAPS_PJL | CAPS_ADVANCED_RASTER, false, 1, 0},
      {600, CAPS_PJL | CAPS_ADVANCED_RASTER, true, 0, 100},  // the left margin of the turned page
  };
  for (const Case& c : cases) {
    MakeDevice(c.dpi, c.caps, c.rotated);
    Device()->bandIndex = c.bandIndex;
    EXPECT_EQ(TopOffsetRows(Device(), c.dpi), c.rows) << c.dpi << " dpi, caps " << c.caps;
  }
}

TEST_F(RasterFormsTest, AdvancedOffsets) {
  struct Case {
    LONG dpi;
    LONG paperWidth;
    LONG left;
    LONG rasterOffsetX;
    SHORT paperSize;
    AdvancedMethod method;
    LONG offset;
  };
  const Case cases[] = {
      {600, LETTER_WIDTH, 4608, 0, 1, ADVANCED_1028, 70},     // 150 - 80
      {300, LETTER_WIDTH, 4608, 0, 1, ADVANCED_1028, 35},     // 75 - 40
      {600, LETTER_WIDTH, 4608, 1843, 1, ADVANCED_1030, 99},  // half the raster offset (59 dots)
      // Nine inches wide: moved left by half the excess over Letter.
      {600, 165888, 18432, 0, 1, ADVANCED_1028, 371},
      {600, 165888, 18432, 0, 263, ADVANCED_1028, 371},
      {600, 165888, 18432, 0, 263, ADVANCED_1030, 520},
      {600, 165888, 4608, 0, 1, ADVANCED_1030, 0},
  };
  for (const Case& c : cases) {
    MakeDevice(c.dpi, CAPS_PJL | CAPS_ADVANCED_RASTER);
    PaperGeometry& paper = Device()->paperGeometry;
    paper.paperWidth = c.paperWidth;
    paper.imageableArea.lowerLeftX = c.left;
    paper.rasterOffsetX = c.rasterOffsetX;
    Device()->settings.dm.dmPaperSize = c.paperSize;
    EXPECT_EQ(AdvancedLeftOffset(Device(), c.method), c.offset) << c.dpi << " dpi, width " << c.paperWidth;
  }
  MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
  EXPECT_EQ(AdvancedTopBlankRows(Device()), 50u);
  MakeDevice(300, CAPS_PJL | CAPS_ADVANCED_RASTER);
  EXPECT_EQ(AdvancedTopBlankRows(Device()), 25u);
}

TEST_F(RasterFormsTest, PagePlacementAt1200Dpi) {
  MakeDevice(1200, CAPS_PJL);
  PagePlacement placement = PagePlacement1200(Device());
  EXPECT_EQ(placement.x, 300 - 160);
  EXPECT_EQ(placement.y, 300 - 200);
  // Half of a quarter inch of raster offset; nine-inch paper moves left by
  // half its excess over Letter (63 hundredths of 254: 298 dots).
  Device()->paperGeometry.rasterOffsetX = 4608;
  EXPECT_EQ(PagePlacement1200(Device()).x, 300 + 150 - 160);
  Device()->paperGeometry.paperWidth = 165888;
  Device()->paperGeometry.imageableArea.lowerLeftX = 18432;
  EXPECT_EQ(PagePlacement1200(Device()).x, 1200 + 150 - 298 - 160);
  // Landscape: the left margin is below the imageable top, the top margin
  // right of the imageable right edge.
  MakeDevice(1200, CAPS_PJL, true);
  placement = PagePlacement1200(Device());
  EXPECT_EQ(placement.x, 300 - 160);
  EXPECT_EQ(placement.y, 300 - 200);
}

}  // namespace
