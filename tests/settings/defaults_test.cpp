/*
 * Builds default settings records from printer models and compares the public DEVMODEW, the
 * private section and the ticket inside it with fixed values. A model comes from the shipped
 * BITTERN.PPD or from a small model text with a few statements put in front, and then passes
 * through MakeDefaultSettings. Most tests use the four-argument call, wrapped by Defaults; the
 * interface tests add a printer handle and a string module, which changes the stamp, language,
 * collation and copies defaults. Each test, and each row of a table, makes its own model or
 * record, so a failure in one does not spill into the next.
 */
#include "settings/defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "modeldesc/queries.h"
#include "pxwin/module.h"
#include "pxwin/spooler.h"
#include "settings/record_check.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

// A small model: the named model, PJL, Letter and A4, 600 dpi. The `extra`
// lines come first, so that theirs are the single-valued statements that count.
std::string ModelText(const std::string& extra) { return SmallModelText("Corvane Bittern", "", extra, true); }

// The caller owns the record, and references to its `dm` and `priv` hold only as long as that
// pointer. The check inside is an EXPECT because an ASSERT returns without a value and does not
// compile in a function that returns one.
std::unique_ptr<SettingsRecord> Defaults(const ModelData& model, bool metric = false,
                                         LPCWSTR printerName = nullptr) {
  auto record = std::make_unique<SettingsRecord>();
  // With this fill a field that MakeDefaultSettings skips reads as 0xA5 bytes, for example 0xA5A5
  // in a WORD. On zeroed memory the many checks for 0 would pass even if nothing had been written.
  std::memset(record.get(), 0xA5, sizeof *record);  // nothing stale may survive
  EXPECT_TRUE(MakeDefaultSettings(record.get(), printerName, &model, metric));
  return record;
}

// Copies up to the first NUL so that EXPECT_EQ compares characters; two WCHAR pointers would be
// compared by address. The text must be non-null and terminated.
std::u16string Wide(const WCHAR* text) { return text; }

}  // namespace

