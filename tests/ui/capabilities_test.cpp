// DrvDeviceCapabilities through the library loaded by name: the shipped
// models and small models of our own, each index against its expected
// answer, with and without a buffer.
#include <gtest/gtest.h>

#include <thread>
#include <variant>

#include "modeldesc/load.h"
#include "printer/printer_values.h"
#include "pxwin/spooler.h"
#include "settings/defaults.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui/ui_library.h"

namespace {

// The -1 that DrvDeviceCapabilities returns for an index it does not support, seen as a DWORD. It
// differs from 0, which is a real answer, such as no collation.
constexpr DWORD UNANSWERED = 0xFFFFFFFF;

// Takes the text first and the name second, the reverse of WriteStateFile.
std::filesystem::path ModelFile(const std::string& text, const std::string& name) {
  return WriteStateFile(name, text);
}

// A model of our own: a generic model named by its number, with `statements`.
std::string FixtureModel(const std::string& number, const std::string& statements, bool a4 = false) {
  // The number ends the model name, so "10" gives "PXGX1210 Test". The driver's answers depend on
  // it: the same statements give a print rate of 18 for "10" and 16 for "61".
  return SmallModelText("PXGX12" + number + " Test", statements, "", a4);
}

// Tray2 stands last, so hiding it shortens the list without moving the other two.
const std::string THREE_SLOTS =
    "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Tray1\n*InputSlot Tray1: \"\"\n"
    "*InputSlot MPTray: \"\"\n*InputSlot Tray2: \"\"\n*CloseUI: *InputSlot\n";

class Capabilities : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one gets its own
  // LoadedUiLibrary.
  LoadedUiLibrary library_;
};

using SizeList = std::vector<std::pair<long, long>>;
using Expected = std::variant<DWORD, std::vector<long>, std::vector<std::u16string>, SizeList>;

// The answer for `index` as the expectation's kind of entries.
void ExpectAnswer(const LoadedUiLibrary& library, HANDLE printer, WORD index, const Expected& expected,
                  DEVMODEW* settings = nullptr) {
  // The kind held by the expectation decides the query: a DWORD asks only for the count or value,
  // the other kinds fetch entries of a matching width. A list index can therefore also be checked
  // by its count, as the fixture case with DC_BINS and 0 does.
  if (const auto* scalar = std::get_if<DWORD>(&expected)) {
    EXPECT_EQ(library.Count(printer, index, settings), *scalar);
  } else if (const auto* codes = std::get_if<std::vector<long>>(&expected)) {
    EXPECT_EQ(Codes16(library.Entries(printer, index, sizeof(WORD), settings)), *codes);
  } else if (const auto* names = std::get_if<std::vector<std::u16string>>(&expected)) {
    // Bin names take 24 characters each and paper names 64. A wrong width would cut the buffer in
    // the wrong places. DC_MEDIAREADY returns paper names, so it takes the wider one.
    const std::size_t width = (index == DC_BINNAMES ? CCHBINNAME : CCHPAPERNAME) * sizeof(WCHAR);
    EXPECT_EQ(Names(library.Entries(printer, index, width, settings)), *names);
  } else {
    EXPECT_EQ(Pairs(library.Entries(printer, index, 2 * sizeof(LONG), settings)), std::get<SizeList>(expected));
  }
}

struct Case {
  const char* model;  // a shipped model's file name
  WORD index;
  Expected expected;
};

