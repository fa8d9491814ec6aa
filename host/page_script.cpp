/*
 * Builds a document from a JSON page script. ImportPageScript checks the outer object and hands
 * each selected page to one ScriptReader, which walks its items, converts their lengths to device
 * pixels and appends display-list items to the page. Clip items nest: their children are read by
 * the same recursion with the clip's index in hand. Opened fonts are kept across pages while the
 * image budget restarts with each. Errors in items become ImportErrors that gain the item and page
 * number on the way up.
 */
#include "host/page_script.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/checked.h"
#include "host/import_image.h"

namespace {

using json = nlohmann::json;

// The font a text item gets when it names none.
constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Files a script names: fonts and images, at most this large.
constexpr std::uintmax_t LARGEST_FILE = std::uintmax_t{1} << 28;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::error_code error;
  // Only regular files: a device or a pipe could be read for ever.
  if (!std::filesystem::is_regular_file(file, error)) throw ImportError(file.string() + ": cannot be read");
  // When the size cannot be read, file_size returns the largest uintmax_t, so that case is refused
  // here as well.
  if (std::filesystem::file_size(file, error) > LARGEST_FILE) throw ImportError(file.string() + ": too large");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError(file.string() + ": cannot be read");
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything the script's items share while they are read.
class ScriptReader {
 public:
  ScriptReader(const std::filesystem::path& folder, const PageGeometry& geometry, bool pixels)
      : folder_(folder), geometry_(geometry), pixels_(pixels) {
    if (FT_Init_FreeType(&library_) != 0) throw ImportError("cannot start the font reader");
  }
  ~ScriptReader() {
    // The faces go before the library that made them. They read straight from the FontFile bytes,
    // which fonts_ still holds, since members are destroyed after this body.
    for (auto& [path, font] : fonts_) FT_Done_Face(font.face);
    FT_Done_FreeType(library_);
  }
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // A page's items; its images are counted afresh.
  void PageItems(const json& items, Page& page) {
    // The limit is for one page, so the count starts again; fonts_ is left alone and serves later
    // pages.
    images_ = {};
    Items(items, -1, page);
  }

 private:
  void Items(const json& items, int clip, Page& page) {
    if (!items.is_array()) throw ImportError("\"items\" must be an array");
    for (size_t i = 0; i < items.size(); ++i) {
      // Each level of nesting adds its own prefix, so the second child of the first item reports
      // "item 1: item 2: ...". JSON exceptions, such as a missing "at" or a number where a string
      // belongs, turn into ImportErrors here, which lets the readers below use at() and get()
      // without checks of their own.
      try {
        Item(items[i], clip, page);
      } catch (const ImportError& e) {
        throw ImportError("item " + std::to_string(i + 1) + ": " + e.what());
      } catch (const json::exception& e) {
        throw ImportError("item " + std::to_string(i + 1) + ": " + e.what());
      }
    }
  }

  // A font file as the display list shares it, with the FreeType face used here to find glyphs and
  // advances. FreeType does not copy the bytes, so file must live as long as face.
  struct LoadedFont {
    std::shared_ptr<const FontFile> file;
    FT_Face face;
  };

  // A length of the script in device pixels along x or y.
  double X(double v) const { return pixels_ ? v : v * geometry_.dpiX / 72.0; }
  double Y(double v) const { return pixels_ ? v : v * geometry_.dpiY / 72.0; }
  // A point of the script in device pixels of the printable area.
  PointD Point(double x, double y) const {
    if (pixels_) return {x, y};
    // Points are measured from the paper's corner, device pixels from the printable area's. With
    // 600 dpi and a left margin of 100 pixels, x = 72 gives 600 - 100 = 500. Scripts in pixels
    // already count from the printable area and pass unchanged.
    return {X(x) - geometry_.printableLeft, Y(y) - geometry_.printableTop};
  }

  // Numbers of a script stay within a million points or pixels: far beyond
  // any page, and far from where arithmetic on them overflows.
  static constexpr double LARGEST = 1e6;

