/*
 * Builds a device record by hand, plays a test page through a band transfer and checks the decoded
 * print against rows worked out one pixel at a time. MakeDevice has to run first, since the other
 * fixture methods work on its record. PlayPage is meant to run inside Capture, which opens the job
 * and collects the bytes, and it returns the rows that ReferenceRows derives from each band.
 * ExpectPage then compares those rows with the decoded page.
 */
#include "raster_methods_fixture.h"

#include <algorithm>

#include "core/output.h"
#include "job/banding.h"
#include "raster/band_prep.h"
#include "raster/band_start.h"
#include "raster/band_walk.h"
#include "raster/commands.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "support/state.h"

// One static shared by the suites built on this fixture; each suite creates it anew and drops it
// at its end, while devices come and go per test.
std::unique_ptr<TestPrinter> RasterMethodsTest::printer_;

namespace {

// A clear bit is black here, and the leftmost pixel is the top bit: x = 10 tests mask 0x20 of byte
// 1. The rows built below use the opposite sense, set bits for black.
bool Ink(const TestBand& band, LONG x, LONG y) { return (band.Row(y)[x / 8] & (0x80 >> (x % 8))) == 0; }

}  // namespace

void RasterMethodsTest::SetUpTestSuite() { printer_ = std::make_unique<TestPrinter>(SourcePath("models/BITTERN.PPD")); }

void RasterMethodsTest::TearDownTestSuite() { printer_.reset(); }

void RasterMethodsTest::TearDown() {
  if (device_ != nullptr) PoolDestroy(device_->pool);
  device_.reset();
}

void RasterMethodsTest::MakeDevice(LONG dpi, WORD printerCaps, bool rotated, DWORD rowBytes) {
  // A test may call this several times, so the previous record's pool is released before the
  // record is replaced.
  if (device_ != nullptr) PoolDestroy(device_->pool);
  device_ = std::make_unique<DeviceRecord>();
  DeviceRecord* device = device_.get();
  device->headSignature = device->tailSignature = DEVICE_SIGNATURE;
  device->pool = PoolCreate();
  device->printer = printer_->Handle();
  device->settings.priv.printerCaps = printerCaps;
  device->settings.dm.dmPaperSize = 1;
  device->pageCount = 1;
  device->lastMethod = -1;
  ForgetRasterPosition(device);
  PaperGeometry& paper = device->paperGeometry;
  if (rotated) {
    paper.paperWidth = LETTER_HEIGHT;
    paper.paperHeight = LETTER_WIDTH;
    // A quarter turn of the portrait area: the old bottom margin becomes the left one, and the old
    // right margin the bottom one. This gives {3072, 4608, 198144, 152064}.
    paper.imageableArea = {LETTER_AREA.lowerLeftY, LETTER_WIDTH - LETTER_AREA.upperRightX, LETTER_AREA.upperRightY,
                           LETTER_WIDTH - LETTER_AREA.lowerLeftX};
    paper.turned = 1;
  } else {
    paper.paperWidth = LETTER_WIDTH;
    paper.paperHeight = LETTER_HEIGHT;
    paper.imageableArea = LETTER_AREA;
  }
  ResetOutput(device);
  // One band that holds every row a test draws.
  StageBands(device, static_cast<SHORT>(dpi), rotated, 30000, 30000, rowBytes);
  // The host-based personality has no PCL units.
  if (!IsPjlPrinter(device)) device->unitShift = 0;
}

std::string RasterMethodsTest::Capture(const std::function<void()>& send) {
  TestJob job(printer_->Handle());
  device_->sending = 1;
  send();
  // Bytes still buffered must reach the job before Finish collects it.
  EXPECT_TRUE(FlushOutput(device_.get()));
  return job.Finish();
}

PrinterRows RasterMethodsTest::PlayPage(const TestPage& page, const PagePlan& plan, BandTransfer transfer) {
  DeviceRecord* device = Device();
  const SIZEL size = StagePlannedBands(device, page, plan);
  if (!IsPjlPrinter(device)) device->unitShift = 0;
  // The surface records its orientation, as enabling it does.
  PrivateSettings& priv = device->settings.priv;
  priv.privFlags = plan.bottomUp ? priv.privFlags | PRIV_FLAG_BOTTOM_UP : priv.privFlags & ~PRIV_FLAG_BOTTOM_UP;
  PrinterRows expected;
  for (POINTL origin; NextBandOrigin(device, &origin); ++device->bandIndex) {
    if (plan.bands == 0) origin = {0, 0};  // an unbanded page is drawn whole from the origin
    TestBand band(size.cx, size.cy, plan.bottomUp);
    for (LONG y = 0; y < size.cy; ++y) {
      for (LONG x = 0; x < size.cx; ++x) {
        const LONG pageX = x + origin.x;
        const LONG pageY = y + origin.y;
        // A band may reach beyond the page, as a short last band does; pixels out there stay
        // white.
        if (pageX >= 0 && pageY >= 0 && pageX < page.width && pageY < page.height && page.Black(pageX, pageY)) {
          band.SetBlack(x, y);
        }
      }
    }
    // Must come before the transfer, which is expected to leave the band white.
    const PrinterRows rows = ReferenceRows(device, band);
    expected.insert(expected.end(), rows.begin(), rows.end());
    if (IsPjlPrinter(device)) StartBandRaster(device, *band.get());
    transfer(device, band.get());
    EXPECT_TRUE(band.IsWhite()) << "band " << device->bandIndex;
  }
  return expected;
}