// Every default of the record for a shipped model with PJL and a duplex unit.
TEST(MakeDefaultSettings, ShippedModel) {
  const ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  ASSERT_NE(model, nullptr);
  const auto record = Defaults(*model, false, u"Office");
  const DEVMODEW& dm = record->dm;
  const PrivateSettings& priv = record->priv;

  EXPECT_TRUE(IsPrivateSectionValid(&dm));
  EXPECT_EQ(Wide(dm.dmDeviceName), u"Office");
  EXPECT_EQ(dm.dmSpecVersion, 0x401);
  EXPECT_EQ(dm.dmDriverVersion, 345);
  // By the DEVMODE convention the dmDriverExtra private bytes follow the dmSize public ones, so
  // the private section starts at byte 220 and both parts together take 220 + 2628 = 2848 bytes. A
  // field added to either part shows up here.
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 2628);
  // the defaults, a Duplex feature, a Collate feature with a True option
  EXPECT_EQ(dm.dmFields, 0x1471Fu | DM_DUPLEX | DM_COLLATE);
  // The base set 0x1471F is orientation, paper size, length and width (0xF), scale (0x10), copies,
  // default source and print quality (0x700), TrueType option (0x4000) and form name (0x10000).
  // Colour, duplex, y resolution and collate are not in it and are added only where a model calls
  // for them.
  EXPECT_EQ(dm.dmOrientation, 1);
  EXPECT_EQ(dm.dmPaperSize, 1);
  // Paper sizes are in tenths of a millimetre: 8.5 inches are 215.9 mm, hence 2159, and 11 inches
  // are 279.4 mm, hence 2794.
  EXPECT_EQ(dm.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmPaperLength, 2794);
  EXPECT_EQ(Wide(dm.dmFormName), u"Letter");
  EXPECT_EQ(dm.dmScale, 100);
  EXPECT_EQ(dm.dmCopies, 1);
  // 7 is DMBIN_AUTO, and the two page sources of the private section must start with the same
  // value.
  EXPECT_EQ(dm.dmDefaultSource, 7);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(dm.dmYResolution, 600);
  EXPECT_EQ(dm.dmColor, 1);
  // DM_DUPLEX and DM_COLLATE in dmFields only say that the fields count. The defaults themselves
  // stay one-sided (1) and uncollated (0).
  EXPECT_EQ(dm.dmDuplex, 1);
  EXPECT_EQ(dm.dmTTOption, 1);
  EXPECT_EQ(dm.dmCollate, 0);
  EXPECT_EQ(dm.dmBitsPerPel, 0u);

  EXPECT_EQ(priv.trailerOffset, 1816);
  EXPECT_EQ(priv.privSignature, 0x56495250u);
  EXPECT_EQ(priv.privFlags, PRIV_FLAG_ALWAYS);
  EXPECT_EQ(priv.colorAdjustment.caSize, 24);
  // COLORADJUSTMENT counts gamma and reference white in ten-thousandths, so 10000 is the neutral
  // 1.0. Its size of 24 is twelve 16-bit fields.
  EXPECT_EQ(priv.colorAdjustment.caRedGamma, 10000);
  EXPECT_EQ(priv.colorAdjustment.caBlueGamma, 10000);
  EXPECT_EQ(priv.colorAdjustment.caReferenceWhite, 10000);
  // The checksum and the feature count are compared with the loaded model's header instead of
  // constants, so they tie the record to the model it was made from and stay right when the model
  // file is edited.
  EXPECT_EQ(priv.modelFileCrc, model->header.modelChecksum);
  EXPECT_EQ(priv.featureCount, model->header.documentFeatureCount);
  // The buffer has as many entries as the record keeps feature options, 64. The count is asserted
  // before the memcmp because it is also the length compared.
  BYTE featureDefaults[64];
  ASSERT_EQ(DocumentDefaults(*model, featureDefaults), priv.featureCount);
  EXPECT_EQ(std::memcmp(priv.featureOptions, featureDefaults, priv.featureCount), 0);
  EXPECT_EQ(priv.sleepMinutes, 15);  // "1,1,15,240"
  EXPECT_EQ(priv.sleepMinutesDefault, 15);
  EXPECT_EQ(priv.sleepMode, 1);
  EXPECT_EQ(priv.pagesPerSheet, 1);
  EXPECT_EQ(priv.pageProtect, 1);
  // 34852 is 0x8824 and so contains 0x8800, the 34816 that gives a model DM_DUPLEX in the caps
  // case of FollowsTheModel.
  EXPECT_EQ(priv.printerCaps, 34852);
  EXPECT_EQ(priv.errorPrint, 1);
  EXPECT_EQ(priv.graphicsResolution, 0);
  EXPECT_EQ(priv.macroPage, 1);
  EXPECT_EQ(priv.showTransferVoltage, 1);
  EXPECT_EQ(priv.scalePercent, 100);
  EXPECT_EQ(priv.inchUnits, 1);
  EXPECT_EQ(priv.customWidth, 699);
  EXPECT_EQ(priv.customLength, 1160);
  EXPECT_EQ(priv.stampFlags, 0u);
  EXPECT_EQ(priv.stampFont.lfFaceName[0], u'\0');
  EXPECT_EQ(priv.duplexFlags, 0x200);
  EXPECT_EQ(priv.bindingOptions, 1);
  EXPECT_EQ(priv.quickSetupEnabled, 1);
  EXPECT_EQ(priv.compressionModeCaps, 1);
  EXPECT_EQ(priv.useStandardTrayWhenFull, 1);
  EXPECT_EQ(priv.bandDivisions, 1);
  EXPECT_EQ(priv.mailboxMonitorEnabled, 0u);
  EXPECT_EQ(priv.firstPageSource, 7);
  EXPECT_EQ(priv.otherPagesSource, 7);
  EXPECT_EQ(priv.installedMemoryMB, 32);
  EXPECT_EQ(priv.sourceFlags, 0x8000);
  EXPECT_EQ(priv.reserved1BC, 1);
  EXPECT_EQ(priv.reserved1C0, 1u);
  EXPECT_EQ(priv.holdMode, 0);
  EXPECT_EQ(priv.holdPin, 0xFFFF);
  EXPECT_EQ(priv.trayPaper[0][0], -1);
  EXPECT_EQ(priv.trayPaper[0][1], -1);
  // Rows 1 to 10 hold -2 in both columns. Row 0 holds -1 in both and row 11 only in its first, so
  // the two ends are checked outside the loop.
  for (int tray = 1; tray <= 10; ++tray) {
    EXPECT_EQ(priv.trayPaper[tray][0], -2);
    EXPECT_EQ(priv.trayPaper[tray][1], -2);
  }
  EXPECT_EQ(priv.trayPaper[11][0], -1);
  EXPECT_EQ(priv.trayPaper[11][1], -2);
  // The low byte is the model number: 0x61 is 97, the number the ticket rules go by.
  EXPECT_EQ(priv.modelCode, 0x0761);
  // Both fit-to-paper sizes follow the default paper: 1 for Letter here, 9 for A4 with metric
  // defaults.
  EXPECT_EQ(priv.fitPaperSize, 1);
  EXPECT_EQ(priv.fitPaperSize2, 1);
  EXPECT_EQ(priv.grayFlags, 0);
  EXPECT_EQ(priv.undefinedTrayPaper, 7u);
  EXPECT_EQ(priv.densityPrinterDefault, 1u);
  EXPECT_EQ(priv.uiResourceText[0], '\0');
  EXPECT_EQ(Wide(priv.statusMonitorProgram), u"CMS2PX3A.EXE");
  EXPECT_EQ(Wide(priv.modelDefaultsName), u"WBITTdef.dat");
  EXPECT_EQ(priv.halftoneSource, 0);
  const DEVHTINFO& ht = priv.halftoneInfo;
  EXPECT_EQ(ht.HTFlags, 2u);
  EXPECT_EQ(ht.HTPatternSize, 7u);
  // The halftone colour values have four implied decimals: 6380 is a chromaticity of 0.6380, a
  // gamma of 12500 is 1.25, and a dye correction of 585 is 0.0585.
  EXPECT_EQ(ht.ColorInfo.Red.x, 6380);
  EXPECT_EQ(ht.ColorInfo.Blue.y, 932);
  EXPECT_EQ(ht.ColorInfo.AlignmentWhite.y, 3290);
  EXPECT_EQ(ht.ColorInfo.GreenGamma, 12500);
  EXPECT_EQ(ht.ColorInfo.MagentaInCyanDye, 585);
  EXPECT_EQ(ht.ColorInfo.YellowInCyanDye, 120);
  EXPECT_EQ(ht.ColorInfo.MagentaInYellowDye, 10000);
  const ProcessorTicket& t = priv.ticket;
  // A fresh record names the monitor program in the ticket as well as in the private settings.
  // DeriveTicket later empties the ticket's copy for a job that does not need it.
  EXPECT_EQ(Wide(t.monitorProgram), u"CMS2PX3A.EXE");
  EXPECT_EQ(t.ticketSignature, TICKET_SIGNATURE);
  // 0x40 is bit 6, the source flag, which this model number gets with an automatic source. A model
  // without PJL adds bit 0, giving 0x41.
  EXPECT_EQ(t.ticketModelFlags, 0x40);
  EXPECT_EQ(t.ticketScale, 100u);
}

