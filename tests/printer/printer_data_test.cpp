/*
 * Exercises the printer-wide PrinterData record: making its defaults from a model, reading a
 * stored record with upgrade or fallback, and writing it back together with the separate values
 * derived from it. PrinterDataRecordTest installs a printer whose model has three installable
 * features, and most of its cases compare whole records as bytes. ModelDefaultsFileTest adds a
 * defaults file on disk, which WritePrinterData takes into account, so the file has to exist
 * before the write. ParseAccessories and LanguageIndex are tested directly with tables of cases.
 * Records are held in RecordPtr, so they are released even when an assertion leaves a test early.
 */
#include "printer/printer_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modeldesc/queries.h"
#include "printer/model_defaults_file.h"
#include "printer/printer_values.h"
#include "printer_fixture.h"
#include "pxwin/module.h"
#include "pxwin/registry.h"
#include "settings/defaults.h"
#include "support/failure_countdown.h"
#include "support/state.h"

namespace {

// Records must go back through FreePrinterData rather than delete. unique_ptr skips the call for
// null, so a failed read can be held the same way.
struct FreeRecord {
  void operator()(PrinterData* record) const { FreePrinterData(record); }
};
using RecordPtr = std::unique_ptr<PrinterData, FreeRecord>;

// Standard memory 24576 KB free (installable feature 0); the default of the
// lower tray excludes the feeder's, so the feeder's default gives way.
const std::string OPTIONS = R"(*SuggestedJobTimeout: "30"
*SuggestedWaitTimeout: "300"
*DefaultLanguage: Deutsch
*OpenGroup: InstallableOptions/Options Installed
*InstalledMemory 32MB/32 MB: "32,8192,24576"
*InstalledMemory 64MB/64 MB: "64,8192,57344"
*OpenUI *LowerTray/Lower Tray: Boolean
*DefaultLowerTray: True
*LowerTray True/Installed: ""
*LowerTray False/Not Installed: ""
*CloseUI: *LowerTray
*OpenUI *Feeder/Envelope Feeder: Boolean
*DefaultFeeder: True
*Feeder True/Installed: ""
*Feeder False/Not Installed: ""
*CloseUI: *Feeder
*CloseGroup: InstallableOptions
*UIConstraints: *LowerTray True *Feeder True
)";

// Comparing raw bytes covers the unused option bytes and any field that a test does not name.
std::vector<BYTE> Bytes(const PrinterData& record) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  return {bytes, bytes + sizeof record};
}

// The user's country in the state's registry, removed again at the end.
class CountrySetting {
 public:
  // Creates the key if needed and stores the code as text. The length passed is in bytes and
  // includes the terminating zero: "49" takes (2 + 1) * 2 = 6.
  explicit CountrySetting(const std::u16string& code) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"iCountry", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.c_str()),
                             static_cast<DWORD>((code.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Deletes the whole International key, not just iCountry, so two of these objects must not
  // overlap: the first to end would take the other's setting along.
  ~CountrySetting() { RegDeleteTreeW(HKEY_CURRENT_USER, u"Control Panel\\International"); }
  // A copy's destructor would delete the key while the original still needs it.
  CountrySetting(const CountrySetting&) = delete;
  CountrySetting& operator=(const CountrySetting&) = delete;
};

class PrinterDataRecordTest : public PrinterDataTest {
 protected:
  void SetUp() override { Install(SmallModelText("Corvane Bittern", OPTIONS)); }
  // Takes ownership of what ReadPrinterData returns; null stands for a failed read.
  RecordPtr Read(SettingsForm form = SETTINGS_FORM_GRAPHICS) {
    return RecordPtr(ReadPrinterData(printer_, model_.get(), form));
  }
  RecordPtr Defaults(SettingsForm form = SETTINGS_FORM_GRAPHICS) {
    return RecordPtr(MakeDefaultPrinterData(printer_, model_.get(), form));
  }
  // Stores `bytes` as the record with `size` as PrinterDataSize.
  void Store(const std::vector<BYTE>& bytes, DWORD size) {
    // The size is a separate argument so that a test can make the two stored values disagree.
    SetDword(PRINTER_DATA_SIZE_VALUE, size);
    SetBytes(PRINTER_DATA_VALUE, bytes);
  }
};

}  // namespace

