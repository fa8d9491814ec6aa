// The Destination section and the mailbox layouts: the lists worked out
// from the record, the names the files and dialogs take, the two layout
// files with the administrators' right checked, and the section driven as a
// user drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "pxwin/prsht.h"
#include "pxwin/security.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "services/mailbox_files.h"
#include "services/process_account.h"
#include "settings/defaults.h"
#include "sheets/destination_lists.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui_library.h"

namespace {

std::vector<std::u16string> Texts(const std::vector<ListRow>& rows) {
  std::vector<std::u16string> texts;
  for (const ListRow& row : rows) texts.push_back(row.text);
  return texts;
}

std::vector<LONG> Data(const std::vector<ListRow>& rows) {
  std::vector<LONG> data;
  for (const ListRow& row : rows) data.push_back(row.data);
  return data;
}

TEST(MailboxNames, TheCheckTrimsAndRefuses) {
  struct Case {
    std::u16string name;
    DWORD limit;
    std::optional<std::u16string> checked;
  };
  const Case cases[] = {
      {u"Alice", 25, u"Alice"},
      {u" \tBob Smith\t ", 25, u"Bob Smith"},
      {u"a.b", 25, u"a.b"},
      {u"", 25, std::nullopt},
      {u" \t ", 25, std::nullopt},
      {u". . .", 25, std::nullopt},
      {u"who?", 25, std::nullopt},
      {u"a,b", 25, std::nullopt},
      {u"x;1", 25, std::nullopt},
      {u"[x]", 25, std::nullopt},
      {u"quo\"te", 25, std::nullopt},
      {u"line\nbreak", 25, std::nullopt},
      {std::u16string(25, u'n'), 25, std::u16string(25, u'n')},
      {std::u16string(26, u'n'), 25, std::nullopt},
      {u"  " + std::u16string(80, u'L') + u"  ", 80, std::u16string(80, u'L')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(CheckedMailboxName(c.name, c.limit), c.checked);
  }
}

class DestinationLists : public testing::Test {
 protected:
  PrivateSettings Priv(BYTE trays, WORD bin, WORD accessories = 0) const {
    PrivateSettings priv{};
    priv.mailboxTrays = trays;
    priv.destinationBin = bin;
    priv.accessoriesLow = accessories;
    return priv;
  }
  LoadedUiLibrary library_;
};

// Ten trays, three of them mailboxes: trays 8 to 10 are personal, stacker
// and sorter reach tray 7, and only users on trays 8 to 10 get a row.
TEST_F(DestinationLists, TenTraysWithThreeMailboxes) {
  const PrivateSettings priv = Priv(10, 8, 0x0020);
  const std::vector<MailboxUser> users = {{u"Ann", 9}, {u"Ben", 3}, {u"Cy", 10}};
  const DestinationRows list = BuildDestinationRows(priv, users, library_.Module());
  EXPECT_EQ(Texts(list.rows), (std::vector<std::u16string>{
                                  u"Standard Output Tray", u"Finisher", u"Stacker (up to Tray 7)",
                                  u"Sorter (up to Tray 7)", u"Ann (MQ Tray 9)", u"Cy (MQ Tray10)", u"MQ Tray 1",
                                  u"MQ Tray 2", u"MQ Tray 3", u"MQ Tray 4", u"MQ Tray 5", u"MQ Tray 6", u"MQ Tray 7",
                                  u"MQ Tray 8 (Mailbox)", u"MQ Tray 9 (Mailbox)", u"MQ Tray10 (Mailbox)"}));
  EXPECT_EQ(Data(list.rows), (std::vector<LONG>{0, -3, -1, -2, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(list.firstUserRow, 4u);
  EXPECT_EQ(list.userRows, 2u);
  EXPECT_EQ(Texts(BuildMailboxTrayRows(priv, library_.Module())),
            (std::vector<std::u16string>{u"MQ Tray 8", u"MQ Tray 9", u"MQ Tray10"}));

  // The stored destination: a user's row, the tray's own row, a mode.
  EXPECT_EQ(StoredDestinationRow(list, 9, u"Ann"), 4);
  EXPECT_EQ(StoredDestinationRow(list, 9, u""), 14);
  EXPECT_EQ(StoredDestinationRow(list, 9, u"Nobody"), 14);
  EXPECT_EQ(StoredDestinationRow(list, -2, u""), 3);
  EXPECT_EQ(StoredDestinationRow(list, 5, u""), 10);
  EXPECT_EQ(UserOfRow(u"Ann (MQ Tray 9)"), u"Ann");

  // After the mailbox count changed: the same text, the text before its
  // last " (", else the first row.
  const DestinationRows fewer = BuildDestinationRows(Priv(10, 0), users, library_.Module());
  EXPECT_EQ(RowAfterRebuild(fewer, u"MQ Tray 9 (Mailbox)"), 11);
  EXPECT_EQ(RowAfterRebuild(fewer, u"Ann (MQ Tray 9)"), 0);
  EXPECT_EQ(RowAfterRebuild(fewer, u"Stacker (up to Tray 7)"), 0);
}

TEST_F(DestinationLists, RowsByUnit) {
  // Every tray a mailbox: no stacker and no sorter.
  EXPECT_EQ(Data(BuildDestinationRows(Priv(4, 1), {}, library_.Module()).rows),
            (std::vector<LONG>{0, 1, 2, 3, 4}));
  // Neither trays nor finisher: the standard tray alone.
  EXPECT_EQ(Data(BuildDestinationRows(Priv(0, 0), {{u"Ann", 1}}, library_.Module()).rows), (std::vector<LONG>{0}));
  EXPECT_EQ(Data(BuildDestinationRows(Priv(0, 0, 0x0040), {}, library_.Module()).rows), (std::vector<LONG>{0, -3}));

  const std::vector<ListRow> ten = BuildMailboxNumberRows(10, library_.Module());
  ASSERT_EQ(ten.size(), 11u);
  EXPECT_EQ(ten[0].text, u"None");
  EXPECT_EQ(ten[1].text, u" 1 Mailbox");
  EXPECT_EQ(ten[3].text, u" 3 Mailboxes");
  EXPECT_EQ(ten[10].text, u"10 Mailboxes");
  EXPECT_EQ(Data(ten), (std::vector<LONG>{0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(RowOfData(ten, 8), 3);
  const std::vector<ListRow> four = BuildMailboxNumberRows(4, library_.Module());
  EXPECT_EQ(Texts(four), (std::vector<std::u16string>{u"None", u" 4 Mailboxes"}));
  EXPECT_EQ(Data(four), (std::vector<LONG>{0, 1}));
  EXPECT_EQ(Data(BuildMailboxNumberRows(0, library_.Module())), (std::vector<LONG>{0}));
}

TEST_F(DestinationLists, Enabling) {
  struct Case {
    BYTE trays;
    WORD bin;
    WORD accessories;
    SHORT mode;
    BYTE refresh;
    bool canModify;
    bool paperOk;
    bool layoutChosen;
    DestinationEnabling expected;
  };
  // destination, standard when full, staple/offset, mailboxes, edit users, delete, monitor
  const Case cases[] = {
      {0, 0, 0, 0, 0, true, true, false, {false, false, false, false, false, false, false}},
      {0, 0, 0x20, -3, 0, true, true, false, {true, false, true, false, false, false, false}},
      {10, 0, 0, 3, 0, true, true, false, {true, true, false, true, false, false, true}},
      {10, 8, 0, -1, 0, true, true, true, {true, false, false, true, true, true, true}},
      {10, 8, 0, 9, 0x40, true, true, false, {false, true, false, true, true, false, false}},
      {10, 8, 0, 9, 0, true, false, false, {false, true, false, true, true, false, true}},
      {10, 8, 0x20, -3, 0, false, true, true, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.trays) << " trays, mode " << c.mode);
    PrivateSettings priv = Priv(c.trays, c.bin, c.accessories);
    priv.destinationMode = c.mode;
    priv.refreshFlags = c.refresh;
    const DestinationEnabling e = DestinationEnablingOf(priv, c.canModify, c.paperOk, c.layoutChosen);
    const DestinationEnabling& x = c.expected;
    EXPECT_EQ((std::vector<bool>{e.destination, e.standardWhenFull, e.finisherOptions, e.mailboxes, e.editUsers,
                                 e.deleteLayout, e.monitor}),
              (std::vector<bool>{x.destination, x.standardWhenFull, x.finisherOptions, x.mailboxes, x.editUsers,
                                 x.deleteLayout, x.monitor}));
  }
  SettingsRecord record{};
  EXPECT_TRUE(IsDestinationPaperOk(record));
  record.dm.dmPaperSize = 256;
  EXPECT_FALSE(IsDestinationPaperOk(record));
  record.dm.dmPaperSize = 9;
  record.priv.scalingMode = 1;
  record.priv.fitPaperSize2 = 256;
  EXPECT_FALSE(IsDestinationPaperOk(record));
}

std::string HostPath(const std::u16string& file) {
  WCHAR folder[260] = {};
  GetWindowsDirectoryW(folder, 260);
  char host[4096];
  const std::u16string path = std::u16string(folder) + u"\\" + file;
  return PxHostPathFromWindows(path.c_str(), host, sizeof host) ? std::string(host) : std::string();
}

std::u16string Value(const std::u16string& file, const char16_t* section, const char16_t* key) {
  WCHAR value[128] = {};
  GetPrivateProfileStringW(section, key, u"", value, 128, file.c_str());
  return value;
}

class MailboxFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    Clean();
    PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  }
  void TearDown() override {
    PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
    Clean();
  }
  void Clean() {
    std::filesystem::remove(HostPath(files_.administrators));
    std::filesystem::remove(HostPath(files_.users));
  }
  MailboxFiles files_{u"test_cvmbox90.ini", u"test_cvmbox91.ini"};
};

TEST_F(MailboxFilesTest, LayoutsWrittenAndReadBack) {
  MailboxLayout layout;
  layout.trays = 10;
  layout.destinationBin = 8;
  layout.useStandardTrayWhenFull = 0;
  layout.finisher = true;
  layout.destinationMode = 9;
  layout.destinationUser = u"Ann";
  layout.users = {{u"Ann", 9}, {u"Cy", 10}};
  const LayoutName mine{LayoutOwner::User, u"Floor 2"};
  ASSERT_EQ(WriteLayout(files_, u"Office", mine, layout, false), MailboxWrite::Written);
  EXPECT_EQ(Value(files_.users, u"Secondary:", u"Define0"), u"Floor 2");
  EXPECT_EQ(Value(files_.users, u"Mailbox,Office", u"PreDef"), u"Floor 2");
  EXPECT_EQ(Value(files_.users, u"Floor 2", u"user1"), u"Cy;10");
  EXPECT_EQ(Value(files_.users, u"Office", u"Floor 2"), u"9");
  EXPECT_EQ(Value(files_.users, u"Office", u"Floor 2_"), u"Ann");
  EXPECT_EQ(LayoutNames(files_, false), std::vector<std::u16string>{u"Floor 2"});
  EXPECT_EQ(CurrentLayout(files_, u"Office"), mine);

  const MailboxLayout back = ReadLayout(files_, u"Office", mine);
  EXPECT_EQ(back.trays, 10);
  EXPECT_EQ(back.destinationBin, 8);
  EXPECT_EQ(back.useStandardTrayWhenFull, 0);
  EXPECT_TRUE(back.finisher);
  EXPECT_EQ(back.destinationMode, 9);
  EXPECT_EQ(back.destinationUser, u"Ann");
  ASSERT_EQ(back.users.size(), 2u);
  EXPECT_EQ(back.users[1].name, u"Cy");

  // Fewer users later: the stale keys go; the printer's own layout clears
  // the choice of a named one.
  layout.users = {{u"Dee", 8}};
  layout.finisher = false;
  ASSERT_EQ(WriteLayout(files_, u"Office", mine, layout, false), MailboxWrite::Written);
  EXPECT_EQ(ReadLayout(files_, u"Office", mine).users.size(), 1u);
  EXPECT_EQ(Value(files_.users, u"Floor 2", u"Finisher"), u"");
  ASSERT_EQ(WriteLayout(files_, u"Office", {}, layout, false), MailboxWrite::Written);
  EXPECT_EQ(CurrentLayout(files_, u"Office"), std::nullopt);
  EXPECT_EQ(Value(files_.users, u"Office", u"Office"), u"9");

  ASSERT_EQ(DeleteLayout(files_, u"Office", mine, false), MailboxWrite::Written);
  EXPECT_TRUE(LayoutNames(files_, false).empty());
  // A layout that is gone loads with the defaults.
  const MailboxLayout gone = ReadLayout(files_, u"Office", mine);
  EXPECT_EQ(gone.destinationBin, 0);
  EXPECT_EQ(gone.useStandardTrayWhenFull, 1);
  EXPECT_TRUE(gone.users.empty());
}

// Shared layouts need the Administrators group, asked of the process token;
// a write the file refuses is reported, never taken for success.
TEST_F(MailboxFilesTest, AdministratorsLayoutsNeedTheRight) {
  EXPECT_FALSE(RunsAsAdministrator());
  const LayoutName shared{LayoutOwner::Administrators, u"Everyone"};
  MailboxLayout layout;
  layout.trays = 5;
  layout.destinationBin = 3;
  EXPECT_EQ(WriteLayout(files_, u"Office", shared, layout, RunsAsAdministrator()), MailboxWrite::NotAllowed);
  EXPECT_FALSE(std::filesystem::exists(HostPath(files_.administrators)));

  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  ASSERT_TRUE(RunsAsAdministrator());
  ASSERT_EQ(WriteLayout(files_, u"Office", shared, layout, RunsAsAdministrator()), MailboxWrite::Written);
  EXPECT_EQ(Value(files_.administrators, u"Primary:", u"Define0"), u"Everyone");
  EXPECT_EQ(Value(files_.administrators, u"Everyone", u"Protect"), u"3");
  EXPECT_EQ(Value(files_.users, u"Mailbox,Office", u"PreDef"), u"Everyone;0");
  EXPECT_EQ(Value(files_.users, u"Office", u"Everyone;"), u"0");
  EXPECT_EQ(CurrentLayout(files_, u"Office"), shared);
  EXPECT_EQ(ShownLayoutName(shared), u"Everyone *");
  EXPECT_EQ(LayoutOfShownName(u"Everyone *"), shared);

  PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  EXPECT_EQ(DeleteLayout(files_, u"Office", shared, RunsAsAdministrator()), MailboxWrite::NotAllowed);
  EXPECT_EQ(LayoutNames(files_, true), std::vector<std::u16string>{u"Everyone"});

  // The file allows reading only.
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FR;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                    nullptr));
  WCHAR folder[260] = {};
  GetWindowsDirectoryW(folder, 260);
  const std::u16string full = std::u16string(folder) + u"\\" + files_.administrators;
  ASSERT_TRUE(SetFileSecurityW(full.c_str(), DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  layout.destinationBin = 4;
  EXPECT_EQ(WriteLayout(files_, u"Office", shared, layout, true), MailboxWrite::Failed);
  EXPECT_EQ(DeleteLayout(files_, u"Office", shared, true), MailboxWrite::Failed);
  EXPECT_EQ(Value(files_.administrators, u"Everyone", u"Protect"), u"3");
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                    nullptr));
  SetFileSecurityW(full.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
}

// What the files say is checked: unsound names and entries are left out,
// numbers out of range fall back, and no more than 1000 users are read.
TEST_F(MailboxFilesTest, HostileFilesAreBounded) {
  std::string text = "[Secondary:]\nDefine0=Good\nDefine1=Bad?\nDefine2=. .\nDefine3=" + std::string(90, 'x') +
                     "\n[Mailbox,Office]\nPreDef=Bad;name\n[Good]\nMBOX90=10\nProtect=11\nAvoidFull=7\n"
                     "user0=Ann;9\nuser1=Who?;9\nuser2=Ben;11\nuser3=Cy;x\nuser4=NoTray\nuser5=Dee;-1\n";
  for (int i = 6; i < 1100; ++i) text += "user" + std::to_string(i) + "=U" + std::to_string(i) + ";1\n";
  text += "[Office]\nGood=-9\nGood_=Bad,User\n";
  std::ofstream(HostPath(files_.users)) << text;
  EXPECT_EQ(LayoutNames(files_, false), std::vector<std::u16string>{u"Good"});
  EXPECT_EQ(CurrentLayout(files_, u"Office"), std::nullopt);
  const MailboxLayout layout = ReadLayout(files_, u"Office", {LayoutOwner::User, u"Good"});
  EXPECT_EQ(layout.trays, 10);
  EXPECT_EQ(layout.destinationBin, 0);
  EXPECT_EQ(layout.useStandardTrayWhenFull, 1);
  EXPECT_EQ(layout.destinationMode, 0);
  EXPECT_EQ(layout.destinationUser, u"");
  ASSERT_FALSE(layout.users.empty());
  EXPECT_EQ(layout.users[0].name, u"Ann");
  // Ann and the users from key 6 up to key 999.
  EXPECT_EQ(layout.users.size(), 1u + (1000 - 6));
}

}  // namespace
