// The rules of the Accessories page: what it keeps of the installed options,
// the tower feeder, the defaults it restores, what each tray takes, the rows
// of its lists and the tab stops it reads from a resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/compstui.h"
#include "pxwin/profile.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "settings/defaults.h"
#include "sheets/accessories_rules.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui_library.h"

namespace {

// Second or first value of a trayPaper entry whose tray, or tray ID, is not there. It differs from
// UNKNOWN, which marks a tray that exists with no paper set: TrayListRows leaves an absent tray
// out but lists an unknown one as "undefined".
constexpr LONG ABSENT = -2;
constexpr LONG UNKNOWN = -1;

// A record of model number `model` whose model settings INI is `ini`.
SettingsRecord RecordOf(BYTE model, const char16_t* ini = u"PIACC.DAT") {
  SettingsRecord record = ModelDefaults(SourcePath("models/BITTERN.PPD"), u"Accessories");
  // The low byte carries the model number, so 0x61 gives modelCode 0x0761. The rules under test
  // take their per-model choices from it, while the rest of the record stays that of BITTERN.PPD.
  record.priv.modelCode = static_cast<WORD>(0x0700 | model);
  std::u16string name(ini);
  // Copies the characters without a terminator and without a length check, so `ini` has to fit
  // modelDataName with one place to spare.
  std::copy(name.begin(), name.end(), record.priv.modelDataName);
  // Ends the name here, because the defaults may have left a longer one in the field.
  record.priv.modelDataName[name.size()] = u'\0';
  return record;
}

// Keeps the order of the rows, so comparing the result with a list also checks the order the user
// sees.
std::vector<std::u16string> Texts(const std::vector<AccessoryRow>& rows) {
  std::vector<std::u16string> texts;
  for (const AccessoryRow& row : rows) texts.push_back(row.text);
  return texts;
}

std::vector<LONG_PTR> Data(const std::vector<AccessoryRow>& rows) {
  std::vector<LONG_PTR> data;
  for (const AccessoryRow& row : rows) data.push_back(row.data);
  return data;
}

class AccessoriesRules : public testing::Test {
 protected:
  void TearDown() override { WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"PIACC.DAT"); }
  // Sets the model settings INI's values.
  static void Ini(const char16_t* section, const char16_t* key, const char16_t* value) {
    // Writes to the file that RecordOf names by default; a record made with another name would not
    // see the value. A failed assertion ends this helper but not the test that called it.
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, u"PIACC.DAT"));
  }
  // The module the rule functions load their texts from. The handle is good as long as library_
  // lives, which is the whole test.
  HMODULE Strings() const { return library_.Module(); }
  LoadedUiLibrary library_;
};

// Opening the page keeps every installed option, not only the lower tray.
TEST_F(AccessoriesRules, OpeningKeepsWhatIsInstalled) {
  SettingsRecord record = RecordOf(0x61);
  record.priv.accessoriesLow = 0x1161;  // lower tray, finisher, output unit, duplex unit
  record.priv.accessoriesHigh = 0x0002;
  // Cleared first, so that bit 0 found set below can only come from KeepHandledAccessories.
  record.priv.collateFlags = 0;
  // The second argument says whether a tower feeder is supported. Bits 5 and 6 of 0x1161 survive
  // here although it is false, because model number 0x61 does not use bits 4 to 7 for a tower.
  KeepHandledAccessories(&record, false);
  EXPECT_EQ(record.priv.accessoriesLow, 0x1161);
  EXPECT_EQ(record.priv.accessoriesHigh, 0x0002);
  EXPECT_EQ(record.priv.collateFlags & 1, 1);  // the output unit lets the printer collate
}

