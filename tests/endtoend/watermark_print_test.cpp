// Watermarks printed by the print processor, read back from the printer
// stream: a level text matches the same text printed as an ordinary text run
// at the place the geometry gives, a turned one matches that reference
// turned about the same centre, and the watermark lies under or over the
// page's drawing and on the pages asked for.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

constexpr int DPI = 300;
const std::string RESOLUTION = " --set dmPrintQuality=300 --set dmYResolution=300";
constexpr const char* FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr double POINTS = 96;

std::string Model() { return SourcePath("models/GANNET.PPD").string(); }

std::filesystem::path Script(const std::string& name, const std::string& pages) {
  const std::filesystem::path path = TemporaryStateEnvironment::Directory() / (name + ".json");
  std::ofstream(path) << R"({"units": "pt", "pages": [)" << pages << "]}";
  return path;
}

std::string Print(const std::string& name, const std::filesystem::path& script, const std::string& settings) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / (name + ".prn");
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(Model()) + RESOLUTION + settings + " " +
                                ShellQuote(script.string()) + " -o " + ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReadWholeFile(out);
}

GreyPage Sheet(const std::string& stream, std::size_t index) {
  std::string error;
  const GreyPage page = DecodePclPage(stream, DeviceGeometry(Model(), RESOLUTION), index, error);
  EXPECT_EQ(error, "");
  return page;
}

// A black watermark "DRAFT" in Arial at `angle` degrees, moved by x and y.
std::string Watermark(int angle, int x, int y, int darkness = 100) {
  return " --set overlayFlags=1 --set overlayText=DRAFT --set overlayFont.lfFaceName=Arial --set overlayFont.lfHeight=" +
         std::to_string(static_cast<int>(POINTS)) + " --set overlayFont.lfEscapement=" + std::to_string(angle * 10) +
         " --set overlayDarkness=" + std::to_string(darkness) + " --set overlayX=" + std::to_string(x) +
         " --set overlayY=" + std::to_string(y);
}

// The text box's centre on the paper, in points from its top-left corner.
struct Centre {
  double x, y;
};
Centre PaperCentre(int x, int y) {
  const PageGeometry g = DeviceGeometry(Model(), RESOLUTION);
  const double width = g.paperWidth * 72.0 / g.dpiX;
  const double height = g.paperHeight * 72.0 / g.dpiY;
  return {width / 2 * (1 + x / 100.0), height / 2 * (1 - y / 100.0)};
}

// The same text as a page script's text run: its box centred on `c`.
std::string ReferenceText(Centre c) {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(library, FONT, 0, &face), 0);
  double advance = 0;
  for (char ch : std::string("DRAFT")) {
    FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_NO_SCALE);
    advance += face->glyph->advance.x;
  }
  const double scale = POINTS / face->units_per_EM;
  const double width = advance * scale;
  const double middle = (face->ascender + face->descender) * scale / 2;  // above the baseline
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return R"({"items": [{"text": "DRAFT", "font": ")" + std::string(FONT) + R"(", "size": )" + std::to_string(POINTS) +
         R"(, "at": [)" + std::to_string(c.x - width / 2) + ", " + std::to_string(c.y + middle) + "]}]}";
}

// `page` turned anticlockwise by a quarter about (cx, cy) in pixels.
GreyPage QuarterTurn(const GreyPage& page, double cx, double cy) {
  GreyPage turned = page;
  for (std::int64_t y = 0; y < page.height; ++y) {
    for (std::int64_t x = 0; x < page.width; ++x) {
      // The pixel that lands here: a quarter clockwise back.
      const auto sx = static_cast<std::int64_t>(std::lround(cx - (y - cy)));
      const auto sy = static_cast<std::int64_t>(std::lround(cy + (x - cx)));
      turned.pixels[static_cast<std::size_t>(y * page.width + x)] = page.At(sx, sy);
    }
  }
  return turned;
}

void ExpectSame(const GreyPage& printed, const GreyPage& reference, const std::string& name) {
  ASSERT_EQ(printed.width, reference.width);
  const auto ink = std::count_if(printed.pixels.begin(), printed.pixels.end(), [](std::uint8_t p) { return p < 128; });
  EXPECT_GT(ink, DPI * DPI / 4) << name << ": the watermark is printed";
  const PageComparison result = ComparePages(printed, reference, DPI / 10, DPI / 38);
  EXPECT_LE(result.differingShare, 0.002) << name << ": pages in " << KeepPages(printed, reference, name);
  EXPECT_LE(std::abs(result.dx), 2) << name;
  EXPECT_LE(std::abs(result.dy), 2) << name;
}

