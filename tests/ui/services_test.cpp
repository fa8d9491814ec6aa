// The library's shared state: the model cache under its lock, the sheet
// state built for a printer, and the small services beside them.
#include <gtest/gtest.h>

#include <vector>

#include "printer/printer_values.h"
#include "printer/tray_forms.h"
#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "services/model_cache.h"
#include "services/sheet_state.h"
#include "services/string_tables.h"
#include "settings/defaults.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

// Both hooks empty the cache, because it is shared by the whole process and a block or count left
// by one test would change what the next one sees.
class ModelCache : public testing::Test {
 protected:
  void SetUp() override { ClearModelCache(); }
  void TearDown() override { ClearModelCache(); }
};

// Two acquires of one printer's model must share a block and bring the count to 2. Two releases
// bring it to 0, yet the block stays cached, so the next acquire returns the same pointer without
// a new load.
TEST_F(ModelCache, ReuseCountsTheCachedBlockAndKeepsItAtZero) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  ModelData* first = AcquireModel(printer.Handle(), true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AcquireModel(printer.Handle(), true), first);
  EXPECT_EQ(InspectModelCache().useCount, 2);
  ReleaseModel(first);
  ReleaseModel(first);
  EXPECT_EQ(InspectModelCache().model, first);
  EXPECT_EQ(InspectModelCache().useCount, 0);
  EXPECT_EQ(AcquireModel(printer.Handle(), true), first);
  ReleaseModel(first);
}

// The cache has a single slot. While A's block is held, B's model still loads, but as a block of
// its own that never enters the slot.
TEST_F(ModelCache, AnotherPrinterWhileInUseGetsAnUncachedBlock) {
  const TestPrinter a(SourcePath("models/BITTERN.PPD"));
  const TestPrinter b(SourcePath("models/GANNET.PPD"));
  ModelData* modelA = AcquireModel(a.Handle(), true);
  ModelData* modelB = AcquireModel(b.Handle(), true);
  ASSERT_NE(modelA, nullptr);
  ASSERT_NE(modelB, nullptr);
  EXPECT_NE(modelA, modelB);
  EXPECT_EQ(InspectModelCache().model, modelA);
  // ReleaseModel takes uncached blocks as well as the cached one, so callers need not know which
  // kind they were given.
  ReleaseModel(modelB);
  ReleaseModel(modelA);
  // Once nobody holds it, a load for B replaces it.
  modelB = AcquireModel(b.Handle(), true);
  // The count of A's block fell to 0 above, which frees the slot for B. modelA must not be used
  // from here on.
  EXPECT_EQ(InspectModelCache().model, modelB);
  ReleaseModel(modelB);
}

// Without reuse the model is loaded again, and cached when nobody holds the old one.
TEST_F(ModelCache, WithoutReuseTheModelIsLoadedAgain) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  ModelData* held = AcquireModel(printer.Handle(), true);
  // Passing false forces a new load even though the same file is already cached and held.
  ModelData* fresh = AcquireModel(printer.Handle(), false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, held);
  // The held block keeps the slot, since its user still points into it. The fresh one therefore
  // stays outside the cache.
  EXPECT_EQ(InspectModelCache().model, held);
  ReleaseModel(fresh);
  ReleaseModel(held);
}

// The 16-bit use count stops at its limit instead of wrapping to a count
// that would let the block be freed under its users.
TEST_F(ModelCache, UseCountNeverWraps) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  ModelData* cached = AcquireModel(printer.Handle(), true);
  ASSERT_NE(cached, nullptr);
  // The name is copied out of the block, so the loop can ask by file. That lookup reaches the same
  // cache entry as the one through the printer handle.
  const std::u16string file = cached->header.modelFileName;
  // Starts at 1 because the acquire above already counts once: 1 + 65534 = 65535 = 0xFFFF. ASSERT
  // ends the test at the first mismatch instead of reporting thousands of them.
  for (int i = 1; i < 0xFFFF; ++i) ASSERT_EQ(AcquireModelFile(file.c_str(), true), cached);
  EXPECT_EQ(InspectModelCache().useCount, 0xFFFF);
  // With the count at its limit, even a matching request gets a separate block, and the count
  // stays where it is.
  ModelData* extra = AcquireModelFile(file.c_str(), true);
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(extra, cached);
  EXPECT_EQ(InspectModelCache().useCount, 0xFFFF);
  ReleaseModel(extra);
  // One release for each counted acquire. Had releasing extra lowered the cached count too, these
  // would be one too many.
  for (int i = 0; i < 0xFFFF; ++i) ReleaseModel(cached);
  EXPECT_EQ(InspectModelCache().useCount, 0);
}