// On model number 1 bits 4 to 7 are a tower feeder only where the model's
// settings say it is supported; its missing trays are absent and a source
// naming one falls back to automatic selection.
TEST_F(AccessoriesRules, TowerFeederOfModelNumber1) {
  // The unsupported pass has to run first: the TfSupport value written for the second pass stays
  // in the INI, and the reverse order would make both passes see it.
  for (const bool supported : {false, true}) {
    SCOPED_TRACE(supported);
    if (supported) Ini(u"PXDRV008 config", u"TfSupport", u"1");
    SettingsRecord record = RecordOf(1);
    ASSERT_EQ(TowerFeederSupported(record.priv), supported);
    record.priv.accessoriesLow = 0x0021;  // lower tray and the 4-tray tower
    // Entries 4 to 10 are the seven tower trays. All start with A4 (9), so an entry that reads
    // ABSENT afterwards was changed by the call.
    for (int entry = 4; entry <= 10; ++entry) record.priv.trayPaper[entry][0] = record.priv.trayPaper[entry][1] = 9;
    record.priv.firstPageSource = 268;  // the sixth tower tray
    record.dm.dmDefaultSource = 268;
    // The second tower tray, since the tower sources count up from 263. A 4-tray tower has it, so
    // this source survives when the tower is supported, while 268 does not.
    record.priv.otherPagesSource = 264;
    KeepHandledAccessories(&record, TowerFeederSupported(record.priv));
    EXPECT_EQ(record.priv.accessoriesLow, supported ? 0x0021 : 0x0001);
    // With four trays present, entries 4 to 7 keep their paper and 8 to 10 become absent; without
    // support the whole range 4 to 10 does.
    const int present = supported ? 4 : 0;
    for (int entry = 4; entry <= 10; ++entry) {
      EXPECT_EQ(record.priv.trayPaper[entry][0], entry - 4 < present ? 9 : ABSENT) << entry;
    }
    // 7 is DMBIN_AUTO, automatic selection. The sixth tray is missing from a 4-tray tower too, so
    // both passes end here.
    EXPECT_EQ(record.priv.firstPageSource, 7);
    EXPECT_EQ(record.dm.dmDefaultSource, 7);
    EXPECT_EQ(record.priv.otherPagesSource, supported ? 264 : 7);
  }
}

TEST_F(AccessoriesRules, OptionNamesFromTheModelSettings) {
  const SettingsRecord record = RecordOf(0x61);
  // The second argument is a bit number, not a mask. Without INI entries bit 0 still has a
  // built-in name, while bit 5 has none and gives the question marks.
  EXPECT_EQ(AccessoryName(record.priv, 0, Strings()), u"Tray2");
  EXPECT_EQ(AccessoryName(record.priv, 5, Strings()), u"???");
  Ini(u"INTRAY", u"Lower_Tray", u"0x0001");
  Ini(u"OUTTRAY", u"Finisher", u"0x0020");
  // The value is 0x201, bits 0 and 9, while bit 5 is 0x20. A key counts only when its whole value
  // equals the bit's.
  Ini(u"OUTTRAY", u"Near", u"0x00201");  // not the bit's value
  Ini(u"STORAGE", u"Disk_8GB", u"0x1000");
  Ini(u"DX", u"Duplexer", u"0x1000");  // DX comes before STORAGE
  EXPECT_EQ(AccessoryName(record.priv, 0, Strings()), u"Lower");
  EXPECT_EQ(AccessoryName(record.priv, 5, Strings()), u"Finisher");
  EXPECT_EQ(AccessoryName(record.priv, 12, Strings()), u"Duplexer");
  EXPECT_EQ(AccessoryName(record.priv, 3, Strings()), u"???");
}

