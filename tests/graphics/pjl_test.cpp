// The PJL job header and trailer on real devices, byte for byte, and the
// document and page entry points around them.
#include "job/pjl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "job_fixture.h"

namespace {

// Prints jobs with known settings and compares the bytes that reach the printer with text built
// here. A test stages the device through Record(), Priv() and Dm(), lets the driver run document
// start, page start and document end, and then cuts the part it needs out of the captured output.
// The PJL header is checked as a whole: Header holds one string per step, and a table case changes
// a setting together with the strings that setting should affect. The later tests look at the PCL
// that follows the switch, the names and log texts, the trailer and failing calls, and the last
// one feeds the text sanitizers directly.
const std::string UEL = "\x1B%-12345X";
// Ends the PJL header. PjlPart cuts after it and the resolution test starts reading after it, so a
// change to this line moves both.
const std::string ENTER_PCL = "@PJL ENTER LANGUAGE=PCL\n";
// Item 2 is the fixture's fixed date, which keeps the comparison independent of the clock. Items 3
// and 4 are the user and the computer, expected empty here and filled in by
// JobLogNamesUserAndComputer.
const std::string LOG = "@PJL PRINTLOG ITEM = 1,PRINTER\n@PJL PRINTLOG ITEM = 2," + std::string(TEST_LOG_DATE) +
                        "\n@PJL PRINTLOG ITEM = 3,\n@PJL PRINTLOG ITEM = 4,\n";

// The lines of a header, by step; the defaults are those of the staged
// Gannet printer below.
struct Header {
  // Fields without an initializer stand for lines that the staged settings do not send. A case
  // that expects such a line assigns it, and a case that expects a default line to vanish clears
  // its field.
  std::string copies;
  std::string hold = "@PJL SET REPRINT=OFF\n@PJL SET HOLD=OFF\n";
  // Ends in CR LF, while the other header lines end in LF alone; the end-of-job line has the same
  // ending.
  std::string name = "@PJL JOB NAME=\"report\"\r\n";
  std::string log = LOG;
  std::string sleep;
  std::string economode = "@PJL SET ECONOMODE=OFF\n";
  std::string margin;
  std::string media = "@PJL SET MEDIATYPE=REGULAR\n";
  std::string paper;
  std::string protect = "@PJL SET PAGEPROTECT=OFF\n";
  std::string ret;
  std::string voltage;
  std::string density;
  std::string tray = "@PJL SET SOURCETRAY=MPTRAY\n";
  std::string errorPrint = "@PJL DEFAULT ERRORPRINT=ON\n@PJL SET ERRORPRINT=ON\n";
  std::string resolution = "@PJL SET RESOLUTION=600\n";