// Needs a suite name of its own, because googletest does not allow TEST and TEST_F to share one.
TEST(ModelCacheFailures, NoPrinterGivesNoModel) {
  EXPECT_EQ(AcquireModel(nullptr, true), nullptr);
  EXPECT_EQ(AcquireModelFile(nullptr, true), nullptr);
}

// Lets a unique_ptr end a sheet state through DestroySheetState. Tests declare the printer before
// the state, so the state is destroyed first, while the printer still exists.
struct SheetDeleter {
  void operator()(SheetState* state) const { DestroySheetState(state); }
};
using SheetPtr = std::unique_ptr<SheetState, SheetDeleter>;

// The model lives only for this call, while the record is returned by value. A failure is reported
// with EXPECT, since ASSERT cannot be used in a function that returns a value. The null check
// comes first so that a missing model is not passed on.
SettingsRecord BitternDefaults() {
  const ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  SettingsRecord record{};
  EXPECT_TRUE(model != nullptr && MakeDefaultSettings(&record, u"device", model.get(), false));
  return record;
}

TEST(SheetStateTest, MergesTheStoredAndTheCallersRecord) {
  SettingsRecord stored = BitternDefaults();
  stored.dm.dmOrientation = DMORIENT_LANDSCAPE;
  // The stored record becomes the printer's defaults, which CreateSheetState reads back and merges
  // with the input.
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"), TestPrinterSetup().Defaults(&stored.dm));
  SettingsRecord input = BitternDefaults();
  input.dm.dmCopies = 5;
  input.dm.dmOrientation = DMORIENT_LANDSCAPE;
  SheetPtr state(CreateSheetState(printer.Handle(), &input.dm));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(IsSheetState(state.get()));
  EXPECT_FALSE(state->repairedDefaults);
  // Stored defaults have one copy, so 5 can only have come from the caller's record.
  EXPECT_EQ(state->settings.dm.dmCopies, 5);
  EXPECT_EQ(state->printerData.pdVersion, 345);
  EXPECT_EQ(state->printerData.pdSize, 108);
  EXPECT_EQ(std::u16string(state->portName), u"FILE:");
  EXPECT_FALSE(state->driverProcessor);
  EXPECT_NE(state->computerName[0], u'\0');
  EXPECT_NE(state->userName[0], u'\0');
  // No help file of the driver: the driver directory's.
  EXPECT_EQ(std::u16string(state->helpPath), u"C:\\Windows\\System32\\spool\\drivers\\x64\\pscript.hlp");
}

// A stored record of another driver version is replaced by fresh defaults,
// and the caller's record is then not merged.
TEST(SheetStateTest, RepairsAForeignStoredRecord) {
  SettingsRecord stored = BitternDefaults();
  // One below the 345 this driver writes, which is enough to make the record foreign.
  stored.dm.dmDriverVersion = 344;
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"), TestPrinterSetup().Defaults(&stored.dm));
  SettingsRecord input = BitternDefaults();
  input.dm.dmCopies = 5;
  SheetPtr state(CreateSheetState(printer.Handle(), &input.dm));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->repairedDefaults);
  // The caller asked for 5 copies. Getting 1 shows that its record was left out after the repair.
  EXPECT_EQ(state->settings.dm.dmCopies, 1);
  std::vector<BYTE> info(8192);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer.Handle(), 8, info.data(), static_cast<DWORD>(info.size()), &needed));
  // Read from the printer and not from the state, which proves that the repair was written back.
  // pDevMode points into info, so the buffer must outlive this read.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode->dmDriverVersion, 345);
  // Repaired once, the record fits from then on.
  EXPECT_FALSE(RepairPrinterDefaults(printer.Handle(), state->model));
}

