// pxpicgen: draws the pictures of the property sheets (our own artwork, made
// from simple shapes) as PNG files, and the resource sources of the printer
// and mailbox pictures with their click areas (printer.txt, mailbox.txt).
//
//   pxpicgen OUTPUT-FOLDER
//
// Magenta (0xFF00FF) is the colour the pages draw as transparent.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t CLEAR = 0xFF00FF;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t GREY = 0x808080;
constexpr std::uint32_t LIGHT = 0xC0C0C0;
constexpr std::uint32_t PALE = 0xE0E0E0;
constexpr std::uint32_t DARK = 0x404040;
constexpr std::uint32_t BLUE = 0x0000FF;
constexpr std::uint32_t RED = 0xD00000;
constexpr std::uint32_t GREEN = 0x00A000;
constexpr std::uint32_t YELLOW = 0xFFD700;
constexpr std::uint32_t HIGHLIGHT = 0x00C0FF;

class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t fill = CLEAR)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}
  int width() const { return width_; }
  int height() const { return height_; }
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
  }
  std::uint32_t Get(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
    Fill(x0, y0, x1, y0 + 1, c);
    Fill(x0, y1 - 1, x1, y1, c);
    Fill(x0, y0, x0 + 1, y1, c);
    Fill(x1 - 1, y0, x1, y1, c);
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * error;
      if (e2 >= dy) error += dy, x0 += sx;
      if (e2 <= dx) error += dx, y0 += sy;
    }
  }
  // A filled polygon (even-odd rule, pixel centres).
  void Polygon(const std::vector<std::pair<int, int>>& points, std::uint32_t c) {
    for (int y = 0; y < height_; ++y) {
      std::vector<double> xs;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        const auto [bx, by] = points[(i + 1) % points.size()];
        const double cy = y + 0.5;
        if ((ay <= cy) == (by <= cy)) continue;
        xs.push_back(ax + (cy - ay) * (bx - ax) / double(by - ay));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = int(std::ceil(xs[i] - 0.5)); x < int(std::ceil(xs[i + 1] - 0.5)); ++x) Set(x, y, c);
    }
  }
  void Disc(int cx, int cy, int r, std::uint32_t c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) Set(cx + x, cy + y, c);
  }
  // Another canvas on this one; its magenta pixels leave this one's.
  void Draw(const Canvas& other, int x0, int y0) {
    for (int y = 0; y < other.height_; ++y)
      for (int x = 0; x < other.width_; ++x)
        if (other.Get(x, y) != CLEAR) Set(x0 + x, y0 + y, other.Get(x, y));
  }
  Canvas Transformed(bool flipX, bool flipY) const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.Set(flipX ? width_ - 1 - x : x, flipY ? height_ - 1 - y : y, Get(x, y));
    return out;
  }
  // Scaled by s (nearest pixel).
  Canvas Scaled(double s) const {
    Canvas out(std::max(1, int(width_ * s)), std::max(1, int(height_ * s)));
    for (int y = 0; y < out.height_; ++y)
      for (int x = 0; x < out.width_; ++x)
        out.Set(x, y, Get(std::min(width_ - 1, int(x / s)), std::min(height_ - 1, int(y / s))));
    return out;
  }
  void Save(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : pixels_) {
      rgb.push_back(static_cast<std::uint8_t>(p >> 16));
      rgb.push_back(static_cast<std::uint8_t>(p >> 8));
      rgb.push_back(static_cast<std::uint8_t>(p));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
      throw std::runtime_error(path.string() + ": " + image.message);
    }
  }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// Digits 0-9 and a few letters in a 3 by 5 pixel font.
void Glyph(Canvas& c, char ch, int x, int y, std::uint32_t colour, int scale = 1) {
  static const char* const DIGITS[] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                       "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                       "111101111101111", "111101111001111"};
  static const char* const LETTERS =
      "A010101111101101"
      "F111100110100100"
      "a000011101101011"
      "!010010010000010"
      "x000101010101000";
  const char* bits = nullptr;
  if (ch >= '0' && ch <= '9') bits = DIGITS[ch - '0'];
  for (int i = 0; LETTERS[i] != 0 && bits == nullptr; i += 16)
    if (LETTERS[i] == ch) bits = LETTERS + i + 1;
  if (bits == nullptr) return;
  for (int k = 0; k < 15; ++k)
    if (bits[k] == '1')
      c.Fill(x + (k % 3) * scale, y + (k / 3) * scale, x + (k % 3 + 1) * scale, y + (k / 3 + 1) * scale, colour);
}

