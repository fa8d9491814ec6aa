// Private heaps. A heap knows its blocks, so HeapDestroy releases them all and
// a pointer that is not one of its blocks is refused.
#include "pxwin/kernel.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "kernel/alloc_failure.h"

namespace {

struct Heap {
  std::mutex mutex;
  std::unordered_map<void*, SIZE_T> blocks;
  SIZE_T maximum = 0;  // 0: growable
  SIZE_T used = 0;
};

std::mutex g_heapsMutex;
std::unordered_set<Heap*> g_heaps;

// The heap GetProcessHeap answers, made on first use.
Heap& ProcessHeap() {
  static Heap* heap = [] {
    auto* made = new Heap;  // lives as long as the process
    std::lock_guard lock(g_heapsMutex);
    g_heaps.insert(made);
    return made;
  }();
  return *heap;
}

// The heap of a handle; none with ERROR_INVALID_HANDLE.
Heap* FindHeap(HANDLE handle) {
  std::lock_guard lock(g_heapsMutex);
  auto found = g_heaps.find(static_cast<Heap*>(handle));
  if (found != g_heaps.end()) return *found;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Whether `bytes` more fit the heap's maximum; the caller holds the heap's mutex.
bool Fits(const Heap& heap, SIZE_T bytes) {
  return heap.maximum == 0 || (bytes <= heap.maximum && heap.used <= heap.maximum - bytes);
}

// A block entered in the heap, or none; the caller holds the heap's mutex.
void* NewBlock(Heap& heap, SIZE_T bytes, bool zero) {
  if (InjectedAllocFailure() || !Fits(heap, bytes)) return nullptr;
  // One byte at least, so that every block has its own address.
  void* block = zero ? std::calloc(1, bytes == 0 ? 1 : bytes) : std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) return nullptr;
  heap.blocks.emplace(block, bytes);
  heap.used += bytes;
  return block;
}

}  // namespace

PXWINAPI HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximumSize) {
  auto* heap = new Heap;
  heap->maximum = maximumSize;
  std::lock_guard lock(g_heapsMutex);
  g_heaps.insert(heap);
  return heap;
}

PXWINAPI HANDLE GetProcessHeap() { return &ProcessHeap(); }

PXWINAPI BOOL HeapDestroy(HANDLE handle) {
  Heap* heap = nullptr;
  // Made before the lock is taken: making it takes the lock too.
  const Heap* processHeap = &ProcessHeap();
  {
    std::lock_guard lock(g_heapsMutex);
    auto found = g_heaps.find(static_cast<Heap*>(handle));
    if (found == g_heaps.end() || *found == processHeap) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    heap = *found;
    g_heaps.erase(found);
  }
  for (auto& [block, size] : heap->blocks) std::free(block);
  delete heap;
  return TRUE;
}

PXWINAPI LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  Heap* heap = FindHeap(handle);
  if (heap == nullptr) return nullptr;
  std::lock_guard lock(heap->mutex);
  void* block = NewBlock(*heap, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

PXWINAPI LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T bytes) {
  Heap* heap = FindHeap(handle);
  if (heap == nullptr) return nullptr;
  std::lock_guard lock(heap->mutex);
  auto found = heap->blocks.find(memory);
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T oldSize = found->second;
  void* block = NewBlock(*heap, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // the old block stays as it was
    return nullptr;
  }
  std::memcpy(block, memory, oldSize < bytes ? oldSize : bytes);
  heap->blocks.erase(memory);
  heap->used -= oldSize;
  std::free(memory);
  return block;
}

PXWINAPI BOOL HeapFree(HANDLE handle, DWORD, LPVOID memory) {
  Heap* heap = FindHeap(handle);
  if (heap == nullptr) return FALSE;
  if (memory == nullptr) return TRUE;
  std::lock_guard lock(heap->mutex);
  auto found = heap->blocks.find(memory);
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->used -= found->second;
  heap->blocks.erase(found);
  std::free(memory);
  return TRUE;
}

PXWINAPI SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
  Heap* heap = FindHeap(handle);
  if (heap == nullptr) return SIZE_T(-1);
  std::lock_guard lock(heap->mutex);
  auto found = heap->blocks.find(const_cast<void*>(memory));
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SIZE_T(-1);
  }
  return found->second;
}
