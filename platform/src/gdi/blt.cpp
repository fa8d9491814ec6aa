// Bit-block transfers: every ternary raster operation over pattern, source
// and destination, with the monochrome conversions of Windows, stretching by
// nearest pixel, and DIBs drawn straight from memory.
#include <algorithm>
#include <cstring>

#include "engine/pixels.h"
#include "gdi/gdi_objects.h"

namespace pxgdi {
namespace {

// The operation's result for one channel value of pattern, source and
// destination: bit i of the code is the result for P, S, D = bits of i.
BYTE Ternary(BYTE code, BYTE p, BYTE s, BYTE d) {
  BYTE result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    const BYTE pm = (i & 4) ? p : static_cast<BYTE>(~p);
    const BYTE sm = (i & 2) ? s : static_cast<BYTE>(~s);
    const BYTE dm = (i & 1) ? d : static_cast<BYTE>(~d);
    result |= static_cast<BYTE>(pm & sm & dm);
  }
  return result;
}

COLORREF Combine(BYTE code, COLORREF p, COLORREF s, COLORREF d) {
  return RGB(Ternary(code, GetRValue(p), GetRValue(s), GetRValue(d)), Ternary(code, GetGValue(p), GetGValue(s), GetGValue(d)),
             Ternary(code, GetBValue(p), GetBValue(s), GetBValue(d)));
}

bool UsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }

// A source of pixels for a transfer: a bitmap in a DC, or a DIB in memory.
struct Source {
  const Bitmap* bitmap = nullptr;
  const Dc* dc = nullptr;  // its colours convert monochrome pixels
  // A DIB in memory.
  const BYTE* bits = nullptr;
  LONG width = 0, height = 0, stride = 0;
  bool topDown = false;
  WORD bitCount = 0;
  std::vector<COLORREF> palette;

  bool Mono() const { return bitmap != nullptr ? bitmap->bits == 1 : bitCount == 1; }
  // The pixel's colour, or for a monochrome source its bit as 0 / 0xFFFFFF.
  COLORREF At(LONG x, LONG y) const {
    if (bitmap != nullptr) {
      if (bitmap->bits == 1) return ReadPixel(RowOf(*bitmap->surface, y), x, 1) ? 0xFFFFFF : 0;
      return bitmap->Read(x, y);
    }
    const BYTE* row = bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    const ULONG value = ReadPixel(row, x, bitCount);
    if (bitCount == 1) return value ? 0xFFFFFF : 0;
    if (bitCount <= 8) return value < palette.size() ? palette[value] : 0;
    return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
  }
};

// Transfers the source box (sx, sy, sw, sh) onto the destination box in
// device pixels, clipped to the destination DC.
bool Transfer(Dc& dest, LONG x, LONG y, LONG width, LONG height, const Source* source, LONG sx, LONG sy, LONG sw,
              LONG sh, DWORD rop) {
  if (dest.target == nullptr) return false;
  const BYTE code = static_cast<BYTE>(rop >> 16);
  if (width == 0 || height == 0) return true;
  const bool needSource = UsesSource(code);
  if (needSource && source == nullptr) return false;
  const Brush* brush = BrushOf(dest.state.brush);
  const bool destMono = dest.target->bits == 1;
  const RECT& clip = dest.state.clip;
  const LONG w = std::abs(width), h = std::abs(height);
  for (LONG j = 0; j < h; ++j) {
    const LONG dy = y + (height < 0 ? -j - 1 : j);
    if (dy < clip.top || dy >= clip.bottom) continue;
    for (LONG i = 0; i < w; ++i) {
      const LONG dx = x + (width < 0 ? -i - 1 : i);
      if (dx < clip.left || dx >= clip.right) continue;
      COLORREF s = 0;
      if (needSource) {
        const LONG px = sx + (sw < 0 ? -1 : 1) * (i * std::abs(sw) / w) + (sw < 0 ? -1 : 0);
        const LONG py = sy + (sh < 0 ? -1 : 1) * (j * std::abs(sh) / h) + (sh < 0 ? -1 : 0);
        const LONG limitW = source->bitmap != nullptr ? source->bitmap->width : source->width;
        const LONG limitH = source->bitmap != nullptr ? source->bitmap->height : source->height;
        if (px < 0 || py < 0 || px >= limitW || py >= limitH) continue;
        s = source->At(px, py);
        if (source->Mono() && !destMono) {
          // Monochrome onto colour: 0 is the text colour, 1 the background.
          s = s ? dest.state.background : dest.state.text;
        } else if (!source->Mono() && destMono) {
          // Colour onto monochrome: the source DC's background colour is white.
          const COLORREF bk = source->dc != nullptr ? source->dc->state.background : 0xFFFFFF;
          s = s == bk ? 0xFFFFFF : 0;
        }
      }
      const COLORREF p = brush != nullptr && !brush->hollow ? BrushAt(dest, *brush, dx, dy) : 0;
      const COLORREF d = destMono ? (ReadPixel(RowOf(*dest.target->surface, dy), dx, 1) ? 0xFFFFFF : 0) : dest.target->Read(dx, dy);
      dest.target->Write(dx, dy, Combine(code, p, s, d));
    }
  }
  return true;
}

}  // namespace
}  // namespace pxgdi

