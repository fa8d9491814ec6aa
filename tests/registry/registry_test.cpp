/*
 * Checks the registry calls for values, keys, enumeration and the 32-bit view. The fixture opens a
 * key of its own under the current user for each test and removes the tree afterwards, while the
 * view test uses machine-wide keys and cleans up by itself. Many calls share one pattern: a size
 * goes in as the room available and comes back as the size used or needed, so it must be set again
 * before the next call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pxwin/registry.h"

namespace {

// A key of the current user named after the test, created afresh.
class RegistryTest : public testing::Test {
 protected:
  // Widening the test name character by character works because test names are plain ASCII
  // identifiers. The key starts empty only because TearDown deleted what an earlier run made.
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = u"Software\\PxTest\\" + std::u16string(name.begin(), name.end());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  // Deletes the whole tree, because a plain key delete refuses a key that still has subkeys, and a
  // test may leave some.
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  // Passes the bytes of the number as they lie in memory; the return value is the status of the
  // call, for the test to check.
  LSTATUS SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  std::u16string path_;
  HKEY key_ = nullptr;
};

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripWithTheSizeConvention) {
  const char16_t text[] = u"C:\\Users\\u\\AppData";
  // Sizes are in bytes and a string is stored with its NUL, so sizeof of the array is the right
  // number.
  ASSERT_EQ(RegSetValueExW(key_, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, u"InstallService", 1), ERROR_SUCCESS);
  // A null name sets the unnamed default value, which the empty name reads back below. Four
  // letters and the NUL take 10 bytes.
  ASSERT_EQ(RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"dflt"), 10), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call succeeds and reports the type and the size needed. The name differs
  // in case from the one stored.
  EXPECT_EQ(RegQueryValueExW(key_, u"path", nullptr, &type, nullptr, &size), ERROR_SUCCESS) << "size query";
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  std::vector<BYTE> buffer(size);
  DWORD small = 4;
  // Four bytes are too few, so the call fails and replaces `small` with the full size.
  EXPECT_EQ(RegQueryValueExW(key_, u"Path", nullptr, &type, buffer.data(), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, sizeof text);
  ASSERT_EQ(RegQueryValueExW(key_, u"PATH", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(buffer.data(), text, sizeof text), 0);

  DWORD value = 0;
  size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key_, u"InstallService", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  // Set again because the previous query left 4 here; 16 bytes are the eight characters of the
  // buffer.
  size = 16;
  char16_t dflt[8];
  EXPECT_EQ(RegQueryValueExW(key_, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(dflt), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(dflt), u"dflt");

  EXPECT_EQ(RegQueryValueExW(key_, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A REG_DWORD must be exactly four bytes, so two are refused.
  EXPECT_EQ(RegSetValueExW(key_, u"Short", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 2),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(key_, u"installservice"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key_, u"InstallService"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeysOpenCreateAndDelete) {
  HKEY child = nullptr;
  DWORD disposition = 0;
  // Creates the missing parents a and b on the way to c. The second call spells the path in
  // another case and must open the same key, not make a new one.
  ASSERT_EQ(RegCreateKeyExW(key_, u"a\\b\\c", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(child);
  ASSERT_EQ(RegCreateKeyExW(key_, u"A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  ASSERT_EQ(SetDword(child, u"X", 5), ERROR_SUCCESS);

  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key_, u"a\\missing", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(opened, nullptr);
  // A leading or doubled backslash is a malformed path, but a single trailing one is accepted.
  EXPECT_EQ(RegOpenKeyExW(key_, u"\\a", 0, KEY_READ, &opened), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(key_, u"a\\\\b", 0, KEY_READ, &opened), ERROR_BAD_PATHNAME);
  ASSERT_EQ(RegOpenKeyExW(key_, u"a\\b\\", 0, KEY_READ, &opened), ERROR_SUCCESS);
  // Rights belong to the handle, not the key: `child` is the parent's subkey and was written with
  // full access, while this handle was opened to read.
  EXPECT_EQ(SetDword(opened, u"Y", 1), ERROR_ACCESS_DENIED) << "opened for reading";

  char16_t name[8];
  // Counted in characters: in, it includes room for the NUL; out, it is the length without it, 1
  // for "c". That is why it is set again before the next call.
  DWORD length = 8;
  ASSERT_EQ(RegEnumKeyExW(opened, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"c");
  EXPECT_EQ(length, 1u);
  length = 8;
  EXPECT_EQ(RegEnumKeyExW(opened, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(opened);

  EXPECT_EQ(RegDeleteKeyW(key_, u"a\\b"), ERROR_ACCESS_DENIED) << "it has a subkey";
  // The key is deleted while `child` is still open. The handle then answers that its key is gone,
  // yet it must still be closed.
  EXPECT_EQ(RegDeleteKeyW(key_, u"a\\b\\c"), ERROR_SUCCESS);
  DWORD size = 4;
  DWORD value = 0;
  EXPECT_EQ(RegQueryValueExW(child, u"X", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_KEY_DELETED);
  RegCloseKey(child);
  EXPECT_EQ(RegDeleteKeyW(key_, u"a\\b\\c"), ERROR_FILE_NOT_FOUND);
  // An empty path names the root key itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrder) {
  for (const char16_t* name : {u"ServiceControl", u"ServiceControlDebug", u"LogFile"}) {
    ASSERT_EQ(SetDword(key_, name, 0), ERROR_SUCCESS);
  }
  // The second write changes the value in place; if it deleted and added again, ServiceControl
  // would move to the end of the list.
  ASSERT_EQ(SetDword(key_, u"ServiceControl", 2), ERROR_SUCCESS) << "rewriting keeps the place";
  std::vector<std::u16string> names;
  // The loop has no bound of its own: it ends when the call reports no more items, and any other
  // error leaves the test. The sizes are declared inside so that each round starts with full room.
  for (DWORD index = 0;; ++index) {
    char16_t name[32];
    DWORD length = 32;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = 4;
    LSTATUS status = RegEnumValueW(key_, index, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ServiceControl", u"ServiceControlDebug", u"LogFile"}));
}

TEST(RegistryViews, ThirtyTwoBitViewAndClassesRoot) {
  HKEY key = nullptr;
  // With the 32-bit flag, a key under Software is really kept under Software\WOW6432Node, where
  // the plain open below finds it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PxViewTest", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\WOW6432Node\\PxViewTest", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PxViewTest", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "not in the 64-bit view";
  // The delete must name the same view, since without the flag it would look where the key does
  // not exist.
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PxViewTest", KEY_WOW64_32KEY, 0), ERROR_SUCCESS);

  // The classes root is another way into SOFTWARE\Classes of the local machine, so a key made
  // through one is opened through the other.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{PX}", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CLSID\\{PX}", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Deleting CLSID as a tree takes {PX} with it, which the last open confirms.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{PX}", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}
