// End to end with printer fonts: an office program's page of TrueType text
// (tests/fixtures/text/make_office_text.py) printed with the resident fonts
// that stand in for Arial, Times New Roman and Courier New, and drawn back by
// the stream reader (and by a PCL interpreter when one is installed): every
// word lies where MuPDF draws it. The faces differ from the document's, so
// the words' ink boxes are compared, not their glyphs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "endtoend/device_geometry.h"
#include "endtoend/page_images.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

const std::string PRINTER_FONTS = " --set privFlags=0x2080";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path Document() { return SourcePath("tests/fixtures/text/office_text.pdf"); }

std::filesystem::path Print(const std::string& settings, const std::string& name) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / name;
  const PxdrvRun run = RunPxdrv("print --quiet" + settings + " " + ShellQuote(Document().string()) + " -o " +
                                ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.exitCode == 0 ? out : std::filesystem::path();
}

struct InkBox {
  std::int64_t left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

// The ink within the area: dark pixels, or for white text light ones.
InkBox InkIn(const GreyPage& page, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
             bool white) {
  InkBox box{right, bottom, left - 1, top - 1};
  for (std::int64_t y = top; y < bottom; ++y) {
    for (std::int64_t x = left; x < right; ++x) {
      const bool ink = white ? page.At(x, y) > 128 : page.At(x, y) < 128;
      if (!ink) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

// Keeps the area of both pages as PNG files, for looking at a failure.
void KeepArea(const GreyPage& printed, const GreyPage& reference, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pxdrv-endtoend";
  std::filesystem::create_directories(folder);
  for (const auto& [page, suffix] : {std::pair{&printed, "printed"}, std::pair{&reference, "reference"}}) {
    GreyPage area{right - left, bottom - top, {}};
    for (std::int64_t y = top; y < bottom; ++y) {
      for (std::int64_t x = left; x < right; ++x) area.pixels.push_back(page->At(x, y));
    }
    WritePng(area, folder / ("office-" + name + "-" + suffix + ".png"));
  }
}

// Every word of the fixture's list has its ink where the reference has it.
void ExpectWordsLikeReference(const GreyPage& printed, const PageGeometry& geometry, const std::string& what) {
  const GreyPage reference = RenderPdfPage(Document(), 1, geometry);
  ASSERT_EQ(reference.width, geometry.printableWidth);
  const nlohmann::json words = nlohmann::json::parse(ReadFile(SourcePath("tests/fixtures/text/office_text_words.json")));
  const double dots = geometry.dpiX / 72.0;
  // The stand-in faces are the document's own designs' metric twins; a
  // word's edges may move by 1/50 inch.
  const std::int64_t tolerance = geometry.dpiX / 50;
  for (const auto& word : words) {
    const auto& b = word["box"];
    const bool white = word["white"].get<bool>();
    const auto px = [&](double points, std::int64_t offset) { return static_cast<std::int64_t>(points * dots) - offset; };
    // The word's area, widened by less than a space across and by two points up and down.
    const std::int64_t left = px(b[0].get<double>() - 1.5, geometry.printableLeft);
    const std::int64_t top = px(b[1].get<double>() - 2, geometry.printableTop);
    const std::int64_t right = px(b[2].get<double>() + 1.5, geometry.printableLeft);
    const std::int64_t bottom = px(b[3].get<double>() + 2, geometry.printableTop);
    const InkBox expected = InkIn(reference, left, top, right, bottom, white);
    const InkBox got = InkIn(printed, left, top, right, bottom, white);
    const std::string name = what + ": \"" + word["text"].get<std::string>() + "\"";
    ASSERT_FALSE(expected.Empty()) << name << " has no ink in MuPDF's rendering";
    ASSERT_FALSE(got.Empty()) << name << " is missing";
    if (std::abs(got.left - expected.left) > tolerance || std::abs(got.right - expected.right) > tolerance) {
      KeepArea(printed, reference, left, top, right, bottom, word["text"].get<std::string>());
    }
    EXPECT_NEAR(got.left, expected.left, tolerance) << name;
    EXPECT_NEAR(got.right, expected.right, tolerance) << name;
    EXPECT_NEAR(got.top, expected.top, tolerance) << name;
    EXPECT_NEAR(got.bottom, expected.bottom, tolerance) << name;
  }
}

TEST(PrintOfficeText, TheResidentFontsPrintTheLatinTextAndTheRestIsGraphics) {
  const std::filesystem::path out = Print(PRINTER_FONTS, "office.prn");
  ASSERT_FALSE(out.empty());
  const std::string stream = ReadFile(out);
  // Arial, Times New Roman (upright and italic) and Courier New at 10 points.
  for (const char* selection : {"(s1p12.00v0s0b16602T", "(s1p12.00v0s0b16901T", "(s1p12.00v1s0b16901T",
                                       "(s0p12.00h0s0b4099T"}) {
    EXPECT_NE(stream.find(std::string("\x1B") + selection), std::string::npos) << selection;
  }
  EXPECT_NE(stream.find("Revenue grew in every region this quarter."), std::string::npos);
  // The white heading goes over the band's raster.
  const size_t white = stream.find("\x1B*v1o1T");
  ASSERT_NE(white, std::string::npos);
  EXPECT_NE(stream.find("Quarterly Report", white), std::string::npos);
  // A line with a euro sign and Greek letters is drawn, not printed as text.
  EXPECT_EQ(stream.find("Price"), std::string::npos);
}

TEST(PrintOfficeText, StreamReaderPutsEveryWordWhereMuPdfDoes) {
  const std::filesystem::path out = Print(PRINTER_FONTS, "office-reader.prn");
  ASSERT_FALSE(out.empty());
  const PageGeometry geometry = DeviceGeometry(SourcePath("models/BITTERN.PPD").string(), PRINTER_FONTS);
  ASSERT_GT(geometry.printableWidth, 0);
  std::string error;
  const GreyPage printed = DrawFirstSheet(ReadFile(out), geometry, error);
  ASSERT_EQ(error, "");
  ExpectWordsLikeReference(printed, geometry, "stream reader");
}

TEST(PrintOfficeText, PclInterpreterPutsEveryWordWhereMuPdfDoes) {
  if (std::system("command -v gpcl6 >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpcl6 is not on PATH: no PCL interpreter to compare with";
  const std::filesystem::path out = Print(PRINTER_FONTS, "office-gpcl6.prn");
  ASSERT_FALSE(out.empty());
  const PageGeometry geometry = DeviceGeometry(SourcePath("models/BITTERN.PPD").string(), PRINTER_FONTS);
  std::string error;
  const GreyPage printed = RenderWithPclInterpreter(out, geometry, error);
  ASSERT_EQ(error, "");
  ExpectWordsLikeReference(printed, geometry, "gpcl6");
}

}  // namespace
