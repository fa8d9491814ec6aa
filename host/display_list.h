// The display list: a document's pages as the drawing calls an application
// makes, in device pixels of the printable area (x right, y down, the
// printable area's top-left corner at 0, 0). Importers build it; the page
// loop replays it into each band.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Colours are 0x00BBGGRR, red in the low byte, as the engine takes them.
using Rgb = std::uint32_t;
constexpr Rgb RGB_BLACK = 0x000000;
constexpr Rgb RGB_WHITE = 0xFFFFFF;

struct PointD {
  double x;
  double y;
};

struct RectD {
  double left;
  double top;
  double right;
  double bottom;
};

// An affine map: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  PointD Apply(PointD p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// A path of figures: a move starts one, lines and cubic curves (two
// controls and an end point each) continue it, a close ends it closed.
struct Path {
  enum class Op : std::uint8_t { MOVE, LINE, CUBIC, CLOSE };
  std::vector<Op> ops;
  std::vector<PointD> points;  // one per move and line, three per cubic, none per close

  void MoveTo(PointD p);
  void LineTo(PointD p);
  void CubicTo(PointD c1, PointD c2, PointD end);
  void Close();
  bool Empty() const { return ops.empty(); }
  // The smallest rectangle holding every point (controls included).
  RectD Bounds() const;
};

// How a stroke is drawn, in device pixels.
struct Pen {
  enum class Cap : std::uint8_t { BUTT, ROUND, SQUARE };
  enum class Join : std::uint8_t { MITER, ROUND, BEVEL };
  double width = 1;
  Cap cap = Cap::BUTT;
  Join join = Join::MITER;
  double miterLimit = 10;
  std::vector<double> dashes;  // on and off lengths; empty: solid
  double dashPhase = 0;
};

// An image's pixels: 8-bit grey, 24-bit colour (bytes blue, green, red) or
// 1-bit (a set bit black), rows top first, each padded to 4 bytes.
struct Image {
  enum class Format : std::uint8_t { GREY8, BGR24, MONO1 };
  Format format = Format::GREY8;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::vector<std::uint8_t> pixels;
  // Where the image is drawn: 1 per pixel, rows of `width` bytes; empty: everywhere.
  std::vector<std::uint8_t> opaque;

  // An image of the size with white (or clear) pixels and rows padded to 4 bytes.
  static Image Make(Format format, std::int32_t width, std::int32_t height);
};

// A font file as the document embeds it.
struct FontFile {
  std::vector<std::uint8_t> bytes;
  std::uint32_t faceIndex = 0;
  std::string name;
  // The face as the document names it (empty: the names in the font file).
  std::string family;
  std::string style;
};

// Clip regions form a tree: each item is drawn within its clip and every
// clip above it.
struct Clip {
  enum class Kind : std::uint8_t { RECT, PATH, MASK };
  int parent = -1;  // the enclosing clip; -1 none
  Kind kind = Kind::RECT;
  RectD rect{};      // Rect
  Path path;         // Path: its inside by the rule
  bool evenOdd = false;
  std::shared_ptr<const Image> mask;  // Mask: the pixels set in `opaque`, placed by `placement`
  Affine placement;
};

// What fills an area besides a plain colour: a hatch of lines in the fill's
// colour, or a repeated 1-bit pattern (set bits black).
struct FillPattern {
  static constexpr int NO_HATCH = -1;
  int hatch = NO_HATCH;  // HS_HORIZONTAL ... HS_DIAGCROSS
  std::shared_ptr<const Image> pattern;  // MONO1
};

struct FillItem {
  Path path;
  bool evenOdd = false;
  Rgb color = RGB_BLACK;
  FillPattern brush;  // none of either: the colour alone
};

struct StrokeItem {
  Path path;
  Pen pen;
  Rgb color = RGB_BLACK;
};

// A rectangle of whole pixels in one colour (right and bottom exclusive).
struct RectItem {
  std::int32_t left, top, right, bottom;
  Rgb color = RGB_BLACK;
};

// An image mapped from its unit square (0, 0 the top-left of its first row)
// by `placement`.
struct ImageItem {
  std::shared_ptr<const Image> image;
  Affine placement;
};

// A stencil: the pixels set in the image's `opaque` painted in one colour.
struct StencilItem {
  std::shared_ptr<const Image> mask;
  Affine placement;
  Rgb color = RGB_BLACK;
};

// Glyphs of one font at one size and direction.
struct TextItem {
  struct Glyph {
    std::uint32_t id;  // the font's glyph index
    PointD origin;
    char16_t character;  // 0 when unknown
  };
  std::shared_ptr<const FontFile> font;
  // A printer font asked for by its face name instead of `font`: the
  // device's font of that name, laid out with the device's widths from the
  // first glyph's origin, `matrix` giving its size.
  std::string printerFace;
  // From em space (1 = one em, y up) to device pixels: a, b, c, d of an Affine.
  double matrix[4] = {1, 0, 0, -1};
  std::vector<Glyph> glyphs;
  Rgb color = RGB_BLACK;
};

// Printer data an application hands the driver through an escape, once per
// page where the page's drawing reaches it: bytes passed through as they are
// (PASSTHROUGH), or Encapsulated PostScript whose bounding box is placed on
// a parallelogram (ENCAPSULATED_POSTSCRIPT).
struct EscapeItem {
  enum class Kind : std::uint8_t { PASSTHROUGH, POSTSCRIPT };
  Kind kind = Kind::PASSTHROUGH;
  std::vector<std::uint8_t> data;
  // PostScript: where the bounding box's top-left, top-right and bottom-left
  // corners go, and the PostScript level the data need.
  PointD corners[3] = {};
  std::uint32_t level = 1;
};

struct Item {
  std::variant<FillItem, StrokeItem, RectItem, ImageItem, StencilItem, TextItem, EscapeItem> draw;
  int clip = -1;
};

struct Page {
  std::vector<Clip> clips;
  std::vector<Item> items;
};

// Where the pages go: the device's resolution, paper and printable area in pixels.
struct PageGeometry {
  std::int32_t dpiX = 600;
  std::int32_t dpiY = 600;
  std::int32_t paperWidth = 0;
  std::int32_t paperHeight = 0;
  std::int32_t printableLeft = 0;  // the printable area's offset on the paper
  std::int32_t printableTop = 0;
  std::int32_t printableWidth = 0;
  std::int32_t printableHeight = 0;
};

struct Document {
  std::string title;
  std::vector<Page> pages;
  // What the importer read past, one line each (the PDF reader's warnings):
  // the host prints nothing itself, its caller decides whether to show them.
  std::vector<std::string> warnings;
};
