// The per-user macro list and the test of what a user's file is.
#include <gtest/gtest.h>

#include <string>

#include "pxwin/profile.h"
#include "pxwin/security.h"
#include "services/companions.h"
#include "services/macro_list.h"
#include "support/state.h"

namespace {

// Each UTF-16 unit is cut down to one char, so the result is faithful for ASCII text only, which
// is what these tests compare and print.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Value(const std::u16string& file, const char16_t* section, const char16_t* key) {
  WCHAR text[256] = {};
  GetPrivateProfileStringW(section, key, u"<none>", text, 256, file.c_str());
  return Narrow(text);
}

class MacroList : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateUserDataFolder());
    file_ = PerUserFile(u"macros.ini");
    // A null key removes the whole section. The file is the real per-user one and outlives a test,
    // so ids and names left by an earlier test would otherwise show up in the next.
    WritePrivateProfileStringW(MACRO_LIST_SECTION, nullptr, nullptr, file_.c_str());
    WritePrivateProfileStringW(MACRO_CONFIG_SECTION, nullptr, nullptr, file_.c_str());
  }
  // The account holds for the whole process; a test that switches it must not hand it on to the
  // next SetUp, which writes to the user's folder.
  void TearDown() override { PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr); }
  void Add(DWORD id, const char16_t* name, bool keep = false) {
    AddMacroToList({u"macros.ini", id, name, keep});
  }
  std::u16string file_;
};

TEST_F(MacroList, AnIdIsAddedInOrderOnceAndTheNameAlways) {
  WritePrivateProfileStringW(MACRO_LIST_SECTION, u"IDLIST0", u"3,9", file_.c_str());
  Add(7, u"Letterhead");
  EXPECT_EQ(Value(file_, MACRO_LIST_SECTION, u"IDLIST0"), "3,7,9");
  EXPECT_EQ(Value(file_, MACRO_CONFIG_SECTION, u"7"), "Letterhead");

  WritePrivateProfileStringW(MACRO_LIST_SECTION, u"IDLIST0", u"9,3", file_.c_str());  // as another program left it
  // B9 is planted here so that the last check can show that adding 9 with keep set removes it.
  WritePrivateProfileStringW(MACRO_CONFIG_SECTION, u"B9", u"1", file_.c_str());
  Add(9, u"Invoice", true);
  // The order 9,3 is the evidence: sorting the list again would have given 3,9.
  EXPECT_EQ(Value(file_, MACRO_LIST_SECTION, u"IDLIST0"), "9,3") << "a listed id writes nothing to MACROS";
  EXPECT_EQ(Value(file_, MACRO_CONFIG_SECTION, u"9"), "Invoice");
  EXPECT_EQ(Value(file_, MACRO_CONFIG_SECTION, u"B9"), "<none>");
}

TEST_F(MacroList, TenIdsAKeyAndTheListEndsAtTheFirstEmptyKey) {
  WritePrivateProfileStringW(MACRO_LIST_SECTION, u"IDLIST0", u"1,2,3,4,5,6,7,8,9,10", file_.c_str());
  WritePrivateProfileStringW(MACRO_LIST_SECTION, u"IDLIST1", u"12;13", file_.c_str());  // ";" ends the value
  WritePrivateProfileStringW(MACRO_LIST_SECTION, u"IDLIST3", u"99", file_.c_str());     // after a gap: not read
  Add(0, u"Zero");
  // Zero goes in front of the ten ids of IDLIST0 and the 12 of IDLIST1, twelve ids in all. The
  // first ten fill IDLIST0, which pushes 10 over into IDLIST1 beside 12. Neither 13 nor 99 was
  // read, so neither comes back.
  EXPECT_EQ(Value(file_, MACRO_LIST_SECTION, u"IDLIST0"), "0,1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(Value(file_, MACRO_LIST_SECTION, u"IDLIST1"), "10,12");
}

TEST_F(MacroList, NothingIsWrittenForTheSystemAccount) {
  PxSetProcessAccount(PX_ACCOUNT_SYSTEM, nullptr);
  Add(5, u"Five");
  EXPECT_EQ(Value(file_, MACRO_CONFIG_SECTION, u"5"), "<none>");
}

TEST(IsUserProfilePathTest, WholeFolderNamesAndTheAccountDecide) {
  const struct {
    const char16_t* path;
    bool user;
  } paths[] = {
      {u"C:\\Users\\u\\AppData\\Roaming\\PXDRV008\\PrtDrv\\m.ini", true},
      {u"c:\\windows\\system32\\m.ini", false},
      {u"C:\\Windows\\System32", false},
      {u"C:\\Windows\\System32x\\m.ini", true},  // another folder that only begins alike
      {u"C:\\Users\\u\\..\\..\\Windows\\.\\System32\\m.ini", false},
      {u"C:/Windows/System32/m.ini", false},
      {u"C:\\Windows\\System32\\..\\m.ini", true},
      {u"m.ini", true},
  };
  for (const auto& p : paths) EXPECT_EQ(IsUserProfilePath(p.path), p.user) << Narrow(p.path);
  // A user who happens to be called SYSTEM is still a user; the system account is not.
  ASSERT_TRUE(PxSetProcessAccount(PX_ACCOUNT_USER, u"SYSTEM"));
  EXPECT_TRUE(IsUserProfilePath(u"C:\\Users\\u\\m.ini"));
  ASSERT_TRUE(PxSetProcessAccount(PX_ACCOUNT_SYSTEM, u"Local System"));
  EXPECT_FALSE(IsUserProfilePath(u"C:\\Users\\u\\m.ini"));
  // There is no fixture here to restore the account, so the test does it itself.
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
}

}  // namespace
