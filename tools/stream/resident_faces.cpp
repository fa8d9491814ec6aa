/*
 * Maps a PCL font selection to a font file on the host through one constant table, whose rows tie
 * a printer font name, typeface number, style and weight to a folder and a file. A lookup keeps
 * only the rows of the requested typeface, scores them by style and weight, and hands back a
 * pointer into the table; the path builder then joins that row's folder and file to a root
 * directory. Several rows may share one file, and several may share one typeface, style and
 * weight, so row order settles ties. The table never changes, so returned pointers stay valid for
 * the life of the program.
 */
#include "stream/resident_faces.h"

#include <cstdlib>
#include <iterator>

namespace {

// These folders are relative to the font root and must keep their trailing slash, because
// ResidentFacePath appends the file name directly after them.
constexpr const char* LIB = "truetype/liberation/";
constexpr const char* DJV = "truetype/dejavu/";
constexpr const char* URW = "opentype/urw-base35/";

// Where a design has no public counterpart, the nearest public design stands
// in (docs/printer-fonts.md lists them).
constexpr ResidentFace ENTRIES[] = {
    {"PC-Brussels", 24607, 0, 0, URW, "URWBookman-Light.otf"},
    {"PC-Brussels-Bold", 24607, 0, 3, URW, "URWBookman-Demi.otf"},
    {"PC-Brussels-Italic", 24607, 1, 0, URW, "URWBookman-LightItalic.otf"},
    {"PC-Brussels-BoldItalic", 24607, 1, 3, URW, "URWBookman-DemiItalic.otf"},
    {"PC-Tennessee", 4101, 0, 0, URW, "NimbusRoman-Regular.otf"},
    {"PC-Tennessee-Bold", 4101, 0, 3, URW, "NimbusRoman-Bold.otf"},
    {"PC-Tennessee-Italic", 4101, 1, 0, URW, "NimbusRoman-Italic.otf"},
    {"PC-Tennessee-BoldItalic", 4101, 1, 3, URW, "NimbusRoman-BoldItalic.otf"},
    {"Utah", 4148, 0, 0, URW, "NimbusSans-Regular.otf"},
    {"Utah-Bold", 4148, 0, 3, URW, "NimbusSans-Bold.otf"},
    {"Utah-Italic", 4148, 1, 0, URW, "NimbusSans-Italic.otf"},
    {"Utah-BoldItalic", 4148, 1, 3, URW, "NimbusSans-BoldItalic.otf"},
    {"Brougham", 4099, 0, 0, URW, "NimbusMonoPS-Regular.otf"},
    {"Brougham-Bold", 4099, 0, 3, URW, "NimbusMonoPS-Bold.otf"},
    {"Brougham-Italic", 4099, 1, 0, URW, "NimbusMonoPS-Italic.otf"},
    {"Brougham-BoldItalic", 4099, 1, 3, URW, "NimbusMonoPS-BoldItalic.otf"},
    {"Atlanta", 24623, 0, 0, URW, "URWGothic-Book.otf"},
    {"Atlanta-Bold", 24623, 0, 3, URW, "URWGothic-Demi.otf"},
    {"Atlanta-Italic", 24623, 1, 0, URW, "URWGothic-BookOblique.otf"},
    {"Atlanta-BoldItalic", 24623, 1, 3, URW, "URWGothic-DemiOblique.otf"},
    {"Calgary", 45099, 1, 0, URW, "Z003-MediumItalic.otf"},
    {"Copenhagen", 24703, 0, 0, URW, "C059-Roman.otf"},
    {"Copenhagen-Bold", 24703, 0, 3, URW, "C059-Bold.otf"},
    {"Copenhagen-Italic", 24703, 1, 0, URW, "C059-Italic.otf"},
    {"Copenhagen-BoldItalic", 24703, 1, 3, URW, "C059-BdIta.otf"},
    {"Portugal", 24591, 0, 0, URW, "P052-Roman.otf"},
    {"Portugal-Bold", 24591, 0, 3, URW, "P052-Bold.otf"},
    {"Portugal-Italic", 24591, 1, 0, URW, "P052-Italic.otf"},
    {"Portugal-BoldItalic", 24591, 1, 3, URW, "P052-BoldItalic.otf"},
    {"Alaska", 4362, 0, 1, DJV, "DejaVuSerif.ttf"},
    {"Alaska-Extrabold", 4362, 0, 4, DJV, "DejaVuSerif-Bold.ttf"},
    {"Antique-Oakland", 4168, 0, 0, DJV, "DejaVuSans.ttf"},
    {"Antique-Oakland-Bold", 4168, 0, 3, DJV, "DejaVuSans-Bold.ttf"},
    {"Antique-Oakland-italic", 4168, 1, 0, DJV, "DejaVuSans-Oblique.ttf"},
    {"Cleveland-Condensed", 4140, 4, 3, DJV, "DejaVuSerifCondensed-Bold.ttf"},
    {"Connecticut", 4116, 1, 0, URW, "Z003-MediumItalic.otf"},
    {"Guatemala", 4197, 0, 0, URW, "P052-Roman.otf"},
    {"Guatemala-Bold", 4197, 0, 3, URW, "P052-Bold.otf"},
    {"Guatemala-Italic", 4197, 1, 0, URW, "P052-Italic.otf"},
    {"Guatemala-BoldItalic", 4197, 1, 3, URW, "P052-BoldItalic.otf"},
    {"Letter-Gothic", 4102, 0, 0, DJV, "DejaVuSansMono.ttf"},
    {"Letter-Gothic-Bold", 4102, 0, 3, DJV, "DejaVuSansMono-Bold.ttf"},
    {"Letter-Gothic-Italic", 4102, 1, 0, DJV, "DejaVuSansMono-Oblique.ttf"},
    {"Maryland", 4297, 0, 0, URW, "Z003-MediumItalic.otf"},
    {"Oklahoma", 4113, 0, 0, DJV, "DejaVuSans.ttf"},
    {"Oklahoma-Bold", 4113, 0, 3, DJV, "DejaVuSans-Bold.ttf"},
    {"Oklahoma-Italic", 4113, 1, 0, DJV, "DejaVuSans-Oblique.ttf"},
    {"Oklahoma-BoldItalic", 4113, 1, 3, DJV, "DejaVuSans-BoldOblique.ttf"},
    {"Utah-Condensed", 4148, 4, 0, URW, "NimbusSansNarrow-Regular.otf"},
    {"Utah-Condensed-Bold", 4148, 4, 3, URW, "NimbusSansNarrow-Bold.otf"},
    {"Utah-Condensed-Italic", 4148, 5, 0, URW, "NimbusSansNarrow-Oblique.otf"},
    {"Utah-Condensed-BoldItalic", 4148, 5, 3, URW, "NimbusSansNarrow-BoldOblique.otf"},
    {"Arial", 16602, 0, 0, LIB, "LiberationSans-Regular.ttf"},
    {"Arial-Bold", 16602, 0, 3, LIB, "LiberationSans-Bold.ttf"},
    {"Arial-Italic", 16602, 1, 0, LIB, "LiberationSans-Italic.ttf"},
    {"Arial-BoldItalic", 16602, 1, 3, LIB, "LiberationSans-BoldItalic.ttf"},
    {"Times-New-Roman", 16901, 0, 0, LIB, "LiberationSerif-Regular.ttf"},
    {"Times-New-Roman-Bold", 16901, 0, 3, LIB, "LiberationSerif-Bold.ttf"},
    {"Times-New-Roman-Italic", 16901, 1, 0, LIB, "LiberationSerif-Italic.ttf"},
    {"Times-New-Roman-BoldItalic", 16901, 1, 3, LIB, "LiberationSerif-BoldItalic.ttf"},
    {"Symbol", 16686, 0, 0, URW, "StandardSymbolsPS.otf"},
    {"Wingdings", 31402, 0, 0, URW, "D050000L.otf"},
    {"OCR-A", 104, 0, 0, DJV, "DejaVuSansMono.ttf"},
    {"OCR-B", 110, 0, 0, DJV, "DejaVuSansMono.ttf"},
    {"Bermuda-Script", 8392, 1, 0, URW, "Z003-MediumItalic.otf"},
    {"Germany", 8393, 0, 3, DJV, "DejaVuSerif-Bold.ttf"},
    {"San-Diego", 8394, 0, 0, URW, "URWGothic-Book.otf"},
    {"US-Roman", 8395, 0, 0, URW, "NimbusRoman-Regular.otf"},
    {"Letter-Goth16.6", 4102, 0, 0, DJV, "DejaVuSansMono.ttf"},
    {"Letter-Goth16.6-Italic", 4102, 1, 0, DJV, "DejaVuSansMono-Oblique.ttf"},
    {"Letter-Goth16.6-Bold", 4102, 0, 3, DJV, "DejaVuSansMono-Bold.ttf"},
    {"Letter-Goth16.6-BoldItalic", 4102, 1, 3, DJV, "DejaVuSansMono-BoldOblique.ttf"},
    {"Brougham10", 4099, 0, 0, URW, "NimbusMonoPS-Regular.otf"},
    {"Brougham10-Bold", 4099, 0, 3, URW, "NimbusMonoPS-Bold.otf"},
    {"Brougham10-Italic", 4099, 1, 0, URW, "NimbusMonoPS-Italic.otf"},
    {"Brougham10-BoldItalic", 4099, 1, 3, URW, "NimbusMonoPS-BoldItalic.otf"},
    {"Brougham12", 4099, 0, 0, URW, "NimbusMonoPS-Regular.otf"},
    {"Brougham12-Bold", 4099, 0, 3, URW, "NimbusMonoPS-Bold.otf"},
    {"Brougham12-Italic", 4099, 1, 0, URW, "NimbusMonoPS-Italic.otf"},
    {"Brougham12-BoldItalic", 4099, 1, 3, URW, "NimbusMonoPS-BoldItalic.otf"},
};

}  // namespace