TEST_F(PrinterDataRecordTest, DefaultsComeFromTheModel) {
  const RecordPtr record = Defaults();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->pdVersion, 345);
  EXPECT_EQ(record->pdSize, 108);
  EXPECT_EQ(record->pdFlags, 0u);
  // Model values are in kilobytes and the record holds bytes: 24576 * 1024 is 25165824.
  EXPECT_EQ(record->freeMemory, 24576u * 1024);  // the first memory entry
  EXPECT_EQ(record->jobTimeout, 30u);
  EXPECT_EQ(record->waitTimeout, 300u);
  // The index is 0 here although OPTIONS names Deutsch; LanguageIndex answers 2 for that name when
  // given the module with its string.
  EXPECT_EQ(record->languageIndex, 0u);
  EXPECT_EQ(record->pdModelFileCrc, model_->header.modelChecksum);
  ASSERT_EQ(record->installedOptionCount, 3);
  // the feeder gives way to the lower tray
  EXPECT_EQ(std::vector<BYTE>(record->installedOptions, record->installedOptions + 3), (std::vector<BYTE>{0, 0, 1}));
  // The 61 entries behind the three features must be zero, or records that mean the same would
  // differ when compared as bytes.
  EXPECT_EQ(std::vector<BYTE>(record->installedOptions + 3, record->installedOptions + 64), std::vector<BYTE>(61, 0));
}

