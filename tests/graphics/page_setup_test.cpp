// Page setup commands: orientation, the source (automatic, per page, from the
// tray/form table, manual feed, tower feeders), the paper size, and what
// later pages of a job send.
#include "job/page_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_fixture.h"
#include "printer/tray_forms.h"

namespace {

const std::string PCL_START = "\x1B*t600R";
const std::string AFTER_SETUP = "\x1B&l0S";  // the duplex command of a simplex job follows the page setup
const std::string REGISTRATION = "\x1B&l0U\x1B&l0Z";
constexpr DWORD UNDEFINED = 0x12345;

TEST(DecodeInvocationTest, ExpandsHexadecimalGroupsBetweenEscapes) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"&l2A", ""},              // no ESC: written as it stands
      {"\x1B&l2A", "\x1B&l2A"},  // a lone ESC stays
      {"\x1B"
       "1B266C3241\x1B",
       "\x1B&l2A"},  // one group
      {"\x1B"
       "1b266c3241\x1B!",
       "\x1B&l2A!"},  // lower-case digits
      {"a\x1B"
       "41\x1B"
       "b\x1B"
       "4243\x1B",
       "aAbBC"},  // groups among text
      {"\x1B"
       "123\x1B",
       "\x1B"
       "123\x1B"},  // odd digit count: literal
      {"\x1B"
       "12",
       "\x1B"
       "12"},  // no closing ESC
      {"\x1B"
       "12G4\x1B",
       "\x1B"
       "12G4\x1B"},              // not a digit
      {"\x1B\x1B", "\x1B\x1B"},  // no digits: two literal ESC bytes
      {"\x1B\x1B"
       "41\x1B",
       "\x1B"
       "A"},  // a literal ESC, then a group
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(DecodeInvocation(c.text.c_str(), out), c.decoded.size()) << c.text;
    EXPECT_EQ(out, c.decoded) << c.text;
  }
}

class PageSetupTest : public JobTest {
 protected:
  void Trays(LONG tray1, LONG tray2, LONG mpTray) {
    Priv().trayPaper[0][0] = tray1;
    Priv().trayPaper[1][0] = tray2;
    Priv().trayPaper[11][0] = mpTray;
  }
  // The page setup of the job's first page.
  std::string FirstSetup() { return Between(PrintJob(), PCL_START, AFTER_SETUP); }
  // What the second page of a two-page job sends before its registration;
  // `stage` runs before the second page.
  std::string SecondPage(const std::function<void()>& stage = {}) {
    const std::string bytes = PrintJob(2, u"report", [&](DWORD page) {
      if (page == 2 && stage) stage();
    });
    return Between(bytes, REGISTRATION, REGISTRATION);
  }
  // The second page of a job on a device that replaced the first page's device.
  std::string PageAfterReset(DWORD flags) {
    return SecondPage([&] { Record().stateFlags |= STATE_RESET_IN_JOB | flags; });
  }
};

struct AutomaticCase {
  LONG tray1, tray2, mpTray;
  DWORD duplexFamily;
  DWORD other;
};

TEST_F(PageSetupTest, AutomaticSourceFromTheTraysPapers) {
  // Letter (1) is the job's paper; A4 (9) is another.
  const AutomaticCase cases[] = {
      {1, 1, 1, 7, 7},   {1, 1, 9, 7 | SOURCE_SAME_PAPER_TRAYS, 7},
      {1, 9, 1, 7, 1},   {1, 9, 9, 1, 1},
      {9, 1, 1, 7, 2},   {9, 1, 9, 2, 2},
      {9, 9, 1, 258, 4}, {9, 9, 9, UNDEFINED, UNDEFINED},
  };
  for (const char* model : {"models/BITTERN.PPD", "models/GANNET.PPD"}) {
    Open(model);
    const bool duplexFamily = std::string(model) == "models/BITTERN.PPD";
    Dm().dmPaperSize = 1;
    Priv().undefinedTrayPaper = UNDEFINED;
    for (const AutomaticCase& c : cases) {
      Trays(c.tray1, c.tray2, c.mpTray);
      EXPECT_EQ(AutomaticSource(&Record()), duplexFamily ? c.duplexFamily : c.other)
          << model << " " << c.tray1 << c.tray2 << c.mpTray;
    }
  }
}

