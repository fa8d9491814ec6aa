// Bit sets from a device pool, recording which items (fonts, glyphs, patterns)
// were already sent to the printer. Every operation accepts none; an index
// outside the set is ignored by BitSetAdd and answered false by BitSetHas.
#pragma once

#include "base/pool.h"
#include "pxwin/types.h"

// A count of bits followed by ceil(count / 8) bytes; bit i is bit (i mod 8) of
// byte i / 8. Made only by BitSetCreate and BitSetCopy; freed with the pool (or
// PoolFree).
struct BitSet;

// A set of `count` bits, all clear, or none when memory is short.
BitSet* BitSetCreate(Pool* pool, DWORD count);
// A new set with the same bits as `set`; none for none or when memory is short.
BitSet* BitSetCopy(Pool* pool, const BitSet* set);
// Clears every bit.
void BitSetClear(BitSet* set);
// Sets bit `index`.
void BitSetAdd(BitSet* set, DWORD index);
// Whether bit `index` is set.
bool BitSetHas(const BitSet* set, DWORD index);
