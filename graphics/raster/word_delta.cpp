#include "raster/word_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "raster/words.h"

namespace {

// The word at index i, in page order (first byte high).
WORD WordAt(const BYTE* row, SIZE_T i) { return static_cast<WORD>((row[2 * i] << 8) | row[2 * i + 1]); }

// Appends n bytes when they fit; `ok` turns false for good once one does not.
void Put(CodeBuffer& out, const BYTE* bytes, SIZE_T n, bool& ok) {
  if (!ok || out.capacity - out.used < n) {
    ok = false;
    return;
  }
  std::memcpy(out.data + out.used, bytes, n);
  out.used += n;
}

void PutCode(CodeBuffer& out, BYTE b0, BYTE b1, bool& ok) {
  const BYTE code[2] = {b0, b1};
  Put(out, code, 2, ok);
}

// Rows are compared four words (one row word) at a time.
constexpr SIZE_T WORDS_AT_ONCE = sizeof(RowWord) / 2;
constexpr RowWord LOW_LANES = 0x0001000100010001ull;
constexpr RowWord HIGH_LANE_BITS = 0x8000800080008000ull;

// The index (0 ... 3) of the lowest non-zero 16-bit lane of a non-zero word.
SIZE_T FirstNonZeroLane(RowWord lanes) { return static_cast<SIZE_T>(std::countr_zero(lanes)) / 16; }

// The high bit of every zero 16-bit lane of `lanes`, exactly.
RowWord ZeroLanes(RowWord lanes) {
  const RowWord nonZero = (((lanes & ~HIGH_LANE_BITS) + ~HIGH_LANE_BITS) | lanes) & HIGH_LANE_BITS;
  return ~nonZero & HIGH_LANE_BITS;
}

// Equal words from index p on, at most `limit` of them (p itself counts).
SIZE_T RunLength(const BYTE* row, SIZE_T p, SIZE_T words, SIZE_T limit) {
  const WORD word = WordAt(row, p);
  const RowWord pattern = (row[2 * p] | RowWord{row[2 * p + 1]} << 8) * LOW_LANES;
  SIZE_T run = 1;
  for (; p + run + WORDS_AT_ONCE <= words && run + WORDS_AT_ONCE <= limit; run += WORDS_AT_ONCE) {
    const RowWord others = LoadRowWord(row + 2 * (p + run)) ^ pattern;
    if (others != 0) return run + FirstNonZeroLane(others);
  }
  while (p + run < words && run < limit && WordAt(row, p + run) == word) ++run;
  return run;
}

// Words from p on that equal the same words of the row above.
SIZE_T CopyLength(const BYTE* row, const BYTE* previous, SIZE_T p, SIZE_T words) {
  SIZE_T end = p;
  const SIZE_T limit = std::min(words, p + WORD_DELTA_RUN_MAX);
  for (; end + WORDS_AT_ONCE <= limit; end += WORDS_AT_ONCE) {
    const RowWord differences = LoadRowWord(row + 2 * end) ^ LoadRowWord(previous + 2 * end);
    if (differences != 0) return end + FirstNonZeroLane(differences) - p;
  }
  while (end < limit && row[2 * end] == previous[2 * end] && row[2 * end + 1] == previous[2 * end + 1]) ++end;
  return end - p;
}

// A literal of `count` words from p on.
void PutLiteral(const BYTE* row, SIZE_T p, SIZE_T count, CodeBuffer& out, bool& ok) {
  PutCode(out, static_cast<BYTE>(count >> 4), static_cast<BYTE>((count & 0x0F) << 4), ok);
  Put(out, row + 2 * p, 2 * count, ok);
}

// The row as literals only: what the row itself costs in these codes.
SIZE_T LiteralCost(SIZE_T words) {
  return 2 * words + 2 * ((words + WORD_DELTA_LITERAL_MAX - 1) / WORD_DELTA_LITERAL_MAX);
}

// Where a literal from p ends: at the first word from p + 1 on that starts
// three equal words, after at most WORD_DELTA_LITERAL_MAX words, or two
// words before the row's end. Four starting words are tested at once.
SIZE_T LiteralEnd(const BYTE* row, SIZE_T p, SIZE_T words) {
  SIZE_T q = p + 1;
  for (; q + WORDS_AT_ONCE + 2 <= words && q - p + WORDS_AT_ONCE <= WORD_DELTA_LITERAL_MAX; q += WORDS_AT_ONCE) {
    const RowWord next = LoadRowWord(row + 2 * q + 2);
    const RowWord triples = ZeroLanes((LoadRowWord(row + 2 * q) ^ next) | (next ^ LoadRowWord(row + 2 * q + 4)));
    if (triples != 0) return q + FirstNonZeroLane(triples);
  }
  while (q - p < WORD_DELTA_LITERAL_MAX && q + 2 < words &&
         !(WordAt(row, q) == WordAt(row, q + 1) && WordAt(row, q + 1) == WordAt(row, q + 2))) {
    ++q;
  }
  return q;
}

// One literal or fill code for the words from p on; answers how many words
// it covers.
SIZE_T PutLiteralOrFill(const BYTE* row, SIZE_T p, SIZE_T words, CodeBuffer& out, bool& ok) {
  SIZE_T count = 1;
  if (words - p >= 2 && WordAt(row, p) == WordAt(row, p + 1)) {
    const SIZE_T run = RunLength(row, p, words, WORD_DELTA_RUN_MAX);
    const BYTE high = row[2 * p];
    const BYTE low = row[2 * p + 1];
    const bool bytesEqual = high == low;
    const bool nibblesEqual = bytesEqual && (high >> 4) == (high & 0x0F);
    if (bytesEqual && run <= WORD_DELTA_BYTE_FILL_MAX) {
      PutCode(out, static_cast<BYTE>(WORD_DELTA_BYTE_FILL | run), high, ok);
    } else if (nibblesEqual && run <= WORD_DELTA_NIBBLE_FILL_MAX) {
      PutCode(out, static_cast<BYTE>(WORD_DELTA_NIBBLE_FILL | ((high & 0x0F) << 1) | (run >> 8)),
              static_cast<BYTE>(run & 0xFF), ok);
    } else {
      const BYTE code[4] = {static_cast<BYTE>(WORD_DELTA_WORD_FILL | (run >> 8)), static_cast<BYTE>(run & 0xFF),
                            high, low};
      Put(out, code, 4, ok);
    }
    return run;
  }
  if (words - p >= 2) {
    // A literal runs up to the next three equal words, which a fill takes.
    const SIZE_T q = LiteralEnd(row, p, words);
    count = q + 2 < words ? q - p : std::min(words - p, WORD_DELTA_LITERAL_MAX);
  }
  PutLiteral(row, p, count, out, ok);
  return count;
}

}  // namespace

bool EncodeWordDeltaRow(const BYTE* row, const BYTE* previous, SIZE_T words, CodeBuffer& out) {
  const SIZE_T start = out.used;
  bool ok = true;
  SIZE_T p = 0;
  while (p < words && ok) {
    const SIZE_T same = previous != nullptr ? CopyLength(row, previous, p, words) : 0;
    if (same > 0) {
      PutCode(out, static_cast<BYTE>(WORD_DELTA_COPY | (same >> 8)), static_cast<BYTE>(same & 0xFF), ok);
      p += same;
    } else {
      p += PutLiteralOrFill(row, p, words, out, ok);
    }
  }
  // Copies and fills broken up by single differing words can cost more
  // than the row sent as it is; then it is.
  if (ok && out.used - start <= LiteralCost(words)) return true;
  out.used = start;
  ok = true;
  for (p = 0; p < words && ok; p += std::min(words - p, WORD_DELTA_LITERAL_MAX)) {
    PutLiteral(row, p, std::min(words - p, WORD_DELTA_LITERAL_MAX), out, ok);
  }
  if (!ok) out.used = start;
  return ok;
}
