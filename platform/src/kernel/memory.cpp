// Local and global memory: one heap, as on 64-bit Windows. Each block carries a
// small header so that LocalSize works and a stray or repeated free is refused
// instead of corrupting the heap.
#include "pxwin/kernel.h"

#include <cstdlib>

#include "kernel/alloc_failure.h"

namespace {

constexpr std::uint32_t BLOCK_MAGIC = 0x4B4D454Du;  // "MEMK"
constexpr std::uint32_t FREED_MAGIC = 0x44454546u;  // "FEED"

// Sits right before the caller's bytes; 16 bytes keep the caller's bytes
// aligned as malloc's are.
struct alignas(16) BlockHeader {
  SIZE_T size;
  std::uint32_t magic;
  std::uint32_t flags;
};
static_assert(sizeof(BlockHeader) == 16);

thread_local LONG t_failureCountdown = -1;

// A new block with its header, or none with the last error set.
void* AllocateBlock(UINT flags, SIZE_T bytes) {
  constexpr UINT KNOWN_FLAGS = LMEM_MOVEABLE | LMEM_ZEROINIT;
  if ((flags & ~KNOWN_FLAGS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (InjectedAllocFailure() || bytes > SIZE_T(-1) / 2) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* memory = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                               : std::malloc(sizeof(BlockHeader) + bytes);
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(memory);
  header->size = bytes;
  header->magic = BLOCK_MAGIC;
  header->flags = flags;
  return header + 1;
}

// The header of a live block, or none (ERROR_INVALID_HANDLE).
BlockHeader* LiveHeader(void* memory) {
  if (memory == nullptr || reinterpret_cast<std::uintptr_t>(memory) % alignof(BlockHeader) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
  if (header->magic != BLOCK_MAGIC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return header;
}

// NULL when freed; the block itself when it is not one of ours, as Windows answers.
void* FreeBlock(void* memory) {
  if (memory == nullptr) return nullptr;
  BlockHeader* header = LiveHeader(memory);
  if (header == nullptr) return memory;
  header->magic = FREED_MAGIC;
  std::free(header);
  return nullptr;
}

// The size the block was asked with; 0 for one that is not ours.
SIZE_T BlockSize(void* memory) {
  BlockHeader* header = LiveHeader(memory);
  return header == nullptr ? 0 : header->size;
}

// The address of a block: the block itself, as blocks never move.
void* LockBlock(void* memory) { return LiveHeader(memory) == nullptr ? nullptr : memory; }

}  // namespace

bool InjectedAllocFailure() {
  if (t_failureCountdown < 0) return false;
  if (t_failureCountdown == 0) {
    t_failureCountdown = -1;
    return true;
  }
  --t_failureCountdown;
  return false;
}

PXWINAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return AllocateBlock(flags, bytes); }
PXWINAPI HLOCAL LocalFree(HLOCAL memory) { return FreeBlock(memory); }
PXWINAPI SIZE_T LocalSize(HLOCAL memory) { return BlockSize(memory); }
PXWINAPI LPVOID LocalLock(HLOCAL memory) { return LockBlock(memory); }
PXWINAPI BOOL LocalUnlock(HLOCAL) {
  // Blocks never move, so there is no lock count to keep; Windows answers
  // FALSE with NO_ERROR for an unlocked block.
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

PXWINAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return AllocateBlock(flags, bytes); }
PXWINAPI HGLOBAL GlobalFree(HGLOBAL memory) { return FreeBlock(memory); }
PXWINAPI SIZE_T GlobalSize(HGLOBAL memory) { return BlockSize(memory); }
PXWINAPI LPVOID GlobalLock(HGLOBAL memory) { return LockBlock(memory); }
PXWINAPI BOOL GlobalUnlock(HGLOBAL memory) { return LocalUnlock(memory); }

PXWINAPI void PxSetAllocFailureCountdown(LONG successes) { t_failureCountdown = successes < 0 ? -1 : successes; }
