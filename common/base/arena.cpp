#include "base/arena.h"

#include <algorithm>
#include <new>

#include "pxwin/kernel.h"

namespace {

// The header in front of each chunk's space.
struct ArenaChunk {
  DWORD remaining;  // bytes still free in this chunk
  DWORD capacity;   // bytes of space after the header
  BYTE* nextFree;
  ArenaChunk* next;
};
static_assert(sizeof(ArenaChunk) == 24);

// The first chunk is one 4 KB allocation; later ordinary chunks have the same space.
constexpr SIZE_T FIRST_CHUNK_BYTES = 0x1000;
constexpr DWORD CHUNK_SPACE = FIRST_CHUNK_BYTES - sizeof(ArenaChunk);
static_assert(CHUNK_SPACE == 0xFE8);

// Allocation sizes are kept multiples of 8 so that every allocation is aligned
// for pointers and 64-bit numbers.
constexpr SIZE_T GRAIN = 8;
constexpr SIZE_T LARGEST_REQUEST = DWORD(-1) - sizeof(ArenaChunk) - GRAIN;

ArenaChunk* NewChunk(DWORD space, ArenaChunk* next) {
  void* memory = LocalAlloc(LPTR, sizeof(ArenaChunk) + space);
  if (memory == nullptr) {
    return nullptr;
  }
  auto* chunk = static_cast<ArenaChunk*>(memory);
  return new (memory) ArenaChunk{space, space, reinterpret_cast<BYTE*>(chunk + 1), next};
}

void* TakeFrom(ArenaChunk* chunk, DWORD size) {
  BYTE* bytes = chunk->nextFree;
  chunk->nextFree += size;
  chunk->remaining -= size;
  return bytes;
}

}  // namespace

// The arena's own head: the chunk list, newest first.
struct Arena {
  ArenaChunk* chunks;
};
static_assert(sizeof(Arena) % GRAIN == 0);

// The first chunk, with the arena head as its first allocation.
Arena* ArenaCreate() {
  ArenaChunk* chunk = NewChunk(CHUNK_SPACE, nullptr);
  if (chunk == nullptr) {
    return nullptr;
  }
  return new (TakeFrom(chunk, sizeof(Arena))) Arena{chunk};
}

// Space from the first chunk that has enough left, else from a new chunk.
void* ArenaAlloc(Arena* arena, SIZE_T size) {
  if (arena == nullptr || size > LARGEST_REQUEST) {
    return nullptr;
  }
  // A zero-byte request still gets its own address.
  const auto rounded = static_cast<DWORD>((std::max<SIZE_T>(size, 1) + GRAIN - 1) / GRAIN * GRAIN);
  for (ArenaChunk* chunk = arena->chunks; chunk != nullptr; chunk = chunk->next) {
    if (chunk->remaining >= rounded) {
      return TakeFrom(chunk, rounded);
    }
  }
  ArenaChunk* chunk = NewChunk(std::max(rounded, CHUNK_SPACE), arena->chunks);
  if (chunk == nullptr) {
    return nullptr;
  }
  arena->chunks = chunk;
  return TakeFrom(chunk, rounded);
}

// Frees every chunk; the head lives in one of them, so the list is read first.
void ArenaDestroy(Arena* arena) {
  if (arena == nullptr) {
    return;
  }
  ArenaChunk* chunk = arena->chunks;
  while (chunk != nullptr) {
    ArenaChunk* next = chunk->next;
    LocalFree(chunk);
    chunk = next;
  }
}
