#include "job/macros.h"

#include "core/output.h"
#include "job/capture.h"

namespace {

constexpr char MACRO_LIST_NOTICE[] =
    "\r\n\nPlease check whether this Macro ID is certainly on Card List,\r\nwhich will be printed in following page.";
static_assert(sizeof MACRO_LIST_NOTICE - 1 == 106);

}  // namespace

bool WantsMacroList(const PrivateSettings& priv) {
  constexpr BYTE BOTH = MACRO_FLAG_END_PERMANENT | MACRO_FLAG_SAVE;
  return priv.macroListFlag != 0 && (priv.macroFlags & BOTH) == BOTH;
}

bool StartMacroSave(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  WriteFormatted(device, "*** This page has been saved as Macro ID=%u ***", priv.macroId);
  if (WantsMacroList(priv)) WriteText(device, MACRO_LIST_NOTICE);
  return WriteFormatted(device, "\x1B&f%uy0X", priv.macroId) >= 0;
}

bool RunMacro(DeviceRecord* device, bool atPageStart) {
  const PrivateSettings& priv = device->settings.priv;
  // The page being saved is the macro's own definition: a call there would
  // store a macro that calls itself.
  if (priv.macroFlags & MACRO_FLAG_SAVING) return true;
  if (priv.macroFlags & MACRO_FLAG_ONE_PAGE) {
    const DWORD page = atPageStart ? device->pageCount + 1 : device->pageCount;
    if (priv.macroPage != page) return true;
  }
  if (priv.graphicsMode != 0) WriteText(device, "\x1B*r32767S");
  const bool written = WriteFormatted(device, "\x1B&f%uy3X", priv.macroId) >= 0;
  // A 300 dpi-only printer loses its place in the macro: the next position
  // is sent in full.
  if (priv.printerCaps & CAPS_300DPI_ONLY) ResetCapturePositions(device);
  return written;
}
