// The test programs' main: every test gets a fresh state directory, so stored
// printers, printer data and INI files of one test never leak into another.
#include <gtest/gtest.h>

#include "support/state.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new TemporaryStateEnvironment);
  return RUN_ALL_TESTS();
}