TEST_F(Capabilities, ShippedModelsAnswerEachIndex) {
  // Tenths of a millimetre, in the order of the DC_PAPERS codes below. The last pair is the
  // user-defined paper when no settings are passed.
  const SizeList bitternSizes = {
      {2159, 2794}, {2159, 3556}, {1841, 2667}, {2100, 2970}, {1480, 2100}, {1820, 2570},
      {1760, 2500}, {1047, 2413}, {984, 1905},  {1100, 2200}, {1620, 2290}, {699, 1160}};
  const std::vector<std::u16string> bitternPapers = {u"Letter", u"Legal",  u"Executive", u"A4",
                                                     u"A5",     u"JIS B5", u"B5",        u"Com-10",
                                                     u"Monarch", u"DL",    u"C5",        u"User Defined"};
  // The extents pack the length in the high word and the width in the low one: 76022459 is 1160 *
  // 65536 + 699, and 266340463 is 4064 * 65536 + 2159. DC_TRUETYPE 6 is DCTT_DOWNLOAD with
  // DCTT_SUBDEV. Index 36 is the one after DC_MEDIATYPES.
  const Case cases[] = {
      {"BITTERN.PPD", DC_PAPERS, std::vector<long>{1, 5, 7, 9, 11, 13, 34, 20, 37, 27, 28, 256}},
      {"BITTERN.PPD", DC_PAPERSIZE, bitternSizes},
      {"BITTERN.PPD", DC_PAPERNAMES, bitternPapers},
      {"BITTERN.PPD", DC_MEDIAREADY, bitternPapers},
      {"BITTERN.PPD", DC_BINS, std::vector<long>{7, 1, 258}},
      {"BITTERN.PPD", DC_BINNAMES, std::vector<std::u16string>{u"Auto Select", u"Tray 1", u"MP Tray"}},
      {"BITTERN.PPD", DC_ENUMRESOLUTIONS, SizeList{{600, 600}, {300, 300}}},
      {"BITTERN.PPD", DC_MINEXTENT, DWORD{76022459}},
      {"BITTERN.PPD", DC_MAXEXTENT, DWORD{266340463}},
      {"BITTERN.PPD", DC_DUPLEX, DWORD{1}},
      {"BITTERN.PPD", DC_SIZE, DWORD{220}},
      {"BITTERN.PPD", DC_EXTRA, DWORD{2628}},
      {"BITTERN.PPD", DC_VERSION, DWORD{0x401}},
      {"BITTERN.PPD", DC_DRIVER, DWORD{345}},
      {"BITTERN.PPD", DC_FILEDEPENDENCIES, DWORD{0}},
      {"BITTERN.PPD", DC_TRUETYPE, DWORD{6}},
      {"BITTERN.PPD", DC_ORIENTATION, DWORD{90}},
      {"BITTERN.PPD", DC_COPIES, DWORD{999}},
      {"BITTERN.PPD", DC_BINADJUST, DWORD{257}},
      {"BITTERN.PPD", DC_COLLATE, DWORD{0}},
      {"BITTERN.PPD", DC_PRINTRATE, DWORD{21}},
      {"BITTERN.PPD", DC_PRINTRATEPPM, DWORD{21}},
      {"BITTERN.PPD", DC_PRINTRATEUNIT, DWORD{1}},
      {"BITTERN.PPD", DC_STAPLE, DWORD{0}},
      {"BITTERN.PPD", DC_COLORDEVICE, DWORD{0}},
      {"BITTERN.PPD", DC_EMF_COMPLIANT, UNANSWERED},
      {"BITTERN.PPD", DC_DATATYPE_PRODUCED, UNANSWERED},
      {"BITTERN.PPD", DC_NUP, UNANSWERED},
      {"BITTERN.PPD", DC_MEDIATYPES, UNANSWERED},
      {"BITTERN.PPD", 36, UNANSWERED},
      {"HARRIER.PPD", DC_ENUMRESOLUTIONS, SizeList{{600, 600}, {300, 300}}},
      {"HARRIER.PPD", DC_COPIES, DWORD{0}},  // no PJL and not the driver's print processor
      {"GANNET.PPD", DC_BINS, std::vector<long>{7, 1, 258}},
      {"DUNLIN.PPD", DC_DUPLEX, DWORD{1}},
  };
  for (const Case& c : cases) {
    // ExpectAnswer reports failures at its own lines, so the trace is what names the model and
    // index.
    SCOPED_TRACE(std::string(c.model) + " index " + std::to_string(c.index));
    const TestPrinter printer(SourcePath(std::string("models/") + c.model));
    ASSERT_NE(printer.Handle(), nullptr);
    ExpectAnswer(library_, printer.Handle(), c.index, c.expected);
  }
}

