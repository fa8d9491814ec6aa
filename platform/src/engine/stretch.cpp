// EngStretchBlt: scaling a source rectangle onto a destination rectangle,
// with HALFTONE averaging and screening colour and grey images for 1- and
// 8-bit surfaces.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/clip.h"
#include "engine/draw_target.h"
#include "engine/halftone.h"
#include "engine/pixels.h"
#include "engine/xlate.h"
#include "pxwin/engine_draw.h"

namespace {

// For each destination column (or row) of [0, count), the source columns
// [first, last) it covers, mirrored when `flipped`; at least one each.
struct SourceRange {
  LONG first;
  LONG last;
};
std::vector<SourceRange> SourceRanges(LONG destStart, LONG from, LONG count, LONG sourceStart, LONG sourceCount,
                                      LONG destCount, bool flipped, LONG sourceLimit) {
  std::vector<SourceRange> ranges(static_cast<size_t>(std::max<LONG>(0, count)));
  const double scale = double(sourceCount) / destCount;
  for (LONG i = 0; i < count; ++i) {
    LONG d = from + i - destStart;
    if (flipped) d = destCount - 1 - d;
    LONG first = sourceStart + static_cast<LONG>(std::floor(d * scale));
    LONG last = sourceStart + static_cast<LONG>(std::floor((d + 1) * scale));
    if (last <= first) {
      // Enlarging: the source pixel under the destination pixel's centre.
      first = sourceStart + static_cast<LONG>(std::floor((d + 0.5) * scale));
      last = first + 1;
    }
    first = std::clamp<LONG>(first, 0, sourceLimit - 1);
    last = std::clamp<LONG>(last, first + 1, sourceLimit);
    ranges[static_cast<size_t>(i)] = {first, last};
  }
  return ranges;
}

// Neighbouring destination columns that cover the same source columns, as
// runs: [previous run's right (or the first column), right).
struct ColumnRun {
  LONG right;
  SourceRange source;
};
std::vector<ColumnRun> ColumnRuns(const std::vector<SourceRange>& columns, LONG left) {
  std::vector<ColumnRun> runs;
  for (size_t i = 0; i < columns.size(); ++i) {
    const SourceRange column = columns[i];
    if (!runs.empty() && runs.back().source.first == column.first && runs.back().source.last == column.last) {
      ++runs.back().right;
    } else {
      runs.push_back({left + static_cast<LONG>(i) + 1, column});
    }
  }
  return runs;
}

// How the bytes of a row of runs are put together: for each byte from the
// first column's on, the pieces [starts[i], starts[i + 1]), each the pixels
// of the byte (MSB first) that run pieceRuns[p] covers.
struct RunBytes {
  LONG firstByte;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> pieceRuns;
  std::vector<BYTE> piecePixels;
};
RunBytes RunBytesOf(const std::vector<ColumnRun>& runs, LONG left, LONG right) {
  RunBytes bytes{left >> 3, {}, {}, {}};
  std::uint32_t k = 0;
  for (LONG index = left >> 3, x = left; index << 3 < right; ++index) {
    bytes.starts.push_back(static_cast<std::uint32_t>(bytes.pieceRuns.size()));
    const LONG stop = std::min(right, (index << 3) + 8);
    while (x < stop) {
      const LONG end = std::min(runs[k].right, stop);
      bytes.pieceRuns.push_back(k);
      bytes.piecePixels.push_back(static_cast<BYTE>((0xFFu >> (x & 7)) & ~(0xFFu >> (end - (index << 3)))));
      x = end;
      if (end == runs[k].right) ++k;
    }
  }
  bytes.starts.push_back(static_cast<std::uint32_t>(bytes.pieceRuns.size()));
  return bytes;
}

// The source's pixels as colours, converted row by row when first needed.
class SourceColors {
 public:
  SourceColors(const SURFOBJ& so, XLATEOBJ* pxlo)
      : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), pxlo_(pxlo),
        rows_(static_cast<size_t>(so.sizlBitmap.cy)) {
    if (bits_ <= 8) {
      for (ULONG v = 0; v < (1u << bits_); ++v) table_.push_back(SourceColor(pxlo, v));
    }
  }
  // Row y as 0x00BBGGRR colours.
  const std::vector<ULONG>& Row(LONG y) {
    std::vector<ULONG>& row = rows_[static_cast<size_t>(y)];
    if (row.empty()) {
      // Rows are asked for in order; those far behind are dropped.
      if (++cached_ > MOST_ROWS) {
        for (size_t r = 0; r < rows_.size(); ++r) {
          if (std::abs(static_cast<LONG>(r) - y) > MOST_ROWS / 2) std::vector<ULONG>().swap(rows_[r]);
        }
        cached_ = 0;
        for (const auto& kept : rows_) cached_ += kept.empty() ? 0 : 1;
        ++cached_;
      }
      row.resize(static_cast<size_t>(so_.sizlBitmap.cx));
      const BYTE* bits = RowOf(so_, y);
      for (LONG x = 0; x < so_.sizlBitmap.cx; ++x) {
        const ULONG value = ReadPixel(bits, x, bits_);
        row[static_cast<size_t>(x)] = bits_ <= 8 ? table_[value] : SourceColor(pxlo_, value);
      }
    }
    return row;
  }

