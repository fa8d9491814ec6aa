// FONTOBJ, STROBJ and EngTextOut: fonts from font file bytes through
// FreeType, strings of glyphs at exact positions, and the engine drawing
// them into the surface: from the document's glyph cache where the font has
// one, from their outlines otherwise.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/brush.h"
#include "engine/clip.h"
#include "engine/draw_target.h"
#include "engine/glyph_blit.h"
#include "engine/glyph_cache.h"
#include "engine/raster.h"
#include "engine/xform.h"
#include "pxwin/engine_draw.h"

namespace {

constexpr FLONG SIMULATIONS = FO_SIM_BOLD | FO_SIM_ITALIC;
// A simulated bold glyph's outline grows by a 24th of the em across and
// down, half of that on each side of every stroke, and its advance by the
// same: the weight FreeType's own emboldening gives, which brings a regular
// face's stems close to those of its bold face.
constexpr double BOLD_SHARE_OF_EM = 1.0 / 24;
// A simulated italic glyph leans right by a fifth of its height (about 11.3
// degrees), the slant of common oblique faces.
constexpr double ITALIC_SHEAR = 0.2;

// A glyph's outline in font units times 64, as FreeType gives it with one
// pixel per font unit.
struct GlyphShape {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  // The index of each contour's last point, inclusive: ends {3, 7} mean points 0 to 3 and 4 to 7.
  std::vector<short> ends;
  bool evenOdd = false;
};

struct FontObject : FONTOBJ {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::shared_ptr<std::vector<BYTE>> file;
  FD_XFORM em{};
  XformObject design{};
  double unitsPerEm = 1000;
  // Its glyphs as the simulations in flFontType draw them.
  std::map<HGLYPH, std::unique_ptr<GlyphShape>> glyphs;
  // The font's box transformed, relative to a glyph's origin, in pixels.
  FigurePoint reachLow{};
  FigurePoint reachHigh{};
  GlyphCache* cache = nullptr;  // the document's, when it has one
  std::uint32_t cacheFace = 0;
  // The names the document gives the font; empty: the file's own.
  std::u16string family;
  std::u16string style;
  // FONTOBJ_pifi's record with its names; a device font's from its driver.
  std::vector<BYTE> metrics;
  // FONTOBJ_cGetGlyphs's answer: the glyph's data and its bits.
  GLYPHDATA glyphData{};
  std::vector<BYTE> glyphBits;