// Every shipped model answers the paper and bin lists with as many entries
// as it counts, and one answer per index whatever the buffer.
TEST_F(Capabilities, ListsOfEveryShippedModelWriteWhatTheyCount) {
  for (const std::filesystem::path& model : ShippedModelFiles()) {
    SCOPED_TRACE(model.filename().string());
    const TestPrinter printer(model);
    ASSERT_NE(printer.Handle(), nullptr);
    const DWORD papers = library_.Count(printer.Handle(), DC_PAPERS);
    // Stops here because an unanswered count is no number of entries to compare with.
    ASSERT_NE(papers, UNANSWERED);
    EXPECT_EQ(library_.Entries(printer.Handle(), DC_PAPERSIZE, 2 * sizeof(LONG)).size(), papers);
    EXPECT_EQ(library_.Entries(printer.Handle(), DC_PAPERNAMES, CCHPAPERNAME * sizeof(WCHAR)).size(), papers);
    EXPECT_EQ(library_.Entries(printer.Handle(), DC_BINNAMES, CCHBINNAME * sizeof(WCHAR)).size(),
              library_.Count(printer.Handle(), DC_BINS));
  }
}

TEST_F(Capabilities, FixtureModels) {
  // The list order, Letter, User, A4, differs from the dimensions, so a lookup by position would
  // give A4 the wrong size. Dimensions are in points: 612 * 254 / 72 is 2159 tenths of a
  // millimetre, and 595 gives 2099.
  const std::string paperFeature =
      "*PaperDimension Letter: \"612 792\"\n*PaperDimension A4: \"595 842\"\n"
      "*OpenUI *Paper: PickOne\n*DefaultPaper: Letter\n*Paper Letter: \"1\"\n*Paper User: \"256\"\n"
      "*Paper A4: \"9\"\n*CloseUI: *Paper\n";
  // Foolscap is a name the driver does not know: it is still listed, with code 1 and an empty
  // name, so that the code, name and size lists stay the same length.
  const std::string odd =
      "*PageSize JL3: \"\"\n*PageSize Foolscap: \"\"\n*Resolution 300dpi: \"\"\n*Resolution Fine: \"\"\n";
  struct Fixture {
    std::string text;
    WORD index;
    Expected expected;
  } cases[] = {
      // A user-defined paper takes the record's own size; a list longer than
      // PageSize finds the size of its option by name.
      {FixtureModel("10", paperFeature, true), DC_PAPERSIZE,
       SizeList{{2159, 2794}, {1000, 2000}, {2099, 2970}}},
      {FixtureModel("10", paperFeature, true), DC_PAPERS, std::vector<long>{1, 256, 9}},
      {FixtureModel("10", paperFeature, true), DC_PAPERNAMES,
       std::vector<std::u16string>{u"Letter", u"User Defined", u"A4"}},
      {FixtureModel("10", odd), DC_PAPERS, std::vector<long>{73, 1, 1}},
      {FixtureModel("10", odd), DC_PAPERNAMES, std::vector<std::u16string>{u"Envelope MAX", u"", u"Letter"}},
      {FixtureModel("10", odd), DC_ENUMRESOLUTIONS, SizeList{{300, 300}, {600, 600}}},
      {FixtureModel("10", ""), DC_BINS, DWORD{0}},
      {FixtureModel("10", ""), DC_PRINTRATE, DWORD{18}},
      {FixtureModel("61", ""), DC_PRINTRATE, DWORD{16}},
      {FixtureModel("02", ""), DC_STAPLE, DWORD{1}},
      {FixtureModel("10", "*PrinterCaps: \"32770\"\n"), DC_COPIES, DWORD{99}},
  };
  SettingsRecord custom{};
  int serial = 0;
  for (const Fixture& c : cases) {
    // Built before serial is incremented, so the case number in the trace matches the number in
    // the file name.
    SCOPED_TRACE("case " + std::to_string(serial) + " index " + std::to_string(c.index));
    const auto file = ModelFile(c.text, "fixture" + std::to_string(serial++) + ".ppd");
    const TestPrinter printer(file);
    ASSERT_NE(printer.Handle(), nullptr);
    const ModelPtr model = LoadModelFile(file);
    ASSERT_NE(model, nullptr);
    // Rebuilds the whole record for this case's model, so the custom size has to be set after it.
    ASSERT_TRUE(MakeDefaultSettings(&custom, u"device", model.get(), false));
    custom.priv.customWidth = 1000;
    custom.priv.customLength = 2000;
    // Only the public part is passed, yet the 1000 by 2000 expected above lies in the private
    // part, so the library has to reach it through this pointer.
    ExpectAnswer(library_, printer.Handle(), c.index, c.expected, &custom.dm);
  }
}