TEST(SheetStateTest, DriverProcessorNeedsItsProcessorAndARealPort) {
  std::u16string processor = DRIVER_PRINT_PROCESSOR;
  std::u16string library = u"CVPRPR4.DLL";
  // Processors stay installed across tests, so finding this one already there is fine. Any other
  // error ends the test, as the TRUE case depends on it.
  if (!AddPrintProcessorW(nullptr, nullptr, library.data(), processor.data())) {
    ASSERT_EQ(GetLastError(), ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  }
  // Each FALSE row breaks one of the two conditions. The file port is refused both as "FILE:" and
  // as "file", so neither case nor the colon matters.
  const struct {
    const char16_t* port;
    const char16_t* processor;
    BOOL expected;
  } cases[] = {
      {u"IP_10.0.0.5", DRIVER_PRINT_PROCESSOR, TRUE},
      {u"FILE:", DRIVER_PRINT_PROCESSOR, FALSE},
      {u"file", DRIVER_PRINT_PROCESSOR, FALSE},
      {u"IP_10.0.0.5", u"winprint", FALSE},
  };
  const std::u16string model = SourcePath("models/BITTERN.PPD").u16string();
  for (const auto& c : cases) {
    // Port and processor are part of the name, so each row gets a printer of its own.
    const std::u16string name = std::u16string(u"processor test ") + c.port + c.processor;
    ASSERT_TRUE(PxAddPrinter(name.c_str(), u"PX Driver", model.c_str(), c.port, c.processor, nullptr));
    std::u16string copy = name;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(copy.data(), &printer, nullptr));
    SheetPtr state(CreateSheetState(printer, nullptr));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->driverProcessor, c.expected) << std::string(name.begin(), name.end());
    // Without the driver's own processor the ticket must fall back to one page per sheet.
    if (!c.expected) {
      EXPECT_EQ(state->settings.priv.ticket.ticketPagesPerSheet, 1);
    }
    // The state goes before the handle it was made from, and the handle is closed before the
    // printer is deleted.
    state.reset();
    ClosePrinter(printer);
    PxDeletePrinter(name.c_str());
  }
}

// The tray/form table of the older form is brought to the current one.
TEST(SheetStateTest, ConvertsAnOldTrayFormTable) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  // The length is given because the text holds null characters and would otherwise end after "Tray
  // 1". It counts 7 + 7 + 7 characters with their terminators and one closing null, 22 in all, or
  // 44 bytes.
  const std::u16string old = std::u16string(u"Tray 1\0Letter\0Letter\0\0", 22);
  DWORD size = static_cast<DWORD>(old.size() * sizeof(char16_t));
  ASSERT_EQ(SetPrinterDataW(printer.Handle(), const_cast<LPWSTR>(u"TrayFormSize"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&size), sizeof size),
            ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataW(printer.Handle(), const_cast<LPWSTR>(u"TrayFormTable"), REG_BINARY,
                            reinterpret_cast<LPBYTE>(const_cast<char16_t*>(old.data())), size),
            ERROR_SUCCESS);
  DWORD tableSize = 0;
  // The reader refuses the old form, so a successful read further down can only come from the
  // conversion done by CreateSheetState.
  ASSERT_EQ(ReadTrayFormTable(printer.Handle(), &tableSize), nullptr);
  SheetPtr state(CreateSheetState(printer.Handle(), nullptr));
  ASSERT_NE(state, nullptr);
  BYTE* table = ReadTrayFormTable(printer.Handle(), &tableSize);
  ASSERT_NE(table, nullptr);
  TrayFormCursor cursor = FirstTrayFormEntry(table, tableSize);
  TrayFormEntry entry{};
  ASSERT_TRUE(NextTrayFormEntry(&cursor, &entry));
  EXPECT_EQ(std::u16string(entry.trayName), u"Tray 1");
  EXPECT_EQ(entry.inUse, 0);
  // The table returned by ReadTrayFormTable belongs to the caller and is freed only after the
  // entry has been checked.
  LocalFree(table);
}

