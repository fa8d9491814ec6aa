// Devices from enable to disable: what the driver answers the engine, the
// papers and resolution of the job as its device query reports them, and
// enables that run out of memory at every step. (A reset inside a job, which
// stages the device record, is tested with the graphics library's code.)
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_fixture.h"
#include "host/host_error.h"
#include "support/state.h"

namespace {

const std::filesystem::path BITTERN_MODEL = SourcePath("models/BITTERN.PPD");
const std::filesystem::path LARGE_MODEL = SourcePath("tests/fixtures/graphics/A3-1200.PPD");

// Builds a string so that EXPECT_EQ compares characters, not pointers. The text must be
// null-terminated.
std::u16string Text(const WCHAR* text) { return std::u16string(text); }

// With no settings record passed, the job runs on the model's defaults. The expected values hang
// together: Letter is 612 x 792 points and its printable area 576 x 762, which at 600 dpi gives
// 5100 x 6600 and 4800 x 6350 pixels.
TEST_F(DeviceTest, ALetterPageAt600Dpi) {
  TestPrinter printer(BITTERN_MODEL);
  auto device = Enable(printer);
  const GDIINFO& gdi = device->GdiInfo();
  EXPECT_EQ(gdi.ulVersion, 0x400u);
  EXPECT_EQ(gdi.ulTechnology, DT_RASPRINTER);
  // A negative size is in micrometres instead of millimetres, hence the cast of the unsigned
  // field: 4800 pixels / 600 dpi * 25400 = 203200.
  EXPECT_EQ(static_cast<LONG>(gdi.ulHorzSize), -203200);  // 8 inches of printable width
  // 6350 pixels / 600 dpi * 25400 is 268816.67, and the fraction is dropped.
  EXPECT_EQ(static_cast<LONG>(gdi.ulVertSize), -268816);
  EXPECT_EQ(gdi.ulHorzRes, 4800u);
  EXPECT_EQ(gdi.ulVertRes, 6350u);
  EXPECT_EQ(gdi.cBitsPixel, 1u);
  EXPECT_EQ(gdi.cPlanes, 1u);
  EXPECT_EQ(gdi.ulNumColors, 2u);
  EXPECT_EQ(gdi.ulLogPixelsX, 600u);
  EXPECT_EQ(gdi.ulLogPixelsY, 600u);
  EXPECT_EQ(gdi.flTextCaps, 7u);
  EXPECT_EQ(gdi.ulAspectX, 600u);
  // The diagonal of the two aspects: 600 * sqrt(2) = 848.5, cut to 848.
  EXPECT_EQ(gdi.ulAspectXY, 848u);
  EXPECT_EQ(gdi.denStyleStep, 24);
  // The unprintable margin is 18 points on each of these edges: 18 * 600 / 72 = 150 pixels.
  EXPECT_EQ(gdi.ptlPhysOffset.x, 150);
  EXPECT_EQ(gdi.ptlPhysOffset.y, 150);
  EXPECT_EQ(gdi.szlPhysSize.cx, 5100);
  EXPECT_EQ(gdi.szlPhysSize.cy, 6600);
  EXPECT_EQ(gdi.ulNumPalReg, 2u);
  EXPECT_EQ(gdi.ciDevice.Red.x, 6380);
  EXPECT_EQ(gdi.ciDevice.MagentaInYellowDye, 10000);
  EXPECT_EQ(gdi.ulDevicePelsDPI, 600u);
  EXPECT_EQ(gdi.ulHTPatternSize, HT_PATSIZE_8x8_M);
  EXPECT_EQ(gdi.flHTFlags, 2u);
  EXPECT_EQ(gdi.ulPanningHorzRes, 4800u);

  const DEVINFO& dev = device->DevInfo();
  EXPECT_EQ(dev.flGraphicsCaps, 0x11Fu);  // the model prints its paths as vectors
  EXPECT_EQ(dev.cFonts, 0u);  // the defaults print TrueType text as graphics
  EXPECT_EQ(dev.lfDefaultFont.lfFaceName[0], 0);
  EXPECT_EQ(dev.iDitherFormat, BMF_1BPP);
  EXPECT_EQ(dev.cxDither, 8);
  PX_PALETTE_INFO palette{};
  ASSERT_TRUE(PxQueryPalette(dev.hpalDefault, &palette));
  EXPECT_EQ(palette.iMode, PAL_INDEXED);
  ULONG colors[2] = {};
  ASSERT_EQ(PxGetPaletteColors(dev.hpalDefault, 0, 2, colors), 2u);
  // The order of the entries matters in a 1 bpp bitmap: a 0 bit is black and a 1 bit is white.
  EXPECT_EQ(colors[0], 0x000000u);
  EXPECT_EQ(colors[1], 0xFFFFFFu);

  const DeviceQueryRecord record = device->Query();
  EXPECT_EQ(record.effectiveDpi, 600);
  EXPECT_EQ(record.copies, 1);
  EXPECT_EQ(record.rotateBands, 0);
  EXPECT_EQ(Text(record.paperGeometry.paperName), u"Letter");
  EXPECT_EQ(Text(record.settings.dm.dmFormName), u"Letter");
  EXPECT_EQ(Text(record.settings.dm.dmDeviceName), printer.Name());
}

TEST_F(DeviceTest, PrinterFontsGiveTheDefaultFontsAndTheFontCount) {
  TestPrinter printer(BITTERN_MODEL);
  SettingsRecord settings = ModelDefaults(BITTERN_MODEL, printer.Name().c_str());
  // Without this flag the same model reports no device fonts and an empty default face name, as
  // the Letter test above checks, so the font values below depend on it.
  settings.priv.privFlags |= PRIV_FLAG_PRINTER_FONTS;
  auto device = Enable(printer, &settings.dm);
  const DEVINFO& dev = device->DevInfo();
  EXPECT_EQ(dev.cFonts, 80u);
  EXPECT_EQ(Text(dev.lfDefaultFont.lfFaceName), u"Brougham");
  // Ten points in pixels, with half of 72 added to round: 6036 / 72 gives 83. The minus sign asks
  // for character height instead of cell height.
  EXPECT_EQ(dev.lfDefaultFont.lfHeight, -(10 * 600 + 36) / 72);
  EXPECT_EQ(dev.lfDefaultFont.lfWeight, 400);
  EXPECT_EQ(dev.lfDefaultFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(Text(dev.lfAnsiVarFont.lfFaceName), u"Arial");
  EXPECT_EQ(dev.lfAnsiVarFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(Text(dev.lfAnsiFixFont.lfFaceName), u"Brougham");
  EXPECT_EQ(device->Query().deviceFontCount, 80u);
}

// Calls the driver's entry points directly, because the test must choose the size it announces for
// the GDIINFO buffer. A size of 400 exceeds the structure, so 320 bytes are copied; a size of 100
// cuts the copy off at 100.
TEST_F(DeviceTest, GdiInfoIsCopiedUpTo320BytesAndNoFurther) {
  TestPrinter printer(BITTERN_MODEL);
  auto enable = driver_->Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto disable = driver_->Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV);
  for (ULONG size : {400u, 100u}) {
    // The buffer really holds 400 bytes in both rounds, so a copy that runs past the announced
    // size lands in the marker bytes and shows up there instead of corrupting memory.
    std::vector<BYTE> caps(400, 0xAB);
    DEVINFO dev{};
    std::u16string name = printer.Name();
    DHPDEV device = enable(nullptr, nullptr, 0, nullptr, size, reinterpret_cast<ULONG*>(caps.data()), sizeof dev,
                           &dev, nullptr, name.data(), printer.Handle());
    ASSERT_NE(device, nullptr) << GetLastError();
    const ULONG copied = std::min<ULONG>(size, sizeof(GDIINFO));
    EXPECT_EQ(reinterpret_cast<GDIINFO*>(caps.data())->ulVersion, 0x400u);
    // A changed last byte proves that the copy reaches its limit; the loop below proves that it
    // stops there.
    EXPECT_NE(caps[copied - 1], 0xAB) << size;  // the last byte copied is the driver's
    for (ULONG i = copied; i < caps.size(); ++i) ASSERT_EQ(caps[i], 0xAB) << size << " at " << i;
    disable(device);
  }
}

TEST_F(DeviceTest, ALandscapePageIsTurned) {
  TestPrinter printer(BITTERN_MODEL);
  struct Case {
    bool minus90;
    PaperArea area;
    POINTL offset;
  };
  // The landscape imageable area of Letter (18 18 600 774 points) turned one
  // way or the other.
  for (const Case& c : {Case{false, {4608, 3072, 198144, 152064}, {150, 150}},
                        Case{true, {4608, 4608, 198144, 153600}, {150, 100}}}) {
    SettingsRecord settings = ModelDefaults(BITTERN_MODEL, printer.Name().c_str());
    settings.dm.dmOrientation = DMORIENT_LANDSCAPE;
    settings.dm.dmFields |= DM_ORIENTATION;
    // Both cases are landscape; the flag only picks the direction of the turn, which swaps the 12
    // point and the 18 point margin between bottom and top.
    if (c.minus90) settings.priv.privFlags |= PRIV_FLAG_LANDSCAPE_MINUS90;
    auto device = Enable(printer, &settings.dm);
    const DeviceQueryRecord record = device->Query();
    const PaperGeometry& paper = record.paperGeometry;
    EXPECT_EQ(record.rotateBands, 1);
    EXPECT_EQ(paper.turned, 1);
    // Paper lengths are in 1/256 point: 792 * 256 = 202752 across and 612 * 256 = 156672 down.
    EXPECT_EQ(paper.paperWidth, 202752);
    EXPECT_EQ(paper.paperHeight, 156672);
    EXPECT_EQ(paper.imageableArea.lowerLeftX, c.area.lowerLeftX) << c.minus90;
    // Without the flag the portrait right margin, 612 - 600 = 12 points, lies at the bottom: 12 *
    // 256 = 3072. With it the left margin of 18 points does: 4608.
    EXPECT_EQ(paper.imageableArea.lowerLeftY, c.area.lowerLeftY) << c.minus90;
    EXPECT_EQ(paper.imageableArea.upperRightX, c.area.upperRightX) << c.minus90;
    EXPECT_EQ(paper.imageableArea.upperRightY, c.area.upperRightY) << c.minus90;
    // The printable width is the portrait height of the area, 774 - 18 = 756 points, or 6300
    // pixels in either direction of the turn.
    EXPECT_EQ(device->GdiInfo().ulHorzRes, 6300u);
    EXPECT_EQ(device->GdiInfo().ptlPhysOffset.x, c.offset.x);
    // Measured from the top edge: (156672 - 152064) / 256 = 18 points or 150 pixels without the
    // flag, (156672 - 153600) / 256 = 12 points or 100 pixels with it.
    EXPECT_EQ(device->GdiInfo().ptlPhysOffset.y, c.offset.y);
  }
}

TEST_F(DeviceTest, AnA3JobBecomesAFitToPaperJobOnItsTargetPaper) {
  TestPrinter printer(LARGE_MODEL);
  // Only the paper size is requested, so the scaling mode and the fit paper checked below come
  // from the driver, not from the caller.
  DEVMODEW settings = PublicSettings();
  settings.dmPaperSize = 8;
  settings.dmFields = DM_PAPERSIZE;
  auto device = Enable(printer, &settings);
  const DeviceQueryRecord record = device->Query();
  EXPECT_EQ(record.settings.priv.scalingMode, 1);
  EXPECT_EQ(record.settings.priv.fitPaperSize, 8);
  EXPECT_EQ(Text(record.fitGeometry.paperName), u"A3");
  EXPECT_EQ(Text(record.fitGeometry2.paperName), u"Letter");
  // From here on the job is laid out on the target paper.
  EXPECT_EQ(Text(record.paperGeometry.paperName), u"Letter");
  EXPECT_EQ(record.settings.dm.dmPaperSize, 1);
  // A3's printable area (806 x 1166 points) scaled by 65 %, the smaller of
  // Letter's printable ratios (576 / 806 and 762 / 1166).
  const GDIINFO& gdi = device->GdiInfo();
  // The area is cut to whole pixels before it is scaled: 806 * 600 / 72 gives 6716, and 65 % of
  // that gives 4365.
  EXPECT_EQ(gdi.ulHorzRes, 6716u * 65 / 100);
  EXPECT_EQ(gdi.ulVertRes, 9716u * 65 / 100);
  // The resolution shrinks by the same 65 %, 600 to 390, so the application still sees a page of
  // A3 dimensions.
  EXPECT_EQ(gdi.ulLogPixelsX, 390u);
  EXPECT_EQ(gdi.szlPhysSize.cx, 7016 * 65 / 100);
  // The physical width stays that of the unscaled A3 area: 806 / 72 * 25400 = 284338.9
  // micrometres, cut to 284338.
  EXPECT_EQ(static_cast<LONG>(gdi.ulHorzSize), -284338);
}

// The three cases differ only in dmDuplex. The simplex one keeps 1200 dpi, which shows that the
// model offers it and that duplex printing alone brings the job down to 600.
TEST_F(DeviceTest, A1200DpiDuplexJobOnADuplexUnitModelRunsAt600Dpi) {
  TestPrinter printer(LARGE_MODEL);
  struct Case {
    SHORT duplex;
    LONG dpi;
  };
  for (const Case& c : {Case{DMDUPLEX_VERTICAL, 600}, Case{DMDUPLEX_HORIZONTAL, 600}, Case{DMDUPLEX_SIMPLEX, 1200}}) {
    DEVMODEW settings = PublicSettings();
    settings.dmPrintQuality = 1200;
    settings.dmDuplex = c.duplex;
    settings.dmFields = DM_PRINTQUALITY | DM_DUPLEX;
    auto device = Enable(printer, &settings);
    EXPECT_EQ(device->Query().settings.dm.dmPrintQuality, c.dpi) << c.duplex;
    EXPECT_EQ(device->GdiInfo().ulLogPixelsX, static_cast<ULONG>(c.dpi)) << c.duplex;
    // The printable width is 8 inches in each case, so the pixel count has to follow the reduced
    // resolution: 4800 or 9600.
    EXPECT_EQ(device->GdiInfo().ulHorzRes, static_cast<ULONG>(8 * c.dpi)) << c.duplex;
  }
}

TEST_F(DeviceTest, TheDeviceQueryEscapeAnswersOnlyIntoABufferThatHoldsIt) {
  TestPrinter printer(BITTERN_MODEL);
  auto device = Enable(printer);
  auto escape = driver_->Entry<PFN_DrvEscape>(INDEX_DrvEscape);
  SURFOBJ surface{};
  surface.dhpdev = device->Handle();
  // Its dhpdev stays null, so the escape finds no device behind this surface.
  SURFOBJ stranger{};
  constexpr ULONG RECORD_SIZE = sizeof(DeviceQueryRecord);
  struct Case {
    const char* what;
    SURFOBJ* surface;
    ULONG size;  // of the caller's buffer
    bool buffer;
    ULONG answer;
    DWORD error;
  };
  for (const Case& c : {Case{"exact", &surface, RECORD_SIZE, true, RECORD_SIZE, 0},
                        Case{"larger", &surface, RECORD_SIZE + 16, true, RECORD_SIZE, 0},
                        Case{"short", &surface, RECORD_SIZE - 1, true, ESCAPE_FAILED, ERROR_INSUFFICIENT_BUFFER},
                        Case{"no buffer", &surface, RECORD_SIZE, false, ESCAPE_FAILED, ERROR_INSUFFICIENT_BUFFER},
                        Case{"not a device", &stranger, RECORD_SIZE, true, ESCAPE_FAILED, ERROR_INVALID_PARAMETER}}) {
    // Larger than the largest announced size, so the marker bytes behind the record reveal any
    // write beyond it, and a refused call must leave all of them untouched.
    std::vector<BYTE> bytes(RECORD_SIZE + 32, 0xAB);
    // Cleared first because the successful cases expect the last error to be 0 afterwards.
    SetLastError(0);
    EXPECT_EQ(escape(c.surface, DEVICE_QUERY_ESCAPE, 0, nullptr, c.size, c.buffer ? bytes.data() : nullptr), c.answer)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    const ULONG written = c.answer == ESCAPE_FAILED ? 0 : c.answer;
    for (ULONG i = written; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xAB) << c.what << " at " << i;
    if (written == 0) continue;
    DeviceQueryRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    EXPECT_EQ(record.size, RECORD_SIZE) << c.what;
    EXPECT_EQ(record.version, DEVICE_QUERY_VERSION) << c.what;
  }
}

TEST_F(DeviceTest, TheEscapeSupportQuestionNeedsADeviceOnlyForTheCopyCount) {
  auto escape = driver_->Entry<PFN_DrvEscape>(INDEX_DrvEscape);
  // Without a device the copy count the printer can make is unknown: 0.
  for (ULONG asked : {QUERYESCSUPPORT, PASSTHROUGH, DEVICE_QUERY_ESCAPE, 0u, SETCOPYCOUNT, 4096u, DEVICE_QUERY_ESCAPE + 1}) {
    const bool supported = asked == QUERYESCSUPPORT || asked == PASSTHROUGH || asked == DEVICE_QUERY_ESCAPE;
    EXPECT_EQ(escape(nullptr, QUERYESCSUPPORT, sizeof asked, &asked, 0, nullptr) != 0, supported) << asked;
  }
  // One byte is too short to hold the ULONG escape number, so the question itself is refused
  // instead of being answered with 0.
  BYTE tooShort = 0;
  SetLastError(0);
  EXPECT_EQ(escape(nullptr, QUERYESCSUPPORT, sizeof tooShort, &tooShort, 0, nullptr), ESCAPE_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  // An unknown escape returns 0, unlike a malformed call, which returns ESCAPE_FAILED; the last
  // error tells the reason.
  EXPECT_EQ(escape(nullptr, 4096, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(DeviceTest, ADeviceNeedsAnInstalledPrinter) {
  TestPrinter printer(BITTERN_MODEL);
  HANDLE closed = nullptr;
  std::u16string name = printer.Name();
  // The name still belongs to an installed printer; only the handle has been closed, so the
  // failure that the constructor reports as HostError comes from the handle.
  ASSERT_TRUE(OpenPrinterW(name.data(), &closed, nullptr));
  ASSERT_TRUE(ClosePrinter(closed));
  EXPECT_THROW(EnabledDevice(*driver_, closed, name.c_str(), nullptr), HostError);
}

TEST_F(DeviceTest, AnEnableThatRunsOutOfMemoryAnywhereFailsCleanly) {
  TestPrinter printer(BITTERN_MODEL);
  auto enable = driver_->Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto disable = driver_->Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV);
  std::u16string name = printer.Name();
  DEVMODEW settings = PublicSettings();
  // Landscape takes the enable through the turned page as well, and gives the successful rounds a
  // result that differs from the portrait default.
  settings.dmOrientation = DMORIENT_LANDSCAPE;
  settings.dmFields = DM_ORIENTATION;
  int failures = 0;
  int successesInARow = 0;
  // Allocation n fails in turn; once every allocation of an enable has been
  // failed, the enables succeed again and again.
  for (LONG n = 0; successesInARow < 25; ++n) {
    // Stops the test if the enables never settle into a run of successes.
    ASSERT_LT(n, 20000);
    GDIINFO gdi{};
    DEVINFO dev{};
    PxSetAllocFailureCountdown(n);
    DHPDEV device = enable(&settings, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev,
                           &dev, nullptr, name.data(), printer.Handle());
    // Read before the countdown is reset, so that no later call can replace the enable's error.
    const DWORD error = GetLastError();
    // Reset before the checks and disable, so that the injected failure is confined to the enable.
    PxSetAllocFailureCountdown(-1);
    if (device == nullptr) {
      EXPECT_NE(error, ERROR_SUCCESS) << "allocation " << n;
      ++failures;
      successesInARow = 0;
      continue;
    }
    // An enable that succeeds despite a failed allocation must still honour the settings: 582
    // points of turned height * 600 / 72 = 4850, where a portrait page would give 6350.
    EXPECT_EQ(gdi.ulVertRes, 4850u) << "allocation " << n;
    disable(device);
    ++successesInARow;
  }
  // Guards against a countdown that has no effect, with which every enable would succeed and the
  // loop would prove nothing.
  EXPECT_GT(failures, 5);
}

}  // namespace