TEST_F(AccessoriesRules, DefaultComesFromThePrintersDefaultValues) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  struct Case {
    const char* what;
    bool stored;
    WORD low;
    WORD high;
    WORD memory;
  };
  // The absent case comes first because both passes share one printer, and the values stored in
  // the second would remain.
  for (const Case c : {Case{"absent", false, 0, 0, 32}, Case{"stored", true, 0x0101, 0x0002, 0x40}}) {
    SCOPED_TRACE(c.what);
    if (c.stored) {
      // One DWORD holds both halves: 0x00020101 splits into 0x0101 for accessoriesLow and 0x0002
      // for accessoriesHigh.
      ASSERT_TRUE(SetPrinterDword(printer.Handle(), u"DEFACC", 0x00020101));
      ASSERT_TRUE(SetPrinterDword(printer.Handle(), u"DEFRAM", 0x00010040));  // the low 16 bits count
    }
    SettingsRecord record = RecordOf(0x61);
    // These fields get values that differ from the expected ones, so that a field the restore
    // skips shows up as a failure.
    record.priv.accessoriesLow = 0x0010;
    for (auto& pair : record.priv.trayPaper) pair[0] = pair[1] = 9;
    record.priv.undefinedTrayPaper = 2;
    record.priv.destinationBin = 3;
    RestoreDefaultAccessories(printer.Handle(), &record, false);
    EXPECT_EQ(record.priv.accessoriesLow, c.low);
    EXPECT_EQ(record.priv.accessoriesHigh, c.high);
    // With nothing stored this is the model's own 32 MB, as ModelDefaultMemory gives for 0x61;
    // with DEFRAM it is 0x40, so 64.
    EXPECT_EQ(record.priv.installedMemoryMB, c.memory);
    EXPECT_EQ(record.priv.undefinedTrayPaper, 7u);
    EXPECT_EQ(record.priv.destinationBin, 0);
    EXPECT_EQ(record.priv.collateFlags & 1, c.stored ? 1 : 0);
    EXPECT_EQ(record.priv.trayPaper[0][0], UNKNOWN);
    EXPECT_EQ(record.priv.trayPaper[0][1], UNKNOWN);
    // Entry 1 is the lower tray and follows bit 0 of the restored options: 0x0101 has it, 0 does
    // not. Entries 0 and 11 exist in both cases.
    EXPECT_EQ(record.priv.trayPaper[1][0], c.stored ? UNKNOWN : ABSENT);
    EXPECT_EQ(record.priv.trayPaper[1][1], ABSENT);
    for (int entry = 2; entry <= 10; ++entry) EXPECT_EQ(record.priv.trayPaper[entry][0], ABSENT) << entry;
    EXPECT_EQ(record.priv.trayPaper[11][0], UNKNOWN);
    EXPECT_EQ(record.priv.trayPaper[11][1], ABSENT);
  }
}

TEST(AccessoriesModelRules, MemoryAndLowerTray) {
  struct Case {
    BYTE model;
    WORD memory;
    bool lowerTray;
  };
  // 82 is 0x52, so it and 0x53 are neighbours that fall on different sides of both rules: 30 MB
  // without a lower tray, 32 MB with one.
  for (const Case c : {Case{3, 30, false}, Case{82, 30, false}, Case{9, 20, true}, Case{10, 24, true},
                       Case{16, 48, true}, Case{0x61, 32, true}, Case{0xC5, 32, false}, Case{0xF0, 32, false},
                       Case{0x53, 32, true}}) {
    // The model is printed as an int because a BYTE would come out as a character.
    EXPECT_EQ(ModelDefaultMemory(c.model), c.memory) << int{c.model};
    EXPECT_EQ(HasLowerTrayOption(c.model), c.lowerTray) << int{c.model};
  }
}