  // The face goes first: FT_Done_FreeType also destroys the library's faces, and `face` would then
  // dangle. Either may be null when PxCreateFontObj gave up halfway.
  ~FontObject() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

struct StringObject : STROBJ {
  DWORD codePage = 0;
  std::vector<GLYPHPOS> positions;
  std::vector<POINTFIX> exact;
  std::u16string text;
  // What every glyph can reach with the font the string was made for.
  RECTL reach;
  const FONTOBJ* reachFont;
};

// A plain downcast without a check: the pointer must come from PxCreateFontObj, as StringOf's must
// come from PxCreateStrObj.
FontObject* FontOf(FONTOBJ* pfo) { return static_cast<FontObject*>(pfo); }
StringObject* StringOf(STROBJ* pstro) { return static_cast<StringObject*>(pstro); }

// How far a simulated bold glyph grows, in font units; 0 without the simulation.
double BoldGrowth(const FontObject& font) {
  return (font.flFontType & FO_SIM_BOLD) ? font.unitsPerEm * BOLD_SHARE_OF_EM : 0;
}

// Applies the font's simulations to an outline in font units times 64, y up:
// emboldened first, then leant.
void Simulate(const FontObject& font, FT_Outline& outline) {
  if (font.flFontType & FO_SIM_BOLD) FT_Outline_Embolden(&outline, std::lround(BoldGrowth(font) * 64));
  if (font.flFontType & FO_SIM_ITALIC) {
    FT_Matrix shear = {0x10000, std::lround(ITALIC_SHEAR * 0x10000), 0, 0x10000};
    FT_Outline_Transform(&outline, &shear);
  }
}

// The glyph's shape, loaded once; none when the font has no such glyph.
const GlyphShape* ShapeOf(FontObject& font, HGLYPH glyph) {
  auto found = font.glyphs.find(glyph);
  if (found != font.glyphs.end()) return found->second.get();
  auto shape = std::make_unique<GlyphShape>();
  if (FT_Load_Glyph(font.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    shape.reset();
  } else {
    FT_Outline& outline = font.face->glyph->outline;
    Simulate(font, outline);
    shape->points.assign(outline.points, outline.points + outline.n_points);
    shape->tags.assign(outline.tags, outline.tags + outline.n_points);
    shape->ends.assign(outline.contours, outline.contours + outline.n_contours);
    shape->evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
  }
  const GlyphShape* result = shape.get();
  font.glyphs.emplace(glyph, std::move(shape));
  return result;
}

// Where a point of em space lands relative to the glyph's origin, in pixels.
FigurePoint Place(const FD_XFORM& m, double x, double y) {
  // There is no flip of y here; the matrix has to bring it. With eXX = 20, eYY = -20 and the rest
  // 0, the point (0.5, 0.7) lands at (10, -14), above the origin in a surface whose rows run
  // downwards.
  return {x * m.eXX + y * m.eYX, x * m.eXY + y * m.eYY};
}

// Where the corners of the font's box (in font units) land relative to a
// glyph's origin, grown and leant as its simulations draw the glyphs.
void FindReach(FontObject& font, double xMin, double yMin, double xMax, double yMax) {
  const double u = font.unitsPerEm;
  const double grow = BoldGrowth(font) / 2;
  const double shear = (font.flFontType & FO_SIM_ITALIC) ? ITALIC_SHEAR : 0;
  font.reachLow = {1e18, 1e18};
  font.reachHigh = {-1e18, -1e18};
  for (double x : {xMin - grow, xMax + grow}) {
    for (double y : {yMin - grow, yMax + grow}) {
      const FigurePoint p = Place(font.em, (x + shear * y) / u, y / u);
      font.reachLow = {std::min(font.reachLow.x, p.x), std::min(font.reachLow.y, p.y)};
      font.reachHigh = {std::max(font.reachHigh.x, p.x), std::max(font.reachHigh.y, p.y)};
    }
  }
}

// The device pixels a glyph at `origin` can reach: the font's box transformed.
RECTL GlyphReach(const FontObject& font, const POINTFIX& origin) {
  const double ox = origin.x / 16.0;
  const double oy = origin.y / 16.0;
  const double left = ox + font.reachLow.x, right = ox + font.reachHigh.x;
  const double top = oy + font.reachLow.y, bottom = oy + font.reachHigh.y;
  auto clampPx = [](double v) { return static_cast<LONG>(std::clamp(v, -1e9, 1e9)); };
  return {clampPx(std::floor(left)) - 1, clampPx(std::floor(top)) - 1, clampPx(std::ceil(right)) + 1,
          clampPx(std::ceil(bottom)) + 1};
}

// Edges are half-open, so rectangles that only touch do not meet.
bool Meets(const RECTL& a, const RECTL& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Calls add(x, y, tag) with each point of the glyph's outline at (x, y)
// pixels, in 26.6 device units, and end() after each contour.
template <class Add, class End>
void PlaceGlyph(const FontObject& font, const GlyphShape& shape, double x, double y, Add add, End end) {
  const double scale = 1.0 / (64 * font.unitsPerEm);
  size_t start = 0;
  for (short last : shape.ends) {
    for (size_t i = start; i <= size_t(last) && i < shape.points.size(); ++i) {
      const FigurePoint p = Place(font.em, shape.points[i].x * scale, shape.points[i].y * scale);
      add(std::lround((x + p.x) * 64), std::lround((y + p.y) * 64), shape.tags[i]);
    }
    end();
    start = size_t(last) + 1;
  }
}

// Adds the glyph's outline at `origin` to `outline`, in device pixels.
void AddGlyph(const FontObject& font, const GlyphShape& shape, const POINTFIX& origin, Outline& outline) {
  PlaceGlyph(
      font, shape, origin.x / 16.0, origin.y / 16.0, [&](long x, long y, char tag) { outline.AddPoint(x, y, tag); },
      [&] { outline.EndContour(); });
}

// The glyph's mask at an origin `phaseX`, `phaseY` sixteenths of a pixel into
// its pixel, drawn from the outline.
GlyphMask MaskOf(FontObject& font, HGLYPH glyph, int phaseX, int phaseY, ULONG depth) {
  GlyphMask mask;
  mask.depth = depth;
  const GlyphShape* shape = ShapeOf(font, glyph);
  if (shape == nullptr || shape->points.empty()) return mask;
  std::vector<FT_Vector> points;
  std::vector<short> ends;
  points.reserve(shape->points.size());
  PlaceGlyph(
      font, *shape, phaseX / 16.0, phaseY / 16.0,
      [&](long x, long y, char) { points.push_back({x, y}); },
      [&] { ends.push_back(static_cast<short>(points.size() - 1)); });
  std::vector<char> tags(shape->tags.begin(), shape->tags.begin() + static_cast<std::ptrdiff_t>(points.size()));
  FT_Outline outline{};
  outline.n_points = static_cast<short>(points.size());
  outline.n_contours = static_cast<short>(ends.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  outline.flags = shape->evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
  // A glyph FreeType refuses here goes the outline route, which cuts it first.
  if (!DrawGlyphMask(font.library, outline, depth, mask)) {
    mask = GlyphMask{};
    mask.tooLarge = true;
  }
  return mask;
}

// Where the cache puts a glyph drawn at `origin` (28.4): rounded to its steps.
POINTFIX CachedOrigin(const POINTFIX& origin) {
  auto round = [](FIX v, std::int64_t step) {
    const std::int64_t nearest = (std::int64_t{v} + step / 2) & -step;
    return static_cast<FIX>(std::min<std::int64_t>(nearest, std::numeric_limits<FIX>::max() & -step));
  };
  return {round(origin.x, GLYPH_STEP_X), round(origin.y, GLYPH_STEP_Y)};
}

// The glyph's mask at the rounded origin `at` from the document's cache,
// drawn and kept the first time, or drawn into `unkept` when the cache's
// limit cannot take it, so that a page looks the same whatever the cache
// holds; none for a glyph drawn from its outline.
const GlyphMask* CachedMask(FontObject& font, HGLYPH glyph, const POINTFIX& at, ULONG depth, GlyphMask& unkept) {
  const GlyphKey key = {font.cacheFace,
                        {font.em.eXX, font.em.eXY, font.em.eYX, font.em.eYY},
                        glyph,
                        static_cast<std::uint8_t>(at.x & 15),
                        static_cast<std::uint8_t>(at.y & 15),
                        static_cast<std::uint8_t>(depth)};
  const GlyphMask* mask = font.cache->Find(key);
  if (mask == nullptr) {
    unkept = MaskOf(font, glyph, key.phaseX, key.phaseY, depth);
    mask = font.cache->Keep(key, std::move(unkept));
    if (mask == nullptr) mask = &unkept;
  }
  return mask->tooLarge ? nullptr : mask;
}

// Fills rectangles of `area` with the painter.
void FillRect(const Region& area, const RECTL& rect, const Painter& painter) {
  const Region inside = area.Intersect(rect);
  for (const RegionBand& band : inside.Bands()) {
    for (LONG y = band.top; y < band.bottom; ++y) {
      for (const Span& span : band.spans) painter.Paint(y, span.left, span.right);
    }
  }
}


// FNV-1a, 32 bits.
std::uint32_t Hash(std::uint32_t hash, const void* bytes, size_t size) {
  const auto* p = static_cast<const BYTE*>(bytes);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 16777619u;
  return hash;
}

// The font's numbers, from what makes it what it is, so that the same font
// has the same numbers on every page; never 0.
void Identify(FontObject& font) {
  std::uint32_t face = 2166136261u;
  if (font.file != nullptr) face = Hash(face, font.file->data(), font.file->size());
  if (!font.metrics.empty()) face = Hash(face, font.metrics.data(), font.metrics.size());
  face = Hash(face, &font.iFace, sizeof font.iFace);
  std::uint32_t unique = Hash(face, font.family.data(), font.family.size() * sizeof(char16_t));
  unique = Hash(unique, font.style.data(), font.style.size() * sizeof(char16_t));
  unique = Hash(unique, &font.em, sizeof font.em);
  const FLONG simulations = font.flFontType & SIMULATIONS;
  unique = Hash(unique, &simulations, sizeof simulations);
  font.iTTUniq = face != 0 ? face : 1;
  font.iUniq = unique != 0 ? unique : 1;
}

std::u16string Widen(const char* text) {
  std::u16string wide;
  for (; text != nullptr && *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

bool RegularStyle(const std::u16string& style) {
  return style.empty() || style == u"Regular" || style == u"Normal" || style == u"Roman" || style == u"Book" ||
         style == u"Medium";
}

// The height of the capital H, for fonts whose metrics do not say it.
long CapHeightOf(FT_Face face) {
  const FT_UInt h = FT_Get_Char_Index(face, 'H');
  if (h != 0 && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    if (box.yMax > 0) return box.yMax;
  }
  return face->ascender * 7 / 10;
}

// The TrueType font's metrics record, with its names after it.
void MeasureFont(FontObject& font) {
  const FT_Face face = font.face;
  const std::u16string family = !font.family.empty() ? font.family : Widen(face->family_name);
  const std::u16string style = !font.style.empty() || !font.family.empty() ? font.style : Widen(face->style_name);
  const std::u16string faceName = RegularStyle(style) ? family : family + u" " + style;
  IFIMETRICS ifi{};
  std::vector<BYTE> names;
  auto add = [&](const std::u16string& text) {
    const PTRDIFF at = static_cast<PTRDIFF>(sizeof(IFIMETRICS) + names.size());
    for (char16_t c : text) names.insert(names.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    names.insert(names.end(), {0, 0});
    return at;
  };
  ifi.dpwszFamilyName = add(family);
  ifi.dpwszStyleName = add(style);
  ifi.dpwszFaceName = add(faceName);
  ifi.dpwszUniqueName = ifi.dpwszFaceName;
  while (names.size() % 4 != 0) names.push_back(0);
  ifi.cjThis = static_cast<ULONG>(sizeof(IFIMETRICS) + names.size());
  ifi.flInfo = (FT_IS_SFNT(face) ? FM_INFO_TECH_TRUETYPE : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE) | FM_INFO_ARB_XFORMS |
               (FT_IS_FIXED_WIDTH(face) ? FM_INFO_CONSTANT_WIDTH : 0);
  const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (font.flFontType & FO_SIM_BOLD);
  const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || (font.flFontType & FO_SIM_ITALIC);
  ifi.fsSelection = static_cast<USHORT>((bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0) |
                                        (!bold && !italic ? FM_SEL_REGULAR : 0));
  ifi.usWinWeight = static_cast<USHORT>(bold ? 700 : 400);
  ifi.jWinPitchAndFamily = static_cast<BYTE>(FT_IS_FIXED_WIDTH(face) ? 1 : 2);
  auto clamp16 = [](long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); };
  ifi.fwdUnitsPerEm = clamp16(static_cast<long>(font.unitsPerEm));
  ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = clamp16(face->ascender);
  ifi.fwdWinDescender = clamp16(-face->descender);
  ifi.fwdMacDescender = ifi.fwdTypoDescender = clamp16(face->descender);
  ifi.fwdMaxCharInc = clamp16(face->max_advance_width);
  ifi.fwdUnderscoreSize = clamp16(face->underline_thickness);
  ifi.fwdUnderscorePosition = clamp16(face->underline_position);
  ifi.ptlBaseline = {1, 0};
  ifi.ptlCaret = {0, 1};
  ifi.rclFontBox = {clamp16(face->bbox.xMin), clamp16(face->bbox.yMax), clamp16(face->bbox.xMax), clamp16(face->bbox.yMin)};
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ifi.fwdAveCharWidth = os2 != nullptr ? clamp16(os2->xAvgCharWidth) : clamp16(face->max_advance_width / 2);
  ifi.fwdCapHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0 ? clamp16(os2->sCapHeight)
                                                                                 : clamp16(CapHeightOf(face));
  ifi.fwdXHeight = os2 != nullptr && os2->version >= 2 && os2->sxHeight > 0 ? clamp16(os2->sxHeight)
                                                                             : clamp16(face->ascender / 2);
  // The character sets the font's code page ranges claim, the default set last.
  std::vector<BYTE> sets;
  if (os2 != nullptr && os2->version >= 1) {
    constexpr std::pair<int, BYTE> RANGES[] = {{0, ANSI_CHARSET},    {1, 238}, {2, 204},  {3, 161}, {4, 162},
                                               {17, SHIFTJIS_CHARSET}, {18, GB2312_CHARSET},
                                               {19, HANGUL_CHARSET},   {20, CHINESEBIG5_CHARSET}, {31, SYMBOL_CHARSET}};
    for (const auto& [bit, set] : RANGES) {
      if (os2->ulCodePageRange1 & (1ul << bit)) sets.push_back(set);
    }
  }
  if (sets.empty()) sets.push_back(ANSI_CHARSET);
  ifi.jWinCharSet = sets.front();
  sets.push_back(DEFAULT_CHARSET);
  ifi.dpCharSets = static_cast<PTRDIFF>(sizeof(IFIMETRICS) + names.size());
  names.insert(names.end(), sets.begin(), sets.end());
  while (names.size() % 4 != 0) names.push_back(0);
  ifi.cjThis = static_cast<ULONG>(sizeof(IFIMETRICS) + names.size());
  font.metrics.resize(sizeof ifi);
  std::memcpy(font.metrics.data(), &ifi, sizeof ifi);
  font.metrics.insert(font.metrics.end(), names.begin(), names.end());
}

bool Names(const std::u16string& style, std::initializer_list<const char*> words) {
  std::string lower;
  for (char16_t c : style) lower.push_back(c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?');
  return std::any_of(words.begin(), words.end(), [&](const char* word) { return lower.find(word) != std::string::npos; });
}

// The simulations that give the face the style a document asks for when the
// font file's face has not got it: bold for a face lighter than semibold,
// italic for an upright one.
FLONG SimulationsFor(FT_Face face, const std::u16string& style) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (os2 != nullptr && os2->usWeightClass >= 600);
  const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || (post != nullptr && post->italicAngle != 0);
  FLONG simulations = 0;
  if (!bold && Names(style, {"bold", "black", "heavy"})) simulations |= FO_SIM_BOLD;
  if (!italic && Names(style, {"italic", "oblique"})) simulations |= FO_SIM_ITALIC;
  return simulations;
}

// Glyphs larger than any page would be are no use and overflow on the way.
bool SaneTransform(const FD_XFORM* xform) {
  constexpr FLOATL LARGEST = 1e5f;
  auto sane = [&](FLOATL v) { return std::isfinite(v) && std::fabs(v) <= LARGEST; };
  return xform != nullptr && sane(xform->eXX) && sane(xform->eXY) && sane(xform->eYX) && sane(xform->eYY);
}

std::unique_ptr<FontObject> NewFontObject() {
  auto font = std::unique_ptr<FontObject>(new (std::nothrow) FontObject{});
  if (font == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return font;
}

}  // namespace

PXWINAPI FONTOBJ* PxCreateFontObj(const BYTE* pjFile, ULONG cjFile, ULONG iFace, const FD_XFORM* pxform) {
  if (pjFile == nullptr || cjFile == 0 || !SaneTransform(pxform)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = NewFontObject();
  if (font == nullptr) return nullptr;
  font->file = std::make_shared<std::vector<BYTE>>(pjFile, pjFile + cjFile);
  if (FT_Init_FreeType(&font->library) != 0) {
    font->library = nullptr;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (FT_New_Memory_Face(font->library, font->file->data(), static_cast<FT_Long>(font->file->size()),
                         static_cast<FT_Long>(iFace), &font->face) != 0) {
    font->face = nullptr;
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (!FT_IS_SCALABLE(font->face)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  font->unitsPerEm = font->face->units_per_EM != 0 ? font->face->units_per_EM : 1000;
  // One pixel per font unit: outlines come out in font units, the font's own
  // matrix applied.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(font->unitsPerEm * 64);
  if (FT_Set_Char_Size(font->face, size, size, 72, 72) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  font->em = *pxform;
  const FT_BBox& box = font->face->bbox;
  FindReach(*font, box.xMin, box.yMin, box.xMax, box.yMax);
  const double u = font->unitsPerEm;
  font->design.m = {static_cast<FLOATL>(pxform->eXX / u), static_cast<FLOATL>(pxform->eXY / u),
                    static_cast<FLOATL>(pxform->eYX / u), static_cast<FLOATL>(pxform->eYY / u), 0, 0};
  FONTOBJ& fo = *font;
  fo.iFace = iFace;
  // Only glyphs of TrueType outlines can go to a printer as outlines; an
  // OpenType font with CFF outlines is told apart by its missing 'glyf'.
  FT_ULong glyf = 0;
  const bool trueType = FT_IS_SFNT(font->face) && FT_Load_Sfnt_Table(font->face, TTAG_glyf, 0, nullptr, &glyf) == 0;
  fo.flFontType = trueType ? FO_TYPE_TRUETYPE : FO_TYPE_OPENTYPE;
  fo.iFile = reinterpret_cast<ULONG_PTR>(font->file->data());
  Identify(*font);
  const double emHeight = std::hypot(double(pxform->eYX), double(pxform->eYY));
  fo.ulStyleSize = static_cast<ULONG>(std::lround(emHeight));
  const double emWidth = std::hypot(double(pxform->eXX), double(pxform->eXY));
  fo.cxMax = static_cast<ULONG>(std::clamp(std::ceil(emWidth * (font->face->bbox.xMax - font->face->bbox.xMin) / u), 0.0, 1e9));
  return font.release();
}

PXWINAPI FONTOBJ* PxCreateDeviceFontObj(ULONG iFace, const IFIMETRICS* pifi, const FD_XFORM* pxform) {
  if (pifi == nullptr || pifi->cjThis < sizeof(IFIMETRICS) || pifi->cjThis > 0x10000 || pifi->fwdUnitsPerEm <= 0 ||
      !SaneTransform(pxform)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = NewFontObject();
  if (font == nullptr) return nullptr;
  const auto* bytes = reinterpret_cast<const BYTE*>(pifi);
  font->metrics.assign(bytes, bytes + pifi->cjThis);
  font->unitsPerEm = pifi->fwdUnitsPerEm;
  const double u = font->unitsPerEm;
  font->em = {static_cast<FLOATL>(pxform->eXX * u), static_cast<FLOATL>(pxform->eXY * u),
              static_cast<FLOATL>(pxform->eYX * u), static_cast<FLOATL>(pxform->eYY * u)};
  const RECTL& box = pifi->rclFontBox;
  FindReach(*font, box.left, box.bottom, box.right, box.top);
  font->design.m = {pxform->eXX, pxform->eXY, pxform->eYX, pxform->eYY, 0, 0};
  FONTOBJ& fo = *font;
  fo.iFace = iFace;
  fo.flFontType = FO_TYPE_DEVICE;
  fo.ulStyleSize = static_cast<ULONG>(std::lround(std::hypot(double(font->em.eYX), double(font->em.eYY))));
  fo.cxMax = static_cast<ULONG>(std::lround(std::hypot(double(pxform->eXX), double(pxform->eXY)) * pifi->fwdMaxCharInc));
  Identify(*font);
  return font.release();
}

PXWINAPI BOOL PxSetFontNames(FONTOBJ* pfo, LPCWSTR pwszFamily, LPCWSTR pwszStyle) {
  if (pfo == nullptr || FontOf(pfo)->face == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontObject& font = *FontOf(pfo);
  font.family = pwszFamily != nullptr ? std::u16string(pwszFamily) : std::u16string();
  font.style = pwszStyle != nullptr ? std::u16string(pwszStyle) : std::u16string();
  font.metrics.clear();
  const FLONG simulations = SimulationsFor(font.face, font.style);
  if (simulations != (pfo->flFontType & SIMULATIONS)) {
    pfo->flFontType = (pfo->flFontType & ~SIMULATIONS) | simulations;
    font.glyphs.clear();
    const FT_BBox& box = font.face->bbox;
    FindReach(font, box.xMin, box.yMin, box.xMax, box.yMax);
    if (font.cache != nullptr) font.cacheFace = font.cache->FaceOf(font.file, pfo->iFace, simulations);
  }
  Identify(font);
  return TRUE;
}

PXWINAPI IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  if (pfo == nullptr) return nullptr;
  FontObject& font = *FontOf(pfo);
  if (font.metrics.empty() && font.face != nullptr) MeasureFont(font);
  return reinterpret_cast<IFIMETRICS*>(font.metrics.data());
}

// Also ends the file bytes and the transform handed out by the two FONTOBJ functions below.
PXWINAPI void PxDeleteFontObj(FONTOBJ* pfo) { delete FontOf(pfo); }

PXWINAPI PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  if (pfo == nullptr || FontOf(pfo)->file == nullptr) {
    if (pcjFile != nullptr) *pcjFile = 0;
    return nullptr;
  }
  FontObject& font = *FontOf(pfo);
  if (pcjFile != nullptr) *pcjFile = static_cast<ULONG>(font.file->size());
  return font.file->data();
}

PXWINAPI ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (pfo == nullptr || phg == nullptr || ppvGlyph == nullptr || cGlyph == 0 || iMode != FO_GLYPHBITS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  FontObject& font = *FontOf(pfo);
  if (font.face == nullptr || ShapeOf(font, *phg) == nullptr) return 0;
  const GlyphMask mask = MaskOf(font, *phg, 0, 0, 1);
  if (mask.tooLarge) return 0;
  // An empty glyph (a space) is one blank pixel, as a bitmap needs a size.
  const LONG width = std::max<LONG>(mask.width, 1), height = std::max<LONG>(mask.height, 1);
  const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
  font.glyphBits.assign(offsetof(GLYPHBITS, aj) + rowBytes * static_cast<size_t>(height), 0);
  auto* bits = reinterpret_cast<GLYPHBITS*>(font.glyphBits.data());
  bits->ptlOrigin = {mask.left, mask.top};
  bits->sizlBitmap = {width, height};
  for (LONG y = 0; y < mask.height; ++y) {
    const std::uint64_t* row = mask.Row(y);
    for (size_t b = 0; b < static_cast<size_t>(mask.width + 7) / 8; ++b) {
      font.glyphBits[offsetof(GLYPHBITS, aj) + static_cast<size_t>(y) * rowBytes + b] =
          static_cast<BYTE>(row[b / 8] >> (56 - 8 * (b % 8)));
    }
  }
  // The advance along the baseline, through the font's transform.
  FT_Fixed advance = 0;
  FT_Get_Advance(font.face, static_cast<FT_UInt>(*phg), FT_LOAD_NO_SCALE, &advance);
  const FigurePoint along = Place(font.em, (static_cast<double>(advance) + BoldGrowth(font)) / font.unitsPerEm, 0);
  font.glyphData = {};
  font.glyphData.gdf.pgb = bits;
  font.glyphData.hg = *phg;
  font.glyphData.fxD = static_cast<FIX>(std::lround(std::clamp(std::hypot(along.x, along.y) * 16, 0.0, 1e9)));
  font.glyphData.rclInk = {mask.left, mask.top, mask.left + mask.width, mask.top + mask.height};
  *ppvGlyph = &font.glyphData;
  return 1;
}

PXWINAPI ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  if (pfo == nullptr || FontOf(pfo)->face == nullptr) return 0;
  const auto count = static_cast<ULONG>(std::max<FT_Long>(FontOf(pfo)->face->num_glyphs, 0));
  for (ULONG i = 0; phg != nullptr && i < count; ++i) phg[i] = i;
  return count;
}

PXWINAPI HANDLE PxCreateGlyphCache(SIZE_T cbLimit) {
  auto* cache = new (std::nothrow) GlyphCache(cbLimit == 0 ? GLYPH_CACHE_DEFAULT_LIMIT : cbLimit);
  if (cache == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return cache;
}

PXWINAPI void PxDeleteGlyphCache(HANDLE hCache) { delete static_cast<GlyphCache*>(hCache); }

PXWINAPI BOOL PxUseGlyphCache(FONTOBJ* pfo, HANDLE hCache) {
  if (pfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontObject& font = *FontOf(pfo);
  if (font.file == nullptr) return TRUE;  // a device font has no glyphs of its own
  font.cache = static_cast<GlyphCache*>(hCache);
  if (font.cache != nullptr) font.cacheFace = font.cache->FaceOf(font.file, pfo->iFace, pfo->flFontType & SIMULATIONS);
  return TRUE;
}

PXWINAPI BOOL PxQueryGlyphCache(HANDLE hCache, PX_GLYPH_CACHE_INFO* pInfo) {
  if (hCache == nullptr || pInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const GlyphCache& cache = *static_cast<const GlyphCache*>(hCache);
  *pInfo = {cache.Bytes(), cache.Limit(), static_cast<ULONG>(cache.Count())};
  return TRUE;
}

// The transform is a member of the font: it must not go to PxDeleteXformObj and is gone once the
// font is.
PXWINAPI XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) { return pfo == nullptr ? nullptr : &FontOf(pfo)->design; }

PXWINAPI STROBJ* PxCreateStrObj(FONTOBJ* pfo, const HGLYPH* phg, const POINTFIX* pptfx, ULONG cGlyphs, LPCWSTR pwsz) {
  if (pfo == nullptr || (cGlyphs != 0 && (phg == nullptr || pptfx == nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* string = new (std::nothrow) StringObject{};
  if (string == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  string->exact.assign(pptfx, pptfx + cGlyphs);
  RECTL bounds = {0, 0, 0, 0};
  for (ULONG i = 0; i < cGlyphs; ++i) {
    const POINTL rounded = {static_cast<LONG>(std::lround(pptfx[i].x / 16.0)), static_cast<LONG>(std::lround(pptfx[i].y / 16.0))};
    string->positions.push_back({phg[i], nullptr, rounded});
    const RECTL reach = GlyphReach(*FontOf(pfo), pptfx[i]);
    bounds = i == 0 ? reach
                    : RECTL{std::min(bounds.left, reach.left), std::min(bounds.top, reach.top),
                            std::max(bounds.right, reach.right), std::max(bounds.bottom, reach.bottom)};
  }
  if (pwsz != nullptr) string->text.assign(pwsz, pwsz + cGlyphs);
  STROBJ& so = *string;
  so.cGlyphs = cGlyphs;
  so.rclBkGround = bounds;
  string->reach = bounds;
  string->reachFont = pfo;
  so.pgp = string->positions.data();
  so.pwszOrg = pwsz != nullptr ? string->text.data() : nullptr;
  return string;
}

PXWINAPI void PxDeleteStrObj(STROBJ* pstro) { delete StringOf(pstro); }

PXWINAPI DWORD STROBJ_dwGetCodePage(STROBJ* pstro) { return pstro == nullptr ? 0 : StringOf(pstro)->codePage; }

PXWINAPI BOOL PxSetStrObjCodePage(STROBJ* pstro, DWORD dwCodePage) {
  if (pstro == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  StringOf(pstro)->codePage = dwCodePage;
  return TRUE;
}

// Nothing to rewind: STROBJ_bEnum keeps no position and gives the whole string on every call.
PXWINAPI void STROBJ_vEnumStart(STROBJ*) {}

PXWINAPI BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  if (pstro == nullptr || pc == nullptr || ppgpos == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  StringObject& string = *StringOf(pstro);
  *pc = static_cast<ULONG>(string.positions.size());
  *ppgpos = string.positions.data();
  // FALSE says that no glyphs remain after this batch, not that the call failed.
  return FALSE;
}

PXWINAPI BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  SURFOBJ so{};
  if (pstro == nullptr || pfo == nullptr || !TakeSurface(pso, true, so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FontOf(pfo)->face == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);  // the device's own font: only its driver prints it
    return FALSE;
  }
  const Region everywhere = DrawingArea(pco, so.sizlBitmap, {0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy});
  if (prclOpaque != nullptr) {
    std::unique_ptr<Painter> opaque = MakePainter(so, pboOpaque, pptlOrg, R2_COPYPEN);
    if (opaque == nullptr) return FALSE;
    FillRect(everywhere, Ordered(*prclOpaque).rect, *opaque);
  }
  std::unique_ptr<Painter> fore = MakePainter(so, pboFore, pptlOrg, mix);
  if (fore == nullptr) return FALSE;
  FontObject& font = *FontOf(pfo);
  StringObject& string = *StringOf(pstro);
  const RECTL reach = everywhere.Bounds();
  constexpr size_t BATCH_POINTS = 20000;
  Outline batch;
  bool evenOdd = false;
  auto flush = [&]() {
    const DWORD error = batch.Fill(evenOdd, reach, [&](LONG y, LONG x0, LONG x1) {
      ForEachClippedRun(everywhere, y, x0, x1, [&](LONG yy, LONG a, LONG b) { fore->Paint(yy, a, b); });
    });
    batch = Outline();
    if (error != ERROR_SUCCESS) SetLastError(error);
    return error == ERROR_SUCCESS;
  };
  const ULONG depth = MaskDepthFor(so, *fore);
  GlyphMask unkept;
  // A string wholly within the drawing area's bounds needs no test of each glyph's reach.
  const RECTL& all = string.reach;
  const bool inside = string.reachFont == pfo && !everywhere.Empty() && all.left >= reach.left && all.top >= reach.top &&
                      all.right <= reach.right && all.bottom <= reach.bottom;
  for (size_t i = 0; i < string.exact.size(); ++i) {
    const POINTFIX& origin = string.exact[i];
    if (!inside && (everywhere.Empty() || !Meets(GlyphReach(font, origin), reach))) continue;
    if (font.cache != nullptr) {
      const POINTFIX at = CachedOrigin(origin);
      if (const GlyphMask* mask = CachedMask(font, string.positions[i].hg, at, depth, unkept)) {
        DrawGlyph(so, *mask, {at.x >> 4, at.y >> 4}, everywhere, *fore);
        continue;
      }
    }
    const GlyphShape* shape = ShapeOf(font, string.positions[i].hg);
    if (shape == nullptr || shape->points.empty()) continue;
    if ((!batch.Empty() && shape->evenOdd != evenOdd) || batch.PointCount() + shape->points.size() > BATCH_POINTS) {
      if (!flush()) return FALSE;
    }
    evenOdd = shape->evenOdd;
    AddGlyph(font, *shape, origin, batch);
  }
  if (!batch.Empty() && !flush()) return FALSE;
  for (const RECTL* extra = prclExtra; extra != nullptr && (extra->left | extra->top | extra->right | extra->bottom) != 0; ++extra) {
    FillRect(everywhere, Ordered(*extra).rect, *fore);
  }
  return TRUE;
}
