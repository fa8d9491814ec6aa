// File version information, global atoms and shell folders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel_support.h"
#include "pxwin/atom.h"
#include "pxwin/module.h"
#include "pxwin/shell.h"
#include "pxwin/version.h"

namespace {

// Reads the whole version resource of a file, or returns an empty vector if it has none. The
// handle starts at 1 to prove that the size call really sets it to 0.
std::vector<BYTE> VersionBlock(LPCWSTR file) {
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(file, &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  if (size > 0) {
    EXPECT_TRUE(GetFileVersionInfoW(file, handle, size, block.data()));
  }
  return block;
}

// Looks up one text in a version block. The value is a pointer into the block and its length
// counts characters with the NUL, so "8.00" has length 5 and 4 are copied. The copy lets the
// result outlive the block.
std::u16string StringValue(const std::vector<BYTE>& block, LPCWSTR path) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path, &value, &length)) return u"<none>";
  EXPECT_GT(length, 0u);
  return std::u16string(static_cast<const WCHAR*>(value), length - 1);  // without the NUL
}

TEST(VersionInfo, OfOurModuleByName) {
  const std::vector<BYTE> block = VersionBlock(u"pxuidrv8.dll");
  ASSERT_FALSE(block.empty());
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  // For the root the length is in bytes, while for the texts it is in characters.
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // The block is a plain byte array, so the structure is copied out instead of being read in place
  // through a cast pointer.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // Each half of the version packs two 16-bit numbers, the higher one first: 0x00080000 is 8.0 and
  // 345 is 0.345, together 8.0.0.345.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00080000u);
  EXPECT_EQ(fixed.dwFileVersionLS, 345u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  // Written as hex digits one after the other, the two words give 040904b0, the name of the string
  // table looked up below. Names in the path match ignoring case, and a table or value that is not
  // there is simply not found.
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);
  EXPECT_EQ(StringValue(block, u"\\StringFileInfo\\040904b0\\ProductVersion"), u"8.00");
  EXPECT_EQ(StringValue(block, u"\\STRINGFILEINFO\\040904B0\\OriginalFilename"), u"PXUIDRV8.DLL");
  EXPECT_EQ(StringValue(block, u"\\StringFileInfo\\040904b0\\NoSuchValue"), u"<none>");
  EXPECT_EQ(StringValue(block, u"\\StringFileInfo\\04070000\\ProductVersion"), u"<none>");
}

TEST(VersionInfo, FilesWithoutOne) {
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Windows\\no-such.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The stream is a temporary, so the file is written and closed before the next line asks about
  // it. An existing file that is no module gets a different error from a missing one.
  std::ofstream(HostPath(u"C:\\Windows\\text.dll")) << "not a module";
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Windows\\text.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // A module of ours without a version resource.
  EXPECT_EQ(GetFileVersionInfoSizeW(u"pxtstmod8.dll", &handle), 0u);
}