// No printer handle is needed to make defaults. A model without memory entries, timeouts or
// installable features gives 0 bytes, a wait timeout of 240 and no options.
TEST(MakeDefaultPrinterData, PlainModelAndNoModel) {
  const ModelPtr model = LoadModelText(SmallModelText("Plain"), "PLAINPD.PPD");
  ASSERT_NE(model, nullptr);
  const RecordPtr record(MakeDefaultPrinterData(nullptr, model.get()));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->freeMemory, 0u);
  EXPECT_EQ(record->waitTimeout, 240u);
  EXPECT_EQ(record->installedOptionCount, 0);
  // Clears the thread's error code, so the one checked below must come from the failing call.
  SetLastError(0);
  EXPECT_EQ(MakeDefaultPrinterData(nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PrinterDataRecordTest, FreeMemoryFromFreeMem) {
  struct Case {
    DWORD kilobytes;
    DWORD freeMemory;
  };
  // A stored FreeMem takes precedence over the model's memory. 50 KB is 51200 bytes and is raised
  // to 102400; 4194304 * 1024 is 2 to the power of 32, which would wrap to 0 in a DWORD and so is
  // capped at 0xFFFFFFFF.
  const Case cases[] = {
      {50, 102400},                // raised to the minimum
      {8192, 8388608},
      {0, 102400},
      {4194304, 0xFFFFFFFF},       // 4 GB does not fit: the most it can hold
  };
  for (const Case& c : cases) {
    SetDword(FREE_MEMORY_VALUE, c.kilobytes);
    EXPECT_EQ(Defaults()->freeMemory, c.freeMemory) << c.kilobytes;
  }
  // A text of four bytes is not a number.
  SetBytes(FREE_MEMORY_VALUE, {'8', 0, 0, 0}, REG_SZ);
  // The model's value is back, not the minimum. Had the text been taken as a number, '8' would be
  // 56 KB, which the minimum would raise to 102400.
  EXPECT_EQ(Defaults()->freeMemory, 24576u * 1024);
}

TEST_F(PrinterDataRecordTest, PrinterHalftones) {
  EXPECT_EQ(Defaults()->pdFlags & PD_FLAG_PRINTER_HALFTONES, 0u);
  // The flag is kept as four binary bytes, low byte first, not as a REG_DWORD; WritePrinterData
  // stores it in the same shape.
  SetBytes(PRINTER_HALFTONES_VALUE, {1, 0, 0, 0});
  EXPECT_EQ(Defaults()->pdFlags, PD_FLAG_PRINTER_HALFTONES);
  SetBytes(PRINTER_HALFTONES_VALUE, {0, 0, 0, 0});
  EXPECT_EQ(Defaults()->pdFlags, 0u);
  SetBytes(PRINTER_HALFTONES_VALUE, {0, 0, 0, 0, 1});  // too long to be the flag
  EXPECT_EQ(Defaults()->pdFlags, 0u);
}

TEST_F(PrinterDataRecordTest, TheInterfaceFormAsksTheLocale) {
  {
    // Country 49 gives metric units, but just in the user interface form; the graphics form
    // ignores the user's setting.
    CountrySetting germany(u"49");
    EXPECT_EQ(Defaults(SETTINGS_FORM_USER_INTERFACE)->pdFlags, PD_FLAG_METRIC);
    EXPECT_EQ(Defaults(SETTINGS_FORM_GRAPHICS)->pdFlags, 0u);
  }
  // The block above has ended, so Germany's key is already deleted. Were both objects alive, the
  // destructor of one would remove the other's country.
  CountrySetting mexico(u"52");
  EXPECT_EQ(Defaults(SETTINGS_FORM_USER_INTERFACE)->pdFlags, 0u);
}

TEST_F(PrinterDataRecordTest, StoredRecordRoundTrips) {
  // With nothing stored yet, reading is not an error: it gives the same bytes as the defaults.
  RecordPtr missing = Read();
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(Bytes(*missing), Bytes(*Defaults()));

  PrinterData written = *missing;
  written.freeMemory = 3u << 20;
  written.pdFlags = PD_FLAG_PRINTER_HALFTONES | PD_FLAG_METRIC;
  written.languageIndex = 2;
  written.installedOptions[0] = 1;  // the user's choice stays while the model is the same
  // One write stores the record, its size, and separate copies of the free memory and the halftone
  // flag, which the checks below look at in turn.
  ASSERT_TRUE(WritePrinterData(printer_, &written, sizeof written));
  EXPECT_EQ(Dword(PRINTER_DATA_SIZE_VALUE), 108u);
  EXPECT_EQ(Value(PRINTER_DATA_VALUE), Bytes(written));
  // 3u << 20 is 3145728 bytes, stored in kilobytes as 3072.
  EXPECT_EQ(Dword(FREE_MEMORY_VALUE), 3072u);
  EXPECT_EQ(Value(PRINTER_HALFTONES_VALUE), (std::vector<BYTE>{1, 0, 0, 0}));
  // The checksum still matches the model, so option 0 stays at 1. The metric flag survives too,
  // although this read uses the graphics form.
  EXPECT_EQ(Bytes(*Read()), Bytes(written));
}

// A different checksum means the option indexes may belong to another model's features. The
// options and checksum are replaced, while the other fields are kept.
TEST_F(PrinterDataRecordTest, AChangedModelGetsItsOptionsMadeAnew) {
  PrinterData stored = *Defaults();
  // 777 lies below the minimum of 102400 that FreeMem is raised to, and it must come back as it
  // is: that minimum is not applied to a stored record.
  stored.freeMemory = 777;
  stored.pdModelFileCrc ^= 0x5555;
  stored.installedOptions[0] = 1;
  // With this the stored options are {1, 0, 0}, which differ from the default {0, 0, 1} in both
  // changed places.
  stored.installedOptions[2] = 0;
  Store(Bytes(stored), sizeof stored);
  const RecordPtr record = Read();
  EXPECT_EQ(record->freeMemory, 777u);
  EXPECT_EQ(record->pdModelFileCrc, model_->header.modelChecksum);
  EXPECT_EQ(std::vector<BYTE>(record->installedOptions, record->installedOptions + 3), (std::vector<BYTE>{0, 0, 1}));

  // So does a record whose option count cannot be the model's.
  stored = *Defaults();
  // The checksum is right this time, so the count alone must cause the rebuild: 200 is neither the
  // model's 3 nor within the 64 places.
  stored.installedOptionCount = 200;
  stored.installedOptions[1] = 1;
  Store(Bytes(stored), sizeof stored);
  EXPECT_EQ(Bytes(*Read()), Bytes(*Defaults()));
}

TEST_F(PrinterDataRecordTest, OlderRecordsAreUpgraded) {
  // A 60-byte record of version 300: its bytes are kept, the rest is zero.
  std::vector<BYTE> old(60, 0x11);
  // Version 300 is 0x012C, stored low byte first as 0x2C, 0x01. Being older than 345, it may be
  // shorter than 108 bytes.
  old[0] = 300 & 0xFF;
  old[1] = 300 >> 8;
  Store(old, 60);
  const RecordPtr record = Read();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->pdVersion, 345);
  EXPECT_EQ(record->pdSize, 108);
  // Four filler bytes of 0x11 read as one DWORD, which shows that the old content was kept and not
  // replaced by the defaults.
  EXPECT_EQ(record->freeMemory, 0x11111111u);
  EXPECT_EQ(record->languageIndex, 0x11111111u);
  // the checksum was not this model's: the options are made anew
  EXPECT_EQ(record->pdModelFileCrc, model_->header.modelChecksum);
  EXPECT_EQ(record->installedOptionCount, 3);
  const RecordPtr defaults = Defaults();
  // All 64 places are compared, so no filler byte may be left among the options.
  EXPECT_EQ(std::vector<BYTE>(record->installedOptions, record->installedOptions + 64),
            std::vector<BYTE>(defaults->installedOptions, defaults->installedOptions + 64));
}

