/*
 * Drives the Win32 file calls against real host files and checks results together with last-error
 * codes. A test names its files by Windows path through In(), prepares them with WriteHostFile,
 * acts through handles from Open or through path calls, and often reads the outcome back from the
 * host, so the API is not merely confirming itself. Handles carry state between calls: the access
 * and sharing an open asked for limit what later opens, deletes, copies and moves may do until
 * that handle is closed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel_support.h"
#include "pxwin/kernel.h"

namespace {

using Files = FolderTest;

// Fixes the arguments these tests do not vary. A failed open returns INVALID_HANDLE_VALUE, not
// nullptr, and the caller must close a handle it gets, since an open handle can block later calls
// on the same file.
HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Files, DispositionsCreateOpenAndTruncateAsOnWindows) {
  // One row gives the disposition, whether a file holding "old" is there beforehand, and what must
  // follow. An empty contentAfter means the file exists but was created or truncated, while "old"
  // means it was left alone.
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    const char* contentAfter;  // nullptr: no file
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each row gets its own name, "fa", "fb" and so on, so no row sees a file left by another. The
    // increment happens here, so the index in failure messages counts from 1.
    std::u16string path = In(u"f" + std::u16string(1, static_cast<char16_t>(u'a' + index++)));
    if (c.exists) WriteHostFile(path, "old");
    // A non-zero start value shows that a successful open sets the last error too: plain success
    // must reset it to ERROR_SUCCESS, and CREATE_ALWAYS or OPEN_ALWAYS on an existing file must
    // report ERROR_ALREADY_EXISTS although the open works.
    SetLastError(12345);
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << index;
    EXPECT_EQ(GetLastError(), c.lastError) << index;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(std::filesystem::exists(HostPath(path)), c.contentAfter != nullptr) << index;
    if (c.contentAfter != nullptr) {
      EXPECT_EQ(ReadHostFile(path), c.contentAfter) << index;
    }
  }
}

TEST_F(Files, OpenFailuresNameTheCause) {
  // A missing parent folder is a path error whatever the disposition, and differs from a missing
  // file. Opening a folder is denied, climbing above the drive root makes the name invalid, and 0
  // is not a disposition.
  const struct {
    std::u16string path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {In(u"missing\\f.txt"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {In(u"missing\\f.txt"), OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {folder_, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"C:\\..\\outside", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {In(u"f.txt"), 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(Open(c.path, GENERIC_READ, 0, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // The file does not exist either, so this also fixes the order of the checks: the bad
  // combination is reported before the missing file.
  EXPECT_EQ(Open(In(u"t.txt"), GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);  // truncating needs write access
}

TEST_F(Files, ReadsWritesAndSeeks) {
  HANDLE file = Open(In(u"data.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  // Starting at 7 shows that the call really stores the high part, which is 0 for a file of 11
  // bytes.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
  char buffer[16] = {};
  // From offset 6 only 11 - 6 = 5 bytes remain, so a request for 16 succeeds with a short count.
  // The zeroed buffer supplies the NUL that the string comparison needs.
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buffer, "world");
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);

  // The end is at 11, so -5 lands on 6; from there -2 gives 4 and the next move of 1 gives 5.
  EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_CURRENT), 4u);
  LONG moveHigh = 0;
  EXPECT_EQ(SetFilePointer(file, 1, &moveHigh, FILE_CURRENT), 5u);
  EXPECT_EQ(moveHigh, 0);
  SetLastError(0);
  // 5 - 20 would be before the start. The refused seek must leave the pointer at 5, which the next
  // seek from the current position relies on.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  moveHigh = 1;  // 4 GiB + 5 fits only with a high part
  // With a high part of 1 and a low part of 0 the move is 4 GiB from offset 5. The low half of the
  // new position is returned and the high half comes back through moveHigh.
  EXPECT_EQ(SetFilePointer(file, 0, &moveHigh, FILE_CURRENT), 5u);
  EXPECT_EQ(moveHigh, 1);
  // SetEndOfFile cuts at the current pointer, so going back to 2 first shortens the file from 11
  // bytes to "he".
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 2u);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadHostFile(In(u"data.bin")), "he");

  SetLastError(0);
  // Nothing was opened since the close, so the old handle value cannot have been reused and must
  // be refused.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST_F(Files, AccessIsCheckedAgainstTheOpenMode) {
  WriteHostFile(In(u"f.txt"), "abc");
  // Both opens share reading and writing so that they can exist side by side; otherwise the second
  // would fail on sharing before access could be tested.
  HANDLE reader = Open(In(u"f.txt"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE writer = Open(In(u"f.txt"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char byte = 0;
  DWORD done = 0;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  SetLastError(0);
  EXPECT_FALSE(ReadFile(writer, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  CloseHandle(writer);
}

TEST_F(Files, ShareModesAreEnforcedBetweenOpens) {
  const std::u16string path = In(u"shared.txt");
  WriteHostFile(path, "abc");
  // Sharing is checked both ways: the second open's access must be allowed by the first one's
  // share mode, and the first one's access by the second's. In the fourth row both only read, yet
  // the second fails because it shares nothing while a reader is open.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  const Case cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},  // write not shared
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, 0, false},  // would lock out the reader
      {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_WRITE, 0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, true},  // attributes only
  };
  for (const Case& c : cases) {
    HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // The first handle must go before the next row, or its share mode would decide that row's
    // opens as well.
    CloseHandle(first);
  }
  // A second writer of a file created without sharing fails and the first one carries on.
  HANDLE creator = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(creator, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(creator, "kept", 4, &done, nullptr));
  CloseHandle(creator);
  EXPECT_EQ(ReadHostFile(path), "kept");
}

TEST_F(Files, DeleteAndRenameNeedDeleteSharing) {
  const std::u16string path = In(u"open.txt");
  WriteHostFile(path, "abc");
  HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExW(path.c_str(), In(u"moved.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(file);

  // With delete sharing the file can be deleted while it is open. Its absence is checked only
  // after the close, since on Windows a deleted file may keep its name until its last handle is
  // gone.
  file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  CloseHandle(file);
  EXPECT_FALSE(std::filesystem::exists(HostPath(path)));

  // Replacing a file is deleting it, as far as its opens are concerned.
  const std::u16string target = In(u"target.txt");
  WriteHostFile(path, "new");
  WriteHostFile(target, "old");
  // This handle shares reading but not deletion, so both ways of replacing the target must fail,
  // and the target must still hold "old" afterwards.
  file = Open(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  SetLastError(0);
  EXPECT_FALSE(CopyFileW(path.c_str(), target.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(file);
  EXPECT_EQ(ReadHostFile(target), "old");
}

TEST_F(Files, FileTimeIsTheLastWriteTime) {
  const std::u16string path = In(u"dated.txt");
  WriteHostFile(path, "x");
  // 2020-01-02 03:04:05.5 UTC
  const timespec times[2] = {{1577934245, 500000000}, {1577934245, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, HostPath(path).c_str(), times, 0), 0);
  HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  FILETIME lastWrite{}, lastAccess{}, creation{};
  ASSERT_TRUE(GetFileTime(file, &creation, &lastAccess, &lastWrite));
  CloseHandle(file);
  const std::uint64_t ticks = (std::uint64_t(lastWrite.dwHighDateTime) << 32) | lastWrite.dwLowDateTime;
  // A FILETIME counts 100 ns ticks since 1601. The seconds since 1970 are multiplied by 10000000,
  // the half second adds 5000000, and the last term is the distance from 1601 to 1970.
  EXPECT_EQ(ticks, 1577934245ull * 10000000ull + 5000000ull + 116444736000000000ull);
  SYSTEMTIME when{};
  ASSERT_TRUE(FileTimeToSystemTime(&lastWrite, &when));
  EXPECT_EQ(when.wYear, 2020);
  EXPECT_EQ(when.wMonth, 1);
  EXPECT_EQ(when.wDay, 2);
  // Days count from Sunday as 0.
  EXPECT_EQ(when.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(when.wHour, 3);
  EXPECT_EQ(when.wMinute, 4);
  EXPECT_EQ(when.wSecond, 5);
  EXPECT_EQ(when.wMilliseconds, 500);

  // A handle opened for no access still answers the times.
  file = Open(path, 0, 0, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME again{};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &again));
  EXPECT_EQ(CompareFileTime(&again, &lastWrite), 0);
  CloseHandle(file);
}

TEST_F(Files, AttributesAndFolders) {
  WriteHostFile(In(u"plain.txt"), "x");
  WriteHostFile(In(u"locked.txt"), "x");
  // A host file without write permission must show up as read-only. That also has to stop
  // DeleteFileW, although a POSIX host decides deletion by the folder's permissions and not the
  // file's.
  std::filesystem::permissions(HostPath(In(u"locked.txt")), std::filesystem::perms::owner_read);
  EXPECT_EQ(GetFileAttributesW(In(u"plain.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(In(u"locked.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(In(u"locked.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetFileAttributesW(folder_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  SetLastError(0);
  // A missing last name and a missing folder before it give different errors, so callers can tell
  // which part of the path is absent.
  EXPECT_EQ(GetFileAttributesW(In(u"none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(In(u"none\\x.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(CreateDirectoryW(In(u"sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(In(u"sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(In(u"none\\sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // This file keeps the folder from being removed until it is deleted below.
  WriteHostFile(In(u"sub\\f"), "x");
  EXPECT_FALSE(RemoveDirectoryW(In(u"sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // DeleteFileW refuses an existing folder with an access error; once the folder is gone, the same
  // call reports a missing file.
  EXPECT_FALSE(DeleteFileW(In(u"sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileW(In(u"SUB\\F").c_str()));  // names match ignoring case
  EXPECT_TRUE(RemoveDirectoryW(In(u"sub").c_str()));
  EXPECT_FALSE(DeleteFileW(In(u"sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, CopyKeepsContentAndTimeAndLeavesNothingHalfDone) {
  const std::u16string from = In(u"from.txt");
  const std::u16string to = In(u"to.txt");
  WriteHostFile(from, "content");
  // A time far in the past makes the check meaningful: a copy stamped with the current time would
  // not match it.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, HostPath(from).c_str(), times, 0), 0);
  ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(ReadHostFile(to), "content");
  struct stat info {};
  ASSERT_EQ(stat(HostPath(to).c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);

  WriteHostFile(from, "newer");
  SetLastError(0);
  // TRUE as the last argument means fail if the target exists, so the target must keep the earlier
  // content. With FALSE the same copy replaces it.
  EXPECT_FALSE(CopyFileW(from.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadHostFile(to), "content");
  EXPECT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(ReadHostFile(to), "newer");

  EXPECT_FALSE(CopyFileW(In(u"none.txt").c_str(), In(u"copy.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFileW(from.c_str(), folder_.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // After two successful and three failed copies, only from.txt and to.txt may be in the folder.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HostPath(folder_))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST_F(Files, MoveReplacesOnlyWhenAsked) {
  const std::u16string a = In(u"a.txt");
  const std::u16string b = In(u"b.txt");
  WriteHostFile(a, "A");
  WriteHostFile(b, "B");
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHostFile(b), "A");
  EXPECT_FALSE(std::filesystem::exists(HostPath(a)));
  // The move above took a.txt away, so the source is what is missing here. In the next move the
  // source exists and the target's folder does not, which gives the path error.
  EXPECT_FALSE(MoveFileExW(a.c_str(), In(u"c.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFileExW(b.c_str(), In(u"none\\c.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
