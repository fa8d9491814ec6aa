// DevQueryPrintEx through the library loaded by name: which jobs a printer
// refuses and the reason it gives, and the message formatter behind it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "printer/printer_data.h"
#include "printer/tray_forms.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/model_cache.h"
#include "services/print_query.h"
#include "settings/defaults.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui/ui_library.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A tray/form table of the current form: (tray, form) pairs, all in use.
std::vector<BYTE> TrayTable(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
  // Builds the table as little-endian words: total size, then for each entry the tray, the form
  // twice and the word 1, then a closing zero word. The first two bytes are held open because the
  // size is known only at the end. One entry of "Tray 1" and "Letter" takes 2 + 14 + 14 + 14 + 2 +
  // 2 = 48 bytes.
  std::vector<BYTE> table(2);
  auto put = [&](const std::u16string& text) {
    for (char16_t c : text) table.insert(table.end(), {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
    table.insert(table.end(), {0, 0});
  };
  for (const auto& [tray, form] : entries) {
    put(tray);
    put(form);
    put(form);
    table.insert(table.end(), {1, 0});
  }
  // An empty tray name ends the list; the size written next counts this word too.
  table.insert(table.end(), {0, 0});
  table[0] = static_cast<BYTE>(table.size());
  table[1] = static_cast<BYTE>(table.size() >> 8);
  return table;
}

class PrintQuery : public testing::Test {
 protected:
  // The function is looked up in the loaded library and not linked, so the pointer is of use only
  // while library_ lives. Both belong to the fixture.
  void SetUp() override { query_ = library_.Export<PFN_DevQueryPrintEx>("DevQueryPrintEx"); }

  SettingsRecord Defaults() {
    SettingsRecord record{};
    ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(MakeDefaultSettings(&record, u"job", model.get(), false));
    return record;
  }

  // The answer and the message for a job on `printer`.
  std::pair<bool, std::u16string> Ask(HANDLE printer, DEVMODEW* job, DWORD room = 256) {
    // One cell more than the query is told about. It holds "#" and must still hold it afterwards,
    // which shows a write past the stated room.
    std::vector<WCHAR> text(room + 1, u'#');
    DEVQUERYPRINT_INFO info{sizeof info, 1, printer, job, text.data(), room, 0};
    const bool printable = query_(&info) != FALSE;
    // A printable job returns before the buffer is looked at: it may still be "#" throughout, with
    // no zero to end a string.
    if (printable) return {true, u""};
    EXPECT_EQ(text[room], u'#') << "written past the room given";
    return {false, std::u16string(text.data())};
  }

  LoadedUiLibrary library_;
  PFN_DevQueryPrintEx query_ = nullptr;
};

TEST_F(PrintQuery, CasesAndTheirMessages) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  {
    // Duplex unit not installed.
    ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"), MODEL_LOAD_USER_INTERFACE);
    // The stored record is read, changed in one option and written back, so its other fields stay
    // as they were. The record belongs to the caller until FreePrinterData.
    PrinterData* data = ReadPrinterData(printer.Handle(), model.get(), SETTINGS_FORM_USER_INTERFACE);
    ASSERT_NE(data, nullptr);
    data->installedOptions[2] = 1;
    ASSERT_TRUE(WritePrinterData(printer.Handle(), data, sizeof *data));
    FreePrinterData(data);
  }
  // This table is what the paper cases below are judged against: Letter is in Tray 1 and no tray
  // holds A4.
  const std::vector<BYTE> trays = TrayTable({{u"Tray 1", u"Letter"}});
  ASSERT_TRUE(WriteTrayFormTable(printer.Handle(), trays.data(), static_cast<DWORD>(trays.size())));

  // Each case changes a fresh default record, and its message doubles as the expected answer: a
  // null message means the job must be printable, otherwise both the refusal and its exact text
  // are checked.
  struct Case {
    const char* what;
    std::function<void(SettingsRecord&)> change;
    const char16_t* message;  // none: printable
  } const cases[] = {
      {"the defaults", [](SettingsRecord&) {}, nullptr},
      {"a resolution the model offers", [](SettingsRecord& r) { r.dm.dmPrintQuality = 300; }, nullptr},
      {"1200 dpi on a 300 and 600 dpi model", [](SettingsRecord& r) { r.dm.dmPrintQuality = 1200; },
       u"The resolution of this document is not offered by the printer."},
      {"duplex without the duplex unit",
       [](SettingsRecord& r) {
         // The field bit tells the reader of a DEVMODE that dmDuplex is set; the value 2 is
         // DMDUP_VERTICAL. The job is refused because of the option stored above, not because of
         // the model.
         r.dm.dmFields |= DM_DUPLEX;
         r.dm.dmDuplex = 2;
       },
       u"The settings of this document conflict with the options installed on the printer."},
      {"a paper the model does not know", [](SettingsRecord& r) { r.dm.dmPaperSize = 999; },
       u"The paper of this document is not known to this printer."},
      {"A4 in tray 1, which holds Letter",
       [](SettingsRecord& r) {
         r.dm.dmPaperSize = DMPAPER_A4;
         r.dm.dmFields |= DM_DEFAULTSOURCE;
         // Tray numbers of the driver's own start at DMBIN_USER; this one is the tray that the
         // message calls Tray 1.
         r.dm.dmDefaultSource = DMBIN_USER + 1;
       },
       u"The paper A4 is not loaded in the chosen tray (Tray 1)."},
      {"Letter in tray 1", [](SettingsRecord& r) {
         r.dm.dmFields |= DM_DEFAULTSOURCE;
         r.dm.dmDefaultSource = DMBIN_USER + 1;
       }, nullptr},
      {"A4 fed by hand", [](SettingsRecord& r) {
         r.dm.dmPaperSize = DMPAPER_A4;
         r.dm.dmFields |= DM_DEFAULTSOURCE;
         // The same A4 that Tray 1 refuses passes here, since paper fed by hand is not looked up
         // in the tray table.
         r.dm.dmDefaultSource = DMBIN_MANUAL;
       }, nullptr},
      // No tray holds A4, and automatic selection names no tray.
      {"A4 by automatic selection", [](SettingsRecord& r) {
         r.dm.dmPaperSize = DMPAPER_A4;
         r.dm.dmFields |= DM_DEFAULTSOURCE;
         // The refusal is the same as for Tray 1, but the message leaves out the brackets because
         // there is no tray name to put in them.
         r.dm.dmDefaultSource = DMBIN_AUTO;
       }, u"The paper A4 is not loaded in the chosen tray."},
      {"the user-defined paper", [](SettingsRecord& r) { r.dm.dmPaperSize = DMPAPER_USER; }, nullptr},
  };
  for (const Case& c : cases) {
    // The record is made anew each time, so that a change such as 1200 dpi does not leak into the
    // following case.
    SettingsRecord job = Defaults();
    c.change(job);
    const auto [printable, message] = Ask(printer.Handle(), &job.dm);
    EXPECT_EQ(printable, c.message == nullptr) << c.what << ": " << Narrow(message);
    if (c.message != nullptr) {
      EXPECT_EQ(Narrow(message), Narrow(c.message)) << c.what;
    }
  }
  EXPECT_TRUE(Ask(printer.Handle(), nullptr).first) << "a job without a settings record";
}

// The "other source" rule asks the tray/form table, not the printer's
// default record: a printer with no stored record and no table prints A4
// from a tray, and so does one whose default record says Letter.
TEST_F(PrintQuery, AnotherSourceDoesNotCompareWithTheDefaultRecord) {
  SettingsRecord letter = Defaults();
  const TestPrinter stored(SourcePath("models/BITTERN.PPD"), TestPrinterSetup().Defaults(&letter.dm));
  const TestPrinter bare(SourcePath("models/BITTERN.PPD"));
  PRINTER_INFO_8W none{nullptr};
  // Level 8 carries the printer's default DEVMODE; a null pointer in it leaves this printer with
  // no stored record.
  ASSERT_EQ(SetPrinterW(bare.Handle(), 8, reinterpret_cast<LPBYTE>(&none), 0), TRUE);
  for (HANDLE printer : {stored.Handle(), bare.Handle()}) {
    SettingsRecord job = Defaults();
    job.dm.dmPaperSize = DMPAPER_A4;
    job.dm.dmFields |= DM_DEFAULTSOURCE;
    // The same paper and tray are refused in CasesAndTheirMessages. Neither printer here is given
    // a tray/form table, so nothing says that the tray holds another paper.
    job.dm.dmDefaultSource = DMBIN_USER + 1;
    EXPECT_TRUE(Ask(printer, &job.dm).first);
  }
}

TEST_F(PrintQuery, AShortBufferGetsTheMessageCutAndTheNeededSize) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  SettingsRecord job = Defaults();
  job.dm.dmPrintQuality = 1200;
  std::vector<WCHAR> text(12, u'#');
  // The buffer has 12 cells but the query is told 10. Nine characters and the closing zero fill
  // cells 0 to 9, so cell 10 must keep its "#".
  DEVQUERYPRINT_INFO info{sizeof info, 1, printer.Handle(), &job.dm, text.data(), 10, 0};
  EXPECT_FALSE(query_(&info));
  EXPECT_EQ(Narrow(text.data()), "The resol");
  EXPECT_EQ(text[10], u'#');
  // The needed size counts the whole message and its zero, 62 + 1 = 63, however little of it was
  // copied. A caller can use it to ask again with enough room.
  EXPECT_EQ(info.cchNeeded, std::char_traits<char16_t>::length(u"The resolution of this document is not offered by the printer.") + 1);
}

