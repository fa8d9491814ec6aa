// Selecting a resident font: the model's selection command with the height
// (proportional faces) or the pitch (fixed-pitch faces) of the text filled
// in, written only when the stream's font changes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/output.h"
#include "pxwin/kernel.h"
#include "text/device_fonts.h"
#include "text/download.h"
#include "text/text_output.h"

std::string Hundredths(LONG value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld.%02ld", static_cast<long>(value / 100), static_cast<long>(value % 100));
  return text;
}

namespace {

bool IsCurrent(const DeviceRecord* device, FONTOBJ* font, const TextRun& run) {
  if (run.white) {
    const CaptureBuffer* capture = device->captureBuffer;
    return capture->counters[0] == font->iUniq && capture->counters[1] == DWORD{run.substituted};
  }
  return device->textFontUniq == font->iUniq && device->textFontSubstituted == BYTE{run.substituted};
}

void MakeCurrent(DeviceRecord* device, FONTOBJ* font, const TextRun& run) {
  if (run.white) {
    device->captureBuffer->counters[0] = font->iUniq;
    device->captureBuffer->counters[1] = run.substituted;
  } else {
    device->textFontUniq = font->iUniq;
    device->textFontSubstituted = run.substituted;
  }
}

}  // namespace

LONG QuarterPointSize(const DeviceRecord* device, FONTOBJ* font) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  const LONG resolution = device->settings.dm.dmPrintQuality;
  POINTL v;
  if (ifi == nullptr || resolution <= 0 || !NotionalToDevice(font, 0, ifi->fwdUnitsPerEm, v)) return 0;
  const LONG length = VectorLength(v);  // 28.4
  if (length > 0x7FFFFFF) return 0;
  const LONG points = MulDiv(length << 4, 72, resolution);  // 24.8
  const LONG hundredths = (points >> 8) * 100 + MulDiv(points & 0xFF, 100, 256);
  const LONG rest = hundredths % 25;
  return hundredths - rest + (rest > 12 ? 25 : 0);
}

bool WriteResidentFontSelect(DeviceRecord* device, const TextRun& run) {
  const FontRecord* model = ModelFontAt(device, run.face);
  const BYTE* resource = LoadResidentFont(device, run.face);
  if (model == nullptr || resource == nullptr || model->valueText == nullptr) return false;
  std::string text = model->valueText;
  const size_t mark = text.find('#');
  if (mark != std::string::npos) {
    const bool height = mark + 1 < text.size() && text[mark + 1] == 'H';
    // The slot's own digits stay when the value cannot be had; a slot cut
    // short by the end of the text takes what there is.
    const size_t slot = std::min<size_t>(height ? 7 : 6, text.size() - mark);
    std::string value;
    if (height) {
      if (device->quarterPointSize > 0) value = Hundredths(device->quarterPointSize);
    } else {
      // Characters an inch: the inch over the average width at the text's
      // em, whichever font the text was laid out in.
      const IFIMETRICS& ifi = *MetricsOf(resource);
      const LONGLONG width = LONGLONG{ifi.fwdAveCharWidth} * device->quarterPointSize;
      if (width > 0) value = Hundredths(static_cast<LONG>(std::min<LONGLONG>(720000LL * ifi.fwdUnitsPerEm / width, 99999)));
    }
    if (value.empty()) value = text.substr(mark + (height ? 2 : 1), slot - (height ? 2 : 1));
    text.replace(mark, slot, value);
  }
  // The model writes its commands without their escape characters: one starts
  // the text and follows each command's upper-case terminator. Only printable
  // characters are sent.
  std::string command;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c < 0x21 || c > 0x7E) continue;
    if (command.empty() || (command.back() >= 'A' && command.back() <= 'Z')) command.push_back('\x1B');
    command.push_back(c);
  }
  return WriteBytes(device, command.data(), static_cast<DWORD>(command.size()));
}

bool SelectTextFont(DeviceRecord* device, FONTOBJ* font, const TextRun& run) {
  device->quarterPointSize = QuarterPointSize(device, font);
  if (IsCurrent(device, font, run)) return true;
  BitSetAdd(device->fontsSent, run.face - 1);
  BitSetAdd(device->fontsWorking, run.face - 1);
  if (!WriteResidentFontSelect(device, run)) return false;
  MakeCurrent(device, font, run);
  // The soft font in force is no longer.
  if (run.white) {
    device->captureBuffer->counters[2] = 0;
  } else {
    ForgetDownloadedSelection(device);
  }
  return true;
}

void ForgetTextState(DeviceRecord* device) {
  device->textFontUniq = 0;
  device->textFontSubstituted = 0;
  device->curX = device->curY = POSITION_UNKNOWN;
  ForgetDownloadedSelection(device);
}