 private:
  SURFOBJ so_;
  ULONG bits_;
  XLATEOBJ* pxlo_;
  std::vector<ULONG> table_;
  std::vector<std::vector<ULONG>> rows_;
  static constexpr LONG MOST_ROWS = 512;
  LONG cached_ = 0;
};

// The average colour of a block of source pixels.
ULONG AverageColor(SourceColors& colors, SourceRange columns, SourceRange rows) {
  // Enlarged images take one source pixel for each: no sums to divide.
  if (columns.last - columns.first == 1 && rows.last - rows.first == 1) {
    return colors.Row(rows.first)[static_cast<size_t>(columns.first)] & 0xFFFFFF;
  }
  ULONG r = 0, g = 0, b = 0, n = 0;
  for (LONG y = rows.first; y < rows.last; ++y) {
    const std::vector<ULONG>& row = colors.Row(y);
    for (LONG x = columns.first; x < columns.last; ++x) {
      const ULONG c = row[static_cast<size_t>(x)];
      r += c & 0xFF;
      g += (c >> 8) & 0xFF;
      b += (c >> 16) & 0xFF;
      ++n;
    }
  }
  return (r + n / 2) / n | ((g + n / 2) / n) << 8 | ((b + n / 2) / n) << 16;
}

// How a destination pixel gets its value from an averaged, adjusted colour.
class HalftoneWriter {
 public:
  HalftoneWriter(const SURFOBJ& dest, XLATEOBJ* pxlo, POINTL origin) : bits_(FormatBitsPerPixel(dest.iBitmapFormat)), origin_(origin) {
    const PaletteSnapshot* palette = DestinationPalette(pxlo);
    if (palette != nullptr) palette_ = *palette;
    black_ = palette == nullptr ? 0 : ValueOfColor(palette_, 0x000000);
    white_ = palette == nullptr ? 1 : ValueOfColor(palette_, 0xFFFFFF);
    if (bits_ > 1 && palette_.mode == PAL_INDEXED) {
      for (ULONG g = 0; g < 256; ++g) greyValues_[g] = ValueOfColor(palette_, g | g << 8 | g << 16);
    }
    if (bits_ == 1) {
      // For each screen row and each of the two bytes across the screen's
      // width, the byte a flat grey screens to.
      const bool whiteIsOne = (white_ & 1) != 0;
      for (LONG r = 0; r < 16; ++r) {
        for (LONG half = 0; half < 2; ++half) {
          // A pixel turns white from its threshold's grey on.
          std::array<unsigned, 256> whiteFrom{};
          for (LONG i = 0; i < 8; ++i) whiteFrom[ScreenThreshold(half * 8 + i - origin_.x, r)] |= 0x80u >> i;
          unsigned byte = 0;
          for (size_t g = 0; g < 256; ++g) {
            byte |= whiteFrom[g];
            screenBytes_[static_cast<size_t>(r)][static_cast<size_t>(half * 256) + g] = static_cast<BYTE>(whiteIsOne ? byte : ~byte);
          }
        }
      }
    }
  }
  // The value of a grey on a 1-bit surface: the screen's white or black.
  ULONG Screen(ULONG grey, LONG x, LONG y) const {
    return grey >= ScreenThreshold(x - origin_.x, y - origin_.y) ? white_ : black_;
  }
  // Screens the greys of pixels [x0, x1) of row y into a 1-bit row, whole
  // bytes at a time where it can; greys[x - first] is pixel x's grey.
  void ScreenRun(BYTE* row, LONG y, LONG x0, LONG x1, const ULONG* line, LONG first) const {
    auto greys = [&](LONG x) { return line[x - first]; };
    const BYTE* thresholds = &SCREEN[static_cast<size_t>(((y - origin_.y) & 15) * 16)];
    // The screen row by surface column modulo 16, so that a byte's eight
    // thresholds lie side by side.
    std::array<ULONG, 16> cells;
    for (LONG i = 0; i < 16; ++i) cells[static_cast<size_t>(i)] = thresholds[(i - origin_.x) & 15];
    const bool whiteIsOne = (white_ & 1) != 0;
    LONG x = x0;
    for (; x < x1 && (x & 7) != 0; ++x) WritePixel(row, x, 1, Screen(greys(x), x, y));
    for (; x + 8 <= x1; x += 8) {
      const ULONG* eight = line + (x - first);
      const ULONG* cell = cells.data() + (x & 8);
      unsigned byte = 0;
      for (LONG i = 0; i < 8; ++i) byte = byte << 1 | (eight[i] >= cell[i] ? 1u : 0u);
      row[x >> 3] = static_cast<BYTE>(whiteIsOne ? byte : ~byte);
    }
    for (; x < x1; ++x) WritePixel(row, x, 1, Screen(greys(x), x, y));
  }
  // Screens pixels [x0, x1) of row y into a 1-bit row where neighbours share
  // greys: piece p of the plan takes greys[p]. Each byte is put together
  // from the flat greys' screened bytes of the runs it meets.
  void ScreenRuns(BYTE* row, LONG y, LONG x0, LONG x1, const RunBytes& plan, const BYTE* greys) const {
    const auto& bytes = screenBytes_[static_cast<size_t>((y - origin_.y) & 15)];
    for (LONG index = x0 >> 3; index << 3 < x1; ++index) {
      const BYTE* screened = bytes.data() + (index & 1) * 256;
      const size_t i = static_cast<size_t>(index - plan.firstByte);
      unsigned byte = 0;
      for (std::uint32_t p = plan.starts[i]; p < plan.starts[i + 1]; ++p) byte |= screened[greys[p]] & plan.piecePixels[p];
      // The span's pixels of the byte; the others stay.
      const LONG start = std::max(x0, index << 3) - (index << 3);
      const LONG stop = std::min(x1, (index << 3) + 8) - (index << 3);
      const unsigned mask = (0xFFu >> start) & ~(0xFFu >> stop);
      row[index] = static_cast<BYTE>(mask == 0xFF ? byte : (row[index] & ~mask) | (byte & mask));
    }
  }
  // The value of a colour (a grey on 1-bit surfaces, as the line holds it).
  ULONG Value(ULONG rgb, LONG x, LONG y) const {
    if (bits_ == 1) return Screen(rgb, x, y);
    if (palette_.mode == PAL_INDEXED) {
      // Grey devices show the colour's grey; a colour palette the nearest colour.
      const BYTE grey = GreyOfColor(rgb);
      if (ColorOfValue(palette_, greyValues_[grey]) == (grey | ULONG{grey} << 8 | ULONG{grey} << 16)) return greyValues_[grey];
      return ValueOfColor(palette_, rgb);
    }
    return ValueOfColor(palette_, rgb);
  }

