/*
 * Creates a uniquely named directory before the tests, hands it to PxSetStateDirectory and removes
 * it afterwards. The path is held in one file-wide variable, so Directory() is empty until SetUp
 * has run.
 */
#include "support/state.h"

#include <cstdlib>
#include <unistd.h>

#include "pxwin/kernel.h"

namespace {
std::filesystem::path g_directory;
}

void TemporaryStateEnvironment::SetUp() {
  // mkdtemp replaces the six X in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "pxdrv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_directory = pattern;
  PxSetStateDirectory(g_directory.c_str());
}

void TemporaryStateEnvironment::TearDown() {
  // With an error code, remove_all reports a failure there instead of throwing during teardown.
  std::error_code ignored;
  std::filesystem::remove_all(g_directory, ignored);
}

const std::filesystem::path& TemporaryStateEnvironment::Directory() { return g_directory; }

std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(PXDRV_SOURCE_DIR) / relative;
}
