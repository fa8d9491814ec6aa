// Hostile paths, clips and brushes through the driver's path hooks: raw path
// chunks of any flags and counts, clip regions of many rectangles, hatch and
// pattern brushes of any size, dashes of any lengths, bands anywhere. The
// hooks must answer without reading outside what they were given or running
// away with memory or time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/device.h"
#include "core/entry_points.h"
#include "core/output.h"
#include "fuzz_device.h"
#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"
#include "vector/hpgl_state.h"

namespace {

// Each run restarts one long-lived device record, then builds a clip, a brush, an optional
// pattern, line attributes and a path from the input, hands them to one path hook and frees them.
// Bytes are taken in a fixed order, so adding or moving a read changes what existing inputs mean.
// The path takes chunks until the input is spent, so reads that need real bytes belong before it.
struct Device {
  Device() {
    OpenFuzzDevice(record);
    record.paperGeometry.imageableArea = {4608, 3072, 152064, 198144};
    ResetOutput(&record);
    ResetHpglState(&record);
  }
  ~Device() { PoolDestroy(record.pool); }
  DeviceRecord record{};
};

// The low byte is the foreground mix, the next the background mix; both are R2_COPYPEN (13), which
// gives 0x0D0D.
constexpr MIX COPY = R2_COPYPEN | (R2_COPYPEN << 8);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  static Device* device = new Device;
  DeviceRecord& record = device->record;
  RestartDevice(record, in);
  SURFOBJ surface{};
  surface.dhpdev = HandleOf(&record);
  surface.iBitmapFormat = BMF_1BPP;

  // One byte makes two choices: the remainder by 3 picks the hook, the bit of value 4 the fill
  // rule. 6 is DrvFillPath with winding, 2 is DrvStrokeAndFillPath with alternate.
  const std::uint8_t hook = in.Byte();
  const std::uint8_t clipKind = in.Byte();
  CLIPOBJ* clip = EngCreateClip();
  if (clip == nullptr) std::abort();
  if (clipKind % 3 != 0) {
    // The corners are independent, so a rectangle may be empty or have its right edge before its
    // left.
    std::vector<RECTL> rects(clipKind % 3 == 1 ? 1 : 1 + in.Byte() % 40);
    for (RECTL& r : rects) r = {in.Word() % 5000, in.Word() % 7000, in.Word() % 5000, in.Word() % 7000};
    PxSetClipRectangles(clip, rects.data(), static_cast<ULONG>(rects.size()));
  }

  BRUSHOBJ* brush = PxCreateBrushObj(in.Byte() & 1 ? 0xFFFFFF : 0, nullptr);
  if (brush == nullptr) std::abort();
  const std::uint8_t brushKind = in.Byte();
  HSURF pattern = nullptr;
  if (brushKind % 3 != 0) {
    // This marker tells a driver that the brush has no plain colour and must be realized.
    brush->iSolidColor = BRUSH_NOT_SOLID;
    const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    const SIZEL size = {1 + in.Byte() % 80, 1 + in.Byte() % 80};
    const ULONG format = formats[in.Byte() % 6];
    pattern = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, format, in.Byte() & 1 ? BMF_TOPDOWN : 0, nullptr));
    SURFOBJ* so = pattern == nullptr ? nullptr : EngLockSurface(pattern);
    if (so != nullptr) {
      // The pattern eats input before the path does: 80 by 80 at 32 bits takes 25600 bytes.
      for (ULONG i = 0; i < so->cjBits; ++i) static_cast<BYTE*>(so->pvBits)[i] = in.Byte();
    }
    ULONG colours[3] = {static_cast<ULONG>(in.Word()) & 0xFFFFFF, static_cast<ULONG>(in.Word()) & 0xFFFFFF, 0};
    // The palette has 1 to 3 entries whatever the format, so a pixel of a 4- or 8-bit pattern can
    // index past its end.
    HPALETTE source = EngCreatePalette(PAL_INDEXED, 1 + in.Byte() % 3, colours, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = source == nullptr || rgb == nullptr ? nullptr : PxCreateXlateObj(source, rgb);
    const ULONG hatch = brushKind % 3 == 1 ? in.Byte() % (HS_SOLID_COLOR + 1) : HS_PATTERN;
    DrvRealizeBrush(brush, &surface, so, nullptr, xlate, hatch);
    PxDeleteXlateObj(xlate);
    if (rgb != nullptr) EngDeletePalette(rgb);
    if (source != nullptr) EngDeletePalette(source);
    if (so != nullptr) EngUnlockSurface(so);
  }

  LINEATTRS line{};
  line.fl = in.Byte() & 1 ? LA_GEOMETRIC : 0;
  line.iJoin = in.Byte() % 3;
  line.iEndCap = in.Byte() % 3;
  // Widths go in sixteenths up to 99999 / 16 = 6249.9375. Cosmetic lines use the integer member of
  // this union, where the bits of 1.0 read as 1065353216.
  line.elWidth.e = static_cast<FLOATL>(in.Word() % 100000) / 16;
  line.eMiterLimit = static_cast<FLOATL>(in.Byte());
  std::vector<FLOAT_LONG> dashes(in.Byte() % 24);
  for (FLOAT_LONG& dash : dashes) {
    const std::int32_t bits = in.Word();
    std::memcpy(&dash.e, &bits, sizeof bits);  // any float: negative, huge, not a number
  }
  line.cstyle = static_cast<ULONG>(dashes.size());
  // This points into the vector, which must not be resized before the hook returns.
  line.pstyle = dashes.empty() ? nullptr : dashes.data();
  const std::int32_t phase = in.Word();
  std::memcpy(&line.elStyleState.e, &phase, sizeof phase);

  PATHOBJ* path = EngCreatePath();
  if (path == nullptr) std::abort();
  std::vector<POINTFIX> points;
  // Each pass takes a flags byte and a count byte, so the loop ends even when chunks have no
  // points.
  while (!in.Empty()) {
    // Nothing ties the flags to the count: PD_BEZIERS, whose points come in threes, may arrive
    // with 5.
    const FLONG flags = in.Byte() & PD_ALL;
    points.resize(in.Byte() % 32);
    for (POINTFIX& p : points) p = {in.Word(), in.Word()};
    PxAppendPathChunk(path, flags, points.data(), static_cast<ULONG>(points.size()));
  }

  POINTL origin = {in.Word(), in.Word()};
  const FLONG mode = hook & 4 ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  switch (hook % 3) {
    case 0: DrvFillPath(&surface, path, clip, brush, &origin, COPY, mode); break;
    case 1: DrvStrokePath(&surface, path, clip, nullptr, brush, &origin, &line, COPY); break;
    default: DrvStrokeAndFillPath(&surface, path, clip, nullptr, brush, &line, brush, &origin, COPY, mode); break;
  }
  EngDeletePath(path);
  PxDeleteBrushObj(brush);
  if (pattern != nullptr) EngDeleteSurface(pattern);
  EngDeleteClip(clip);
  return 0;
}