// A model that reports the lower tray only when it is installed: two bins
// until "ACC" has bit 0, then three; an all-slot model always has three.
TEST_F(Capabilities, LowerTrayFollowsTheStoredAccessories) {
  const TestPrinter plain(ModelFile(FixtureModel("10", THREE_SLOTS), "slots.ppd"));
  ASSERT_NE(plain.Handle(), nullptr);
  EXPECT_EQ(Codes16(library_.Entries(plain.Handle(), DC_BINS, sizeof(WORD))), (std::vector<long>{1, 258}));
  // The printer stays open and the same handle is queried again: the library must read the
  // accessories anew for each query and not keep the filtered list with the model.
  ASSERT_TRUE(SetPrinterDword(plain.Handle(), ACCESSORIES_VALUE, 0x00010001));
  EXPECT_EQ(Codes16(library_.Entries(plain.Handle(), DC_BINS, sizeof(WORD))), (std::vector<long>{1, 258, 2}));
  // Tray2 appears as the model spells it, unlike "Tray 1", which is the driver's own text.
  EXPECT_EQ(Names(library_.Entries(plain.Handle(), DC_BINNAMES, CCHBINNAME * sizeof(WCHAR))),
            (std::vector<std::u16string>{u"Tray 1", u"MP Tray", u"Tray2"}));
  ASSERT_TRUE(SetPrinterDword(plain.Handle(), ACCESSORIES_VALUE, 0));
  EXPECT_EQ(library_.Count(plain.Handle(), DC_BINS), 2u);

  // This printer has no accessories value stored, and the lower tray is listed all the same.
  const TestPrinter allSlots(ModelFile(FixtureModel("03", THREE_SLOTS), "all-slots.ppd"));
  ASSERT_NE(allSlots.Handle(), nullptr);
  EXPECT_EQ(library_.Count(allSlots.Handle(), DC_BINS), 3u);
}

TEST_F(Capabilities, PaperListsNeedForms) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  ASSERT_NE(printer.Handle(), nullptr);
  // The switch stays on until it is reset, so nothing before the reset may leave the test early.
  // That is why the checks in between are EXPECT and not ASSERT.
  PxSetFormsMissing(TRUE);
  for (WORD index : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_MEDIAREADY}) {
    EXPECT_EQ(library_.Count(printer.Handle(), index), UNANSWERED) << index;
  }
  // Bins come from the model alone and are still answered.
  EXPECT_EQ(library_.Count(printer.Handle(), DC_BINS), 3u);
  PxSetFormsMissing(FALSE);
  // The earlier refusal must not be remembered: the same handle lists all 12 papers once the forms
  // are back.
  EXPECT_EQ(library_.Count(printer.Handle(), DC_PAPERS), 12u);
}

