// The sections of a resource source that build one binary resource from
// several statements: dialogs, menus and pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "source.h"

namespace resgen {

class Section {
 public:
  virtual ~Section() = default;
  // One "KEY = VALUE" statement (VALUE empty for a bare word).
  virtual void Statement(const std::string& key, const std::string& value, const Where& where) = 0;
  // The resources the section makes, once its last statement is read.
  virtual void Finish(const Where& where, Output& out) = 0;
};

// [dialog ID]: a DLGTEMPLATEEX.
std::unique_ptr<Section> DialogSection(unsigned id, Output& out);
// [menu ID] or [menu "NAME"]: a MENUTEMPLATE.
std::unique_ptr<Section> MenuSection(unsigned id, const std::u16string& name, Output& out);
// [bitmap ID] or [bitmap "NAME"] drawn in the source: a packed DIB.
std::unique_ptr<Section> BitmapSection(unsigned id, const std::u16string& name);
// [cursor ID]: the cursor image and its one-entry cursor directory.
std::unique_ptr<Section> CursorSection(unsigned id);

// The packed DIB (BITMAPINFOHEADER, colour table, bottom-up rows) of a
// picture given as 0xRRGGBB pixels, top row first: 8 bits a pixel with the
// colours used, in ascending order, when there are at most 256 of them, else
// 24 bits a pixel.
std::vector<std::uint8_t> PackedDib(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);
// The packed DIB of a PNG file; pixels more than half transparent become
// magenta (0xFF00FF), the colour the pages draw as transparent.
std::vector<std::uint8_t> PngDib(const std::filesystem::path& file, const Where& where);

}  // namespace resgen
