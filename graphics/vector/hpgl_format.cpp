// The HP-GL/2 formatter of the writer: lengths in device pixels become
// millimetres, pen widths and plotter units at the device's resolution.
#include "vector/hpgl_format.h"

#include <algorithm>
#include <cmath>

namespace {

// Collects the formatted bytes and hands them to the writer as HP-GL/2 in
// pieces, so that a long format costs few writes.
class HpglSink {
 public:
  explicit HpglSink(DeviceRecord* device) : device_(device) {}

  void Put(char c) {
    if (count_ == sizeof pending_) Flush();
    pending_[count_++] = c;
  }
  void Put(std::string_view text) {
    for (char c : text) Put(c);
  }
  // Whether every byte was taken.
  bool Flush() {
    if (count_ != 0 && !WriteHpgl(device_, pending_, count_)) failed_ = true;
    count_ = 0;
    return !failed_;
  }

 private:
  DeviceRecord* device_;
  char pending_[256];
  DWORD count_ = 0;
  bool failed_ = false;
};

// A signed decimal integer.
void PutDecimal(HpglSink& out, LONGLONG value) {
  char text[DECIMAL_MAX];
  out.Put(std::string_view(text, static_cast<std::size_t>(AppendDecimal(text, value) - text)));
}

// v / 10000 with exactly four decimals; an integer part of 0 is left out
// (0.25 is ".2500").
void PutFourDecimals(HpglSink& out, LONGLONG value) {
  if (value < 0) out.Put('-');
  const ULONGLONG magnitude = value < 0 ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
  if (magnitude >= 10000) PutDecimal(out, static_cast<LONGLONG>(magnitude / 10000));
  const auto fraction = static_cast<DWORD>(magnitude % 10000);
  out.Put('.');
  for (DWORD unit = 1000; unit != 0; unit /= 10) out.Put(static_cast<char>('0' + fraction / unit % 10));
}

// trunc(plotScale × 1000), kept within a range whose products stay exact.
LONGLONG PlotScaleThousandths(FLOATL plotScale) {
  constexpr double LIMIT = 1e6;
  const double thousandths = std::trunc(static_cast<double>(plotScale) * 1000.0);
  return std::isnan(thousandths) ? 0 : static_cast<LONGLONG>(std::clamp(thousandths, -LIMIT, LIMIT));
}

// The three length conversions of a length `a` in pixels at `dpi`. The
// products are 64-bit: at printer resolutions a page's length times the
// factors passes 32 bits.
void PutLength(HpglSink& out, char conversion, LONG a, LONG dpi, FLOATL plotScale) {
  const LONGLONG pixels = a;
  switch (conversion) {
    case 'm':
      PutFourDecimals(out, pixels * PlotScaleThousandths(plotScale) * 254 / dpi);
      break;
    case 'w':
      PutFourDecimals(out, pixels * 2286000 / dpi + 85000);
      break;
    default:  // 'n'
      PutDecimal(out, pixels * 1016 / dpi);
      break;
  }
}

}  // namespace

// Walks the format; a conversion whose argument is missing or of the other
// kind writes nothing.
bool WriteHpglFormattedArgs(DeviceRecord* device, const char* format, std::span<const FormatArg> args) {
  if (device == nullptr || format == nullptr) return false;
  HpglSink out(device);
  const LONG dpi = device->settings.dm.dmPrintQuality;
  std::size_t next = 0;
  const auto number = [&](LONG& value) {
    if (next >= args.size()) return false;
    const FormatArg& arg = args[next++];
    value = static_cast<LONG>(arg.number);
    return !arg.isText;
  };
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == 'l' && p[1] == 'd') ++p;
    LONG value = 0;
    if (*p == '%') {
      out.Put('%');
    } else if (*p == 'c') {
      if (number(value)) out.Put(static_cast<char>(value));
    } else if (*p == 'd') {
      if (number(value)) PutDecimal(out, value);
    } else if (*p == 's') {
      if (next < args.size()) {
        const FormatArg& arg = args[next++];
        if (arg.isText) out.Put(arg.text);
      }
    } else if (*p == 'm' || *p == 'n' || *p == 'w') {
      if (number(value) && dpi > 0) PutLength(out, *p, value, dpi, device->plotScale);
    } else {
      break;
    }
  }
  return out.Flush();
}
