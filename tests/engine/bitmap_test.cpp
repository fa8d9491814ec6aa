/*
 * Exercises the engine's bitmap and surface calls directly, comparing the SURFOBJ fields and
 * last-error codes they give with values worked out by hand. A typical test creates a bitmap,
 * locks its surface to get the SURFOBJ, reads the fields and unlocks it, since a locked surface
 * refuses deletion. The allocation limit and the failure countdown belong to the engine and not to
 * one bitmap, so the tests that set them must also reset them. Before most calls meant to fail,
 * the last error is set to 0, so that a code left by an earlier call can't pass for the expected
 * one.
 */
#include "pxwin/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/surface_support.h"
#include "pxwin/kernel.h"

namespace {

struct FormatCase {
  ULONG format;
  LONG width;
  LONG stride;  // rows hold whole 32-bit words
};

// The widths sit on both sides of a word boundary: 32 pixels at 1 bit fill one word (4 bytes), 33
// need two (8 bytes). Five pixels at 24 bits take 15 bytes, padded to 16, and 5100 pixels at 1 bit
// take 637.5 bytes, padded to 640.
constexpr FormatCase FORMATS[] = {
    {BMF_1BPP, 1, 4},   {BMF_1BPP, 32, 4},  {BMF_1BPP, 33, 8},  {BMF_4BPP, 8, 4},   {BMF_4BPP, 9, 8},
    {BMF_8BPP, 4, 4},   {BMF_8BPP, 5, 8},   {BMF_16BPP, 3, 8},  {BMF_24BPP, 4, 12}, {BMF_24BPP, 5, 16},
    {BMF_32BPP, 3, 12}, {BMF_1BPP, 5100, 640},
};

TEST(Bitmaps, FormatsStridesAndBothOrientations) {
  for (const FormatCase& c : FORMATS) {
    for (const FLONG flags : {BMF_TOPDOWN, FLONG{0}}) {
      SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.width << " flags " << flags);
      const LONG height = 7;
      ScopedBitmap bitmap({c.width, height}, c.format, flags);
      ASSERT_NE(bitmap.handle, nullptr) << GetLastError();
      SURFOBJ* so = EngLockSurface(bitmap.surface());
      ASSERT_NE(so, nullptr);
      EXPECT_EQ(so->hsurf, bitmap.surface());
      EXPECT_EQ(so->sizlBitmap.cx, c.width);
      EXPECT_EQ(so->sizlBitmap.cy, height);
      EXPECT_EQ(so->cjBits, static_cast<ULONG>(c.stride * height));
      EXPECT_EQ(so->iBitmapFormat, c.format);
      EXPECT_EQ(so->iType, STYPE_BITMAP);
      EXPECT_EQ(so->fjBitmap, flags);
      EXPECT_EQ(so->dhpdev, nullptr);
      EXPECT_EQ(so->hdev, nullptr);
      const auto* bits = static_cast<const BYTE*>(so->pvBits);
      if (flags == BMF_TOPDOWN) {
        EXPECT_EQ(so->lDelta, c.stride);
        EXPECT_EQ(so->pvScan0, so->pvBits);
      } else {
        // Bottom-up: the first row is the last one in memory.
        EXPECT_EQ(so->lDelta, -c.stride);
        // With a stride of 4 and 7 rows, pvScan0 is bits + 24 and lDelta is -4, so six steps down
        // the image end at bits, the start of the memory.
        EXPECT_EQ(so->pvScan0, bits + c.stride * (height - 1));
      }
      EXPECT_EQ(Row(*so, height - 1), flags == BMF_TOPDOWN ? bits + c.stride * (height - 1) : bits);
      // Memory the engine allocates itself starts zeroed, padding bytes included.
      EXPECT_EQ(std::vector<BYTE>(bits, bits + so->cjBits), std::vector<BYTE>(so->cjBits, 0));
      EngUnlockSurface(so);
    }
  }
}

TEST(Bitmaps, UseTheCallersBits) {
  // 10 pixels of 8 bits in rows of 16 bytes, 3 rows; the bytes are not cleared.
  std::vector<BYTE> buffer(48);
  // Each byte holds its own index, so a pixel's value tells which address it was read from.
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<BYTE>(i);
  for (const FLONG flags : {BMF_TOPDOWN, FLONG{0}}) {
    ScopedBitmap bitmap({10, 3}, BMF_8BPP, flags, 16, buffer.data());
    ASSERT_NE(bitmap.handle, nullptr);
    SURFOBJ* so = EngLockSurface(bitmap.surface());
    EXPECT_EQ(so->pvBits, buffer.data());
    EXPECT_EQ(so->cjBits, 48u);
    EXPECT_EQ(so->lDelta, flags == BMF_TOPDOWN ? 16 : -16);
    // Bottom-up, row 0 is the third row in memory and starts at byte 2 * 16 = 32, so its pixel 1
    // is byte 33.
    EXPECT_EQ(Pixel(*so, 1, 0), flags == BMF_TOPDOWN ? 1u : 33u);
    EngUnlockSurface(so);
  }
  // Without a width the rows are padded to whole words.
  ScopedBitmap padded({10, 3}, BMF_8BPP, BMF_TOPDOWN, 0, buffer.data());
  // Ten bytes a row round up to 12, and three rows make 36 bytes of the 48 supplied.
  SURFOBJ* so = EngLockSurface(padded.surface());
  EXPECT_EQ(so->lDelta, 12);
  EXPECT_EQ(so->cjBits, 36u);
  EngUnlockSurface(so);
  // The last byte still holds its index after three bitmaps were made over the buffer.
  EXPECT_EQ(buffer[47], 47);
}