const char* BLANK = R"({"items": []})";

TEST(WatermarkPrint, MatchesTheSameTextAtItsPlace) {
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{-40, 50}}) {
    const std::string name = "watermark_" + std::to_string(x) + "_" + std::to_string(y);
    const GreyPage printed = Sheet(Print(name, Script(name, BLANK), Watermark(0, x, y)), 0);
    const GreyPage reference = Sheet(Print(name + "_ref", Script(name + "_ref", ReferenceText(PaperCentre(x, y))), ""), 0);
    ExpectSame(printed, reference, name);
  }
}

TEST(WatermarkPrint, TurnsAboutItsCentre) {
  const PageGeometry g = DeviceGeometry(Model(), RESOLUTION);
  const Centre c = PaperCentre(10, -20);
  const GreyPage printed = Sheet(Print("turned", Script("turned", BLANK), Watermark(90, 10, -20)), 0);
  const GreyPage level = Sheet(Print("turned_ref", Script("turned_ref", ReferenceText(c)), ""), 0);
  const GreyPage reference =
      QuarterTurn(level, c.x * DPI / 72 - g.printableLeft, c.y * DPI / 72 - g.printableTop);
  ExpectSame(printed, reference, "turned");
}

// A white watermark shows only over a black box: under it, the box hides it.
TEST(WatermarkPrint, UnderOrOverThePageAndOnThePagesAskedFor) {
  const std::string box = R"({"items": [{"rect": [100, 300, 400, 200], "color": 0}]})";
  const std::filesystem::path script = Script("box", box + "," + box);
  const std::string plain = Print("plain", script, "");
  const std::string white = Watermark(0, 0, 0, 0);
  const std::string under = Print("under", script, white);
  const std::string over = Print("over", script, white + " --set overlayRop=0xCC0020");
  const std::string firstOnly = Print("first", script, white + " --set overlayRop=0xCC0020 --set ticketFlags2=1");
  const std::string fromSecond = Print("second", script, white + " --set overlayRop=0xCC0020 --set ticketFlags2=4");
  const auto same = [](const GreyPage& a, const GreyPage& b) { return a.pixels == b.pixels; };
  EXPECT_TRUE(same(Sheet(under, 0), Sheet(plain, 0)));
  EXPECT_FALSE(same(Sheet(over, 0), Sheet(plain, 0)));
  EXPECT_TRUE(same(Sheet(over, 1), Sheet(over, 0)));
  EXPECT_TRUE(same(Sheet(firstOnly, 0), Sheet(over, 0)));
  EXPECT_TRUE(same(Sheet(firstOnly, 1), Sheet(plain, 1)));
  EXPECT_TRUE(same(Sheet(fromSecond, 0), Sheet(plain, 0)));
  EXPECT_TRUE(same(Sheet(fromSecond, 1), Sheet(over, 1)));

  // Two collated copies with the watermark from the second copy: the first
  // set is plain, the second watermarked; uncollated copies all get it.
  const std::string copies = " --set dmCopies=2 --set dmCollate=1 --set processorCollates=1";
  const std::string laterCopies = Print("later", script, white + " --set overlayRop=0xCC0020 --set ticketFlags2=2" + copies);
  EXPECT_TRUE(same(Sheet(laterCopies, 0), Sheet(plain, 0)));
  EXPECT_TRUE(same(Sheet(laterCopies, 1), Sheet(plain, 1)));
  EXPECT_TRUE(same(Sheet(laterCopies, 2), Sheet(over, 0)));
  EXPECT_TRUE(same(Sheet(laterCopies, 3), Sheet(over, 1)));
  const std::string laterFirstPage =
      Print("later_first", script, white + " --set overlayRop=0xCC0020 --set ticketFlags2=3" + copies);
  EXPECT_TRUE(same(Sheet(laterFirstPage, 0), Sheet(plain, 0)));
  EXPECT_TRUE(same(Sheet(laterFirstPage, 2), Sheet(over, 0)));
  EXPECT_TRUE(same(Sheet(laterFirstPage, 3), Sheet(plain, 1)));
  const std::string uncollated = Print("uncollated", script,
                                       white + " --set overlayRop=0xCC0020 --set ticketFlags2=2 --set dmCopies=2 --set dmCollate=0");
  EXPECT_TRUE(same(Sheet(uncollated, 0), Sheet(over, 0)));
}

}  // namespace
