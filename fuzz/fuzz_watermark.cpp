// The watermark store's readers: the first byte chooses what the rest is.
// Even: a user's watermark file, every listed watermark read, the printer's
// choice and custom pages read, and one watermark written back and read.
// Odd: a picture file for the BMP decoder, whose result must hold the
// pixels its header promises.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_workspace.h"
#include "services/watermark_picture.h"
#include "services/watermark_store.h"

namespace {

void WriteFile(const std::u16string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(std::string(file.begin(), file.end()), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Store(const std::uint8_t* data, std::size_t size) {
  static const std::u16string folder = FuzzWorkspace().u16string();
  static const std::u16string user = folder + u"/user.ini";
  WriteFile(user, data, size);
  const WatermarkStore store(user, folder + u"/shared.ini", folder);
  const std::vector<std::u16string> names = store.Names();
  for (const std::u16string& name : names) {
    const std::optional<Watermark> w = store.Read(name);
    if (!w) continue;
    // Whatever the file says, what is read is within its ranges.
    if (w->size < WATERMARK_SIZE_MIN || w->size > WATERMARK_SIZE_MAX || w->scale < WATERMARK_SCALE_MIN ||
        w->scale > WATERMARK_SCALE_MAX || w->angle < 0 || w->angle >= 3600 || w->x < -WATERMARK_OFFSET_MAX ||
        w->x > WATERMARK_OFFSET_MAX || w->style > 3 || (!w->privateCopy.empty() && !store.OwnsCopy(w->privateCopy))) {
      __builtin_trap();
    }
  }
  const LONG current = store.Current(u"Printer");
  if (current < 0 || (current > 0 && static_cast<std::size_t>(current) >= names.size())) __builtin_trap();
  for (const CustomPage& page : store.CustomPages(u"Printer")) {
    if (page.index >= static_cast<LONG>(names.size())) __builtin_trap();
  }
  Watermark text;
  text.text = u"FUZZ";
  const LONG index = store.Write(u"Fuzz", text, false);
  if (index != WATERMARK_NONE && (!store.Read(u"Fuzz") || store.Read(u"Fuzz")->text != u"FUZZ")) __builtin_trap();
}

void Picture(const std::uint8_t* data, std::size_t size) {
  const std::optional<WatermarkPicture> picture = DecodeWatermarkPicture(data, size);
  if (!picture) return;
  const std::size_t stride = (static_cast<std::size_t>(picture->Width()) * picture->Header().biBitCount + 31) / 32 * 4;
  if (picture->dib.size() != picture->bitsOffset + stride * static_cast<std::size_t>(picture->Height())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    Store(data + 1, size - 1);
  } else {
    Picture(data + 1, size - 1);
  }
  return 0;
}