// A sheet: white, black frame, grey shadow along the right and bottom.
void Sheet(Canvas& c, int x0, int y0, int x1, int y1, bool shadow = true) {
  if (shadow) {
    c.Fill(x1, y0 + 3, x1 + 2, y1 + 2, GREY);
    c.Fill(x0 + 3, y1, x1 + 2, y1 + 2, GREY);
  }
  c.Fill(x0, y0, x1, y1, WHITE);
  c.Frame(x0, y0, x1, y1, BLACK);
}

// A document's content in a box: a heading, lines of text and a picture, so
// that turning and mirroring show.
Canvas Document(int width, int height) {
  Canvas c(width, height, WHITE);
  const int m = std::max(2, width / 10);
  c.Fill(m, m, width - m, m + std::max(2, height / 12), BLUE);
  const int pictureTop = m + height / 6;
  c.Polygon({{m, pictureTop + height / 4}, {m + width / 4, pictureTop}, {m + width / 2, pictureTop + height / 4}},
            GREEN);
  c.Disc(width - m - width / 8, pictureTop + height / 10, std::max(1, width / 12), RED);
  for (int y = pictureTop + height / 4 + 3; y + 2 < height - m; y += std::max(3, height / 10))
    c.Fill(m, y, y % 2 ? width - m : width - 2 * m, y + 1, GREY);
  return c;
}

struct Writer {
  std::filesystem::path folder;
  void operator()(const std::string& name, const Canvas& c) const { c.Save(folder / (name + ".png")); }
};

// Page layout pictures (80 by 80): a portrait sheet (13, 3)-(66, 75) or a
// landscape one (3, 13)-(75, 66), holding the document scaled, n-up, or as a
// poster across sheets.
Canvas LayoutSheet(bool landscape) {
  Canvas c(80, 80);
  if (landscape)
    Sheet(c, 3, 13, 75, 66);
  else
    Sheet(c, 13, 3, 66, 75);
  return c;
}

Canvas ScaledLayout(bool landscape, int percent) {
  Canvas c = LayoutSheet(landscape);
  const int x0 = landscape ? 3 : 13, y0 = landscape ? 13 : 3, w = landscape ? 72 : 53, h = landscape ? 53 : 72;
  const double s = percent / 100.0;
  const int dw = std::max(4, int((w - 4) * s)), dh = std::max(4, int((h - 4) * s));
  const Canvas doc = Document(dw, dh);
  for (int y = 0; y < std::min(dh, h - 4); ++y)
    for (int x = 0; x < std::min(dw, w - 4); ++x) c.Set(x0 + 2 + x, y0 + 2 + y, doc.Get(x, y));
  return c;
}

Canvas NupLayout(bool landscapeDocument, int pages) {
  // Two pages turn the sheet.
  const bool landscapeSheet = pages == 2 ? !landscapeDocument : landscapeDocument;
  Canvas c = LayoutSheet(landscapeSheet);
  const int x0 = landscapeSheet ? 3 : 13, y0 = landscapeSheet ? 13 : 3;
  const int w = landscapeSheet ? 72 : 53, h = landscapeSheet ? 53 : 72;
  int cols = 1, rows = 1;
  if (pages == 2)
    (landscapeSheet ? cols : rows) = 2;
  else
    cols = rows = static_cast<int>(std::lround(std::sqrt(pages)));
  const int cw = (w - 2) / cols, ch = (h - 2) / rows;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      const Canvas doc = Document(std::max(3, cw - 2), std::max(3, ch - 2));
      c.Draw(doc, x0 + 2 + k * cw, y0 + 2 + r * ch);
      if (pages > 1) c.Frame(x0 + 1 + k * cw, y0 + 1 + r * ch, x0 + 1 + (k + 1) * cw, y0 + 1 + (r + 1) * ch, LIGHT);
    }
  return c;
}