  // The order of this sum is the order in which the driver must send the lines, whatever order a
  // case fills the fields in. A new step needs both a field and its place here.
  std::string Text() const {
    return UEL + "@PJL \n" + copies + hold + name + log + sleep + economode + margin + media + paper + protect + ret +
           voltage + density + tray + errorPrint + resolution + ENTER_PCL;
  }
};

// Whether `text` is a time as "Thu,18 Dec 2025 9:5:30" writes it.
bool IsClockText(const std::string& text) {
  // Three letters and the terminator; the %3[...] conversions below never store more.
  char weekday[4] = {};
  char month[4] = {};
  int day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
  // All seven conversions must succeed, but sscanf still accepts leading zeros and ignores
  // whatever follows the seconds, so this check alone is not enough.
  if (std::sscanf(text.c_str(), "%3[A-Za-z],%d %3[A-Za-z] %d %d:%d:%d", weekday, &day, month, &year, &hours, &minutes,
                  &seconds) != 7) {
    return false;
  }
  // Writing the parsed values back and comparing catches what sscanf lets through: "9:05:30" comes
  // back as "9:5:30" and differs, and so does a text with anything after the seconds.
  char again[64];
  std::snprintf(again, sizeof again, "%s,%d %s %d %d:%d:%d", weekday, day, month, year, hours, minutes, seconds);
  // A name counts only at a multiple of three in the joined list. "Mon" is found at 3 and passes,
  // while "unM" is found at 1 and fails although it is a substring.
  const auto listed = [](const std::string& names, const char* name) {
    const std::size_t at = names.find(name);
    return std::strlen(name) == 3 && at != std::string::npos && at % 3 == 0;
  };
  return again == text && listed("SunMonTueWedThuFriSat", weekday) &&
         listed("JanFebMarAprMayJunJulAugSepOctNovDec", month) && day >= 1 && day <= 31 && hours < 24 && minutes < 60 &&
         seconds < 60;
}

// The PJL part of a job's bytes: up to the switch to PCL.
std::string PjlPart(const std::string& bytes) {
  // Without the switch to PCL the whole output is returned, so a failed comparison shows
  // everything that was sent.
  const std::size_t end = bytes.find(ENTER_PCL);
  return end == std::string::npos ? bytes : bytes.substr(0, end + ENTER_PCL.size());
}

// A Gannet printer with every header setting at a known value: PJL with
// error print, 600 dpi, nothing held, no sleep timer, page protection off.
class HeaderTest : public JobTest {
 protected:
  // Tests with several cases call this again in their loop. It reopens the printer and restores
  // these values, so a flag that one case ORs in does not leak into the next.
  void SetUp() override {
    Open("models/GANNET.PPD");
    PrivateSettings& priv = Priv();
    // Assigned as a whole, which drops the capabilities that came with the model. Cases that need
    // another one OR it in and keep PJL and error print.
    priv.printerCaps = CAPS_PJL | CAPS_ERROR_PRINT;
    priv.pageProtect = 0;
    // Mode 1 sends no sleep lines at all; mode 0 would bring in the default minutes.
    priv.sleepMode = 1;
    priv.tonerSave = 0;
    priv.mediaType = 0;
    priv.retLevel = 0;
    priv.transferVoltage = 0;
    // While this is set no density line is sent, whatever densityLevel holds.
    priv.densityPrinterDefault = 1;
    priv.sourceFlags = SOURCE_FLAG_MP_TRAY;
    priv.errorPrint = 1;
    priv.holdMode = 0;
    priv.collateFlags = 0;
    priv.duplexFlags = 0;
    priv.macroFlags = 0;
    // Downloaded TrueType fonts, device fonts and a page saved as a macro each prevent forced page
    // protection, so all of them are off here and the PageProtection cases switch them on one at a
    // time.
    priv.privFlags &= ~(PRIV_FLAG_TT_OUTLINES | PRIV_FLAG_TT_BITMAPS);
    Record().deviceFontCount = 0;
    Dm().dmPrintQuality = 600;
  }
};

// One row of the tables below: stage changes the device before the job, and expect makes the
// matching change to the default Header. Both are plain function pointers, so the lambdas behind
// them cannot capture anything. The name becomes part of the test's name and must be unique within
// its table and consist of letters, digits or underscores.
struct HeaderCase {
  const char* name;
  void (*stage)(DeviceRecord& device);
  void (*expect)(Header& header);
};

// Gets the staged printer from HeaderTest and the row from the parameter. SetUp runs before each
// row, so rows do not depend on their order.
class HeaderLinesTest : public HeaderTest, public testing::WithParamInterface<HeaderCase> {};

// The complete header is compared rather than one line, so a setting that adds, drops or moves
// some other line fails as well.
TEST_P(HeaderLinesTest, WritesTheLinesOfTheSettings) {
  GetParam().stage(Record());
  Header expected;
  GetParam().expect(expected);
  EXPECT_EQ(PjlPart(PrintJob()), expected.Text());
}

// Puts the stage and expect expressions into lambdas with the parameters d and h. Several
// assignments have to be wrapped in parentheses and joined by commas, otherwise the preprocessor
// takes each comma as the start of another argument. (void)d or (void)h stands for no change.
#define CASE(name, stage, expect)                                   \
  HeaderCase {                                                      \
    name, [](DeviceRecord& d) { stage; }, [](Header& h) { expect; } \
  }

// The request bit of holdMode; the number ORed in beside it is the hold type. HELD | 1 is a
// private stored job, while a plain 1, as in TypeWithoutHold, holds nothing.
constexpr WORD HELD = HOLD_FLAG_REQUESTED;
// Shared by a default of zero minutes and by mode 2. It lives at namespace scope because the case
// lambdas cannot capture.
const char* const SLEEP_OFF = "@PJL DEFAULT AUTOSLEEP=OFF\n@PJL SET AUTOSLEEP=OFF\n";

// Types 1 and 2 store the job and also send COLLATE=OFF with COPIES=1. DUPLEX_FLAG_REQUESTED alone
// cancels a reprint and turns a proof into HOLD=OFF, but with 0x300 in duplexFlags the proof
// stays. Proof sends HOLD before REPRINT, the reverse of the other types. For collated jobs the
// count comes from collateCopies with flags 0x81 (3) and from the device's copies with 0x80 (4).
INSTANTIATE_TEST_SUITE_P(
    Hold, HeaderLinesTest,
    testing::Values(
        CASE("NoHold", (void)d, (void)h),
        CASE("Reprint", d.settings.priv.holdMode = HELD | 0, h.hold = "@PJL SET REPRINT=JOB\n@PJL SET HOLD=OFF\n"),
        CASE("ReprintManualDuplex",
             (d.settings.priv.holdMode = HELD | 0, d.settings.priv.duplexFlags = DUPLEX_FLAG_REQUESTED), (void)h),
        CASE("SecureWithPin", (d.settings.priv.holdMode = HELD | 1, d.settings.priv.holdPin = 54321),
             (h.copies = "@PJL SET COLLATE=OFF\n@PJL SET COPIES=1\n",
              h.hold =
                  "@PJL SET REPRINT=OFF\n@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PRIVATE\n@PJL SET HOLDKEY=54321\n")),
        CASE("Public", d.settings.priv.holdMode = HELD | 2,
             (h.copies = "@PJL SET COLLATE=OFF\n@PJL SET COPIES=1\n",
              h.hold = "@PJL SET REPRINT=OFF\n@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PUBLIC\n")),
        CASE("Proof", d.settings.priv.holdMode = HELD | 3, h.hold = "@PJL SET HOLD=PROOF\n@PJL SET REPRINT=OFF\n"),
        CASE("ProofManualDuplex",
             (d.settings.priv.holdMode = HELD | 3, d.settings.priv.duplexFlags = DUPLEX_FLAG_REQUESTED),
             h.hold = "@PJL SET HOLD=OFF\n@PJL SET REPRINT=OFF\n"),
        CASE("ProofPrinterDuplexes", (d.settings.priv.holdMode = HELD | 3, d.settings.priv.duplexFlags = 0x300),
             h.hold = "@PJL SET HOLD=PROOF\n@PJL SET REPRINT=OFF\n"),
        CASE("HoldType6", d.settings.priv.holdMode = HELD | 6, (void)h),
        CASE("TypeWithoutHold", d.settings.priv.holdMode = 1, (void)h),
        CASE("CollatedByThePrinter", (d.settings.priv.collateFlags = 0x81, d.settings.priv.collateCopies = 3),
             h.copies = "@PJL SET COLLATE=ON\n@PJL SET COPIES=3\n"),
        CASE("CollatedJobCopies", (d.settings.priv.collateFlags = 0x80, d.copies = 4),
             h.copies = "@PJL SET COLLATE=ON\n@PJL SET COPIES=4\n"),
        CASE("CollationPossibleButOff", d.settings.priv.collateFlags = COLLATE_FLAG_PRINTER_CAN, (void)h)),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Mode 0 uses sleepMinutesDefault: 15 switches the timer on, 0 switches it off, and 0xFFFF, which
// is -1 as a signed word, sends nothing. Mode 2 switches it off even with 30 minutes stored, mode
// 3 uses sleepMinutes, and modes 1 and 4 send nothing. CAPS_SOURCE_EACH_PAGE suppresses the lines
// even in mode 3.
INSTANTIATE_TEST_SUITE_P(
    SleepAndToner, HeaderLinesTest,
    testing::Values(
        CASE("PrinterSetting", d.settings.priv.sleepMode = 1, (void)h),
        CASE("DefaultMinutes", (d.settings.priv.sleepMode = 0, d.settings.priv.sleepMinutesDefault = 15),
             h.sleep = "@PJL DEFAULT AUTOSLEEP=ON\n@PJL DEFAULT TIMEOUTSLEEP=15\n@PJL SET AUTOSLEEP=ON\n"
                       "@PJL SET TIMEOUTSLEEP=15\n"),
        CASE("DefaultZero", (d.settings.priv.sleepMode = 0, d.settings.priv.sleepMinutesDefault = 0),
             h.sleep = SLEEP_OFF),
        CASE("DefaultNegative", (d.settings.priv.sleepMode = 0, d.settings.priv.sleepMinutesDefault = 0xFFFF), (void)h),
        CASE("Off", (d.settings.priv.sleepMode = 2, d.settings.priv.sleepMinutes = 30), h.sleep = SLEEP_OFF),
        CASE("AfterMinutes", (d.settings.priv.sleepMode = 3, d.settings.priv.sleepMinutes = 5),
             h.sleep = "@PJL DEFAULT AUTOSLEEP=ON\n@PJL DEFAULT TIMEOUTSLEEP=5\n@PJL SET AUTOSLEEP=ON\n"
                       "@PJL SET TIMEOUTSLEEP=5\n"),
        CASE("Mode4", (d.settings.priv.sleepMode = 4, d.settings.priv.sleepMinutes = 5), (void)h),
        CASE("NotOnPrintersThatChooseSourcesPerPage",
             (d.settings.priv.sleepMode = 3, d.settings.priv.sleepMinutes = 5,
              d.settings.priv.printerCaps |= CAPS_SOURCE_EACH_PAGE),
             (void)h),
        CASE("TonerSave", d.settings.priv.tonerSave = 1, h.economode = "@PJL SET ECONOMODE=ON\n"),
        CASE("A4RightMargin", d.settings.priv.printerCaps |= CAPS_A4_RIGHT_MARGIN,
             h.margin = "@PJL SET PAPER=A4\n@PJL SET RIGHTMARGIN=80\n")),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// A value beyond the list, such as 9, falls back to REGULAR, so the line is still sent. Page
// protection and RET differ: there an unknown value leaves the line out.
INSTANTIATE_TEST_SUITE_P(
    Media, HeaderLinesTest,
    testing::Values(CASE("Thick", d.settings.priv.mediaType = 1, h.media = "@PJL SET MEDIATYPE=THICK\n"),
                    CASE("Thick2", d.settings.priv.mediaType = 2, h.media = "@PJL SET MEDIATYPE=THICK2\n"),
                    CASE("Transparency", d.settings.priv.mediaType = 3, h.media = "@PJL SET MEDIATYPE=TRANSPARENCY\n"),
                    CASE("Thin", d.settings.priv.mediaType = 4, h.media = "@PJL SET MEDIATYPE=THIN\n"),
                    CASE("Bond", d.settings.priv.mediaType = 5, h.media = "@PJL SET MEDIATYPE=BOND\n"),
                    CASE("Envelopes", d.settings.priv.mediaType = 6, h.media = "@PJL SET MEDIATYPE=ENVELOPES\n"),
                    CASE("EnvThick", d.settings.priv.mediaType = 7, h.media = "@PJL SET MEDIATYPE=ENVTHICK\n"),
                    CASE("EnvThin", d.settings.priv.mediaType = 8, h.media = "@PJL SET MEDIATYPE=ENVTHIN\n"),
                    CASE("UnknownIsRegular", d.settings.priv.mediaType = 9, (void)h)),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// The paper line depends on model code 0x701 as well as on the size: A4 (9) is named for that code
// but not for the staged Gannet. Sizes 13 and 34 are two different B5 papers with names of their
// own, and Legal (5) gets no line even with that code.
INSTANTIATE_TEST_SUITE_P(
    ModelOnePaper, HeaderLinesTest,
    testing::Values(
        CASE("Letter", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 1),
             h.paper = "@PJL SET PAPER=LETTER\n"),
        CASE("Executive", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 7),
             h.paper = "@PJL SET PAPER=EXECUTIVE\n"),
        CASE("A4", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 9), h.paper = "@PJL SET PAPER=A4\n"),
        CASE("JisB5", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 13),
             h.paper = "@PJL SET PAPER=JISB5\n"),
        CASE("IsoB5", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 34),
             h.paper = "@PJL SET PAPER=B5\n"),
        CASE("LegalIsNotNamed", (d.settings.priv.modelCode = 0x701, d.settings.dm.dmPaperSize = 5), (void)h),
        CASE("OtherModelsNameNoPaper", d.settings.dm.dmPaperSize = 9, (void)h)),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// ORed into printerCaps by the cases below; assigning it would remove CAPS_PJL and
