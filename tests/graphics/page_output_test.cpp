// The page output through the engine's entry points: the host-based job
// header, the raster method each printer and job state takes, grey bands
// dithered on the way, the binding shift at 1200 dpi, captured text laid
// over a band, and the end of the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/output.h"
#include "job/capture.h"
#include "job/macros.h"
#include "job_fixture.h"
#include "pxwin/surface.h"
#include "stream/decoder.h"

namespace {

// What a case of a table changes in the device's settings before the job.
struct Staging {
  PrivateSettings& priv;
  DEVMODEW& dm;
};

// Draws into the band bitmap (locked) of band `index`.
using DrawBand = std::function<void(SURFOBJ& band, WORD index)>;

class PageOutputTest : public JobTest {
 protected:
  void TearDown() override {
    if (device_ != nullptr) Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device_->Handle());
  }

  template <class Function>
  Function Entry(ULONG index) const {
    return driver_->Entry<Function>(index);
  }

  // A job of `pages` pages on the surface, each drawn by `draw` band by band
  // (DrvStartBanding, DrvNextBand) when the page is banded, else whole
  // (DrvSendPage); the bytes the printer gets.
  std::string Print(DWORD pages = 1, const DrawBand& draw = {}, LPCWSTR documentName = u"report") {
    EXPECT_NE(Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device_->Handle()), nullptr);
    TestJob job(printer_->Handle());
    EXPECT_TRUE(StartDoc(documentName));
    for (DWORD page = 1; page <= pages; ++page) {
      EXPECT_TRUE(StartPage());
      if (Priv().bandDivisions == 0) {
        Draw(draw);
        EXPECT_TRUE(Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(&surface_));
        continue;
      }
      POINTL origin{};
      EXPECT_TRUE(Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&surface_, &origin));
      for (int guard = 0; guard < 16 && origin.y != -1; ++guard) {
        Draw(draw);
        EXPECT_TRUE(Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(&surface_, &origin));
      }
    }
    EXPECT_TRUE(EndDoc());
    return job.Finish();
  }

  void Draw(const DrawBand& draw) const {
    if (!draw) return;
    SURFOBJ* band = EngLockSurface(Record().bandSurface);
    ASSERT_NE(band, nullptr);
    draw(*band, Record().bandIndex);
    EngUnlockSurface(band);
  }
};

// A black pixel at (x, y) of a 1-bit band (a set bit is white there).
void SetBlack(SURFOBJ& band, LONG x, LONG y) {
  BYTE* row = static_cast<BYTE*>(band.pvScan0) + std::ptrdiff_t{y} * band.lDelta;
  row[x / 8] &= static_cast<BYTE>(~(0x80u >> (x % 8)));
}

// Where the first black pixel of a decoded page lies: its row and bit.
std::pair<std::size_t, std::size_t> FirstBlack(const PrinterLines& page) {
  for (std::size_t row : page.PrintedRows()) {
    const auto& bytes = page.rows[row];
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
      if (bytes[bit / 8] & (0x80 >> (bit % 8))) return {row, bit};
    }
  }
  return {SIZE_MAX, SIZE_MAX};
}

// ---- the host-based job header -------------------------------------------------------

class HostHeaderTest : public PageOutputTest {
 protected:
  void SetUp() override {
    Open("models/HARRIER.PPD");
    Priv().bandDivisions = 0;
    std::memset(Priv().ticket.jobLogUser, 0, sizeof Priv().ticket.jobLogUser);
    std::memset(Priv().ticket.ticketJobName, 0, sizeof Priv().ticket.ticketJobName);
  }
  // The bytes of the header from the universal exit to the first raster record.
  std::string Header() {
    const std::string stream = Print();
    return stream.substr(0, stream.find("@G"));
  }
};

void CopyWide(WCHAR* target, const char16_t* text) {
  std::char_traits<char16_t>::copy(target, text, std::char_traits<char16_t>::length(text) + 1);
}

constexpr char PJL_ENTER[] = "\x1b%-12345X@PJL\n";
constexpr char HBP[] = "@PJL ENTER LANGUAGE = HBP\n";
const std::string NO_USER("@U0\x01\x00\x01\x00\x01\x00", 9);

