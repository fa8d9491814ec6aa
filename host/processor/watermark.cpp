/*
 * Draws the watermark as one path made of letter outlines. WatermarkItems first measures the text,
 * then has FreeType walk each glyph's outline through the four callbacks, which share an
 * OutlineSink and map the points by Placement straight into sheet pixels. The path becomes one
 * filled or stroked item, which AddWatermark copies into a sheet, so one set of items can serve
 * several sheets.
 */
#include "host/processor/watermark.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <memory>
#include <numbers>

#include "host/processor/stamp.h"
#include "host/text_convert.h"

namespace {

// The letters' outlines are a fine line: a quarter of a point.
constexpr double OUTLINE_POINTS = 0.25;

// Maps the text's own space (font units scaled to pixels, y up, 0 at the
// middle of the text's box) onto the sheet: turned, then moved to the centre.
struct Placement {
  double cosine, sine, aspect;
  PointD centre;
  PointD Apply(double x, double y) const {
    // The aspect is applied after the turn, so unequal resolutions do not skew turned letters on
    // paper; y is subtracted because the sheet's y runs down.
    return {centre.x + (x * cosine - y * sine) * aspect, centre.y - (x * sine + y * cosine)};
  }
};

struct OutlineSink {
  Path* path;
  const Placement* place;
  double scale;   // pixels per font unit
  PointD offset;  // of the glyph in text space
  PointD last{};
  bool open = false;
  PointD Map(const FT_Vector* v) const {
    return place->Apply(offset.x + static_cast<double>(v->x) * scale, offset.y + static_cast<double>(v->y) * scale);
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  // FreeType reports no end of a contour, so the next one's start closes it; WatermarkItems closes
  // the last.
  if (sink->open) sink->path->Close();
  sink->last = sink->Map(to);
  sink->path->MoveTo(sink->last);
  sink->open = true;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->last = sink->Map(to);
  sink->path->LineTo(sink->last);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const PointD c = sink->Map(control);
  const PointD end = sink->Map(to);
  const PointD start = sink->last;
  // A quadratic curve as an equal cubic: each new control point lies two thirds of the way from
  // its end to the single one, so 0, 3, 6 becomes 0, 2, 4, 6.
  sink->path->CubicTo({start.x + 2.0 / 3 * (c.x - start.x), start.y + 2.0 / 3 * (c.y - start.y)},
                      {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
  sink->last = end;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->last = sink->Map(to);
  sink->path->CubicTo(sink->Map(c1), sink->Map(c2), sink->last);
  return 0;
}

// The code points of UTF-8 text (the ticket's text is always valid).
std::u16string Characters(const std::string& text) { return WideFromUtf8(text).value_or(u""); }

}  // namespace

std::vector<Item> WatermarkItems(const WatermarkChoice& w, const PageGeometry& g) {
  if (!w.printed) return {};
  const std::shared_ptr<FontFile> font = ProcessorFont(w.face, w.bold, w.italic);
  const OpenFace open(*font);
  FT_Face face = open.Face();
  const double em = w.points * g.dpiY / 72.0;
  const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 1000;
  const double scale = em / unitsPerEm;
  const std::u16string characters = Characters(w.text);

  double width = 0;
  std::vector<std::pair<FT_UInt, double>> glyphs;
  for (char16_t c : characters) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    // A glyph that does not load is left out and adds no width.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) continue;
    glyphs.emplace_back(glyph, width);
    width += static_cast<double>(face->glyph->advance.x) * scale;
  }
  const double ascent = face->ascender * scale;
  const double descent = -face->descender * scale;
  const double radians = w.degrees * std::numbers::pi / 180;
  // An x or y of 100 puts the centre on the paper's right or top edge; taking off the printable
  // offset turns paper coordinates into printable ones.
  Placement place{std::cos(radians), std::sin(radians), static_cast<double>(g.dpiX) / g.dpiY,
                  {g.paperWidth / 2.0 * (1 + w.x / 100.0) - g.printableLeft,
                   g.paperHeight / 2.0 * (1 - w.y / 100.0) - g.printableTop}};

  Path path;
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (const auto& [glyph, pen] : glyphs) {
    // The face holds one loaded glyph at a time, so the measuring loop's outlines are gone and
    // each is loaded again.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      continue;
    }
    // Centres the text's box on 0: with ascent 90 and descent 20 the baseline is at -35 and the
    // box spans -55 to 55.
    OutlineSink sink{&path, &place, scale, {pen - width / 2, -(ascent - descent) / 2}};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    if (sink.open) path.Close();
  }
  if (path.Empty()) return {};
  // Darkness 0 is white and 100 black; 20 gives 255 - 51 = 204 for all three colours.
  const auto level = static_cast<Rgb>(255 - w.darkness * 255 / 100);
  const Rgb grey = level << 16 | level << 8 | level;
  if (w.outline) {
    StrokeItem line;
    line.path = std::move(path);
    // Below 288 dots per inch a quarter point is under one pixel, so the pen is held at 1.
    line.pen.width = std::max(1.0, OUTLINE_POINTS * g.dpiX / 72);
    line.color = grey;
    return {{std::move(line), -1}};
  }
  return {{FillItem{std::move(path), false, grey, {}}, -1}};
}

bool WatermarkOnSheet(const WatermarkChoice& w, std::size_t index) {
  switch (w.pages) {
    case WatermarkPages::FIRST:
      return index == 0;
    case WatermarkPages::FROM_SECOND:
      return index > 0;
    // CUSTOM prints on every sheet here, as does a value outside the list.
    case WatermarkPages::ALL:
    case WatermarkPages::CUSTOM:
    default:
      return true;
  }
}

void AddWatermark(const WatermarkChoice& w, const std::vector<Item>& items, Page& sheet) {
  sheet.items.insert(w.under ? sheet.items.begin() : sheet.items.end(), items.begin(), items.end());
}