TEST_F(PrinterDataRecordTest, UnreadableRecordsGiveTheDefaults) {
  std::vector<BYTE> good = Bytes(*Defaults());
  // The default free memory, 0x01800000, has a low byte of 0, which becomes 0xFF. A record wrongly
  // accepted in the cases below would therefore not equal the defaults.
  good[8] ^= 0xFF;  // freeMemory differs from the default
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::optional<DWORD> size;
  };
  std::vector<BYTE> longer = good;
  longer.resize(120, 0xEE);
  // Keeps version 345 but just 50 bytes. Being short is accepted for older versions, as the
  // 60-byte record shows, and not for the current one.
  std::vector<BYTE> shortCurrent(good.begin(), good.begin() + 50);
  const Case cases[] = {
      {"no PrinterDataSize", good, std::nullopt},
      {"size larger than the value", good, 200},
      {"size smaller than the value", good, 100},
      {"current version cut short", shortCurrent, 50},
      {"one byte", {0x59}, 1},
      {"empty", {}, 0},
  };
  const std::vector<BYTE> defaults = Bytes(*Defaults());
  for (const Case& c : cases) {
    // Removes the size left by the case before; otherwise a case without a size would find an old
    // one. On the first pass there is nothing to delete, so the result is ignored.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(PRINTER_DATA_SIZE_VALUE));
    if (c.size) SetDword(PRINTER_DATA_SIZE_VALUE, *c.size);
    SetBytes(PRINTER_DATA_VALUE, c.bytes);
    const RecordPtr record = Read();
    ASSERT_NE(record, nullptr) << c.what;
    EXPECT_EQ(Bytes(*record), defaults) << c.what;
  }
  // A longer current record that both values agree on keeps its first 108 bytes.
  Store(longer, 120);
  // The twelve 0xEE bytes are dropped, and the changed free memory proves that the record was
  // used.
  EXPECT_EQ(Bytes(*Read()), good);
}

// Bad content gives defaults, but lack of memory gives null. Each pass sets the countdown to a
// different value, so the failure moves through the steps of the read.
TEST_F(PrinterDataRecordTest, OnlyShortMemoryFailsTheRead) {
  PrinterData stored = *Defaults();
  stored.pdModelFileCrc ^= 1;  // the options are made anew, which takes memory too
  Store(Bytes(stored), sizeof stored);
  // Taken before any countdown is active, as the result that a successful read must match.
  const std::vector<BYTE> expected = Bytes(*Read());
  int failures = 0;
  for (LONG successes = 0; successes < 16; ++successes) {
    FailureCountdown countdown(successes);
    const RecordPtr record = Read();
    if (record == nullptr) {
      ++failures;
    } else {
      // A read that survives must be complete: a record with its options half rebuilt would differ
      // here.
      EXPECT_EQ(Bytes(*record), expected) << successes;
    }
  }
  // Proves that the loop really met a failure; otherwise it could pass without testing any.
  EXPECT_GT(failures, 0);
  FailureCountdown first(0);
  EXPECT_EQ(Defaults(), nullptr);
}

TEST_F(PrinterDataRecordTest, WriteRefusesWhatNoReaderTakes) {
  const RecordPtr record = Defaults();
  SetLastError(0);
  // The size must be that of the record, 108. Both refusals come before anything is stored, which
  // the check of the value below confirms.
  EXPECT_FALSE(WritePrinterData(printer_, record.get(), 100));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(WritePrinterData(printer_, nullptr, 108));
  EXPECT_FALSE(Value(PRINTER_DATA_VALUE).has_value());

  // A handle that may not change the printer stores nothing.
  HANDLE reader = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &reader, nullptr));
  // The record itself is valid here, so the failure comes from the handle's missing access.
  EXPECT_FALSE(WritePrinterData(reader, record.get(), sizeof *record));
  ClosePrinter(reader);
  EXPECT_FALSE(Value(PRINTER_DATA_VALUE).has_value());
}

