// Soft font downloads: records of [kind][length, 2 bytes][body]. Kind 0 is a
// font header for font (body's first byte), 1 a character (font, code, then
// its data), 2 a deletion, anything else draws the codes of its body with
// every font, at a size and resolution taken from the body.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "stream/soft_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SoftFontStore store;
  StreamDiagnostics diagnostics;
  auto sheet = MakeSheet(256, 256);
  if (!sheet) std::abort();
  std::size_t at = 0;
  while (size - at >= 3) {
    const std::uint8_t kind = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1] << 8 | data[at + 2], size - at - 3);
    const std::span<const std::uint8_t> body(data + at + 3, length);
    const std::size_t offset = at + 3;
    at += 3 + length;
    if (body.empty()) continue;
    const std::uint32_t font = body[0] % 4;
    if (kind == 0) {
      store.DefineFont(font, body.subspan(1), offset, diagnostics);
    } else if (kind == 1 && body.size() >= 2) {
      store.DefineCharacter(font, body[1], body.subspan(2), offset, diagnostics);
    } else if (kind == 2) {
      store.DeleteFont(font);
    } else {
      for (std::uint8_t code : body.subspan(1))
        for (std::uint32_t id = 0; id < 4; ++id) {
          store.DrawCharacter(*sheet, id, code, {64, 192}, 150 + 150 * (body[0] % 4),
                              body[0] * 2.0, offset, diagnostics);
          const SoftFontSummary* summary = store.Font(id);
          if (summary != nullptr && summary->id != id) std::abort();
          store.Characters(id);
        }
    }
  }
  for (const StreamDiagnostic& d : diagnostics)
    if (d.offset > size || d.message.empty()) std::abort();
  return 0;
}