using namespace pxgdi;

PXWINAPI BOOL StretchBlt(HDC destHandle, INT x, INT y, INT width, INT height, HDC sourceHandle, INT sx, INT sy, INT sw,
                         INT sh, DWORD rop) {
  Dc* dest = DcOf(destHandle);
  const Dc* sourceDc = DcOf(sourceHandle);
  if (dest == nullptr || (sourceHandle != nullptr && sourceDc == nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Source source;
  if (sourceDc != nullptr) {
    source.bitmap = sourceDc->target;
    source.dc = sourceDc;
    sx += sourceDc->state.viewport.x;
    sy += sourceDc->state.viewport.y;
  }
  if (source.bitmap == nullptr && UsesSource(static_cast<BYTE>(rop >> 16))) return FALSE;
  return Transfer(*dest, x + dest->state.viewport.x, y + dest->state.viewport.y, width, height,
                  sourceDc != nullptr ? &source : nullptr, sx, sy, sw, sh, rop);
}

PXWINAPI BOOL BitBlt(HDC dest, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

PXWINAPI BOOL PatBlt(HDC handle, INT x, INT y, INT width, INT height, DWORD rop) {
  if (UsesSource(static_cast<BYTE>(rop >> 16))) return FALSE;
  return StretchBlt(handle, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

PXWINAPI INT SetStretchBltMode(HDC handle, INT mode) { return DcOf(handle) != nullptr && mode > 0 ? COLORONCOLOR : 0; }

PXWINAPI INT StretchDIBits(HDC handle, INT x, INT y, INT width, INT height, INT sx, INT sy, INT sw, INT sh,
                           const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dc* dest = DcOf(handle);
  if (dest == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const WORD b = header.biBitCount;
  if (header.biSize < sizeof header || header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 ||
      (b != 1 && b != 4 && b != 8 && b != 24 && b != 32) || header.biWidth > 0x10000 || std::abs(header.biHeight) > 0x10000) {
    return 0;
  }
  Source source;
  source.bits = static_cast<const BYTE*>(bits);
  source.width = header.biWidth;
  source.height = std::abs(header.biHeight);
  source.topDown = header.biHeight < 0;
  source.bitCount = b;
  source.stride = static_cast<LONG>(((static_cast<size_t>(header.biWidth) * b + 31) / 32) * 4);
  if (b <= 8) {
    const DWORD colors = header.biClrUsed != 0 ? std::min<DWORD>(header.biClrUsed, 1u << b) : 1u << b;
    for (DWORD i = 0; i < colors; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      source.palette.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
  }
  // A DIB's source rectangle counts rows from the bottom for bottom-up DIBs.
  const LONG top = source.topDown ? sy : source.height - sy - sh;
  if (!Transfer(*dest, x + dest->state.viewport.x, y + dest->state.viewport.y, width, height, &source, sx, top, sw, sh, rop)) return 0;
  return std::abs(sh);
}