TEST(ReadPrinterData, ModelsWithMoreInstallableFeaturesThanRoom) {
  std::string extra = "*OpenGroup: InstallableOptions/Options Installed\n";
  for (int i = 0; i < 70; ++i) {
    // Each feature lists True before False and defaults to False, so its default is option index
    // 1.
    const std::string name = "Option" + std::to_string(i);
    extra += "*OpenUI *" + name + ": Boolean\n*Default" + name + ": False\n*" + name + " True: \"\"\n*" + name +
             " False: \"\"\n*CloseUI: *" + name + "\n";
  }
  extra += "*CloseGroup: InstallableOptions\n";
  const ModelPtr model = LoadModelText(SmallModelText("Many", extra), "MANYOPT.PPD");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->header.installableFeatureCount, 70);
  const RecordPtr record(MakeDefaultPrinterData(nullptr, model.get()));
  ASSERT_NE(record, nullptr);
  // The 70 features are cut to the 64 places the record has, without an error, and each place
  // holds its default of 1.
  EXPECT_EQ(record->installedOptionCount, 64);
  EXPECT_EQ(std::vector<BYTE>(record->installedOptions, record->installedOptions + 64), std::vector<BYTE>(64, 1));
}

// ---- the model defaults file ---------------------------------------------------

TEST(ParseAccessories, NumberRule) {
  struct Case {
    const char16_t* text;
    DWORD value;
  };
  const Case cases[] = {
      {u"x1f", 31},             // hexadecimal after the x, no high part
      {u"0x1F", 1},             // upper-case F is not a digit
      {u"X1a", 26},
      {u"3,2", 0x20003},        // low part, high part
      {u"0x10, x2", 0x20010},   // blanks before a number
      {u"12abc,5", 0x5000C},    // the low part ends at its first non-digit
      {u"-1", 0xFFFFFFFF},
      {u"1,-1", 0xFFFF0001},
      {u"0x10000", 0x10000},    // a low part beyond 16 bits carries into the high part
      {u"", 0},
      {u"abc", 0},
      {u"7,", 7},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    // The cases are plain ASCII, so copying them unit by unit makes a readable message.
    EXPECT_EQ(ParseAccessories(c.text), c.value) << std::string(text.begin(), text.end());
  }
}

namespace {

class ModelDefaultsFileTest : public PrinterDataTest {
 protected:
  // The defaults file of "Corvane Bittern" in the 32-bit system directory.
  void WriteDefaultsFile(const std::string& lines) {
    const std::filesystem::path file = TemporaryStateEnvironment::Directory() / "C/Windows/SysWOW64/WBITTdef.dat";
    // Binary mode keeps the \r\n as written. The stream is a temporary that closes at the end of
    // this statement, so the file is complete before Write runs.
    std::ofstream(file, std::ios::binary) << "[Default Setting]\r\n" << lines;
  }
  void TearDown() override {
    // The file lies in a directory shared by the tests, and others install the same model name;
    // left behind, it would change their values. Removing a file that was not made is no error.
    std::filesystem::remove(TemporaryStateEnvironment::Directory() / "C/Windows/SysWOW64/WBITTdef.dat");
    PrinterDataTest::TearDown();
  }
  bool Write() {
    // Stores a plain default record; what the tests look at are the values the write adds from the
    // defaults file.
    const RecordPtr record(MakeDefaultPrinterData(printer_, model_.get()));
    return WritePrinterData(printer_, record.get(), sizeof *record);
  }
};

}  // namespace

TEST_F(ModelDefaultsFileTest, ValuesOfTheFileAreStored) {
  Install(SmallModelText("Corvane Bittern", OPTIONS));
  WriteDefaultsFile("Accessories=x1f\r\nPrinterMemory=64\r\nSupportDesk=0\r\nWebUpdate=2\r\n");
  ASSERT_TRUE(Write());
  EXPECT_EQ(Dword(DEFAULT_ACCESSORIES_VALUE), 31u);
  // The file's accessories become both the default and the current value, and so does its memory
  // size.
  EXPECT_EQ(Dword(ACCESSORIES_VALUE), 31u);
  EXPECT_EQ(Dword(MEMORY_VALUE), 64u);
  EXPECT_EQ(Dword(DEFAULT_MEMORY_VALUE), 64u);
  // Zero is a setting like any other here and gets stored, not treated as missing.
  EXPECT_EQ(Dword(SUPPORT_DESK_VALUE), 0u);
  EXPECT_EQ(Dword(WEB_UPDATE_VALUE), 2u);
  // The lower tray (bit 0) is installed, with unknown paper; tray 1 and the
  // multi-purpose tray as the default record has them.
  EXPECT_EQ(Dword(TRAY2_VALUE), 0xFFFFFFFFu);
  EXPECT_EQ(Dword(TRAY1_VALUE), 0xFFFFFFFFu);
  EXPECT_EQ(Dword(MP_TRAY_VALUE), 0xFFFFFFFFu);
  EXPECT_EQ(Dword(UNDEFINED_TRAY_VALUE), 7u);
}