TEST(FormatMessageTextTest, Conversions) {
  const MessageArgument arguments[] = {{0x2A, nullptr}, {0, u"A4"}, {'Q', nullptr}, {0xFFFFFFFF, nullptr}};
  WCHAR text[64];
  DWORD needed = 0;
  // Four arguments serve the first four conversions, and 0xFFFFFFFF read as signed gives -1. The
  // rest find none left: %u and %X give 0 and %s gives a space, which with the spaces around it
  // makes three. The unknown %q yields its letter and %% a percent sign. That is 19 characters, so
  // needed is 20.
  FormatMessageText(nullptr, text, 64, &needed, u"%x %s %c %d %u %X %s %q%%", arguments);
  // The fourth and later arguments run out: a missing text is a space, a missing number 0.
  EXPECT_EQ(Narrow(text), "2a A4 Q -1 0 0   q%");
  EXPECT_EQ(needed, Narrow(text).size() + 1);
  // Room for one character holds just the closing zero, yet needed still reports 3 + 1 for "abc".
  FormatMessageText(nullptr, text, 1, &needed, u"abc", {});
  EXPECT_EQ(text[0], u'\0');
  EXPECT_EQ(needed, 4u);
}

}  // namespace

namespace {

// Without a paper list the user-defined paper has no name: it prints where
// the model has the user-defined page size.
TEST_F(PrintQuery, TheUserDefinedPaperOfAModelWithoutAPaperList) {
  // The two models differ in a single statement, the user-defined page size, so the differing
  // answers can come from nothing else.
  const struct {
    const char* statements;
    bool printable;
  } cases[] = {{"*PageSize User: \"\"\n", true}, {"", false}};
  // The counter gives each case its own model file, so the second does not overwrite the first.
  int n = 0;
  for (const auto& c : cases) {
    const std::filesystem::path file =
        WriteStateFile("user-paper-" + std::to_string(n++) + ".ppd", SmallModelText("PXGX1261 Test", c.statements));
    const TestPrinter printer(file);
    ModelPtr model = LoadModelFile(file);
    SettingsRecord job{};
    ASSERT_TRUE(MakeDefaultSettings(&job, u"job", model.get(), false));
    job.dm.dmPaperSize = DMPAPER_USER;
    const auto [printable, message] = Ask(printer.Handle(), &job.dm);
    EXPECT_EQ(printable, c.printable) << Narrow(message);
    if (!c.printable) {
      // The refusal has its own text and is not the one for an unknown paper, which a size such as
      // 999 gets.
      EXPECT_EQ(Narrow(message), "The user-defined paper of this document cannot be printed on this printer.");
    }
  }
}

}  // namespace
