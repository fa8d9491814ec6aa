#include "engine/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <limits>
#include <numeric>
#include <cmath>

namespace {

// FreeType keeps point counts in shorts; stay well inside.
constexpr size_t MOST_POINTS = 30000;
// FT_Outline_Render refuses outlines reaching farther (26.6 units: 2^18
// pixels, still far beyond every surface).
constexpr long RENDER_LIMIT = 0x1000000;
// FreeType's rasteriser walks every cell an edge crosses, in the clip or not:
// an outline reaching farther than this (pixels) beyond the clip is cut to the
// clip widened by CUT_MARGIN. No page comes near it.
constexpr LONG FAR_MARGIN = 1 << 16;
constexpr LONG CUT_MARGIN = 64;
// FreeType's grid: 26.6 units per pixel.
constexpr double GRID = 64;
// At least half of a pixel covered.
constexpr int HALF_COVERAGE = 128;

// A FreeType library for the calling thread: FreeType objects are not shared
// between threads.
FT_Library RasterLibrary() {
  // Built on a thread's first call and released when that thread ends, so nothing made from the
  // library may outlive the thread.
  struct Holder {
    FT_Library library = nullptr;
    Holder() { FT_Init_FreeType(&library); }
    ~Holder() { FT_Done_FreeType(library); }
  };
  thread_local Holder holder;
  return holder.library;
}

long ToFreeType(double pixels) { return std::lround(std::clamp(pixels, -FARTHEST, FARTHEST) * GRID); }

// A FreeType error as the engine reports it.
DWORD ErrorOf(FT_Error error) {
  if (error == 0) return ERROR_SUCCESS;
  return error == FT_Err_Out_Of_Memory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
}

// Joins the runs FreeType reports into runs of half-covered pixels.
struct RunCollector {
  const RunSink* sink;
  static constexpr LONG NO_ROW = std::numeric_limits<LONG>::min();
  LONG y = NO_ROW;
  LONG start = 0;
  LONG end = 0;

  void Flush() {
    if (y != NO_ROW && start < end) (*sink)(y, start, end);
    y = NO_ROW;
  }
  void Add(LONG row, LONG x0, LONG x1) {
    if (row != y || x0 != end) {
      Flush();
      y = row;
      start = x0;
    }
    end = x1;
  }
};

void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* collector = static_cast<RunCollector*>(user);
  for (int i = 0; i < count; ++i) {
    if (spans[i].coverage < HALF_COVERAGE) continue;
    collector->Add(y, spans[i].x, spans[i].x + spans[i].len);
  }
}

// Renders within `clip`. FreeType's rasteriser keeps the cells of a row in a
// fixed pool; a row too busy for it is rendered in narrower parts.
FT_Error Render(FT_Outline& outline, const RECTL& clip, const RunSink& sink) {
  RunCollector collector{&sink};
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = CollectSpans;
  params.user = &collector;
  params.clip_box = {clip.left, clip.top, clip.right, clip.bottom};
  const FT_Error error = FT_Outline_Render(RasterLibrary(), &outline, &params);
  collector.Flush();
  constexpr FT_Error RASTER_OVERFLOW = 0x62;
  constexpr LONG NARROWEST = 16;
  if (error == RASTER_OVERFLOW && clip.right - clip.left > NARROWEST) {
    const LONG middle = clip.left + (clip.right - clip.left) / 2;
    const FT_Error left = Render(outline, {clip.left, clip.top, middle, clip.bottom}, sink);
    return left != 0 ? left : Render(outline, {middle, clip.top, clip.right, clip.bottom}, sink);
  }
  return error;
}

// FreeType's rasteriser works through its clip a few rows at a time and
// decomposes the whole outline again for each of them, walking every row a
// straight edge crosses, in those rows or not. A strip of rows gets only the
// edges that reach it, with long straight edges cut short just beyond it, so
// neither a page-sized outline nor the long sides of a page frame are walked
// again and again. Small outlines go whole; contours that do not start on the
// curve go whole into every strip.
constexpr LONG STRIP_ROWS = 16;
constexpr short STRIP_POINTS = 64;
constexpr LONG WHOLE_ROWS = 4 * STRIP_ROWS;
// Cuts lie two rows beyond the strip or a little farther (CutPointOf).
constexpr LONG CUT_ROWS = 2;
constexpr FT_Pos CUT_REACH = 16 * 64;

// An edge of an outline's contour: from an on-curve point through the control
// points that follow it to the next on-curve point (the contour's first point
// for the last edge), with the rows its points reach.
struct StripEdge {
  short contour;
  short from;  // the on-curve point it starts at
  short to;    // the on-curve point it ends at
  LONG top;
  LONG bottom;
};