Canvas PosterLayout(bool landscape, int n) {
  Canvas c(80, 80);
  const int w = landscape ? 72 : 53, h = landscape ? 53 : 72, x0 = landscape ? 3 : 13, y0 = landscape ? 13 : 3;
  const Canvas doc = Document(w, h);
  c.Draw(doc, x0, y0);
  for (int i = 0; i <= n; ++i) {
    c.Fill(x0 + i * (w - 1) / n, y0, x0 + i * (w - 1) / n + 1, y0 + h, BLACK);
    c.Fill(x0, y0 + i * (h - 1) / n, x0 + w, y0 + i * (h - 1) / n + 1, BLACK);
  }
  c.Fill(x0 + w, y0 + 3, x0 + w + 2, y0 + h + 2, GREY);
  c.Fill(x0 + 3, y0 + h, x0 + w + 2, y0 + h + 2, GREY);
  return c;
}

// Copies (48 by 32): two sets, collated 1 2 3 / 1 2 3, or 1 1 / 2 2 / 3 3.
Canvas Copies(bool collated) {
  Canvas c(48, 32);
  const char sets[2][3] = {{'1', '2', '3'}, {'1', '2', '3'}};
  for (int s = 0; s < 2; ++s)
    for (int p = 2; p >= 0; --p) {
      const int x = 2 + s * 24 + p * 4, y = 2 + p * 3;
      Sheet(c, x, y, x + 14, y + 20, false);
      const char digit = collated ? sets[s][p] : static_cast<char>('1' + (s * 3 + p) / 2);
      Glyph(c, digit, x + 4, y + 6, BLACK, 2);
    }
  return c;
}

// The printer (120 by 100) and what is drawn over it. Its areas are the
// quadrilaterals of the picture layout.
struct Quad {
  int x0, y0, x1, y1;
};
constexpr int PRINTER_W = 120, PRINTER_H = 100;
constexpr Quad TRAY1{14, 46, 96, 56};
constexpr Quad TRAY2{14, 60, 96, 70};
constexpr Quad TRAY3{14, 74, 96, 84};
constexpr Quad TRAY4{14, 86, 96, 96};
constexpr Quad TRAY3B{14, 72, 96, 78};

void Tray(Canvas& c, const Quad& q, std::uint32_t face) {
  c.Fill(q.x0, q.y0, q.x1, q.y1, face);
  c.Frame(q.x0, q.y0, q.x1, q.y1, DARK);
  c.Fill((q.x0 + q.x1) / 2 - 8, q.y0 + 3, (q.x0 + q.x1) / 2 + 8, q.y0 + 5, DARK);
}

Canvas Printer(bool options) {
  Canvas c(PRINTER_W, PRINTER_H);
  // body, output bin and control panel
  c.Polygon({{10, 18}, {100, 18}, {100, 58}, {10, 58}}, PALE);
  c.Frame(10, 18, 100, 58, DARK);
  c.Polygon({{20, 8}, {90, 8}, {96, 18}, {14, 18}}, LIGHT);
  c.Line(20, 8, 90, 8, DARK);
  c.Fill(28, 10, 82, 14, WHITE);
  c.Fill(70, 22, 94, 30, DARK);
  c.Disc(74, 26, 1, GREEN);
  Tray(c, TRAY1, LIGHT);
  // the multi-purpose tray, opened at the right
  c.Polygon({{100, 34}, {118, 30}, {118, 34}, {100, 44}}, LIGHT);
  c.Line(100, 34, 118, 30, DARK);
  c.Line(100, 44, 118, 34, DARK);
  if (options) {
    c.Fill(10, 58, 100, 98, PALE);
    c.Frame(10, 58, 100, 98, DARK);
    Tray(c, TRAY2, LIGHT);
    Tray(c, TRAY3, LIGHT);
    Tray(c, TRAY4, LIGHT);
  }
  return c;
}

Canvas LowerTray() {
  Canvas c(PRINTER_W, PRINTER_H);
  c.Fill(10, 58, 100, 72, PALE);
  c.Frame(10, 58, 100, 72, DARK);
  Tray(c, TRAY2, LIGHT);
  return c;
}

Canvas Highlight(const Quad& q) {
  Canvas c(PRINTER_W, PRINTER_H);
  Tray(c, q, HIGHLIGHT);
  return c;
}

Canvas MpHighlight() {
  Canvas c(PRINTER_W, PRINTER_H);
  c.Polygon({{100, 34}, {118, 30}, {118, 34}, {100, 44}}, HIGHLIGHT);
  return c;
}