PrinterRows ReferenceRows(const DeviceRecord* device, const TestBand& band) {
  const SURFOBJ& so = *band.get();
  const LONG width = so.sizlBitmap.cx;
  const bool mirrored = MirrorsRows(device);
  const bool bottomUp = so.lDelta < 0;
  // The band's ink at a pixel of row `memoryRow` (in memory order, of `rows`).
  const auto ink = [&](LONG x, LONG memoryRow, LONG rows) {
    // In a bottom-up band, memory row 0 is the lowest row: with 60 rows it maps to y = 59.
    const LONG y = bottomUp ? rows - 1 - memoryRow : memoryRow;
    return Ink(band, mirrored ? width - 1 - x : x, y);
  };
  PrinterRows printed;
  if (!device->rotateBands) {
    const LONG rows = static_cast<LONG>(RowsOnPage(device, so));
    for (LONG m = 0; m < rows; ++m) {
      std::vector<BYTE> row(RowStride(so), 0);
      for (LONG x = 0; x < width; ++x) {
        if (ink(x, m, rows)) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
      printed.push_back(row);
    }
    return printed;
  }
  const LONG height = so.sizlBitmap.cy;
  const ColumnRange range = VisitedColumns(device, so, MirrorsRows(device));
  for (LONG column = range.highest; column >= range.lowest; --column) {
    // Within a byte column the pixels also run right to left. Only the rightmost column skips its
    // first `drop` pixels: with highest = 2 and drop = 3, the first row sent is x = 20.
    for (LONG j = column == range.highest ? static_cast<LONG>(range.drop) : 0; j < 8; ++j) {
      const LONG x = 8 * column + 7 - j;
      std::vector<BYTE> row(static_cast<std::size_t>((height + 7) / 8), 0);
      for (LONG p = 0; p < height; ++p) {
        if (ink(x, p, height)) row[p / 8] |= static_cast<BYTE>(0x80 >> (p % 8));
      }
      printed.push_back(row);
    }
  }
  return printed;
}

void ExpectPage(const PrinterRows& rows, std::size_t firstRow, std::size_t firstBit, std::size_t lineBits,
                const StreamPage& decodedPage) {
  const PrinterLines page = LinesOf(decodedPage);
  const std::size_t lineBytes = (lineBits + 7) / 8;
  const std::size_t byte = firstBit / 8;
  const unsigned shift = static_cast<unsigned>(firstBit % 8);
  std::size_t mismatches = 0;
  for (std::size_t k = 0; k < rows.size() && mismatches < 5; ++k) {
    // The spare byte takes the bits shifted out of the row's last byte, so the loop needs no
    // bounds check.
    std::vector<BYTE> expected(std::max(lineBytes, byte + rows[k].size() + 1), 0);
    for (std::size_t i = 0; i < rows[k].size(); ++i) {
      // For firstBit = 371, byte is 46 and shift 3: a row byte 0xFF becomes 0x1F in byte 46 and
      // 0xE0 in byte 47.
      expected[byte + i] |= static_cast<BYTE>(rows[k][i] >> shift);
      if (shift != 0) expected[byte + i + 1] |= static_cast<BYTE>(rows[k][i] << (8 - shift));
    }
    // Nothing past the line.
    expected.resize(lineBytes);
    // Clears the bits past the line in its last byte: lineBits = 12 leaves two bytes, the second
    // masked with 0xF0.
    if (lineBits % 8 != 0) expected.back() &= static_cast<BYTE>(0xFF00 >> (lineBits % 8));
    const std::vector<BYTE> decoded = page.Bytes(firstRow + k, 0, lineBytes);
    if (decoded != expected) {
      ++mismatches;
      std::size_t at = 0;
      while (decoded[at] == expected[at]) ++at;
      ADD_FAILURE() << "page row " << firstRow + k << " (printer row " << k << ") differs at byte " << at << ": "
                    << int{decoded[at]} << " instead of " << int{expected[at]};
    }
  }
  // The loop above sees only the expected rows, and only their first lineBytes bytes. This one
  // catches ink in other rows or further right, and stops at the first find to keep the output
  // short.
  for (std::size_t printed : page.PrintedRows()) {
    if (printed < firstRow || printed >= firstRow + rows.size()) {
      ADD_FAILURE() << "page row " << printed << " is printed but should be white";
      break;
    }
    const auto& bytes = page.rows[printed];
    if (bytes.size() > lineBytes && std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(lineBytes), bytes.end(),
                                                [](std::uint8_t b) { return b != 0; })) {
      ADD_FAILURE() << "page row " << printed << " is printed past the line";
      break;
    }
  }
}