// The contour's edges, or none when it does not start on the curve (it is
// then kept whole).
void EdgesOf(const FT_Outline& outline, short contour, short first, short last, std::vector<StripEdge>& edges) {
  if (FT_CURVE_TAG(outline.tags[first]) != FT_CURVE_TAG_ON) return;
  short from = first;
  LONG top = LONG(outline.points[first].y >> 6), bottom = top;
  for (short i = static_cast<short>(first + 1);; ++i) {
    const bool closing = i > last;
    const short at = closing ? first : i;
    const LONG row = LONG(outline.points[at].y >> 6);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    if (closing || FT_CURVE_TAG(outline.tags[at]) == FT_CURVE_TAG_ON) {
      edges.push_back({contour, from, at, top, bottom});
      if (closing) return;
      from = at;
      top = bottom = row;
    }
  }
}

// A point of the grid on or next to the line a .. b (26.6) at the height
// `from` or beyond it (upwards or downwards): the nearest point on the line
// within CUT_REACH, on which FreeType draws a .. p .. b exactly as a .. b,
// else the point nearest to the line within a row, less than 1/128 pixel
// off it (and far less as a rule). The line is not level.
FT_Vector CutPointOf(const FT_Vector& a, const FT_Vector& b, FT_Pos from, bool upwards) {
  const FT_Pos dy = b.y - a.y, height = std::abs(dy);
  const FT_Pos dx = dy > 0 ? b.x - a.x : a.x - b.x;  // x = a.x + (y - a.y) dx / height
  const FT_Pos direction = upwards ? -1 : 1;
  // The line meets the grid every `step` units of height.
  const FT_Pos step = height / std::gcd(std::abs(dx), height);
  auto floorDiv = [](FT_Pos n, FT_Pos d) { return n >= 0 ? n / d : -((d - 1 - n) / d); };
  if (step <= CUT_REACH) {
    const FT_Pos off = ((from - a.y) % step + step) % step;  // from lies this far below a point on the line
    const FT_Pos y = upwards ? from - off : (off == 0 ? from : from + step - off);
    return {a.x + floorDiv((y - a.y) * dx, height), y};
  }
  // x at `from` is a.x + q + r / height; each step of height adds `add` to r.
  const FT_Pos n = (from - a.y) * dx;
  const FT_Pos q = floorDiv(n, height);
  FT_Pos r = n - q * height;
  const FT_Pos add = ((direction * dx) % height + height) % height;
  FT_Pos best = 0, bestError = height;
  for (FT_Pos k = 0; k < 64 && bestError > 0; ++k) {
    const FT_Pos error = std::min(r, height - r);
    if (error < bestError) {
      bestError = error;
      best = k;
    }
    r += add;
    if (r >= height) r -= height;
  }
  const FT_Pos y = from + direction * best;
  const FT_Pos m = (y - a.y) * dx;
  const FT_Pos x = floorDiv(m, height), rest = m - x * height;
  return {a.x + x + (2 * rest >= height ? 1 : 0), y};
}

// The outline as a strip of rows sees it: the edges that reach the strip (a
// row around it spare), and in place of each run of edges that stays wholly
// above or wholly below it, the straight line that FreeType draws between the
// points the run leaves out. That line stays on the same side: its ends are
// points of edges beyond the strip. A straight edge reaching far beyond the
// strip is cut where it passes a point of the grid on it (or next to it) a
// few rows above and below, and goes on straight from there to its end, on
// the same side too. So every cell of the strip's rows is covered as by the
// whole outline, or, where an edge meets no point of the grid near the cut,
// by an edge less than 1/128 pixel off it.
class StripOutline {
 public:
  StripOutline(const FT_Outline& whole, const std::vector<StripEdge>& edges) : whole_(whole), edges_(edges) {}

  // Starts the outline of rows top .. bottom - 1.
  void Start(LONG top, LONG bottom) {
    points_.clear();
    tags_.clear();
    ends_.clear();
    cutAbove_ = (top - CUT_ROWS) * 64;
    cutBelow_ = (bottom + CUT_ROWS) * 64;
  }
  void AddPoint(short i) { Add(whole_.points[i], whole_.tags[i]); }
  void AddRange(short first, short last) {
    for (short i = first; i <= last; ++i) AddPoint(i);
  }
  void EndContour() {
    if (!points_.empty() && (ends_.empty() || ends_.back() + 1 < short(points_.size()))) {
      ends_.push_back(static_cast<short>(points_.size() - 1));
    }
  }
  // The kept edges kept[first, last), all of one contour that has `count`
  // edges from edges[contourStart] on.
  void AddEdges(const std::vector<size_t>& kept, size_t first, size_t last, size_t count, size_t contourStart) {
    const size_t n = last - first;
    auto index = [&](size_t k) { return kept[first + k % n] - contourStart; };
    // Whether kept k comes straight after the kept one before it.
    auto follows = [&](size_t k) { return (index(k + n - 1) + 1) % count == index(k); };
    // Start after a gap when not all are kept.
    size_t start = 0;
    while (n < count && follows(start)) ++start;
    for (size_t k = start; k < start + n; ++k) {
      const StripEdge& edge = edges_[contourStart + index(k)];
      if (k == start || !follows(k)) AddPoint(edge.from);
      AddEdge(edge);
    }
    EndContour();
  }

