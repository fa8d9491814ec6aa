/*
 * Checks the local, global and private heap calls: sizes, zeroing, refusal of foreign blocks, size
 * limits and injected allocation failures. Local and global calls can free each other's blocks,
 * while a private heap accepts only its own and releases what is left when destroyed. The failure
 * countdown is per-thread state that later allocations consume, so a test that arms it must use it
 * up or switch it off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "pxwin/kernel.h"

namespace {

bool AllZero(const void* memory, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(memory);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(Memory, FixedBlocksArePlainPointersOfTheirSize) {
  void* local = LocalAlloc(LPTR, 64);
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(AllZero(local, 64));
  EXPECT_EQ(LocalSize(local), 64u);
  std::memset(local, 0xAB, 64);
  // Freeing returns nullptr on success and the block itself on failure.
  EXPECT_EQ(LocalFree(local), nullptr);

  // Global and local memory are one heap; a moveable block is its own pointer.
  void* global = GlobalAlloc(GHND, 16);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(GlobalLock(global), global);
  EXPECT_TRUE(AllZero(global, 16));
  EXPECT_EQ(LocalFree(global), nullptr);

  // A size of 0 still gives a real block, distinct from failure, which has to be freed.
  void* empty = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(Memory, RefusesUnknownFlagsAndForeignBlocks) {
  SetLastError(0);
  EXPECT_EQ(LocalAlloc(0x1000, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(LocalFree(nullptr), nullptr);
  // Pointing 16 bytes into the array keeps the address aligned and leaves readable memory just
  // before it, should the call look there.
  alignas(16) unsigned char notABlock[32] = {};
  SetLastError(0);
  EXPECT_EQ(GlobalFree(notABlock + 16), notABlock + 16);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Memory, InjectedFailureComesAfterTheCountedSuccessesOnce) {
  // A countdown of 2 lets two allocations through, fails the third and then disarms itself, so the
  // fourth works again.
  PxSetAllocFailureCountdown(2);
  void* first = LocalAlloc(LPTR, 8);
  void* second = GlobalAlloc(GPTR, 8);
  SetLastError(0);
  void* third = LocalAlloc(LPTR, 8);
  void* fourth = LocalAlloc(LPTR, 8);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_NE(fourth, nullptr);
  for (void* block : {first, second, fourth}) LocalFree(block);

  PxSetAllocFailureCountdown(0);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 8), nullptr);
  PxSetAllocFailureCountdown(0);
  // A negative value cancels the failure armed on the line before.
  PxSetAllocFailureCountdown(-1);
  void* afterOff = LocalAlloc(LPTR, 8);
  EXPECT_NE(afterOff, nullptr);
  LocalFree(afterOff);
}

TEST(Memory, InjectedFailureIsPerThread) {
  PxSetAllocFailureCountdown(0);
  void* other = nullptr;
  std::thread([&] { other = LocalAlloc(LPTR, 8); }).join();
  EXPECT_NE(other, nullptr);
  // This thread's own allocation uses up the failure, so none stays armed for later tests.
  EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
  LocalFree(other);
}

TEST(Heap, DestroyReleasesEveryBlock) {
  HANDLE heap = HeapCreate(0, 8192, 0);
  ASSERT_NE(heap, nullptr);
  // These blocks are deliberately not freed, so that HeapDestroy has something to release.
  for (int i = 0; i < 10; ++i) ASSERT_NE(HeapAlloc(heap, 0, 100 + i), nullptr);
  auto* zeroed = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_TRUE(AllZero(zeroed, 32));
  // Five bytes include the NUL, so the text can be compared as a string after the block has grown.
  std::memcpy(zeroed, "kept", 5);
  auto* grown = static_cast<char*>(HeapReAlloc(heap, 0, zeroed, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "kept");
  EXPECT_EQ(HeapSize(heap, 0, grown), 4096u);
  // The leak checker of the sanitizer build confirms the blocks are gone.
  EXPECT_TRUE(HeapDestroy(heap));
  SetLastError(0);
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Heap, RefusesBlocksOfAnotherHeapAndKeepsItsMaximum) {
  HANDLE a = HeapCreate(0, 0, 0);
  // The third argument caps the heap at 100 bytes: one block of 60 fits, a second would make 120
  // and is refused, and freeing the first makes room again.
  HANDLE limited = HeapCreate(0, 0, 100);
  void* block = HeapAlloc(a, 0, 10);
  SetLastError(0);
  // The refused call must leave the block intact, because its own heap frees it next.
  EXPECT_FALSE(HeapFree(limited, 0, block));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(HeapFree(a, 0, block));
  EXPECT_FALSE(HeapFree(a, 0, block));

  void* first = HeapAlloc(limited, 0, 60);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(HeapAlloc(limited, 0, 60), nullptr);
  EXPECT_TRUE(HeapFree(limited, 0, first));
  EXPECT_NE(HeapAlloc(limited, 0, 60), nullptr);

  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
  EXPECT_TRUE(HeapDestroy(a));
  EXPECT_TRUE(HeapDestroy(limited));
}

}  // namespace