// A picture's size and click areas as a resource source: [rcdata ID] of
// 32-bit integers, the width and height, then four corners (x, y) an area.
std::string AreasSource(const std::string& id, int width, int height, const std::vector<std::array<int, 8>>& areas) {
  std::vector<std::int32_t> values{width, height};
  for (const auto& area : areas) values.insert(values.end(), area.begin(), area.end());
  std::string text = "[rcdata " + id + "]\n";
  char hex[8];
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (int b = 0; b < 4; ++b) {
      std::snprintf(hex, sizeof hex, "%02X ", (static_cast<std::uint32_t>(values[i]) >> (8 * b)) & 0xFF);
      text += hex;
    }
    if (i % 4 == 3 || i + 1 == values.size()) text.back() = '\n';
  }
  return text;
}

std::array<int, 8> Corners(const Quad& q) { return {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y1}; }

// The printer picture and its picture layout: six areas (tray 1, tray 2,
// tray 3, tray 4, tray 3 of the second tray unit, multi-purpose tray).
std::string PrinterSource() {
  std::string text = "# Generated by pxpicgen: the printer picture and its click areas.\n";
  text += AreasSource("13500 IDR_PICTURE_LAYOUT", PRINTER_W, PRINTER_H,
                      {Corners(TRAY1),
                       Corners(TRAY2),
                       Corners(TRAY3),
                       Corners(TRAY4),
                       Corners(TRAY3B),
                       {100, 34, 118, 30, 118, 34, 100, 44}});
  for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{13118, "printer"},
                                                                         {13119, "printer-lower-tray"},
                                                                         {13131, "printer-tray1-chosen"},
                                                                         {13132, "printer-tray2-chosen"},
                                                                         {13136, "printer-mp-tray-chosen"},
                                                                         {13210, "printer-options"}}) {
    text += "[bitmap " + std::to_string(id) + "] " + name + ".png\n";
  }
  return text;
}

// Section buttons (32 by 32).
Canvas SectionButton(int kind) {
  Canvas c(32, 32);
  switch (kind) {
    case 0:  // print quality: a fine and a coarse curve
      Sheet(c, 6, 3, 26, 29);
      for (int x = 9; x < 23; ++x) c.Set(x, 16 + int(5 * std::sin((x - 9) / 2.2)), BLACK);
      for (int x = 9; x < 23; x += 2)
        c.Fill(x, 22 + int(3 * std::sin((x - 9) / 2.2)), x + 2, 24 + int(3 * std::sin((x - 9) / 2.2)), BLACK);
      break;
    case 1:  // duplex: a sheet and its back
      Sheet(c, 4, 6, 20, 28);
      Sheet(c, 12, 2, 28, 24);
      Glyph(c, '1', 8, 14, BLACK);
      Glyph(c, '2', 18, 10, BLACK);
      break;
    case 2:  // watermark: a diagonal band on a page
      Sheet(c, 6, 3, 26, 29);
      for (int i = 0; i < 16; ++i) c.Fill(9 + i, 24 - i, 11 + i, 26 - i, LIGHT);
      break;
    case 3:  // page setting: a page and a smaller copy
      Sheet(c, 4, 3, 24, 29);
      c.Draw(Document(10, 13), 7, 6);
      c.Line(18, 20, 27, 29, BLUE);
      c.Line(27, 29, 27, 24, BLUE);
      c.Line(27, 29, 22, 29, BLUE);
      break;
    case 4:  // device options: a gear
      c.Disc(16, 16, 10, GREY);
      for (int a = 0; a < 8; ++a)
        c.Disc(16 + int(11 * std::cos(a * 0.785)), 16 + int(11 * std::sin(a * 0.785)), 3, GREY);
      c.Disc(16, 16, 4, CLEAR);
      break;
    default:  // destination: a stack of trays
      for (int t = 0; t < 4; ++t) {
        c.Fill(5, 5 + t * 6, 27, 9 + t * 6, t == 1 ? BLUE : LIGHT);
        c.Frame(5, 5 + t * 6, 27, 9 + t * 6, DARK);
      }
      break;
  }
  return c;
}

