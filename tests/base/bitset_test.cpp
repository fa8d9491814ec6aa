/*
 * Exercises a fixed-size set of bits that lives in a pool: adding, asking, clearing, copying,
 * absent arguments and failed allocation. Each test gets a pool of its own from the fixture. The
 * tests release no set themselves, because destroying the pool in TearDown ends them all.
 */
#include <gtest/gtest.h>

#include "base/bitset.h"
#include "support/failure_countdown.h"

namespace {

class BitSetTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(pool, nullptr); }
  void TearDown() override { PoolDestroy(pool); }
  Pool* pool = PoolCreate();
};

}  // namespace

TEST_F(BitSetTest, AddsAndAnswersWithinBounds) {
  BitSet* set = BitSetCreate(pool, 20);
  ASSERT_NE(set, nullptr);
  for (DWORD i = 0; i < 20; ++i) {
    EXPECT_FALSE(BitSetHas(set, i)) << i;
  }
  // 0 and 19 are the ends of the set, 7 and 8 the two sides of a byte border.
  for (DWORD i : {0u, 7u, 8u, 19u}) {
    BitSetAdd(set, i);
  }
  for (DWORD i = 0; i < 20; ++i) {
    EXPECT_EQ(BitSetHas(set, i), i == 0 || i == 7 || i == 8 || i == 19) << i;
  }
  // Outside the set: ignored, and answered false (the sanitizers see any stray
  // access).
  for (DWORD i : {20u, 24u, 0x80000000u, 0xFFFFFFFFu}) {
    BitSetAdd(set, i);
    EXPECT_FALSE(BitSetHas(set, i)) << i;
  }
  BitSetClear(set);
  for (DWORD i = 0; i < 20; ++i) {
    EXPECT_FALSE(BitSetHas(set, i)) << i;
  }
}

TEST_F(BitSetTest, CopyIsIndependent) {
  BitSet* set = BitSetCreate(pool, 9);
  ASSERT_NE(set, nullptr);
  BitSetAdd(set, 3);
  BitSetAdd(set, 8);
  BitSet* copy = BitSetCopy(pool, set);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(BitSetHas(copy, 3));
  EXPECT_TRUE(BitSetHas(copy, 8));
  EXPECT_FALSE(BitSetHas(copy, 9));  // the copy has the original's count
  BitSetAdd(copy, 4);
  // Cleared after the copy gained 4: if the two shared their bits, 3 and 4 would now be missing
  // from the copy.
  BitSetClear(set);
  EXPECT_FALSE(BitSetHas(set, 4));
  EXPECT_TRUE(BitSetHas(copy, 3));
  EXPECT_TRUE(BitSetHas(copy, 4));
}

TEST_F(BitSetTest, EmptySetHoldsNothing) {
  BitSet* set = BitSetCreate(pool, 0);
  ASSERT_NE(set, nullptr);
  BitSetAdd(set, 0);
  EXPECT_FALSE(BitSetHas(set, 0));
  BitSetClear(set);
  // An empty set still copies to a real set, so null keeps meaning no source or no memory.
  EXPECT_NE(BitSetCopy(pool, set), nullptr);
}

TEST_F(BitSetTest, NoneIsAccepted) {
  EXPECT_EQ(BitSetCopy(pool, nullptr), nullptr);
  EXPECT_EQ(BitSetCreate(nullptr, 8), nullptr);
  BitSetClear(nullptr);
  BitSetAdd(nullptr, 0);
  EXPECT_FALSE(BitSetHas(nullptr, 0));
}

TEST_F(BitSetTest, AllocationFailureGivesNone) {
  // Made before the countdown starts, since a count of 0 makes the next allocation fail.
  BitSet* set = BitSetCreate(pool, 64);
  ASSERT_NE(set, nullptr);
  {
    FailureCountdown countdown(0);
    EXPECT_EQ(BitSetCreate(pool, 64), nullptr);
  }
  FailureCountdown countdown(0);
  EXPECT_EQ(BitSetCopy(pool, set), nullptr);
}
