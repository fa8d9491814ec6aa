/*
 * Checks how device settings travel between a SettingsRecord and a printer's stored values, and
 * how the installed accessories decide which trays and finishing choices remain. The
 * DeviceValuesTest cases plant raw values on a printer installed for the test, call
 * ReadDeviceValues or WriteDeviceValues, and look at the record or the values afterwards. The
 * ApplyAccessories cases need no printer and change a record in memory. Both groups start from
 * Record, whose fields hold known defaults, so a changed field can be told from one left alone.
 */
#include "printer/device_values.h"

#include <gtest/gtest.h>

#include <cstring>

#include "printer/printer_values.h"
#include "printer_fixture.h"

namespace {

// A record as the defaults leave the device settings, for a model number.
SettingsRecord Record(BYTE modelNumber) {
  SettingsRecord record;
  // Fields not set below must be zero, not stack garbage, because one test compares whole records
  // byte by byte.
  std::memset(&record, 0, sizeof record);
  // The model number goes into the low byte: 97 is 0x61, which makes the code 0x761.
  record.priv.modelCode = static_cast<WORD>(0x700 | modelNumber);
  for (auto& pair : record.priv.trayPaper) pair[0] = pair[1] = TRAY_ABSENT;
  record.priv.trayPaper[0][0] = record.priv.trayPaper[0][1] = TRAY_PAPER_UNKNOWN;
  record.priv.trayPaper[11][0] = TRAY_PAPER_UNKNOWN;
  record.priv.installedMemoryMB = 32;
  record.priv.undefinedTrayPaper = SOURCE_AUTOMATIC;
  return record;
}

class DeviceValuesTest : public PrinterDataTest {
 protected:
  void SetUp() override { Install(SmallModelText("Corvane Bittern")); }
};

}  // namespace

// The same bit means different things by model. Bit 13 gives model 1 five mailbox trays and models
// 2 and 97 none; with bits 13 and 14 both set, model 1 gets 5, not 10. Bits 8 and 10 let model 97
// collate, bit 11 does not.
TEST_F(DeviceValuesTest, AccessoriesDecideMailboxAndCollation) {
  struct Case {
    BYTE model;
    DWORD acc;
    BYTE mailboxTrays;
    bool printerCollates;
  };
  const Case cases[] = {
      {1, 1u << 13, 5, false},
      {1, 1u << 14, 10, false},
      {1, (1u << 13) | (1u << 14), 5, false},
      {1, 0, 0, false},
      {2, 1u << 4, 4, false},
      {2, 1u << 13, 0, false},
      {97, (1u << 13) | (1u << 4), 0, false},
      {97, 1u << 8, 0, true},
      {97, 1u << 10, 0, true},
      {97, 1u << 11, 0, false},
  };
  for (const Case& c : cases) {
    // The high half is filled to show that the value is split: 1u << 13 is stored as 0xABCD2000
    // and must come back as 0x2000 and 0xABCD, without the high bits affecting the mailbox or
    // collation.
    SetDword(ACCESSORIES_VALUE, c.acc | 0xABCD0000u);
    SettingsRecord record = Record(c.model);
    // 99 is no expected result, so a 0 afterwards proves that the field was written.
    record.priv.mailboxTrays = 99;
    // The CAN flag starts as the opposite of what is expected, so the read has to set it or clear
    // it, while the DOES flag must survive.
    record.priv.collateFlags = COLLATE_FLAG_PRINTER_DOES | (c.printerCollates ? 0 : COLLATE_FLAG_PRINTER_CAN);
    ReadDeviceValues(printer_, &record);
    EXPECT_EQ(record.priv.accessoriesLow, static_cast<WORD>(c.acc)) << c.acc;
    EXPECT_EQ(record.priv.accessoriesHigh, 0xABCD);
    EXPECT_EQ(record.priv.mailboxTrays, c.mailboxTrays) << int{c.model} << " " << c.acc;
    EXPECT_EQ(record.priv.collateFlags,
              COLLATE_FLAG_PRINTER_DOES | (c.printerCollates ? COLLATE_FLAG_PRINTER_CAN : 0))
        << c.acc;
  }
}

