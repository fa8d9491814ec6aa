// Text printed with the printer's fonts: which route each kind of string
// takes through `pxdrv print`, seen in the bytes the printer receives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string ESC = "\x1B";
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string LIBERATION_BOLD = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";

struct RouteCase {
  const char* name;
  std::string item;     // one page-script item
  std::string flags;    // privFlags
  std::string present;  // bytes the stream holds; empty: none asked for
  std::string absent;   // bytes it must not hold
  std::string settings = "";  // further pxdrv options
  int times = 0;              // how often `present` stands in the stream; 0: at least once
};

// The default settings with printer fonts on (bit 7) or off.
const std::string FONTS_ON = "0x2080";
const std::string FONTS_OFF = "0x2000";

class TextRoute : public testing::TestWithParam<RouteCase> {};

TEST_P(TextRoute, TheStreamShowsTheRoute) {
  const RouteCase& c = GetParam();
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory() / c.name;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.json") << R"({"pages":[{"items":[{"rect":[50,150,400,80],"color":0},)" << c.item
                                       << "]}]}";
  const std::filesystem::path out = folder / "page.prn";
  const PxdrvRun run = RunPxdrv("print --quiet --set privFlags=" + c.flags + c.settings + " " +
                                ShellQuote((folder / "page.json").string()) + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string bytes = ReadFile(out);
  if (!c.present.empty()) {
    EXPECT_NE(bytes.find(c.present), std::string::npos) << c.name;
    int count = 0;
    for (size_t at = bytes.find(c.present); at != std::string::npos; at = bytes.find(c.present, at + 1)) ++count;
    if (c.times != 0) {
      EXPECT_EQ(count, c.times) << c.name;
    }
  }
  if (!c.absent.empty()) {
    EXPECT_EQ(bytes.find(c.absent), std::string::npos) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PrinterFonts, TextRoute,
    testing::Values(
        // A device font: selected with its height, the text in one piece.
        RouteCase{"resident", R"({"text":"Quarterly report","at":[72,100],"size":11.5,"printerFont":"Helsinki"})",
                  FONTS_ON, ESC + "(19U" + ESC + "(s1p11.50v0s0b16602T" + ESC + "*p450x683YQuarterly report", ""},
        // A fixed-pitch face takes its pitch.
        RouteCase{"pitch", R"({"text":"Listing","at":[72,100],"size":12,"printerFont":"Brougham"})", FONTS_ON,
                  ESC + "(s0p10.00h0s0b4099T", ""},
        // White text goes into the white-text stream, over the band's raster.
        RouteCase{"white", R"({"text":"Inverse","at":[72,200],"size":14,"printerFont":"Tennessee","color":"#ffffff"})",
                  FONTS_ON, ESC + "*v1o1T", ""},
        // Controls in the text never reach the printer as printer text.
        RouteCase{"hostile", R"({"text":"A\u001b&l0HB\fC\rD","at":[72,100],"size":12,"printerFont":"Helsinki"})",
                  FONTS_ON, "A&l0HBCD", ESC + "&l0H"},
        // A TrueType face the printer has a counterpart of, in its bold style.
        RouteCase{"substituted",
                  R"({"text":"Total","at":[72,100],"size":12,"fontFamily":"Arial","fontStyle":"Bold","font":")" +
                      LIBERATION_BOLD + R"("})",
                  FONTS_ON, ESC + "(s1p12.00v0s3b16602T" + ESC + "*p450x683YTotal", ""},
        // The same with a character the resident font does not hold.
        RouteCase{"fallback",
                  R"({"text":"Total €","at":[72,100],"size":12,"fontFamily":"Arial","fontStyle":"Bold","font":")" +
                      LIBERATION_BOLD + R"("})",
                  FONTS_ON, "", "Total"},
        // Glyphs whose origin lies outside the clip are not written at all.
        RouteCase{"clipped",
                  R"({"clipRect":[60,80,20,40],"items":[{"text":"qxzkqxzk","at":[72,100],"size":12,"printerFont":"Helsinki"}]})",
                  FONTS_ON, ESC + "*p450x683Yqx", "qxz"},
        // A string across two bands is written once, in the band of its origins.
        RouteCase{"banded", R"({"text":"Straddling","at":[72,278],"size":24,"printerFont":"Helsinki"})", FONTS_ON,
                  "Straddling", "", " --set bandDivisions=3", 1},
        // A TrueType face without a counterpart is drawn into the band.
        RouteCase{"graphics", R"({"text":"Notes","at":[72,100],"size":12,"font":")" + DEJAVU + R"("})", FONTS_ON, "",
                  ESC + "(19U"},
        // Without printer fonts, no printer text at all.
        RouteCase{"off", R"({"text":"Notes","at":[72,100],"size":12,"font":")" + LIBERATION_BOLD + R"("})", FONTS_OFF,
                  "", ESC + "(19U"}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// Printing a printer font the device does not offer is a clear error.
TEST(TextRoute, APrinterFontThatIsNotOfferedFailsTheJob) {
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory() / "missing";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.json") << R"({"pages":[{"items":[{"text":"x","at":[72,100],"printerFont":"Helsinki"}]}]})";
  const PxdrvRun run = RunPxdrv("print --quiet --set privFlags=" + FONTS_OFF + " " + ShellQuote((folder / "page.json").string()) +
                                " -o " + ShellQuote((folder / "page.prn").string()));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("no font \"Helsinki\""), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "page.prn"));
}

}  // namespace