  static double Number(const json& item, const char* key, double fallback) {
    // The key must be known to exist before item[key]: on a const object that operator may not be
    // used for a missing one.
    if (!item.contains(key)) return fallback;
    if (!item[key].is_number()) throw ImportError(std::string("\"") + key + "\" must be a number");
    const double v = item[key].get<double>();
    if (!std::isfinite(v) || std::fabs(v) > LARGEST) throw ImportError(std::string("\"") + key + "\" is out of range");
    return v;
  }

  static std::vector<double> Numbers(const json& value, size_t count, const char* what) {
    if (!value.is_array() || (count != 0 && value.size() != count)) {
      throw ImportError(std::string(what) + " must be an array of " + (count ? std::to_string(count) + " " : "") + "numbers");
    }
    std::vector<double> numbers;
    for (const json& v : value) {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > LARGEST) {
        throw ImportError(std::string(what) + " must hold numbers within ±1000000");
      }
      numbers.push_back(v.get<double>());
    }
    return numbers;
  }

  // A fill's "hatch" (a name) or "pattern" (rows of '#' black and '.' white).
  static FillPattern Brush(const json& item) {
    static const char* const HATCHES[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    constexpr std::size_t PATTERN_MAX = 64;
    FillPattern brush;
    if (item.contains("hatch")) {
      const json& name = item["hatch"];
      for (int i = 0; i < 6; ++i) {
        // The position in HATCHES is the value stored, so "cross" gives 4; the order of the names
        // is part of the meaning. An unknown name or a non-string leaves NO_HATCH and throws
        // below.
        if (name.is_string() && name.get<std::string>() == HATCHES[i]) brush.hatch = i;
      }
      if (brush.hatch == FillPattern::NO_HATCH) {
        throw ImportError("\"hatch\" must be horizontal, vertical, fdiagonal, bdiagonal, cross or diagcross");
      }
    }
    if (item.contains("pattern")) {
      const json& rows = item["pattern"];
      const char* shape = "\"pattern\" must be 1 to 64 rows of 1 to 64 '#' or '.', all as long";
      if (!rows.is_array() || rows.empty() || rows.size() > PATTERN_MAX || !rows[0].is_string()) throw ImportError(shape);
      const std::size_t width = rows[0].get<std::string>().size();
      if (width == 0 || width > PATTERN_MAX) throw ImportError(shape);
      Image image = Image::Make(Image::Format::MONO1, static_cast<std::int32_t>(width), static_cast<std::int32_t>(rows.size()));
      for (std::size_t y = 0; y < rows.size(); ++y) {
        if (!rows[y].is_string() || rows[y].get<std::string>().size() != width) throw ImportError(shape);
        const std::string row = rows[y].get<std::string>();
        for (std::size_t x = 0; x < width; ++x) {
          if (row[x] != '#' && row[x] != '.') throw ImportError(shape);
          // One bit a pixel, leftmost in the high bit: x = 10 sets 0x20 in the row's second byte.
          // A '.' writes nothing and keeps what Make left.
          if (row[x] == '#') image.pixels[y * static_cast<std::size_t>(image.stride) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
      brush.pattern = std::make_shared<const Image>(std::move(image));
    }
    return brush;
  }

  static Rgb Color(const json& item) {
    if (!item.contains("color")) return RGB_BLACK;
    const json& c = item["color"];
    if (c.is_number_integer() && c.get<long>() >= 0 && c.get<long>() <= 255) {
      const Rgb g = c.get<Rgb>();
      return g | g << 8 | g << 16;
    }
    if (c.is_string()) {
      const std::string s = c.get<std::string>();
      if (s.size() == 7 && s[0] == '#') {
        if (const ParsedNumber<Rgb> v = ParseNumber<Rgb>(std::string_view(s).substr(1), NumberBase::HEX)) {
          // Rgb keeps red in its low byte, so the ends swap: "#FF8000" is read as 0xFF8000 and
          // becomes 0x0080FF.
          return (v.value >> 16) | (v.value & 0x00FF00) | ((v.value & 0xFF) << 16);
        }
      }
    }
    throw ImportError("\"color\" must be a grey level 0 to 255 or \"#RRGGBB\"");
  }

  // A path string: M x y, L x y, C x1 y1 x2 y2 x y, Z.
  Path ParsePath(const json& value) const {
    if (!value.is_string()) throw ImportError("a path must be a string of M, L, C and Z commands");
    const std::string text = value.get<std::string>();
    Path path;
    size_t at = 0;
    auto number = [&]() {
      while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
      const char* start = text.c_str() + at;
      char* end = nullptr;
      const double v = std::strtod(start, &end);
      if (end == start) throw ImportError("path \"" + text + "\": expected a number at " + std::to_string(at + 1));
      if (!std::isfinite(v) || std::fabs(v) > LARGEST) throw ImportError("path \"" + text + "\": a number is out of range");
      at += static_cast<size_t>(end - start);
      return v;
    };
    bool started = false;
    while (true) {
      while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
      if (at >= text.size()) break;
      const char op = text[at++];
      // Also holds after Z, which clears started: the next subpath needs an M of its own.
      if (op != 'M' && !started) throw ImportError("path \"" + text + "\": must start with M");
      switch (op) {
        case 'M': {
          // x gets a statement of its own because the order in which call arguments are evaluated
          // is not fixed; two number() calls in one argument list could swap the coordinates.
          const double x = number();
          path.MoveTo(Point(x, number()));
          started = true;
          break;
        }
        case 'L': {
          const double x = number();
          path.LineTo(Point(x, number()));
          break;
        }
        case 'C': {
          double v[6];
          for (double& n : v) n = number();
          path.CubicTo(Point(v[0], v[1]), Point(v[2], v[3]), Point(v[4], v[5]));
          break;
        }
        case 'Z':
          path.Close();
          started = false;
          break;
        default:
          throw ImportError("path \"" + text + "\": unknown command '" + std::string(1, op) + "'");
      }
    }
    if (path.Empty()) throw ImportError("a path must not be empty");
    return path;
  }

  static std::string StringField(const json& item, const char* name) {
    if (!item[name].is_string()) throw ImportError(std::string("\"") + name + "\" must be a string");
    return item[name].get<std::string>();
  }

  const LoadedFont& Font(const json& item) {
    // Names are taken relative to the script's folder; an absolute name replaces the folder, as
    // path's / operator does.
    const std::filesystem::path file =
        item.contains("font") ? folder_ / item["font"].get<std::string>() : std::filesystem::path(DEFAULT_FONT);
    // The face as the document names it, when it says.
    const std::string family = item.contains("fontFamily") ? StringField(item, "fontFamily") : "";
    const std::string style = item.contains("fontStyle") ? StringField(item, "fontStyle") : "";
    // The names belong to the key because they are stored in the FontFile: one file under two
    // families is loaded twice.
    const std::string key = file.string() + '\n' + family + '\n' + style;
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    auto font = std::make_shared<FontFile>();
    font->bytes = ReadFile(file);
    font->name = file.filename().string();
    font->family = family;
    font->style = style;
    FT_Face face = nullptr;
    // Index 0 takes the first face of a collection. The buffer must not move or change from here
    // on.
    if (FT_New_Memory_Face(library_, font->bytes.data(), static_cast<FT_Long>(font->bytes.size()), 0, &face) != 0) {
      throw ImportError(file.string() + ": not a font");
    }
    if (!FT_IS_SCALABLE(face)) {
      // The face is not in fonts_ yet, so the destructor would not free it.
      FT_Done_Face(face);
      throw ImportError(file.string() + ": not a scalable font");
    }
    // References into a std::map survive later insertions, so the caller may keep this one while
    // more fonts load.
    return fonts_.emplace(key, LoadedFont{std::move(font), face}).first->second;
  }

  void Text(const json& item, int clip, Page& page) {
    if (!item["text"].is_string()) throw ImportError("\"text\" must be a string");
    const std::vector<double> at = Numbers(item.at("at"), 2, "\"at\"");
    const double size = Number(item, "size", 12);
    if (size <= 0 || size > 10000) throw ImportError("\"size\" must be above 0 and at most 10000");
    TextItem text;
    text.color = Color(item);
    text.matrix[0] = X(size);
    // Glyph outlines have y up and the page has y down, hence the minus. Size 12 in points at 600
    // dpi gives 100 and -100.
    text.matrix[3] = -Y(size);
    // The text's characters as UTF-16, through the platform's own conversion.
    const std::string utf8 = item["text"].get<std::string>();
    std::u16string characters;
    for (size_t i = 0; i < utf8.size();) {
      unsigned c = static_cast<unsigned char>(utf8[i]);
      const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (i + length > utf8.size()) throw ImportError("\"text\" is not UTF-8");
      // The lead byte keeps the bits below its length mark, each following byte adds six. For C3
      // A9: 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
      unsigned code = length == 1 ? c : c & (0xFF >> (length + 1));
      for (int k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += length;
      // A code point above U+FFFF becomes the single replacement character U+FFFD, so each decoded
      // character takes one unit and gets one glyph.
      characters.push_back(static_cast<char16_t>(code <= 0xFFFF ? code : 0xFFFD));
    }
    if (item.contains("printerFont")) {
      if (!item["printerFont"].is_string() || item["printerFont"].get<std::string>().empty()) {
        throw ImportError("\"printerFont\" must be a face name");
      }
      if (item.contains("font")) throw ImportError("a text item names a \"font\" or a \"printerFont\", not both");
      // The device lays the glyphs out; until then each takes an em, which
      // covers them wherever they land.
      text.printerFace = item["printerFont"].get<std::string>();
      for (size_t i = 0; i < characters.size(); ++i) {
        // No font file is opened, so the character code stands in the glyph's place. Size 12 from
        // x = 100 puts the glyphs at 100, 112, 124 before conversion.
        text.glyphs.push_back({characters[i], Point(at[0] + static_cast<double>(i) * size, at[1]), characters[i]});
      }
      page.items.push_back({std::move(text), clip});
      return;
    }
    const LoadedFont& font = Font(item);
    text.font = font.file;
    const double unitsPerEm = font.face->units_per_EM != 0 ? font.face->units_per_EM : 1000;
    double pen = at[0];
    for (char16_t ch : characters) {
      const FT_UInt glyph = FT_Get_Char_Index(font.face, ch);
      text.glyphs.push_back({glyph, Point(pen, at[1]), ch});
      FT_Fixed advance = 0;
      FT_Get_Advance(font.face, glyph, FT_LOAD_NO_SCALE, &advance);
      // With FT_LOAD_NO_SCALE the advance comes in font units: 1024 of 2048 units per em at size
      // 12 moves the pen by 6. The pen stays in the script's units and Point converts it for each
      // glyph.
      pen += advance / unitsPerEm * size;
    }
    page.items.push_back({std::move(text), clip});
  }

  void ImageItemOf(const json& item, int clip, Page& page) {
    const json& source = item["image"];
    std::shared_ptr<const Image> image;
    if (source.is_string()) {
      image = std::make_shared<const Image>(DecodeImage(ReadFile(folder_ / source.get<std::string>())));
    } else if (source.is_object()) {
      const double w = Number(source, "width", 0), h = Number(source, "height", 0);
      if (w < 1 || h < 1 || w > 16384 || h > 16384) throw ImportError("an image's width and height must be 1 to 16384");
      // Sides within 16384 are not enough: 16384 x 16384 is 256 Mi pixels, four times the limit.
      // The check comes before Make allocates them.
      CheckImageSize(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h), 1);
      Image made = Image::Make(Image::Format::GREY8, static_cast<int>(w), static_cast<int>(h));
      const json& grey = source.at("grey");
      if (grey.is_number()) {
        const double g = Number(source, "grey", 0);
        if (g < 0 || g > 255) throw ImportError("\"grey\" must be 0 to 255");
        std::fill(made.pixels.begin(), made.pixels.end(), static_cast<std::uint8_t>(g));
      } else {
        const std::vector<double> values = Numbers(grey, static_cast<size_t>(w * h), "\"grey\"");
        for (size_t i = 0; i < values.size(); ++i) {
          if (values[i] < 0 || values[i] > 255) throw ImportError("\"grey\" values must be 0 to 255");
          made.pixels[i / made.width * made.stride + i % made.width] = static_cast<std::uint8_t>(values[i]);
        }
      }
      image = std::make_shared<const Image>(std::move(made));
    } else {
      throw ImportError("\"image\" must name a file or describe a grey image");
    }
    // Images are not shared between items, so a file drawn twice is decoded and counted twice.
    images_.Take(*image);
    const std::vector<double> at = Numbers(item.at("at"), 4, "\"at\"");
    const PointD corner = Point(at[0], at[1]);
    // The matrix stretches a unit square over the target rectangle: width and height on the
    // diagonal, the "at" point as the offset.
    page.items.push_back({ImageItem{image, {X(at[2]), 0, 0, Y(at[3]), corner.x, corner.y}}, clip});
  }

  // Printer data as a script gives them: a string's bytes (UTF-8 as written;
  // \u001b for Esc) or {"file": NAME}.
  std::vector<std::uint8_t> Data(const json& source, const char* key) {
    if (source.is_string()) {
      const std::string text = source.get<std::string>();
      return {text.begin(), text.end()};
    }
    if (source.is_object() && source.contains("file") && source["file"].is_string()) {
      return ReadFile(folder_ / source["file"].get<std::string>());
    }
    throw ImportError(std::string("\"") + key + "\" must be a string or {\"file\": NAME}");
  }

  void Escape(const json& item, int clip, Page& page) {
    EscapeItem escape;
    if (item.contains("passthrough")) {
      // Passthrough data have no place on the page, so "at" is not read.
      escape.data = Data(item["passthrough"], "passthrough");
    } else {
      escape.kind = EscapeItem::Kind::POSTSCRIPT;
      escape.data = Data(item["eps"], "eps");
      const std::vector<double> at = Numbers(item.at("at"), 4, "\"at\"");
      const PointD corner = Point(at[0], at[1]);
      // Top left, top right and bottom left; the three fix the rectangle.
      escape.corners[0] = corner;
      escape.corners[1] = {corner.x + X(at[2]), corner.y};
      escape.corners[2] = {corner.x, corner.y + Y(at[3])};
      const double level = Number(item, "level", 1);
      if (level < 1 || level > 3 || level != std::floor(level)) throw ImportError("\"level\" must be 1, 2 or 3");
      escape.level = static_cast<std::uint32_t>(level);
    }
    page.items.push_back({std::move(escape), clip});
  }

  void Item(const json& item, int clip, Page& page) {
    if (!item.is_object()) throw ImportError("must be an object");
    // The first key matched in this chain decides the kind; an item with both "rect" and "fill" is
    // a rect.
    if (item.contains("rect")) {
      const std::vector<double> r = Numbers(item["rect"], 4, "\"rect\"");
      const PointD a = Point(r[0], r[1]);
      // Sizes go through X and Y, not Point, or the margin would be taken off twice.
      const PointD b = {a.x + X(r[2]), a.y + Y(r[3])};
      // Clamped because lround's result and the cast must fit 32 bits.
      auto edge = [](double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1e8, 1e8))); };
      // A negative width or height runs the other way from the start point; sorting keeps left at
      // or below right and top at or below bottom.
      RectItem rect{edge(std::min(a.x, b.x)), edge(std::min(a.y, b.y)), edge(std::max(a.x, b.x)), edge(std::max(a.y, b.y)),
                    Color(item)};
      page.items.push_back({rect, clip});
    } else if (item.contains("fill")) {
      page.items.push_back(
          {FillItem{ParsePath(item["fill"]), item.value("rule", "nonzero") == "evenodd", Color(item), Brush(item)}, clip});
    } else if (item.contains("stroke")) {
      StrokeItem stroke{ParsePath(item["stroke"]), {}, Color(item)};
      // A pen has one width while x and y may differ in resolution, so lengths along it take the
      // geometric mean: at 600 x 1200 dpi a point is sqrt(8.33 x 16.67), about 11.8 pixels.
      const double scale = std::sqrt(X(1) * Y(1));
      stroke.pen.width = Number(item, "width", 1) * scale;
      const std::string cap = item.value("cap", "butt"), join = item.value("join", "miter");
      stroke.pen.cap = cap == "round" ? Pen::Cap::ROUND : cap == "square" ? Pen::Cap::SQUARE : Pen::Cap::BUTT;
      stroke.pen.join = join == "round" ? Pen::Join::ROUND : join == "bevel" ? Pen::Join::BEVEL : Pen::Join::MITER;
      if (cap != "butt" && cap != "round" && cap != "square") throw ImportError("\"cap\" must be butt, round or square");
      if (join != "miter" && join != "round" && join != "bevel") throw ImportError("\"join\" must be miter, round or bevel");
      // A ratio, not a length, so it is left unscaled.
      stroke.pen.miterLimit = Number(item, "miterLimit", 10);
      if (item.contains("dash")) {
        for (double d : Numbers(item["dash"], 0, "\"dash\"")) {
          if (d < 0) throw ImportError("\"dash\" lengths must not be negative");
          stroke.pen.dashes.push_back(d * scale);
        }
      }
      stroke.pen.dashPhase = Number(item, "phase", 0) * scale;
      page.items.push_back({std::move(stroke), clip});
    } else if (item.contains("text")) {
      Text(item, clip, page);
    } else if (item.contains("image")) {
      ImageItemOf(item, clip, page);
    } else if (item.contains("passthrough") || item.contains("eps")) {
      Escape(item, clip, page);
    } else if (item.contains("clip") || item.contains("clipRect")) {
      ::Clip shape;
      shape.parent = clip;
      if (item.contains("clip")) {
        shape.kind = Clip::Kind::PATH;
        shape.path = ParsePath(item["clip"]);
        shape.evenOdd = item.value("rule", "nonzero") == "evenodd";
      } else {
        const std::vector<double> r = Numbers(item["clipRect"], 4, "\"clipRect\"");
        const PointD a = Point(r[0], r[1]);
        shape.rect = {a.x, a.y, a.x + X(r[2]), a.y + Y(r[3])};
      }
      // Appended before its children are read, so that they can name its index and a parent always
      // stands ahead of the clips inside it. The index is computed before the call; deeper clips
      // that grow the vector do not change it.
      page.clips.push_back(std::move(shape));
      Items(item.at("items"), static_cast<int>(page.clips.size() - 1), page);
    } else {
      throw ImportError("must have one of rect, fill, stroke, text, image, passthrough, eps, clip or clipRect");
    }
  }

  std::filesystem::path folder_;
  PageGeometry geometry_;
  bool pixels_;
  FT_Library library_ = nullptr;
  std::map<std::string, LoadedFont> fonts_;
  PageImageBudget images_;
};

}  // namespace

