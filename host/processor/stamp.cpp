/*
 * Turns a time into a line of text and that text into drawing items. StampText joins the date and
 * the clock, each worded by the ticket's format code. StampItems then finds a font file, opens it
 * with FreeType to measure the glyphs, and places the run from the measured width and the font's
 * ascent and descent. The run keeps a shared hold on the font's bytes, while the FreeType face
 * lives just for the measuring. An empty text ends the work before a font is looked for.
 */
#include "host/processor/stamp.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include FT_ADVANCES_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/host_error.h"
#include "host/processor/page_transform.h"
#include "pxwin/errors.h"

namespace {

constexpr WORD DATE_DAY_NAMED = 0x0000;  // Mon,16 Apr 2001
constexpr WORD DATE_DAY_NUMERIC = 0x2000;  // Mon,4/16/2001
constexpr WORD DATE_NAMED = 0x8000;  // 16 Apr 2001
constexpr WORD DATE_NUMERIC = 0xA000;  // 4/16/2001
constexpr WORD DATE_NONE = 0xE000;
constexpr WORD TIME_SECONDS = 0x0000;  // 19:49:43
constexpr WORD TIME_MINUTES = 0x0100;  // 19:49
constexpr WORD TIME_SECONDS_12 = 0x1000;  // 7:49:43 PM
constexpr WORD TIME_MINUTES_12 = 0x1100;  // 7:49 PM
constexpr WORD TIME_NONE = 0x1F00;

constexpr const char* ENGLISH_NAMES[19] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Jan", "Feb", "Mar",
                                           "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/";
constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An empty name in the ticket falls back to English; index 0 to 6 is a day from Sunday, 7 to 18 a
// month from January.
std::string Name(const StampChoice& stamp, std::size_t index) {
  return stamp.names[index].empty() ? ENGLISH_NAMES[index] : stamp.names[index];
}

// Text longer than 63 characters would be cut off, so just numbers and short literals go through
// here and the names are joined outside.
std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string DateText(const StampChoice& stamp, const SYSTEMTIME& t) {
  const std::string day = Name(stamp, t.wDayOfWeek % 7);
  // Months count from 1: April is 4, (4 + 11) % 12 is 3, and index 10 is Apr. The remainder keeps
  // the index inside the table, so month 0 reads as Dec.
  const std::string month = Name(stamp, 7 + (t.wMonth + 11) % 12);
  switch (stamp.dateFormat) {
    case DATE_NONE:
      return "";
    case DATE_DAY_NUMERIC:
      return day + Format(",%u/%u/%u", t.wMonth, t.wDay, t.wYear);
    case DATE_NAMED:
      return Format("%u ", t.wDay) + month + Format(" %u", t.wYear);
    case DATE_NUMERIC:
      return Format("%u/%u/%u", t.wMonth, t.wDay, t.wYear);
    case DATE_DAY_NAMED:
    default:
      return day + Format(",%u ", t.wDay) + month + Format(" %u", t.wYear);
  }
}

std::string TimeText(const StampChoice& stamp, const SYSTEMTIME& t) {
  // Hours 0 and 12 both read 12 and the half tells them apart: 0 is 12 AM, 13 is 1 PM.
  const unsigned hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
  const char* half = t.wHour < 12 ? "AM" : "PM";
  switch (stamp.timeFormat) {
    case TIME_NONE:
      return "";
    case TIME_MINUTES:
      return Format("%02u:%02u", t.wHour, t.wMinute);
    case TIME_SECONDS_12:
      return Format("%u:%02u:%02u %s", hour12, t.wMinute, t.wSecond, half);
    case TIME_MINUTES_12:
      return Format("%u:%02u %s", hour12, t.wMinute, half);
    case TIME_SECONDS:
    default:
      return Format("%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  }
}

std::vector<std::uint8_t> ReadFontFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file counts as unreadable, since no font could be made from it.
  if (!in.is_open() || bytes.empty()) {
    throw HostError("cannot read the date stamp's font " + file, ERROR_FILE_NOT_FOUND);
  }
  return bytes;
}

}  // namespace

std::string StampText(const StampChoice& stamp, const SYSTEMTIME& time) {
  const std::string date = DateText(stamp, time);
  const std::string clock = TimeText(stamp, time);
  if (date.empty() || clock.empty()) return date + clock;
  return date + " " + clock;
}

std::string StampFontFile(const std::string& face, bool bold, bool italic) {
  std::string name;
  std::transform(face.begin(), face.end(), std::back_inserter(name), [](unsigned char c) { return std::tolower(c); });
  const char* family = name == "times new roman" || name == "times" ? "Serif"
                       : name == "courier new" || name == "courier"  ? "Mono"
                       : name == "arial" || name == "helvetica"      ? "Sans"
                                                                     : nullptr;
  if (family != nullptr) {
    const char* style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    const std::string file = std::string(FONT_FOLDER) + "liberation/Liberation" + family + "-" + style + ".ttf";
    std::error_code error;
    // A Liberation file that is not installed is no error: the search goes on to DejaVu Sans in
    // the same style.
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  const char* style = bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "";
  const std::string file = std::string(FONT_FOLDER) + "dejavu/DejaVuSans" + style + ".ttf";
  std::error_code error;
  // The fallback is returned without a check; if it is missing too, ReadFontFile throws.
  return std::filesystem::is_regular_file(file, error) ? file : FALLBACK_FONT;
}

std::shared_ptr<FontFile> ProcessorFont(const std::string& face, bool bold, bool italic) {
  auto font = std::make_shared<FontFile>();
  const std::string file = StampFontFile(face, bold, italic);
  font->bytes = ReadFontFile(file);
  font->name = std::filesystem::path(file).filename().string();
  return font;
}

OpenFace::OpenFace(const FontFile& font) {
  if (FT_Init_FreeType(&library_) != 0) throw HostError("cannot start the font reader", ERROR_NOT_ENOUGH_MEMORY);
  // FreeType reads these bytes in place and makes no copy. The destructor does not run when a
  // constructor throws, so the library is released here by hand.
  if (FT_New_Memory_Face(library_, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &face_) != 0) {
    FT_Done_FreeType(library_);
    throw HostError("the processor's font " + font.name + " is not a font", ERROR_INVALID_DATA);
  }
}

OpenFace::~OpenFace() {
  // The face goes first, because closing the library would free it as well.
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

std::vector<Item> StampItems(const StampChoice& stamp, const std::string& text, const PageGeometry& geometry) {
  if (text.empty()) return {};
  const std::shared_ptr<FontFile> font = ProcessorFont(stamp.face, stamp.bold, stamp.italic);
  const OpenFace open(*font);
  FT_Face face = open.Face();

  // A point is 1/72 inch, so 12 points at 600 dots per inch make an em of 100 pixels.
  const double size = stamp.points * geometry.dpiY / 72.0;
  const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 1000;
  TextItem run;
  run.font = font;
  // Width follows the horizontal resolution where the two differ; the negative height turns the
  // font's upward y into the sheet's downward y.
  run.matrix[0] = size * geometry.dpiX / geometry.dpiY;
  run.matrix[3] = -size;
  run.color = stamp.textColor;
  double width = 0;
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    // The pen starts at 0 here, since the left edge of a centred or right-hand stamp needs the
    // full width first; the origins are moved onto the sheet below.
    run.glyphs.push_back({glyph, {width, 0}, static_cast<char16_t>(c)});
    FT_Fixed advance = 0;
    FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance);
    width += advance / unitsPerEm * run.matrix[0];
  }
  const double ascent = face->ascender / unitsPerEm * size;
  const double descent = -face->descender / unitsPerEm * size;
  const double insetX = geometry.dpiX / 10.0;
  const double insetY = geometry.dpiY / 10.0;
  const double left = stamp.place == StampPlace::LEFT     ? insetX
                      : stamp.place == StampPlace::CENTRE ? (geometry.printableWidth - width) / 2
                                                          : geometry.printableWidth - insetX - width;
  const double baseline = stamp.bottom ? geometry.printableHeight - insetY - descent : insetY + ascent;
  for (TextItem::Glyph& glyph : run.glyphs) glyph.origin = {glyph.origin.x + left, baseline};

  std::vector<Item> items;
  // The box goes in before the run so that it lies behind the text, an eighth of the font size
  // larger on each side.
  if (stamp.opaque) {
    const double pad = size / 8;
    const RectD box{left - pad, baseline - ascent - pad, left + width + pad, baseline + descent + pad};
    items.push_back({FillItem{RectanglePath(box), false, stamp.backColor, {}}, -1});
  }
  items.push_back({std::move(run), -1});
  return items;
}