// Opening the sheets of a printer whose model forms were never added (one
// installed without the printer event) adds them, once.
TEST(SheetStateTest, RegistersTheModelFormsOnce) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  std::u16string form = u"User Defined";
  DeleteFormW(printer.Handle(), form.data());  // forms are the spooler's: another printer may have added it
  DWORD needed = 0;
  // With no buffer GetFormW fails either way, and the error tells the cases apart: an invalid name
  // means no such form, an insufficient buffer means it exists.
  ASSERT_FALSE(GetFormW(printer.Handle(), form.data(), 1, nullptr, 0, &needed));
  ASSERT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
  SheetPtr state(CreateSheetState(printer.Handle(), nullptr));
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(GetFormW(printer.Handle(), form.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << "the model's form is there";
  DWORD registered = 0;
  EXPECT_TRUE(GetPrinterDword(printer.Handle(), u"Forms?", &registered));
  EXPECT_EQ(registered, 2u);
  // Takes the form away again while the printer keeps its "Forms?" value, so a second registration
  // would show up as the form coming back.
  ASSERT_TRUE(DeleteFormW(printer.Handle(), form.data()));
  SheetPtr again(CreateSheetState(printer.Handle(), nullptr));
  EXPECT_FALSE(GetFormW(printer.Handle(), form.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME) << "not added a second time";
}

// An empty description file yields no model, and without a model there is no state. A null printer
// ends the same way.
TEST(SheetStateTest, NoModelNoState) {
  const TestPrinter broken(WriteStateFile("broken-sheet.ppd", ""));
  EXPECT_EQ(CreateSheetState(broken.Handle(), nullptr), nullptr);
  EXPECT_EQ(CreateSheetState(nullptr, nullptr), nullptr);
}

// Names are cut at a character boundary, never inside a surrogate pair.
TEST(CopyNameFieldTest, CutsAtCharacterBoundaries) {
  // room counts the terminator. "AB" plus the pair needs 2 + 2 + 1 = 5 places. With 4, only three
  // units fit, which would split the pair, so it is dropped whole and the result is "AB".
  const struct {
    std::u16string text;
    DWORD room;
    std::u16string expected;
    bool whole;
  } cases[] = {
      {u"PRINTSERVER", 33, u"PRINTSERVER", true},
      {u"ABCDEF", 4, u"ABC", false},
      {u"AB\U0001F600", 4, u"AB", false},  // the pair would need the last place
      {u"AB\U0001F600", 5, u"AB\U0001F600", true},
      {u"", 1, u"", true},
  };
  for (const auto& c : cases) {
    // One element more than the field, filled with '#', so that a write past the end shows up.
    std::vector<WCHAR> field(c.room + 1, u'#');
    EXPECT_EQ(CopyNameField(field.data(), c.text, c.room), c.whole);
    EXPECT_EQ(std::u16string(field.data()), c.expected);
    EXPECT_EQ(field[c.room], u'#');  // nothing past the field
  }
}

// Unknown keywords give string 0, while an unknown paper name gives code 1.
TEST(StringTables, KeywordsAndPaperCodes) {
  EXPECT_EQ(PaperKeywordString("JL3"), 4207u);
  EXPECT_EQ(PaperKeywordString("Foolscap"), 0u);
  EXPECT_EQ(OptionKeywordString("A4"), 1113u);
  EXPECT_EQ(OptionKeywordString("TrayID4"), 3907u);
  EXPECT_EQ(PaperCodeOfName("JL3"), 73);
  EXPECT_EQ(PaperCodeOfName("Foolscap"), 1);
  EXPECT_EQ(PaperCodeOfName("a4"), 1);  // names compare exactly
}

}  // namespace