TEST_F(HostHeaderTest, CommandsOfTheJob) {
  struct Case {
    const char* name;
    std::function<void(const Staging&)> stage;
    std::string expected;  // from the sleep line to "@M" n
  };
  // Letter paper is 21 cm wide; the defaults save no toner, take plain paper
  // and print no error pages.
  const std::string settings600 = std::string("@L\x00@E\x00@J\x00\x00@J\x05\x15", 14);
  const std::string errorPrintOff = "@M\x01";
  const Case cases[] = {
      {"sleep mode 0: on after the minutes",
       [](const Staging& s) {
         s.priv.sleepMode = 0;
         s.priv.sleepMinutes = 15;
       },
       std::string("@PJL DEFAULT AUTOSLEEP=ON\n@PJL DEFAULT TIMEOUTSLEEP=15\n") + HBP + NO_USER + settings600 +
           errorPrintOff},
      {"sleep mode 1: no sleep line", [](const Staging& s) { s.priv.sleepMode = 1; },
       HBP + NO_USER + settings600 + errorPrintOff},
      {"sleep mode 2: off", [](const Staging& s) { s.priv.sleepMode = 2; },
       std::string("@PJL DEFAULT AUTOSLEEP=OFF\n") + HBP + NO_USER + settings600 + errorPrintOff},
      {"sleep mode 3: no sleep line", [](const Staging& s) { s.priv.sleepMode = 3; },
       HBP + NO_USER + settings600 + errorPrintOff},
      {"1200 dpi, toner save 2, media 3, error print",
       [](const Staging& s) {
         s.priv.sleepMode = 1;
         s.dm.dmPrintQuality = 1200;
         s.priv.tonerSave = 2;
         s.priv.mediaType = 3;
         s.priv.errorPrint = 1;
       },
       HBP + NO_USER + std::string("@L\x0f@E\x03@J\x00\x03@J\x05\x15", 14) + "@M\x81"},
      {"300 dpi",
       [](const Staging& s) {
         s.priv.sleepMode = 1;
         s.dm.dmPrintQuality = 300;
       },
       HBP + NO_USER + std::string("@L\x05@E\x00@J\x00\x00@J\x05\x15", 14) + errorPrintOff},
      {"a secure job with a short PIN",
       [](const Staging& s) {
         s.priv.sleepMode = 1;
         s.priv.holdMode = HOLD_FLAG_REQUESTED | HOLD_FLAG_NAMES | 1;
         s.priv.holdPin = 42;
         CopyWide(s.priv.holdUserName, u"ann");
         CopyWide(s.priv.holdJobName, u"pay;slips");
       },
       HBP +
           std::string("@U1\x04"
                       "ann\x00\x0a"
                       "pay slips\x00\x05"
                       "0042\x00",
                       25) +
           settings600 + errorPrintOff},
      {"a secure job without a PIN: the last digits of 65535",
       [](const Staging& s) {
         s.priv.sleepMode = 1;
         s.priv.holdMode = HOLD_FLAG_REQUESTED | 1;
         s.priv.holdPin = 65535;
         CopyWide(s.priv.holdUserName, u"not without bit 9");
         CopyWide(s.priv.ticket.jobLogUser, u"bob");
       },
       HBP +
           std::string("@U1\x04"
                       "bob\x00\x07"
                       "report\x00\x05"
                       "5535\x00",
                       22) +
           settings600 + errorPrintOff},
      {"a held job that is not secure sends no user",
       [](const Staging& s) {
         s.priv.sleepMode = 1;
         s.priv.holdMode = HOLD_FLAG_REQUESTED | 2;
       },
       HBP + NO_USER + settings600 + errorPrintOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.stage({Priv(), Dm()});
    const std::string header = Header();
    ASSERT_EQ(header.rfind(PJL_ENTER, 0), 0u);
    const std::string afterEnter = header.substr(std::strlen(PJL_ENTER));
    EXPECT_EQ(afterEnter.substr(0, c.expected.size()), c.expected);
    // The first page's source follows: the automatic slot as "@S0".
    EXPECT_EQ(afterEnter.substr(c.expected.size(), 3), "@S0");
  }
}

// A landscape page turns the paper geometry; the printer is still told the
// width of the sheet as it is fed.
TEST_F(HostHeaderTest, PaperWidthIsThatOfTheSheetAsFed) {
  Priv().sleepMode = 1;
  std::swap(Record().paperGeometry.paperWidth, Record().paperGeometry.paperHeight);
  Record().paperGeometry.turned = 1;
  EXPECT_NE(Header().find(std::string("@J\x05\x15", 3)), std::string::npos);
}

// Once a job, on the first band of the first page; the trailer follows the
// last page's end.
TEST_F(HostHeaderTest, SentOnceAJob) {
  Priv().sleepMode = 1;
  Priv().bandDivisions = 3;
  const std::string stream = Print(2);
  std::size_t headers = 0;
  for (std::size_t at = stream.find(HBP); at != std::string::npos; at = stream.find(HBP, at + 1)) ++headers;
  EXPECT_EQ(headers, 1u);
  EXPECT_TRUE(stream.ends_with("@F@X")) << "page end, then the trailer of sleep mode 1";
}

// ---- the transfer each printer and job state takes ---------------------------------------

TEST_F(PageOutputTest, TransferChoice) {
  struct Case {
    const char* name;
    const char* model;
    std::function<void(const Staging&)> stage;
    const char* present;  // bytes of the method's raster
    const char* absent;
  };
  const Case cases[] = {
      {"PCL printer below 1200 dpi", "models/GANNET.PPD", [](const Staging&) {}, "\x1b*b2m", "\x1b*b1027m"},
      {"PCL printer at 1200 dpi", "models/GANNET.PPD", [](const Staging& s) { s.dm.dmPrintQuality = 1200; },
       "\x1b*b1027m", "\x1b*b2m"},
      {"automatic page protection with compression modes", "models/BITTERN.PPD",
       [](const Staging& s) { s.priv.compressionModeCaps = 1; }, "\x1b*b1028M", "\x1b*b1030M"},
      {"automatic page protection without compression modes", "models/BITTERN.PPD",
       [](const Staging& s) { s.priv.compressionModeCaps = 0; }, "\x1b*b1030M", "\x1b*b1028M"},
      {"TrueType download: no automatic page protection", "models/BITTERN.PPD",
       [](const Staging& s) {
         s.priv.compressionModeCaps = 1;
         s.priv.privFlags |= PRIV_FLAG_TT_OUTLINES;
       },
       "\x1b*b2m", "\x1b*b1028M"},
      {"host-based printer", "models/HARRIER.PPD", [](const Staging&) {}, "@G", "\x1b*b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.model);
    Priv().bandDivisions = 0;
    c.stage({Priv(), Dm()});
    const std::string stream = Print(1, [](SURFOBJ& band, WORD) { SetBlack(band, 40, 40); });
    EXPECT_NE(stream.find(c.present), std::string::npos);
    EXPECT_EQ(stream.find(c.absent), std::string::npos);
    TearDown();
  }
}

// ---- grey bands --------------------------------------------------------------------------

// A grey surface is dithered on its way out: black stays black, white stays
// white and a mid grey prints about half its pixels; the band is white again
// afterwards.
TEST_F(PageOutputTest, GreyBandsAreDitheredAndErased) {
  for (const char* model : {"models/GANNET.PPD", "models/HARRIER.PPD"}) {
    SCOPED_TRACE(model);
    Open(model);
    Priv().bandDivisions = 2;
    Priv().grayFlags |= GRAY_FLAG_GRAY_SURFACE;
    bool erased = true;
    const std::string stream = Print(1, [&](SURFOBJ& band, WORD index) {
      erased = erased && std::all_of(static_cast<BYTE*>(band.pvBits), static_cast<BYTE*>(band.pvBits) + band.cjBits,
                                     [](BYTE b) { return b == 0xFF; });
      if (index != 0) return;
      for (LONG y = 0; y < 64; ++y) {
        BYTE* row = static_cast<BYTE*>(band.pvScan0) + std::ptrdiff_t{y} * band.lDelta;
        std::memset(row, 0, 64);         // black
        std::memset(row + 64, 128, 64);  // mid grey
      }
    });
    EXPECT_TRUE(erased) << "each band starts white";
    std::size_t black = 0;
    std::size_t grey = 0;
    std::size_t elsewhere = 0;
    auto count = [&](std::int64_t x, std::int64_t y, bool set, std::int64_t left, std::int64_t top) {
      if (!set) return;
      const std::int64_t px = x - left;
      const std::int64_t py = y - top;
      if (py >= 0 && py < 64 && px >= 0 && px < 64) {
        ++black;
      } else if (py >= 0 && py < 64 && px >= 64 && px < 128) {
        ++grey;
      } else {
        ++elsewhere;
      }
    };
    if (std::string(model) == "models/HARRIER.PPD") {
      StreamOptions records;
      records.start = StreamMode::HOST_BASED;
      const StreamJob decoded =
          DecodeStream(stream.substr(stream.find("@G"), stream.rfind("@F") + 2 - stream.find("@G")), records);
      ASSERT_EQ(decoded.Errors(), "");
      ASSERT_FALSE(decoded.pages.empty());
      const PrinterLines page = LinesOf(decoded.pages[0]);
      const auto first = FirstBlack(page);
      for (std::size_t row = 0; row < page.rows.size(); ++row) {
        for (std::size_t bit = 0; bit < page.rows[row].size() * 8; ++bit) {
          count(std::int64_t(bit), std::int64_t(row), page.rows[row][bit / 8] & (0x80 >> (bit % 8)),
                std::int64_t(first.second), std::int64_t(first.first));
        }
      }
    } else {
      const StreamJob decoded = DecodeStream(stream);
      ASSERT_EQ(decoded.Errors(), "");
      const Sheet page = RenderRows(decoded.AllRows(), 200, 100);
      for (std::int64_t y = 0; y < 100; ++y) {
        for (std::int64_t x = 0; x < 200; ++x) count(x, y, page.Black(x, y), 0, 0);
      }
    }
    EXPECT_EQ(black, 64u * 64u);
    EXPECT_NEAR(double(grey) / (64 * 64), 0.5, 0.03);
    EXPECT_EQ(elsewhere, 0u);
    TearDown();
  }
}

// ---- the binding shift at 1200 dpi ---------------------------------------------------------

// Long-edge duplex bound on the left with 5 mm: the front page moves 236
// pixels right, the back page 236 pixels left.
TEST_F(PageOutputTest, BindingShiftAt1200Dpi) {
  auto dotColumn = [&](WORD offset, DWORD pages) {
    Open("models/GANNET.PPD");
    Priv().bandDivisions = 0;
    Dm().dmPrintQuality = 1200;
    Dm().dmFields |= DM_DUPLEX;
    Dm().dmDuplex = DMDUPLEX_VERTICAL;
    Priv().duplexFlags = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;  // binding 0: long edge left
    Priv().bindingOptions |= BINDING_OFFSET_ENABLED;
    Priv().bindingOffset = offset;
    const std::string stream = Print(pages, [](SURFOBJ& band, WORD) { SetBlack(band, 1000, 500); });
    const StreamJob decoded = DecodeStream(stream);
    EXPECT_EQ(decoded.Errors(), "");
    std::vector<long> columns;
    for (const StreamPage& printed : decoded.pages) {
      const PrinterLines page = LinesOf(printed);
      if (!page.PrintedRows().empty()) columns.push_back(long(FirstBlack(page).second));
    }
    TearDown();
    return columns;
  };
  const std::vector<long> plain = dotColumn(0, 1);
  ASSERT_EQ(plain.size(), 1u);
  const std::vector<long> bound = dotColumn(50, 2);
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0] - plain[0], 236) << "front";
  EXPECT_EQ(bound[1] - plain[0], -236) << "back";
}

