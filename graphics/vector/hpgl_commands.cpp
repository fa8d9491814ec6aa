#include "vector/hpgl_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/output.h"
#include "core/units.h"
#include "vector/hpgl_format.h"

namespace {

constexpr char HPGL_INIT[] =
    "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25"
    "UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TR0";
// The size leaves out the terminating zero, which the string_view does not send either. An edit
// that changes the string's length stops the build here.
static_assert(sizeof HPGL_INIT - 1 == 128);

// A bit of printerCaps: when it is set, WritePictureFrame takes one decipoint off the frame height
// on paper 279.4 mm (11 inches) tall.
constexpr WORD CAPS_LETTER_FRAME_SHORTER = 1u << 8;
constexpr LONG LETTER_HEIGHT_MICROMETRES = 279400;
constexpr LONG FIXED_ONE = 256;  // 1.0 in 24.8 fixed point

// A literal HP-GL/2 command.
bool WriteHpglText(DeviceRecord* device, std::string_view text) {
  return WriteHpgl(device, text.data(), static_cast<DWORD>(text.size()));
}

// Collects encoded numbers and writes them in a few pieces.
class PeWriter {
 public:
  // The destructor writes nothing, so each use has to end with Flush or the buffered tail is lost.
  explicit PeWriter(DeviceRecord* device) : device_(device) {}

  void Text(std::string_view text) {
    for (char c : text) Put(static_cast<BYTE>(c));
  }
  void Number(LONGLONG value) {
    BYTE digits[PE_NUMBER_MAX];
    const std::size_t count = EncodePeNumber(value, digits);
    for (std::size_t i = 0; i < count; ++i) Put(digits[i]);
  }
  // Whether every byte was taken.
  bool Flush() {
    // A failed write is remembered in failed_, so a later piece that succeeds cannot hide it. The
    // count is reset in both cases, which keeps Put inside the buffer after a failure.
    if (count_ != 0 && !WriteHpgl(device_, pending_, count_)) failed_ = true;
    count_ = 0;
    return !failed_;
  }

 private:
  void Put(BYTE byte) {
    if (count_ == sizeof pending_) Flush();
    pending_[count_++] = byte;
  }

