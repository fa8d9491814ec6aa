/*
 * Keeps a set of pixels as horizontal bands, each with a list of spans that holds for all its
 * rows. Bands are ordered from top to bottom without overlapping, spans from left to right without
 * touching, and bands without spans are not stored. The builders establish this form by sorting
 * and merging, and intersection and row lookup depend on it.
 */
#include "engine/region.h"

#include <algorithm>

namespace {

bool SameSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Span& x, const Span& y) {
           return x.left == y.left && x.right == y.right;
         });
}

// Sorts spans and merges those that overlap or touch.
std::vector<Span> Normalise(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (span.left >= span.right) continue;
    // Ends are exclusive, so spans 0 to 4 and 4 to 9 touch and become 0 to 9.
    if (!merged.empty() && span.left <= merged.back().right) {
      merged.back().right = std::max(merged.back().right, span.right);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace

std::vector<Span> IntersectSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
  std::vector<Span> out;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const LONG left = std::max(a[i].left, b[j].left);
    const LONG right = std::min(a[i].right, b[j].right);
    if (left < right) out.push_back({left, right});
    // The span that ends first cannot meet anything further along the other list, so it is the one
    // to leave behind. Both lists must be sorted and free of overlaps.
    if (a[i].right < b[j].right) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

Region Region::FromRect(const RECTL& rect) {
  Region region;
  if (rect.left < rect.right && rect.top < rect.bottom) {
    region.bands_.push_back({rect.top, rect.bottom, {{rect.left, rect.right}}});
  }
  return region;
}

// Cuts the plane at every top and bottom edge. Rectangles covering rows 0 to 10 and 5 to 15 give
// bands 0 to 5, 5 to 10 and 10 to 15, and each rectangle covers a band fully or not at all.
Region Region::FromRects(const std::vector<RECTL>& rects) {
  std::vector<LONG> edges;
  for (const RECTL& rect : rects) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    edges.push_back(rect.top);
    edges.push_back(rect.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Region region;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    std::vector<Span> spans;
    for (const RECTL& rect : rects) {
      if (rect.left < rect.right && rect.top <= edges[e] && rect.bottom >= edges[e + 1]) {
        spans.push_back({rect.left, rect.right});
      }
    }
    spans = Normalise(std::move(spans));
    if (!spans.empty()) region.bands_.push_back({edges[e], edges[e + 1], std::move(spans)});
  }
  region.Coalesce();
  return region;
}

Region Region::FromRows(LONG top, const std::vector<std::vector<Span>>& rows) {
  Region region;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<Span> spans = Normalise(rows[i]);
    // An empty row leaves a gap, and the bottom check below keeps bands from joining across it.
    if (spans.empty()) continue;
    const LONG y = top + static_cast<LONG>(i);
    if (!region.bands_.empty() && region.bands_.back().bottom == y && SameSpans(region.bands_.back().spans, spans)) {
      region.bands_.back().bottom = y + 1;
    } else {
      region.bands_.push_back({y, y + 1, std::move(spans)});
    }
  }
  return region;
}

Region Region::Intersect(const Region& other) const {
  Region out;
  size_t i = 0;
  size_t j = 0;
  while (i < bands_.size() && j < other.bands_.size()) {
    const RegionBand& a = bands_[i];
    const RegionBand& b = other.bands_[j];
    const LONG top = std::max(a.top, b.top);
    const LONG bottom = std::min(a.bottom, b.bottom);
    if (top < bottom) {
      std::vector<Span> spans = IntersectSpans(a.spans, b.spans);
      if (!spans.empty()) out.bands_.push_back({top, bottom, std::move(spans)});
    }
    if (a.bottom < b.bottom) {
      ++i;
    } else {
      ++j;
    }
  }
  // Clipping can leave equal spans in adjoining bands that differed before, so they are joined
  // again.
  out.Coalesce();
  return out;
}

Region Region::Intersect(const RECTL& rect) const { return Intersect(FromRect(rect)); }

RECTL Region::Bounds() const {
  if (bands_.empty()) return {0, 0, 0, 0};
  // The first and last spans of a band give its extremes, as spans are sorted and no band is
  // empty.
  RECTL bounds = {bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
                  bands_.back().bottom};
  for (const RegionBand& band : bands_) {
    bounds.left = std::min(bounds.left, band.spans.front().left);
    bounds.right = std::max(bounds.right, band.spans.back().right);
  }
  return bounds;
}

std::vector<RECTL> Region::Rects() const {
  std::vector<RECTL> rects;
  for (const RegionBand& band : bands_) {
    for (const Span& span : band.spans) rects.push_back({span.left, band.top, span.right, band.bottom});
  }
  return rects;
}

// Binary search for the first band ending below row y; if it starts after y, the row lies in a
// gap. The pointer refers into the region and lasts only while its bands are unchanged.
const std::vector<Span>* Region::Row(LONG y) const {
  auto band = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](LONG row, const RegionBand& b) { return row < b.bottom; });
  if (band == bands_.end() || band->top > y) return nullptr;
  return &band->spans;
}

void Region::Coalesce() {
  std::vector<RegionBand> joined;
  for (RegionBand& band : bands_) {
    if (!joined.empty() && joined.back().bottom == band.top && SameSpans(joined.back().spans, band.spans)) {
      joined.back().bottom = band.bottom;
    } else {
      joined.push_back(std::move(band));
    }
  }
  bands_ = std::move(joined);
}