TEST(AccessoriesModelRules, WhatATrayTakes) {
  struct Case {
    BYTE model;
    int entry;
    const char* paper;
    bool takes;
  };
  // The entry is an index as in trayPaper: 0 and 1 are the first two trays and 11 the MP tray. -1
  // names no entry, yet paper is still checked for it: Monarch is taken and JISB4 is not.
  const Case cases[] = {
      {2, 0, "A3", true},          {2, 1, "Com10", true},      {1, 0, "A3", false},
      {1, 0, "Com10", true},       {1, 1, "B6", true},         {0x61, 0, "Com10", false},
      {0x61, 0, "DLYOKO", false},  {0x61, 0, "B6", true},      {0x61, 1, "B6", false},
      {0x61, 1, "Postcard", false}, {0x61, 1, "Letter", true}, {0x61, 2, "Com10", true},
      {0x61, 11, "User", true},    {0x61, -1, "Monarch", true}, {0x61, -1, "JISB4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrayTakesPaper(c.model, c.entry, c.paper), c.takes) << int{c.model} << " " << c.entry << " " << c.paper;
  }
}

TEST_F(AccessoriesRules, ListRows) {
  const ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  ASSERT_NE(model, nullptr);
  SettingsRecord record = RecordOf(0x61);
  record.priv.trayPaper[0][0] = 9;
  record.priv.trayPaper[1][0] = 256;
  record.priv.trayPaper[1][1] = ABSENT;
  record.priv.trayPaper[11][0] = UNKNOWN;
  EXPECT_EQ(Texts(TrayListRows(record, model.get(), Strings())),
            (std::vector<std::u16string>{u"Tray 1\tA4\t    ", u"Tray 2\tUser Defined...\t    ",
                                         u"MP Tray\tundefined\t    "}));
  // The data of a row is its trayPaper index, not its place in the list. The third row carries 11,
  // so a caller must not use the row number to find the entry.
  EXPECT_EQ(Data(TrayListRows(record, model.get(), Strings())), (std::vector<LONG_PTR>{0, 1, 11}));
  // These are paper source numbers instead: automatic selection first, then tray 1, tray 2 and the
  // MP tray as 258.
  EXPECT_EQ(Data(DefaultSourceRows(record.priv, Strings())), (std::vector<LONG_PTR>{7, 1, 2, 258}));

  // Tray 1 takes no envelopes; the custom name shows with the user row.
  std::u16string custom = u"Cards";
  // No terminator is copied; the row text below relies on the rest of customName being zero
  // already.
  std::copy(custom.begin(), custom.end(), record.priv.customName);
  const std::vector<AccessoryRow> tray1 = TrayPaperRows(record, model.get(), 0, Strings());
  EXPECT_EQ(Texts(tray1), (std::vector<std::u16string>{u"Letter", u"Legal", u"Executive", u"A4", u"A5", u"JIS B5",
                                                       u"B5", u"undefined"}));
  EXPECT_EQ(Data(tray1).back(), UNKNOWN);
  EXPECT_EQ(Texts(TrayPaperRows(record, model.get(), 11, Strings())).at(11), u"Cards (User Defined)");

  // Model number 1: four trays, two tower trays and its tray IDs.
  record = RecordOf(1);
  // Each pair is paper and tray ID. UNKNOWN as an ID shows as "unknown", ABSENT as four blanks.
  const LONG trays[12][2] = {{1, 1}, {9, 2}, {UNKNOWN, UNKNOWN}, {5, 4}, {9, ABSENT}, {9, ABSENT},
                             {ABSENT, ABSENT}, {ABSENT, ABSENT}, {ABSENT, ABSENT}, {ABSENT, ABSENT},
                             {ABSENT, ABSENT}, {UNKNOWN, ABSENT}};
  std::copy(&trays[0][0], &trays[0][0] + 24, &record.priv.trayPaper[0][0]);
  const std::vector<AccessoryRow> rows = TrayListRows(record, model.get(), Strings());
  // Four trays, two tower trays and the MP tray. The check has to stop the test, because the rows
  // are indexed next.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[2].text, u"Tray 3\tundefined\tunknown");
  EXPECT_EQ(rows[3].text, u"Tray 4\tLegal\t4");
  EXPECT_EQ(rows[5].text, u"TowerFeed 2\tA4\t    ");
  EXPECT_EQ(Data(DefaultSourceRows(record.priv, Strings())), (std::vector<LONG_PTR>{7, 1, 2, 3, 256, 263, 264, 258}));
}

// The tab stops come from a resource of outside bytes: a count that its
// bytes do not hold, none or too many give the built-in stops.
TEST(AccessoriesTabStops, ResourceIsCheckedBeforeItIsRead) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::vector<INT> stops;
  };
  const std::vector<INT> builtIn{68, 140};
  // Two bytes of count and 17 stops of two bytes each, 36 bytes in all. The bytes do hold the
  // count, so it is the limit on the number of stops that refuses it.
  std::vector<BYTE> seventeen(2 + 2 * 17, 1);
  seventeen[0] = 17;
  seventeen[1] = 0;
  // The count and the stops are 16-bit values, low byte first: 0x2C, 1 is 0x012C, or 300. Three
  // stops need 8 bytes, so the 6 bytes of the fourth case are too few, while a byte left over is
  // ignored.
  const Case cases[] = {
      {"none", {}, builtIn},
      {"one byte", {2}, builtIn},
      {"no stops", {0, 0}, builtIn},
      {"count beyond the bytes", {3, 0, 10, 0, 20, 0}, builtIn},
      {"huge count", {0xFF, 0xFF, 10, 0}, builtIn},
      {"more than a list uses", seventeen, builtIn},
      {"odd trailing byte", {1, 0, 50, 0, 7}, {50}},
      {"two stops", {2, 0, 60, 0, 0x2C, 1}, {60, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrayListTabStops(c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<DWORD>(c.bytes.size())), c.stops)
        << c.what;
  }
}

