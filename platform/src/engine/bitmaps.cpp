// EngCreateBitmap: memory bitmaps in the device-independent formats, with the
// allocation limit that lets a caller's shrink-and-retry loop be exercised.
#include "engine/surface.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace {

std::atomic<SIZE_T> g_allocationLimit{0};

constexpr FLONG KNOWN_FLAGS =
    BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM | BMF_KMSECTION | BMF_NOTSYSMEM | BMF_WINDOW_BLT;

// The row stride in bytes for a bitmap of `width` pixels, or 0 when lWidth is
// not usable; rows always hold whole 32-bit words.
std::uint64_t RowStride(LONG width, ULONG bitsPerPixel, LONG lWidth) {
  const std::uint64_t padded = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  if (lWidth == 0) return padded;
  if (lWidth < 0 || lWidth % 4 != 0 || static_cast<std::uint64_t>(lWidth) < padded) return 0;
  return static_cast<std::uint64_t>(lWidth);
}

}  // namespace

ULONG FormatBitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

PXWINAPI HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  const ULONG bitsPerPixel = FormatBitsPerPixel(iFormat);
  if (sizl.cx <= 0 || sizl.cy <= 0 || bitsPerPixel == 0 || (fl & ~KNOWN_FLAGS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uint64_t stride = RowStride(sizl.cx, bitsPerPixel, lWidth);
  if (stride == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // SURFOBJ holds the stride in a LONG and the size in a ULONG; anything larger
  // is more memory than the engine hands out.
  const std::uint64_t bytes = stride * static_cast<std::uint64_t>(sizl.cy);
  const SIZE_T limit = g_allocationLimit.load();
  if (stride > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max()) ||
      bytes > std::numeric_limits<ULONG>::max() || (pvBits == nullptr && limit != 0 && bytes > limit)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* ownedBits = nullptr;
  if (pvBits == nullptr) {
    ownedBits = LocalAlloc(LMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
    if (ownedBits == nullptr) return nullptr;
  }
  auto* surface = NewEngineObject<HSURF__>();
  if (surface == nullptr) {
    if (ownedBits != nullptr) LocalFree(ownedBits);
    return nullptr;
  }
  BYTE* base = static_cast<BYTE*>(pvBits != nullptr ? pvBits : ownedBits);
  const bool topDown = (fl & BMF_TOPDOWN) != 0;
  SURFOBJ& so = surface->so;
  so.hsurf = reinterpret_cast<HSURF>(surface);
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(bytes);
  so.pvBits = base;
  so.pvScan0 = topDown ? base : base + (bytes - stride);
  so.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  so.iUniq = 1;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl);
  surface->ownedBits = ownedBits;
  std::lock_guard lock(EngineMutex());
  Surfaces().Add(surface);
  return reinterpret_cast<HBITMAP>(surface);
}

PXWINAPI void PxSetBitmapAllocationLimit(SIZE_T bytes) { g_allocationLimit.store(bytes); }
