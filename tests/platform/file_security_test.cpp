// Accounts and the access lists of files: the descriptor language, what the
// file functions grant each account, and the process's token.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel_support.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/security.h"
#include "pxwin/version.h"

namespace {

// Cuts each UTF-16 unit down to a char, which keeps the text intact as long as it is ASCII, as the
// account names and descriptors here are.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The account is a setting of the whole process, so TearDown puts the administrator back even if a
// test left early through a failed assertion. Without this, later tests would run with the rights
// of another account.
class FileSecurity : public FolderTest {
 protected:
  void TearDown() override { PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr); }
  // FALSE can mean that the text was refused or that the file call was. The descriptor is
  // allocated by the conversion and has to be released with LocalFree on both outcomes of the file
  // call.
  static BOOL SetAccess(const std::u16string& file, const char16_t* text) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr)) {
      return FALSE;
    }
    const BOOL set = SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
  }
  static std::string Access(const std::u16string& file) {
    DWORD needed = 0;
    // Called with no buffer just to learn the size. Its failure is expected and not checked.
    GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    // An empty string stands for failure. It cannot be mistaken for a list, since even an empty
    // list reads back as "D:".
    if (!GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return "";
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr)) {
      return "";
    }
    std::string result = Narrow(text);
    LocalFree(text);
    return result;
  }
  // Tests access by opening alone. The handle is closed at once, so it cannot get in the way of a
  // later open through its share mode.
  static bool Opens(const std::u16string& file, DWORD access) {
    HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
  }
};

TEST_F(FileSecurity, TheDescriptorLanguageReadsBackInItsCanonicalSpelling) {
  // The spelling that comes back is not always the one put in. GR on a file becomes FR, 0x1f01ff
  // is full file access and becomes FA, and S-1-5-32-545 is the Users group, BU. The owner part is
  // missing because only the access list is asked for. The refused texts have an unknown right, an
  // unknown account, no closing bracket, an unknown part and a field too few.
  const struct {
    const char16_t* text;
    const char* canonical;  // none: refused
  } cases[] = {
      {u"D:P(A;;FA;;;SY)(A;;GR;;;BU)", "D:P(A;;FA;;;SY)(A;;FR;;;BU)"},
      {u"O:BAD:(D;;FW;;;S-1-5-32-545)(A;;0x1f01ff;;;WD)", "D:(D;;FW;;;BU)(A;;FA;;;WD)"},
      {u"D:", "D:"},
      {u"D:(A;;XX;;;SY)", nullptr},
      {u"D:(A;;FA;;;ZZ)", nullptr},
      {u"D:(A;;FA;;;SY", nullptr},
      {u"Q:SY", nullptr},
      {u"D:(A;;FA;;SY)", nullptr},
  };
  for (const auto& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const BOOL made = ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, nullptr);
    EXPECT_EQ(made != FALSE, c.canonical != nullptr) << Narrow(c.text);
    // A refused text has no descriptor to convert or free.
    if (!made) continue;
    LPWSTR text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                     DACL_SECURITY_INFORMATION, &text, nullptr));
    EXPECT_EQ(Narrow(text), c.canonical);
    LocalFree(text);
    LocalFree(descriptor);
  }
}

