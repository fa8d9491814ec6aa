/*
 * Checks read-only file mappings: what can be mapped, how long a view lasts and which error each
 * refusal gives. A test writes a host file, opens it, makes a mapping from the file handle and
 * then a view from the mapping. Each step keeps what it needs from the one before, so handles may
 * be closed early while the view stays readable until it is unmapped.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel_support.h"
#include "pxwin/kernel.h"

namespace {

using FileMapping = FolderTest;

HANDLE OpenForReading(const std::u16string& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(FileMapping, AnEmptyFileCannotBeMapped) {
  WriteHostFile(In(u"empty.ppd"), "");
  HANDLE file = OpenForReading(In(u"empty.ppd"));
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  CloseHandle(file);
}

TEST_F(FileMapping, TheViewOutlivesItsHandlesAndLaterWrites) {
  const std::u16string path = In(u"model.ppd");
  WriteHostFile(path, "*PPD-Adobe: \"4.3\"\n");
  HANDLE file = OpenForReading(path);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // Offset 0 with length 0 maps the whole file.
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));

  // Another writer replaces the file meanwhile; the reader keeps what it mapped.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
  // CREATE_ALWAYS has just emptied the file, so these 18 bytes, the full text without its NUL, can
  // only come from what the view kept.
  EXPECT_EQ(std::memcmp(view, "*PPD-Adobe: \"4.3\"\n", 18), 0);

  EXPECT_TRUE(UnmapViewOfFile(view));
  SetLastError(0);
  // The address stopped being a view with the first unmap, so a second one is refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(FileMapping, TheMappingKeepsTheFileOpen) {
  const std::u16string path = In(u"kept.ppd");
  WriteHostFile(path, "abc");
  HANDLE file = OpenForReading(path);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  // The file stays open behind the mapping, with the sharing its open asked for.
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // A view may be shorter than its file: 2 of the 3 bytes are asked for.
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, "ab", 2), 0);
  CloseHandle(mapping);
  UnmapViewOfFile(view);
}

TEST_F(FileMapping, RefusesWhatAReadOnlyMappingCannotGive) {
  const std::u16string path = In(u"small.bin");
  WriteHostFile(path, "0123456789");
  HANDLE writeOnly = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  SetLastError(0);
  // PAGE_READONLY needs a handle opened for reading, which GENERIC_WRITE alone does not give.
  EXPECT_EQ(CreateFileMappingW(writeOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(writeOnly);

  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  SetLastError(0);
  // Here the protection value itself is refused, hence a parameter error and not the access error
  // above.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x04 /* PAGE_READWRITE */, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  // A maximum size of 11 is one byte more than the file has, and a read-only mapping cannot grow
  // the file to fit.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 11, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // The cases are set against the 10-byte file. Offset 1 is not a multiple of the 64 KiB
  // granularity, 0x10000 is aligned but lies past the end, and 11 bytes from offset 0 reach one
  // byte too far.
  const struct {
    DWORD offsetLow;
    SIZE_T bytes;
    DWORD error;
  } cases[] = {
      {1, 0, ERROR_MAPPED_ALIGNMENT},
      {0x10000, 0, ERROR_ACCESS_DENIED},
      {0, 11, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, c.offsetLow, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);  // a file is not a mapping
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(mapping);
  CloseHandle(file);
}

}  // namespace
