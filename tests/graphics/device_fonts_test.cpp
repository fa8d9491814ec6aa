// The resident fonts as device fonts: what the font queries answer through a
// real device, the face substitution table, and the generated font resources
// being current.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job_fixture.h"
#include "pxgrdrv/font_resource.h"
#include "pxwin/engine_draw.h"
#include "support/state.h"
#include "support/test_model.h"
#include "text/substitution.h"
#include "text/text_output.h"

namespace {

class DeviceFontTest : public JobTest {
 protected:
  // A device of the default model at `dpi` with printer fonts on.
  void OpenWithFonts(short dpi) {
    printer_ = std::make_unique<TestPrinter>(SourcePath("models/BITTERN.PPD"));
    SettingsRecord settings = ModelDefaults(SourcePath("models/BITTERN.PPD"), printer_->Name().c_str());
    settings.priv.privFlags |= PRIV_FLAG_PRINTER_FONTS;
    settings.dm.dmPrintQuality = dpi;
    settings.dm.dmFields |= DM_PRINTQUALITY;
    device_ = std::make_unique<EnabledDevice>(*driver_, printer_->Handle(), printer_->Name().c_str(), &settings.dm);
  }
  // Device font n by its face name, 0 when none.
  ULONG FaceNamed(const std::u16string& name) {
    for (ULONG n = 1; n <= Record().deviceFontCount; ++n) {
      ULONG_PTR id = 1;
      IFIMETRICS* ifi = Query()(device_->Handle(), 0, n, &id);
      if (ifi == nullptr) return 0;
      EXPECT_EQ(id, 0u);
      if (FaceOf(ifi) == name) return n;
    }
    return 0;
  }
  static std::u16string FaceOf(const IFIMETRICS* ifi) {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  }
  PFN_DrvQueryFont Query() const { return driver_->Entry<PFN_DrvQueryFont>(INDEX_DrvQueryFont); }
};

TEST_F(DeviceFontTest, EveryResidentFontIsOfferedWithItsFaceName) {
  OpenWithFonts(600);
  ASSERT_EQ(Record().deviceFontCount, 80u);
  for (const char16_t* face : {u"Helsinki", u"Helsinki Bold", u"Tennessee Italic", u"Brougham10", u"CV Symbol",
                               u"W Dingbats", u"LetterGoth16.6 Bold Italic", u"Alaska Extrabold"}) {
    EXPECT_NE(FaceNamed(face), 0u) << std::string(face, face + std::char_traits<char16_t>::length(face));
  }
  SetLastError(0);
  EXPECT_EQ(Query()(device_->Handle(), 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Query()(device_->Handle(), 0, 81, nullptr), nullptr);
}

TEST_F(DeviceFontTest, AFixedSizeFaceIsRescaledToTheDeviceOnce) {
  OpenWithFonts(600);
  const ULONG face = FaceNamed(u"Brougham10");
  ASSERT_NE(face, 0u);
  // Asked again: the metrics stay as the first answer made them.
  for (int pass = 0; pass < 2; ++pass) {
    const IFIMETRICS* ifi = Query()(device_->Handle(), 0, face, nullptr);
    EXPECT_EQ(ifi->ptlAspect.x, 600);
    EXPECT_EQ(ifi->ptlAspect.y, 600);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 100);    // 12 points
    EXPECT_EQ(ifi->fwdAveCharWidth, 60);   // 10 characters an inch
    EXPECT_EQ(ifi->flInfo, FONT_INFO_FIXED_SIZE);
  }
  // A scalable face keeps its design units.
  const IFIMETRICS* arial = Query()(device_->Handle(), 0, FaceNamed(u"Helsinki"), nullptr);
  EXPECT_EQ(arial->ptlAspect.x, 300);
  EXPECT_EQ(arial->flInfo, FONT_INFO_SCALABLE);
}

TEST_F(DeviceFontTest, AdvanceWidthsAndExtentsFollowTheTransform) {
  OpenWithFonts(600);
  const ULONG face = FaceNamed(u"Brougham10");
  const IFIMETRICS* ifi = Query()(device_->Handle(), 0, face, nullptr);
  // One notional unit (a pixel) to one pixel, y down.
  const FD_XFORM unit = {1, 0, 0, -1};
  FONTOBJ* font = PxCreateDeviceFontObj(face, ifi, &unit);
  ASSERT_NE(font, nullptr);
  HGLYPH glyphs[] = {'A', ' ', 0x2E};
  USHORT widths[3] = {};
  auto advance = driver_->Entry<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  ASSERT_TRUE(advance(device_->Handle(), font, QAW_GETWIDTHS, glyphs, widths, 3));
  for (USHORT w : widths) EXPECT_EQ(w, 60 * 16);  // 28.4
  EXPECT_TRUE(advance(device_->Handle(), font, QAW_GETWIDTHS, nullptr, nullptr, 0));
  EXPECT_FALSE(advance(device_->Handle(), font, 7, glyphs, widths, 3));

  auto data = driver_->Entry<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
  FD_DEVICEMETRICS metrics{};
  EXPECT_EQ(data(device_->Handle(), font, QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics), 124);
  EXPECT_EQ(metrics.lD, 60 * 16);  // fixed pitch, 28.4
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);
  EXPECT_FLOAT_EQ(metrics.pteBase.x, 1);
  GLYPHDATA glyph{};
  EXPECT_EQ(data(device_->Handle(), font, QFD_GLYPHANDBITMAP, 'A', &glyph, nullptr, 0), 0);
  EXPECT_EQ(glyph.fxD, 60 * 16);
  EXPECT_EQ(glyph.hg, HGLYPH{'A'});
  // A handle beyond the glyph set is refused, not read past the widths.
  EXPECT_EQ(data(device_->Handle(), font, QFD_GLYPHANDBITMAP, 4000, &glyph, nullptr, 0), FD_ERROR);
  EXPECT_EQ(data(device_->Handle(), font, 9, 0, nullptr, nullptr, 0), FD_ERROR);
  PxDeleteFontObj(font);
}

