/*
 * Finds the resident font that can print a TrueType string by translating the font's face name
 * twice. The name is read from the engine's metrics and reduced to printable ASCII, then looked up
 * in a fixed table that gives the printer's name for the font. That name is searched for in the
 * model's linked list of fonts, and its position there, counted from 1, is the result. A failure
 * at any stage gives 0, on which DrvTextOut turns to soft fonts or the engine. Nothing is stored
 * between calls.
 */
#include "text/substitution.h"

#include <cstring>
#include <iterator>

#include "pxwin/engine_draw.h"

namespace {

// Several face names may share one printer font, as Helsinki and Arial do. The left column is
// matched without regard to case, but the right one is compared exactly with the model's names, so
// its spelling matters down to the lower-case "italic" of Antique-Oakland-italic.
constexpr FaceSubstitution FACE_SUBSTITUTIONS[] = {
    {"Albertus", "Alaska"},
    {"Albertus Medium", "Alaska"},
    {"Albertus Extra Bold", "Alaska-Extrabold"},
    {"Antique Olive", "Antique-Oakland"},
    {"Antique Olive Bold", "Antique-Oakland-Bold"},
    {"Antique Olive Italic", "Antique-Oakland-italic"},
    {"CG Times", "PC-Tennessee"},
    {"CG Times Bold", "PC-Tennessee-Bold"},
    {"CG Times Italic", "PC-Tennessee-Italic"},
    {"CG Times Bold Italic", "PC-Tennessee-BoldItalic"},
    {"Clarendon Condensed", "Cleveland-Condensed"},
    {"Courier New", "Brougham"},
    {"Courier New Bold", "Brougham-Bold"},
    {"Courier New Italic", "Brougham-Italic"},
    {"Courier New Bold Italic", "Brougham-BoldItalic"},
    {"Coronet", "Connecticut"},
    {"Garamond Antiqua", "Guatemala"},
    {"Garamond Halbfett", "Guatemala-Bold"},
    {"Garamond Kursiv", "Guatemala-Italic"},
    {"Garamond Kursiv Halbfett", "Guatemala-BoldItalic"},
    {"Garamond", "Guatemala"},
    {"Garamond Bold", "Guatemala-Bold"},
    {"Garamond Italic", "Guatemala-Italic"},
    {"Garamond Bold Italic", "Guatemala-BoldItalic"},
    {"Marigold", "Maryland"},
    {"CG Omega", "Oklahoma"},
    {"CG Omega Bold", "Oklahoma-Bold"},
    {"CG Omega Italic", "Oklahoma-Italic"},
    {"CG Omega Bold Italic", "Oklahoma-BoldItalic"},
    {"Univers Condensed", "Utah-Condensed"},
    {"Univers Condensed Bold", "Utah-Condensed-Bold"},
    {"Univers Condensed Italic", "Utah-Condensed-Italic"},
    {"Univers Condensed Bold Italic", "Utah-Condensed-BoldItalic"},
    {"Univers", "Utah"},
    {"Univers Bold", "Utah-Bold"},
    {"Univers Italic", "Utah-Italic"},
    {"Univers Bold Italic", "Utah-BoldItalic"},
    {"MS Sans Serif", "Utah"},
    {"Bermuda Script", "Bermuda-Script"},
    {"Germany", "Germany"},
    {"San Diego", "San-Diego"},
    {"US Roman", "US-Roman"},
    {"Albertville", "Alaska"},
    {"Albertville Extrabold", "Alaska-Extrabold"},
    {"Alaska", "Alaska"},
    {"Alaska Extrabold", "Alaska-Extrabold"},
    {"Antique Oakland", "Antique-Oakland"},
    {"Antique Oakland Bold", "Antique-Oakland-Bold"},
    {"Antique Oakland Oblique", "Antique-Oakland-italic"},
    {"Helsinki", "Arial"},
    {"Helsinki Bold", "Arial-Bold"},
    {"Helsinki BoldOblique", "Arial-BoldItalic"},
    {"Helsinki Oblique", "Arial-Italic"},
    {"CV Symbol", "Symbol"},
    {"Brussels Light", "PC-Brussels"},
    {"Brussels Demi", "PC-Brussels-Bold"},
    {"Brussels LightItalic", "PC-Brussels-Italic"},
    {"Brussels DemiItalic", "PC-Brussels-BoldItalic"},
    {"Tennessee", "Times-New-Roman"},
    {"Tennessee Bold", "Times-New-Roman-Bold"},
    {"Tennessee Italic", "Times-New-Roman-Italic"},
    {"Tennessee BoldItalic", "Times-New-Roman-BoldItalic"},
    {"Tennessee Roman", "Times-New-Roman"},
    {"Times New Roman Bold", "Times-New-Roman-Bold"},
    {"Times New Roman Italic", "Times-New-Roman-Italic"},
    {"Times New Roman Bold Italic", "Times-New-Roman-BoldItalic"},
    {"Times New Roman", "Times-New-Roman"},
    {"Arial", "Arial"},
    {"Arial Bold", "Arial-Bold"},
    {"Arial Italic", "Arial-Italic"},
    {"Arial Bold Italic", "Arial-BoldItalic"},
    {"Letter Gothic", "Letter-Gothic"},
    {"Letter Gothic Bold", "Letter-Gothic-Bold"},
    {"Letter Gothic Oblique", "Letter-Gothic-Italic"},
    {"W Dingbats", "Wingdings"},
    {"Wingdings", "Wingdings"},
};
// Adding or removing a pair means changing this count too, or the build stops.
static_assert(std::size(FACE_SUBSTITUTIONS) == 76);

// Folds only A to Z, so the result does not depend on the locale.
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  // The loop ends when either name does, and they are equal only if both ended: "Arial" against
  // "Arial Bold" compares the terminator with a space and fails.
  return *a == *b;
}

