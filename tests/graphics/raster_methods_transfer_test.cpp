// The band transfers of methods 1028 and 1030 and of the host-based
// personality: pages of random content played band by band decode back to
// exactly the page, placed where the printer puts it, and turned pages of
// several bands to the whole page turned; and the edge cases of the page's
// start and end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "raster/band_walk.h"
#include "raster/blank_rows.h"
#include "raster/host_based.h"
#include "raster/method1028.h"
#include "raster/method1030.h"
#include "raster/method1200.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/row_record.h"
#include "raster_methods_fixture.h"

namespace {

enum class Method { M1028, M1030, HOST_BASED, M1200 };

struct RoundTripCase {
  const char* name;
  Method method;
  LONG dpi;
  PagePlan plan;
  PageContent content;
  LONG width = 2400;
  LONG height = 900;
  BYTE pageFlags = 0;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

BandTransfer TransferOf(Method method) {
  switch (method) {
    case Method::M1028: return TransferBand1028;
    case Method::M1030: return TransferBand1030;
    case Method::HOST_BASED: return TransferBandHostBased;
    case Method::M1200: return TransferBand1200;
  }
  return nullptr;
}

WORD CapsOf(Method method) {
  return method == Method::HOST_BASED ? WORD{0} : static_cast<WORD>(CAPS_PJL | CAPS_ADVANCED_RASTER);
}

// Where a method puts the page: its first row, the bit of the line it starts
// at, and the bits of the line.
struct Placement {
  std::size_t firstRow = 0;
  std::size_t firstBit = 0;
  std::size_t lineBits = 0;
};

Placement PlacementOf(Method method, const DeviceRecord* device, LONG dpi, LONG bandExtent) {
  Placement at{0, 0, 8 * PrinterLineBytes(dpi)};
  switch (method) {
    case Method::M1028:
      at.firstRow = AdvancedTopBlankRows(device);
      at.firstBit = static_cast<std::size_t>(AdvancedLeftOffset(device, ADVANCED_1028) / 8 * 8);
      break;
    case Method::M1030:
      at.firstRow = AdvancedTopBlankRows(device);
      at.firstBit = static_cast<std::size_t>(AdvancedLeftOffset(device, ADVANCED_1030));
      break;
    case Method::HOST_BASED:
      at.firstRow = TopOffsetRows(device, dpi);
      at.firstBit = static_cast<std::size_t>(std::max<LONG>(0, (dpi * 85 / 10 - bandExtent) / 2));
      break;
    case Method::M1200: {
      const PagePlacement placement = PagePlacement1200(device);
      at.firstRow = static_cast<std::size_t>(placement.y);
      at.firstBit = static_cast<std::size_t>(placement.x);
      at.lineBits = 1 << 20;
      break;
    }
  }
  return at;
}

StreamJob Decode(Method method, const std::string& bytes) {
  StreamOptions options;
  if (method == Method::HOST_BASED) options.start = StreamMode::HOST_BASED;
  return DecodeStream(bytes, options);
}

class MethodRoundTripTest : public RasterMethodsTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(MethodRoundTripTest, PageDecodesBackToTheBands) {
  const RoundTripCase& c = GetParam();
  MakeDevice(c.dpi, CapsOf(c.method), c.plan.rotated);
  Device()->settings.priv.pageFlags = c.pageFlags;
  const TestPage page = MakePage(c.width, c.height, c.content, 1234);
  const LONG bandExtent = c.plan.rotated ? (c.height + 7) / 8 * 8 : c.width;
  const Placement at = PlacementOf(c.method, Device(), c.dpi, bandExtent);
  PrinterRows expected;
  const std::string bytes = Capture([&] { expected = PlayPage(page, c.plan, TransferOf(c.method)); });
  const StreamJob decoded = Decode(c.method, bytes);
  ASSERT_EQ(decoded.Errors(), "");
  ASSERT_FALSE(decoded.pages.empty());
  ExpectPage(expected, at.firstRow, at.firstBit, at.lineBits, decoded.pages[0]);
}

const RoundTripCase ROUND_TRIPS[] = {
    {"m1028_text_3_bands", Method::M1028, 600, {600, false, false, 3}, PageContent::TEXT},
    {"m1028_halftone_rotated", Method::M1028, 600, {600, true, false, 2}, PageContent::HALFTONE},
    {"m1028_unbanded_rotated", Method::M1028, 300, {300, true, false, 0}, PageContent::TEXT, 1000, 700},
    {"m1028_bottom_up_mirrored", Method::M1028, 300, {300, false, true, 1}, PageContent::TEXT, 2400, 900,
     PAGE_FLAG_PROCESSOR_TURN},
    {"m1028_black", Method::M1028, 600, {600, false, false, 2}, PageContent::BLACK, 2400, 300},
    {"m1028_wider_than_the_line", Method::M1028, 600, {600, false, false, 1}, PageContent::HALFTONE, 5400, 200},
    {"m1028_blank", Method::M1028, 600, {600, false, false, 2}, PageContent::BLANK},
    {"m1030_halftone_3_bands", Method::M1030, 600, {600, false, false, 3}, PageContent::HALFTONE},
    {"m1030_text_rotated", Method::M1030, 600, {600, true, false, 3}, PageContent::TEXT},
    {"m1030_unbanded_rotated", Method::M1030, 600, {600, true, false, 0}, PageContent::HALFTONE, 1000, 900},
    {"m1030_rotated_mirrored", Method::M1030, 300, {300, true, false, 0}, PageContent::TEXT, 1000, 900,
     PAGE_FLAG_TURN},
    {"m1030_black", Method::M1030, 300, {300, false, false, 1}, PageContent::BLACK, 2400, 400},
    {"m1030_wider_than_the_line", Method::M1030, 600, {600, false, false, 1}, PageContent::TEXT, 5400, 300},
    {"host_text_2_bands", Method::HOST_BASED, 600, {600, false, false, 2}, PageContent::TEXT},
    {"host_halftone_rotated", Method::HOST_BASED, 300, {300, true, false, 2}, PageContent::HALFTONE},
    {"host_bottom_up_mirrored", Method::HOST_BASED, 600, {600, false, true, 1}, PageContent::HALFTONE, 2400, 500,
     PAGE_FLAG_PROCESSOR_TURN},
    {"host_1200", Method::HOST_BASED, 1200, {1200, false, false, 2}, PageContent::TEXT, 9600, 400},
    {"host_150", Method::HOST_BASED, 150, {150, false, false, 1}, PageContent::TEXT, 1200, 400},
    {"m1200_text_2_bands", Method::M1200, 1200, {1200, false, false, 2}, PageContent::TEXT, 4800, 400},
    {"m1200_halftone_rotated", Method::M1200, 1200, {1200, true, false, 2}, PageContent::HALFTONE, 700, 2400},
    {"m1200_unbanded_rotated", Method::M1200, 1200, {1200, true, false, 0}, PageContent::TEXT, 700, 1200},
    {"m1200_bottom_up_mirrored", Method::M1200, 1200, {1200, false, true, 1}, PageContent::HALFTONE, 2400, 600,
     PAGE_FLAG_PROCESSOR_TURN},
    {"m1200_black", Method::M1200, 1200, {1200, false, false, 1}, PageContent::BLACK, 9600, 300},
};
INSTANTIATE_TEST_SUITE_P(Pages, MethodRoundTripTest, testing::ValuesIn(ROUND_TRIPS),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// The page as the sheet shows it, printer row by printer row from the top: a
// bottom-up surface turns it upside down and mirrored rows left to right. A
// landscape page's printer rows are its columns from the right (from the left
// when mirrored), each as high as the surface, in whole bytes.
PrinterRows PrintedPage(const TestPage& page, bool rotated, bool bottomUp, bool mirrored) {
  PrinterRows rows;
  const auto set = [](std::vector<BYTE>& row, LONG bit) { row[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8)); };
  if (!rotated) {
    for (LONG i = 0; i < page.height; ++i) {
      const LONG y = bottomUp ? page.height - 1 - i : i;
      std::vector<BYTE> row(static_cast<std::size_t>((page.width + 7) / 8), 0);
      for (LONG x = 0; x < page.width; ++x) {
        if (page.Black(mirrored ? page.width - 1 - x : x, y)) set(row, x);
      }
      rows.push_back(row);
    }
    return rows;
  }
  const LONG height = (page.height + 7) / 8 * 8;
  for (LONG i = 0; i < page.width; ++i) {
    const LONG x = mirrored ? i : page.width - 1 - i;
    std::vector<BYTE> row(static_cast<std::size_t>(height / 8), 0);
    for (LONG p = 0; p < height; ++p) {
      const LONG y = bottomUp ? height - 1 - p : p;
      if (y < page.height && page.Black(x, y)) set(row, p);
    }
    rows.push_back(row);
  }
  return rows;
}

struct BandOrderCase {
  const char* name;
  Method method;
  LONG dpi;
  bool rotated;
  bool bottomUp;
  BYTE pageFlags;
};

void PrintTo(const BandOrderCase& c, std::ostream* out) { *out << c.name; }

class BandOrderTest : public RasterMethodsTest, public testing::WithParamInterface<BandOrderCase> {};

// These methods send rows one after another with no position of their own,
// so a turned page cut into bands (the last one short) must still come out
// as the whole page turned, not as each band turned in its place.
TEST_P(BandOrderTest, BandsPrintAsTheTurnedPage) {
  const BandOrderCase& c = GetParam();
  MakeDevice(c.dpi, CapsOf(c.method), c.rotated);
  Device()->settings.priv.pageFlags = c.pageFlags;
  const TestPage page = c.rotated ? MakePage(1990, 700, PageContent::TEXT, 77) : MakePage(2400, 901, PageContent::TEXT, 77);
  const PagePlan plan{static_cast<SHORT>(c.dpi), c.rotated, c.bottomUp, 3};
  const LONG bandExtent = c.rotated ? (page.height + 7) / 8 * 8 : page.width;
  const Placement at = PlacementOf(c.method, Device(), c.dpi, bandExtent);
  const std::string bytes = Capture([&] { PlayPage(page, plan, TransferOf(c.method)); });
  ASSERT_EQ(Device()->bandCount, 3);
  ASSERT_LT(Device()->lastBandSize, Device()->bandSize);
  const StreamJob decoded = Decode(c.method, bytes);
  ASSERT_EQ(decoded.Errors(), "");
  ASSERT_FALSE(decoded.pages.empty());
  ExpectPage(PrintedPage(page, c.rotated, c.bottomUp, MirrorsRows(Device())), at.firstRow, at.firstBit, at.lineBits,
             decoded.pages[0]);
}

constexpr BYTE TURNED = PAGE_FLAG_PROCESSOR_TURN;
constexpr BYTE BOTH_TURNS = PAGE_FLAG_TURN | PAGE_FLAG_PROCESSOR_TURN;

const BandOrderCase BAND_ORDERS[] = {
    {"m1028_bottom_up", Method::M1028, 600, false, true, TURNED},
    {"m1028_upside_down", Method::M1028, 600, false, true, BOTH_TURNS},
    {"m1028_landscape_mirrored", Method::M1028, 600, true, false, PAGE_FLAG_TURN},
    {"m1028_landscape_mirrored_bottom_up", Method::M1028, 600, true, true, TURNED},
    {"m1030_bottom_up", Method::M1030, 600, false, true, TURNED},
    {"m1030_upside_down", Method::M1030, 300, false, true, BOTH_TURNS},
    {"m1030_landscape_mirrored", Method::M1030, 600, true, false, PAGE_FLAG_TURN},
    {"m1030_landscape_mirrored_bottom_up", Method::M1030, 300, true, true, TURNED},
    {"host_bottom_up", Method::HOST_BASED, 600, false, true, TURNED},
    {"host_upside_down", Method::HOST_BASED, 600, false, true, BOTH_TURNS},
    {"host_landscape_mirrored", Method::HOST_BASED, 600, true, false, PAGE_FLAG_TURN},
    {"host_landscape_mirrored_bottom_up", Method::HOST_BASED, 300, true, true, TURNED},
    {"m1200_bottom_up", Method::M1200, 1200, false, true, TURNED},
    {"m1200_upside_down", Method::M1200, 1200, false, true, BOTH_TURNS},
    {"m1200_landscape_mirrored", Method::M1200, 1200, true, false, PAGE_FLAG_TURN},
    {"m1200_landscape_mirrored_bottom_up", Method::M1200, 1200, true, true, TURNED},
};
INSTANTIATE_TEST_SUITE_P(Pages, BandOrderTest, testing::ValuesIn(BAND_ORDERS),
                         [](const testing::TestParamInfo<BandOrderCase>& info) { return info.param.name; });

using MethodEdgeTest = RasterMethodsTest;

// The page's first band, `rows` rows of 2400 dots, black where `ink` says.
template <class Ink>
std::unique_ptr<TestBand> InkedBand(LONG rows, Ink ink) {
  auto band = std::make_unique<TestBand>(2400, rows, false);
  for (LONG y = 0; y < rows; ++y) {
    for (LONG x = 0; x < 2400; ++x) {
      if (ink(x, y)) band->SetBlack(x, y);
    }
  }
  return band;
}

TEST_F(MethodEdgeTest, TopBlankRowsComeBeforeTheFirstRow) {
  // A page that is black from its first row still starts with the blank rows
  // of the top margin: 50 at 600 dpi in each form.
  std::string rows1028 = "\x1b*b1028M\x1b*b1w\xFF";
  for (int i = 0; i < 48; ++i) rows1028 += "1w\xFF";
  rows1028 += "1W\xFF";
  struct Case {
    Method method;
    std::string start;
  };
  const Case cases[] = {
      {Method::M1028, rows1028},
      {Method::M1030, std::string("\x1b*b1030M\x1b*b52W\x00\x32", 16) + std::string(50, '\xFF')},
      {Method::HOST_BASED, std::string("@G\x00\x00\x32", 5) + std::string(50, '\xFF')},
  };
  for (const Case& c : cases) {
    MakeDevice(600, CapsOf(c.method));
    const auto band = InkedBand(20, [](LONG x, LONG y) { return y < 10 && x % 3 == 0; });
    const std::string bytes = Capture([&] { TransferOf(c.method)(Device(), band->get()); });
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << static_cast<int>(c.method);
  }
}

TEST_F(MethodEdgeTest, Method1028PageEndingInAPrintedRowGetsABlankRecord) {
  const std::string blankRecord = "\x1b*b1W\xFF";
  // A row 10 gives a group of 40 records; the rows after it wait as blank rows.
  for (LONG inkRow : {59, 10}) {
    MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
    const auto band = InkedBand(60, [&](LONG x, LONG y) { return y == inkRow && x == 100; });
    const std::string bytes = Capture([&] { TransferBand1028(Device(), band->get()); });
    ASSERT_GT(bytes.size(), blankRecord.size());
    // Trailing blank rows of a page are not sent; a printed last row gets the record.
    EXPECT_EQ(bytes.substr(bytes.size() - blankRecord.size()) == blankRecord, inkRow == 59) << inkRow;
  }
}

TEST_F(MethodEdgeTest, Method1030BlocksFollowTheStrips) {
  MakeDevice(600, CAPS_PJL | CAPS_ADVANCED_RASTER);
  // Every row printed, from row 50 of the page (the top blank rows) on.
  const auto band = InkedBand(200, [](LONG x, LONG y) { return (x + y) % 5 == 0; });
  const StreamJob decoded = DecodeStream(Capture([&] { TransferBand1030(Device(), band->get()); }));
  ASSERT_EQ(decoded.Errors(), "");  // no block crosses a strip; strip starts need no seed
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  for (const RasterBlock& block : decoded.blocks) blocks.emplace_back(block.firstRow, block.rows);
  // The top rows' block, then 16 rows while the strip holds 16 more, then the strip's rest.
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {
      {0, 50}, {50, 16}, {66, 16}, {82, 16}, {98, 16}, {114, 14}, {128, 16}, {144, 16}};
  ASSERT_GE(blocks.size(), expected.size());
  EXPECT_EQ(std::vector(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(Device()->rowNumber, 250u + 1);  // and the blank row that ends the page
}

TEST_F(MethodEdgeTest, FirstHostBasedPageIsPaddedTo4096Bytes) {
  MakeDevice(600, 0);
  const auto band = InkedBand(4, [](LONG x, LONG y) { return y == 1 && x < 64; });
  const std::string bytes = Capture([&] {
    Device()->pageRasterBytes = 0;
    TransferBandHostBased(Device(), band->get());
    FinishHostBasedPage(Device());
  });
  // Every "@G" record in front of the end-of-page records.
  std::size_t raster = 0;
  std::size_t at = 0;
  while (at + 5 <= bytes.size() && bytes[at] == '@' && bytes[at + 1] == 'G') {
    const std::size_t length = static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
                               static_cast<std::uint8_t>(bytes[at + 3]) << 8 | static_cast<std::uint8_t>(bytes[at + 4]);
    if (bytes.compare(at, 8, std::string("@G\x00\x00\x01\xFF@F", 8)) == 0) break;
    raster += 5 + length;
    at += 5 + length;
  }
  EXPECT_EQ(raster, 4096u);
  EXPECT_EQ(bytes.substr(at), std::string("@G\x00\x00\x01\xFF@F", 8));
  const StreamJob decoded = Decode(Method::HOST_BASED, bytes);
  ASSERT_EQ(decoded.Errors(), "");
  EXPECT_EQ(LinesOf(decoded.pages[0]).PrintedRows(), std::vector<std::size_t>{50 + 1});
}

TEST_F(MethodEdgeTest, WithoutAWorkAreaABandSendsNothing) {
  for (Method method : {Method::M1028, Method::M1030, Method::HOST_BASED, Method::M1200}) {
    MakeDevice(method == Method::M1200 ? 1200 : 600, CapsOf(method));
    FreeRasterWork(Device());
    const auto band = InkedBand(16, [](LONG x, LONG y) { return x == y; });
    EXPECT_EQ(Capture([&] { TransferOf(method)(Device(), band->get()); }), "") << static_cast<int>(method);
    EXPECT_TRUE(band->IsWhite());
  }
}

using Moved = std::pair<LONG, LONG>;

// Duplex on a model with a duplex unit, 5 mm of binding offset (118 dots at
// 600 dpi), on a band of 2400 x 900.
class BindingShiftTest : public RasterMethodsTest {
 protected:
  void Stage(BYTE binding, DWORD pageCount, WORD pagesPerSheet = 1, bool rotated = false) {
    MakeDevice(600, 0, rotated);
    PrivateSettings& priv = Device()->settings.priv;
    Device()->settings.dm.dmDuplex = DMDUPLEX_VERTICAL;
    priv.modelCode = 0x0700 | 97;
    priv.bindingOffset = 50;
    priv.bindingOptions = BINDING_OFFSET_ENABLED;
    priv.duplexFlags = DUPLEX_FLAG_PRINTER_DUPLEXES | binding;
    priv.pagesPerSheet = pagesPerSheet;
    Device()->pageCount = pageCount;
  }
  Moved Shift() {
    TestBand band(2400, 900, false);
    const BindingShift shift = HostBindingShift(Device(), *band.get());
    return {shift.horizontal, shift.vertical};
  }
};

TEST_F(BindingShiftTest, ByBindingPageAndLayout) {
  struct Case {
    BYTE binding;
    DWORD page;
    WORD pagesPerSheet;
    bool rotated;
    Moved shift;
  };
  const Case cases[] = {
      {0, 1, 1, false, {118, 0}},  {0, 2, 1, false, {-118, 0}}, {1, 1, 1, false, {-118, 0}},
      {2, 1, 1, false, {0, -118}}, {3, 1, 1, false, {0, 118}},  {3, 4, 1, false, {0, -118}},
      {4, 1, 1, false, {0, -118}}, {4, 1, 2, false, {118, 0}},  {4, 1, 2, true, {0, -118}},
      {4, 2, 1, false, {0, -118}},  // bindings 4 and 5 do not turn on back sides
      {5, 1, 1, false, {0, 118}},  {5, 1, 2, false, {-118, 0}}, {5, 1, 1, true, {-118, 0}},
      {6, 1, 1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    Stage(c.binding, c.page, c.pagesPerSheet, c.rotated);
    EXPECT_EQ(Shift(), c.shift) << int{c.binding} << " page " << c.page;
  }
  // A separate first sheet turns the count from the second page on.
  Stage(0, 2);
  Device()->settings.priv.separateFirstSource = 1;
  EXPECT_EQ(Shift(), Moved(118, 0));
  Device()->settings.priv.sourceFlags = SOURCE_FLAG_FIRST_SHEET;
  EXPECT_EQ(Shift(), Moved(-118, 0));
  // An offset larger than the band: the smaller side less 32.
  Stage(0, 1);
  Device()->settings.priv.bindingOffset = 2000;
  EXPECT_EQ(Shift(), Moved(900 - 32, 0));
  // No shift without a duplex job on a model with a duplex unit.
  Stage(0, 1);
  Device()->settings.dm.dmDuplex = DMDUPLEX_SIMPLEX;
  EXPECT_EQ(Shift(), Moved(0, 0));
  Stage(0, 1);
  Device()->settings.priv.modelCode = 0x0700 | 2;
  EXPECT_EQ(Shift(), Moved(0, 0));
}

TEST_F(BindingShiftTest, RowsMoveByTheShift) {
  const TestPage page = MakePage(2400, 900, PageContent::TEXT, 99);
  const PagePlan plan{600, false, false, 1};
  for (BYTE binding : {0, 1, 2, 3}) {
    SCOPED_TRACE(int{binding});
    Stage(binding, 1);
    const std::size_t top = TopOffsetRows(Device(), 600);
    const LONG left = (5100 - 2400) / 2;  // centred on the 8.5-inch line
    PrinterRows expected;
    const std::string bytes = Capture([&] { expected = PlayPage(page, plan, TransferBandHostBased); });
    const StreamJob decoded = Decode(Method::HOST_BASED, bytes);
    ASSERT_EQ(decoded.Errors(), "");
    // A horizontal shift takes the sub-byte offset with it and cuts the rows
    // at their width; a vertical one leaves them as they are.
    const std::size_t leftByte = left / 8;
    const std::size_t cut = 8 * (leftByte + 300);
    const std::size_t line = 8 * 624;
    const auto moved = [&](LONG shift) {
      PrinterRows rows;
      for (const auto& row : expected) {
        std::vector<BYTE> placed(row.size());
        PlaceRow(row.data(), 300, shift + left % 8, placed.data(), 300);
        rows.push_back(placed);
      }
      return rows;
    };
    switch (binding) {
      case 0:
        ExpectPage(moved(118), top, 8 * leftByte, cut, decoded.pages[0]);
        break;
      case 1:
        ExpectPage(moved(-118), top, 8 * leftByte, cut, decoded.pages[0]);
        break;
      case 2:
        // Up: blank rows in front, the band's last rows lost.
        ExpectPage(PrinterRows(expected.begin(), expected.end() - 118), top + 118, left, line, decoded.pages[0]);
        break;
      case 3:
        ExpectPage(PrinterRows(expected.begin() + 118, expected.end()), top, left, line, decoded.pages[0]);
        break;
    }
  }
}

}  // namespace
