/*
 * Redraws a page's display list on a sheet through an affine map. AppendMapped adds the cell as a
 * clip, then the page's clips through MappedClip, then its items through ItemMapper. Clips refer
 * to each other, and items to clips, by index in the sheet's list, so the page's indices are
 * shifted past what the sheet already holds; this lets several pages share one sheet.
 */
#include "host/processor/page_transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

using Drawing = decltype(Item::draw);

// Only the points move; the ops are copied as they are, so both lists keep their pairing.
Path MappedPath(const Path& path, const Affine& map) {
  Path mapped;
  mapped.ops = path.ops;
  mapped.points.reserve(path.points.size());
  for (const PointD& p : path.points) mapped.points.push_back(map.Apply(p));
  return mapped;
}

// Whether the map keeps rectangles upright (scales, shifts and quarter turns).
bool KeepsUpright(const Affine& map) {
  constexpr double EPSILON = 1e-9;
  // Either the off-diagonal terms vanish (scales, flips) or the diagonal ones do (quarter turns);
  // the tolerance absorbs rounding.
  return (std::fabs(map.b) < EPSILON && std::fabs(map.c) < EPSILON) ||
         (std::fabs(map.a) < EPSILON && std::fabs(map.d) < EPSILON);
}

Clip MappedClip(const Clip& clip, const Affine& map, int parentOffset, int root) {
  Clip mapped = clip;
  // A clip without a parent gets the cell as its parent, so each chain ends at the cell. With root
  // 5 and offset 6, parent 2 becomes 8.
  mapped.parent = clip.parent < 0 ? root : clip.parent + parentOffset;
  switch (clip.kind) {
    case Clip::Kind::RECT:
      if (KeepsUpright(map)) {
        const PointD p = map.Apply({clip.rect.left, clip.rect.top});
        const PointD q = map.Apply({clip.rect.right, clip.rect.bottom});
        // A flip or quarter turn can swap the corners, so left, top, right and bottom are sorted
        // out again.
        mapped.rect = {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
      } else {
        // A tilted rectangle no longer fits the RECT kind, so its outline becomes a path clip.
        mapped.kind = Clip::Kind::PATH;
        mapped.path = MappedPath(RectanglePath(clip.rect), map);
        mapped.evenOdd = false;
      }
      break;
    case Clip::Kind::PATH:
      mapped.path = MappedPath(clip.path, map);
      break;
    case Clip::Kind::MASK:
      mapped.placement = Then(clip.placement, map);
      break;
  }
  return mapped;
}

// The drawing of one item, mapped; lengths of pens grow with the map's scale.
struct ItemMapper {
  // Held by reference: the map must outlive the mapper.
  const Affine& map;
  double scale;

  Drawing operator()(const FillItem& fill) const {
    return FillItem{MappedPath(fill.path, map), fill.evenOdd, fill.color, fill.brush};
  }
  Drawing operator()(const StrokeItem& stroke) const {
    StrokeItem mapped{MappedPath(stroke.path, map), stroke.pen, stroke.color};
    // The pen has a single width, so one factor serves both directions; dashes and phase take the
    // same one to keep the pattern in proportion.
    mapped.pen.width *= scale;
    for (double& dash : mapped.pen.dashes) dash *= scale;
    mapped.pen.dashPhase *= scale;
    return mapped;
  }
  // Whole pixels no longer fall on whole pixels: a filled rectangle instead.
  Drawing operator()(const RectItem& rect) const {
    const RectD r{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    return FillItem{MappedPath(RectanglePath(r), map), false, rect.color, {}};
  }
  Drawing operator()(const ImageItem& image) const { return ImageItem{image.image, Then(image.placement, map)}; }
  Drawing operator()(const StencilItem& stencil) const {
    return StencilItem{stencil.mask, Then(stencil.placement, map), stencil.color};
  }
  // Raw printer data cannot be moved; PostScript goes onto the mapped corners.
  Drawing operator()(const EscapeItem& escape) const {
    EscapeItem mapped = escape;
    for (PointD& corner : mapped.corners) corner = map.Apply(corner);
    return mapped;
  }
  Drawing operator()(const TextItem& text) const {
    TextItem mapped = text;
    const double* m = text.matrix;
    // The map's linear part times the text matrix, whose columns are (m[0], m[1]) and (m[2],
    // m[3]). The shift is left out here because the glyph origins below carry it.
    mapped.matrix[0] = map.a * m[0] + map.c * m[1];
    mapped.matrix[1] = map.b * m[0] + map.d * m[1];
    mapped.matrix[2] = map.a * m[2] + map.c * m[3];
    mapped.matrix[3] = map.b * m[2] + map.d * m[3];
    for (TextItem::Glyph& glyph : mapped.glyphs) glyph.origin = map.Apply(glyph.origin);
    return mapped;
  }
};

}  // namespace

Path RectanglePath(const RectD& r) {
  Path path;
  path.MoveTo({r.left, r.top});
  path.LineTo({r.right, r.top});
  path.LineTo({r.right, r.bottom});
  path.LineTo({r.left, r.bottom});
  path.Close();
  return path;
}

// Order matters: if a doubles and b shifts by 10, x = 3 goes to 6 and then 16; the other way round
// it would be 26.
Affine Then(const Affine& a, const Affine& b) {
  return {b.a * a.a + b.c * a.b, b.b * a.a + b.d * a.b, b.a * a.c + b.c * a.d,
          b.b * a.c + b.d * a.d, b.a * a.e + b.c * a.f + b.e, b.b * a.e + b.d * a.f + b.f};
}

void AppendMapped(const Page& page, const Affine& map, const RectD& cell, Page& sheet) {
  // The index the cell clip is about to take; the page's clips start right after it.
  const int root = static_cast<int>(sheet.clips.size());
  Clip cellClip;
  cellClip.rect = cell;
  sheet.clips.push_back(std::move(cellClip));
  const int offset = static_cast<int>(sheet.clips.size());
  for (const Clip& clip : page.clips) sheet.clips.push_back(MappedClip(clip, map, offset, root));
  // The square root of the area factor: 0.5 for a half-size map, 1 for a quarter turn, 4 when x
  // grows by 2 and y by 8.
  const ItemMapper mapper{map, std::sqrt(std::fabs(map.a * map.d - map.b * map.c))};
  for (const Item& item : page.items) {
    // Items without a clip are held by the cell; the rest reach it through their clip's parents.
    sheet.items.push_back({std::visit(mapper, item.draw), item.clip < 0 ? root : item.clip + offset});
  }
}