// Resolution (128 by 115): the same curve in squares of 1, 2 or 4 pixels,
// half of them left out with toner save.
Canvas Resolution(int cell, bool tonerSave) {
  Canvas c(128, 115);
  Sheet(c, 4, 2, 122, 111);
  for (int y = 8; y < 104; y += cell)
    for (int x = 10; x < 116; x += cell) {
      const double dx = (x - 63) / 44.0, dy = (y - 56) / 42.0;
      const double r = dx * dx + dy * dy;
      if (r < 1.0 && r > 0.55) {
        if (tonerSave && ((x / cell + y / cell) % 2 != 0)) continue;
        c.Fill(x, y, x + cell, y + cell, tonerSave ? GREY : BLACK);
      }
    }
  return c;
}

// The content of the page-setting picture: plain, mirrored, reversed or both.
Canvas PageContent(bool wide, int variant) {
  const Canvas doc = wide ? Document(80, 60) : Document(60, 80);
  const bool mirror = variant == 1 || variant == 3, reverse = variant == 2 || variant == 3;
  return doc.Transformed(mirror != reverse, reverse);
}

// Duplex (128 by 128): the front and back of a sheet, the binding edge
// marked, and an arrow showing the turn.
Canvas Duplex(bool turned, int type) {
  Canvas c(128, 128);
  const bool wide = turned;
  const int fw = wide ? 70 : 52, fh = wide ? 52 : 70;
  Sheet(c, 10, 10, 10 + fw, 10 + fh);
  Glyph(c, '1', 10 + fw / 2 - 6, 10 + fh / 2 - 10, BLACK, 4);
  if (type < 0) return c;
  Sheet(c, 118 - fw, 118 - fh, 118, 118);
  // The binding edge (0 left, 1 right, 2 top, 3 bottom) as the sheet lies;
  // the back reads the other way up when the sheet turns over its top or
  // bottom edge, unless the type says "no reverse".
  static const int UPRIGHT[] = {0, 1, 2, 3, 2, 3};
  static const int TURNED[] = {2, 3, 1, 0, 2, 3};
  const int edge = (turned ? TURNED : UPRIGHT)[type];
  const bool upsideDown = edge >= 2 && type < 4;
  Canvas two(12, 20);
  Glyph(two, '2', 0, 0, BLACK, 4);
  c.Draw(upsideDown ? two.Transformed(true, true) : two, 118 - fw / 2 - 6, 118 - fh / 2 - 10);
  const auto mark = [&](int x0, int y0, int x1, int y1) {
    if (edge == 0) c.Fill(x0, y0, x0 + 3, y1, RED);
    if (edge == 1) c.Fill(x1 - 3, y0, x1, y1, RED);
    if (edge == 2) c.Fill(x0, y0, x1, y0 + 3, RED);
    if (edge == 3) c.Fill(x0, y1 - 3, x1, y1, RED);
  };
  mark(10, 10, 10 + fw, 10 + fh);
  mark(118 - fw, 118 - fh, 118, 118);
  for (int i = 0; i < 3; ++i) c.Line(14 + fw + i, 24 + i, 110 - i, 114 - fh - i, BLUE);
  return c;
}

Canvas Warning() {
  Canvas c(16, 16);
  c.Polygon({{8, 0}, {16, 15}, {0, 15}}, YELLOW);
  c.Line(8, 0, 15, 14, BLACK);
  c.Line(8, 0, 0, 14, BLACK);
  c.Fill(0, 14, 16, 15, BLACK);
  c.Fill(7, 4, 9, 10, BLACK);
  c.Fill(7, 11, 9, 13, BLACK);
  return c;
}

// Support buttons (48 by 48).
Canvas SupportButton(int which, bool enabled) {
  Canvas c(48, 48);
  const std::uint32_t ink = enabled ? BLUE : GREY;
  switch (which) {
    case 0:  // support desk: a globe
      c.Disc(24, 24, 20, enabled ? 0x80C0FF : LIGHT);
      for (int a = -20; a <= 20; ++a) {
        c.Set(24 + a, 24, ink);
        c.Set(24, 24 + a, ink);
        const int e = int(std::sqrt(400.0 - a * a) / 2);
        c.Set(24 + e, 24 + a, ink);
        c.Set(24 - e, 24 + a, ink);
      }
      break;
    case 1:  // print config: a page with a table
      Sheet(c, 8, 4, 38, 44);
      for (int y = 10; y < 40; y += 5) c.Fill(12, y, 34, y + 1, ink);
      c.Fill(22, 10, 23, 36, ink);
      break;
    case 2:  // print font: "Aa"
      Sheet(c, 8, 4, 38, 44);
      Glyph(c, 'A', 11, 14, ink, 4);
      Glyph(c, 'a', 25, 22, ink, 3);
      break;
    case 3:  // check setting: a page and a tick
      Sheet(c, 8, 4, 38, 44);
      for (int i = 0; i < 3; ++i) {
        c.Line(14, 24 + i, 21, 32 + i, GREEN);
        c.Line(21, 32 + i, 34, 14 + i, GREEN);
      }
      break;
    default:  // web update: a globe and an arrow
      c.Disc(22, 22, 16, enabled ? 0x80C0FF : LIGHT);
      c.Polygon({{30, 26}, {46, 26}, {38, 44}}, enabled ? GREEN : GREY);
      break;
  }
  return c;
}

