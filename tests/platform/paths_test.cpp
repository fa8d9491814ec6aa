/*
 * Checks how Windows paths map to host paths below the state directory, which paths are refused
 * with which error, and what the folder and name getters return. HostPath does the mapping and
 * yields an empty string on failure, while the refusal tests call PxHostPathFromWindows directly
 * to see the error code. The state directory is shared by the whole process, so the test that
 * moves it has to put it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel_support.h"
#include "pxwin/kernel.h"

namespace {

constexpr DWORD PATH_SIZE = 1024;

struct MappingCase {
  std::u16string windowsPath;
  std::string hostPath;  // "~/" stands for the state directory
};

// Dropping just the "~" keeps the slash: with a root of /s, "~/C/x" becomes "/s/C/x". Other paths
// come back unchanged, because absolute host paths and relative paths are not placed under the
// state directory.
std::string Expand(const std::string& path) {
  return path.starts_with("~/") ? StateRoot() + path.substr(1) : path;
}

TEST(Paths, MapsWindowsAndHostPaths) {
  // A leading backslash means the root of drive C, but a leading forward slash marks a host path
  // that only gets its separators changed. Trailing dots and spaces fall away from each name, so
  // "a." and "b " become "a" and "b". Characters turn into UTF-8: the surrogate pair of U+1F600
  // becomes four bytes.
  const MappingCase cases[] = {
      {u"C:\\Windows\\System32\\x.dll", "~/C/Windows/System32/x.dll"},
      // Drive letters and existing names match ignoring case; new names keep theirs.
      {u"c:\\WINDOWS\\system32\\New.DLL", "~/C/Windows/System32/New.DLL"},
      {u"C:/Windows/SysWOW64", "~/C/Windows/SysWOW64"},
      {u"\\Windows\\a.txt", "~/C/Windows/a.txt"},
      {u"d:\\data\\f", "~/D/data/f"},
      {u"C:\\Windows\\..\\Users", "~/C/Users"},
      {u"C:\\a\\.\\b\\\\c\\", "~/C/a/b/c"},
      {u"C:\\a.\\b ", "~/C/a/b"},
      {u"\\\\?\\C:\\Windows", "~/C/Windows"},
      {u"C:\\caf\u00e9\\\U0001F600", "~/C/caf\xC3\xA9/\xF0\x9F\x98\x80"},
      {u"/tmp/x\\y", "/tmp/x/y"},
      {u"rel\\f.ppd", "rel/f.ppd"},
      {u"../models/a.ppd", "../models/a.ppd"},
  };
  for (const MappingCase& c : cases) {
    EXPECT_EQ(HostPath(c.windowsPath), Expand(c.hostPath)) << std::string(c.hostPath);
  }
}

struct RefusalCase {
  std::u16string windowsPath;
  DWORD error;
};

TEST(Paths, RefusesPathsThatLeaveTheRootOrAreNotNames) {
  // A ".." is fine as long as it stays below the root: in C:\Windows\..\..\etc the first one gets
  // back to the root and the second would leave it. The lone surrogate 0xD800 has no UTF-8 form.
  // Network paths and the empty path have error codes of their own.
  const RefusalCase cases[] = {
      {u"C:\\..", ERROR_INVALID_NAME},
      {u"C:\\Windows\\..\\..\\etc\\passwd", ERROR_INVALID_NAME},
      {u"\\..\\x", ERROR_INVALID_NAME},
      {u"C:..\\x", ERROR_INVALID_NAME},
      {u"C:\\a\\b*c", ERROR_INVALID_NAME},
      {u"C:\\a:b", ERROR_INVALID_NAME},
      {std::u16string(u"C:\\a") + char16_t(0xD800), ERROR_INVALID_NAME},
      {u"\\\\server\\share\\x", ERROR_BAD_NETPATH},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const RefusalCase& c : cases) {
    char buffer[4096];
    // Reset for each case, so that an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(PxHostPathFromWindows(c.windowsPath.c_str(), buffer, sizeof buffer));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Paths, HostPathNeedsRoomForTheNul) {
  std::string full = HostPath(u"C:\\Windows");
  std::string buffer(full.size() + 1, 'x');
  SetLastError(0);
  EXPECT_FALSE(PxHostPathFromWindows(u"C:\\Windows", buffer.data(), static_cast<DWORD>(full.size())));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_TRUE(PxHostPathFromWindows(u"C:\\Windows", buffer.data(), static_cast<DWORD>(full.size() + 1)));
  // The buffer is one longer than the text because of the NUL, so it is compared through c_str().
  EXPECT_EQ(std::string(buffer.c_str()), full);
}

TEST(Paths, StandardFoldersExist) {
  WCHAR temp[PATH_SIZE];
  ASSERT_GT(GetTempPathW(PATH_SIZE, temp), 0u);
  for (const std::u16string& folder :
       {std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"), std::u16string(u"C:\\Windows\\SysWOW64"),
        std::u16string(temp)}) {
    // An exact comparison: no other attribute bit may be set. The temp path is passed with its
    // trailing backslash, which must not matter.
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  }
  std::u16string tempPath = temp;
  EXPECT_TRUE(tempPath.starts_with(u"C:\\Users\\"));
  EXPECT_TRUE(tempPath.ends_with(u"\\AppData\\Local\\Temp\\"));
}

// Each getter with the buffer size that is one short, then exactly enough.
TEST(Paths, DirectoryGettersAnswerTheWindowsWay) {
  struct Getter {
    UINT (*call)(LPWSTR, UINT);
    std::u16string expected;
  };
  const Getter getters[] = {
      {GetWindowsDirectoryW, u"C:\\Windows"},
      {GetSystemDirectoryW, u"C:\\Windows\\System32"},
      {GetSystemWow64DirectoryW, u"C:\\Windows\\SysWOW64"},
  };
  for (const Getter& g : getters) {
    const auto length = static_cast<UINT>(g.expected.size());
    EXPECT_EQ(g.call(nullptr, 0), length + 1);
    std::u16string buffer(length + 1, u'x');
    // When the buffer is too short the result counts the NUL, and on success it does not.
    // C:\Windows has 10 characters, so a size of 10 returns 11 and leaves the buffer untouched,
    // while a size of 11 returns 10.
    EXPECT_EQ(g.call(buffer.data(), length), length + 1);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_EQ(g.call(buffer.data(), length + 1), length);
    EXPECT_EQ(buffer, g.expected + u'\0');
  }
  WCHAR temp[8];
  DWORD needed = GetTempPathW(8, temp);
  WCHAR full[PATH_SIZE];
  // GetTempPathW follows the same rule: the answer for the short buffer is one more than the
  // length of the full path.
  EXPECT_EQ(GetTempPathW(PATH_SIZE, full) + 1, needed);
}

TEST(Paths, UserAndComputerNames) {
  WCHAR name[256];
  // Room for the NUL alone is too little for a name, and the failing call replaces size with the
  // room needed.
  DWORD size = 1;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  DWORD needed = size;
  size = 256;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(std::u16string(name).size() + 1, size);
  WCHAR temp[PATH_SIZE];
  GetTempPathW(PATH_SIZE, temp);
  // "C:\Users" is 8 characters long, so the user name's folder starts with the backslash at index
  // 8.
  EXPECT_EQ(std::u16string(temp).find(std::u16string(u"\\") + name + u"\\"), 8u);

  size = 256;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  // Unlike GetUserNameW, this call leaves the NUL out of the size it hands back.
  EXPECT_EQ(std::u16string(name).size(), size);
  EXPECT_LE(size, 15u);
}

TEST(Paths, StateDirectoryFollowsTheSetting) {
  // Copied before the change, since StateRoot() answers with the new directory afterwards.
  const std::string original = StateRoot();
  const std::string other = original + "/nested-state";
  PxSetStateDirectory(other.c_str());
  EXPECT_EQ(StateRoot(), other);
  struct stat info {};
  // Setting the directory also creates the standard folders in it; nothing else in this test makes
  // them.
  EXPECT_EQ(stat((other + "/C/Windows/System32/spool/drivers/x64/3").c_str(), &info), 0);
  EXPECT_EQ(HostPath(u"C:\\x"), other + "/C/x");
  // The tests that run later in this process map their paths through the same setting.
  PxSetStateDirectory(original.c_str());
  EXPECT_EQ(HostPath(u"C:\\x"), original + "/C/x");
}

}  // namespace