  DeviceRecord* device_;
  BYTE pending_[256];
  DWORD count_ = 0;
  bool failed_ = false;
};

// The LA2 join kind and the LA1 cap kind of the engine's values.
LONG HpglJoin(ULONG join) {
  // A join that is neither round nor bevel, JOIN_MITER included, becomes the mitered kind 1.
  if (join == JOIN_ROUND) return 4;
  if (join == JOIN_BEVEL) return 5;
  return 1;
}

LONG HpglEndCap(ULONG cap) {
  if (cap == ENDCAP_ROUND) return 4;
  if (cap == ENDCAP_SQUARE) return 2;
  return 1;
}

// Whether the line's dash array and style state are the cached ones.
bool SameDashes(const HpglState& state, const LINEATTRS& line) {
  // A null array means a solid line whatever cstyle says; UpdateDashes counts the same way.
  const ULONG count = line.pstyle == nullptr ? 0 : line.cstyle;
  // The unions are compared by their integer member, so float and integer dashes are both matched
  // bit for bit.
  if (count != state.dashCount || line.elStyleState.l != state.styleState.l) return false;
  for (ULONG i = 0; i < count; ++i) {
    if (line.pstyle[i].l != state.dashes[i].l) return false;
  }
  return true;
}

// Takes the line's dash array into the cache, and returns the printer to
// solid lines when the new line has none. False when memory is short.
bool UpdateDashes(DeviceRecord* device, const LINEATTRS& line) {
  HpglState& state = device->hpglState;
  if (SameDashes(state, line)) return true;
  const ULONG count = line.pstyle == nullptr ? 0 : line.cstyle;
  FLOAT_LONG* copy = nullptr;
  if (count != 0) {
    // The copy is made before the old array is freed, so running out of memory leaves the cache as
    // it was.
    copy = static_cast<FLOAT_LONG*>(PoolAlloc(device->pool, SIZE_T{count} * sizeof(FLOAT_LONG)));
    if (copy == nullptr) return false;
    std::copy_n(line.pstyle, count, copy);
  }
  if (state.dashes != nullptr) PoolFree(device->pool, state.dashes);
  state.dashes = copy;
  state.dashCount = count;
  state.styleState = line.elStyleState;
  // Only the return to solid lines is written here; a new dash array is just cached.
  if (count == 0) WriteHpglText(device, "LT");
  return true;
}

// A float width or limit in 24.8 fixed point, kept inside 32 bits.
LONG ToFixed(FLOATL value) {
  const double scaled = static_cast<double>(value) * FIXED_ONE;
  // The negated test also catches NaN, which becomes 0. Values at or beyond either end are pinned,
  // since converting them to a 32-bit integer would be undefined. 2.5 gives 640.
  if (!(scaled > -2147483648.0)) return scaled != scaled ? 0 : -0x7FFFFFFF - 1;
  return scaled >= 2147483647.0 ? 0x7FFFFFFF : static_cast<LONG>(scaled);
}

// The pen width (24.8 fixed point) when it is not the one the printer has.
void SendPenWidth(DeviceRecord* device, LONG width) {
  HpglState& state = device->hpglState;
  if (width == state.penWidth) return;
  state.penWidth = width;
  if (width == 1) {
    WriteHpglText(device, "PW0,1");
  } else {
    WriteHpglFormatted(device, "PW%m,1", width / FIXED_ONE);
  }
}

// Join, cap, miter limit and width of a wide line, each only when it changed.
void SendGeometricAttributes(DeviceRecord* device, const LINEATTRS& line) {
  HpglState& state = device->hpglState;
  if (line.iJoin != state.join) {
    state.join = line.iJoin;
    WriteHpglFormatted(device, "LA2,%d", HpglJoin(line.iJoin));
  }
  if (line.iEndCap != state.endCap) {
    state.endCap = line.iEndCap;
    WriteHpglFormatted(device, "LA1,%d", HpglEndCap(line.iEndCap));
  }
  const FLOATL limit = std::max(line.eMiterLimit, 1.0f);
  if (limit != state.miterLimit) {
    state.miterLimit = limit;
    WriteHpglFormatted(device, "LA3,%d", ToFixed(limit));
  }
  SendPenWidth(device, ToFixed(line.elWidth.e));
}

}  // namespace

// The initialisation string as HP-GL/2.
bool WriteHpglInit(DeviceRecord* device) { return WriteHpglText(device, HPGL_INIT); }

namespace {

constexpr LONG A4_WIDTH_MICROMETRES = 210000;
constexpr LONG A4_HEIGHT_MICROMETRES = 297000;

// Where the imageable area starts along the PCL logical page's x axis, in
// dots: the printer insets the logical page from the sheet's edge by 1/4
// inch in portrait and 1/5 inch in landscape (A4: 71/300 and 59/300 inch),
// and the frame must lie on the area the bands cover.
LONG FrameLeftDots(const DeviceRecord* device) {
  const PaperGeometry& paper = device->paperGeometry;
  const LONG width = ModelUnitsToMicrometres(paper.paperWidth), height = ModelUnitsToMicrometres(paper.paperHeight);
  const auto near = [](LONG a, LONG b) { return std::abs(a - b) < 1000; };
  const bool a4 = (near(width, A4_WIDTH_MICROMETRES) && near(height, A4_HEIGHT_MICROMETRES)) ||
                  (near(width, A4_HEIGHT_MICROMETRES) && near(height, A4_WIDTH_MICROMETRES));
  const bool landscape = device->settings.dm.dmOrientation == DMORIENT_LANDSCAPE;
  const LONG inset300 = landscape ? (a4 ? 59 : 60) : (a4 ? 71 : 75);
  const LONG dpi = device->settings.dm.dmPrintQuality;
  return ModelUnitsToPixels(paper.imageableArea.lowerLeftX, dpi) - inset300 * dpi / 300;
}

}  // namespace

