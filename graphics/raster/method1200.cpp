#include "raster/method1200.h"

#include <algorithm>
#include <bit>

#include "base/pool.h"
#include "core/units.h"
#include "pxwin/kernel.h"
#include "raster/band_prep.h"
#include "raster/band_start.h"
#include "raster/band_walk.h"
#include "raster/commands.h"
#include "raster/page_offsets.h"
#include "raster/raster_work.h"
#include "raster/word_delta.h"
#include "raster/words.h"

namespace {

constexpr int METHOD_WORD_DELTA = 1027;
constexpr DWORD BLOCK_HEADER_SIZE = 9;
constexpr LONG STRIP_ROWS = 128;
constexpr LONG FIELD_MAX = 0xFFFF;  // the block's position fields are 16 bits
constexpr LONG LETTER_WIDTH_MICROMETRES = 215900;
constexpr LONG PRINTER_LEFT_MARGIN = 160;
constexpr LONG PRINTER_TOP_MARGIN = 200;

void PutWord(BYTE* at, DWORD value) {
  at[0] = static_cast<BYTE>(value >> 8);
  at[1] = static_cast<BYTE>(value);
}

// The first and last set bit of a row, counted from its left edge; false for
// a blank row.
bool SetBitExtent(const BYTE* row, DWORD bytes, DWORD& first, DWORD& last) {
  const DWORD end = TrimmedLength(row, bytes, 0);
  if (end == 0) return false;
  // The leading blank bytes a word at a time; a set byte lies before `end`.
  DWORD start = 0;
  while (start + sizeof(RowWord) <= end && LoadRowWord(row + start) == 0) start += sizeof(RowWord);
  while (row[start] == 0) ++start;
  first = start * 8 + static_cast<DWORD>(std::countl_zero(row[start]));
  last = (end - 1) * 8 + 7 - static_cast<DWORD>(std::countr_zero(row[end - 1]));
  return true;
}

// Sends blocks of rows of one band: each with the window its rows need,
// rows coded into two alternating row images.
struct BlockWriter {
  DeviceRecord* device;
  DWORD rowBytes;   // bytes of each input row
  LONG xOffset;     // dots in front of the rows on the printer line
  BYTE* images;     // two row images of imageSize bytes
  DWORD imageSize;