TEST(Bitmaps, RefuseBadArguments) {
  BYTE bits[64] = {};
  struct BadCase {
    SIZEL size;
    LONG width;
    ULONG format;
    FLONG flags;
    PVOID bits;
    DWORD error;
  };
  // Of the explicit row widths, -8 is negative, 6 is not a whole number of words, and 4 is whole
  // but too short for five 8-bit pixels. In the 100000 x 100000 case a row fits a LONG, but the
  // total of 10,000,000,000 bytes does not fit the 32-bit cjBits.
  const BadCase cases[] = {
      {{0, 5}, 0, BMF_1BPP, 0, nullptr, ERROR_INVALID_PARAMETER},
      {{5, -1}, 0, BMF_1BPP, 0, nullptr, ERROR_INVALID_PARAMETER},
      {{5, 5}, 0, BMF_8RLE, 0, nullptr, ERROR_INVALID_PARAMETER},
      {{5, 5}, 0, 0, 0, nullptr, ERROR_INVALID_PARAMETER},
      {{5, 5}, 0, 99, 0, nullptr, ERROR_INVALID_PARAMETER},
      {{5, 5}, 0, BMF_1BPP, 0x8000, nullptr, ERROR_INVALID_PARAMETER},
      {{5, 5}, -8, BMF_8BPP, 0, bits, ERROR_INVALID_PARAMETER},
      {{5, 5}, 6, BMF_8BPP, 0, bits, ERROR_INVALID_PARAMETER},
      {{5, 5}, 4, BMF_8BPP, 0, bits, ERROR_INVALID_PARAMETER},
      // More than a SURFOBJ can describe is more than the engine has.
      {{0x7FFFFFFF, 1}, 0, BMF_32BPP, 0, nullptr, ERROR_NOT_ENOUGH_MEMORY},
      {{100000, 100000}, 0, BMF_8BPP, 0, nullptr, ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const BadCase& c : cases) {
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.width, c.format, c.flags, c.bits), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << c.size.cx << "x" << c.size.cy << " format " << c.format;
  }
}

// Sets the engine's allocation limit for one test.
struct AllocationLimit {
  explicit AllocationLimit(SIZE_T bytes) { PxSetBitmapAllocationLimit(bytes); }
  // Zero means no limit. Resetting it here also covers a test that an ASSERT ends early.
  ~AllocationLimit() { PxSetBitmapAllocationLimit(0); }
};

