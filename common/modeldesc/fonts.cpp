/*
 * Turns Font statements into a list of the printer's resident fonts. A name is looked up in a
 * fixed table whose order gives the font number, with a correction for the last two families.
 * HandleFont skips names outside the table and fonts already listed, so the list holds each
 * resident font at most once, in the order the statements gave them.
 */
#include "modeldesc/fonts.h"

#include <cstring>

#include "modeldesc/parse_text.h"
#include "modeldesc/statement.h"

namespace {

// Numbered from 1 in this order, except that the printer numbers the Bold and
// Italic faces of Brougham10 and Brougham12 the other way round.
constexpr const char* RESIDENT_FONTS[RESIDENT_FONT_COUNT] = {
    "PC-Brussels", "PC-Brussels-Bold", "PC-Brussels-Italic", "PC-Brussels-BoldItalic",
    "PC-Tennessee", "PC-Tennessee-Bold", "PC-Tennessee-Italic", "PC-Tennessee-BoldItalic",
    "Utah", "Utah-Bold", "Utah-Italic", "Utah-BoldItalic",
    "Brougham", "Brougham-Bold", "Brougham-Italic", "Brougham-BoldItalic",
    "Atlanta", "Atlanta-Bold", "Atlanta-Italic", "Atlanta-BoldItalic",
    "Calgary",
    "Copenhagen", "Copenhagen-Bold", "Copenhagen-Italic", "Copenhagen-BoldItalic",
    "Portugal", "Portugal-Bold", "Portugal-Italic", "Portugal-BoldItalic",
    "Alaska", "Alaska-Extrabold",
    "Antique-Oakland", "Antique-Oakland-Bold", "Antique-Oakland-italic",
    "Cleveland-Condensed", "Connecticut",
    "Guatemala", "Guatemala-Bold", "Guatemala-Italic", "Guatemala-BoldItalic",
    "Letter-Gothic", "Letter-Gothic-Bold", "Letter-Gothic-Italic",
    "Maryland",
    "Oklahoma", "Oklahoma-Bold", "Oklahoma-Italic", "Oklahoma-BoldItalic",
    "Utah-Condensed", "Utah-Condensed-Bold", "Utah-Condensed-Italic", "Utah-Condensed-BoldItalic",
    "Arial", "Arial-Bold", "Arial-Italic", "Arial-BoldItalic",
    "Times-New-Roman", "Times-New-Roman-Bold", "Times-New-Roman-Italic", "Times-New-Roman-BoldItalic",
    "Symbol", "Wingdings", "OCR-A", "OCR-B", "Bermuda-Script", "Germany", "San-Diego", "US-Roman",
    "Letter-Goth16.6", "Letter-Goth16.6-Italic", "Letter-Goth16.6-Bold", "Letter-Goth16.6-BoldItalic",
    "Brougham10", "Brougham10-Bold", "Brougham10-Italic", "Brougham10-BoldItalic",
    "Brougham12", "Brougham12-Bold", "Brougham12-Italic", "Brougham12-BoldItalic",
};

// Tied to the table: Brougham10 is at index 72, counted from 0. Adding a name before it shifts
// this number, and a name added after the last group would also go through the swap below.
constexpr WORD FIRST_BROUGHAM_SIZE = 73;  // Brougham10; Brougham12 follows at 77

}  // namespace

WORD ResidentFontNumber(const char* name) {
  for (WORD index = 0; index < RESIDENT_FONT_COUNT; ++index) {
    if (std::strcmp(name, RESIDENT_FONTS[index]) != 0) continue;
    WORD number = index + 1;
    // Within each group of four: regular, Bold, Italic, BoldItalic -> Bold and Italic swapped.
    if (number >= FIRST_BROUGHAM_SIZE) {
      // Brougham10-Bold is 74 by position, face 1, and becomes 75; Brougham10-Italic is 75, face
      // 2, and becomes 74. Faces 0 and 3 keep 73 and 76. Brougham12 swaps 78 and 79 in the same
      // way.
      WORD face = (number - FIRST_BROUGHAM_SIZE) % 4;
      if (face == 1) ++number;
      else if (face == 2) --number;
    }
    return number;
  }
  // Numbers start at 1, which leaves 0 free to mean that the name is not in the table.
  return 0;
}

ParseStatus HandleFont(ParseContext& context, Statement& statement, const KeywordEntry&) {
  const char* name = statement.optionKeyword;
  WORD number = ResidentFontNumber(name);
  // A font the printer does not have is no error; the statement is passed over.
  if (number == 0) return PARSE_OK;
  DWORD hash = NameHash(name);
  for (FontRecord* font = context.header.fonts; font != nullptr; font = font->next) {
    // The hash rules out most names cheaply, but two names may share one, so the text decides. The
    // first statement for a font keeps its value text.
    if (font->nameHash == hash && std::strcmp(font->name, name) == 0) return PARSE_OK;
  }
  auto* font = static_cast<FontRecord*>(AllocateParseRecord(context, sizeof(FontRecord)));
  if (font == nullptr) return PARSE_NO_ROOM;
  font->name = CopyModelText(context, name);
  font->valueText = CopyModelText(context, statement.value);
  // Both copies are checked before the record is linked, so the list never holds a font without
  // its name or value.
  if (font->name == nullptr || font->valueText == nullptr) return PARSE_NO_ROOM;
  font->nameHash = hash;
  font->fontNumber = number;
  // The result is stored back as the head because the first font appended to an empty list becomes
  // it.
  context.header.fonts = AppendRecord(context.header.fonts, font);
  return PARSE_OK;
}