  FT_Outline View() {
    FT_Outline view{};
    view.n_points = static_cast<short>(points_.size());
    view.n_contours = static_cast<short>(ends_.size());
    view.points = points_.data();
    view.tags = tags_.data();
    view.contours = ends_.data();
    view.flags = whole_.flags;
    return view;
  }

 private:
  void Add(const FT_Vector& point, char tag) {
    points_.push_back(point);
    tags_.push_back(tag);
  }
  // The points after the edge's start, to its end.
  void AddEdge(const StripEdge& edge) {
    const short end = whole_.contours[edge.contour];
    const bool closing = edge.to < edge.from;
    const bool straight = closing ? edge.from == end : edge.to == edge.from + 1;
    if (straight) {
      AddCuts(whole_.points[edge.from], whole_.points[edge.to]);
    } else {
      AddRange(static_cast<short>(edge.from + 1), closing ? end : static_cast<short>(edge.to - 1));
    }
    AddPoint(edge.to);
  }
  // Where the line a .. b passes the cut heights, in its direction.
  void AddCuts(const FT_Vector& a, const FT_Vector& b) {
    const bool down = b.y > a.y;
    for (FT_Pos y : {down ? cutAbove_ : cutBelow_, down ? cutBelow_ : cutAbove_}) {
      if (std::min(a.y, b.y) >= y || std::max(a.y, b.y) <= y) continue;
      const FT_Vector cut = CutPointOf(a, b, y, y == cutAbove_);
      if (std::min(a.y, b.y) < cut.y && cut.y < std::max(a.y, b.y)) Add(cut, FT_CURVE_TAG_ON);
    }
  }

  const FT_Outline& whole_;
  const std::vector<StripEdge>& edges_;
  FT_Pos cutAbove_ = 0;
  FT_Pos cutBelow_ = 0;
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> ends_;
};

// Strips are rows of the surface, so that every row is drawn from the same
// edges however the outline is clipped or banded.
FT_Error RenderInStrips(FT_Outline& outline, const RECTL& clip, const RunSink& sink) {
  std::vector<StripEdge> edges;
  std::vector<short> wholeContours;
  std::vector<size_t> contourStarts;  // each contour's first edge
  short first = 0;
  for (short c = 0; c < outline.n_contours; ++c) {
    contourStarts.push_back(edges.size());
    const size_t before = edges.size();
    EdgesOf(outline, c, first, outline.contours[c], edges);
    if (edges.size() == before) wholeContours.push_back(c);
    first = static_cast<short>(outline.contours[c] + 1);
  }
  contourStarts.push_back(edges.size());
  LONG top = std::numeric_limits<LONG>::max(), bottom = std::numeric_limits<LONG>::min();  // the rows the edges reach
  for (const StripEdge& edge : edges) {
    top = std::min(top, edge.top);
    bottom = std::max(bottom, edge.bottom);
  }
  if (edges.empty() || (outline.n_points < STRIP_POINTS && bottom - top < WHOLE_ROWS)) return Render(outline, clip, sink);
  // Strip s holds rows s STRIP_ROWS .. (s + 1) STRIP_ROWS - 1; an edge reaches
  // it when it comes within a row of them.
  auto floorDiv = [](LONG a, LONG b) { return a >= 0 ? a / b : -((b - 1 - a) / b); };
  const LONG firstStrip = floorDiv(std::max(clip.top, top - 1), STRIP_ROWS);
  const LONG lastStrip = floorDiv(std::min(clip.bottom - 1, bottom + 1), STRIP_ROWS);
  if (firstStrip > lastStrip) return Render(outline, clip, sink);
  // Each strip's edges, in outline order.
  std::vector<std::vector<size_t>> reaching(static_cast<size_t>(lastStrip - firstStrip + 1));
  for (size_t e = 0; e < edges.size(); ++e) {
    const LONG from = std::max(firstStrip, floorDiv(edges[e].top - 1, STRIP_ROWS));
    const LONG to = std::min(lastStrip, floorDiv(edges[e].bottom + 1, STRIP_ROWS));
    for (LONG s = from; s <= to; ++s) reaching[static_cast<size_t>(s - firstStrip)].push_back(e);
  }
  StripOutline strip(outline, edges);
  for (LONG s = firstStrip; s <= lastStrip; ++s) {
    const std::vector<size_t>& kept = reaching[static_cast<size_t>(s - firstStrip)];
    if (kept.empty() && wholeContours.empty()) continue;
    const LONG stripTop = s * STRIP_ROWS, stripBottom = stripTop + STRIP_ROWS;
    strip.Start(stripTop, stripBottom);
    for (short c : wholeContours) {
      strip.AddRange(c == 0 ? 0 : static_cast<short>(outline.contours[c - 1] + 1), outline.contours[c]);
      strip.EndContour();
    }
    for (size_t k = 0; k < kept.size();) {
      const short contour = edges[kept[k]].contour;
      size_t end = k;
      while (end < kept.size() && edges[kept[end]].contour == contour) ++end;
      const size_t start = contourStarts[static_cast<size_t>(contour)];
      strip.AddEdges(kept, k, end, contourStarts[static_cast<size_t>(contour) + 1] - start, start);
      k = end;
    }
    FT_Outline view = strip.View();
    const RECTL rows = {clip.left, std::max(clip.top, stripTop), clip.right, std::min(clip.bottom, stripBottom)};
    if (const FT_Error error = Render(view, rows, sink); error != 0) return error;
  }
  return 0;
}

