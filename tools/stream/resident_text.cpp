/*
 * Draws single characters of a resident font with FreeType onto a 1-bit sheet and reports how far
 * the cursor moves. A selection is resolved to a table row, then to a file path, then to a
 * FreeType face that stays open in a cache shared by later calls. The em size comes from the point
 * size or, for fixed spacing, from the pitch; the glyph is then rendered to a monochrome bitmap
 * and copied dot by dot. The active character map and size live in the cached face, so each draw
 * sets them again.
 */
#include "stream/resident_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "stream/resident_faces.h"

namespace {

// Unicode of the Windows Latin set's codes 0x80 ... 0x9F (0: none).
constexpr std::uint16_t LATIN_HIGH[32] = {
    0, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0, 0x0178};

// Characters larger than this are not drawn (their advance still counts).
constexpr double MOST_EM_DOTS = 4000;

// Returns 0, FreeType's index for a missing glyph, when nothing matches. It changes the face's
// active character map as a side effect.
FT_UInt GlyphOf(FT_Face face, std::uint8_t code, char symbolSet) {
  if (symbolSet == 'U') {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    const unsigned character = code >= 0x80 && code < 0xA0 ? LATIN_HIGH[code - 0x80] : code;
    return character == 0 ? 0 : FT_Get_Char_Index(face, character);
  }
  // The symbol and dingbat sets: the face's own encoding.
  for (int i = 0; i < face->num_charmaps; ++i) {
    // Unicode maps are passed over because a symbol font's raw codes are not Unicode values; the
    // first other map that knows the code wins.
    if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE) continue;
    FT_Set_Charmap(face, face->charmaps[i]);
    if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
  }
  return 0;
}

}  // namespace

struct ResidentText::Library {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;  // by file; none when it cannot be read
  // Faces go before the library that owns them, since FT_Done_FreeType releases its remaining
  // faces and would leave these pointers dangling.
  ~Library() {
    for (auto& [path, face] : faces) {
      if (face != nullptr) FT_Done_Face(face);
    }
    if (library != nullptr) FT_Done_FreeType(library);
  }
  FT_Face FaceOf(const std::string& path) {
    auto found = faces.find(path);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    // A failed open is cached as null too, so a missing file is tried once and not again for each
    // character.
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    faces.emplace(path, face);
    return face;
  }
};

ResidentText::ResidentText() : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->library) != 0) library_->library = nullptr;
}

// Defined here because unique_ptr needs the complete Library type to delete it, and the header
// only declares it.
ResidentText::~ResidentText() = default;

std::optional<double> ResidentText::Draw(Sheet& sheet, const ResidentSelection& selection, std::uint8_t code,
                                         SheetPoint origin, int dpi, bool white, std::string& error) {
  const ResidentFace* resident = FindResidentFace(selection.typeface, selection.style, selection.weight);
  if (resident == nullptr) {
    error = "no resident font of typeface " + std::to_string(selection.typeface);
    return std::nullopt;
  }
  const std::string path = ResidentFacePath(*resident);
  FT_Face face = library_->FaceOf(path);
  if (face == nullptr) {
    error = "the face standing in for " + std::string(resident->printerName) + " cannot be read: " + path;
    return std::nullopt;
  }
  // A face without scalable outlines can report 0 units, which would make the em computed below 0.
  const double units = face->units_per_EM != 0 ? face->units_per_EM : 1000;
  const FT_UInt glyph = GlyphOf(face, code, selection.symbolSet);
  // A fixed-pitch face is as large as its pitch makes it; its characters
  // advance by the pitch.
  double em = selection.points * dpi / 72.0;
  const bool fixed = selection.spacing == 0 && selection.pitch > 0;
  if (fixed) {
    FT_Fixed advance = 0;
    const FT_UInt zero = GlyphOf(face, '0', 'U');
    if (zero != 0 && FT_Load_Glyph(face, zero, FT_LOAD_NO_SCALE) == 0) advance = face->glyph->advance.x;
    // Scales the em so that the digit zero is one pitch wide. At 600 dpi, pitch 10, 1000 units and
    // a zero 600 units wide, em = 60 * 1000 / 600 = 100 dots.
    if (advance > 0) em = dpi / selection.pitch * units / static_cast<double>(advance);
  }
  // Non-finite sizes are replaced first because std::clamp passes NaN through.
  em = std::clamp(std::isfinite(em) ? em : 0.0, 1.0, MOST_EM_DOTS);
  // FreeType takes sizes in 1/64 point; at 72 dpi a point is one pixel, so em is given directly in
  // dots.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72) != 0 ||
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    error = "character " + std::to_string(code) + " of " + resident->printerName + " cannot be loaded";
    return std::nullopt;
  }
  FT_GlyphSlot slot = face->glyph;
  // linearHoriAdvance is 16.16 fixed point, hence the division by 65536.
  const double advance = fixed ? dpi / selection.pitch : static_cast<double>(slot->linearHoriAdvance) / 65536.0;
  // A missing or undrawable glyph still returns its advance, so the following text keeps its
  // place.
  if (glyph == 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    return advance;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  // bitmap_left and bitmap_top run from the origin to the bitmap's top-left corner; top counts
  // upward while sheet rows count downward, so it is subtracted.
  const auto x0 = static_cast<std::int64_t>(std::llround(origin.x)) + slot->bitmap_left;
  const auto y0 = static_cast<std::int64_t>(std::llround(origin.y)) - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const std::uint8_t* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      // Dots are packed from the high bit down: column 10 is bit 5 of byte 1.
      if (!((bits[column / 8] >> (7 - column % 8)) & 1)) continue;
      if (white) {
        sheet.Clear(x0 + column, y0 + row);
      } else {
        sheet.Set(x0 + column, y0 + row);
      }
    }
  }
  return advance;
}