  // `rows` starting at page row `y`, as one block unless the code buffer
  // fills up; then the rest follows in further blocks with the same window.
  void Send(const BandRows& rows, LONG y) {
    DWORD first = ~DWORD{0};
    DWORD last = 0;
    bool any = false;
    for (DWORD r = 0; r < rows.count; ++r) {
      DWORD rowFirst, rowLast;
      if (!SetBitExtent(rows.first + std::size_t{r} * rows.step, rowBytes, rowFirst, rowLast)) continue;
      first = std::min(first, rowFirst);
      last = std::max(last, rowLast);
      any = true;
    }
    if (!any) return;
    // The window in page bytes: from a 32-bit boundary to the last set byte.
    const LONG shift = xOffset % 8;
    const LONG base = xOffset / 8;
    const LONG left = (base + static_cast<LONG>((first + shift) / 8)) & ~LONG{3};
    const LONG right = base + static_cast<LONG>((last + shift) / 8);
    const DWORD words = static_cast<DWORD>(right - left + 2) / 2;
    // Image byte k is byte left + k of the page line.
    const LONG place = shift + 8 * (base - left);
    if (left * 8 > FIELD_MAX || words > FIELD_MAX) return;

    BYTE* output = RasterOutput(device);
    CodeBuffer codes{output + BLOCK_HEADER_SIZE, device->rasterWork.outputSize - BLOCK_HEADER_SIZE, 0};
    for (DWORD r = 0; r < rows.count;) {
      const LONG blockY = y + static_cast<LONG>(r);
      if (blockY > FIELD_MAX) return;
      codes.used = 0;
      const DWORD start = r;
      const BYTE* previous = nullptr;
      BYTE* current = images;
      while (r < rows.count) {
        // Room for a row's codes, as the printer's limit counts them.
        if (r > start && codes.capacity - codes.used < 2 * words + 4) break;
        PlaceRow(rows.first + std::size_t{r} * rows.step, rowBytes, place, current, 2 * words);
        if (!EncodeWordDeltaRow(current, previous, words, codes)) break;
        previous = current;
        current = current == images ? images + imageSize : images;
        ++r;
      }
      // A row whose codes do not fit even alone is not sent.
      if (r == start) return;
      PutWord(output, static_cast<DWORD>(codes.used + 7));
      PutWord(output + 2, static_cast<DWORD>(left * 8));
      PutWord(output + 4, static_cast<DWORD>(blockY));
      output[6] = static_cast<BYTE>(r - start);
      PutWord(output + 7, words);
      WriteRasterTransfer(device, METHOD_WORD_DELTA, static_cast<DWORD>(BLOCK_HEADER_SIZE + codes.used), output);
    }
  }
};

// Rows top down from the band's row on the page; a block runs from a printed
// row to the end of its strip or of the band.
void TransferRows(DeviceRecord* device, const SURFOBJ& band, BlockWriter& writer, LONG yOffset) {
  LONG position = device->curY == POSITION_UNKNOWN ? BandStartPosition(device).y : std::max<LONG>(0, device->curY);
  ForEachPrintedRun(
      BandRowsOf(band, RowsOnPage(device, band)), writer.rowBytes,
      [&](const BandRows& rest) {
        const LONG y = position + yOffset;
        const DWORD count = std::min(static_cast<DWORD>(STRIP_ROWS - y % STRIP_ROWS), rest.count);
        writer.Send({rest.first, rest.step, count}, y);
        position += static_cast<LONG>(count);
        return count;
      },
      [&] { ++position; });
}

// Byte columns from the right: every printed column group is a block of its
// eight rows, placed by how far the band's right edge lies from the page's;
// mirrored rows run from the page's left edge, so there the band's first row
// is its leftmost column on the page.
void TransferColumns(DeviceRecord* device, const SURFOBJ& band, BlockWriter& writer, LONG yOffset) {
  const LONG extent = device->pageExtent;
  const LONG edge = std::clamp<LONG>(
      device->curX == POSITION_UNKNOWN ? BandStartPosition(device).x : device->curX, 0, extent);
  const bool mirrored = MirrorsRows(device);
  LONG y = (mirrored ? std::max<LONG>(0, edge - device->bandSize) : extent - edge) + yOffset;
  ForEachColumnGroup(
      device, band, VisitedColumns(device, band, mirrored),
      [&](const BandRows& rows) {
        writer.Send(rows, y);
        y += static_cast<LONG>(rows.count);
      },
      [&](DWORD rows) { y += static_cast<LONG>(rows); });
}

}  // namespace

PagePlacement PagePlacement1200(const DeviceRecord* device) {
  const PaperGeometry& paper = device->paperGeometry;
  const PaperArea& area = paper.imageableArea;
  const LONG resolution = DeviceResolution(device);
  const bool rotated = device->rotateBands != 0;
  const LONG width = ModelUnitsToMicrometres(rotated ? paper.paperHeight : paper.paperWidth);
  // Paper wider than Letter is centred on the printer line.
  const LONG excess = width > LETTER_WIDTH_MICROMETRES ? width - LETTER_WIDTH_MICROMETRES : 0;
  const LONG centre = excess > 0 ? MulDiv(excess / 200, resolution, 254) : 0;
  const LONG left = GeometryDots(rotated ? paper.paperHeight - area.upperRightY : area.lowerLeftX, resolution);
  const LONG top = GeometryDots(rotated ? paper.paperWidth - area.upperRightX : paper.paperHeight - area.upperRightY,
                                resolution);
  return {std::max<LONG>(0, left + GeometryDots(paper.rasterOffsetX, resolution) / 2 - centre - PRINTER_LEFT_MARGIN),
          std::max<LONG>(0, top - PRINTER_TOP_MARGIN)};
}

void TransferBand1200(DeviceRecord* device, const SURFOBJ* band) {
  if (device == nullptr || !ReadyToSend(device, band)) return;
  const DWORD rowBytes = PrinterRowBytes(device, *band);
  const DWORD imageSize = rowBytes + 8;
  BYTE* images = static_cast<BYTE*>(PoolAlloc(device->pool, SIZE_T{2} * imageSize));
  if (images != nullptr) {
    device->lastMethod = -1;
    PrepareBand(device, *band);
    const PagePlacement placement = PagePlacement1200(device);
    BlockWriter writer{device, rowBytes, placement.x, images, imageSize};
    if (device->rotateBands) {
      TransferColumns(device, *band, writer, placement.y);
    } else {
      TransferRows(device, *band, writer, placement.y);
    }
    EndRasterGraphics(device);
    PoolFree(device->pool, images);
  }
  ResetBand(*band);
}
