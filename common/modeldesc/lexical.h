// Character classes of model description files and the small lexical
// operations the keyword handlers use on statement texts: numbers, hexadecimal
// text, word tables and tokens. Every text is NUL-terminated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "modeldesc/parse_status.h"
#include "pxwin/types.h"

// Class bits of a byte: where it may stand. Bytes 0x80-0xFF and control bytes
// other than tab, line feed and carriage return have none and can appear only
// inside values.
constexpr BYTE CHARCLASS_TEXT = 0x01;
constexpr BYTE CHARCLASS_KEYWORD = 0x02;
constexpr BYTE CHARCLASS_OPTION = 0x04;
constexpr BYTE CHARCLASS_TRANSLATION = 0x08;
constexpr BYTE CHARCLASS_BLANK = 0x10;        // space, tab
constexpr BYTE CHARCLASS_END_OF_LINE = 0x20;  // line feed, carriage return
constexpr BYTE CHARCLASS_HEX_LETTER = 0x40;   // a-f, A-F
constexpr BYTE CHARCLASS_DIGIT = 0x80;        // 0-9

extern const std::array<BYTE, 256> MODEL_CHAR_CLASS;

// Whether the byte has any of the given class bits.
inline bool HasCharClass(BYTE byte, BYTE bits) { return (MODEL_CHAR_CLASS[byte] & bits) != 0; }

// A 24.8 fixed-point number (value times 256) from decimal text: optional '-',
// digits, optional '.' and fraction digits (the first five count, rounded to
// the nearest 1/256). A negative number gives 0; parsing stops at the first
// byte that is not part of the number. PARSE_SYNTAX_ERROR, result untouched,
// when there is no digit at all. The integer part has no length limit: the
// arithmetic is unsigned and wraps modulo 2^32.
ParseStatus ParseFixed(const char* text, DWORD& result);

// A decimal integer: optional '-', at least one digit, trailing text ignored;
// a negative number gives 0. Wraps modulo 2^32 like ParseFixed.
ParseStatus ParseInteger(const char* text, DWORD& result);

// Copies `source` into `destination`, turning each "<hh hh...>" section (no
// blanks inside) into the bytes it spells; a section may run to the end of the
// text after a complete pair. PARSE_SYNTAX_ERROR for a non-digit or a lone
// digit inside a section. The destination needs strlen(source) + 1 bytes and is
// NUL-terminated in every case.
ParseStatus DecodeHexText(const char* source, char* destination);

// One entry of a word table. A table ends with an entry whose word is null; its
// number is the answer for a text that matches no word.
struct WordEntry {
  const char* word;
  LONG number;
};

// The number of the first word that begins `text` and is followed there by the
// end of the text or a blank (case-sensitive), else the table's last number.
LONG MatchWord(const char* text, const WordEntry* table);

constexpr std::size_t TOKEN_BUFFER_SIZE = 40;

// Skips blanks at `cursor`, copies the following non-blank bytes into `token`
// (at most 39; the rest of a longer token is skipped), NUL-terminates it and
// leaves `cursor` on the blank or terminator after the token. Answers the
// length stored; 0 means no token was left (a missing operand).
std::size_t NextToken(const char*& cursor, char (&token)[TOKEN_BUFFER_SIZE]);

// Removes trailing blanks from `value`, never its first byte.
void TrimTrailingBlanks(char* value);