TEST_F(PageSetupTest, SourceOfEachPage) {
  Open("models/BITTERN.PPD");
  Trays(1, 9, 9);  // automatic resolves to tray 1
  struct Case {
    SHORT source;
    WORD other;
    BYTE separate;
    WORD duplexFlags;
    DWORD marked;
    DWORD pages[3];
  };
  const Case cases[] = {
      {2, 3, 0, 0, 0, {2, 2, 2}},
      {2, 3, 1, 0, 0, {2, 3, 3}},
      {7, 2, 1, 0, 0, {1, 2, 2}},
      {2, 7, 1, 0, 0, {2, 1, 1}},
      {7, 2, 1, DUPLEX_FLAG_REQUESTED, 0x80000000, {258, 258, 258}},  // a marked manual duplex job
      {3, 2, 1, DUPLEX_FLAG_REQUESTED, 0x80000000, {3, 3, 3}},
      {7, 2, 1, DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES, 0x80000000, {1, 2, 2}},
      {7, 2, 1, DUPLEX_FLAG_REQUESTED, 1, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    Dm().dmDefaultSource = c.source;
    Priv().otherPagesSource = c.other;
    Priv().separateFirstSource = c.separate;
    Priv().duplexFlags = c.duplexFlags;
    Priv().ticket.ticketReserved592 = c.marked;
    for (DWORD page = 1; page <= 3; ++page) {
      EXPECT_EQ(SourceForPage(&Record(), page), c.pages[page - 1]) << c.source << " " << c.other << " page " << page;
    }
  }
  // Other models feed a marked manual duplex job from tray 1.
  Open("models/GANNET.PPD");
  Dm().dmDefaultSource = 7;
  Priv().duplexFlags = DUPLEX_FLAG_REQUESTED;
  Priv().ticket.ticketReserved592 = 0x80000000;
  EXPECT_EQ(SourceForPage(&Record(), 1), 1u);
}

TEST_F(PageSetupTest, OrientationTurnsForLandscapeAndUpsideDownPages) {
  struct Case {
    BYTE rotate;
    BYTE pageFlags;
    char value;
  };
  for (const Case& c : {Case{0, 0, '0'}, Case{1, 0, '1'}, Case{0, 1, '2'}, Case{0, 2, '2'}, Case{0, 3, '0'},
                        Case{1, 1, '3'}, Case{1, 3, '1'}}) {
    Open("models/GANNET.PPD");
    Record().rotateBands = c.rotate;
    Priv().pageFlags = c.pageFlags;
    EXPECT_EQ(FirstSetup().substr(0, 5), std::string("\x1B&l") + c.value + "O") << int(c.rotate) << int(c.pageFlags);
  }
}

TEST_F(PageSetupTest, AutomaticSourceSelectsTheSlotOfThePaper) {
  struct Case {
    LONG tray1, tray2, mpTray;
    DWORD undefined;
    WORD sourceFlags;
    const char* slots;
  };
  const Case cases[] = {
      {1, 1, 1, 7, 0, "\x1B&l7H"},
      {1, 1, 9, 7, 0, "\x1B&l7H"},
      {1, 9, 9, 7, 0, "\x1B&l1H"},
      {9, 1, 9, 7, 0, "\x1B&l4H"},
      {9, 9, 1, 7, 0, "\x1B&l8H"},
      {9, 9, 9, 2, 0, "\x1B&l4H"},
      // A source that also asks for the automatic slot gets both when the
      // multipurpose tray is the PJL source tray.
      {9, 9, 9, 2 | SOURCE_ALSO_AUTOMATIC, SOURCE_FLAG_MP_TRAY, "\x1B&l4H\x1B&l7H"},
      {9, 9, 9, 2 | SOURCE_ALSO_AUTOMATIC, 0, "\x1B&l4H"},
  };
  for (const Case& c : cases) {
    Open("models/BITTERN.PPD");
    Dm().dmDefaultSource = 7;
    Dm().dmPaperSize = 1;
    Trays(c.tray1, c.tray2, c.mpTray);
    Priv().undefinedTrayPaper = c.undefined;
    Priv().sourceFlags = c.sourceFlags;
    EXPECT_EQ(FirstSetup(), std::string("\x1B&l0O") + c.slots + "\x1B&l2a4d1E") << c.tray1 << c.tray2 << c.mpTray;
  }
}

TEST_F(PageSetupTest, ManualFeedGoesOnAndOffAgain) {
  Open("models/BITTERN.PPD");
  Dm().dmDefaultSource = DMBIN_MANUAL;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l2H\x1B&l2a4d1E");
  EXPECT_TRUE(Record().stateFlags & STATE_MANUAL_FEED);

  // In raster mode, so that no picture frame is restated after the reset.
  Open("models/BITTERN.PPD");
  Dm().dmDefaultSource = DMBIN_MANUAL;
  Priv().graphicsMode = 0;
  EXPECT_EQ(PageAfterReset(0), "\x1B&l2a4d1E");  // manual feed is still on
  Open("models/BITTERN.PPD");
  Dm().dmDefaultSource = DMBIN_MANUAL;
  Priv().graphicsMode = 0;
  EXPECT_EQ(SecondPage([&] {
              Record().stateFlags |= STATE_RESET_IN_JOB;
              Dm().dmDefaultSource = 1;
            }),
            "\x1B&l7H\x1B&l1H\x1B&l2a4d1E");
  EXPECT_FALSE(Record().stateFlags & STATE_MANUAL_FEED);
}

TEST_F(PageSetupTest, TowerFeederSendsTheCopiesWithTheJob) {
  Open("tests/fixtures/graphics/TOWER.PPD");
  Dm().dmDefaultSource = 263;
  Record().copies = 3;
  const std::string bytes = PrintJob();
  EXPECT_EQ(Between(bytes, PCL_START, AFTER_SETUP), "\x1B&l0O\x1B&l20H\x1B&l2A");
  EXPECT_EQ(Between(bytes, AFTER_SETUP, REGISTRATION), "\x1B&l3X\x1B~l03X");
  EXPECT_NE(bytes.find("\x1B~l01X\x1B%-12345X@PJL EOJ"), std::string::npos);
}

TEST_F(PageSetupTest, SlotsByPlaceOnlyOnLaterPages) {
  // Source 261 is the slot at place 5 (the envelope feeder, which needs no
  // paper size) on a later page; the full setup looks it up by keyword
  // (TrayID3), which no slot has.
  Open("tests/fixtures/graphics/TOWER.PPD");
  Dm().dmDefaultSource = 261;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l2A");
  Open("tests/fixtures/graphics/TOWER.PPD");
  Dm().dmDefaultSource = 261;
  EXPECT_EQ(PageAfterReset(0), "\x1B&l6H");
}

// A tray/form table of (tray, form, in use) entries.
std::vector<BYTE> TrayFormTable(std::initializer_list<std::tuple<std::u16string, std::u16string, WORD>> entries) {
  std::vector<char16_t> units{0};
  for (const auto& [tray, form, inUse] : entries) {
    for (const std::u16string& text : {tray, form, form}) {
      units.insert(units.end(), text.begin(), text.end());
      units.push_back(0);
    }
    units.push_back(inUse);
  }
  units.push_back(0);
  units[0] = static_cast<char16_t>(units.size() * 2);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(units.data());
  return std::vector<BYTE>(bytes, bytes + units.size() * 2);
}

TEST_F(PageSetupTest, WithoutASourceTheTrayFormTableDecides) {
  struct Case {
    std::vector<BYTE> table;
    const char* setup;
  };
  const Case cases[] = {
      {TrayFormTable({{u"Tray 1", u"A4", 1}, {u"Tray 2", u"Letter", 1}}), "\x1B&l0O\x1B&l4H\x1B&l2A"},
      {TrayFormTable({{u"Tray 2", u"Letter", 0}}), "\x1B&l0O\x1B&l2A"},
      {TrayFormTable({{u"Manual Feed", u"Letter", 1}}), "\x1B&l0O\x1B&l2H\x1B&l2A"},
      {TrayFormTable({{u"Envelope Feeder", u"Letter", 1}}), "\x1B&l0O\x1B&l6H"},
      {TrayFormTable({{u"No such tray", u"Letter", 1}}), "\x1B&l0O\x1B&l2A"},
  };
  for (const Case& c : cases) {
    for (bool formSource : {false, true}) {
      Open("tests/fixtures/graphics/TOWER.PPD");
      ASSERT_TRUE(WriteTrayFormTable(printer_->Handle(), c.table.data(), static_cast<DWORD>(c.table.size())));
      if (formSource) {
        Dm().dmDefaultSource = SOURCE_FORM_SOURCE;
      } else {
        Dm().dmFields &= ~DM_DEFAULTSOURCE;
      }
      EXPECT_EQ(FirstSetup(), c.setup) << formSource;
    }
  }
}

TEST_F(PageSetupTest, LandscapeTakesTheLandscapePaperCommand) {
  Open("tests/fixtures/graphics/TOWER.PPD");
  Record().rotateBands = 1;
  EXPECT_EQ(FirstSetup(), "\x1B&l1O\x1B&l7H\x1B&l2A\x1B&l0E");
}

TEST_F(PageSetupTest, UserDefinedPaperEndsTheFullSetupWithItsSize) {
  // 8 by 10 inches.
  const auto stage = [&](BYTE rotate) {
    Open("models/GANNET.PPD");
    Dm().dmPaperSize = DMPAPER_USER;
    Record().paperGeometry.paperWidth = 147456;
    Record().paperGeometry.paperHeight = 184320;
    Record().rotateBands = rotate;
  };
  stage(0);
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H\x1B&l2a4d1E\x1B&f5760g7200F");
  stage(1);
  EXPECT_EQ(FirstSetup(), "\x1B&l1O\x1B&l7H\x1B&l2a4d1E\x1B&f7200g5760F");
  stage(0);
  EXPECT_EQ(PageAfterReset(0), "\x1B&l7H\x1B&l2a4d1E");
}

TEST_F(PageSetupTest, CustomPageSizeInTheModelsParameterOrder) {
  const auto stage = [&] {
    Open("models/BITTERN.PPD");
    Record().paperGeometry.pageSizeIndex = 255;
  };
  stage();
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H612 792 0 0 0 \x1B&l101A\n");

  // A roll: the sheet goes long edge along the roll when it fits so.
  stage();
  Record().modelData->header.hwMarginsPresent = 0;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H612 792 0 0 1 \x1B&l101A\n");
  stage();
  Record().modelData->header.hwMarginsPresent = 0;
  Record().paperGeometry.paperWidth = 300 * 256;
  Record().paperGeometry.paperHeight = 400 * 256;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H400 300 0 0 0 \x1B&l101A\n");

  // Another order; a parameter without one is left out.
  stage();
  CustomParam* params = Record().modelData->header.customParams;
  params[0].order = 2;
  params[1].order = 1;
  params[4].order = 0;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H792 612 0 0 0 \x1B&l101A\n");

  stage();
  Record().modelData->header.customPageInvocation = nullptr;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H");
}

TEST_F(PageSetupTest, PaperSizeTheModelLacksSendsNothing) {
  Open("models/GANNET.PPD");
  Record().paperGeometry.pageSizeIndex = 200;
  EXPECT_EQ(FirstSetup(), "\x1B&l0O\x1B&l7H");
}

// ---- later pages ------------------------------------------------------------------

TEST_F(PageSetupTest, OtherSourceFromTheSecondPageOfAPjlJob) {
  Open("models/GANNET.PPD");
  Dm().dmDefaultSource = 1;
  Priv().otherPagesSource = 2;
  Priv().separateFirstSource = 1;
  const std::string bytes = PrintJob(3);
  EXPECT_EQ(Between(bytes, PCL_START, AFTER_SETUP), "\x1B&l0O\x1B&l1H\x1B&l2a4d1E");
  const std::size_t second = bytes.find(REGISTRATION) + REGISTRATION.size();
  EXPECT_EQ(bytes.substr(second, bytes.find(REGISTRATION, second) - second), "\x1B&l0O\x1B&l4H\x1B&l2a4d1E");
  // The third page keeps the source.
  const std::size_t third = bytes.find(REGISTRATION, second) + REGISTRATION.size();
  EXPECT_EQ(bytes.find(REGISTRATION, third), third);

  Open("models/GANNET.PPD");
  EXPECT_EQ(SecondPage(), "");
}

TEST_F(PageSetupTest, DuplexUnitJobsChangeSourceAfterTheirFirstSheet) {
  const auto stage = [&](WORD sourceFlags) {
    Open("models/BITTERN.PPD");
    Dm().dmDefaultSource = 1;
    Priv().otherPagesSource = 2;
    Priv().separateFirstSource = 1;
    Dm().dmDuplex = DMDUPLEX_VERTICAL;
    Priv().sourceFlags = sourceFlags;
  };
  stage(0);
  const std::string bytes = PrintJob(3);
  EXPECT_NE(bytes.find(REGISTRATION + "\x1B&l0O\x1B&l4H\x1B&l2a4d1E\x1B&l1S" + REGISTRATION), std::string::npos);

  stage(SOURCE_FLAG_FIRST_SHEET);
  const std::string firstSheet = PrintJob(3);
  EXPECT_EQ(Between(firstSheet, PCL_START, "\x1B&l1S"), "\x1B&l0O\x1B&l1H\x1B&l2a4d1E");
  EXPECT_NE(firstSheet.find(REGISTRATION + REGISTRATION + "\x1B&l0O\x1B&l4H\x1B&l2a4d1E" + REGISTRATION),
            std::string::npos);
}

TEST_F(PageSetupTest, DeviceResetInsideTheJob) {
  const auto stage = [&] {
    Open("models/GANNET.PPD");
    Dm().dmDefaultSource = 2;
  };
  stage();
  EXPECT_EQ(PageAfterReset(0), "\x1B&l4H\x1B&l2a4d1E");
  stage();
  EXPECT_EQ(PageAfterReset(STATE_KEEP_PAGE_SETUP), "");
  stage();
  EXPECT_EQ(PageAfterReset(STATE_KEEP_PAGE_SETUP | STATE_RESOLUTION_CHANGED), "\x1B&u600D\x1B*t600R");
  stage();
  EXPECT_EQ(SecondPage([&] {
              Record().stateFlags |= STATE_RESET_IN_JOB | STATE_KEEP_PAGE_SETUP | STATE_RESOLUTION_CHANGED;
              Dm().dmPrintQuality = 300;
            }),
            "\x1B&u300D\x1B*t300R");
  stage();
  const std::string vector = SecondPage([&] {
    Record().stateFlags |= STATE_RESET_IN_JOB;
    Priv().graphicsMode = 1;
  });
  EXPECT_EQ(vector.substr(0, 24), "\x1B&l4H\x1B&l2a4d1E\x1B*p0x0Y\x1B*c");
  EXPECT_NE(vector.find("SC0,600,0,600;\x1B%0A"), std::string::npos);
  // What a reset clears is the new device's own business from then on.
  EXPECT_EQ(Record().stateFlags & (STATE_RESET_IN_JOB | STATE_KEEP_PAGE_SETUP | STATE_RESOLUTION_CHANGED), 0u);
}

// Host-based printers: no PJL header; later pages select their source and,
// on duplex-unit models, the duplex side first.
class HostBasedPagesTest : public PageSetupTest {
 protected:
  void SetUp() override {
    Open("models/HARRIER.PPD");
    Dm().dmDefaultSource = 1;
    Priv().otherPagesSource = 2;
    Priv().separateFirstSource = 1;
  }
  std::string Job(const std::function<void(DWORD page)>& beforePage = {}) { return PrintJob(3, u"report", beforePage); }
};

TEST_F(HostBasedPagesTest, OtherSourceOnTheSecondPage) { EXPECT_EQ(Job(), "@S2@J\x01\x01"); }

TEST_F(HostBasedPagesTest, AutomaticSlotIsSentPlainUnlessTheSourceDecides) {
  Priv().otherPagesSource = 7;
  Priv().undefinedTrayPaper = 7;
  EXPECT_EQ(Job().substr(0, 3), "@S0");
  // A duplex-unit model whose multipurpose tray is the PJL source tray.
  Priv().modelCode = 0x761;
  Priv().sourceFlags = SOURCE_FLAG_MP_TRAY;
  EXPECT_EQ(Job().substr(0, 3), "@So");
  Trays(1, 1, 9);  // ... but not for the automatic source of two trays of the same paper
  Dm().dmPaperSize = 1;
  EXPECT_EQ(Job().substr(0, 3), "@S0");
}

TEST_F(HostBasedPagesTest, DuplexUnitModelsSendTheDuplexSideFirst) {
  Priv().modelCode = 0x761;
  Priv().duplexFlags = DUPLEX_FLAG_PRINTER_DUPLEXES;
  Dm().dmFields |= DM_DUPLEX;
  Dm().dmDuplex = DMDUPLEX_HORIZONTAL;
  EXPECT_EQ(Job().substr(0, 6), "@O1@S2");
  Priv().sourceFlags = SOURCE_FLAG_FIRST_SHEET;
  EXPECT_EQ(Job().substr(0, 3), "@S2");
}

TEST_F(HostBasedPagesTest, ResetResendsTheResolutionAndSource) {
  Dm().dmPrintQuality = 300;
  const std::string bytes = Job([&](DWORD page) {
    if (page == 2) Record().stateFlags |= STATE_RESET_IN_JOB | STATE_RESOLUTION_CHANGED;
  });
  EXPECT_EQ(bytes, "@L\x05@S2@J\x01\x01");
  // 1200 dpi has its own code, as in the job header (not the 0 of 600 dpi).
  Dm().dmPrintQuality = 1200;
  EXPECT_EQ(Job([&](DWORD page) {
              if (page == 2) Record().stateFlags |= STATE_RESET_IN_JOB | STATE_RESOLUTION_CHANGED;
            }).substr(0, 3),
            "@L\x0f");
  Priv().printerCaps &= ~CAPS_SOURCE_EACH_PAGE;
  EXPECT_EQ(Job(), "");
}

}  // namespace
