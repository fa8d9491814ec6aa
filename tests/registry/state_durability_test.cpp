#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pxwin/kernel.h"
#include "pxwin/registry.h"

namespace {

// A state that goes with the process keeps its database's journal in memory
// and so never waits for the disk; an installed state writes ahead to a log
// it syncs. Both keep what was written for as long as they live.
TEST(StateDurability, OnlyATemporaryStateSkipsTheDisk) {
  const std::string original = PxStateDirectory();
  for (const bool temporary : {true, false}) {
    SCOPED_TRACE(temporary ? "temporary" : "durable");
    const std::filesystem::path state = original + (temporary ? "/temporary-state" : "/durable-state");
    std::filesystem::remove_all(state);
    if (temporary) {
      PxSetTemporaryStateDirectory(state.c_str());
    } else {
      PxSetStateDirectory(state.c_str());
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\PxTest\\Durability", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD written = 7;
    ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written),
              ERROR_SUCCESS);
    DWORD read = 0, size = sizeof read;
    EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(read, written);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(state / "spooler.db"));
    EXPECT_EQ(std::filesystem::exists(state / "spooler.db-wal"), !temporary);
  }
  PxSetStateDirectory(original.c_str());
  std::filesystem::remove_all(original + "/temporary-state");
  std::filesystem::remove_all(original + "/durable-state");
}

}  // namespace
