/*
 * Makes a temporary directory, gives it to the platform layer as its state directory and removes
 * it in TearDown. g_directory is empty until SetUp has run, so state files can be written only
 * after that.
 */
#include "support/state.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "pxwin/kernel.h"

namespace {
std::filesystem::path g_directory;
}

void TemporaryStateEnvironment::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pxdrv-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real directory name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_directory = pattern;
  PxSetStateDirectory(g_directory.c_str());
}

void TemporaryStateEnvironment::TearDown() {
  std::error_code ignored;
  // With an error code, a failed removal does not throw.
  std::filesystem::remove_all(g_directory, ignored);
}

const std::filesystem::path& TemporaryStateEnvironment::Directory() { return g_directory; }

std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(PXDRV_SOURCE_DIR) / relative;
}

std::filesystem::path WriteStateFile(const std::string& fileName, const std::string& bytes) {
  std::filesystem::path path = g_directory / fileName;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is answered.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
