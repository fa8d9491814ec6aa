// DrvDrawEscape: Encapsulated PostScript placed by its bounding box onto the
// destination parallelogram, for models with a PostScript personality.
#include "core/entry_points.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "base/format.h"
#include "core/device.h"
#include "core/escape_input.h"
#include "core/output.h"
#include "vector/eps_placement.h"
#include "vector/paths.h"

namespace {

// The input: its size, the PostScript level the data need and the three
// corners of the destination (28.4 fixed point), then the data.
struct EpsHeader {
  DWORD size;
  DWORD level;
  POINTL corners[3];
};
constexpr ULONG EPS_DATA_OFFSET = 32;
static_assert(sizeof(EpsHeader) == EPS_DATA_OFFSET);

// Only a model that declares a PostScript level above the one every model
// starts with has a PostScript personality.
constexpr DWORD LEVEL_OF_EVERY_MODEL = 1;

bool LevelSupported(const DeviceRecord* device, DWORD needed) {
  const DWORD level = device->modelData->header.languageLevel;
  return level > LEVEL_OF_EVERY_MODEL && level >= needed;
}

ULONG Refuse(DWORD error) {
  SetLastError(error);
  return 0;
}

// The destination's rectangle in the band, in whole dots (far corners clamped).
RECTL CornerBounds(const POINTL (&corners)[3]) {
  const LONGLONG xs[] = {corners[0].x, corners[1].x, corners[2].x,
                         LONGLONG{corners[1].x} + corners[2].x - corners[0].x};
  const LONGLONG ys[] = {corners[0].y, corners[1].y, corners[2].y,
                         LONGLONG{corners[1].y} + corners[2].y - corners[0].y};
  auto dots = [](LONGLONG fixed) { return static_cast<LONG>(std::clamp<LONGLONG>(fixed >> 4, -0x7FFFFFF, 0x7FFFFFF)); };
  return {dots(*std::min_element(std::begin(xs), std::end(xs))), dots(*std::min_element(std::begin(ys), std::end(ys))),
          dots(*std::max_element(std::begin(xs), std::end(xs))) + 1,
          dots(*std::max_element(std::begin(ys), std::end(ys))) + 1};
}

// The corners on the page: the band's points are offset by the band's origin.
// False when a corner lies beyond what 28.4 fixed point holds.
bool PageCorners(const DeviceRecord* device, const POINTL (&band)[3], POINTL (&page)[3]) {
  for (int i = 0; i < 3; ++i) {
    const LONGLONG x = LONGLONG{band[i].x} + LONGLONG{device->bandOriginX} * 16;
    const LONGLONG y = LONGLONG{band[i].y} + LONGLONG{device->bandOriginY} * 16;
    if (x < LONG_MIN || x > LONG_MAX || y < LONG_MIN || y > LONG_MAX) return false;
    page[i] = {static_cast<LONG>(x), static_cast<LONG>(y)};
  }
  return true;
}

ULONG DrawEncapsulatedPostScript(DeviceRecord* device, CLIPOBJ* clip, ULONG cjIn, const void* pvIn) {
  EpsHeader header{};
  if (!ReadEscapeInput(cjIn, pvIn, header)) return 0;
  if (!LevelSupported(device, header.level)) return Refuse(ERROR_NOT_SUPPORTED);
  const auto* bytes = static_cast<const BYTE*>(pvIn);
  const std::span<const BYTE> data(bytes + EPS_DATA_OFFSET, cjIn - EPS_DATA_OFFSET);
  const std::optional<BoundingBox> box = FindBoundingBox(data);
  if (!box) return Refuse(ERROR_INVALID_PARAMETER);
  POINTL corners[3];
  std::array<LONG, 6> matrix{};
  if (!PageCorners(device, header.corners, corners) || !PlacementMatrix(*box, corners, matrix)) {
    return Refuse(ERROR_INVALID_PARAMETER);
  }
  if (ApplyClip(device, clip, CornerBounds(header.corners)) == ClipPlan::EMPTY) return 1;
  char concat[160];
  const std::size_t length = Format(concat, "[%f %f %f %f %f %f] concat\n", matrix[0], matrix[1], matrix[2], matrix[3],
                                    matrix[4], matrix[5]);
  const std::span<const BYTE> head(reinterpret_cast<const BYTE*>(concat), length);
  if (!WriteThrough(device, {head, data})) return Refuse(ERROR_WRITE_FAULT);
  return 1;
}

}  // namespace

ULONG DrvDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL*, ULONG cjIn, PVOID pvIn) {
  if (iEsc != QUERYESCSUPPORT && iEsc != ENCAPSULATED_POSTSCRIPT) return Refuse(ERROR_NOT_SUPPORTED);
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return 0;
  if (iEsc == QUERYESCSUPPORT) {
    ULONG asked = 0;
    if (!ReadEscapeNumber(cjIn, pvIn, asked)) return 0;
    return asked == QUERYESCSUPPORT || (asked == ENCAPSULATED_POSTSCRIPT && LevelSupported(device, 1)) ? 1 : 0;
  }
  if (device->stateFlags & STATE_WRITE_FAILED) return Refuse(ERROR_WRITE_FAULT);
  return DrawEncapsulatedPostScript(device, pco, cjIn, pvIn);
}
