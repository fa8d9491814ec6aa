/*
 * Prints small hand-made documents through the real driver into a file and checks what the file
 * holds. In the tests of placement and clipping, Print returns the stream, and BlackIn decodes it
 * back into a sheet and counts black pixels, so an area in pixels is the expected result. The last
 * two tests call PrintDocument themselves, because they need a job that fails and then look at
 * what became of the output file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device_fixture.h"
#include "host/host_error.h"
#include "host/page_loop.h"
#include "stream/decoder.h"
#include "support/state.h"

namespace {

class PrintJob : public DeviceTest {
 protected:
  // Prints the document with the GANNET model's defaults (it takes the
  // standard PCL raster) and `bands` divisions; answers the stream.
  std::string Print(const Document& document, int bands, std::vector<std::size_t>* progress = nullptr) {
    TestPrinter printer(SourcePath("models/GANNET.PPD"));
    SettingsRecord settings = ModelDefaults(SourcePath("models/GANNET.PPD"), printer.Name().c_str());
    settings.priv.bandDivisions = static_cast<BYTE>(bands);
    // The settings have to be complete before the device is enabled, and the geometry can be read
    // only from the enabled device.
    auto device = Enable(printer, &settings.dm);
    geometry = GeometryOf(device->GdiInfo());
    const std::filesystem::path out = TemporaryStateEnvironment::Directory() / "job.prn";
    PrintDocument(*driver_, *device, printer.Handle(), document, out.u16string(), [&](size_t page, size_t pages) {
      // Packs both numbers into one: page 1 of 1 is recorded as 101.
      if (progress != nullptr) progress->push_back(page * 100 + pages);
    });
    std::ifstream in(out, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The black pixels of the stream's raster within a rectangle.
  static long BlackIn(const std::string& stream, RectItem r) {
    const StreamJob decoded = DecodeStream(stream);
    EXPECT_EQ(decoded.Errors(), "");
    const Sheet page = RenderRows(decoded.AllRows(), 5200, 6800);
    long n = 0;
    // The right and bottom edges are left out, so the count for a solid rectangle is its width
    // times its height.
    for (long y = r.top; y < r.bottom; ++y) {
      for (long x = r.left; x < r.right; ++x) n += page.Black(x, y);
    }
    return n;
  }

  // Set by Print, so it says nothing until a document has been printed.
  PageGeometry geometry;
};

Document OneRectangle(RectItem rect) {
  Document document;
  document.title = "rectangle";
  document.pages.emplace_back();
  // The -1 means that no clip applies.
  document.pages[0].items.push_back({rect, -1});
  return document;
}

TEST_F(PrintJob, AnItemLandsWhereTheDisplayListPutsItWholeOrInBands) {
  const RectItem rect{600, 900, 1800, 1500, RGB_BLACK};
  std::vector<std::size_t> progress;
  const std::string whole = Print(OneRectangle(rect), 0, &progress);
  EXPECT_EQ(geometry.dpiX, 600);
  // One report for the one page.
  EXPECT_EQ(progress, std::vector<std::size_t>{101});
  EXPECT_NE(whole.find("@PJL JOB NAME=\"rectangle\""), std::string::npos) << "the title names the job";
  EXPECT_EQ(BlackIn(whole, rect), 1200L * 600);
  // The count over the whole sheet equals the one within the rectangle, so no pixel lies outside
  // it.
  EXPECT_EQ(BlackIn(whole, {0, 0, 5200, 6800, 0}), 1200L * 600) << "and nothing else";
  // Three bands cut the rectangle at rows 2200 ... ; it comes out the same.
  const RectItem across{600, 2000, 1800, 2400, RGB_BLACK};
  const std::string banded = Print(OneRectangle(across), 3);
  // The rectangle is 400 rows high; each row lost at the edge of a band would take 1200 from the
  // count.
  EXPECT_EQ(BlackIn(banded, across), 1200L * 400);
  EXPECT_EQ(BlackIn(banded, {0, 0, 5200, 6800, 0}), 1200L * 400);
}

TEST_F(PrintJob, ClipsOfTheTreeBoundTheirItems) {
  Document document = OneRectangle({0, 0, 4000, 4000, RGB_BLACK});
  Page& page = document.pages[0];
  Clip outer;
  outer.rect = {100, 100, 1100, 1100};
  // A clip names its parent by index, so the outer one goes in first to be number 0.
  page.clips.push_back(outer);
  Clip inner;
  inner.parent = 0;
  inner.kind = Clip::Kind::PATH;
  inner.path.MoveTo({600, 0});
  inner.path.LineTo({3000, 0});
  inner.path.LineTo({3000, 3000});
  inner.path.LineTo({600, 3000});
  inner.path.Close();
  page.clips.push_back(inner);
  // The item names only the inner clip; the outer one takes effect through the parent. The 4000 by
  // 4000 rectangle is thus cut to columns 600 to 1100 and rows 100 to 1100, 500 * 1000 pixels.
  page.items[0].clip = 1;
  const std::string stream = Print(document, 3);
  EXPECT_EQ(BlackIn(stream, {0, 0, 5200, 6800, 0}), 500L * 1000) << "columns 600 to 1100, rows 100 to 1100";
}

TEST_F(PrintJob, AFailedWriteLeavesTheOutputFileAsItWas) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / "kept.prn";
  { std::ofstream(out) << "before"; }
  TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  auto device = Enable(printer);
  PxSetWritePrinterFault(PX_WRITE_FAIL, 100);
  // No progress callback is given here; an empty one is accepted.
  EXPECT_THROW(PrintDocument(*driver_, *device, printer.Handle(), OneRectangle({0, 0, 10, 10, 0}), out.u16string(), {}),
               HostError);
  // Taken back before anything else prints, since the fault outlives the job.
  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  std::ifstream in(out);
  // Opening the file for writing at the start of the job would already have emptied it, so the old
  // text shows that a failed job never touches it.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "before");
}

TEST_F(PrintJob, AFontTheEngineCannotReadFailsTheJob) {
  Document document;
  document.pages.emplace_back();
  TextItem text;
  auto font = std::make_shared<FontFile>();
  // Four bytes that are no font format. The text around them is otherwise complete, with a glyph,
  // a position and a size, so only the font can stop the job.
  font->bytes = {1, 2, 3, 4};
  font->name = "broken";
  text.font = font;
  text.glyphs.push_back({1, {100, 100}, u'A'});
  text.matrix[0] = 50;
  text.matrix[3] = -50;
  document.pages[0].items.push_back({text, -1});
  TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  auto device = Enable(printer);
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / "font.prn";
  try {
    PrintDocument(*driver_, *device, printer.Handle(), document, out.u16string(), {});
    FAIL() << "printed";
  } catch (const HostError& e) {
    // The message has to name the font, so that the user can tell which one is at fault.
    EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
  }
  // A failed job leaves no partial file behind where there was none before.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
