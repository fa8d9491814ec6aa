#include "raster/row_encoders.h"

#include <bit>
#include <cstring>

#include "raster/words.h"

namespace {

constexpr DWORD MAXIMUM_PACKBITS_RUN = 128;
constexpr DWORD MAXIMUM_ROW_COMMANDS = 254;

using Word = RowWord;

constexpr Word LOW_BITS = 0x0101010101010101ull;
constexpr Word HIGH_BITS = 0x8080808080808080ull;

// The index (0 ... 7) of the lowest byte of a non-zero word that is non-zero.
DWORD FirstNonZeroByte(Word word) { return static_cast<DWORD>(std::countr_zero(word)) / 8; }

// The high bit of every zero byte of `word`, and maybe of bytes above the
// lowest zero byte: the lowest flagged byte is always the first zero byte.
Word ZeroBytes(Word word) { return (word - LOW_BITS) & ~word & HIGH_BITS; }

// The bytes of `a` and `b` from `at` on that differ (non-zero) or are equal
// (zero), eight at a time.
Word Differences(const BYTE* a, const BYTE* b, DWORD at) { return LoadRowWord(a + at) ^ LoadRowWord(b + at); }

// The first position from `at` on where `row` and `seed` differ, or `length`;
// equal stretches are skipped a word at a time.
DWORD UnchangedEnd(const BYTE* row, const BYTE* seed, DWORD at, DWORD length) {
  for (; at + sizeof(Word) <= length; at += sizeof(Word)) {
    const Word differences = Differences(row, seed, at);
    if (differences != 0) return at + FirstNonZeroByte(differences);
  }
  while (at < length && row[at] == seed[at]) ++at;
  return at;
}

// The first position from `at` on where `row` and `seed` are equal, or
// `length`.
DWORD ChangedEnd(const BYTE* row, const BYTE* seed, DWORD at, DWORD length) {
  for (; at + sizeof(Word) <= length; at += sizeof(Word)) {
    const Word equal = ZeroBytes(Differences(row, seed, at));
    if (equal != 0) return at + FirstNonZeroByte(equal);
  }
  while (at < length && row[at] != seed[at]) ++at;
  return at;
}

// The low `count` (0 ... 7) bytes of a word.
Word LowBytes(DWORD count) { return (Word{1} << (8 * count)) - 1; }

// The end of the run of bytes equal to row[at] that starts at `at`, at most
// `end`.
DWORD RepeatEnd(const BYTE* row, DWORD at, DWORD end) {
  const Word value = row[at] * LOW_BITS;
  DWORD next = at + 1;
  for (; next + sizeof(Word) <= end; next += sizeof(Word)) {
    const Word others = LoadRowWord(row + next) ^ value;
    if (others != 0) return next + FirstNonZeroByte(others);
  }
  while (next < end && row[next] == row[at]) ++next;
  return next;
}

// An extension value: one 0xFF per whole 255, then the rest.
DWORD WriteExtension(DWORD value, BYTE* output) {
  DWORD written = 0;
  for (; value >= 255; value -= 255) output[written++] = 0xFF;
  output[written] = static_cast<BYTE>(value);
  return written + 1;
}

// A PackBits run: the negated length less one, then the byte.
DWORD WritePackBitsRun(BYTE value, DWORD count, BYTE* output) {
  output[0] = static_cast<BYTE>(1 - static_cast<int>(count));
  output[1] = value;
  return 2;
}

DWORD WritePackBitsLiteral(const BYTE* bytes, DWORD count, BYTE* output) {
  output[0] = static_cast<BYTE>(count - 1);
  std::memcpy(output + 1, bytes, count);
  return count + 1;
}

// Where a PackBits literal that starts at `start` ends: before a pair of equal
// bytes that ends the input, starts a run of three, or is followed by another
// pair; a lone pair stays inside.
DWORD PackBitsLiteralEnd(const BYTE* row, DWORD length, DWORD start) {
  DWORD end = start + 1;
  while (end < length && end - start < MAXIMUM_PACKBITS_RUN) {
    if (end + 1 < length && row[end] == row[end + 1]) {
      if (end + 2 == length || row[end + 2] == row[end]) break;
      if (end + 3 < length && row[end + 2] == row[end + 3]) break;
    }
    ++end;
  }
  return end;
}

// The extensions of a literal command whose offset or count field is full.
DWORD WriteLiteralExtensions(DWORD count, BYTE* output, DWORD offset) {
  DWORD written = 0;
  if (offset >= 15) written += WriteExtension(offset - 15, output);
  if (count >= 8) written += WriteExtension(count - 8, output + written);
  return written;
}

// The command byte of a literal with its extensions; the bytes written.
// Short literals close to the last change, the common case, take one byte.
inline DWORD WriteLiteralHeader(DWORD count, BYTE* output, DWORD offset) {
  const DWORD offsetField = offset < 15 ? offset : 15;
  const DWORD countField = count - 1 < 7 ? count - 1 : 7;
  output[0] = static_cast<BYTE>(offsetField << 3 | countField);
  if (offsetField < 15 && countField < 7) return 1;
  return 1 + WriteLiteralExtensions(count, output + 1, offset);
}

// Copies the `count` bytes of a literal; short ones (most of them) as one
// word, which may write up to 7 bytes past them into the output's slack, and
// read up to 7 more of the row when `available` bytes of it remain.
void CopyLiteral(BYTE* output, const BYTE* bytes, DWORD count, DWORD available) {
  if (count <= sizeof(Word) && available >= sizeof(Word)) {
    std::memcpy(output, bytes, sizeof(Word));
  } else {
    std::memcpy(output, bytes, count);
  }
}

// A literal command of `count` bytes of a row of which `available` remain;
// the bytes written.
DWORD WriteRowLiteral(const BYTE* bytes, DWORD count, DWORD available, BYTE* output, DWORD offset) {
  const DWORD header = WriteLiteralHeader(count, output, offset);
  CopyLiteral(output + header, bytes, count, available);
  return header + count;
}

// Where the literal segment of a changed region that starts at `start` ends
// (the region ends at `end`): before the next pair of equal bytes, the pairs
// tested eight at a time.
DWORD LiteralSegmentEnd(const BYTE* row, DWORD start, DWORD end) {
  DWORD next = start + 1;
  for (; next + sizeof(Word) < end; next += sizeof(Word)) {
    const Word pairs = ZeroBytes(Differences(row, row + 1, next));
    if (pairs != 0) return next + FirstNonZeroByte(pairs);
  }
  while (next < end && !(next + 1 < end && row[next] == row[next + 1])) ++next;
  return next;
}

}  // namespace