// The same model text offers Letter and A4, so only the `metric` argument makes the difference:
// paper 9, 210 by 297 mm, no inch units. With a null printer name the device name must come out
// empty, not keep the fill bytes.
TEST(MakeDefaultSettings, MetricDefaults) {
  const ModelPtr model = LoadModelText(ModelText(""));
  ASSERT_NE(model, nullptr);
  const auto record = Defaults(*model, true);
  EXPECT_EQ(record->dm.dmPaperSize, 9);
  EXPECT_EQ(record->dm.dmPaperWidth, 2100);
  EXPECT_EQ(record->dm.dmPaperLength, 2970);
  EXPECT_EQ(Wide(record->dm.dmFormName), u"A4");
  EXPECT_EQ(record->priv.inchUnits, 0);
  EXPECT_EQ(record->priv.bindingOptions, 0);
  EXPECT_EQ(record->priv.fitPaperSize, 9);
  EXPECT_EQ(record->priv.fitPaperSize2, 9);
  EXPECT_EQ(record->dm.dmDeviceName[0], u'\0');
}

TEST(MakeDefaultSettings, FollowsTheModel) {
  // One row: `extra` goes in front of the small model's own statements, and `check` receives the
  // finished record. An empty `extra` tests the small model as it is.
  struct Case {
    const char* what;
    std::string extra;
    std::function<void(const SettingsRecord&)> check;
  };
  // The sleep rows fix which number of the list is the default: the second of two (15 of "5,15")
  // and the third of four (30 of "5 15 30 60"), with commas or blanks between them. A single
  // number is not taken, and gives 1 just as a missing list does.
  const Case cases[] = {
      {"a sleep list of two", "*SleepMode Time: \"5,15\"\n",
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.sleepMinutes, 15); }},
      {"a sleep list of four", "*SleepMode Time: \"5 15 30 60\"\n",
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.sleepMinutes, 30); }},
      {"a single sleep number", "*SleepMode Time: \"30\"\n",
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.sleepMinutes, 1); }},
      {"no sleep list", "", [](const SettingsRecord& r) { EXPECT_EQ(r.priv.sleepMinutes, 1); }},
      {"a model without a duplex unit", "*NickName: \"Corvane Harrier\"\n",
       [](const SettingsRecord& r) {
         // The nickname alone selects the model code: this one gives 0x0762, model number 98,
         // whose duplex flags are 0, while the shipped model has 0x200.
         EXPECT_EQ(r.priv.duplexFlags, 0);
         EXPECT_EQ(r.priv.modelCode, 0x0762);
       }},
      {"no duplex, collate or duplex-unit caps", "",
       [](const SettingsRecord& r) { EXPECT_EQ(r.dm.dmFields, 0x1471Fu); }},
      {"a duplex unit in the caps", "*PrinterCaps: \"34816\"\n",
       [](const SettingsRecord& r) { EXPECT_EQ(r.dm.dmFields, 0x1471Fu | DM_DUPLEX); }},
      {"no PJL: no copies", "*PrinterCaps: \"4128\"\n",
       [](const SettingsRecord& r) {
         // DM_COPIES is 0x100, so the set shrinks from 0x1471F to 0x1461F. It is dropped because
         // without PJL the four-argument call offers no copies.
         EXPECT_EQ(r.dm.dmFields, 0x1471Fu & ~DM_COPIES);
         EXPECT_EQ(r.priv.errorPrint, 1);
         EXPECT_EQ(r.priv.ticket.ticketModelFlags, 0x41);
       }},
      {"a colour device", "*ColorDevice: True\n",
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmColor, 2);
         EXPECT_EQ(r.dm.dmFields & DM_COLOR, DM_COLOR);
       }},
      {"level 2 and landscape minus 90", "*LanguageLevel: \"2\"\n*LandscapeOrientation: Minus90\n",
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.priv.privFlags,
                   PRIV_FLAG_ALWAYS | PRIV_FLAG_LANGUAGE_LEVEL2 | PRIV_FLAG_LANDSCAPE_MINUS90);
       }},
      {"1200 dpi listed, 600 the default", "*Resolution 1200dpi: \"\"\n",
       [](const SettingsRecord& r) {
         // A second resolution in the list clears DM_PRINTQUALITY, yet dmPrintQuality is still
         // filled with the default 600. Code that reads the value must not take the missing flag
         // for an empty field.
         EXPECT_EQ(r.dm.dmFields & DM_PRINTQUALITY, 0u);
         EXPECT_EQ(r.dm.dmPrintQuality, 600);
         EXPECT_EQ(r.priv.graphicsResolution, 0);
       }},
      {"1200 dpi the default",
       "*NickName: \"Corvane Gannet\"\n*DefaultResolution: 1200dpi\n*Resolution 1200dpi: \"\"\n",
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmPrintQuality, 1200);
         EXPECT_EQ(r.dm.dmYResolution, 1200);
         // With a default of 1200 dpi the graphics resolution becomes 600; with a default of 600
         // it stays 0, even when 1200 is listed.
         EXPECT_EQ(r.priv.graphicsResolution, 600);
       }},
      {"model flags",
       "*NoBanding: True\n*GrayText: True\n*DefaultQuickPrintSetup: False\n"
       "*DefaultMQMonitor: True\n*CompMode1028: False\n",
       [](const SettingsRecord& r) {
         // NoBanding is worded in the negative, so True gives 0 here, while the other True
         // statements of this row give 1.
         EXPECT_EQ(r.priv.bandDivisions, 0);
         EXPECT_EQ(r.priv.grayFlags, 1);
         EXPECT_EQ(r.priv.quickSetupEnabled, 0);
         EXPECT_EQ(r.priv.mailboxMonitorEnabled, 1u);
         EXPECT_EQ(r.priv.compressionModeCaps, 0);
       }},
      {"option codes",
       "*ShowBiasVolt: True\n*DefaultBiasVolt: Mode2\n*BiasVolt Default: \"0\"\n"
       "*BiasVolt Mode2: \"2\"\n*DefaultMediaType: Thick\n*MediaType Regular: \"0\"\n"
       "*MediaType Thick: \"1\"\n*DefaultMultiplePage: Four\n*MultiplePage Four: \"4\"\n"
       "*DefaultHRC: Dark\n*HRC Dark: \"3\"\n*DefaultGraphicsMode: HPGL2\n*GraphicsMode HPGL2: "
       "\"1\"\n*DefaultTonerSaveMode: On\n*TonerSaveMode On: \"1\"\n",
       [](const SettingsRecord& r) {
         // The default statement names an option, and the number stored is that option's quoted
         // code, not its place in the list: Thick is the second media type but gives 1, and Dark
         // is the only HRC option but gives 3.
         EXPECT_EQ(r.priv.showTransferVoltage, 1);
         EXPECT_EQ(r.priv.transferVoltage, 2);
         EXPECT_EQ(r.priv.transferVoltageDefault, 2);
         EXPECT_EQ(r.priv.mediaType, 1);
         EXPECT_EQ(r.priv.pagesPerSheet, 4);
         EXPECT_EQ(r.priv.ticket.ticketPagesPerSheet, 4);
         EXPECT_EQ(r.priv.retLevel, 3);
         EXPECT_EQ(r.priv.graphicsMode, 1);
         EXPECT_EQ(r.priv.tonerSave, 1);
       }},
      {"a transfer voltage the model does not show",
       "*DefaultBiasVolt: Mode2\n*BiasVolt Mode2: \"2\"\n",
       [](const SettingsRecord& r) {
         // Without the ShowBiasVolt statement the code 2 of the default option is not taken over,
         // and the voltage stays 0.
         EXPECT_EQ(r.priv.showTransferVoltage, 0);
         EXPECT_EQ(r.priv.transferVoltage, 0);
       }},
      {"a default slot", "*DefaultInputSlot: Tray3\n*InputSlot Tray3: \"&l5H\"\n",
       [](const SettingsRecord& r) {
         // 256 is DMBIN_USER, where a driver's own bin numbers begin. The public source and both
         // private page sources must agree.
         EXPECT_EQ(r.dm.dmDefaultSource, 256);
         EXPECT_EQ(r.priv.firstPageSource, 256);
         EXPECT_EQ(r.priv.otherPagesSource, 256);
       }},
  };
  for (const Case& c : cases) {
    const ModelPtr model = LoadModelText(ModelText(c.extra));
    // The case name is streamed here because the trace is set only further down. A model that
    // fails to load ends the whole test, not just its row.
    ASSERT_NE(model, nullptr) << c.what;
    const auto record = Defaults(*model);
    // The checks run inside a lambda whose line numbers do not tell the row, so the trace adds its
    // name to their failures.
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(IsPrivateSectionValid(&record->dm));
    c.check(*record);
  }
}

