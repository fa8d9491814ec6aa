/*
 * Works out one left and one top offset per page and sends them as two commands. The paper's
 * offsets get their signs from the page turns and band rotation, then from the side of the sheet.
 * The binding shift is added last, so the back-side flip never reverses it.
 */
#include "raster/registration.h"

#include "core/units.h"
#include "pxwin/kernel.h"
#include "raster/commands.h"

namespace {

constexpr char LAYOUT[2] = {'&', 'l'};

bool LongEdge(const DeviceRecord* device) { return device->settings.dm.dmDuplex == DMDUPLEX_VERTICAL; }
bool ShortEdge(const DeviceRecord* device) { return device->settings.dm.dmDuplex == DMDUPLEX_HORIZONTAL; }

// Exactly one of the two page turns: the page is printed mirrored.
bool OneTurn(const DeviceRecord* device) {
  const BYTE flags = device->settings.priv.pageFlags;
  return ((flags & PAGE_FLAG_TURN) != 0) != ((flags & PAGE_FLAG_PROCESSOR_TURN) != 0);
}

bool ProcessorDuplexes(const DeviceRecord* device) {
  return (device->settings.priv.ticket.ticketDuplexFlags & DUPLEX_FLAG_REQUESTED) != 0;
}

// The binding offset in decipoints as (horizontal, vertical), before any turn.
void BindingShift(const DeviceRecord* device, LONG& h, LONG& v) {
  h = v = 0;
  const PrivateSettings& priv = device->settings.priv;
  if ((device->settings.dm.dmFields & DM_DUPLEX) == 0 || (priv.bindingOptions & BINDING_OFFSET_ENABLED) == 0 ||
      (priv.duplexFlags & DUPLEX_FLAG_REQUESTED) == 0 || ProcessorDuplexes(device)) {
    return;
  }
  // 254 tenths of a millimetre are 720 decipoints, so an offset of 100 becomes 283.
  const LONG b = MulDiv(priv.bindingOffset, 720, 254);
  const bool rotated = device->rotateBands != 0;
  switch (priv.duplexFlags & 0xFF) {
    case 0:
      h = b;
      break;
    case 1:
      h = -b;
      break;
    case 2:
      v = b;
      break;
    case 3:
      v = -b;
      break;
    // Codes 4 and 5 follow the band direction, while 0 to 3 name a fixed axis and sign.
    case 4:
      (rotated ? h : v) = b;
      break;
    case 5:
      (rotated ? h : v) = -b;
      break;
    default:
      break;
  }
}

}  // namespace

bool IsBackSide(const DeviceRecord* device, DWORD pagesBefore) {
  const PrivateSettings& priv = device->settings.priv;
  constexpr WORD PRINTER_DUPLEX = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;
  if (!(LongEdge(device) || ShortEdge(device)) || (priv.duplexFlags & PRINTER_DUPLEX) != PRINTER_DUPLEX ||
      ProcessorDuplexes(device)) {
    return false;
  }
  // A first sheet from its own source is printed alone, which moves the back sides by one page.
  if (priv.separateFirstSource != 0 && (priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET) == 0) {
    // Page one has a sheet to itself, so 2, 4, 6 pages before mean a back side; the lower bound
    // keeps out the first page, where the count is 0.
    return pagesBefore >= 2 && pagesBefore % 2 == 0;
  }
  return pagesBefore % 2 == 1;
}

bool SetPageRegistration(DeviceRecord* device) {
  const PaperGeometry& paper = device->paperGeometry;
  const LONG x0 = MulDiv(ModelUnitsToMicrometres(paper.rasterOffsetX) / 200, 720, 254);
  const LONG y0 = MulDiv(ModelUnitsToMicrometres(paper.rasterOffsetY) / 100, 720, 254);
  const bool oneTurn = OneTurn(device);
  const bool rotated = device->rotateBands != 0;
  LONG left = oneTurn ? -x0 : x0;
  // Top stays 0 when the bands are rotated and the page has one turn, or when neither holds.
  LONG top = rotated != oneTurn ? -y0 : 0;
  if (IsBackSide(device, device->pageCount)) {
    if (LongEdge(device)) left = -left;
    if (ShortEdge(device)) top = -top;
  }
  LONG h;
  LONG v;
  BindingShift(device, h, v);
  if (oneTurn) {
    h = -h;
    v = -v;
  }
  const bool turned = (device->settings.priv.pageFlags & PAGE_FLAG_TURN) != 0;
  // With PAGE_FLAG_TURN alone this undoes one of the two negations above: on unrotated bands a v
  // of 283 became -283 and is added as 283, while h stays reversed.
  top += turned && !rotated ? -v : v;
  left += turned && rotated ? -h : h;
  // A failed left command returns false before the top one is written.
  return WriteNumberCommand(device, LAYOUT, left, 'U') && WriteNumberCommand(device, LAYOUT, top, 'Z');
}