TEST_F(DeviceFontTest, AdvancesOfSpecialCodes) {
  OpenWithFonts(600);
  Record().quarterPointSize = 1200;  // an em of 100 dots
  TextRun arial{};
  arial.face = FaceNamed(u"Helsinki");
  TextRun courier{};
  courier.face = FaceNamed(u"Brougham");
  const struct {
    const TextRun* run;
    BYTE code;
    LONG hundredths;  // of a dot
  } cases[] = {
      {&arial, 'W', (1933 * 10000 + 1024) / 2048},
      {&arial, 147, (4554 * 10000 + 4391) / 8782},  // the typographic quotes and dashes
      {&arial, 149, (4391 * 10000 + 4391) / 8782},
      {&arial, 151, (7806 * 10000 + 4391) / 8782},
      {&arial, 160, (569 * 10000 + 1024) / 2048},   // the no-break space as wide as a space
      {&arial, 31, (717 * 10000 + 1024) / 2048},    // below the first code: the default character (a bullet)
      {&courier, 147, 6000},                        // a fixed-pitch face keeps its own
      {&courier, 'i', 6000},
  };
  for (const auto& c : cases) EXPECT_EQ(AdvanceOf(&Record(), *c.run, c.code), c.hundredths) << int{c.code};
}

TEST_F(DeviceFontTest, WithoutPrinterFontsNoFontIsOffered) {
  Open("models/BITTERN.PPD");
  EXPECT_EQ(Record().deviceFontCount, 0u);
  EXPECT_EQ(Query()(device_->Handle(), 0, 1, nullptr), nullptr);
}

TEST(FaceSubstitution, FaceNamesMapToResidentFonts) {
  const struct {
    const char* face;
    const char* printerFont;  // none: not substituted
  } cases[] = {
      {"courier new bold", "Brougham-Bold"},
      {"COURIER NEW", "Brougham"},
      {"CV Symbol", "Symbol"},
      {"Wingdings", "Wingdings"},
      {"W Dingbats", "Wingdings"},
      {"Arial Bold Italic", "Arial-BoldItalic"},
      {"Times New Roman Italic", "Times-New-Roman-Italic"},
      {"CG Times", "PC-Tennessee"},
      {"Arial Black", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* found = SubstitutePrinterFont(c.face);
    if (c.printerFont == nullptr) {
      EXPECT_EQ(found, nullptr) << c.face;
    } else {
      EXPECT_STREQ(found, c.printerFont) << c.face;
    }
  }
}

// The checked-in resources are what the generator makes of the faces
// installed here.
TEST(FontResources, TheGeneratedResourcesAreCurrent) {
  const std::filesystem::path generated = std::filesystem::temp_directory_path() / "pxdrv_font_resources.cpp";
  const std::string command = std::string(PXFONTGEN_BIN) + " " + generated.string();
  if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation")) GTEST_SKIP() << "the public faces are not installed";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(read(generated), read(SourcePath("graphics/text/font_resources_data.cpp")))
      << "run `cmake --build build --target fontgen`";
  std::filesystem::remove(generated);
}

}  // namespace
