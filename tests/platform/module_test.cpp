/*
 * Checks that the Win32 module calls work on a host whose libraries are .so files: loading by
 * Windows name, reference counts, exports, file names, resources and string tables. Most of the
 * work goes through the helper library pxtstmod8, whose exports report how often it was attached
 * and under which handle. Reference counts belong to the whole process, so the tests give back the
 * references they take on that module; one left over would keep it loaded and upset a later test
 * that expects a first attach or a null handle.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/kernel_support.h"
#include "pxwin/module.h"

namespace {

// Global because the detach callback is a plain function pointer with no context argument. It is
// written from inside FreeLibrary and read after that call returns.
HMODULE g_detached = nullptr;
void RecordDetach(HMODULE module) { g_detached = module; }

// The cast checks nothing, so F must match the real signature of the export. A missing export
// comes back as a null F, so test the result before calling it.
template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

// The string is built from the returned length, which leaves out the NUL when the path fits. A
// null module asks for the path of the running program.
std::u16string FileName(HMODULE module) {
  WCHAR buffer[2048];
  DWORD length = GetModuleFileNameW(module, buffer, 2048);
  return std::u16string(buffer, length);
}

TEST(Modules, LoadsByWindowsNameAndCallsDllMain) {
  HMODULE module = LoadLibraryW(u"PXTSTMOD8.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  auto attachCount = Export<int (*)()>(module, "TestAttachCount");
  auto self = Export<HMODULE (*)()>(module, "TestSelf");
  auto fileName = Export<const WCHAR* (*)()>(module, "TestFileName");
  auto setDetachReport = Export<void (*)(void (*)(HMODULE))>(module, "TestSetDetachReport");
  ASSERT_NE(attachCount, nullptr);
  // The count is still 1 after two further loads below: only the load that brings the module in
  // runs its attach code.
  EXPECT_EQ(attachCount(), 1);
  EXPECT_EQ(self(), module);
  EXPECT_TRUE(FileName(module).ends_with(u"/libpxtstmod8.so"));
  EXPECT_EQ(std::u16string(fileName()), FileName(module));

  // Loading again, by another spelling or by path, counts the same module.
  EXPECT_EQ(LoadLibraryW(u"pxtstmod8"), module);
  EXPECT_EQ(LoadLibraryW(FileName(module).c_str()), module);
  EXPECT_EQ(GetModuleHandleW(u"pxtstmod8.dll"), module);
  EXPECT_EQ(attachCount(), 1);

  // The callback must be handed over while the module is still loaded, because the setter is code
  // inside it. Three LoadLibraryW calls have taken references by now, and GetModuleHandleW took
  // none, so two frees leave the module attached and the third detaches it.
  setDetachReport(RecordDetach);
  g_detached = nullptr;
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(g_detached, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(g_detached, module);
  // The fourth free has no reference left to give back. The old handle must be recognised as dead
  // and answered with an error.
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetModuleHandleW(u"pxtstmod8.dll"), nullptr);
}

TEST(Modules, ARefusedAttachFailsTheLoad) {
  // Attach runs inside LoadLibraryW, so the variable has to be set before the load. It is removed
  // again because the environment is shared with later tests that load the same module.
  setenv("PXTSTMOD8_REFUSE_ATTACH", "1", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"pxtstmod8.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  unsetenv("PXTSTMOD8_REFUSE_ATTACH");
  // A refused load must not leave the module registered, or a later load would find a half-started
  // one.
  EXPECT_EQ(GetModuleHandleW(u"pxtstmod8.dll"), nullptr);
}

TEST(Modules, MissingModulesAndExports) {
  // An unknown bare name, a path to an absent file and an empty name all end in the same error.
  const std::u16string missing[] = {u"nosuchmodule.dll", u"C:\\Windows\\System32\\nosuch.dll", u""};
  for (const std::u16string& name : missing) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load. The load spells the name in another case, so getting the format error and not the
  // not-found error also proves that the file was matched ignoring case.
  std::ofstream(HostPath(u"C:\\notalibrary.dll")) << "text";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"C:\\NotALibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);

  HMODULE module = LoadLibraryW(u"pxtstmod8.dll");
  ASSERT_NE(module, nullptr);
  // The module links the platform, but only its own exports are its own.
  for (const char* name : {"LoadLibraryW", "NoSuchExport"}) {
    // Reset on each round, so that the error of one name cannot satisfy the check for the next.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), nullptr);  // no ordinals
  FreeLibrary(module);
}

TEST(Modules, SystemLibrariesAreThePlatform) {
  HMODULE spooler = LoadLibraryW(u"spoolss.dll");
  ASSERT_NE(spooler, nullptr);
  // Different system library names, with or without extension or path, give one handle.
  EXPECT_EQ(LoadLibraryW(u"KERNEL32"), spooler);
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\compstui.dll"), spooler);
  EXPECT_TRUE(FileName(spooler).ends_with(u"/libpxplatform.so"));
  // The address looked up by name is the one this program is linked to, so there is a single copy
  // of the platform in the process.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(spooler, "LoadLibraryW")), reinterpret_cast<void*>(&LoadLibraryW));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(spooler));
  // The platform is never unloaded.
  EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), spooler);
}

TEST(Modules, ProgramModuleAndFileNameBuffer) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  const std::u16string path = FileName(nullptr);
  EXPECT_TRUE(path.ends_with(u"/test_platform"));
  EXPECT_EQ(FileName(program), path);

  // A short buffer gets the cut path and its NUL, and the answer is its size.
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Of the eight places one goes to the NUL, which leaves the first seven characters of the path.
  EXPECT_EQ(std::u16string(buffer), path.substr(0, 7));
}

// Holds one reference on the helper module during each test, which keeps its resource handles and
// string pointers valid. If the load in SetUp fails, gtest skips the test body.
class ModuleResources : public testing::Test {
 protected:
  void SetUp() override { module_ = LoadLibraryW(u"pxtstmod8.dll"); ASSERT_NE(module_, nullptr); }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

TEST_F(ModuleResources, FindsByNumberOrName) {
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    std::string bytes;
  };
  // Names and types may be numbers packed into a pointer or strings, and "#7" with "#10" must find
  // the same data as 7 with RT_RCDATA. The last entry gives its length, 16, because it holds NULs:
  // seven UTF-16 letters and a terminator of two bytes each.
  const Case cases[] = {
      {MAKEINTRESOURCEW(7), RT_RCDATA, "\x01\x02\x03"},
      {u"#7", u"#10", "\x01\x02\x03"},
      {MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(258), "\x02\x03"},
      {u"UTAH", u"fontdata", std::string("m\0e\0t\0r\0i\0c\0s\0\0\0", 16)},
  };
  for (const Case& c : cases) {
    HRSRC resource = FindResourceW(module_, c.name, c.type);
    ASSERT_NE(resource, nullptr);
    const void* bytes = LockResource(LoadResource(module_, resource));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), SizeofResource(module_, resource)), c.bytes);
  }
  SetLastError(0);
  // The error tells how far the search got: the type exists but not number 8, then the type itself
  // is absent, then the module has no resources.
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(8), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(7), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(7), RT_RCDATA), nullptr);  // the program has none
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // A resource handle of one module means nothing for another.
  HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(7), RT_RCDATA);
  EXPECT_EQ(LoadResource(nullptr, resource), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, resource), 0u);
}

TEST_F(ModuleResources, LoadStringCopiesCutsOrPoints) {
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(module_, 4227, buffer, 16), 5);
  EXPECT_EQ(std::u16string(buffer), u"Hello");
  EXPECT_EQ(LoadStringW(module_, 391, buffer, 16), 2);  // the stored NUL is not counted
  EXPECT_EQ(std::u16string(buffer), u"11");
  // Room for three characters means two letters and the NUL, and the answer counts the letters
  // only.
  EXPECT_EQ(LoadStringW(module_, 4227, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"He");

  // A size of 0 asks for a read-only pointer to the string itself.
  const WCHAR* direct = nullptr;
  // With size 0 the buffer argument is really the address of a pointer, hence the cast. Nothing is
  // copied, so the text is read by its returned length and stays valid only while the module is
  // loaded.
  EXPECT_EQ(LoadStringW(module_, 4227, reinterpret_cast<LPWSTR>(&direct), 0), 5);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::u16string(direct, 5), u"Hello");

  // The last id is 69763; cut to 16 bits it would be 4227 and wrongly find "Hello". The 'x' shows
  // that a failed lookup still writes an empty string.
  for (UINT id : {999u, 500u, 0x10000u + 4227u}) {
    buffer[0] = u'x';
    EXPECT_EQ(LoadStringW(module_, id, buffer, 16), 0);
    EXPECT_EQ(buffer[0], u'\0');
  }
  EXPECT_EQ(LoadStringW(nullptr, 4227, buffer, 16), 0);
}

}  // namespace
