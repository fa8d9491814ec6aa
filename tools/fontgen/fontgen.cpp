// pxfontgen: measures the public faces that stand in for the printer's
// resident fonts (stream/resident_faces.h) with FreeType and writes the
// graphics library's 80 font resources as C++ source.
//
//   pxfontgen OUTPUT.cpp
//
// Each resource holds its header, the extended text metrics, the advance
// widths of codes 0 ... 255 (code page 1252, or the face's own encoding for
// the symbol faces), the printer font name and the face's metrics with its
// names (pxgrdrv/font_resource.h). The output is checked in; a test
// compares it with a fresh run.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeldesc/fonts.h"
#include "stream/resident_faces.h"
#include "pxgrdrv/font_resource.h"

namespace {

// Unicode of the codes 0x80 ... 0x9F in code page 1252 (0: none).
constexpr std::uint16_t CP1252_HIGH[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

std::uint16_t UnicodeOf(unsigned code) {
  if (code >= 0x80 && code < 0xA0) return CP1252_HIGH[code - 0x80];
  return static_cast<std::uint16_t>(code);
}

// How the faces the printer holds differ: the windows family name shown to
// applications, and for the fixed-size faces their size.
struct Design {
  const char* printerPrefix;  // the printer names that start so
  const char* family;
  BYTE pitchAndFamily;        // FF_* | pitch
  double points = 0;          // fixed-size faces: the em in points
  double pitch = 0;           // and characters per inch
};

constexpr BYTE FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;
constexpr BYTE FIXED = 1, VARIABLE = 2;

// Longest prefixes first, so that "Utah-Condensed" is not taken for "Utah".
const Design DESIGNS[] = {
    {"PC-Brussels", "PC Brussels", FF_ROMAN | VARIABLE},
    {"PC-Tennessee", "PC Tennessee", FF_ROMAN | VARIABLE},
    {"Utah-Condensed", "Utah Condensed", FF_SWISS | VARIABLE},
    {"Utah", "Utah", FF_SWISS | VARIABLE},
    {"Brougham10", "Brougham10", FF_MODERN | FIXED, 12, 10},
    {"Brougham12", "Brougham12", FF_MODERN | FIXED, 10, 12},
    {"Brougham", "Brougham", FF_MODERN | FIXED},
    {"Atlanta", "Atlanta", FF_SWISS | VARIABLE},
    {"Calgary", "Calgary", FF_SCRIPT | VARIABLE},
    {"Copenhagen", "Copenhagen", FF_ROMAN | VARIABLE},
    {"Portugal", "Portugal", FF_ROMAN | VARIABLE},
    {"Alaska-Extrabold", "Alaska Extrabold", FF_DECORATIVE | VARIABLE},
    {"Alaska", "Alaska", FF_DECORATIVE | VARIABLE},
    {"Antique-Oakland", "Antique Oakland", FF_SWISS | VARIABLE},
    {"Cleveland-Condensed", "Cleveland Condensed", FF_ROMAN | VARIABLE},
    {"Connecticut", "Connecticut", FF_SCRIPT | VARIABLE},
    {"Guatemala", "Guatemala", FF_ROMAN | VARIABLE},
    {"Letter-Goth16.6", "LetterGoth16.6", FF_MODERN | FIXED, 8.5, 300.0 / 18},
    {"Letter-Gothic", "Letter Gothic", FF_MODERN | FIXED},
    {"Maryland", "Maryland", FF_SCRIPT | VARIABLE},
    {"Oklahoma", "Oklahoma", FF_SWISS | VARIABLE},
    {"Arial", "Helsinki", FF_SWISS | VARIABLE},
    {"Times-New-Roman", "Tennessee", FF_ROMAN | VARIABLE},
    {"Symbol", "CV Symbol", FF_DECORATIVE | VARIABLE},
    {"Wingdings", "W Dingbats", FF_DECORATIVE | VARIABLE},
    {"OCR-A", "OCR-A", FF_MODERN | FIXED, 12, 10},
    {"OCR-B", "OCR-B", FF_MODERN | FIXED, 12, 10},
    {"Bermuda-Script", "Bermuda Script", FF_SCRIPT | VARIABLE},
    {"Germany", "Germany", FF_DECORATIVE | VARIABLE},
    {"San-Diego", "San Diego", FF_SWISS | VARIABLE},
    {"US-Roman", "US", FF_ROMAN | VARIABLE},
};

const Design& DesignOf(const std::string& name) {
  for (const Design& d : DESIGNS) {
    if (name.rfind(d.printerPrefix, 0) == 0) return d;
  }
  throw std::runtime_error("no design for " + name);
}

struct Bytes {
  std::vector<std::uint8_t> data;
  template <class T>
  void Put(std::size_t at, T value) {
    if (data.size() < at + sizeof(T)) data.resize(at + sizeof(T));
    std::memcpy(data.data() + at, &value, sizeof(T));
  }
};

short Clamp16(double v) { return static_cast<short>(std::lround(std::fmax(-32768, std::fmin(32767, v)))); }

class Measure {
 public:
  explicit Measure(FT_Library library, const std::string& path) {
    if (FT_New_Face(library, path.c_str(), 0, &face_) != 0) throw std::runtime_error("cannot open " + path);
  }
  ~Measure() { FT_Done_Face(face_); }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  FT_Face Face() const { return face_; }

  // The glyph of a code: the face's custom or symbol encoding for a symbol
  // face, Unicode otherwise. 0 when there is none.
  FT_UInt GlyphOf(unsigned code, bool symbol) const {
    if (symbol) {
      for (int i = 0; i < face_->num_charmaps; ++i) {
        const FT_CharMap map = face_->charmaps[i];
        if (map->encoding != FT_ENCODING_ADOBE_CUSTOM && map->encoding != FT_ENCODING_MS_SYMBOL &&
            map->encoding != FT_ENCODING_ADOBE_STANDARD) {
          continue;
        }
        FT_Set_Charmap(face_, map);
        FT_UInt glyph = FT_Get_Char_Index(face_, code);
        if (glyph == 0 && map->encoding == FT_ENCODING_MS_SYMBOL) glyph = FT_Get_Char_Index(face_, 0xF000 + code);
        if (glyph != 0) return glyph;
      }
      return 0;
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    const std::uint16_t u = UnicodeOf(code);
    return u == 0 ? 0 : FT_Get_Char_Index(face_, u);
  }
  double Advance(FT_UInt glyph) const {
    FT_Fixed advance = 0;
    FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance);
    return static_cast<double>(advance);
  }
  // The height of a glyph's box (capital height, x-height), 0 without it.
  double Top(unsigned code) const {
    const FT_UInt glyph = GlyphOf(code, false);
    if (glyph == 0 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return 0;
    return static_cast<double>(face_->glyph->metrics.horiBearingY);
  }

 private:
  FT_Face face_ = nullptr;
};

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<std::uint8_t> MakeResource(FT_Library library, const ResidentFace& resident) {
  const std::string name = resident.printerName;
  const Design& design = DesignOf(name);
  const Measure measure(library, ResidentFacePath(resident));
  FT_Face face = measure.Face();
  const bool symbol = name == "Symbol" || name == "Wingdings";
  const bool fixedSize = design.points != 0;
  const bool bold = resident.weight >= 3;
  const bool italic = (resident.style & 1) != 0;
  const double units = face->units_per_EM != 0 ? face->units_per_EM : 1000;
  // Fixed-size faces are kept in dots at 300 dpi, as the printer's bitmap
  // faces are; the others in the design's own units.
  const double scale = fixedSize ? design.points * 300 / 72 / units : 1;
  const double em = std::round(units * scale);
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));

  // Advance widths.
  std::vector<std::uint16_t> widths(256, 0);
  double widest = 0, sum = 0;
  int counted = 0;
  const double fixedAdvance = fixedSize ? std::round(300 / design.pitch) : 0;
  for (unsigned code = 32; code < 256; ++code) {
    if (code == 127) continue;
    const FT_UInt glyph = measure.GlyphOf(code, symbol);
    if (glyph == 0 && code != 32) continue;
    const double w = fixedSize ? fixedAdvance : std::round(measure.Advance(glyph) * scale);
    widths[code] = static_cast<std::uint16_t>(std::fmax(0, std::fmin(65535, w)));
    widest = std::fmax(widest, w);
    if (code < 127) {
      sum += w;
      ++counted;
    }
  }
  const double average = fixedSize ? fixedAdvance : (counted != 0 ? std::round(sum / counted) : 0);

  const double ascender = (os2 != nullptr ? os2->usWinAscent : face->ascender) * scale;
  const double descender = (os2 != nullptr ? os2->usWinDescent : -face->descender) * scale;
  const double capHeight = (os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight : measure.Top('H')) * scale;
  const double xHeight = (os2 != nullptr && os2->version >= 2 && os2->sxHeight > 0 ? os2->sxHeight : measure.Top('x')) * scale;
  const double underlineSize = (post != nullptr ? post->underlineThickness : face->underline_thickness) * scale;
  const double underlinePosition = (post != nullptr ? post->underlinePosition : face->underline_position) * scale;
  const double strikeSize = (os2 != nullptr ? os2->yStrikeoutSize : underlineSize / scale) * scale;
  const double strikePosition = (os2 != nullptr ? os2->yStrikeoutPosition : xHeight / scale / 2) * scale;

  // Names.
  std::string style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  if (resident.weight == 4) style = "Regular";  // the extra bold weight is a family of its own
  const std::string faceName = style == "Regular" ? design.family : std::string(design.family) + " " + style;
  const std::u16string names[3] = {Wide(design.family), Wide(style), Wide(faceName)};

  Bytes out;
  out.data.resize(FONT_RESOURCE_METRICS_OFFSET + sizeof(IFIMETRICS));
  // Extended text metrics.
  EXTTEXTMETRIC etm{};
  etm.emSize = sizeof(EXTTEXTMETRIC);
  etm.emPointSize = static_cast<SHORT>(fixedSize ? design.points * 20 : 240);
  etm.emMasterHeight = Clamp16(em);
  etm.emMinScale = 1;
  etm.emMaxScale = 32767;
  etm.emMasterUnits = Clamp16(em);
  etm.emCapHeight = Clamp16(capHeight);
  etm.emXHeight = Clamp16(xHeight);
  etm.emLowerCaseAscent = Clamp16(ascender);
  etm.emLowerCaseDescent = Clamp16(descender);
  etm.emSlant = static_cast<SHORT>(post != nullptr ? std::lround(-post->italicAngle / 65536.0 * 10) : 0);
  etm.emSuperScript = Clamp16(os2 != nullptr ? -os2->ySuperscriptYOffset * scale : -em / 3);
  etm.emSubScript = Clamp16(os2 != nullptr ? os2->ySubscriptYOffset * scale : em / 6);
  etm.emSuperScriptSize = Clamp16(os2 != nullptr ? os2->ySuperscriptYSize * scale : em * 0.6);
  etm.emSubScriptSize = Clamp16(os2 != nullptr ? os2->ySubscriptYSize * scale : em * 0.6);
  etm.emUnderlineOffset = Clamp16(-underlinePosition);
  etm.emUnderlineWidth = Clamp16(underlineSize);
  etm.emDoubleUpperUnderlineOffset = Clamp16(-underlinePosition - 2 * underlineSize);
  etm.emDoubleLowerUnderlineOffset = Clamp16(-underlinePosition);
  etm.emDoubleUpperUnderlineWidth = etm.emDoubleLowerUnderlineWidth = Clamp16(underlineSize);
  etm.emStrikeOutOffset = Clamp16(strikePosition);
  etm.emStrikeOutWidth = Clamp16(strikeSize);
  out.Put(FONT_RESOURCE_ETM_OFFSET, etm);
  for (unsigned code = 0; code < 256; ++code) out.Put(FONT_RESOURCE_WIDTHS_OFFSET + 2 * code, widths[code]);
  char printerName[FONT_RESOURCE_NAME_SIZE] = {};
  std::strncpy(printerName, name.c_str(), sizeof printerName - 1);
  std::memcpy(out.data.data() + FONT_RESOURCE_NAME_OFFSET, printerName, sizeof printerName);

  IFIMETRICS ifi{};
  std::size_t at = sizeof(IFIMETRICS);
  PTRDIFF offsets[3];
  for (int i = 0; i < 3; ++i) {
    offsets[i] = static_cast<PTRDIFF>(at);
    for (char16_t c : names[i]) out.Put(FONT_RESOURCE_METRICS_OFFSET + at, static_cast<std::uint16_t>(c)), at += 2;
    out.Put(FONT_RESOURCE_METRICS_OFFSET + at, std::uint16_t{0});
    at += 2;
  }
  while (at % 4 != 0) out.Put(FONT_RESOURCE_METRICS_OFFSET + at++, std::uint8_t{0});
  ifi.cjThis = static_cast<ULONG>(at);
  ifi.dpwszFamilyName = offsets[0];
  ifi.dpwszStyleName = offsets[1];
  ifi.dpwszFaceName = offsets[2];
  ifi.dpwszUniqueName = offsets[2];
  ifi.jWinCharSet = symbol ? 2 : 0;
  ifi.jWinPitchAndFamily = design.pitchAndFamily;
  ifi.usWinWeight = static_cast<USHORT>(resident.weight == 4 ? 800 : bold ? 700 : 400);
  ifi.flInfo = fixedSize ? FONT_INFO_FIXED_SIZE : FONT_INFO_SCALABLE;
  ifi.fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                                        (!italic && !bold ? FM_SEL_REGULAR : 0));
  ifi.fwdUnitsPerEm = Clamp16(em);
  ifi.fwdLowestPPEm = 1;
  ifi.fwdWinAscender = Clamp16(ascender);
  ifi.fwdWinDescender = Clamp16(descender);
  ifi.fwdMacAscender = Clamp16((hhea != nullptr ? hhea->Ascender : face->ascender) * scale);
  ifi.fwdMacDescender = Clamp16((hhea != nullptr ? hhea->Descender : face->descender) * scale);
  ifi.fwdMacLineGap = Clamp16((hhea != nullptr ? hhea->Line_Gap : 0) * scale);
  ifi.fwdTypoAscender = Clamp16((os2 != nullptr ? os2->sTypoAscender : face->ascender) * scale);
  ifi.fwdTypoDescender = Clamp16((os2 != nullptr ? os2->sTypoDescender : face->descender) * scale);
  ifi.fwdTypoLineGap = Clamp16((os2 != nullptr ? os2->sTypoLineGap : 0) * scale);
  ifi.fwdAveCharWidth = Clamp16(average);
  ifi.fwdMaxCharInc = Clamp16(widest);
  ifi.fwdCapHeight = Clamp16(capHeight);
  ifi.fwdXHeight = Clamp16(xHeight);
  ifi.fwdSubscriptXSize = Clamp16(os2 != nullptr ? os2->ySubscriptXSize * scale : em * 0.6);
  ifi.fwdSubscriptYSize = etm.emSubScriptSize;
  ifi.fwdSubscriptXOffset = Clamp16(os2 != nullptr ? os2->ySubscriptXOffset * scale : 0);
  ifi.fwdSubscriptYOffset = Clamp16(os2 != nullptr ? -os2->ySubscriptYOffset * scale : -em / 6);
  ifi.fwdSuperscriptXSize = Clamp16(os2 != nullptr ? os2->ySuperscriptXSize * scale : em * 0.6);
  ifi.fwdSuperscriptYSize = etm.emSuperScriptSize;
  ifi.fwdSuperscriptXOffset = Clamp16(os2 != nullptr ? os2->ySuperscriptXOffset * scale : 0);
  ifi.fwdSuperscriptYOffset = Clamp16(os2 != nullptr ? os2->ySuperscriptYOffset * scale : em / 3);
  ifi.fwdUnderscoreSize = Clamp16(underlineSize);
  ifi.fwdUnderscorePosition = Clamp16(underlinePosition);
  ifi.fwdStrikeoutSize = Clamp16(strikeSize);
  ifi.fwdStrikeoutPosition = Clamp16(strikePosition);
  ifi.chFirstChar = 32;
  ifi.chLastChar = 255;
  ifi.chDefaultChar = symbol ? 32 : 149;
  ifi.chBreakChar = 32;
  ifi.wcFirstChar = 32;
  ifi.wcLastChar = symbol ? 255 : 0x2122;
  ifi.wcDefaultChar = symbol ? 32 : 0x2022;
  ifi.wcBreakChar = 32;
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {300, 300};
  ifi.ptlCaret = {0, 1};
  ifi.rclFontBox = {Clamp16(face->bbox.xMin * scale), Clamp16(face->bbox.yMax * scale), Clamp16(face->bbox.xMax * scale),
                    Clamp16(face->bbox.yMin * scale)};
  std::memcpy(ifi.achVendId, "PXDR", 4);
  ifi.panose.bFamilyType = 2;
  ifi.panose.bWeight = static_cast<BYTE>(bold ? 8 : 5);
  ifi.panose.bProportion = static_cast<BYTE>(design.pitchAndFamily & FIXED ? 9 : 3);
  out.Put(FONT_RESOURCE_METRICS_OFFSET, ifi);

