// The word-delta codes of compression method 1027: each row of a block is a
// window of 16-bit words (two bytes in page order), coded with literal, fill
// and copy codes; every row after the first may copy words of the row above.
#pragma once

#include "pxwin/types.h"

// Code bytes (b0 of each code).
constexpr BYTE WORD_DELTA_WORD_FILL = 0x80;
constexpr BYTE WORD_DELTA_NIBBLE_FILL = 0xA0;
constexpr BYTE WORD_DELTA_BYTE_FILL = 0xC0;
constexpr BYTE WORD_DELTA_COPY = 0xE0;
// Longest runs each code can carry. A literal's first byte must stay below
// the fill and copy codes and keep its top nibble clear, so a literal holds
// at most 255 words.
constexpr SIZE_T WORD_DELTA_LITERAL_MAX = 255;
constexpr SIZE_T WORD_DELTA_BYTE_FILL_MAX = 31;
constexpr SIZE_T WORD_DELTA_NIBBLE_FILL_MAX = 511;
constexpr SIZE_T WORD_DELTA_RUN_MAX = 0x1FFF;  // word fill and copy

// Where codes are collected: `used` of `capacity` bytes at `data`.
struct CodeBuffer {
  BYTE* data;
  SIZE_T capacity;
  SIZE_T used;
};

// Appends the codes of one row of `words` words. `previous` is the row above
// in the same block, or none for a block's first row (literal and fill codes
// only). False when the codes do not fit; the buffer is then left as it was.
bool EncodeWordDeltaRow(const BYTE* row, const BYTE* previous, SIZE_T words, CodeBuffer& out);
