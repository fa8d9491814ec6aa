// The engine's side of an application's escapes: the call reaches the
// driver of the surface's device with the buffers and sizes as they are.
#include <gtest/gtest.h>

#include "engine/draw_support.h"
#include "pxwin/surface.h"
#include "pxwin/winddi_entry.h"

namespace {

// What the last driver entry was given. The pointers are kept as they came, so the test can tell
// the caller's own buffers from copies.
struct Received {
  ULONG escape = 0;
  ULONG inSize = 0;
  PVOID in = nullptr;
  ULONG outSize = 0;
  PVOID out = nullptr;
  CLIPOBJ* clip = nullptr;
};
Received received;

ULONG RecordEscape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  // This escape has no clip, so the field is reset and cannot keep one from an earlier call.
  received = {iEsc, cjIn, pvIn, cjOut, pvOut, nullptr};
  return 0xFFFFFFFF;  // the driver's failure
}

ULONG RecordDrawEscape(SURFOBJ*, ULONG iEsc, CLIPOBJ* pco, RECTL*, ULONG cjIn, PVOID pvIn) {
  received = {iEsc, cjIn, pvIn, 0, nullptr, pco};
  return 1;
}

template <class Function>
PFN Pfn(Function f) {
  // Both entries have different signatures; the step through void (*)() avoids a warning about
  // casting between them.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

TEST(EngineEscapes, TheDriverOfTheSurfaceGetsTheBuffersAsTheyAre) {
  HDEV device = PxCreateEngineDevice();
  ASSERT_NE(device, nullptr);
  DrawTarget target({16, 16}, BMF_1BPP, 0xFF);
  BYTE in[5] = {}, out[3] = {};
  // A surface of no device, then of a device whose driver takes no escapes.
  SetLastError(0);
  // Without a device there is no driver to ask: the result is 0 and the error blames the handle.
  EXPECT_EQ(PxExtEscape(target.so(), PASSTHROUGH, sizeof in, in, 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  ASSERT_TRUE(EngAssociateSurface(target.so()->hsurf, device, 0));
  // An empty function table: the device now has a driver, but one without escape entries, and the
  // error changes accordingly.
  const DRVENABLEDATA none = {0, 0, nullptr};
  ASSERT_TRUE(PxSetEngineDeviceDriver(device, &none, nullptr));
  SetLastError(0);
  EXPECT_EQ(PxDrawEscape(target.so(), ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, sizeof in, in), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  DRVFN table[] = {{INDEX_DrvEscape, Pfn(&RecordEscape)}, {INDEX_DrvDrawEscape, Pfn(&RecordDrawEscape)}};
  const DRVENABLEDATA data = {0, 2, table};
  ASSERT_TRUE(PxSetEngineDeviceDriver(device, &data, nullptr));
  // The driver's 0xFFFFFFFF has to come back as the signed value -1.
  EXPECT_EQ(PxExtEscape(target.so(), GETTECHNOLOGY, sizeof in, in, sizeof out, out), -1) << "a failure stays negative";
  EXPECT_EQ(received.escape, GETTECHNOLOGY);
  EXPECT_EQ(received.inSize, sizeof in);
  EXPECT_EQ(received.in, in);
  EXPECT_EQ(received.outSize, sizeof out);
  EXPECT_EQ(received.out, out);
  CLIPOBJ* clip = EngCreateClip();
  // Two of the five bytes are announced, so the size recorded below must be the caller's count.
  EXPECT_EQ(PxDrawEscape(target.so(), ENCAPSULATED_POSTSCRIPT, clip, nullptr, 2, in), 1u);
  EXPECT_EQ(received.clip, clip);
  EXPECT_EQ(received.inSize, 2u);
  EngDeleteClip(clip);
  PxDeleteEngineDevice(device);
}

}  // namespace