  const std::size_t total = FONT_RESOURCE_METRICS_OFFSET + at;
  out.data.resize(total);
  FONT_RESOURCE_HEADER header{};
  header.version = FONT_RESOURCE_VERSION;
  header.size = static_cast<DWORD>(total);
  header.nameOffset = FONT_RESOURCE_NAME_OFFSET;
  header.metricsOffset = FONT_RESOURCE_METRICS_OFFSET;
  header.kerningPairCount = 0;
  header.kerningPairsOffset = static_cast<DWORD>(total);
  out.Put(0, header);
  return out.data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pxfontgen OUTPUT.cpp\n";
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::cerr << "pxfontgen: cannot start FreeType\n";
    return 1;
  }
  try {
    std::size_t count = 0;
    const ResidentFace* faces = ResidentFaces(count);
    std::vector<std::vector<std::uint8_t>> resources(FONT_RESOURCE_COUNT);
    for (std::size_t i = 0; i < count; ++i) {
      const WORD id = ResidentFontNumber(faces[i].printerName);
      if (id == 0) throw std::runtime_error(std::string("not a resident font: ") + faces[i].printerName);
      resources[id - 1] = MakeResource(library, faces[i]);
    }
    std::string text =
        "// Generated by pxfontgen (tools/fontgen) from the public faces that stand in\n"
        "// for the printer's resident fonts; regenerate, do not edit.\n"
        "#include \"text/font_resources.h\"\n\nnamespace {\n\n";
    for (std::size_t id = 1; id <= resources.size(); ++id) {
      if (resources[id - 1].empty()) throw std::runtime_error("font resource " + std::to_string(id) + " is missing");
      text += "alignas(4) constexpr BYTE FONT_" + std::to_string(id) + "[] = {";
      const auto& bytes = resources[id - 1];
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += (i % 32 == 0 ? "\n    " : "") + std::to_string(bytes[i]) + ",";
      }
      text += "\n};\n";
    }
    text += "\n}  // namespace\n\nconst FontResourceBytes RESIDENT_FONT_RESOURCES[FONT_RESOURCE_COUNT] = {\n";
    for (std::size_t id = 1; id <= resources.size(); ++id) {
      text += "    {FONT_" + std::to_string(id) + ", sizeof FONT_" + std::to_string(id) + "},\n";
    }
    text += "};\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << text;
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "pxfontgen: " << e.what() << "\n";
    FT_Done_FreeType(library);
    return 1;
  }
  FT_Done_FreeType(library);
  return 0;
}