// ---- captured text and the end of the sheet -----------------------------------------------

// Text captured while the band was drawn goes over the band's raster,
// between a push and a pop of the cursor position, and the capture starts
// over.
TEST_F(PageOutputTest, CapturedTextFollowsTheBand) {
  Open("models/GANNET.PPD");
  Priv().bandDivisions = 2;
  int band = 0;
  const std::string stream = Print(1, [&](SURFOBJ&, WORD) {
    const std::string text = "text" + std::to_string(++band);
    CaptureBytes(&Record(), text.data(), static_cast<DWORD>(text.size()));
    Record().capturePositionX = 7;
  });
  const std::size_t first = stream.find("\x1b*v1o1Ttext1\x1b*v1oT");
  const std::size_t second = stream.find("\x1b*v1o1Ttext2\x1b*v1oT");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(stream.find('\x0c'), second + std::strlen("\x1b*v1o1Ttext2\x1b*v1oT")) << "then the sheet ends";
  EXPECT_EQ(CapturedBytes(Record().captureBuffer).size(), 0u);
  EXPECT_EQ(Record().capturePositionX, 0);
}

// A job's bytes without its trailer: the PJL end of job, or the host-based
// "@T" n "@X" or "@X".
std::string PageBytes(const std::string& stream) {
  const std::size_t eoj = stream.find("\x1b%-12345X@PJL EOJ");
  if (eoj != std::string::npos) return stream.substr(0, eoj);
  std::size_t end = stream.ends_with("@X") ? stream.size() - 2 : stream.size();
  if (end >= 3 && stream.compare(end - 3, 2, "@T") == 0) end -= 3;
  return stream.substr(0, end);
}