TEST_F(FileSecurity, TheFileFunctionsGrantWhatTheListAllowsTheAccount) {
  const std::u16string file = In(u"shared.ini");
  WriteHostFile(file, "[a]\nk=v\n");
  EXPECT_EQ(Access(file), "D:(A;;FA;;;WD)") << "a file without a list is open to everyone";
  ASSERT_TRUE(SetAccess(file, u"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)"));
  EXPECT_EQ(Access(file), "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)");

  // Follows from the list set above: full access for the system and the administrators, read
  // access for users. The user account can therefore read but not write.
  const struct {
    DWORD account;
    bool reads;
    bool writes;
  } accounts[] = {{PX_ACCOUNT_ADMINISTRATOR, true, true}, {PX_ACCOUNT_USER, true, false}, {PX_ACCOUNT_SYSTEM, true, true}};
  for (const auto& a : accounts) {
    ASSERT_TRUE(PxSetProcessAccount(a.account, nullptr));
    EXPECT_EQ(Opens(file, GENERIC_READ), a.reads) << a.account;
    EXPECT_EQ(Opens(file, GENERIC_WRITE), a.writes) << a.account;
    // Cleared so that the access error checked below has to come from this write and not from the
    // failed open before it.
    SetLastError(0);
    const BOOL written = WritePrivateProfileStringW(u"a", u"k", u"w", file.c_str());
    EXPECT_EQ(written != FALSE, a.writes) << a.account;
    if (!a.writes) {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
  }
  // A user may neither delete the file nor change its list.
  PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  EXPECT_FALSE(DeleteFileW(file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetAccess(file, u"D:(A;;FA;;;WD)"));
  // Back to an account with full access, since the next step replaces the list again.
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  // A deny entry wins whatever its place.
  ASSERT_TRUE(SetAccess(file, u"D:(A;;FA;;;BA)(D;;FW;;;BU)"));
  // The administrator's token is in the Users group too, so the entry that denies writing to BU
  // applies, although full access for BA stands before it. Reading is not denied and still works.
  EXPECT_FALSE(Opens(file, GENERIC_WRITE));
  EXPECT_TRUE(Opens(file, GENERIC_READ));
}

TEST_F(FileSecurity, TheTokenNamesTheAccountByItsIdentity) {
  const struct {
    DWORD account;
    const char16_t* userName;
    bool system;
    const char* name;
  } cases[] = {
      {PX_ACCOUNT_SYSTEM, nullptr, true, "SYSTEM"},
      {PX_ACCOUNT_USER, u"SYSTEM", false, "SYSTEM"},
      {PX_ACCOUNT_SYSTEM, u"Local System", true, "Local System"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PxSetProcessAccount(c.account, c.userName));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // The usual pair of calls: the first fails and reports the size, the second fills a buffer of
    // that size.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    // The SID lies inside `buffer`, so it can be used only as long as the buffer lives.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    EXPECT_EQ(IsWellKnownSid(sid, WinLocalSystemSid) != FALSE, c.system);
    LPWSTR text = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
    // rfind with position 0 tests for a beginning. S-1-5-18 is the local system, and S-1-5-21-
    // begins the identities of ordinary accounts.
    EXPECT_EQ(Narrow(text).rfind(c.system ? "S-1-5-18" : "S-1-5-21-", 0), 0u) << Narrow(text);
    LocalFree(text);
    CloseHandle(token);
    WCHAR name[64];
    DWORD length = 64;
    ASSERT_TRUE(GetUserNameW(name, &length));
    EXPECT_EQ(Narrow(name), c.name);
  }
  EXPECT_FALSE(PxSetProcessAccount(7, nullptr));
}

// Membership is asked of the token's groups, as they were when it was opened.
TEST_F(FileSecurity, TheTokenHoldsTheGroupsOfItsAccount) {
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  // Four bytes are too few for any SID, so the call has to refuse and report the size it needs.
  DWORD size = 4;
  EXPECT_FALSE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  size = sizeof administrators;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  EXPECT_TRUE(IsWellKnownSid(administrators, WinBuiltinAdministratorsSid));
  BYTE users[SECURITY_MAX_SID_SIZE];
  size = sizeof users;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size));
  // The administrator is also in Users, while the system account counts as an administrator but is
  // not in Users.
  const struct {
    DWORD account;
    bool administrator;
    bool user;
  } cases[] = {
      {PX_ACCOUNT_USER, false, true},
      {PX_ACCOUNT_ADMINISTRATOR, true, true},
      {PX_ACCOUNT_SYSTEM, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    ASSERT_TRUE(PxSetProcessAccount(c.account, nullptr));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Starts as neither TRUE nor FALSE. If the call left it alone it would read as membership, and
    // the first case expects none.
    BOOL member = -1;
    ASSERT_TRUE(CheckTokenMembership(token, administrators, &member));
    EXPECT_EQ(member != FALSE, c.administrator);
    ASSERT_TRUE(CheckTokenMembership(token, users, &member));
    EXPECT_EQ(member != FALSE, c.user);
    // An account changed later does not change an open token.
    PxSetProcessAccount(c.administrator ? PX_ACCOUNT_USER : PX_ACCOUNT_ADMINISTRATOR, nullptr);
    ASSERT_TRUE(CheckTokenMembership(token, administrators, &member));
    EXPECT_EQ(member != FALSE, c.administrator);
    // A null token asks about the process as it is now. The account was just switched to the
    // opposite kind, so the answer is the reverse of the open token's.
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    EXPECT_EQ(member != FALSE, !c.administrator);
    CloseHandle(token);
  }
  // The first byte of a SID is its revision, which has to be 1. With 7 the call fails instead of
  // answering that there is no membership.
  BYTE bad[8] = {7};
  BOOL member = FALSE;
  EXPECT_FALSE(CheckTokenMembership(nullptr, bad, &member));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
}

TEST(SystemVersion, ACurrentWindowsUnlessTheStateSaysOtherwise) {
  OSVERSIONINFOW version{};
  // The caller has to state the size of its structure before the call. The 8 bytes tried below are
  // too few and are refused.
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(&version));
  EXPECT_EQ(version.dwMajorVersion, 10u);
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
  version.dwOSVersionInfoSize = 8;
  EXPECT_FALSE(GetVersionExW(&version));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VirtualClock, SleepAdvancesItWithoutWaiting) {
  PxSetVirtualClock(TRUE);
  const DWORD start = GetTickCount();
  Sleep(3600 * 1000);
  // An hour of sleep moves the tick count by 3,600,000 milliseconds at once. The unsigned
  // difference stays right even if the counter wraps in between.
  EXPECT_EQ(GetTickCount() - start, 3600u * 1000);
  PxSetVirtualClock(FALSE);
}

TEST_F(FileSecurity, MembershipOfTheWellKnownGroupsFollowsTheAccount) {
  BYTE administrators[68] = {};
  DWORD size = 4;
  EXPECT_FALSE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The failed call replaced the 4 with the size it needs, and the next call passes exactly that
  // number.
  ASSERT_GT(size, 4u);
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  EXPECT_TRUE(IsWellKnownSid(administrators, WinBuiltinAdministratorsSid));
  struct Case {
    DWORD account;
    BOOL administrator;
  };
  for (const Case c : {Case{PX_ACCOUNT_USER, FALSE}, Case{PX_ACCOUNT_ADMINISTRATOR, TRUE}, Case{PX_ACCOUNT_SYSTEM, TRUE}}) {
    ASSERT_TRUE(PxSetProcessAccount(c.account, nullptr));
    // Set to 2 and compared exactly, so the call has to store TRUE or FALSE itself and not just
    // some value other than zero.
    BOOL member = 2;
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    EXPECT_EQ(member, c.administrator) << c.account;
  }
  BOOL member = FALSE;
  // A missing SID makes the call itself fail, which is different from a successful call that
  // answers FALSE.
  EXPECT_FALSE(CheckTokenMembership(nullptr, nullptr, &member));
}

}  // namespace