// A model with more features than the record has room for keeps the first 64.
TEST(MakeDefaultSettings, KeepsAtMost64Features) {
  std::string extra;
  for (int i = 0; i < 70; ++i) {
    const std::string name = "Feature" + std::to_string(i);
    // Each feature has options A and B with B as the default, so its stored option index, counted
    // from 0, is 1.
    extra += "*OpenUI *" + name + ": PickOne\n*Default" + name + ": B\n*" + name + " A: \"a\"\n*" +
             name + " B: \"b\"\n*CloseUI: *" + name + "\n";
  }
  const ModelPtr model = LoadModelText(ModelText(extra));
  ASSERT_NE(model, nullptr);
  // Makes sure that the limit is really reached; with 64 features or fewer the checks below would
  // prove nothing about the cut.
  ASSERT_GT(model->header.documentFeatureCount, 64);
  const auto record = Defaults(*model);
  EXPECT_EQ(record->priv.featureCount, 64);
  EXPECT_EQ(record->priv.sleepMinutes, 1);  // the field behind the options is untouched
  EXPECT_EQ(record->priv.featureOptions[63], 1);
}

// A printer name is cut to 31 characters and its NUL.
TEST(MakeDefaultSettings, CutsTheDeviceName) {
  const ModelPtr model = LoadModelText(ModelText(""));
  ASSERT_NE(model, nullptr);
  // 40 characters are more than the 32 WCHARs of dmDeviceName. Reading the result back through
  // Wide also tests the NUL at index 31, since without it the text would run on into the next
  // field.
  const std::u16string name(40, u'n');
  const auto record = Defaults(*model, false, name.c_str());
  EXPECT_EQ(Wide(record->dm.dmDeviceName), name.substr(0, 31));
}

