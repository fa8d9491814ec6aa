// The printer's resident fonts, as Font statements list them.
#pragma once

#include "modeldesc/keyword_table.h"
#include "modeldesc/parse_status.h"

constexpr WORD RESIDENT_FONT_COUNT = 80;

// The font number (1-80) of a resident font name, compared exactly; 0 when the
// name is not a resident font.
WORD ResidentFontNumber(const char* name);

// Font: a resident font not listed yet is appended with its value text.
ParseStatus HandleFont(ParseContext& context, Statement& statement, const KeywordEntry& row);