// The mailbox unit (96 by 120): the standard tray on top, ten trays and the
// finisher, with its click areas.
constexpr Quad STANDARD_TRAY{4, 6, 40, 12};
constexpr Quad FINISHER{50, 102, 88, 116};
Quad MailboxTray(int t) { return {4, 18 + t * 10, 40, 24 + t * 10}; }

Canvas Mailbox() {
  Canvas c(96, 120);
  c.Fill(20, 2, 90, 118, PALE);
  c.Frame(20, 2, 90, 118, DARK);
  Tray(c, STANDARD_TRAY, LIGHT);
  for (int t = 0; t < 10; ++t) {
    const Quad q = MailboxTray(t);
    c.Fill(q.x0, q.y0, q.x1, q.y1, WHITE);
    c.Frame(q.x0, q.y0, q.x1, q.y1, DARK);
    Glyph(c, static_cast<char>('0' + (t + 1) % 10), 44, q.y0, BLACK);
  }
  c.Fill(FINISHER.x0, FINISHER.y0, FINISHER.x1, FINISHER.y1, LIGHT);
  c.Frame(FINISHER.x0, FINISHER.y0, FINISHER.x1, FINISHER.y1, DARK);
  c.Fill(60, 107, 78, 109, DARK);
  return c;
}

// The mailbox picture and its areas: the standard tray, trays 1 to 10 and
// the finisher.
std::string MailboxSource() {
  std::vector<std::array<int, 8>> areas{Corners(STANDARD_TRAY)};
  for (int t = 0; t < 10; ++t) areas.push_back(Corners(MailboxTray(t)));
  areas.push_back(Corners(FINISHER));
  return "# Generated by pxpicgen: the mailbox picture and its click areas.\n[bitmap 13158 IDB_MAILBOX] mailbox.png\n" +
         AreasSource("13501 IDR_MAILBOX_AREAS", 96, 120, areas);
}

// The pictures of the manual-duplex instructions (136 by 160), named by the
// templates: the printer, the stack of printed sheets and an arrow of what to
// do with it.
void Arrow(Canvas& c, int x0, int y0, int x1, int y1) {
  for (int i = -1; i <= 1; ++i) c.Line(x0 + i, y0, x1 + i, y1, RED);
  const double a = std::atan2(y1 - y0, x1 - x0);
  for (const double side : {2.6, -2.6}) {
    c.Line(x1, y1, x1 + int(8 * std::cos(a + side)), y1 + int(8 * std::sin(a + side)), RED);
  }
}

void Stack(Canvas& c, int x, int y, bool printedUp) {
  for (int k = 3; k >= 0; --k) Sheet(c, x + 2 * k, y - 2 * k, x + 2 * k + 40, y - 2 * k + 28, k == 0);
  if (printedUp) {
    for (int row = 0; row < 4; ++row) c.Fill(x + 5, y + 5 + 5 * row, x + 34, y + 6 + 5 * row, GREY);
  }
}

Canvas Instruction(int step) {
  Canvas c(136, 160, WHITE);
  c.Draw(Printer(false), 8, 56);
  switch (step) {
    case 1:  // take the printed sheets out of the output bin
      Stack(c, 40, 40, true);
      Arrow(c, 60, 62, 60, 20);
      break;
    case 2:  // turn the stack over
      Stack(c, 10, 30, true);
      Stack(c, 84, 30, false);
      Arrow(c, 52, 20, 82, 20);
      break;
    case 3:  // back into the tray
      Stack(c, 40, 10, true);
      Arrow(c, 60, 42, 60, 104);
      break;
    case 4:  // into the multi-purpose tray
      Stack(c, 90, 10, false);
      Arrow(c, 110, 42, 118, 88);
      break;
    default:  // print the second sides
      Arrow(c, 100, 68, 100, 20);
      Glyph(c, '2', 108, 24, BLACK, 3);
      break;
  }
  return c;
}

