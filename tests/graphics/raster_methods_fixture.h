// What the tests of the family's raster methods share: a device record with
// a work area and a writer that sends to a job of a test printer, on Letter
// paper; a page played band by band through one of the transfers; and the
// printer rows each band should give, worked out pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device.h"
#include "raster_fixture.h"
#include "stream/decoder.h"
#include "support/printer_job.h"

// Letter paper in model units, with a quarter inch of margin left and right
// and a sixth of an inch above and below: 8 x 10.67 inches printable.
constexpr LONG LETTER_WIDTH = 156672;
constexpr LONG LETTER_HEIGHT = 202752;
constexpr PaperArea LETTER_AREA = {4608, 3072, 152064, 198144};

using PrinterRows = std::vector<std::vector<BYTE>>;
using BandTransfer = void (*)(DeviceRecord*, const SURFOBJ*);

class RasterMethodsTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  // A device at `dpi` with `printerCaps` on Letter paper (turned for
  // `rotated`), one band, and a work area for printer rows of `rowBytes`.
  void MakeDevice(LONG dpi, WORD printerCaps, bool rotated = false, DWORD rowBytes = 1275);
  DeviceRecord* Device() const { return device_.get(); }

  // Runs `send` with a job open and the device sending; the bytes the
  // printer gets.
  std::string Capture(const std::function<void()>& send);

  // Plays `page` band by band through `transfer` as the page output does
  // (with the band start of the PCL personality for printers with PJL), on
  // the device made for it; the printer rows the bands should give, in the
  // order they are sent. Each band must be white again afterwards.
  PrinterRows PlayPage(const TestPage& page, const PagePlan& plan, BandTransfer transfer);

  static std::unique_ptr<TestPrinter> printer_;
  std::unique_ptr<DeviceRecord> device_;
};

// The printer rows of a drawn band as the family's transfers send them: its
// rows on the page in memory order, or for a vertical band its byte columns
// from the right, mirrored when the page asks for it; set bits black.
PrinterRows ReferenceRows(const DeviceRecord* device, const TestBand& band);

// Compares printer rows with a decoded page: printer row k is expected at
// page row firstRow + k, its bits from bit `firstBit` of the line on, cut
// after `lineBits` bits; every other row and bit must be white.
void ExpectPage(const PrinterRows& rows, std::size_t firstRow, std::size_t firstBit, std::size_t lineBits,
                const StreamPage& decodedPage);