// Face names longer than this are not in the table.
constexpr size_t FACE_NAME_LIMIT = 80;

}  // namespace

// Expects a terminated, non-null name. The result points at a string literal, so it stays valid
// and must not be freed.
const char* SubstitutePrinterFont(const char* faceName) {
  // Later pairs take precedence.
  for (size_t i = std::size(FACE_SUBSTITUTIONS); i-- > 0;) {
    if (SameIgnoringCase(FACE_SUBSTITUTIONS[i].faceName, faceName)) return FACE_SUBSTITUTIONS[i].printerFont;
  }
  return nullptr;
}

ULONG FindSubstituteFont(const DeviceRecord* device, FONTOBJ* font, STROBJ* string) {
  if (font == nullptr || string == nullptr || (string->flAccel & SO_GLYPHINDEX_TEXTOUT)) return 0;
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  // The name's offset counts from the start of the metrics and must leave room for at least one
  // character: in a block of 200 bytes, 198 passes and 199 does not.
  if (ifi == nullptr || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) + 2 > ifi->cjThis) return 0;
  // The face name in ANSI: a name with characters beyond it is not in the table.
  const auto* wide = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  // Characters that fit between the name's start and the end of the block, which bounds the read
  // even if no terminator is found.
  const size_t room = (ifi->cjThis - static_cast<ULONG>(ifi->dpwszFaceName)) / sizeof(WCHAR);
  char name[FACE_NAME_LIMIT + 1];
  size_t length = 0;
  for (; length < room && wide[length] != 0; ++length) {
    // A name of exactly 80 characters still fits, with its terminator in the last element; an 81st
    // character ends the search. Names are refused rather than cut, since a shortened one could
    // match another face.
    if (length == FACE_NAME_LIMIT || wide[length] > 0x7E || wide[length] < 0x20) return 0;
    name[length] = static_cast<char>(wide[length]);
  }
  name[length] = '\0';
  const char* printerFont = SubstitutePrinterFont(name);
  if (printerFont == nullptr) return 0;
  // The number must follow the list's order, since the caller uses it as the face number when it
  // loads and selects the font.
  ULONG number = 1;
  for (const FontRecord* model = device->modelData->header.fonts; model != nullptr; model = model->next, ++number) {
    // Fonts beyond the device's count are not offered, even if the model lists them.
    if (number > device->deviceFontCount) break;
    if (std::strcmp(model->name, printerFont) == 0) return number;
  }
  // The table knows the face, but this model has no such font among those counted.
  return 0;
}
