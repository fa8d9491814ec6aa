// Bold and italic the font file's face has not got: the engine emboldens and
// leans FreeType's outlines, and draws them the same way through the glyph
// cache, from the outlines and as the glyph bits a driver asks for.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/draw_support.h"

namespace {

const std::string FONTS = "/usr/share/fonts/truetype/dejavu/";
constexpr int EM = 100;  // pixels
constexpr LONG ORIGIN_X = 40, ORIGIN_Y = 130;
const HGLYPH A = 36;  // in the DejaVu Sans faces

std::vector<BYTE> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The glyph as FreeType draws it at EM pixels an em with the outline
// emboldened by a 24th of the em and leant by a fifth: the pixels covered at
// least half, relative to the origin.
struct Reference {
  std::vector<bool> inked;
  LONG left = 0, top = 0, width = 0, height = 0;
  bool At(LONG x, LONG y) const {
    x -= left;
    y -= top;
    return x >= 0 && y >= 0 && x < width && y < height && inked[static_cast<size_t>(y * width + x)];
  }
};

Reference FreeTypeGlyph(const std::vector<BYTE>& file, FLONG simulations) {
  Reference ref;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face), 0);
  FT_Set_Char_Size(face, EM * 64, EM * 64, 72, 72);
  EXPECT_EQ(FT_Load_Glyph(face, A, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  FT_Outline& outline = face->glyph->outline;
  if (simulations & FO_SIM_BOLD) FT_Outline_Embolden(&outline, EM * 64 / 24);
  if (simulations & FO_SIM_ITALIC) {
    FT_Matrix shear = {0x10000, 0x3333, 0, 0x10000};
    FT_Outline_Transform(&outline, &shear);
  }
  EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  ref.left = face->glyph->bitmap_left;
  ref.top = -face->glyph->bitmap_top;
  ref.width = static_cast<LONG>(bitmap.width);
  ref.height = static_cast<LONG>(bitmap.rows);
  for (LONG y = 0; y < ref.height; ++y) {
    for (LONG x = 0; x < ref.width; ++x) ref.inked.push_back(bitmap.buffer[y * bitmap.pitch + x] >= 128);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ref;
}

struct SimulationCase {
  const char* file;
  const char16_t* style;
  FLONG simulations;  // what the engine makes of the style with this face
};

class TextSimulation : public testing::TestWithParam<SimulationCase> {
 protected:
  Palette rgb = RgbPalette(), mono = MonoPalette();
  Xlate toDevice = MakeXlate(rgb.get(), mono.get());
  Brush black{PxCreateBrushObj(0x000000, toDevice.get())};
};

TEST_P(TextSimulation, DrawsFreeTypesEmboldenedAndLeantOutline) {
  const SimulationCase& c = GetParam();
  const std::vector<BYTE> file = Read(FONTS + c.file);
  ASSERT_FALSE(file.empty()) << c.file << " is installed with the test fonts";
  const FD_XFORM em = {EM, 0, 0, -EM};
  FONTOBJ* plain = PxCreateFontObj(file.data(), static_cast<ULONG>(file.size()), 0, &em);
  FONTOBJ* fo = PxCreateFontObj(file.data(), static_cast<ULONG>(file.size()), 0, &em);
  ASSERT_NE(fo, nullptr);
  ASSERT_TRUE(PxSetFontNames(fo, u"DejaVu Sans", c.style));
  EXPECT_EQ(fo->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC), c.simulations);
  const Reference ref = FreeTypeGlyph(file, c.simulations);

  // Through a glyph cache the plain face shares: the simulated glyphs are
  // cached apart from the plain ones.
  HANDLE cache = PxCreateGlyphCache(0);
  PxUseGlyphCache(plain, cache);
  const POINTFIX origin = {ORIGIN_X * 16, ORIGIN_Y * 16};
  STROBJ* plainString = PxCreateStrObj(plain, &A, &origin, 1, nullptr);
  DrawTarget scratch({200, 200}, BMF_1BPP, 0xFF);
  ASSERT_TRUE(EngTextOut(scratch.so(), plainString, plain, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, R2_COPYPEN));
  PxDeleteStrObj(plainString);
  STROBJ* string = PxCreateStrObj(fo, &A, &origin, 1, nullptr);
  for (bool cached : {true, false}) {
    PxUseGlyphCache(fo, cached ? cache : nullptr);
    DrawTarget target({200, 200}, BMF_1BPP, 0xFF);
    ASSERT_TRUE(EngTextOut(target.so(), string, fo, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, R2_COPYPEN));
    LONG inked = 0, differing = 0;
    for (LONG y = 0; y < 200; ++y) {
      for (LONG x = 0; x < 200; ++x) {
        const bool set = target.At(x, y) == 0;
        inked += set;
        differing += set != ref.At(x - ORIGIN_X, y - ORIGIN_Y);
        if (set) {
          EXPECT_TRUE(x >= string->rclBkGround.left && x < string->rclBkGround.right && y >= string->rclBkGround.top &&
                      y < string->rclBkGround.bottom)
              << "ink outside the string's reach at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(inked, 1000);
    // The outline route samples pixel centres, the mask half coverage: edges may differ by a pixel here and there.
    EXPECT_LE(differing, cached ? inked / 200 : inked / 40) << (cached ? "cached" : "from outlines");
  }
  PxDeleteStrObj(string);

  // The bits a driver gets are the same glyph, and the advance grows by the emboldening.
  HGLYPH asked = A;
  PVOID answer = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(plain, FO_GLYPHBITS, 1, &asked, &answer), 1u);
  const FIX plainAdvance = static_cast<const GLYPHDATA*>(answer)->fxD;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &asked, &answer), 1u);
  const GLYPHDATA& data = *static_cast<const GLYPHDATA*>(answer);
  const double growth = (c.simulations & FO_SIM_BOLD) ? EM / 24.0 : 0;
  EXPECT_NEAR(data.fxD / 16.0, plainAdvance / 16.0 + growth, 0.1);
  const GLYPHBITS& bits = *data.gdf.pgb;
  const LONG rowBytes = (bits.sizlBitmap.cx + 7) / 8;
  LONG inked = 0, differing = 0;
  for (LONG y = 0; y < bits.sizlBitmap.cy; ++y) {
    for (LONG x = 0; x < bits.sizlBitmap.cx; ++x) {
      const bool set = (bits.aj[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
      inked += set;
      differing += set != ref.At(bits.ptlOrigin.x + x, bits.ptlOrigin.y + y);
    }
  }
  EXPECT_GT(inked, 1000);
  EXPECT_LE(differing, inked / 200);
  PxDeleteFontObj(fo);
  PxDeleteFontObj(plain);
  PxDeleteGlyphCache(cache);
}

const SimulationCase CASES[] = {
    {"DejaVuSans.ttf", u"", 0},
    {"DejaVuSans.ttf", u"Bold", FO_SIM_BOLD},
    {"DejaVuSans.ttf", u"Italic", FO_SIM_ITALIC},
    {"DejaVuSans.ttf", u"Bold Italic", FO_SIM_BOLD | FO_SIM_ITALIC},
    {"DejaVuSans-Bold.ttf", u"Bold Italic", FO_SIM_ITALIC},  // the face is bold already
    {"DejaVuSans-Oblique.ttf", u"Heavy Oblique", FO_SIM_BOLD},
    {"DejaVuSans-BoldOblique.ttf", u"Bold Italic", 0},
};

INSTANTIATE_TEST_SUITE_P(Styles, TextSimulation, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<SimulationCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
