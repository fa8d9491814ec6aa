#include "engine/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>

namespace {

// FreeType keeps point counts in shorts; stay well inside.
constexpr size_t MOST_POINTS = 30000;
// Coordinates beyond this (pixels) are pinned: far outside any surface, and
// within what FreeType's rasteriser computes with.
constexpr double FARTHEST = 1 << 22;
// At least half of a pixel covered.
constexpr int HALF_COVERAGE = 128;

// A FreeType library for the calling thread: FreeType objects are not shared
// between threads.
FT_Library RasterLibrary() {
  struct Holder {
    FT_Library library = nullptr;
    Holder() { FT_Init_FreeType(&library); }
    ~Holder() { FT_Done_FreeType(library); }
  };
  thread_local Holder holder;
  return holder.library;
}

long ToFreeType(double pixels) { return std::lround(std::clamp(pixels, -FARTHEST, FARTHEST) * 64); }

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
bool Render(FT_Outline& outline, const RECTL& clip, const RunSink& sink) {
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
    return Render(outline, {clip.left, clip.top, middle, clip.bottom}, sink) &&
           Render(outline, {middle, clip.top, clip.right, clip.bottom}, sink);
  }
  return error == 0;
}

}  // namespace

void Outline::MoveTo(double x, double y) {
  EndContour();
  points_.push_back({ToFreeType(x), ToFreeType(y)});
  tags_.push_back(FT_CURVE_TAG_ON);
}

void Outline::LineTo(double x, double y) {
  points_.push_back({ToFreeType(x), ToFreeType(y)});
  tags_.push_back(FT_CURVE_TAG_ON);
}

void Outline::AddPoint(long x, long y, char tag) {
  points_.push_back({x, y});
  tags_.push_back(tag);
}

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
    contours_.push_back(static_cast<short>(points_.size() - 1));
    contourStart_ = points_.size();
  }
}

void Outline::Append(const Outline& other) {
  EndContour();
  const short base = static_cast<short>(points_.size());
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  tags_.insert(tags_.end(), other.tags_.begin(), other.tags_.end());
  for (short end : other.contours_) contours_.push_back(static_cast<short>(base + end));
  contourStart_ = points_.size();
}