 private:
  ULONG bits_;
  POINTL origin_;
  PaletteSnapshot palette_;
  ULONG black_;
  ULONG white_;
  std::array<ULONG, 256> greyValues_{};
  std::array<std::array<BYTE, 512>, 16> screenBytes_{};
};

ULONG Adjust(const std::array<BYTE, 256>& greys, ULONG rgb) {
  return greys[rgb & 0xFF] | ULONG{greys[(rgb >> 8) & 0xFF]} << 8 | ULONG{greys[(rgb >> 16) & 0xFF]} << 16;
}

}  // namespace

PXWINAPI BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  SURFOBJ dest{};
  SURFOBJ source{};
  SURFOBJ mask{};
  if (prclDest == nullptr || prclSrc == nullptr || iMode < BLACKONWHITE || iMode > HALFTONE ||
      !TakeSurface(psoDest, true, dest) || !TakeSurface(psoSrc, false, source) ||
      (psoMask != nullptr && (!TakeSurface(psoMask, false, mask) || mask.iBitmapFormat != BMF_1BPP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const OrderedRect to = Ordered(*prclDest);
  const OrderedRect from = Ordered(*prclSrc);
  const LONG destWidth = to.rect.right - to.rect.left;
  const LONG destHeight = to.rect.bottom - to.rect.top;
  const LONG sourceWidth = from.rect.right - from.rect.left;
  const LONG sourceHeight = from.rect.bottom - from.rect.top;
  if (destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  const Region area = DrawingArea(pco, dest.sizlBitmap, to.rect);
  if (area.Empty()) return TRUE;
  const RECTL bounds = area.Bounds();
  // A flip of either rectangle mirrors the image; two flips cancel.
  const std::vector<SourceRange> columns =
      SourceRanges(to.rect.left, bounds.left, bounds.right - bounds.left, from.rect.left, sourceWidth, destWidth,
                   to.flippedX != from.flippedX, source.sizlBitmap.cx);
  const std::vector<SourceRange> rows =
      SourceRanges(to.rect.top, bounds.top, bounds.bottom - bounds.top, from.rect.top, sourceHeight, destHeight,
                   to.flippedY != from.flippedY, source.sizlBitmap.cy);
  const POINTL maskOrigin = pptlMask == nullptr ? POINTL{from.rect.left, from.rect.top} : *pptlMask;
  auto maskAllows = [&](SourceRange column, SourceRange row) {
    if (psoMask == nullptr) return true;
    const LONG mx = (column.first + column.last - 1) / 2 - from.rect.left + maskOrigin.x;
    const LONG my = (row.first + row.last - 1) / 2 - from.rect.top + maskOrigin.y;
    if (mx < 0 || my < 0 || mx >= mask.sizlBitmap.cx || my >= mask.sizlBitmap.cy) return false;
    return ReadPixel(RowOf(mask, my), mx, 1) != 0;
  };

  const ULONG destBits = FormatBitsPerPixel(dest.iBitmapFormat);
  const ULONG sourceBits = FormatBitsPerPixel(source.iBitmapFormat);
  if (iMode != HALFTONE) {
    // The source pixel nearest each destination pixel, translated.
    for (const RegionBand& band : area.Bands()) {
      for (LONG y = band.top; y < band.bottom; ++y) {
        const SourceRange row = rows[static_cast<size_t>(y - bounds.top)];
        const LONG sy = (row.first + row.last - 1) / 2;
        const BYTE* sourceRow = RowOf(source, sy);
        BYTE* destRow = RowOf(dest, y);
        for (const Span& span : band.spans) {
          for (LONG x = span.left; x < span.right; ++x) {
            const SourceRange column = columns[static_cast<size_t>(x - bounds.left)];
            if (!maskAllows(column, row)) continue;
            const ULONG value = ReadPixel(sourceRow, (column.first + column.last - 1) / 2, sourceBits);
            WritePixel(destRow, x, destBits, XLATEOBJ_iXlate(pxlo, value));
          }
        }
      }
    }
    return TRUE;
  }

  SourceColors colors(source, pxlo);
  const HalftoneWriter writer(dest, pxlo, pptlHTOrg == nullptr ? POINTL{0, 0} : *pptlHTOrg);
  const std::array<BYTE, 256> greys = AdjustedGreys(pca);
  // The adjusted grey of each value of a palette source, for a destination
  // pixel that takes a single source pixel.
  std::array<BYTE, 256> valueGreys{};
  if (sourceBits <= 8) {
    for (ULONG v = 0; v < (1u << sourceBits); ++v) valueGreys[v] = GreyOfColor(Adjust(greys, SourceColor(pxlo, v)));
  }
  // The adjusted colour of a block of source pixels; on a 1-bit page the
  // grey, which the screen takes.
  auto blockColor = [&](SourceRange column, SourceRange row) -> ULONG {
    if (destBits == 1 && sourceBits <= 8 && column.last - column.first == 1 && row.last - row.first == 1) {
      return valueGreys[ReadPixel(RowOf(source, row.first), column.first, sourceBits)];
    }
    const ULONG rgb = Adjust(greys, AverageColor(colors, column, row));
    return destBits == 1 ? GreyOfColor(rgb) : rgb;
  };
  // An enlarged image on a 1-bit page without a mask: one grey for each run
  // of columns that share their source pixels, screened run by run.
  const bool byRuns = psoMask == nullptr && destBits == 1 && destWidth > sourceWidth;
  const std::vector<ColumnRun> runs = byRuns ? ColumnRuns(columns, bounds.left) : std::vector<ColumnRun>{};
  const RunBytes runBytes = byRuns ? RunBytesOf(runs, bounds.left, bounds.right) : RunBytes{};
  std::vector<BYTE> runGreys(runs.size());
  std::vector<BYTE> pieceGreys(runBytes.pieceRuns.size());
  // Otherwise one destination row at a time: the adjusted colour of each
  // column, then its value; neighbours that cover the same source pixels
  // share the work.
  std::vector<ULONG> line(byRuns ? 0 : static_cast<size_t>(bounds.right - bounds.left));
  SourceRange lineRows{-1, -1};  // the source rows `line` or `runGreys` were made from
  for (const RegionBand& band : area.Bands()) {
    for (LONG y = band.top; y < band.bottom; ++y) {
      const SourceRange row = rows[static_cast<size_t>(y - bounds.top)];
      const bool sameLine = row.first == lineRows.first && row.last == lineRows.last;
      lineRows = row;
      BYTE* destRow = RowOf(dest, y);
      if (byRuns) {
        if (!sameLine) {
          // Each column of an enlarged image takes one source column; from a
          // row of bytes, its grey is a look-up.
          const bool bytes = sourceBits == 8 && row.last - row.first == 1;
          const BYTE* sourceRow = RowOf(source, row.first);
          for (size_t k = 0; k < runs.size(); ++k) {
            runGreys[k] = bytes ? valueGreys[sourceRow[runs[k].source.first]] : static_cast<BYTE>(blockColor(runs[k].source, row));
          }
          for (size_t p = 0; p < pieceGreys.size(); ++p) pieceGreys[p] = runGreys[runBytes.pieceRuns[p]];
        }
        for (const Span& span : band.spans) writer.ScreenRuns(destRow, y, span.left, span.right, runBytes, pieceGreys.data());
        continue;
      }
      SourceRange previous{-1, -1};
      ULONG rgb = 0;
      for (size_t i = 0; !sameLine && i < line.size(); ++i) {
        const SourceRange column = columns[i];
        if (column.first != previous.first || column.last != previous.last) {
          rgb = blockColor(column, row);
          previous = column;
        }
        line[i] = rgb;
      }
      for (const Span& span : band.spans) {
        if (psoMask == nullptr && destBits == 1) {
          writer.ScreenRun(destRow, y, span.left, span.right, line.data(), bounds.left);
          continue;
        }
        for (LONG x = span.left; x < span.right; ++x) {
          const size_t i = static_cast<size_t>(x - bounds.left);
          if (!maskAllows(columns[i], row)) continue;
          WritePixel(destRow, x, destBits, writer.Value(line[i], x, y));
        }
      }
    }
  }
  return TRUE;
}