// Zeros first (as runs of up to 128), then runs of equal bytes and literals.
DWORD EncodePackBits(const BYTE* row, DWORD length, BYTE* output, DWORD zeros) {
  DWORD at = 0;
  while (at < length && row[at] == 0) ++at;
  zeros += at;
  DWORD written = 0;
  for (; zeros >= MAXIMUM_PACKBITS_RUN; zeros -= MAXIMUM_PACKBITS_RUN) {
    written += WritePackBitsRun(0, MAXIMUM_PACKBITS_RUN, output + written);
  }
  if (zeros > 0) written += WritePackBitsRun(0, zeros, output + written);

  while (at < length) {
    if (at + 1 < length && row[at + 1] == row[at]) {
      DWORD run = 2;
      while (at + run < length && run < MAXIMUM_PACKBITS_RUN && row[at + run] == row[at]) ++run;
      written += WritePackBitsRun(row[at], run, output + written);
      at += run;
      continue;
    }
    const DWORD end = PackBitsLiteralEnd(row, length, at);
    // A literal that reaches the end leaves its last byte to a literal of its own.
    const DWORD count = end == length && end - at >= 2 ? end - at - 1 : end - at;
    written += WritePackBitsLiteral(row + at, count, output + written);
    at += count;
  }
  return written;
}

// Changed regions as repeat and literal commands, at most 254 of them, in
// one pass over the row and the seed.
DeltaRow EncodeDeltaRow(const BYTE* row, DWORD length, BYTE* output, DWORD offset, const BYTE* seed) {
  DWORD written = 0;
  DWORD commands = 0;
  DWORD counter = offset;
  for (DWORD at = 0;;) {
    const DWORD regionStart = seed == nullptr ? at : UnchangedEnd(row, seed, at, length);
    if (regionStart == length) return {written, commands};
    counter += regionStart - at;
    at = regionStart;
    const DWORD regionEnd = seed == nullptr ? length : ChangedEnd(row, seed, at + 1, length);
    DWORD commandOffset = counter;
    // A short region without a pair of equal bytes, most of them, is one
    // literal. Its pairs are compared in one word; a flag among the low bytes
    // means a pair there (a false flag only ever stands above a true one).
    const DWORD count = regionEnd - at;
    if (count <= sizeof(Word) && at + sizeof(Word) < length && commands < MAXIMUM_ROW_COMMANDS - 1 &&
        (ZeroBytes(Differences(row + at, row + at + 1, 0)) & LowBytes(count - 1)) == 0) {
      written += WriteRowLiteral(row + at, count, length - at, output + written, commandOffset);
      ++commands;
      counter = 0;
      at = regionEnd;
      continue;
    }
    do {
      if (commands == MAXIMUM_ROW_COMMANDS - 1) {
        return {written + WriteLiteralCommand(row + at, length - at, output + written, commandOffset), commands + 1};
      }
      DWORD segmentEnd = at + 1;
      if (segmentEnd < regionEnd && row[segmentEnd] == row[at]) {
        segmentEnd = RepeatEnd(row, at, regionEnd);
        written += WriteRepeatCommand(row[at], segmentEnd - at, output + written, commandOffset);
      } else {
        segmentEnd = LiteralSegmentEnd(row, at, regionEnd);
        written += WriteRowLiteral(row + at, segmentEnd - at, length - at, output + written, commandOffset);
      }
      ++commands;
      commandOffset = 0;
      at = segmentEnd;
    } while (at < regionEnd);
    // The unchanged byte that ends the region is the first the next offset counts.
    counter = 0;
  }
}

DWORD WriteLiteralCommand(const BYTE* bytes, DWORD count, BYTE* output, DWORD offset) {
  const DWORD written = WriteLiteralHeader(count, output, offset);
  std::memcpy(output + written, bytes, count);
  return written + count;
}

DWORD WriteRepeatCommand(BYTE value, DWORD count, BYTE* output, DWORD offset) {
  const DWORD offsetField = offset < 3 ? offset : 3;
  const DWORD countField = count - 2 < 31 ? count - 2 : 31;
  output[0] = static_cast<BYTE>(0x80 | offsetField << 5 | countField);
  DWORD written = 1;
  if (offsetField == 3) written += WriteExtension(offset - 3, output + written);
  if (countField == 31) written += WriteExtension(count - 33, output + written);
  output[written] = value;
  return written + 1;
}
