#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/pool.h"
#include "pxwin/kernel.h"
#include "support/failure_countdown.h"

TEST(Pool, BlocksAreZeroedAlignedAndSeparate) {
  Pool* pool = PoolCreate();
  ASSERT_NE(pool, nullptr);
  std::vector<BYTE*> blocks;
  for (SIZE_T size : {SIZE_T(1), SIZE_T(7), SIZE_T(64), SIZE_T(5000)}) {
    auto* bytes = static_cast<BYTE*>(PoolAlloc(pool, size));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 8, 0u);
    for (SIZE_T i = 0; i < size; ++i) {
      ASSERT_EQ(bytes[i], 0) << "size " << size << " byte " << i;
    }
    std::memset(bytes, 0xA5, size);
    blocks.push_back(bytes);
  }
  EXPECT_EQ(blocks[0][0], 0xA5);  // later blocks did not overwrite earlier ones
  EXPECT_NE(PoolAlloc(pool, 0), nullptr);
  PoolDestroy(pool);  // every block still allocated goes with the pool
}

TEST(Pool, FreeReleasesOnlyBlocksOfThePool) {
  Pool* pool = PoolCreate();
  Pool* other = PoolCreate();
  ASSERT_NE(pool, nullptr);
  ASSERT_NE(other, nullptr);
  void* first = PoolAlloc(pool, 16);
  void* middle = PoolAlloc(pool, 16);
  void* last = PoolAlloc(pool, 16);
  void* foreign = PoolAlloc(other, 16);
  int local = 0;

  PoolFree(pool, middle);
  PoolFree(pool, middle);  // already taken back: ignored
  PoolFree(pool, &local);
  PoolFree(pool, static_cast<BYTE*>(first) + 1);  // inside a block, not its start
  PoolFree(pool, foreign);
  PoolFree(pool, nullptr);
  PoolFree(nullptr, first);
  // The blocks not freed are still usable; under the sanitizers a wrong free shows.
  std::memset(first, 1, 16);
  std::memset(last, 1, 16);
  std::memset(foreign, 1, 16);
  PoolFree(pool, first);
  PoolFree(pool, last);
  PoolDestroy(pool);
  PoolDestroy(other);
}

TEST(Pool, NoneIsAccepted) {
  EXPECT_EQ(PoolAlloc(nullptr, 8), nullptr);
  PoolDestroy(nullptr);
}

TEST(Pool, HugeSizeFailsWithoutWrapping) {
  Pool* pool = PoolCreate();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(PoolAlloc(pool, SIZE_T(-1)), nullptr);
  EXPECT_EQ(PoolAlloc(pool, SIZE_T(-1) - 7), nullptr);
  PoolDestroy(pool);
}

// Whichever allocation fails, the caller gets none and nothing leaks (the
// sanitizer build checks the leaks).
TEST(Pool, SurvivesAllocationFailure) {
  for (LONG successes = 0; successes < 5; ++successes) {
    FailureCountdown countdown(successes);
    Pool* pool = PoolCreate();
    if (pool == nullptr) {
      EXPECT_EQ(successes, 0);
      continue;
    }
    int failures = 0;
    for (int i = 0; i < 5; ++i) {
      failures += PoolAlloc(pool, 32) == nullptr;
    }
    EXPECT_GE(failures, 1) << "after " << successes << " successes";
    PxSetAllocFailureCountdown(-1);
    EXPECT_NE(PoolAlloc(pool, 32), nullptr);  // the pool still works
    PoolDestroy(pool);
  }
}