// A library that is not loaded and lies outside the platform's folder is
// not opened (its code would run): it has no version to tell.
TEST(VersionInfo, ModulesElsewhereAreNotOpened) {
  DWORD handle = 0;
  // Shows that the original has a version, so the 0 for its copy below comes from where the copy
  // lies and not from what it contains.
  ASSERT_GT(GetFileVersionInfoSizeW(u"pxuidrv8.dll", &handle), 0u);
  WCHAR own[1024];
  HMODULE platform = GetModuleHandleW(u"kernel32.dll");
  ASSERT_NE(platform, nullptr);
  ASSERT_GT(GetModuleFileNameW(platform, own, 1024), 0u);
  // The platform's own folder is found through the file name of its kernel32.dll module, and the
  // library to copy is taken from there.
  const std::filesystem::path folder = std::filesystem::path(std::u16string(own)).parent_path();
  // Overwriting lets the test run again when a copy from an earlier run is still in the folder.
  std::filesystem::copy_file(folder / "libpxuidrv8.so", HostPath(u"C:\\Windows\\pxcopy8.dll"),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Windows\\pxcopy8.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Loaded on purpose, it is read.
  HMODULE copy = LoadLibraryW(u"C:\\Windows\\pxcopy8.dll");
  ASSERT_NE(copy, nullptr);
  // Same file and same path as before: only the loading has changed the answer.
  EXPECT_GT(GetFileVersionInfoSizeW(u"C:\\Windows\\pxcopy8.dll", &handle), 0u);
  FreeLibrary(copy);
}

// A damaged block is read no further than its own lengths say.
TEST(VersionInfo, DamagedBlocksAreRefused) {
  std::vector<BYTE> block = VersionBlock(u"pxuidrv8.dll");
  // Makes sure the bytes changed below exist and that the block reaches well past its header.
  ASSERT_GT(block.size(), 64u);
  void* value = nullptr;
  UINT length = 0;
  std::vector<BYTE> cut = block;
  // The first two bytes hold the root's length, low byte first. Its header takes 6 bytes, its key
  // 32 and the padding 2, so at 40 the root ends just where the fixed part would begin.
  cut[0] = 40;  // the root ends inside its own fixed part
  cut[1] = 0;
  EXPECT_FALSE(VerQueryValueW(cut.data(), u"\\", &value, &length));
  std::vector<BYTE> huge = block;
  // Bytes 2 and 3 hold the length of the value, here 65535.
  huge[2] = 0xFF;  // a value longer than the root
  huge[3] = 0xFF;
  EXPECT_FALSE(VerQueryValueW(huge.data(), u"\\", &value, &length));
  // A 6-byte header followed by 8 bytes of key without a NUL. The root's length says 14, so the
  // search for the end of the key has to stop there.
  std::vector<BYTE> unterminated(6 + 8, 'A');
  unterminated[0] = static_cast<BYTE>(unterminated.size());
  unterminated[1] = 0;
  EXPECT_FALSE(VerQueryValueW(unterminated.data(), u"\\", &value, &length));
}

TEST(Atoms, CountedNamesIgnoringCase) {
  EXPECT_EQ(GlobalFindAtomW(u"PxTestAtom"), 0);
  const ATOM atom = GlobalAddAtomW(u"PxTestAtom");
  // Atoms made from strings start at 0xC000; smaller numbers are integer atoms.
  ASSERT_GE(atom, 0xC000);
  // Adding the name again in another case returns the same atom and raises its count to 2, so it
  // takes two deletions to remove it.
  EXPECT_EQ(GlobalAddAtomW(u"PXTESTATOM"), atom);
  EXPECT_EQ(GlobalFindAtomW(u"pxtestatom"), atom);
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"PxTestAtom"), atom);  // added twice, deleted once
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"PxTestAtom"), 0);
  // Here 0 means success, and a failed deletion returns the atom itself, as for this one that is
  // already gone.
  EXPECT_EQ(GlobalDeleteAtom(atom), atom);
  EXPECT_EQ(GlobalAddAtomW(u""), 0);
  // One character over the limit of 255 for an atom name.
  EXPECT_EQ(GlobalAddAtomW(std::u16string(256, u'x').c_str()), 0);
}

TEST(ShellFolders, StandardFoldersAndCreation) {
  WCHAR path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_SYSTEMX86, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\SysWOW64");
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_TRUE(std::u16string(path).starts_with(u"C:\\Users\\"));
  EXPECT_TRUE(std::u16string(path).ends_with(u"\\AppData\\Roaming"));
  // Deleted first, so that finding the folder afterwards proves the create flag made it.
  std::filesystem::remove_all(HostPath(u"C:\\Program Files\\Common Files"));
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(path)));
  // An unknown folder number and a missing result buffer are both refused as bad arguments.
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7777, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, nullptr), E_INVALIDARG);
}

}  // namespace
