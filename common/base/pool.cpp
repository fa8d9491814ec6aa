#include "base/pool.h"

#include <new>

#include "pxwin/kernel.h"

namespace {

// Each block is this 8-byte link followed by the caller's bytes.
struct PoolBlock {
  PoolBlock* next;
};
static_assert(sizeof(PoolBlock) == 8);

void* BlockBytes(PoolBlock* block) { return block + 1; }

}  // namespace

// The pool head: the most recently allocated block first.
struct Pool {
  PoolBlock* head;
};
static_assert(sizeof(Pool) == 8);

// A new empty pool, or none when memory is short.
Pool* PoolCreate() {
  void* memory = GlobalAlloc(GPTR, sizeof(Pool));
  return memory == nullptr ? nullptr : new (memory) Pool{nullptr};
}

// Zeroed bytes linked at the head of the pool, or none.
void* PoolAlloc(Pool* pool, SIZE_T size) {
  if (pool == nullptr || size > SIZE_T(-1) - sizeof(PoolBlock)) {
    return nullptr;
  }
  void* memory = GlobalAlloc(GPTR, sizeof(PoolBlock) + size);
  if (memory == nullptr) {
    return nullptr;
  }
  auto* block = new (memory) PoolBlock{pool->head};
  pool->head = block;
  return BlockBytes(block);
}

// Unlinks and frees the block whose bytes begin at `pointer`, if the pool has one.
void PoolFree(Pool* pool, void* pointer) {
  if (pool == nullptr || pointer == nullptr) {
    return;
  }
  for (PoolBlock** link = &pool->head; *link != nullptr; link = &(*link)->next) {
    PoolBlock* block = *link;
    if (BlockBytes(block) == pointer) {
      *link = block->next;
      GlobalFree(block);
      return;
    }
  }
}

// Frees every block, then the head.
void PoolDestroy(Pool* pool) {
  if (pool == nullptr) {
    return;
  }
  PoolBlock* block = pool->head;
  while (block != nullptr) {
    PoolBlock* next = block->next;
    GlobalFree(block);
    block = next;
  }
  GlobalFree(pool);
}