Canvas ManualFeed() {
  Canvas c(136, 160, WHITE);
  c.Draw(Printer(false), 8, 56);
  Sheet(c, 104, 20, 130, 56);
  Arrow(c, 117, 60, 112, 92);
  return c;
}

void DrawAll(const Writer& save) {
  static const int BANDS[] = {25, 50, 75, 100, 125, 150, 175, 200, 300, 400};
  for (int landscape = 0; landscape < 2; ++landscape) {
    const std::string o = landscape ? "landscape" : "portrait";
    for (const int percent : BANDS)
      save("layout-" + o + "-scale-" + std::to_string(percent), ScaledLayout(landscape, percent));
    for (const int pages : {1, 2, 4, 9, 16, 25})
      save("layout-" + o + "-" + std::to_string(pages) + "-up", NupLayout(landscape, pages));
    for (int n = 2; n <= 5; ++n) save("layout-" + o + "-poster-" + std::to_string(n), PosterLayout(landscape, n));
  }
  save("copies-collated", Copies(true));
  save("copies-uncollated", Copies(false));
  save("printer", Printer(false));
  save("printer-options", Printer(true));
  save("printer-lower-tray", LowerTray());
  save("printer-tray1-chosen", Highlight(TRAY1));
  save("printer-tray2-chosen", Highlight(TRAY2));
  save("printer-mp-tray-chosen", MpHighlight());
  static const char* const SECTIONS[] = {"quality",      "duplex",         "watermark",
                                         "page-setting", "device-options", "destination"};
  for (int k = 0; k < 6; ++k) save(std::string("section-") + SECTIONS[k], SectionButton(k));
  static const std::pair<int, const char*> RESOLUTIONS[] = {{1, "1200"}, {2, "600"}, {4, "300"}};
  for (const auto& [cell, name] : RESOLUTIONS) {
    save(std::string("resolution-") + name, Resolution(cell, false));
    save(std::string("resolution-") + name + "-toner-save", Resolution(cell, true));
  }
  static const char* const VARIANTS[] = {"plain", "mirror", "reverse", "mirror-reverse"};
  for (int v = 0; v < 4; ++v) {
    save(std::string("page-tall-") + VARIANTS[v], PageContent(false, v));
    save(std::string("page-wide-") + VARIANTS[v], PageContent(true, v));
  }
  for (int turned = 0; turned < 2; ++turned) {
    const std::string layout = turned ? "turned" : "upright";
    save("duplex-" + layout + "-off", Duplex(turned, -1));
    for (int type = 0; type < 6; ++type) save("duplex-" + layout + "-" + std::to_string(type), Duplex(turned, type));
  }
  save("warning", Warning());
  static const char* const SUPPORT[] = {"support-desk", "print-config", "print-font", "check-setting"};
  for (int k = 0; k < 4; ++k) save(std::string("button-") + SUPPORT[k], SupportButton(k, true));
  save("button-support-desk-disabled", SupportButton(0, false));
  save("button-web-update", SupportButton(4, true));
  save("button-web-update-disabled", SupportButton(4, false));
  // The model picture of the Support page is drawn on light grey.
  Canvas model(120, 100, LIGHT);
  model.Draw(Printer(false), 0, 0);
  save("model", model);
  save("mailbox", Mailbox());
  for (int step = 1; step <= 5; ++step) save("instruction-" + std::to_string(step), Instruction(step));
  save("instruction-manual-feed", ManualFeed());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pxpicgen OUTPUT-FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    DrawAll(Writer{folder});
    for (const auto& [name, text] : {std::pair{"printer.txt", PrinterSource()}, {"mailbox.txt", MailboxSource()}}) {
      std::ofstream out(folder / name, std::ios::trunc);
      out << text;
      if (!out.flush()) throw std::runtime_error((folder / name).string() + ": cannot write");
    }
  } catch (const std::exception& e) {
    std::cerr << "pxpicgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