// The page's picture of the printer as the device sheet shows it for the
// installed options in "ACC".
std::vector<DWORD> PrinterPicture(const LoadedUiLibrary& library, const TestPrinter& printer, DWORD accessories) {
  EXPECT_TRUE(SetPrinterDword(printer.Handle(), u"ACC", accessories));
  std::u16string name = printer.Name();
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer.Handle(), name.data()};
  // Static because the idle handler is a plain function pointer without captures and gets a null
  // context. The picture is returned as a copy, so the next call may clear it.
  static std::vector<DWORD> picture;
  picture.clear();
  PxResetInput();
  PxSetInputIdleHandler(
      [](void*) -> BOOL {
        // The picture is taken once; later idle calls do nothing, and no second Escape is posted.
        if (!picture.empty()) return FALSE;
        const HWND page =
            reinterpret_cast<HWND>(SendMessageW(GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
        SIZE size{};
        const HWND control = GetDlgItem(page, 431);
        // The first call, without a buffer, only asks for the size; the second paints into a
        // buffer of that size, whose length is given in bytes.
        PxPaintWindow(control, nullptr, 0, &size);
        picture.assign(static_cast<std::size_t>(size.cx) * size.cy, 0);
        PxPaintWindow(control, picture.data(), picture.size() * sizeof(DWORD), &size);
        // Closes the sheet. Without it the call below that shows the sheet would not come back.
        PxPostKeyPress(VK_ESCAPE);
        return TRUE;
      },
      nullptr);
  DWORD result = 0;
  CommonPropertySheetUIW(nullptr, library.Export<PFNPROPSHEETUI>("DrvDevicePropertySheets"),
                         reinterpret_cast<LPARAM>(&header), &result);
  // The handler must not stay installed for the sheets that later tests open.
  PxSetInputIdleHandler(nullptr, nullptr);
  return picture;
}

// The picture shows the printer, and the lower tray when it is installed.
TEST_F(AccessoriesRules, PictureShowsTheLowerTray) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const std::vector<DWORD> without = PrinterPicture(library_, printer, 0);
  const std::vector<DWORD> with = PrinterPicture(library_, printer, 1);
  // Has to stop the test on an empty picture, because front() is read below.
  ASSERT_FALSE(without.empty());
  EXPECT_EQ(with.size(), without.size());
  // A picture in a single colour would mean that nothing was drawn.
  EXPECT_NE(std::count(without.begin(), without.end(), without.front()), static_cast<long>(without.size()));
  EXPECT_NE(with, without);
}

}  // namespace
