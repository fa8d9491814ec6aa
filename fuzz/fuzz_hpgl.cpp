// HP-GL/2 blocks through the reader and the plotter: the first bytes choose
// the picture frame and where the block is split in two (leaving and
// re-entering HP-GL/2 within a page), the rest is the block itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "stream/hpgl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  auto sheet = MakeSheet(320, 240);
  if (!sheet) std::abort();
  const double dpi = 75.0 * (1 + data[0] % 8);
  HpglFrame frame{{static_cast<double>(data[1] % 64) - 16, static_cast<double>(data[2] % 64) - 16},
                  static_cast<double>(100 + data[1]),
                  static_cast<double>(80 + data[2]),
                  dpi / 1016.0};
  const std::span<const std::uint8_t> bytes(data + 4, size - 4);
  const std::size_t split = bytes.empty() ? 0 : data[3] % (bytes.size() + 1);
  StreamDiagnostics diagnostics;
  HpglPlotter plotter(*sheet, frame);
  plotter.Run(ReadHpgl(bytes.first(split), 4, diagnostics), diagnostics);
  frame.anchor.x += 1;
  plotter.SetFrame(frame);
  plotter.Run(ReadHpgl(bytes.subspan(split), 4 + split, diagnostics), diagnostics);
  const SheetPoint pen = plotter.Pen();
  if (std::isnan(pen.x) || std::isnan(pen.y)) std::abort();
  for (const StreamDiagnostic& d : diagnostics)
    if (d.offset > size || d.message.empty()) std::abort();
  return 0;
}