TEST_F(DeviceValuesTest, MissingOrUnfitValuesLeaveTheirFields) {
  SettingsRecord record = Record(97);
  record.priv.mailboxTrays = 4;
  const SettingsRecord before = record;
  // The fresh printer holds none of the values yet, so even the mailbox count of 4, which no
  // accessory supports, must stay.
  ReadDeviceValues(printer_, &record);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

  // Cut to 16 bits, 70000 would turn into 4464; the record must keep its 32 instead.
  SetDword(MEMORY_VALUE, 70000);                             // beyond the field
  SetBytes(TRAY1_VALUE, {9, 0});                             // not 4 bytes
  SetBytes(ACCESSORIES_VALUE, {'1', 0, 0, 0}, REG_SZ);       // not a number
  // A good value among unfit ones is still taken, so one refusal does not end the read.
  SetDword(UNDEFINED_TRAY_VALUE, 258);
  ReadDeviceValues(printer_, &record);
  EXPECT_EQ(record.priv.installedMemoryMB, 32);
  EXPECT_EQ(record.priv.trayPaper[0][0], TRAY_PAPER_UNKNOWN);
  EXPECT_EQ(record.priv.accessoriesLow, 0);
  // Without a usable accessories value the mailbox count is not worked out again either.
  EXPECT_EQ(record.priv.mailboxTrays, 4);
  EXPECT_EQ(record.priv.undefinedTrayPaper, 258u);
}

TEST_F(DeviceValuesTest, WrittenValuesReadBack) {
  SettingsRecord record = Record(97);
  record.priv.accessoriesLow = 0x0101;
  record.priv.accessoriesHigh = 0x0002;
  record.priv.installedMemoryMB = 96;
  record.priv.trayPaper[0][0] = 9;
  record.priv.trayPaper[1][0] = TRAY_PAPER_UNKNOWN;
  record.priv.trayPaper[11][0] = 1;
  record.priv.undefinedTrayPaper = 258;
  ASSERT_TRUE(WriteDeviceValues(printer_, &record));
  // The high word goes into the upper 16 bits: 0x0002 and 0x0101 make 0x00020101.
  EXPECT_EQ(Dword(ACCESSORIES_VALUE), 0x00020101u);
  EXPECT_EQ(Dword(TRAY2_VALUE), 0xFFFFFFFFu);

  // A new record has tray 2 absent and the collate flags at 0, so what is found below must come
  // from the stored values. Bit 8 of 0x0101 is what turns collation on.
  SettingsRecord read = Record(97);
  ReadDeviceValues(printer_, &read);
  EXPECT_EQ(read.priv.accessoriesLow, 0x0101);
  EXPECT_EQ(read.priv.accessoriesHigh, 0x0002);
  EXPECT_EQ(read.priv.collateFlags, COLLATE_FLAG_PRINTER_CAN);
  EXPECT_EQ(read.priv.installedMemoryMB, 96);
  EXPECT_EQ(read.priv.trayPaper[0][0], 9);
  EXPECT_EQ(read.priv.trayPaper[1][0], TRAY_PAPER_UNKNOWN);
  EXPECT_EQ(read.priv.trayPaper[11][0], 1);
  EXPECT_EQ(read.priv.undefinedTrayPaper, 258u);

  HANDLE reader = nullptr;
  // Opening without printer defaults asks for no administer access, which changing printer data
  // needs, so the write has to report failure.
  ASSERT_TRUE(OpenPrinterW(name_.data(), &reader, nullptr));
  EXPECT_FALSE(WriteDeviceValues(reader, &record));
  ClosePrinter(reader);
}