TEST_F(Capabilities, WithoutAModelNothingIsAnswered) {
  EXPECT_EQ(library_.Count(nullptr, DC_FIELDS), UNANSWERED);
  // An empty model file still lets the printer open, but no model can be loaded from it. Even
  // DC_SIZE, which needs nothing from a paper or bin list, then goes unanswered.
  const TestPrinter broken(ModelFile("", "broken.ppd"));
  ASSERT_NE(broken.Handle(), nullptr);
  EXPECT_EQ(library_.Count(broken.Handle(), DC_SIZE), UNANSWERED);
}

// Queries from several threads on one printer share the cached model under
// the library lock and all answer alike.
TEST_F(Capabilities, ConcurrentQueriesOnOnePrinter) {
  const TestPrinter printer(SourcePath("models/GANNET.PPD"));
  ASSERT_NE(printer.Handle(), nullptr);
  const auto expected = Names(library_.Entries(printer.Handle(), DC_PAPERNAMES, CCHPAPERNAME * sizeof(WCHAR)));
  // Two empty lists would compare equal, and the threads would then prove nothing.
  ASSERT_FALSE(expected.empty());
  std::vector<std::thread> threads;
  // One counter per thread, so the threads never write to the same element and need no lock of
  // their own.
  std::vector<int> mismatches(6, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    // t is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference, which holds because all threads are joined before the test ends.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Each round mixes a query that fills a buffer with one that only counts, so the two kinds
        // overlap between threads.
        if (Names(library_.Entries(printer.Handle(), DC_PAPERNAMES, CCHPAPERNAME * sizeof(WCHAR))) != expected ||
            library_.Count(printer.Handle(), DC_BINS) != 3) {
          ++mismatches[t];
        }
      }
    });
  }
  // The counters may be read only after the join.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

}  // namespace

namespace {

// With the resource library in its folder, the library takes its strings
// from there; a name the resource library lacks then has no text at all.
TEST(StringModule, TheResourceLibraryInTheLibrarysFolderIsPreferred) {
  // A folder of its own, so that the resource library lies beside this copy only and the library
  // used by the other tests keeps its own strings.
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory() / "with-resource-library";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(UI_LIBRARY_FILE, folder / "libpxuidrv8.so",
                             std::filesystem::copy_options::overwrite_existing);
  // The fixture is copied under the file name that the UI library looks for in its folder.
  std::filesystem::copy_file(RESOURCE_LIBRARY_FIXTURE, folder / "libpxlmdrv8.so",
                             std::filesystem::copy_options::overwrite_existing);
  const std::u16string path = (folder / "libpxuidrv8.so").u16string();
  HMODULE copy = LoadLibraryW(path.c_str());
  ASSERT_NE(copy, nullptr) << GetLastError();
  // Taken from the copy itself, so the call below runs in the module that has the resource library
  // beside it.
  auto capabilities = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(copy, "DrvDeviceCapabilities"));
  ASSERT_NE(capabilities, nullptr);
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  std::u16string device = u"device";
  // Room for the 12 papers of this model, one fixed-width name each; the count checked below must
  // match it.
  std::vector<WCHAR> names(12 * CCHPAPERNAME);
  ASSERT_EQ(capabilities(printer.Handle(), device.data(), DC_PAPERNAMES, names.data(), nullptr), 12u);
  // A4 is the fourth paper of the model, hence index 3.
  EXPECT_EQ(std::u16string(&names[3 * CCHPAPERNAME]), u"A4 from the resource library");
  // Letter has no string in the fixture. It comes back empty and does not fall back to the
  // library's built-in name.
  EXPECT_EQ(std::u16string(&names[0]), u"");
  // Comes last because the capabilities pointer leads into this module.
  FreeLibrary(copy);
}

}  // namespace