// A point of a contour being cut, in 26.6 units.
struct CutPoint {
  double x;
  double y;
};

// The clip widened by `margin` pixels, within FreeType's render limit.
CutBox BoxAround(const RECTL& clip, LONG margin) {
  auto limited = [](double v) { return std::clamp(v, double(-RENDER_LIMIT), double(RENDER_LIMIT)); };
  return {limited((double(clip.left) - margin) * GRID), limited((double(clip.top) - margin) * GRID),
          limited((double(clip.right) + margin) * GRID), limited((double(clip.bottom) + margin) * GRID)};
}
// An edge of a contour being cut: a line, or a cubic within the box, to `to`
// from the end of the edge before.
struct CutEdge {
  CutPoint c1;
  CutPoint c2;
  CutPoint to;
  bool cubic;
};

// Edges along the cubic p0 .. p3 as `box` needs them: the cubic itself where
// it lies inside, its chord where it lies wholly beyond one side (both are cut
// to the same), and where it crosses a side, its halves in turn, down to lines
// within a sixteenth of a pixel of it.
void CutCubic(const CutBox& box, CutPoint p0, CutPoint p1, CutPoint p2, CutPoint p3, int depth,
              std::vector<CutEdge>& edges) {
  const double left = std::min({p0.x, p1.x, p2.x, p3.x}), right = std::max({p0.x, p1.x, p2.x, p3.x});
  const double top = std::min({p0.y, p1.y, p2.y, p3.y}), bottom = std::max({p0.y, p1.y, p2.y, p3.y});
  if (box.Holds(left, top) && box.Holds(right, bottom)) {
    edges.push_back({p1, p2, p3, true});
    return;
  }
  const double dx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
  const double dy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
  constexpr double TOLERANCE = GRID / 16;
  const bool beyond = right < box.left || left > box.right || bottom < box.top || top > box.bottom;
  if (beyond || depth == 0 || std::hypot(dx, dy) * 0.75 <= TOLERANCE) {
    edges.push_back({{}, {}, p3, false});
    return;
  }
  auto middle = [](CutPoint a, CutPoint b) { return CutPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const CutPoint p01 = middle(p0, p1), p12 = middle(p1, p2), p23 = middle(p2, p3);
  const CutPoint p012 = middle(p01, p12), p123 = middle(p12, p23), half = middle(p012, p123);
  CutCubic(box, p0, p01, p012, half, depth - 1, edges);
  CutCubic(box, half, p123, p23, p3, depth - 1, edges);
}

// The part of a closed contour on one side of a line (Sutherland-Hodgman):
// points there keep their winding. `side` is positive on the kept side.
template <class Side>
std::vector<CutEdge> KeepSide(const std::vector<CutEdge>& edges, Side side) {
  std::vector<CutEdge> kept;
  if (edges.empty()) return kept;
  CutPoint from = edges.back().to;
  for (const CutEdge& edge : edges) {
    const double a = side(from);
    const double b = side(edge.to);
    if ((a < 0) != (b < 0)) {
      const double t = a / (a - b);
      kept.push_back({{}, {}, {from.x + (edge.to.x - from.x) * t, from.y + (edge.to.y - from.y) * t}, false});
    }
    // A cubic lies wholly within the box, on the kept side of every cut.
    if (b >= 0) kept.push_back(edge);
    from = edge.to;
  }
  return kept;
}

}  // namespace

bool CutBox::Holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }

Outline Outline::CutTo(const CutBox& box) const {
  Outline cut;
  size_t start = 0;
  std::vector<size_t> ends = contours_;
  if (points_.size() > contourStart_) ends.push_back(points_.size() - 1);
  for (size_t end : ends) {
    const size_t count = end + 1 - start;
    auto at = [&](size_t i) {
      const Point& p = points_[start + i % count];
      return CutPoint{double(p.x), double(p.y)};
    };
    auto on = [&](size_t i) { return FT_CURVE_TAG(tags_[start + i % count]) == FT_CURVE_TAG_ON; };
    // Contours start on a point of the curve.
    size_t first = 0;
    while (first < count && !on(first)) ++first;
    std::vector<CutEdge> edges;
    CutPoint from = at(first);
    for (size_t i = first + 1; first < count && i <= first + count;) {
      if (on(i) || i + 2 > first + count) {
        edges.push_back({{}, {}, at(i), false});
        i += 1;
      } else {
        constexpr int HALVINGS = 40;  // from the render limit to far below the grid
        CutCubic(box, from, at(i), at(i + 1), at(i + 2), HALVINGS, edges);
        i += 3;
      }
      from = edges.back().to;
    }
    edges = KeepSide(edges, [&](CutPoint p) { return box.right - p.x; });
    edges = KeepSide(edges, [&](CutPoint p) { return p.x - box.left; });
    edges = KeepSide(edges, [&](CutPoint p) { return box.bottom - p.y; });
    edges = KeepSide(edges, [&](CutPoint p) { return p.y - box.top; });
    if (!edges.empty()) {
      auto add = [&](CutPoint p, char tag) { cut.AddPoint(std::lround(p.x), std::lround(p.y), tag); };
      add(edges.back().to, FT_CURVE_TAG_ON);
      for (const CutEdge& edge : edges) {
        if (edge.cubic) {
          add(edge.c1, FT_CURVE_TAG_CUBIC);
          add(edge.c2, FT_CURVE_TAG_CUBIC);
        }
        add(edge.to, FT_CURVE_TAG_ON);
      }
      cut.EndContour();
    }
    start = end + 1;
  }
  return cut;
}

// Starting a new contour ends the one in progress, so callers need not call EndContour between
// figures.
void Outline::MoveTo(double x, double y) {
  EndContour();
  points_.push_back({ToFreeType(x), ToFreeType(y)});
  tags_.push_back(FT_CURVE_TAG_ON);
}

void Outline::LineTo(double x, double y) {
  points_.push_back({ToFreeType(x), ToFreeType(y)});
  tags_.push_back(FT_CURVE_TAG_ON);
}

// Takes the stroker's exported points, which are already in 26.6 and must not be scaled again.
void Outline::AddPoint(long x, long y, char tag) {
  points_.push_back({x, y});
  tags_.push_back(tag);
}

// FreeType expects two cubic control points followed by a point on the curve. Every point needs
// its tag at the same index in `tags_`.
void Outline::CubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  points_.push_back({ToFreeType(x1), ToFreeType(y1)});
  points_.push_back({ToFreeType(x2), ToFreeType(y2)});
  points_.push_back({ToFreeType(x3), ToFreeType(y3)});
  tags_.push_back(FT_CURVE_TAG_CUBIC);
  tags_.push_back(FT_CURVE_TAG_CUBIC);
  tags_.push_back(FT_CURVE_TAG_ON);
}

void Outline::EndContour() {
  if (points_.size() > contourStart_) {
    contours_.push_back(points_.size() - 1);
    contourStart_ = points_.size();
  }
}

void Outline::Append(const Outline& other) {
  EndContour();
  const size_t base = points_.size();
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  tags_.insert(tags_.end(), other.tags_.begin(), other.tags_.end());
  for (size_t end : other.contours_) contours_.push_back(base + end);
  contourStart_ = points_.size();
}