// Calls the six-argument form twice on one record, first with neither printer nor strings and then
// with a string module. `priv` refers into that record, so after the second call it shows the new
// values.
TEST(MakeDefaultSettings, InterfaceDefaults) {
  const ModelPtr model = LoadModelText(ModelText("*PrinterCaps: \"0\"\n"));
  ASSERT_NE(model, nullptr);
  SettingsRecord record;
  // no printer and no strings: the fallbacks
  ASSERT_TRUE(MakeDefaultSettings(&record, nullptr, model.get(), false, nullptr, nullptr));
  const PrivateSettings& priv = record.priv;
  // This form fills in the stamp defaults, here flags 6 and a font; the four-argument form leaves
  // flags 0 and an empty face name. The ticket must carry the same stamp values.
  EXPECT_EQ(priv.stampFlags, 6u);
  // A negative lfHeight asks for the character height without internal leading, and character set
  // 1 is DEFAULT_CHARSET.
  EXPECT_EQ(priv.stampFont.lfHeight, -11);
  EXPECT_EQ(priv.stampFont.lfCharSet, 1);
  EXPECT_EQ(Wide(priv.stampFont.lfFaceName), u"Arial");
  EXPECT_EQ(priv.stampBackColor, 0xFFFFFFu);
  EXPECT_EQ(priv.uiLanguageCode, 0);
  EXPECT_EQ(priv.uiResourceText[0], '\0');
  EXPECT_EQ(priv.ticket.ticketStampFlags, 6u);
  EXPECT_EQ(Wide(priv.ticket.ticketStampFont.lfFaceName), u"Arial");
  EXPECT_EQ(priv.ticket.ticketStampBackColor, 0xFFFFFFu);
  EXPECT_EQ(record.dm.dmFields, 0x1471Fu & ~DM_COPIES);  // no PJL, no print processor
  EXPECT_TRUE(IsPrivateSectionValid(&record.dm));

  // strings 391 ("11") and 4227 ("Hello") of a module; 65280 it lacks
  HMODULE strings = LoadLibraryW(u"pxtstmod8.dll");
  ASSERT_NE(strings, nullptr);
  ASSERT_TRUE(MakeDefaultSettings(&record, nullptr, model.get(), false, nullptr, strings));
  // The module is released before the checks, so the record must hold copies of its strings and no
  // pointers into it.
  FreeLibrary(strings);
  // The language code is the text "11" of string 391 turned into a number.
  EXPECT_EQ(priv.uiLanguageCode, 11);
  EXPECT_STREQ(priv.uiResourceText, "Hello");
  EXPECT_EQ(Wide(priv.stampFont.lfFaceName), u"Arial");
}