// Record starts with entries 0 and 11 present, so the model 2 rows without MP_TRAY_BIT also prove
// that a tray is taken away. For the tower feeder on model 1, 0x70 is entries 4 to 6, 0x1F0
// entries 4 to 8 and 0x7F0 entries 4 to 10.
TEST(ApplyAccessories, TraysFollowTheAccessories) {
  // Which trayPaper entries exist afterwards, by model number and accessories.
  struct Case {
    BYTE model;
    WORD accessories;
    unsigned present;  // bit n: entry n exists
  };
  constexpr unsigned TRAY1_BIT = 1u << 0;
  constexpr unsigned MP_TRAY_BIT = 1u << 11;
  const Case cases[] = {
      {97, 0x0001, TRAY1_BIT | MP_TRAY_BIT | 1u << 1},
      {97, 0x0000, TRAY1_BIT | MP_TRAY_BIT},
      {97, 0x0006, TRAY1_BIT | MP_TRAY_BIT},                          // other bits add no tray
      {1, 0x0005, TRAY1_BIT | MP_TRAY_BIT | 1u << 1 | 1u << 3},       // trays 2 and 4
      {1, 0x0010, TRAY1_BIT | MP_TRAY_BIT | 0x70},                    // tower feeder of 3 trays
      {1, 0x0040, TRAY1_BIT | MP_TRAY_BIT | 0x1F0},                   // of 5
      {1, 0x0090, TRAY1_BIT | MP_TRAY_BIT | 0x7F0},                   // of 7 (the largest wins)
      {2, 0x0001, TRAY1_BIT | 1u << 2},                       // tray 3 only, no MP tray
      {2, 0x0002, TRAY1_BIT | 1u << 2 | 1u << 3},             // trays 3 and 4
      {2, 0x0006, TRAY1_BIT | 1u << 2 | 1u << 3},             // the lowest bit counts
      {2, 0x0004, TRAY1_BIT | 1u << 2},
      {2, 0x0008, TRAY1_BIT | MP_TRAY_BIT},
  };
  for (const Case& c : cases) {
    SettingsRecord record = Record(c.model);
    record.priv.accessoriesLow = c.accessories;
    ApplyAccessories(&record);
    unsigned present = 0;
    for (int i = 0; i < 12; ++i) {
      // Unknown paper counts as present; just TRAY_ABSENT means that there is no tray.
      if (record.priv.trayPaper[i][0] != TRAY_ABSENT) present |= 1u << i;
    }
    EXPECT_EQ(present, c.present) << int{c.model} << " " << c.accessories;
  }
}

TEST(ApplyAccessories, DependentSettings) {
  SettingsRecord record = Record(97);
  record.priv.trayPaper[1][0] = 9;  // tray 2 there with A4: it keeps its paper
  record.priv.trayPaper[1][1] = 3;
  // Bit 0 keeps tray 2 and bit 8 turns collation on; neither gives this model a mailbox or a
  // finisher, so the bin settings below must fall back to 0.
  record.priv.accessoriesLow = 0x0101;
  record.priv.otherPagesSource = 2;
  record.dm.dmDefaultSource = 2;
  record.priv.mailboxTrays = 5;
  record.priv.destinationBin = 2;
  record.priv.destinationMode = -3;
  ApplyAccessories(&record);
  EXPECT_EQ(record.priv.trayPaper[1][0], 9);
  EXPECT_EQ(record.priv.trayPaper[1][1], 3);
  EXPECT_EQ(record.priv.collateFlags, COLLATE_FLAG_PRINTER_CAN);
  EXPECT_EQ(record.priv.otherPagesSource, SOURCE_AUTOMATIC);
  EXPECT_EQ(record.dm.dmDefaultSource, SOURCE_AUTOMATIC);
  EXPECT_EQ(record.priv.mailboxTrays, 0);
  EXPECT_EQ(record.priv.destinationBin, 0);
  EXPECT_EQ(record.priv.destinationMode, 0);  // no finisher on this model

  // The finisher stays chosen on models 1 and 2 while one is installed.
  struct Case {
    BYTE model;
    WORD accessories;
    SHORT mode;
  };
  // The finisher bit is 0x0020 on model 1 and 0x0040 on model 2. Model 97 has both bits set in the
  // last row and still loses the mode.
  const Case cases[] = {{1, 0x0020, -3}, {2, 0x0040, -3}, {1, 0x0000, 0}, {97, 0x0060, 0}};
  for (const Case& c : cases) {
    SettingsRecord finisher = Record(c.model);
    finisher.priv.accessoriesLow = c.accessories;
    finisher.priv.destinationMode = -3;
    ApplyAccessories(&finisher);
    EXPECT_EQ(finisher.priv.destinationMode, c.mode) << int{c.model};
    // Unlike -3, a mode of 2 is reset in each of the cases, whether a finisher is there or not.
    finisher.priv.destinationMode = 2;
    ApplyAccessories(&finisher);
    EXPECT_EQ(finisher.priv.destinationMode, 0);
  }
}
