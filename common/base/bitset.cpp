#include "base/bitset.h"

#include <cstring>
#include <new>

struct BitSet {
  DWORD count;
  // ceil(count / 8) bytes follow.
};
static_assert(sizeof(BitSet) == 4);

namespace {

SIZE_T ByteCount(DWORD count) { return (SIZE_T(count) + 7) / 8; }

BYTE* Bytes(BitSet* set) { return reinterpret_cast<BYTE*>(set) + sizeof(BitSet); }
const BYTE* Bytes(const BitSet* set) { return reinterpret_cast<const BYTE*>(set) + sizeof(BitSet); }

BitSet* NewSet(Pool* pool, DWORD count) {
  void* memory = PoolAlloc(pool, sizeof(BitSet) + ByteCount(count));
  return memory == nullptr ? nullptr : new (memory) BitSet{count};
}

}  // namespace

// A zeroed set (pool blocks start zeroed).
BitSet* BitSetCreate(Pool* pool, DWORD count) { return NewSet(pool, count); }

// A new set holding the same count and bits.
BitSet* BitSetCopy(Pool* pool, const BitSet* set) {
  if (set == nullptr) {
    return nullptr;
  }
  BitSet* copy = NewSet(pool, set->count);
  if (copy != nullptr) {
    std::memcpy(Bytes(copy), Bytes(set), ByteCount(set->count));
  }
  return copy;
}

// Clears every bit of the set.
void BitSetClear(BitSet* set) {
  if (set != nullptr) {
    std::memset(Bytes(set), 0, ByteCount(set->count));
  }
}

// Sets one bit; an index outside the set is ignored.
void BitSetAdd(BitSet* set, DWORD index) {
  if (set != nullptr && index < set->count) {
    Bytes(set)[index / 8] |= BYTE(1u << (index % 8));
  }
}

// Whether one bit is set; false outside the set.
bool BitSetHas(const BitSet* set, DWORD index) {
  return set != nullptr && index < set->count && (Bytes(set)[index / 8] & (1u << (index % 8))) != 0;
}