// PCL printers eject the sheet with a form feed (after the page macro's end
// commands when the job uses one); host-based printers end the page with
// the "@F" records.
TEST_F(PageOutputTest, EndOfTheSheet) {
  struct Case {
    const char* name;
    const char* model;
    BYTE macroFlags;
    WORD graphicsMode;
    std::string end;  // what the page ends with
  };
  const Case cases[] = {
      {"form feed", "models/GANNET.PPD", 0, 0, "\x0c"},
      {"a stored macro run at the end", "models/GANNET.PPD", MACRO_FLAG_RUN, 0, "\x1b&f7y3X\x0c"},
      {"a stored macro run at the start", "models/GANNET.PPD", MACRO_FLAG_RUN | MACRO_FLAG_RUN_AT_START, 0, "Y\x0c"},
      {"the page saved as a macro", "models/GANNET.PPD", MACRO_FLAG_SAVING, 0, "\x1b*r3F\x1b&f1x10X\x0c"},
      {"saved permanently, in vector mode", "models/GANNET.PPD", MACRO_FLAG_SAVING | MACRO_FLAG_END_PERMANENT, 1,
       "\x1b&f1x1038x8X\x0c"},
      {"host-based", "models/HARRIER.PPD", 0, 0, std::string("@G\x00\x00\x01\xff@F", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.model);
    Priv().bandDivisions = 2;
    Priv().macroId = 7;
    Priv().graphicsMode = c.graphicsMode;
    Priv().macroFlags = c.macroFlags;
    const std::string page = PageBytes(Print());
    EXPECT_TRUE(page.ends_with(c.end)) << page.substr(page.size() - std::min<std::size_t>(page.size(), 24));
    // A blank PCL page holds no raster bytes: its one form feed is the eject.
    if (c.end.back() == '\x0c') {
      EXPECT_EQ(std::count(page.begin(), page.end(), '\x0c'), 1);
    }
    EXPECT_EQ(Priv().macroFlags & MACRO_FLAG_SAVING, 0) << "only the first page is saved";
    TearDown();
  }
}

// A job that saves its first page as the macro it runs on its pages calls
// the macro only outside the definition: a macro that called itself would
// never end.
TEST_F(PageOutputTest, ThePageSavedAsTheMacroDoesNotCallIt) {
  for (const BYTE run : {BYTE{MACRO_FLAG_RUN}, BYTE{MACRO_FLAG_RUN | MACRO_FLAG_RUN_AT_START}}) {
    SCOPED_TRACE(run);
    Open("models/GANNET.PPD");
    Priv().macroId = 7;
    Priv().macroFlags = MACRO_FLAG_SAVE | MACRO_FLAG_SAVING | run;
    const std::string job = Print(2);
    const std::string definition = Between(job, "\x1b&f7y0X", "\x1b&f1x10X");
    EXPECT_EQ(definition.find("\x1b&f7y3X"), std::string::npos) << definition;
    const std::string after = job.substr(job.find("\x1b&f1x10X"));
    EXPECT_NE(after.find("\x1b&f7y3X"), std::string::npos) << "the second page runs the macro";
    TearDown();
  }
}

// A further DrvNextBand after the page's last band sends nothing: the sheet
// is ejected once.
TEST_F(PageOutputTest, NoSecondEjectAfterTheLastBand) {
  Open("models/GANNET.PPD");
  Priv().bandDivisions = 2;
  ASSERT_NE(Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device_->Handle()), nullptr);
  TestJob job(printer_->Handle());
  POINTL origin{};
  ASSERT_TRUE(Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&surface_, &origin));
  for (int band = 0; band < 3; ++band) EXPECT_TRUE(Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(&surface_, &origin));
  EXPECT_EQ(origin.y, -1);
  const std::string stream = job.Finish();
  EXPECT_EQ(std::count(stream.begin(), stream.end(), '\x0c'), 1);
}

}  // namespace
