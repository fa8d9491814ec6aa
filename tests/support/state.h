// A temporary state directory for the platform stand-in, removed at the end.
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
