// The user's input for a sheet or dialog that a test opens: steps run one at
// a time whenever the window waits for input, until none are left.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/spooler.h"
#include "pxwin/types.h"
#include "pxwin/user_driven.h"

inline std::vector<std::function<void()>> g_steps;
inline std::size_t g_next = 0;

// The input idle handler (PxSetInputIdleHandler) that runs the next step.
inline BOOL RunSteps(void*) {
  if (g_next >= g_steps.size()) return FALSE;
  g_steps[g_next++]();
  return TRUE;
}

// A test whose sheets and dialogs run on these steps: the steps, the driven
// input and the recorded requests start empty, and the steps stop with the test.
class ScriptedSteps : public testing::Test {
 protected:
  void SetUp() override {
    g_steps.clear();
    g_next = 0;
    PxResetInput();
    PxClearRequests();
    PxSetInputIdleHandler(RunSteps, nullptr);
  }
  void TearDown() override {
    PxSetInputIdleHandler(nullptr, nullptr);
    PxResetInput();
  }
};

// Where the sheets read the dialog defaults file named `name` (the record's
// modelDefaultsName): the printer driver directory's "3" folder, which is made.
inline std::filesystem::path DialogDefaultsFile(const char16_t* name) {
  WCHAR folder[260] = {};
  DWORD needed = 0;
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  char host[4096] = {};
  EXPECT_TRUE(PxHostPathFromWindows((std::u16string(folder) + u"\\3\\" + name).c_str(), host, sizeof host));
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  return host;
}
