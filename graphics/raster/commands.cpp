/*
 * Builds PCL commands in small stack buffers and sends them through the device's writer. Raster
 * start, last method and cursor position are remembered in the device record, so commands that
 * would change nothing are left out. These caches are updated before the bytes are written, and
 * they hold only while cursor moves go through these functions or are followed by
 * ForgetRasterPosition.
 */
#include "raster/commands.h"

#include "core/output.h"

namespace {

constexpr char ESCAPE = 0x1B;
constexpr char POSITION[2] = {'*', 'p'};
constexpr char RASTER_ROW[2] = {'*', 'b'};
constexpr char START_RASTER[] = "\x1b*r1A";
constexpr char END_RASTER[] = "\x1b*rB";

char* AppendCommandStart(char* out, const char chars[2]) {
  *out++ = ESCAPE;
  *out++ = chars[0];
  *out++ = chars[1];
  return out;
}

bool WriteCommand(DeviceRecord* device, const char* begin, const char* end) {
  return WriteBytes(device, begin, static_cast<DWORD>(end - begin));
}

LONG* PositionCache(DeviceRecord* device, RasterAxis axis) { return axis == AXIS_X ? &device->curX : &device->curY; }

}  // namespace

bool WriteNumberCommand(DeviceRecord* device, const char chars[2], LONG value, char terminator) {
  char text[32];
  char* end = AppendDecimal(AppendCommandStart(text, chars), value);
  *end++ = terminator;
  return WriteCommand(device, text, end);
}

bool WritePairCommand(DeviceRecord* device, const char chars[2], LONG first, char firstLetter, LONG second,
                      char secondLetter) {
  char text[48];
  char* end = AppendDecimal(AppendCommandStart(text, chars), first);
  *end++ = firstLetter;
  end = AppendDecimal(end, second);
  *end++ = secondLetter;
  return WriteCommand(device, text, end);
}

bool WriteRasterTransfer(DeviceRecord* device, int method, DWORD length, const BYTE* data) {
  if (!device->rasterStarted) {
    device->rasterStarted = 1;
    if (!WriteText(device, START_RASTER)) return false;
  }
  // Lengths of a row are far below LONG_MAX; the cast cannot change them.
  const LONG count = static_cast<LONG>(length);
  bool written;
  if (method == device->lastMethod) {
    written = WriteNumberCommand(device, RASTER_ROW, count, 'W');
  } else {
    // The lowercase 'm' keeps the sequence open, so method and length share one Esc*b.
    device->lastMethod = static_cast<SHORT>(method);
    written = WritePairCommand(device, RASTER_ROW, method, 'm', count, 'W');
  }
  return written && WriteBytes(device, data, length);
}

// The last method stays remembered, so a restarted raster announces it again only when it changes.
bool EndRasterGraphics(DeviceRecord* device) {
  if (!device->rasterStarted) return true;
  device->rasterStarted = 0;
  return WriteText(device, END_RASTER);
}

bool MoveToX(DeviceRecord* device, LONG x) {
  if (x == device->curX) return true;
  device->curX = x;
  // The cache keeps the x asked for, not the 0 sent: after -5, another -5 sends nothing, but 0 is
  // sent again.
  return WriteNumberCommand(device, POSITION, x < 0 ? 0 : x, 'X');
}

bool MoveToY(DeviceRecord* device, LONG y) {
  if (y == device->curY) return true;
  device->curY = y;
  // A signed number is a relative move: up from the top edge.
  if (y < 0 && !WriteNumberCommand(device, POSITION, 0, 'Y')) return false;
  return WriteNumberCommand(device, POSITION, y, 'Y');
}

bool MoveToXY(DeviceRecord* device, LONG x, LONG y) {
  if (x == device->curX) return MoveToY(device, y);
  device->curX = x;
  const LONG sentX = x < 0 ? 0 : x;
  if (y == device->curY) return WriteNumberCommand(device, POSITION, sentX, 'X');
  device->curY = y;
  // The minus sign makes the move relative, so y must be 0 first: (120, -20) gives Esc*p0Y, then
  // Esc*p120x-20Y.
  if (y < 0 && !WriteNumberCommand(device, POSITION, 0, 'Y')) return false;
  return WritePairCommand(device, POSITION, sentX, 'x', y, 'Y');
}

bool MoveRelative(DeviceRecord* device, RasterAxis axis, LONG n) {
  LONG* cache = PositionCache(device, axis);
  // Adding to POSITION_UNKNOWN would make an unknown position look known.
  if (*cache != POSITION_UNKNOWN) *cache += n;
  char text[32];
  char* end = AppendCommandStart(text, POSITION);
  // AppendDecimal writes no plus sign, and without one the printer would take the number as an
  // absolute position.
  if (n >= 0) *end++ = '+';
  end = AppendDecimal(end, n);
  *end++ = static_cast<char>(axis);
  return WriteCommand(device, text, end);
}

void ForgetRasterPosition(DeviceRecord* device) { device->curX = device->curY = POSITION_UNKNOWN; }
