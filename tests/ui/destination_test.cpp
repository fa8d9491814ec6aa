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
#include "sheets/page_links.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui/scripted_steps.h"
#include "ui_library.h"

namespace {

// Tests the mailbox feature in three layers. The list functions are fed settings and users
// directly and their rows compared; the layout files are written and read back in the Windows
// directory while the process account is switched between user and administrator; and the property
// sheet is opened for a test printer and worked through its controls. The sheet tests hand Run a
// queue of steps that execute while the modal call is running, so what one step posts is checked
// in a following one. Texts and Data split the rows into columns for comparison.
std::vector<std::u16string> Texts(const std::vector<ListRow>& rows) {
  std::vector<std::u16string> texts;
  for (const ListRow& row : rows) texts.push_back(row.text);
  return texts;
}

// In a destination list the number behind a row says where the sheets go: 0 is the standard tray,
// 1 to 10 a tray, -1 the stacker, -2 the sorter and -3 the finisher.
std::vector<LONG> Data(const std::vector<ListRow>& rows) {
  std::vector<LONG> data;
  for (const ListRow& row : rows) data.push_back(row.data);
  return data;
}

TEST(MailboxNames, TheCheckTrimsAndRefuses) {
  // checked is the trimmed name, or nullopt when the name is refused. The limit counts after
  // trimming: 80 letters with two blanks on either side are 84 characters and still pass a limit
  // of 80.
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
  // destinationBin holds the first mailbox tray, 0 for none, and the mailboxes run from there to
  // the last tray: 10 trays with bin 8 give the mailboxes 8, 9 and 10. Either accessory bit used
  // here, 0x0020 or 0x0040, adds the finisher.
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
  // Ann's row and the row of tray 9 both carry 9, so the number alone cannot tell them apart; the
  // stored user name has to decide.
  EXPECT_EQ(Data(list.rows), (std::vector<LONG>{0, -3, -1, -2, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Four fixed rows come first, then the two users, so tray n stands at row n + 5: tray 9 at 14
  // and tray 5 at 10.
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
  // Without mailboxes and finisher the list is standard tray, stacker, sorter and then the trays,
  // so tray n is at row n + 2. The old text is cut to MQ Tray 9 and found at 11; cut to Ann or
  // Stacker it matches no row, which gives 0.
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
  // The number behind a row is the first mailbox tray, 11 minus the count for ten trays: 3
  // mailboxes start at tray 8, hence row 3 for the value 8.
  EXPECT_EQ(Data(ten), (std::vector<LONG>{0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(RowOfData(ten, 8), 3);
  const std::vector<ListRow> four = BuildMailboxNumberRows(4, library_.Module());
  EXPECT_EQ(Texts(four), (std::vector<std::u16string>{u"None", u" 4 Mailboxes"}));
  EXPECT_EQ(Data(four), (std::vector<LONG>{0, 1}));
  EXPECT_EQ(Data(BuildMailboxNumberRows(0, library_.Module())), (std::vector<LONG>{0}));
}

TEST_F(DestinationLists, Enabling) {
  // Five values go into the settings and three are passed beside them. Mode -1 turns off
  // standard-when-full where tray 3 has it on, refresh bit 0x40 takes away the destination and the
  // monitor, an unsuitable paper takes the destination but leaves the monitor, and canModify false
  // switches everything off.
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
  // With scalingMode 1 the size in fitPaperSize2 counts as well: paper 9 is fine by itself, but
  // the 256 makes the record unsuitable. 256 is the Windows value for a user-defined paper.
  record.priv.scalingMode = 1;
  record.priv.fitPaperSize2 = 256;
  EXPECT_FALSE(IsDestinationPaperOk(record));
}

// The profile functions look for a bare file name in the Windows directory, so the same folder is
// put in front here and turned into a host path for std::filesystem. A path that cannot be mapped
// gives an empty string.
std::string HostPath(const std::u16string& file) {
  WCHAR folder[260] = {};
  GetWindowsDirectoryW(folder, 260);
  char host[4096];
  const std::u16string path = std::u16string(folder) + u"\\" + file;
  return PxHostPathFromWindows(path.c_str(), host, sizeof host) ? std::string(host) : std::string();
}

// A missing key reads as an empty string, just like a key with no value, so the tests use that
// result to show that an entry is gone.
std::u16string Value(const std::u16string& file, const char16_t* section, const char16_t* key) {
  WCHAR value[128] = {};
  GetPrivateProfileStringW(section, key, u"", value, 128, file.c_str());
  return value;
}

class MailboxFilesTest : public testing::Test {
 protected:
  // Files left by a run that stopped early are removed first. The tests start as a plain user and
  // raise the account themselves where they need to.
  void SetUp() override {
    Clean();
    PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  }
  void TearDown() override {
    // The account belongs to the whole process, so it has to be put back for the tests that
    // follow.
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
  // A named layout is spread over four sections: the list of names, the printer's current choice,
  // the layout's own section, and the printer's section, where the layout name gives the
  // destination and the name with an underscore gives the user.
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
  // The first write left two user keys; if user1 had stayed, Cy would be read back here and the
  // count would be 2.
  EXPECT_EQ(ReadLayout(files_, u"Office", mine).users.size(), 1u);
  EXPECT_EQ(Value(files_.users, u"Floor 2", u"Finisher"), u"");
  // A default LayoutName stands for the printer's own layout, whose destination is stored under
  // the printer's name in place of a layout name.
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
  // The caller asks for the right and hands the answer in; the refusal comes before the file is
  // touched, so it does not even exist afterwards.
  EXPECT_EQ(WriteLayout(files_, u"Office", shared, layout, RunsAsAdministrator()), MailboxWrite::NotAllowed);
  EXPECT_FALSE(std::filesystem::exists(HostPath(files_.administrators)));

  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  ASSERT_TRUE(RunsAsAdministrator());
  ASSERT_EQ(WriteLayout(files_, u"Office", shared, layout, RunsAsAdministrator()), MailboxWrite::Written);
  EXPECT_EQ(Value(files_.administrators, u"Primary:", u"Define0"), u"Everyone");
  EXPECT_EQ(Value(files_.administrators, u"Everyone", u"Protect"), u"3");
  // The ;0 after the name marks a shared layout. A checked name cannot contain a semicolon, so a
  // user's own layout cannot be mistaken for one.
  EXPECT_EQ(Value(files_.users, u"Mailbox,Office", u"PreDef"), u"Everyone;0");
  EXPECT_EQ(Value(files_.users, u"Office", u"Everyone;"), u"0");
  EXPECT_EQ(CurrentLayout(files_, u"Office"), shared);
  EXPECT_EQ(ShownLayoutName(shared), u"Everyone *");

  PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  EXPECT_EQ(DeleteLayout(files_, u"Office", shared, RunsAsAdministrator()), MailboxWrite::NotAllowed);
  EXPECT_EQ(LayoutNames(files_, true), std::vector<std::u16string>{u"Everyone"});

  // The file allows reading only.
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // This descriptor has one entry, read access for everyone, and P keeps inherited entries out, so
  // administrators cannot write either.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FR;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                    nullptr));
  WCHAR folder[260] = {};
  GetWindowsDirectoryW(folder, 260);
  const std::u16string full = std::u16string(folder) + u"\\" + files_.administrators;
  ASSERT_TRUE(SetFileSecurityW(full.c_str(), DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  layout.destinationBin = 4;
  // The right is passed as true, so what stops the write is the file itself; the answer is Failed,
  // not NotAllowed, and the old 3 is still there below.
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
  // Of the four names only Good passes: the others have a question mark, nothing but periods and
  // blanks, or 90 characters. Protect=11 lies beyond the ten trays and falls back to 0,
  // AvoidFull=7 to 1. Of user0 to user5 only Ann is kept, since the rest have a forbidden
  // character, tray 11, a letter for the tray, no tray at all or tray -1.
  std::string text = "[Secondary:]\nDefine0=Good\nDefine1=Bad?\nDefine2=. .\nDefine3=" + std::string(90, 'x') +
                     "\n[Mailbox,Office]\nPreDef=Bad;name\n[Good]\nMBOX90=10\nProtect=11\nAvoidFull=7\n"
                     "user0=Ann;9\nuser1=Who?;9\nuser2=Ben;11\nuser3=Cy;x\nuser4=NoTray\nuser5=Dee;-1\n";
  // These keys run to user1099. Reading stops after key 999, so 994 of them are kept and make 995
  // users with Ann; the limit counts keys, refused ones too.
  for (int i = 6; i < 1100; ++i) text += "user" + std::to_string(i) + "=U" + std::to_string(i) + ";1\n";
  // Neither value is usable: there is no destination -9, and the user's name has a comma, so the
  // mode reads as 0 and the name as empty.
  text += "[Office]\nGood=-9\nGood_=Bad,User\n";
  // The stream is a temporary, so it is closed and its text written out at the end of the
  // statement, before the first read.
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

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
// The flags of DocumentProperties for showing the sheet (4) and for copying the result to the
// output record (2).
constexpr DWORD PROMPT_AND_COPY = 0x04 | 0x02;
constexpr DWORD ACC_TEN_TRAYS = 1u << 14;

HWND Active() { return GetActiveWindow(); }

// Posted, not sent: the button may open a modal dialog, and a sent message would return only when
// that dialog had closed, so the step could not end first.
void Press(HWND window, INT id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id))); }

// CB_SETCURSEL moves the selection without notifying the parent, so the notification a user's
// choice would cause is sent by hand. It is sent, not posted, so the page has already reacted when
// Choose returns.
void Choose(HWND window, INT id, INT row) {
  SendDlgItemMessageW(window, id, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// CB_GETLBTEXT is not told the buffer's size, so rows must stay below 128 characters. A negative
// count, the error value, gives no rows.
std::vector<std::u16string> ComboRows(HWND window, INT id) {
  std::vector<std::u16string> rows;
  const LRESULT count = SendDlgItemMessageW(window, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[128] = {};
    SendDlgItemMessageW(window, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

INT ComboSelection(HWND window, INT id) { return static_cast<INT>(SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0)); }
// A hidden control counts as not enabled, so one check covers a control the page hides and one it
// greys.
bool Enabled(HWND window, INT id) { return IsWindowVisible(GetDlgItem(window, id)) && IsWindowEnabled(GetDlgItem(window, id)); }

// Reads the recorded requests from the start each time, so earlier message boxes stay in the list
// and the tests look at back() for the latest.
std::vector<std::u16string> MessageTexts() {
  std::vector<std::u16string> texts;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    PxGetRequest(i, &request);
    if (request.kind == PX_REQUEST_MESSAGEBOX) texts.emplace_back(request.text[0]);
  }
  return texts;
}

// The picture's point of area `area` (0 the standard tray, 1 to 10 the
// trays, 11 the finisher), in its client pixels.
POINT AreaPoint(HWND picture, int area) {
  RECT client{};
  GetClientRect(picture, &client);
  // The picture is 96 by 120 and sits in the middle of the window. Tray rows are 10 apart from 21
  // down, so tray 5 is hit at 20 across and 21 + 4 * 10 = 61 down from the origin.
  const POINT origin{(client.right - 96) / 2, (client.bottom - 120) / 2};
  if (area == 0) return {origin.x + 20, origin.y + 9};
  if (area == 11) return {origin.x + 70, origin.y + 110};
  return {origin.x + 20, origin.y + 21 + (area - 1) * 10};
}

void PostMouse(HWND window, UINT message, POINT at) {
  PostMessageW(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
               MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// The document sheet of a printer with a ten-tray mailbox unit whose
// dialog defaults file shows the Destination section first.
class DestinationSection : public ScriptedSteps {
 protected:
  void SetUp() override {
    ScriptedSteps::SetUp();
    const std::filesystem::path file = SourcePath("tests/fixtures/ui/PXMBOX.PPD");
    const ModelPtr data = LoadModelFile(file);
    ASSERT_TRUE(data != nullptr && MakeDefaultSettings(&defaults_, u"device", data.get(), false));
    printer_.emplace(file, TestPrinterSetup().Defaults(&defaults_.dm));
    ASSERT_TRUE(SetPrinterDword(printer_->Handle(), u"ACC", ACC_TEN_TRAYS));
    dialogDefaults_ = DialogDefaultsFile(defaults_.priv.modelDefaultsName);
    std::ofstream(dialogDefaults_) << "[ICONDLG]\nNUM=2\n0=5\n1=0\n";
    // This is the file name the sheet itself uses, so layouts of an earlier test must be gone
    // before it opens.
    usersFile_ = HostPath(u"cvmbox91.ini");
    std::filesystem::remove(usersFile_);
  }
  void TearDown() override {
    ScriptedSteps::TearDown();
    PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
    std::filesystem::remove(dialogDefaults_);
    std::filesystem::remove(usersFile_);
  }

  // Opens the sheet with the record given and returns what it hands back. The call is modal, so
  // the steps are queued beforehand and run inside it, with a page change in front and OK at the
  // end; the check of g_next shows that none was left over. Steps may capture the caller's locals
  // by reference, because Run does not return before the sheet has closed.
  SettingsRecord Run(const SettingsRecord& in, const std::vector<std::function<void()>>& steps) {
    // The sheet opens on the Basic page; the Advanced page is the second.
    g_steps = {[] { SendMessageW(Active(), PSM_SETCURSEL, 1, 0); }};
    g_steps.insert(g_steps.end(), steps.begin(), steps.end());
    g_next = 0;
    g_steps.push_back([] { PostMessageW(Active(), PSM_PRESSBUTTON, PSBTN_OK, 0); });
    const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
    std::u16string name = printer_->Name();
    SettingsRecord out{};
    SettingsRecord input = in;
    EXPECT_EQ(properties(nullptr, printer_->Handle(), name.data(), &out.dm, &input.dm, PROMPT_AND_COPY), 1);
    EXPECT_EQ(g_next, g_steps.size());
    return out;
  }
  static HWND Page() { return reinterpret_cast<HWND>(SendMessageW(Active(), PSM_GETCURRENTPAGEHWND, 0, 0)); }

  LoadedUiLibrary library_;
  SettingsRecord defaults_{};
  std::optional<TestPrinter> printer_;
  std::filesystem::path dialogDefaults_;
  std::string usersFile_;
};

TEST_F(DestinationSection, MailboxesUsersAndTheTrayPicture) {
  // Kept across the steps, since Active() gives the dialog or message box while one is open.
  HWND page = nullptr;
  const std::u16string nameMessage =
      u"The name must have 1 to 25 characters.\nIt must not contain any of the characters \" * + , / ; < = > ? [ ] |"
      u"\nand must not be made of periods and blanks only.";
  const SettingsRecord out = Run(defaults_, {
      [&] {
        page = Page();
        ASSERT_NE(page, nullptr);
        const std::vector<std::u16string> rows = ComboRows(page, 410);
        ASSERT_EQ(rows.size(), 13u);
        EXPECT_EQ(rows[1], u"Stacker (up to Tray10)");
        EXPECT_EQ(ComboSelection(page, 410), 0);
        EXPECT_EQ(ComboRows(page, 416).size(), 11u);
        EXPECT_TRUE(Enabled(page, 410));
        EXPECT_TRUE(Enabled(page, 416));
        EXPECT_FALSE(Enabled(page, 417));  // no mailboxes yet
        EXPECT_FALSE(Enabled(page, 411));  // not a tray
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 412)));  // no staple on model number 1
        EXPECT_FALSE(Enabled(page, 422));
        Choose(page, 416, 3);  // 3 mailboxes: trays 8 to 10
        EXPECT_EQ(ComboRows(page, 410)[1], u"Stacker (up to Tray 7)");
        EXPECT_EQ(ComboRows(page, 410)[10], u"MQ Tray 8 (Mailbox)");
        EXPECT_TRUE(Enabled(page, 417));
        Press(page, 417);
      },
      [&] {
        const HWND dialog = Active();
        EXPECT_EQ(ComboRows(dialog, 553), (std::vector<std::u16string>{u"MQ Tray 8", u"MQ Tray 9", u"MQ Tray10"}));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 556)));
        SetDlgItemTextW(dialog, 551, u"  Ann ");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 556)));
        SendDlgItemMessageW(dialog, 553, CB_SETCURSEL, 1, 0);
        Press(dialog, 556);
      },
      [&] {
        const HWND dialog = Active();
        EXPECT_EQ(SendDlgItemMessageW(dialog, 554, LB_GETCOUNT, 0, 0), 1);
        SetDlgItemTextW(dialog, 551, u"who?");
        Press(dialog, 556);
      },
      [&] {
        // The three-line message; the dialog stays open with the name.
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_EQ(MessageTexts().back(), nameMessage);
        // The message box is the active window here; IDOK closes it and leads back to the dialog.
        PostMessageW(Active(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      },
      [&] {
        const HWND dialog = Active();
        EXPECT_EQ(SendDlgItemMessageW(dialog, 554, LB_GETCOUNT, 0, 0), 1);
        // The same name again replaces the tray.
        SetDlgItemTextW(dialog, 551, u"Ann");
        SendDlgItemMessageW(dialog, 553, CB_SETCURSEL, 2, 0);
        Press(dialog, 556);
      },
      [&] {
        const HWND dialog = Active();
        ASSERT_EQ(SendDlgItemMessageW(dialog, 554, LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(dialog, 554, LB_GETITEMDATA, 0, 0), 10);
        Press(dialog, IDOK);
      },
      [&] {
        const std::vector<std::u16string> rows = ComboRows(page, 410);
        ASSERT_EQ(rows.size(), 14u);
        EXPECT_EQ(rows[3], u"Ann (MQ Tray10)");
        Choose(page, 410, 3);
        EXPECT_TRUE(Enabled(page, 411));
        // CheckDlgButton changes the mark without telling the page; the click posted after it does
        // that.
        CheckDlgButton(page, 411, BST_UNCHECKED);  // Use Standard Tray when FULL off
        Press(page, 411);
        // The tray picture: a click on tray 5 chooses it, with the hand over it.
        const HWND picture = GetDlgItem(page, 408);
        PostMouse(picture, WM_MOUSEMOVE, AreaPoint(picture, 5));
        PostMouse(picture, WM_LBUTTONDOWN, AreaPoint(picture, 5));
      },
      [&] {
        EXPECT_EQ(GetCursor(), LoadCursorW(library_.Module(), MAKEINTRESOURCEW(13086)));
        EXPECT_EQ(ComboSelection(page, 410), 8);  // MQ Tray 5
        // No finisher: its area does nothing.
        const HWND picture = GetDlgItem(page, 408);
        PostMouse(picture, WM_LBUTTONDOWN, AreaPoint(picture, 11));
      },
      [&] {
        EXPECT_EQ(ComboSelection(page, 410), 8);
        Choose(page, 410, 3);  // back to Ann
      },
  });
  // Three mailboxes of ten trays start at 11 - 3 = 8; the mode is Ann's tray, 10.
  EXPECT_EQ(out.priv.destinationBin, 8);
  EXPECT_EQ(out.priv.destinationMode, 10);
  EXPECT_EQ(out.priv.useStandardTrayWhenFull, 0);
  // OK kept the printer's own layout with the users.
  const std::u16string file = u"cvmbox91.ini";
  // The printer's own layout sits in the section that also holds the choice of a named one, and
  // its destination under the printer's name used as both section and key.
  const std::u16string section = u"Mailbox," + printer_->Name();
  EXPECT_EQ(Value(file, section.c_str(), u"user0"), u"Ann;10");
  EXPECT_EQ(Value(file, section.c_str(), u"Protect"), u"8");
  EXPECT_EQ(Value(file, printer_->Name().c_str(), printer_->Name().c_str()), u"10");
}

// Save as for administrators needs the right: a user who holds Shift sees
// the box, but the shared file is not written and the user is told. A
// layout saved for the user loads again when chosen, and Delete removes it.
TEST_F(DestinationSection, SaveAsAdministratorsRefusedForAUser) {
  PxSetProcessAccount(PX_ACCOUNT_USER, nullptr);
  const MailboxFiles files = DefaultMailboxFiles();
  HWND page = nullptr;
  Run(defaults_, {
      [&] {
        page = Page();
        // Shift goes down in a step of its own, so that the key state is set before the button
        // that opens the dialog is pressed.
        PX_INPUT shift{PX_INPUT_KEYDOWN, static_cast<DWORD>(VK_SHIFT), {}, 0};
        PxPostInput(&shift);
      },
      [&] { Press(page, 421); },
      [&] {
        const HWND dialog = Active();
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 559)));
        Press(dialog, 559);
        CheckDlgButton(dialog, 559, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(559, BN_CLICKED), 0);
        SetDlgItemTextW(dialog, 558, u"Shared");
        Press(dialog, IDOK);
      },
      [&] {
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_EQ(MessageTexts().back(), u"Only administrators can save or delete the mailbox settings for all users.");
        PostMessageW(Active(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      },
      [&] {
        EXPECT_EQ(ComboRows(page, 420).size(), 1u);
        PX_INPUT release{PX_INPUT_KEYUP, static_cast<DWORD>(VK_SHIFT), {}, 0};
        PxPostInput(&release);
      },
      [&] { Press(page, 421); },
      [&] {
        // Shown once, the box stays for the sheet; unticked it saves for the user.
        const HWND dialog = Active();
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 559)));
        CheckDlgButton(dialog, 559, BST_UNCHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(559, BN_CLICKED), 0);
        SetDlgItemTextW(dialog, 558, u"Mine");
        Press(dialog, IDOK);
      },
      [&] {
        EXPECT_EQ(ComboRows(page, 420).back(), u"Mine");
        EXPECT_EQ(ComboSelection(page, 420), 1);
        EXPECT_TRUE(Enabled(page, 422));
        EXPECT_EQ(LayoutNames(files, false), std::vector<std::u16string>{u"Mine"});
        // Another mailbox count, then the saved layout chosen again brings its own back.
        Choose(page, 416, 2);
        EXPECT_EQ(ComboRows(page, 410)[1], u"Stacker (up to Tray 8)");
        Choose(page, 420, 0);
        Choose(page, 420, 1);
        EXPECT_EQ(ComboSelection(page, 416), 0);
        EXPECT_EQ(ComboRows(page, 410)[1], u"Stacker (up to Tray10)");
        Press(page, 422);
      },
      [&] {
        EXPECT_EQ(ComboRows(page, 420).size(), 1u);
        EXPECT_EQ(ComboSelection(page, 420), 0);
        EXPECT_FALSE(Enabled(page, 422));
      },
  });
  EXPECT_TRUE(LayoutNames(files, true).empty());
  EXPECT_TRUE(LayoutNames(files, false).empty());
}

// A user-defined paper sends the sheets to the standard tray and takes the
// list away.
TEST_F(DestinationSection, UserDefinedPaperDisablesTheList) {
  SettingsRecord in = defaults_;
  in.priv.destinationMode = 4;
  HWND page = nullptr;
  const SettingsRecord out = Run(in, {
      [&] {
        page = Page();
        EXPECT_EQ(ComboRows(page, 410)[ComboSelection(page, 410)], u"MQ Tray 4");
        // This message tells the page of a user-defined size as if it had been chosen elsewhere in
        // the sheet; the stored tray 4 gives way to the standard tray, and OK returns 0 instead of
        // 4.
        SendMessageW(page, PXM_PAGE_LINK, LINK_USER_SIZE_CHOSEN, 0);
        EXPECT_EQ(ComboSelection(page, 410), 0);
        EXPECT_FALSE(Enabled(page, 411));
      },
  });
  EXPECT_EQ(out.priv.destinationMode, 0);
}

}  // namespace
