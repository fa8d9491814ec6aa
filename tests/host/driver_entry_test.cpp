// The graphics library as the host loads it: its exports and the table of
// entry points it hands to the engine.
#include <gtest/gtest.h>

#include <vector>

#include "host/graphics_driver.h"
#include "host/host_error.h"

namespace {

// Three bytes are one too few for the DWORD answer, so the call fails but still reports the 4 it
// needs. With room enough the answer is 1, user mode; a query number other than DRVQUERY_USERMODE
// is refused with a different error.
TEST(DriverExportsTest, DrvQueryDriverInfoAnswersUserMode) {
  GraphicsDriver driver;
  auto query = reinterpret_cast<PFN_DrvQueryDriverInfo>(GetProcAddress(driver.Module(), "DrvQueryDriverInfo"));
  ASSERT_NE(query, nullptr);
  DWORD answer = 0;
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(query(DRVQUERY_USERMODE, &answer, 3, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 4u);
  EXPECT_TRUE(query(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
  EXPECT_EQ(answer, 1u);
  EXPECT_FALSE(query(2, &answer, sizeof answer, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// 15 is one byte less than DRVENABLEDATA takes with 8-byte pointers. A refused call leaves the
// structure untouched, so the count stays 0, and the host class turns the same refusal into an
// exception.
TEST(DriverExportsTest, DrvEnableDriverRefusesOldEnginesAndShortAnswers) {
  GraphicsDriver driver;
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(driver.Module(), "DrvEnableDriver"));
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA data{};
  SetLastError(0);
  EXPECT_FALSE(enable(0x10000, sizeof data, &data));
  EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
  SetLastError(0);
  EXPECT_FALSE(enable(DDI_DRIVER_VERSION_NT4, 15, &data));
  EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
  EXPECT_EQ(data.c, 0u);
  EXPECT_THROW(GraphicsDriver(GRAPHICS_LIBRARY_NAME, 0x10000), HostError);
}

TEST(DriverExportsTest, HandsTheEngine28EntryPointsInOrder) {
  GraphicsDriver driver;
  const DRVENABLEDATA& data = driver.EnableData();
  EXPECT_EQ(data.iDriverVersion, DDI_DRIVER_VERSION_NT4);
  // Must stop the test on a mismatch, since the loop below indexes the 28 expected values by the
  // driver's count.
  ASSERT_EQ(data.c, 28u);
  const std::vector<ULONG> expected = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28, 32,
                                       14, 15, 16, 12, 33, 35, 24, 25, 34, 37, 57, 58, 13, 53};
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i]) << i;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << i;
  }
}

}  // namespace