Document ImportPageScript(std::string_view script, const std::filesystem::path& folder, const PageGeometry& geometry,
                          const PageSelection& selection) {
  json root;
  try {
    root = json::parse(script);
  } catch (const json::exception& e) {
    throw ImportError(std::string("page script: not JSON: ") + e.what());
  }
  if (!root.is_object() || !root.contains("pages") || !root["pages"].is_array()) {
    throw ImportError("page script: must be an object with an array \"pages\"");
  }
  const std::string units = root.value("units", "pt");
  if (units != "pt" && units != "px") throw ImportError("page script: \"units\" must be \"pt\" or \"px\"");
  if (root.contains("title") && !root["title"].is_string()) throw ImportError("page script: \"title\" must be a string");
  Document document;
  document.title = root.value("title", "");
  ScriptReader reader(folder, geometry, units == "px");
  const json& pages = root["pages"];
  for (size_t p = 0; p < pages.size(); ++p) {
    // Skipped pages are not read, so mistakes in them go unreported; messages keep the script's
    // own page numbers.
    if (!selection.Includes(p + 1)) continue;
    Page page;
    try {
      if (!pages[p].is_object()) throw ImportError("must be an object");
      // A page without "items" still becomes a blank page.
      reader.PageItems(pages[p].contains("items") ? pages[p]["items"] : json::array(), page);
    } catch (const ImportError& e) {
      throw ImportError("page script: page " + std::to_string(p + 1) + ", " + e.what());
    }
    document.pages.push_back(std::move(page));
  }
  return document;
}

Document ImportPageScriptFile(const std::filesystem::path& file, const PageGeometry& geometry,
                              const PageSelection& selection) {
  const std::vector<std::uint8_t> bytes = ReadFile(file);
  // Names inside the script are resolved against the script's own folder.
  Document document = ImportPageScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                       file.parent_path(), geometry, selection);
  // An empty title counts as none.
  if (document.title.empty()) document.title = file.filename().string();
  return document;
}