// Hands out the table itself, not a copy, and sets `count` to its length, so callers must stay
// below `count` and need not free anything.
const ResidentFace* ResidentFaces(std::size_t& count) {
  count = std::size(ENTRIES);
  return ENTRIES;
}

// Scores the rows of one typeface and keeps the best. Typeface 4168 asked for in italic bold
// (style 1, weight 3) has no exact row: the italic row gets 40 + 20 + 0 - 3 = 57 and the bold row
// 0 + 20 + 10 - 0 = 30, so the slant is kept and the boldness given up.
const ResidentFace* FindResidentFace(std::uint16_t typeface, int style, int weight) {
  const ResidentFace* best = nullptr;
  int bestScore = 0;
  std::size_t count = 0;
  const ResidentFace* faces = ResidentFaces(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ResidentFace& face = faces[i];
    // The typeface is a hard filter, so a poor match within it still beats a perfect style in
    // another. The table's weights run from 0 to 4, so the distance term can separate two rows by
    // 4 at most and never outweighs the 10 points for being on the same side of bold.
    if (face.typeface != typeface) continue;
    // Italic and condensed must match before the weight counts.
    const int score = ((face.style & 1) == (style & 1) ? 40 : 0) + ((face.style & 4) == (style & 4) ? 20 : 0) +
                      ((face.weight >= 3) == (weight >= 3) ? 10 : 0) - std::abs(face.weight - weight);
    // The null test lets the first row of the typeface in even with a negative score: 4140 has one
    // row, condensed bold, and asking it for style 1, weight 0 scores -3 but still finds it. The
    // strict comparison keeps the earlier row on a tie, so 4099 upright medium gives "Brougham",
    // not "Brougham10" or "Brougham12", which score the same 70.
    if (best == nullptr || score > bestScore) {
      best = &face;
      bestScore = score;
    }
  }
  // Still null here when no row has the typeface; callers must test for it.
  return best;
}

// Builds the path from text alone and does not look at the disk, so a missing file only shows when
// the caller opens it.
std::string ResidentFacePath(const ResidentFace& face) {
  const char* root = std::getenv("PXDRV_FONT_DIR");
  // An empty variable counts as unset; otherwise the path would start at the root directory. The
  // null test has to come before the character is read.
  std::string path = root != nullptr && *root != '\0' ? root : "/usr/share/fonts";
  return path + "/" + face.folder + face.file;
}