DWORD Outline::Fill(bool evenOdd, const RECTL& clip, const RunSink& sink) const {
  if (clip.left >= clip.right || clip.top >= clip.bottom) return ERROR_SUCCESS;
  const CutBox far = BoxAround(clip, FAR_MARGIN);
  if (!std::all_of(points_.begin(), points_.end(), [&](const Point& p) { return far.Holds(p.x, p.y); })) {
    return CutTo(BoxAround(clip, CUT_MARGIN)).Fill(evenOdd, clip, sink);
  }
  // A contour still open is closed by FreeType; count it in.
  std::vector<size_t> ends = contours_;
  if (points_.size() > contourStart_) ends.push_back(points_.size() - 1);
  // FreeType counts points in shorts: larger shapes go in groups of whole
  // contours, each filled on its own.
  size_t first = 0;
  size_t contour = 0;
  while (contour < ends.size()) {
    size_t last = contour;
    while (last + 1 < ends.size() && ends[last + 1] + 1 - first <= MOST_POINTS) ++last;
    if (ends[last] + 1 - first > SHRT_MAX) return ERROR_INVALID_PARAMETER;
    std::vector<FT_Vector> points;
    for (size_t i = first; i <= ends[last]; ++i) points.push_back({points_[i].x, points_[i].y});
    std::vector<char> tags(tags_.begin() + static_cast<std::ptrdiff_t>(first),
                           tags_.begin() + static_cast<std::ptrdiff_t>(ends[last]) + 1);
    std::vector<short> groupEnds;
    for (size_t c = contour; c <= last; ++c) groupEnds.push_back(static_cast<short>(ends[c] - first));
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(groupEnds.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = groupEnds.data();
    outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    if (const FT_Error error = RenderInStrips(outline, clip, sink); error != 0) return ErrorOf(error);
    first = ends[last] + 1;
    contour = last + 1;
  }
  return ERROR_SUCCESS;
}

Outline OutlineOfPath(const PathObject& path) {
  Outline outline;
  constexpr double UNIT = 1.0 / 16;
  for (const PathChunk& chunk : path.chunks) {
    size_t first = 0;
    if (chunk.flags & PD_BEGINSUBPATH) {
      outline.MoveTo(chunk.points[0].x * UNIT, chunk.points[0].y * UNIT);
      first = 1;
    }
    if (chunk.flags & PD_BEZIERS) {
      for (size_t i = first; i + 2 < chunk.points.size(); i += 3) {
        const POINTFIX* c = &chunk.points[i];
        outline.CubicTo(c[0].x * UNIT, c[0].y * UNIT, c[1].x * UNIT, c[1].y * UNIT, c[2].x * UNIT,
                        c[2].y * UNIT);
      }
    } else {
      for (size_t i = first; i < chunk.points.size(); ++i) {
        outline.LineTo(chunk.points[i].x * UNIT, chunk.points[i].y * UNIT);
      }
    }
    if (chunk.flags & PD_ENDSUBPATH) outline.EndContour();
  }
  return outline;
}

namespace {

// A figure piece in pixels, open or closed.
struct Piece {
  std::vector<FigurePoint> points;
  bool closed;
};

// The pixels a piece must come into to change any pixel of the area.
struct Window {
  double left;
  double top;
  double right;
  double bottom;
};

bool Meets(const std::vector<FigurePoint>& points, const Window& window) {
  if (points.empty()) return false;
  FigurePoint low = points[0], high = points[0];
  for (const FigurePoint& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return high.x >= window.left && low.x <= window.right && high.y >= window.top && low.y <= window.bottom;
}

// The length of a polyline, closed ones with their first point again at the end.
double LengthOf(const std::vector<FigurePoint>& points) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return length;
}

double PeriodOf(const StrokeStyle& style) {
  double period = 0;
  for (double d : style.dashes) period += d;
  return period;
}

// The figure in pixels; `closing` repeats its first point at the end.
std::vector<FigurePoint> PixelsOf(const FlatFigure& figure, bool closing) {
  std::vector<FigurePoint> points;
  for (const FigurePoint& p : figure.points) points.push_back({p.x / 16, p.y / 16});
  if (closing && !points.empty()) points.push_back(points.front());
  return points;
}

// The length of the polyline's parts within the window.
double LengthWithin(const std::vector<FigurePoint>& points, const Window& window) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const FigurePoint a = points[i - 1], b = points[i];
    // The part t0 .. t1 of a + t (b - a) on the inner side of every edge.
    double t0 = 0, t1 = 1;
    auto keep = [&](double from, double delta, double low, double high) {
      if (delta == 0) {
        if (from < low || from > high) t1 = -1;
        return;
      }
      double enter = (low - from) / delta, leave = (high - from) / delta;
      if (enter > leave) std::swap(enter, leave);
      t0 = std::max(t0, enter);
      t1 = std::min(t1, leave);
    };
    keep(a.x, b.x - a.x, window.left, window.right);
    keep(a.y, b.y - a.y, window.top, window.bottom);
    if (t1 > t0) length += (t1 - t0) * std::hypot(b.x - a.x, b.y - a.y);
  }
  return length;
}

// Whether the pattern cuts the figures into few enough dashes to draw them
// dashed: dashing walks through every dash, in sight or not, and strokes
// those in sight.
bool FewEnoughDashes(const std::vector<FlatFigure>& figures, const StrokeStyle& style, const Window& window) {
  const double period = PeriodOf(style);
  if (period <= 0) return true;
  const double perPeriod = double(style.dashes.size());
  double walked = 0;
  double drawn = 0;
  for (const FlatFigure& figure : figures) {
    const std::vector<FigurePoint> points = PixelsOf(figure, figure.closed);
    walked += (LengthOf(points) / period + 1) * perPeriod;
    drawn += (LengthWithin(points, window) / period + 1) * perPeriod;
  }
  return walked <= MOST_DASH_PIECES && drawn <= MOST_DRAWN_DASHES;
}

