/*
 * Shows that a new thread starts with ERROR_SUCCESS and that an error it sets leaves the caller's
 * untouched.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pxwin/errors.h"

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_INVALID_PARAMETER);
  DWORD other = 0;
  std::thread([&] {
    other = GetLastError();
    SetLastError(ERROR_MORE_DATA);
  }).join();
  EXPECT_EQ(other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
