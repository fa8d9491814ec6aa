// Helpers of the kernel tests: host paths of Windows paths and a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pxwin/kernel.h"

// The host path of a Windows path, or "" when the mapping fails.
inline std::string HostPath(const std::u16string& windowsPath) {
  char buffer[4096];
  return PxHostPathFromWindows(windowsPath.c_str(), buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

inline std::string StateRoot() { return PxStateDirectory(); }

// A fresh folder C:\<test name> for the files of one test.
class FolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    folder_ = u"C:\\" + std::u16string(name.begin(), name.end());
    std::filesystem::remove_all(HostPath(folder_));
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }

  // The Windows path of a file in the folder.
  std::u16string In(const std::u16string& name) const { return folder_ + u"\\" + name; }

  static void WriteHostFile(const std::u16string& path, const std::string& content) {
    std::ofstream(HostPath(path), std::ios::binary) << content;
  }

  static std::string ReadHostFile(const std::u16string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::u16string folder_;
};