// Cursor to the imageable area's left edge, frame size and anchor in PCL,
// then P1/P2 one inch apart scaled to the resolution in HP-GL/2.
bool WritePictureFrame(DeviceRecord* device) {
  const PaperGeometry& paper = device->paperGeometry;
  const PaperArea& area = paper.imageableArea;
  const LONG width = ModelUnitsToDecipoints(area.upperRightX - area.lowerLeftX);
  LONG height = ModelUnitsToDecipoints(area.upperRightY - area.lowerLeftY);
  if ((device->settings.priv.printerCaps & CAPS_LETTER_FRAME_SHORTER) &&
      ModelUnitsToMicrometres(paper.paperHeight) == LETTER_HEIGHT_MICROMETRES) {
    --height;
  }
  const LONG dpi = device->settings.dm.dmPrintQuality;
  WriteFormatted(device, "\x1B*p%dx0Y", FrameLeftDots(device));
  WriteFormatted(device, "\x1B*c%dx%dY", width, height);
  WriteText(device, "\x1B*c0T");
  WriteHpglText(device, "IP0,0,1016,1016");
  return WriteHpglFormatted(device, "SC0,%d,0,%d;", dpi, dpi);
}

LONG ImageableHeightDots(const DeviceRecord* device) {
  const PaperArea& area = device->paperGeometry.imageableArea;
  return ModelUnitsToPixels(area.upperRightY - area.lowerLeftY, device->settings.dm.dmPrintQuality);
}

// Geometric lines send what changed; cosmetic lines their width in whole
// dots and their dashes, so that the printer never keeps the width of an
// earlier wide line for them; an alternate-style cosmetic line changes nothing.
BOOL SetLineAttributes(DeviceRecord* device, const LINEATTRS* attributes) {
  if (device == nullptr || attributes == nullptr) return FALSE;
  const LINEATTRS& line = *attributes;
  if (line.fl & LA_GEOMETRIC) {
    SendGeometricAttributes(device, line);
  } else {
    if (line.fl & LA_ALTERNATE) return TRUE;
    constexpr ULONG WIDEST_COSMETIC = 0x7FFFFFFF / FIXED_ONE;
    SendPenWidth(device, static_cast<LONG>(std::min<ULONG>(line.elWidth.l, WIDEST_COSMETIC) * FIXED_ONE));
  }
  return UpdateDashes(device, line) ? TRUE : FALSE;
}

namespace {

constexpr ULONG DASHES_MAX = 18;    // a user line type takes 20 gaps; the phase may add two
constexpr ULONG LINE_TYPE_GAPS = 20;

// The dash lengths, doubled when odd so that dashes and gaps alternate.
ULONG DashLengths(const LINEATTRS& line, double (&out)[DASHES_MAX]) {
  const ULONG count = line.pstyle == nullptr ? 0 : line.cstyle;
  for (ULONG i = 0; i < count; ++i) {
    out[i] = line.pstyle[i].e;
    if (count % 2 != 0) out[i + count] = out[i];
  }
  return count % 2 == 0 ? count : 2 * count;
}

}  // namespace

bool DashesFitLineType(const LINEATTRS& line) {
  const ULONG count = line.cstyle % 2 == 0 ? line.cstyle : 2 * line.cstyle;
  if (!(line.fl & LA_GEOMETRIC) || line.pstyle == nullptr || count == 0 || count > DASHES_MAX) return false;
  double total = 0;
  for (ULONG i = 0; i < line.cstyle; ++i) {
    const double length = line.pstyle[i].e;
    if (!std::isfinite(length) || length < 0 || length > 1e7) return false;
    total += length;
  }
  return total > 0 && std::isfinite(static_cast<double>(line.elStyleState.e));
}