TEST(Bitmaps, AllocationLimitMakesLargerBitmapsFail) {
  // A 600 dpi Letter page, 5100 x 6600 at 1 bit (640 bytes a row), allowed a third of it.
  AllocationLimit limit(640 * 2200);
  SetLastError(0);
  EXPECT_EQ(EngCreateBitmap({5100, 6600}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // Shrinking the band until it fits, as a banding driver does.
  LONG bands = 1;
  HBITMAP band = nullptr;
  while (band == nullptr && bands <= 8) {
    // The division rounds up so that the bands cover the whole page: 6600, then 3300, then 2200
    // rows. The third is exactly the limit of 640 * 2200 bytes, so a request equal to the limit
    // must succeed.
    band = EngCreateBitmap({5100, (6600 + bands - 1) / bands}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (band == nullptr) ++bands;
  }
  EXPECT_EQ(bands, 3);
  ASSERT_NE(band, nullptr);
  // This band is a bare handle with no ScopedBitmap around it, so the test deletes it itself.
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(band)));
  // The caller's own bits are not the engine's memory.
  std::vector<BYTE> bits(640 * 6600);
  ScopedBitmap own({5100, 6600}, BMF_1BPP, BMF_TOPDOWN, 0, bits.data());
  EXPECT_NE(own.handle, nullptr);
  PxSetBitmapAllocationLimit(0);  // lifted
  ScopedBitmap page({5100, 6600}, BMF_1BPP, BMF_TOPDOWN);
  EXPECT_NE(page.handle, nullptr);
}

TEST(Bitmaps, ShortMemoryFailsCleanly) {
  // The bits, then the surface record: either failing leaves nothing behind.
  for (const LONG successes : {0, 1}) {
    PxSetAllocFailureCountdown(successes);
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap({64, 64}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  }
  // Ends the simulated failures, which would otherwise reach the tests that run afterwards.
  PxSetAllocFailureCountdown(-1);
}

TEST(Surfaces, LocksAreCountedAndHoldOffDeletion) {
  ScopedBitmap bitmap({16, 16}, BMF_1BPP, BMF_TOPDOWN);
  SURFOBJ* first = EngLockSurface(bitmap.surface());
  SURFOBJ* second = EngLockSurface(bitmap.surface());
  ASSERT_NE(first, nullptr);
  // Both locks give the same SURFOBJ, so only the count tells them apart and either pointer can be
  // used to unlock.
  EXPECT_EQ(first, second);
  PX_SURFACE_INFO info{};
  ASSERT_TRUE(PxQuerySurface(bitmap.surface(), &info));
  EXPECT_EQ(info.cLocks, 2u);
  SetLastError(0);
  EXPECT_FALSE(EngDeleteSurface(bitmap.surface()));
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  EngUnlockSurface(first);
  EngUnlockSurface(second);
  // The count must stop at 0 and not wrap round, or the deletion below would be refused as busy.
  EngUnlockSurface(second);  // one too many: ignored
  SURFOBJ stray{};
  EngUnlockSurface(&stray);
  EngUnlockSurface(nullptr);
  ASSERT_TRUE(PxQuerySurface(bitmap.surface(), &info));
  EXPECT_EQ(info.cLocks, 0u);

  EXPECT_TRUE(EngDeleteSurface(bitmap.surface()));
  HSURF gone = bitmap.surface();
  // The surface is already deleted, so the wrapper must no longer hold its handle; the stale value
  // lives on in gone for the calls below.
  bitmap.handle = nullptr;
  SetLastError(0);
  EXPECT_FALSE(EngDeleteSurface(gone));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(EngLockSurface(gone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(PxQuerySurface(gone, &info));
}

TEST(Surfaces, AssociationCarriesTheDeviceAndHooks) {
  // An arbitrary pointer value that the test only compares, and later passes as a handle the
  // engine never issued.
  auto* record = reinterpret_cast<DHPDEV>(0x1000);
  HDEV device = PxCreateEngineDevice();
  ASSERT_NE(device, nullptr);
  ScopedBitmap bitmap({64, 8}, BMF_1BPP, BMF_TOPDOWN);
  const FLONG rasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_COPYBITS;
  EXPECT_EQ(rasterHooks, 0x40Bu);
  EXPECT_EQ(rasterHooks | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH, 0x4EBu);

  // Associated before the driver's record is known, the surface learns it later.
  ASSERT_TRUE(EngAssociateSurface(bitmap.surface(), device, rasterHooks));
  SURFOBJ* so = EngLockSurface(bitmap.surface());
  EXPECT_EQ(so->hdev, device);
  EXPECT_EQ(so->dhpdev, nullptr);
  ASSERT_TRUE(PxSetEngineDevicePdev(device, record));
  // The SURFOBJ was locked before the record was set, so a locked SURFOBJ follows later changes to
  // its device and is not a snapshot.
  EXPECT_EQ(so->dhpdev, record);
  EngUnlockSurface(so);

  PX_SURFACE_INFO info{};
  ASSERT_TRUE(PxQuerySurface(bitmap.surface(), &info));
  EXPECT_EQ(info.hdev, device);
  EXPECT_EQ(info.dhpdev, record);
  EXPECT_EQ(info.flHooks, rasterHooks);
  EXPECT_FALSE(info.bBanding);
  ASSERT_TRUE(EngMarkBandingSurface(bitmap.surface()));
  ASSERT_TRUE(PxQuerySurface(bitmap.surface(), &info));
  EXPECT_TRUE(info.bBanding);

  SetLastError(0);
  // Both handles are good here, so the refusal comes from the hook bits alone; the next calls
  // spoil one handle at a time.
  EXPECT_FALSE(EngAssociateSurface(bitmap.surface(), device, 0x200));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(EngAssociateSurface(bitmap.surface(), reinterpret_cast<HDEV>(record), rasterHooks));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(EngAssociateSurface(reinterpret_cast<HSURF>(record), device, rasterHooks));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(EngMarkBandingSurface(reinterpret_cast<HSURF>(record)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A device that is gone is named by no surface.
  ASSERT_TRUE(PxDeleteEngineDevice(device));
  ASSERT_TRUE(PxQuerySurface(bitmap.surface(), &info));
  EXPECT_EQ(info.hdev, nullptr);
  EXPECT_EQ(info.dhpdev, nullptr);
  EXPECT_EQ(info.flHooks, 0u);
  SetLastError(0);
  EXPECT_FALSE(PxDeleteEngineDevice(device));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(PxSetEngineDevicePdev(device, record));
  EXPECT_FALSE(EngAssociateSurface(bitmap.surface(), device, rasterHooks));
}

}  // namespace