bool Outline::Fill(bool evenOdd, const RECTL& clip, const RunSink& sink) const {
  if (clip.left >= clip.right || clip.top >= clip.bottom) return true;
  // A contour still open is closed by FreeType; count it in.
  std::vector<short> ends = contours_;
  if (points_.size() > contourStart_) ends.push_back(static_cast<short>(points_.size() - 1));
  // FreeType counts points in shorts: larger shapes go in groups of whole
  // contours, each filled on its own.
  size_t first = 0;
  size_t contour = 0;
  while (contour < ends.size()) {
    size_t last = contour;
    while (last + 1 < ends.size() && size_t(ends[last + 1]) + 1 - first <= MOST_POINTS) ++last;
    if (size_t(ends[last]) + 1 - first > SHRT_MAX) return false;
    std::vector<FT_Vector> points;
    for (size_t i = first; i <= size_t(ends[last]); ++i) points.push_back({points_[i].x, points_[i].y});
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
    if (!Render(outline, clip, sink)) return false;
    first = size_t(ends[last]) + 1;
    contour = last + 1;
  }
  return true;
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

// Cuts a figure into its dashes, in pixels.
void AddDashes(const FlatFigure& figure, const StrokeStyle& style, std::vector<Piece>& pieces) {
  double period = 0;
  for (double d : style.dashes) period += d;
  std::vector<FigurePoint> points;
  for (const FigurePoint& p : figure.points) points.push_back({p.x / 16, p.y / 16});
  if (figure.closed && !points.empty()) points.push_back(points.front());
  if (period <= 0 || points.size() < 2) {
    pieces.push_back({points, false});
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
        pieces.push_back({std::move(current), false});
        current.clear();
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
  if (on && current.size() >= 2) pieces.push_back({std::move(current), false});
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

// Strokes one piece into `stroker`'s state and exports it into `outline`.
bool StrokePiece(FT_Stroker stroker, const Piece& piece, Outline& outline) {
  std::vector<FigurePoint> points = WithoutRepeats(piece.points);
  bool closed = piece.closed;
  if (closed && points.size() > 1 && std::fabs(points.back().x - points.front().x) < 1e-3 &&
      std::fabs(points.back().y - points.front().y) < 1e-3) {
    points.pop_back();
  }
  if (points.size() < 2) return true;
  FT_Stroker_Rewind(stroker);
  FT_Vector start{ToFreeType(points[0].x), ToFreeType(points[0].y)};
  if (FT_Stroker_BeginSubPath(stroker, &start, closed ? 0 : 1) != 0) return false;
  for (size_t i = 1; i < points.size(); ++i) {
    FT_Vector to{ToFreeType(points[i].x), ToFreeType(points[i].y)};
    if (FT_Stroker_LineTo(stroker, &to) != 0) return false;
  }
  if (FT_Stroker_EndSubPath(stroker) != 0) return false;
  FT_UInt pointCount = 0;
  FT_UInt contourCount = 0;
  if (FT_Stroker_GetCounts(stroker, &pointCount, &contourCount) != 0) return false;
  if (pointCount == 0) return true;
  std::vector<FT_Vector> vectors(pointCount);
  std::vector<char> tags(pointCount);
  std::vector<short> ends(contourCount);
  FT_Outline exported{};
  exported.points = vectors.data();
  exported.tags = tags.data();
  exported.contours = ends.data();
  FT_Stroker_Export(stroker, &exported);
  short contourStart = 0;
  for (short c = 0; c < exported.n_contours; ++c) {
    const short end = exported.contours[c];
    for (short i = contourStart; i <= end; ++i) outline.AddPoint(exported.points[i].x, exported.points[i].y, exported.tags[i]);
    outline.EndContour();
    contourStart = static_cast<short>(end + 1);
  }
  return true;
}

}  // namespace

bool StrokeFigures(const std::vector<FlatFigure>& figures, const StrokeStyle& style,
                   const std::function<bool(const Outline&)>& fill) {
  std::vector<Piece> pieces;
  for (const FlatFigure& figure : figures) {
    if (style.dashes.empty()) {
      Piece piece{{}, figure.closed};
      for (const FigurePoint& p : figure.points) piece.points.push_back({p.x / 16, p.y / 16});
      pieces.push_back(std::move(piece));
    } else {
      AddDashes(figure, style, pieces);
    }
  }
  // Long pieces go to the stroker in parts it can export.
  constexpr size_t PART_POINTS = 2000;
  std::vector<Piece> parts;
  for (Piece& piece : pieces) {
    if (piece.points.size() <= PART_POINTS) {
      parts.push_back(std::move(piece));
      continue;
    }
    if (piece.closed) piece.points.push_back(piece.points.front());
    for (size_t start = 0; start + 1 < piece.points.size(); start += PART_POINTS - 1) {
      const size_t end = std::min(piece.points.size(), start + PART_POINTS);
      parts.push_back({std::vector<FigurePoint>(piece.points.begin() + start, piece.points.begin() + end), false});
    }
  }
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(RasterLibrary(), &stroker) != 0) return false;
  FT_Stroker_Set(stroker, std::max<FT_Fixed>(1, std::lround(style.width * 32)), CapOf(style.endCap),
                 JoinOf(style.join), std::lround(std::max(1.0, style.miterLimit) * 65536));
  Outline batch;
  bool ok = true;
  for (const Piece& part : parts) {
    Outline one;
    if (!StrokePiece(stroker, part, one)) {
      ok = false;
      break;
    }
    if (batch.PointCount() + one.PointCount() > MOST_POINTS && !batch.Empty()) {
      if (!fill(batch)) {
        ok = false;
        break;
      }
      batch = Outline();
    }
    batch.Append(one);
  }
  FT_Stroker_Done(stroker);
  return ok && (batch.Empty() || fill(batch));
}