bool WriteDashedLineType(DeviceRecord* device, const LINEATTRS& line) {
  double lengths[DASHES_MAX];
  const ULONG count = DashLengths(line, lengths);
  double total = 0;
  for (ULONG i = 0; i < count; ++i) total += lengths[i];
  // The pattern from the phase on: dashes at even places, gaps at odd ones.
  double gaps[LINE_TYPE_GAPS + 2] = {};
  ULONG used = 0;
  auto add = [&](bool dash, double length) {
    const bool atDash = used % 2 == 0;
    if (used > 0 && dash != atDash) {
      gaps[used - 1] += length;
    } else {
      if (dash != atDash) gaps[used++] = 0;
      gaps[used++] = length;
    }
  };
  double phase = std::fmod(std::fabs(static_cast<double>(line.elStyleState.e)), total);
  ULONG first = 0;
  while (first + 1 < count && phase >= lengths[first]) phase -= lengths[first++];
  add(first % 2 == 0, lengths[first] - phase);
  for (ULONG i = 1; i < count; ++i) add((first + i) % 2 == 0, lengths[(first + i) % count]);
  if (phase > 0) add(first % 2 == 0, phase);
  if (used % 2 != 0) gaps[used++] = 0;
  char text[32 * (LINE_TYPE_GAPS + 2)];
  int at = std::snprintf(text, sizeof text, "UL8");
  for (ULONG i = 0; i < used; ++i) at += std::snprintf(text + at, sizeof text - at, ",%.4f", 100 * gaps[i] / total);
  at += std::snprintf(text + at, sizeof text - at, "LT8,%.4f,1",
                      total * 25.4 / std::max<LONG>(1, device->settings.dm.dmPrintQuality));
  return WriteHpgl(device, text, static_cast<DWORD>(at));
}

// Luminance with the weights 74, 155 and 27 of 256.
DWORD GrayPercent(ULONG colour) {
  const DWORD red = colour & 0xFF;
  const DWORD green = (colour >> 8) & 0xFF;
  const DWORD blue = (colour >> 16) & 0xFF;
  // The weights add up to 256, so white keeps luminance 255 and gives 100 percent. Pure red gives
  // 18870 >> 8 = 73, then 7300 / 255 = 28. Both divisions round down, so luminance 0 to 2 is 0
  // percent and 254 is 99.
  const DWORD luminance = (74 * red + 155 * green + 27 * blue) >> 8;
  return luminance * 100 / 255;
}

bool SetPenGray(DeviceRecord* device, ULONG colour, PenUse use) {
  device->hpglState.penColor = colour;
  if (use == PenUse::TEXT) return true;
  const DWORD percent = GrayPercent(colour);
  if (colour == 1 || percent == 100) return WriteHpglText(device, "SV1,0");
  if (colour == 0 || percent == 0) return WriteHpglText(device, "SV");
  return WriteHpglFormatted(device, "SV130,%d", percent);
}

bool WriteFillPolygon(DeviceRecord* device, ULONG colour, FLONG fillMode, bool withFillType) {
  // Without a fill type the polygon is filled with the one the printer already has.
  if (withFillType) {
    const DWORD percent = GrayPercent(colour);
    if (colour == 1 || percent == 100) {
      WriteHpglText(device, "FT10,0");
    } else if (colour != 0 && percent != 0) {
      WriteHpglFormatted(device, "FT130,%d", percent);
    } else {
      WriteHpglText(device, "FT");
    }
  }
  return WriteHpglText(device, (fillMode & FP_WINDINGMODE) ? "FP1" : "FP");
}

bool SetClipWindow(DeviceRecord* device, const RECTL* rectangle) {
  HpglState& state = device->hpglState;
  if (rectangle == nullptr) {
    if (!state.windowSet) return !(device->stateFlags & STATE_WRITE_FAILED);
    state.windowSet = 0;
    return WriteHpglText(device, "IW");
  }
  const LONG height = ImageableHeightDots(device);
  state.windowSet = 1;
  state.window = *rectangle;
  return WriteHpglFormatted(device, "IW%d,%d,%d,%d", rectangle->left, height - rectangle->bottom, rectangle->right,
                            height - rectangle->top);
}