TEST_F(ModelDefaultsFileTest, TheStoredDefaultRecordIsUsed) {
  // MakeDefaultSettings needs a model before the printer exists, so one is loaded separately from
  // the one Install loads.
  const ModelPtr model = LoadModelText(SmallModelText("Corvane Bittern", OPTIONS), "STOREDDEF.PPD");
  SettingsRecord defaults;
  ASSERT_TRUE(MakeDefaultSettings(&defaults, u"Office", model.get(), false));
  defaults.priv.trayPaper[0][0] = 9;
  defaults.priv.installedMemoryMB = 48;
  defaults.priv.trayPaper[1][0] = 5;  // tray 2 is there with paper 5
  // The pointer is to the public part, but the private fields behind it in the same struct are
  // used too: the 9, 48 and 5 set above turn up in the values below.
  Install(SmallModelText("Corvane Bittern", OPTIONS), &defaults.dm);
  WriteDefaultsFile("Accessories=0x3,x2\r\nSupportDesk=1\r\n");
  ASSERT_TRUE(Write());
  // "0x3,x2" is 3 + 2 * 65536 = 0x20003.
  EXPECT_EQ(Dword(DEFAULT_ACCESSORIES_VALUE), 0x20003u);
  EXPECT_EQ(Dword(ACCESSORIES_VALUE), 0x20003u);
  EXPECT_EQ(Dword(TRAY1_VALUE), 9u);
  EXPECT_EQ(Dword(TRAY2_VALUE), 5u);  // present already: it keeps its paper
  // The file has no PrinterMemory line, so the current memory comes from the default record and no
  // default memory value is made.
  EXPECT_EQ(Dword(MEMORY_VALUE), 48u);
  EXPECT_FALSE(Dword(DEFAULT_MEMORY_VALUE).has_value());
  // SupportDesk=1 leaves no value behind, unlike the 0 in the test above.
  EXPECT_FALSE(Dword(SUPPORT_DESK_VALUE).has_value());
  EXPECT_FALSE(Dword(WEB_UPDATE_VALUE).has_value());
}

TEST_F(ModelDefaultsFileTest, AMissingFileChangesNothing) {
  Install(SmallModelText("Corvane Bittern", OPTIONS));
  // Planted beforehand to show that a write without the file does not clear or replace it.
  SetDword(SUPPORT_DESK_VALUE, 5);
  ASSERT_TRUE(Write());
  for (const char16_t* name : {DEFAULT_ACCESSORIES_VALUE, ACCESSORIES_VALUE, MEMORY_VALUE, DEFAULT_MEMORY_VALUE,
                               WEB_UPDATE_VALUE, TRAY1_VALUE}) {
    // The names are UTF-16, so their first three characters serve as the label.
    EXPECT_FALSE(Value(name).has_value()) << std::string(name, name + 3);
  }
  EXPECT_EQ(Dword(SUPPORT_DESK_VALUE), 5u);
  // The record itself is stored all the same; a missing defaults file does not make the write
  // fail.
  EXPECT_EQ(Dword(PRINTER_DATA_SIZE_VALUE), 108u);
}

// ---- the language index ------------------------------------------------------

TEST(LanguageIndex, FirstResourceStringThatNamesTheLanguage) {
  // The language names come from this module's string resources, so it has to stay loaded until
  // the last case is done.
  HMODULE strings = LoadLibraryW(u"pxtstmod8.dll");
  ASSERT_NE(strings, nullptr);
  struct Case {
    const char* statement;
    DWORD index;
  };
  // 0 is both the index of English and the answer for a name that is not found or not given.
  // "Deutsch2" shows that the whole name must match, not just its beginning.
  const Case cases[] = {
      {"*DefaultLanguage: English\n", 0},
      {"*DefaultLanguage: deutsch\n", 2},  // ignoring case
      {"*DefaultLanguage: French\n", 0},   // its string is missing
      {"*DefaultLanguage: Deutsch2\n", 0},
      {"", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own file, LANG0.PPD to LANG4.PPD.
    const ModelPtr model = LoadModelText(SmallModelText("Lang", c.statement), "LANG" + std::to_string(n++) + ".PPD");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(LanguageIndex(*model, strings), c.index) << c.statement;
  }
  FreeLibrary(strings);
}