FT_Stroker_LineCap CapOf(ULONG endCap) {
  switch (endCap) {
    case ENDCAP_SQUARE: return FT_STROKER_LINECAP_SQUARE;
    case ENDCAP_BUTT: return FT_STROKER_LINECAP_BUTT;
    default: return FT_STROKER_LINECAP_ROUND;
  }
}

FT_Stroker_LineJoin JoinOf(ULONG join) {
  switch (join) {
    case JOIN_BEVEL: return FT_STROKER_LINEJOIN_BEVEL;
    // This kind falls back to a bevel where a corner exceeds the miter limit.
    case JOIN_MITER: return FT_STROKER_LINEJOIN_MITER_FIXED;
    default: return FT_STROKER_LINEJOIN_ROUND;
  }
}

// Drops points that repeat the one before: the stroker wants no empty segments.
std::vector<FigurePoint> WithoutRepeats(const std::vector<FigurePoint>& points) {
  std::vector<FigurePoint> out;
  for (const FigurePoint& p : points) {
    if (out.empty() || std::fabs(p.x - out.back().x) > 1e-3 || std::fabs(p.y - out.back().y) > 1e-3) out.push_back(p);
  }
  return out;
}

// Strokes pieces one at a time and fills their outlines in batches, so that
// memory stays bounded however many pieces a path makes.
class PieceStroker {
 public:
  PieceStroker(const StrokeStyle& style, const std::function<DWORD(const Outline&)>& fill) : fill_(fill) {
    error_ = ErrorOf(FT_Stroker_New(RasterLibrary(), &stroker_));
    if (error_ != ERROR_SUCCESS) return;
    FT_Stroker_Set(stroker_, std::max<FT_Fixed>(1, std::lround(style.width * 32)), CapOf(style.endCap),
                   JoinOf(style.join), std::lround(std::max(1.0, style.miterLimit) * 65536));
  }
  ~PieceStroker() { FT_Stroker_Done(stroker_); }
  PieceStroker(const PieceStroker&) = delete;
  PieceStroker& operator=(const PieceStroker&) = delete;

  // ERROR_SUCCESS while every piece so far went well.
  DWORD Error() const { return error_; }

  // Long pieces go to the stroker in parts it can export.
  void Add(Piece& piece) {
    constexpr size_t PART_POINTS = 2000;
    if (piece.points.size() <= PART_POINTS) {
      AddPart(piece.points, piece.closed);
      return;
    }
    if (piece.closed) piece.points.push_back(piece.points.front());
    for (size_t start = 0; start + 1 < piece.points.size() && error_ == ERROR_SUCCESS; start += PART_POINTS - 1) {
      const size_t end = std::min(piece.points.size(), start + PART_POINTS);
      AddPart(std::vector<FigurePoint>(piece.points.begin() + start, piece.points.begin() + end), false);
    }
  }

  DWORD Finish() {
    if (error_ == ERROR_SUCCESS && !batch_.Empty()) error_ = fill_(batch_);
    return error_;
  }

 private:
  void AddPart(const std::vector<FigurePoint>& part, bool closed) {
    if (error_ != ERROR_SUCCESS) return;
    std::vector<FigurePoint> points = WithoutRepeats(part);
    if (closed && points.size() > 1 && std::fabs(points.back().x - points.front().x) < 1e-3 &&
        std::fabs(points.back().y - points.front().y) < 1e-3) {
      points.pop_back();
    }
    if (points.size() < 2) return;
    std::vector<FT_Vector> grid;
    for (const FigurePoint& p : points) grid.push_back({ToFreeType(p.x), ToFreeType(p.y)});
    // FreeType's stroker writes outside its memory for a sub-path that never
    // leaves its first point; on its grid, nothing is left to draw.
    if (std::all_of(grid.begin(), grid.end(), [&](const FT_Vector& v) { return v.x == grid[0].x && v.y == grid[0].y; })) {
      return;
    }
    FT_UInt pointCount = 0;
    FT_UInt contourCount = 0;
    error_ = ErrorOf(StrokeGrid(grid, closed, pointCount, contourCount));
    if (error_ != ERROR_SUCCESS || pointCount == 0) return;
    // An outline FreeType cannot count in shorts comes from halves of the part.
    if (pointCount > SHRT_MAX || contourCount > SHRT_MAX) {
      if (closed) points.push_back(points.front());
      const size_t middle = points.size() / 2;
      AddPart(std::vector<FigurePoint>(points.begin(), points.begin() + middle + 1), false);
      AddPart(std::vector<FigurePoint>(points.begin() + middle, points.end()), false);
      return;
    }
    Outline one;
    Export(pointCount, contourCount, one);
    if (batch_.PointCount() + one.PointCount() > MOST_POINTS && !batch_.Empty()) {
      error_ = fill_(batch_);
      batch_ = Outline();
    }
    batch_.Append(one);
  }