// CAPS_ERROR_PRINT.
constexpr WORD CAPS_AUTO_PROTECT = 1u << 2;

// The capability turns the setting into AUTO, even over a chosen paper size, unless one of the
// NotForced conditions holds; then the ordinary setting applies, here OFF. The binding offset case
// stages the duplex field, a duplex mode, a printer that duplexes, the enable bit and an offset of
// 10 together. At 150 dpi the resolution line changes too, to 300, while a printer limited to 300
// dpi gets no protection line at all.
INSTANTIATE_TEST_SUITE_P(
    PageProtection, HeaderLinesTest,
    testing::Values(
        CASE("Auto", d.settings.priv.pageProtect = 1, h.protect = "@PJL SET PAGEPROTECT=AUTO\n"),
        CASE("Letter", d.settings.priv.pageProtect = 2, h.protect = "@PJL SET PAGEPROTECT=LETTER\n"),
        CASE("A4", d.settings.priv.pageProtect = 3, h.protect = "@PJL SET PAGEPROTECT=A4\n"),
        CASE("Legal", d.settings.priv.pageProtect = 4, h.protect = "@PJL SET PAGEPROTECT=LEGAL\n"),
        CASE("NotSent", d.settings.priv.pageProtect = 256, h.protect.clear()),
        CASE("UnknownValueSendsNoLine", d.settings.priv.pageProtect = 7, h.protect.clear()),
        CASE("ForcedAuto", d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, h.protect = "@PJL SET PAGEPROTECT=AUTO\n"),
        CASE("ForcedOverAPaperSize",
             (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.settings.priv.pageProtect = 2),
             h.protect = "@PJL SET PAGEPROTECT=AUTO\n"),
        CASE("NotForcedWithDeviceFonts", (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.deviceFontCount = 3),
             (void)h),
        CASE("NotForcedWithTrueTypeDownload",
             (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.settings.priv.privFlags |= PRIV_FLAG_TT_BITMAPS),
             (void)h),
        CASE("NotForcedWhenSavedAsMacro",
             (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.settings.priv.macroFlags = 0x82), (void)h),
        CASE("NotForcedWithBindingOffset",
             (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.settings.dm.dmFields |= DM_DUPLEX,
              d.settings.dm.dmDuplex = 2, d.settings.priv.duplexFlags = DUPLEX_FLAG_PRINTER_DUPLEXES,
              d.settings.priv.bindingOptions = BINDING_OFFSET_ENABLED, d.settings.priv.bindingOffset = 10),
             (void)h),
        CASE("NotForcedBelow300Dpi",
             (d.settings.priv.printerCaps |= CAPS_AUTO_PROTECT, d.settings.dm.dmPrintQuality = 150),
             h.resolution = "@PJL SET RESOLUTION=300\n"),
        CASE("NoneOn300DpiOnlyPrinters", d.settings.priv.printerCaps |= CAPS_300DPI_ONLY,
             (h.protect.clear(), h.resolution = "@PJL SET RESOLUTION=300\n"))),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Zero means no line for RET and for the voltage, but not for the density, where
// densityPrinterDefault decides and a level of 0 is sent as DENSITY=0. Unknown values differ as
// well: RET 5 sends nothing, voltage 9 becomes MODE1. NoErrorPrint replaces the whole capability
// word, so the lines disappear although errorPrint is still 1.
INSTANTIATE_TEST_SUITE_P(
    PrintQuality, HeaderLinesTest,
    testing::Values(CASE("RetLight", d.settings.priv.retLevel = 1, h.ret = "@PJL SET RET=LIGHT\n"),
                    CASE("RetMedium", d.settings.priv.retLevel = 2, h.ret = "@PJL SET RET=MEDIUM\n"),
                    CASE("RetDark", d.settings.priv.retLevel = 3, h.ret = "@PJL SET RET=DARK\n"),
                    CASE("RetOff", d.settings.priv.retLevel = 4, h.ret = "@PJL SET RET=OFF\n"),
                    CASE("RetUnknownSendsNoLine", d.settings.priv.retLevel = 5, (void)h),
                    CASE("Voltage1", d.settings.priv.transferVoltage = 1, h.voltage = "@PJL SET TRANSFERVOLT=MODE1\n"),
                    CASE("Voltage2", d.settings.priv.transferVoltage = 2, h.voltage = "@PJL SET TRANSFERVOLT=MODE2\n"),
                    CASE("Voltage3", d.settings.priv.transferVoltage = 3, h.voltage = "@PJL SET TRANSFERVOLT=MODE3\n"),
                    CASE("Voltage4", d.settings.priv.transferVoltage = 4, h.voltage = "@PJL SET TRANSFERVOLT=MODE4\n"),
                    CASE("VoltageUnknownIsMode1", d.settings.priv.transferVoltage = 9,
                         h.voltage = "@PJL SET TRANSFERVOLT=MODE1\n"),
                    CASE("Density", (d.settings.priv.densityPrinterDefault = 0, d.settings.priv.densityLevel = -2),
                         h.density = "@PJL SET DENSITY=-2\n"),
                    CASE("DensityZero", (d.settings.priv.densityPrinterDefault = 0, d.settings.priv.densityLevel = 0),
                         h.density = "@PJL SET DENSITY=0\n"),
                    CASE("Tray1", d.settings.priv.sourceFlags = 0, h.tray = "@PJL SET SOURCETRAY=TRAY1\n"),
                    CASE("ErrorPrintOff", d.settings.priv.errorPrint = 0,
                         h.errorPrint = "@PJL DEFAULT ERRORPRINT=OFF\n@PJL SET ERRORPRINT=OFF\n"),
                    CASE("NoErrorPrint", d.settings.priv.printerCaps = CAPS_PJL, h.errorPrint.clear())),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// PJL names only 300 and 600 here: 150 dpi is announced as 300, and 1200 dpi as 600 plus a
// separate RAS1200MODE line.
INSTANTIATE_TEST_SUITE_P(
    Resolution, HeaderLinesTest,
    testing::Values(CASE("At300", d.settings.dm.dmPrintQuality = 300, h.resolution = "@PJL SET RESOLUTION=300\n"),
                    CASE("At150", d.settings.dm.dmPrintQuality = 150, h.resolution = "@PJL SET RESOLUTION=300\n"),
                    CASE("At1200", d.settings.dm.dmPrintQuality = 1200,
                         h.resolution = "@PJL SET RESOLUTION=600\n@PJL SET RAS1200MODE=TRUE\n")),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

#undef CASE

// The PCL side of the first page: resolution, page setup, duplex, copies or
// the macro, vector context; then the page's registration and the trailer.
TEST_F(HeaderTest, CompleteJobOfOnePage) {
  // Two copies make the copies command "\x1B&l2X" differ from the usual 1, which shows that the
  // count is taken from the device.
  Record().copies = 2;
  const std::string expected = Header().Text() + "\x1B&u600D\x1B*t600R" + "\x1B&l0O\x1B&l7H\x1B&l2a4d1E" + "\x1B&l0S" +
                               "\x1B&l2X" + "\x1B&l0U\x1B&l0Z" + UEL + "@PJL EOJ NAME=\"report\"\r\n" + UEL;
  EXPECT_EQ(PrintJob(), expected);
  // The document's flags must be cleared at its end, or the next job on this device would start as
  // if this one were still open. The page count is left as it was.
  EXPECT_EQ(Record().stateFlags & (STATE_DOCUMENT_OPEN | STATE_JOB_HEADER_SENT | STATE_FIRST_PAGE), 0u);
  EXPECT_EQ(Record().pageCount, 1u);
}

TEST_F(HeaderTest, ResolutionEscapesAfterTheSwitchToPcl) {
  struct Case {
    SHORT dpi;
    WORD caps;
    const char* escapes;
  };
  // The first escape sets the PCL unit and the second the raster resolution, and they are limited
  // differently: the unit does not drop below 300 (150 dpi gives u300 and t150), and the raster
  // resolution stops at 600 (1200 dpi gives u1200 and t600). A printer limited to 300 dpi gets the
  // unit alone.
  for (const Case& c : {Case{600, 0, "\x1B&u600D\x1B*t600R"}, Case{1200, 0, "\x1B&u1200D\x1B*t600R"},
                        Case{300, 0, "\x1B&u300D\x1B*t300R"}, Case{150, 0, "\x1B&u300D\x1B*t150R"},
                        Case{75, 0, "\x1B&u300D\x1B*t75R"}, Case{600, CAPS_300DPI_ONLY, "\x1B&u300D"}}) {
    SetUp();
    Dm().dmPrintQuality = c.dpi;
    Priv().printerCaps |= c.caps;
    EXPECT_EQ(Between(PrintJob(), ENTER_PCL, "\x1B&l0O"), c.escapes) << c.dpi;
  }
}

TEST_F(HeaderTest, DuplexCommandFollowsThePageSetup) {
  struct Case {
    WORD duplexFlags;
    SHORT duplex;
    BYTE separateFirstSource;
    WORD sourceFlags;
    const char* command;
  };
  // In these cases duplex takes effect only with 0x200 in duplexFlags: 2 then gives 1S, long-edge
  // binding, and 3 gives 2S, short-edge. If the first page has its own source the job starts in
  // simplex, 0S, unless SOURCE_FLAG_FIRST_SHEET is set.
  for (const Case& c :
       {Case{0, 2, 0, 0, "\x1B&l0S"}, Case{0x200, 2, 0, 0, "\x1B&l1S"}, Case{0x200, 3, 0, 0, "\x1B&l2S"},
        Case{0x200, 2, 1, 0, "\x1B&l0S"}, Case{0x200, 2, 1, SOURCE_FLAG_FIRST_SHEET, "\x1B&l1S"}}) {
    SetUp();
    Priv().duplexFlags = c.duplexFlags;
    Dm().dmDuplex = c.duplex;
    Priv().separateFirstSource = c.separateFirstSource;
    Priv().sourceFlags = c.sourceFlags;
    Priv().otherPagesSource = 7;
    EXPECT_EQ(Between(PrintJob(), "\x1B&l2a4d1E", "\x1B&l1X"), c.command) << c.duplexFlags << " " << c.duplex;
  }
  SetUp();
  // Without the DM_DUPLEX field no command is sent, which is not the same as sending the simplex
  // command 0S.
  Dm().dmFields &= ~DM_DUPLEX;
  EXPECT_EQ(Between(PrintJob(), "\x1B&l2a4d1E", "\x1B&l1X"), "");
}

TEST_F(HeaderTest, CopiesCommandCountsCollatedJobsOnce) {
  struct Case {
    LONG copies;
    SHORT collate;
    BYTE collateFlags;
    const char* command;
  };
  // The copies command repeats each page in place, so three collated copies must not send 3X.
  // Collation set in the DEVMODE or done by the printer each reduce the count to 1.
  for (const Case& c :
       {Case{3, 0, 0, "\x1B&l3X"}, Case{3, 1, 0, "\x1B&l1X"}, Case{3, 0, COLLATE_FLAG_PRINTER_DOES, "\x1B&l1X"}}) {
    SetUp();
    Record().copies = c.copies;
    Dm().dmCollate = c.collate;
    Priv().collateFlags = c.collateFlags;
    EXPECT_EQ(Between(PrintJob(), "\x1B&l0S", "\x1B&l0U"), c.command);
  }
}

TEST_F(HeaderTest, FirstPageSavedAsMacroCarriesNoCopies) {
  // With these macro flags the notice, the macro's ID and start and the resolution take the place
  // where the copies command would stand. The resolution is sent a second time, inside the macro.
  Priv().macroFlags = 0x82;
  Priv().macroId = 5;
  EXPECT_EQ(Between(PrintJob(), "\x1B&l0S", "\x1B&l0U"),
            "*** This page has been saved as Macro ID=5 ***\x1B&f5y0X\x1B&u600D\x1B*t600R\x1B*r0F");

  SetUp();
  Priv().macroFlags = 0x83;
  Priv().macroListFlag = 1;
  Priv().macroId = 12;
  // With rotated bands the closing "\x1B*r0F" of the first case is missing.
  Record().rotateBands = 1;
  const std::string bytes = PrintJob();
  EXPECT_EQ(Between(bytes, "\x1B&l0S", "\x1B&l0U"),
            "*** This page has been saved as Macro ID=12 ***\r\n\nPlease check whether this Macro ID is certainly on "
            "Card List,\r\nwhich will be printed in following page.\x1B&f12y0X\x1B&u600D\x1B*t600R");
  // With the list flag set, an extra command is sent right before the exit to PJL at the end of
  // the job.
  EXPECT_NE(bytes.find("\x1B\r!8P" + UEL + "@PJL EOJ"), std::string::npos);
}

TEST_F(HeaderTest, VectorModeStartsTheHpglContext) {
  Priv().graphicsMode = 1;
  const std::string frame = Between(PrintJob(), "\x1B&l1X", "\x1B&l0U");
  // 4 bytes enter HP-GL/2 and the next 128 are the pen and line type setup, so a change to the
  // expected text must change the second number too.
  EXPECT_EQ(frame.substr(0, 4 + 128),
            "\x1B%0BINWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5"
            "UL3,40,25,10,25UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TR0");
  // The picture frame is set from PCL, so the driver leaves HP-GL/2 and enters it again. The
  // frame's own size is not compared.
  EXPECT_NE(frame.find("\x1B%0A\x1B*p0x0Y\x1B*c"), std::string::npos);
  // 1016 plotter units are one inch, so mapping them to 600 makes one user unit equal one dot at
  // 600 dpi.
  EXPECT_NE(frame.find("Y\x1B*c0T\x1B%0BIP0,0,1016,1016SC0,600,0,600;"), std::string::npos);
}

// ---- names --------------------------------------------------------------------

TEST_F(HeaderTest, JobAndEndOfJobNamesFollowTheHold) {
  struct Case {
    WORD holdMode;
    const char16_t* holdJobName;
    const char16_t* ticketJobName;
    WORD sourceFlags;
    const char* jobName;
    const char* endName;
  };
  // The job line takes the hold name if the names flag is set and the name is not empty, then the
  // ticket name if the job is held and SOURCE_FLAG_NO_TICKET_JOB_NAME is clear, then the document
  // name. The end line never uses the ticket and needs no names flag, so the two can differ: the
  // third row starts as "ticket" and ends as "held".
  const Case cases[] = {
      {0, u"held", u"ticket", 0, "report", "report"},
      {HELD | HOLD_FLAG_NAMES, u"held", u"ticket", 0, "held", "held"},
      {HELD, u"held", u"ticket", 0, "ticket", "held"},
      {HELD, u"held", u"ticket", SOURCE_FLAG_NO_TICKET_JOB_NAME, "report", "held"},
      {HELD | HOLD_FLAG_NAMES, u"", u"ticket", 0, "ticket", "report"},
      {HELD, u"", u"", 0, "report", "report"},
  };
  for (const Case& c : cases) {
    SetUp();
    Priv().holdMode = c.holdMode;
    // The + 1 copies the terminator too, so an empty name really empties the field.
    std::char_traits<char16_t>::copy(Priv().holdJobName, c.holdJobName,
                                     std::char_traits<char16_t>::length(c.holdJobName) + 1);
    std::char_traits<char16_t>::copy(Priv().ticket.ticketJobName, c.ticketJobName,
                                     std::char_traits<char16_t>::length(c.ticketJobName) + 1);
    Priv().sourceFlags = c.sourceFlags;
    const std::string bytes = PrintJob();
    EXPECT_EQ(Between(bytes, "@PJL JOB NAME=\"", "\"\r\n"), c.jobName) << c.holdMode;
    EXPECT_EQ(Between(bytes, "@PJL EOJ NAME=\"", "\"\r\n"), c.endName) << c.holdMode;
  }
}

TEST_F(HeaderTest, NamesCannotLeaveTheirQuotes) {
  // The literal is split after \x1B because the E that follows would otherwise be read as another
  // hexadecimal digit.
  const std::u16string name =
      u"a\"b;c\r\n@PJL ENTER LANGUAGE=PCL\n\x1B"
      u"E*+,/=?\\|\x7F\x4E2D\x00E9";
  const std::string bytes = PrintJob(1, name.c_str());
  const std::string expected = "a b c  @PJL ENTER LANGUAGE PCL  E" + std::string(10, ' ') + "\xE9";
  EXPECT_EQ(Between(bytes, "@PJL JOB NAME=\"", "\"\r\n"), expected);
  EXPECT_EQ(Between(bytes, "@PJL EOJ NAME=\"", "\"\r\n"), expected);
  // The document name contains the text of the switch to PCL, so finding it only once shows that
  // the name did not produce a second one.
  EXPECT_EQ(bytes.find(ENTER_PCL), bytes.rfind(ENTER_PCL));
}

TEST_F(HeaderTest, NamesAreCutTo80Bytes) {
  const std::u16string name(100, u'n');
  const std::string bytes = PrintJob(1, name.c_str());
  EXPECT_EQ(Between(bytes, "@PJL JOB NAME=\"", "\"\r\n"), std::string(80, 'n'));
}

TEST_F(HeaderTest, DocumentWithoutNameHasEmptyQuotes) {
  const std::string bytes = PrintJob(1, nullptr);
  EXPECT_NE(bytes.find("@PJL JOB NAME=\"\"\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("@PJL EOJ NAME=\"\"\r\n"), std::string::npos);
}

TEST_F(HeaderTest, DocumentNameComesFromTheSpoolersJob) {
  TestJob job(printer_->Handle());
  // With a job id the name is read from the spooler's job, and the name passed here must not
  // appear.
  ASSERT_TRUE(StartDoc(u"the engine's name", job.Id()));
  ASSERT_TRUE(StartPage());
  ASSERT_TRUE(EndDoc());
  const std::string bytes = job.Finish();
  EXPECT_EQ(Between(bytes, "@PJL JOB NAME=\"", "\"\r\n"), "test document");
}

TEST_F(HeaderTest, DocumentStartWithoutMemoryFailsCleanly) {
  TestJob job(printer_->Handle());
  BOOL started = FALSE;
  // Each round lets one more allocation succeed before the failure, so every allocation in the
  // document start fails once. The limit of 50 only keeps the loop from running forever if the
  // start never succeeds.
  for (LONG successes = 0; !started && successes < 50; ++successes) {
    PxSetAllocFailureCountdown(successes);
    SetLastError(0);
    started = StartDoc(u"report", job.Id());
    // Failures are switched off before the checks, so that nothing after the call runs short of
    // memory.
    PxSetAllocFailureCountdown(-1);
    if (!started) {
      EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
      // A failed start must leave no document name behind, because the next round uses the same
      // device.
      EXPECT_EQ(Record().documentName, nullptr);
    }
  }
  ASSERT_TRUE(started);
  ASSERT_TRUE(StartPage());
  ASSERT_TRUE(EndDoc());
  EXPECT_EQ(Between(job.Finish(), "@PJL JOB NAME=\"", "\"\r\n"), "test document");
}

TEST_F(HeaderTest, JobLogNamesUserAndComputer) {
  struct Case {
    WORD holdMode;
    const char16_t* holdUser;
    const char* user;
  };
  const std::u16string longUser(200, u'u');
  // 9 is the eight characters and the terminator. The semicolon comes out as a blank.
  std::char_traits<char16_t>::copy(Priv().ticket.jobLogUser, u"log;user", 9);
  // The held user is taken only when the job is held, the names flag is set and the text is not
  // empty; otherwise the ticket's user is logged.
  for (const Case& c : {Case{0, u"holder", "log user"}, Case{HELD | HOLD_FLAG_NAMES, u"hold=er", "hold er"},
                        Case{HELD, u"holder", "log user"}, Case{HELD | HOLD_FLAG_NAMES, u"", "log user"}}) {
    // This loop does not call SetUp, so the copied terminator is what lets the empty user of the
    // last case replace "holder".
    std::char_traits<char16_t>::copy(Priv().holdUserName, c.holdUser,
                                     std::char_traits<char16_t>::length(c.holdUser) + 1);
    Priv().holdMode = c.holdMode;
    std::char_traits<char16_t>::copy(Priv().computerName, u"DESK\r\nTOP", 10);
    const std::string bytes = PrintJob();
    EXPECT_EQ(Between(bytes, "@PJL PRINTLOG ITEM = 3,", "\n"), c.user);
    EXPECT_EQ(Between(bytes, "@PJL PRINTLOG ITEM = 4,", "\n"), "DESK  TOP");
  }
  // Each text keeps to its field: 127 bytes of a held user, 63 of the log
  // user, 32 of the computer name.
  std::fill(std::begin(Priv().holdUserName), std::end(Priv().holdUserName) - 1, u'h');
  // The last unit of each field is left for the terminator, so the text is as long as the field
  // allows.
  std::fill(std::begin(Priv().ticket.jobLogUser), std::end(Priv().ticket.jobLogUser) - 1, u'l');
  std::fill(std::begin(Priv().computerName), std::end(Priv().computerName) - 1, u'c');
  Priv().holdMode = HELD | HOLD_FLAG_NAMES;
  std::string bytes = PrintJob();
  EXPECT_EQ(Between(bytes, "@PJL PRINTLOG ITEM = 3,", "\n"), std::string(127, 'h'));
  EXPECT_EQ(Between(bytes, "@PJL PRINTLOG ITEM = 4,", "\n"), std::string(32, 'c'));
  Priv().holdMode = 0;
  bytes = PrintJob();
  EXPECT_EQ(Between(bytes, "@PJL PRINTLOG ITEM = 3,", "\n"), std::string(63, 'l'));
}

TEST_F(HeaderTest, JobLogDateIsTheClockUnlessTheStampIsPrinted) {
  // The date keeps its slashes and colon and loses only CR and LF, because it ends at the line end
  // and not at a quote. A job name would lose the slashes as well.
  std::strcpy(Priv().ticket.jobLogDate, "2025/12/18\r\n@PJL 13:06");
  EXPECT_EQ(Between(PrintJob(), "@PJL PRINTLOG ITEM = 2,", "\n"), "2025/12/18  @PJL 13:06");
  // With the flag clear the stored text is ignored and the current time is written. That value
  // changes from run to run, so only its form is checked.
  Priv().stampFlags &= ~STAMP_FLAG_PRINTED;
  EXPECT_TRUE(IsClockText(Between(PrintJob(), "@PJL PRINTLOG ITEM = 2,", "\n")));
}

// ---- the trailer and the entry points -------------------------------------------

TEST_F(HeaderTest, HostBasedTrailerSetsTheSleepTimer) {
  Open("models/HARRIER.PPD");
  struct Case {
    WORD sleepMode;
    WORD sleepMinutes;
    std::string trailer;
  };
  // Mode 1 sends only the closing @X. Mode 2 puts the timer before it as a single byte, so only
  // the low byte of 0x105 arrives, 5.
  for (const Case& c : {Case{1, 5, "@X"}, Case{2, 0x105, std::string("@T\x05@X")}}) {
    TestJob job(printer_->Handle());
    ASSERT_TRUE(StartDoc(u"report"));
    ASSERT_TRUE(StartPage());
    EXPECT_EQ(Record().stateFlags & STATE_JOB_HEADER_SENT, 0u);
    // The host-based page output writes its own header.
    Record().stateFlags |= STATE_JOB_HEADER_SENT;
    Priv().sleepMode = c.sleepMode;
    Priv().sleepMinutes = c.sleepMinutes;
    ASSERT_TRUE(EndDoc());
    EXPECT_EQ(job.Finish(), c.trailer);
  }
}

TEST_F(HeaderTest, PageStartsOnlyWhenThePreviousPageWasSent) {
  TestJob job(printer_->Handle());
  ASSERT_TRUE(StartDoc(u"report"));
  ASSERT_TRUE(StartPage());
  // A second start without any page output in between succeeds but does not count as a page.
  // FinishPage marks the page as sent, and only then does the next start raise the count to 2.
  ASSERT_TRUE(StartPage());
  EXPECT_EQ(Record().pageCount, 1u);
  FinishPage();
  ASSERT_TRUE(StartPage());
  EXPECT_EQ(Record().pageCount, 2u);
  ASSERT_TRUE(EndDoc());
  const std::string bytes = job.Finish();
  // The two calls that began no new document must not send the header again; it may occur only
  // once.
  EXPECT_EQ(bytes.find(UEL + "@PJL \n"), bytes.rfind(UEL + "@PJL \n"));
}

TEST_F(HeaderTest, FailedOutputFailsThePageAndSendsNothingMore) {
  TestJob job(printer_->Handle());
  ASSERT_TRUE(StartDoc(u"report"));
  // The printer accepts 100 bytes and then fails, which falls inside the header that the first
  // page sends.
  PxSetWritePrinterFault(PX_WRITE_SHORT, 100);
  SetLastError(0);
  EXPECT_FALSE(StartPage());
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  // Marks the page as finished, so the next call is a real new page and not a repeat of the failed
  // one; it must fail all the same.
  FinishPage();
  EXPECT_FALSE(StartPage());
  EXPECT_FALSE(EndDoc());
  // Writing works again before the job is closed. Exactly 100 bytes then show that the later page
  // and the document end added nothing, not even a trailer.
  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  EXPECT_EQ(job.Finish().size(), 100u);
}

TEST_F(HeaderTest, EntryPointsRefuseWhatIsNotADevice) {
  DeviceRecord fake{};
  // The first surface has a null device handle, the second points to a zeroed record that the
  // driver did not create. Both must be refused with the same error.
  SURFOBJ surfaces[] = {SURFOBJ{}, SURFOBJ{}};
  surfaces[1].dhpdev = reinterpret_cast<DHPDEV>(&fake);
  for (SURFOBJ& surface : surfaces) {
    // Cleared before each call, so that the error of the previous one cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(driver_->Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(driver_->Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(&surface));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(driver_->Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&surface, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(driver_->Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(nullptr));
}

TEST_F(HeaderTest, DeviceThatReplacedAnotherCarriesTheJobOn) {
  // Stages a device that took over in the middle of a job whose header is already out. Starting
  // the document must then keep the page count and the HP-GL/2 state instead of beginning afresh.
  Record().stateFlags |= STATE_RESET_IN_JOB | STATE_JOB_HEADER_SENT;
  Record().pageCount = 3;
  Record().hpglState.windowSet = 1;
  ASSERT_TRUE(StartDoc(u"report"));
  EXPECT_EQ(Record().pageCount, 3u);
  EXPECT_EQ(Record().hpglState.windowSet, 1);
  EXPECT_TRUE(Record().stateFlags & STATE_DOCUMENT_OPEN);
}

// ---- the builders -----------------------------------------------------------------

TEST(PjlTextTest, EverythingThatCouldEndTheValueBecomesABlank) {
  // Starts at 1 because 0 ends the string, and strchr would also find it as the terminator of the
  // list.
  for (int c = 1; c < 256; ++c) {
    char text[2] = {static_cast<char>(c), '\0'};
    SanitizePjlText(text);
    // Control characters, 0x7F and the listed punctuation become blanks; bytes from 128 up pass
    // unchanged, so accented letters in names survive.
    const bool unsafe = c < 32 || c == 127 || std::strchr("\"*+,/;=?\\|", c) != nullptr;
    EXPECT_EQ(text[0], unsafe ? ' ' : static_cast<char>(c)) << c;
  }
  char date[] = "Thu,18 Dec\r\n2025";
  // The looser variant for values that run to the end of the line: the comma stays, and CR and LF
  // become two blanks, so the length does not change.
  SanitizePjlLineText(date);
  EXPECT_STREQ(date, "Thu,18 Dec  2025");
}

}  // namespace
