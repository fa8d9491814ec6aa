/*
 * Checks two promises of a critical section: its owner may enter again but must leave as often as
 * it entered, and other threads stay out meanwhile. Each test deletes its section only after the
 * helper threads are joined, so none can still be using it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pxwin/kernel.h"

namespace {

TEST(CriticalSection, IsRecursiveForItsOwner) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  BOOL otherGotIt = TRUE;
  // The probe needs a second thread, because the owner itself would get in. Joining at once makes
  // otherGotIt readable without a race.
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIt);
  LeaveCriticalSection(&section);
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&section);
    if (otherGotIt) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherGotIt);
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        // This read and write is not atomic: without the section, increments could be lost and the
        // total fall below 4 * 20000 = 80000.
        counter = counter + 1;
        LeaveCriticalSection(&section);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&section);
}

}  // namespace