  // The stroke of one sub-path into the stroker, and the size of its outline.
  FT_Error StrokeGrid(std::vector<FT_Vector>& grid, bool closed, FT_UInt& pointCount, FT_UInt& contourCount) {
    FT_Stroker_Rewind(stroker_);
    if (const FT_Error error = FT_Stroker_BeginSubPath(stroker_, &grid[0], closed ? 0 : 1); error != 0) return error;
    for (size_t i = 1; i < grid.size(); ++i) {
      if (const FT_Error error = FT_Stroker_LineTo(stroker_, &grid[i]); error != 0) return error;
    }
    if (const FT_Error error = FT_Stroker_EndSubPath(stroker_); error != 0) return error;
    return FT_Stroker_GetCounts(stroker_, &pointCount, &contourCount);
  }

  void Export(FT_UInt pointCount, FT_UInt contourCount, Outline& outline) {
    std::vector<FT_Vector> vectors(pointCount);
    std::vector<char> tags(pointCount);
    std::vector<short> ends(contourCount);
    FT_Outline exported{};
    exported.points = vectors.data();
    exported.tags = tags.data();
    exported.contours = ends.data();
    FT_Stroker_Export(stroker_, &exported);
    short contourStart = 0;
    for (short c = 0; c < exported.n_contours; ++c) {
      const short end = exported.contours[c];
      for (short i = contourStart; i <= end; ++i) outline.AddPoint(exported.points[i].x, exported.points[i].y, exported.tags[i]);
      outline.EndContour();
      contourStart = static_cast<short>(end + 1);
    }
  }

  const std::function<DWORD(const Outline&)>& fill_;
  FT_Stroker stroker_ = nullptr;
  DWORD error_ = ERROR_SUCCESS;
  Outline batch_;
};

// Strokes the dashes of a figure (pixels, closed ones with their first point
// again at the end) that come into the window and are not shorter than
// FreeType's grid.
void AddDashes(const std::vector<FigurePoint>& points, const StrokeStyle& style, const Window& window,
               PieceStroker& stroker) {
  const double period = PeriodOf(style);
  if (period <= 0 || points.size() < 2) {
    Piece piece{points, false};
    stroker.Add(piece);
    return;
  }
  size_t index = 0;
  double offset = std::fmod(style.dashOffset, period);
  if (offset < 0) offset += period;
  while (offset >= style.dashes[index]) {
    offset -= style.dashes[index];
    index = (index + 1) % style.dashes.size();
  }
  double left = style.dashes[index] - offset;  // of the current dash or gap
  bool on = index % 2 == 0;
  std::vector<FigurePoint> current;
  auto finish = [&]() {
    if (LengthOf(current) * GRID >= 1 && Meets(current, window)) {
      Piece piece{std::move(current), false};
      stroker.Add(piece);
    }
    current.clear();
    return stroker.Error() == ERROR_SUCCESS;
  };
  if (on) current.push_back(points[0]);
  for (size_t i = 1; i < points.size(); ++i) {
    FigurePoint from = points[i - 1];
    const FigurePoint to = points[i];
    double length = std::hypot(to.x - from.x, to.y - from.y);
    while (length > left) {
      const double t = left / length;
      const FigurePoint cut{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      if (on) {
        current.push_back(cut);
        if (!finish()) return;
      } else {
        current = {cut};
      }
      on = !on;
      length -= left;
      from = cut;
      index = (index + 1) % style.dashes.size();
      left = style.dashes[index];
    }
    left -= length;
    if (on) current.push_back(to);
  }
  if (on && current.size() >= 2) finish();
}

}  // namespace

double StrokeReach(const StrokeStyle& style) {
  return std::min(style.width * std::max(1.0, style.join == JOIN_MITER ? style.miterLimit : 1.0), FARTHEST);
}

DWORD StrokeFigures(const std::vector<FlatFigure>& figures, const StrokeStyle& style, const RECTL& area,
                    const std::function<DWORD(const Outline&)>& fill) {
  PieceStroker stroker(style, fill);
  const double reach = StrokeReach(style);
  const Window window{area.left - reach, area.top - reach, area.right + reach, area.bottom + reach};
  // Beyond the most dashes, the pattern is too fine to show: solid instead.
  const bool dashed = !style.dashes.empty() && FewEnoughDashes(figures, style, window);
  for (const FlatFigure& figure : figures) {
    if (stroker.Error() != ERROR_SUCCESS) break;
    if (dashed) {
      AddDashes(PixelsOf(figure, figure.closed), style, window, stroker);
    } else {
      Piece piece{PixelsOf(figure, false), figure.closed};
      stroker.Add(piece);
    }
  }
  return stroker.Finish();
}