// PM1 separates subpolygons between PM and PM2; EP and FP then work on the closed polygon.
bool WritePolygonBegin(DeviceRecord* device) { return WriteHpglText(device, "PM"); }
bool WriteSubpolygon(DeviceRecord* device) { return WriteHpglText(device, "PM1"); }
bool WritePolygonClose(DeviceRecord* device) { return WriteHpglText(device, "PM2;"); }
bool WriteEdgePolygon(DeviceRecord* device) { return WriteHpglText(device, "EP;"); }

std::size_t EncodePeNumber(LONGLONG value, BYTE (&out)[PE_NUMBER_MAX]) {
  // Negating as unsigned is defined even for the lowest 64-bit value.
  ULONGLONG magnitude = value < 0 ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
  ULONGLONG u = 2 * magnitude + (value < 0 ? 1 : 0);
  std::size_t count = 0;
  while (u >= 64) {
    // Low digits come first. -100 gives u = 201, so the bytes are 9 + 63 = 72 and 3 + 191 = 194;
    // the higher range marks the end of the number. Seven digits hold 42 bits, and the differences
    // of 32-bit coordinates passed here need at most 33.
    out[count++] = static_cast<BYTE>(u % 64 + 63);
    u >>= 6;
  }
  out[count++] = static_cast<BYTE>(u + 191);
  return count;
}

bool WritePenUpMove(DeviceRecord* device, POINTL point) {
  PeWriter out(device);
  // In PE, = makes the next pair absolute and < moves with the pen up.
  out.Text("PE=<");
  out.Number(point.x);
  out.Number(LONGLONG{ImageableHeightDots(device)} - point.y);
  out.Text(";");
  return out.Flush();
}

bool WriteRelativePolyline(DeviceRecord* device, std::span<const POINTL> points) {
  if (points.size() < 2) return !(device->stateFlags & STATE_WRITE_FAILED);
  PeWriter out(device);
  out.Text("PE");
  for (std::size_t i = 1; i < points.size(); ++i) {
    out.Number(LONGLONG{points[i].x} - points[i - 1].x);
    // The height cancels out in a difference, so swapping the operands is enough to flip y: a step
    // from (10,20) to (15,12) sends 5 and 8.
    out.Number(LONGLONG{points[i - 1].y} - points[i].y);
  }
  out.Text(";");
  return out.Flush();
}

bool WriteRelativeStep(DeviceRecord* device, POINTL from, POINTL to) {
  const POINTL points[] = {from, to};
  return WriteRelativePolyline(device, points);
}

bool WriteRelativeBeziers(DeviceRecord* device, POINTL start, std::span<const POINTL> points) {
  WriteHpglText(device, ";PDBR");
  POINTL s = start;
  for (std::size_t i = 0; i < points.size(); i += 3) {
    const std::size_t left = points.size() - i;
    // The last point of the group is the curve's end, also for a short group: with two points left
    // c1 and c2 are the first and c3 the second, with one left all three are that point.
    const POINTL c3 = points[i + std::min<std::size_t>(left, 3) - 1];
    const POINTL c1 = points[i];
    const POINTL c2 = left >= 3 ? points[i + 1] : c1;
    // Later curves continue the parameter list of the same BR command.
    if (i != 0) WriteHpglText(device, ",");
    // Differences of far-apart points wrap instead of overflowing.
    const auto dx = [&](POINTL c) { return static_cast<LONG>(static_cast<DWORD>(LONGLONG{c.x} - s.x)); };
    const auto dy = [&](POINTL c) { return static_cast<LONG>(static_cast<DWORD>(LONGLONG{s.y} - c.y)); };
    WriteHpglFormatted(device, "%d,%d,%d,%d,%d,%d", dx(c1), dy(c1), dx(c2), dy(c2), dx(c3), dy(c3));
    // The lambdas read s by reference, so the next curve is measured from this end point.
    s = c3;
  }
  return WriteHpglText(device, "PU");
}
