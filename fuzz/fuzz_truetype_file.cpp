// The font file reader and the soft-font data made from what it reads: the
// table directory, the global tables, every glyph through 'loca' and 'glyf'
// with its components, the character map, the names and the format 15
// header and class 15 characters.
#include <cstdint>
#include <cstdlib>

#include "text/soft_font_format.h"
#include "text/truetype_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<TrueTypeFile> font = ReadTrueTypeFile(FontBytes(data, size));
  if (!font) return 0;
  const std::optional<SoftFontData> header = OutlineFontHeader(*font, {1200, 700, FontName(*font, 3)});
  if (header && header->size() > MOST_COMMAND_DATA) std::abort();
  // At most the first 512 glyphs: the reader's time stays bounded by the input.
  for (std::uint32_t g = 0; g < font->glyphCount && g < 512; ++g) {
    const std::optional<FontBytes> glyph = GlyphBytes(*font, g);
    if (!glyph) continue;
    if (glyph->data() < data || glyph->data() + glyph->size() > data + size) std::abort();
    (void)ComponentsOf(*glyph);
    (void)OutlineCharacter(static_cast<std::uint16_t>(g), *glyph);
    (void)AdvanceWidth(*font, g);
  }
  for (std::uint16_t c : {0x20, 0x41, 0xE9, 0x20AC, 0xFFFF}) (void)GlyphOfCharacter(*font, c);
  return 0;
}