// A printer that prints through the driver's print processor gets collation,
// and copies without PJL; through another processor it does not.
TEST(MakeDefaultSettings, InterfaceDefaultsFollowThePrintProcessor) {
  const ModelPtr model = LoadModelText(ModelText("*PrinterCaps: \"0\"\n"), "NOPJL.PPD");
  ASSERT_NE(model, nullptr);
  // These are not const because AddPrintProcessorW takes writable string pointers. The processor
  // has to be registered before a printer can be set up with it.
  std::u16string processor = u"CVMFP PRINT";
  std::u16string library = u"CVPRPR4.DLL";
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, library.data(), processor.data()));
  struct Case {
    std::u16string printer;
    const char16_t* processor;
    DWORD fields;
  };
  // DM_COLLATE is 0x8000: with the processor the fields are 0x1C71F, copies included although the
  // model has no PJL, and without it 0x1461F.
  const Case cases[] = {
      {u"With processor", u"CVMFP PRINT", 0x1471Fu | DM_COLLATE},
      {u"Without processor", nullptr, 0x1471Fu & ~DM_COPIES},
  };
  for (Case c : cases) {
    const TestPrinter printer(TemporaryStateEnvironment::Directory() / "NOPJL.PPD",
                              TestPrinterSetup().Name(c.printer).Driver(u"PX Driver").Processor(c.processor).Access(0));
    ASSERT_NE(printer.Handle(), nullptr);
    SettingsRecord record;
    ASSERT_TRUE(MakeDefaultSettings(&record, c.printer.c_str(), model.get(), false, printer.Handle(), nullptr));
    EXPECT_EQ(record.dm.dmFields, c.fields);
    // The same printer name without a handle must give 0x1461F for both rows, even for the printer
    // that uses the driver's processor.
    SettingsRecord graphics;
    ASSERT_TRUE(MakeDefaultSettings(&graphics, c.printer.c_str(), model.get(), false));
    EXPECT_EQ(graphics.dm.dmFields, 0x1471Fu & ~DM_COPIES);  // the graphics copy never asks
  }
}
