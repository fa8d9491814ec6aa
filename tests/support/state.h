// A temporary state directory for the platform stand-in, removed at the end,
// and the files tests keep in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TemporaryStateEnvironment : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static const std::filesystem::path& Directory();
};

// Path of a file of tests/fixtures/ or models/ in the source tree.
std::filesystem::path SourcePath(const std::string& relative);

// Writes `bytes` to a file of the state directory; answers its path.
std::filesystem::path WriteStateFile(const std::string& fileName, const std::string& bytes);

// A whole file's bytes (none when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);
