// The plotter: HP-GL/2 instructions drawn on the sheet. Positions are kept in
// plotter units of the (possibly rotated) plotter coordinate system; user
// units map onto them through the scaling points P1 and P2.
#include "stream/hpgl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

using Contour = std::vector<SheetPoint>;

constexpr double MM_PER_INCH = 25.4;
constexpr double PLU_PER_INCH = 1016;
constexpr double DEFAULT_PEN_MM = 0.35;
constexpr double DEFAULT_PEN_RELATIVE = 0.1;  // percent of the P1-P2 diagonal
constexpr int PENS = 256;
constexpr std::size_t MAX_POLYGON_POINTS = 1 << 20;  // the printer's polygon buffer is finite
constexpr std::size_t STROKE_PIECE = 1024;          // points stroked at a time
constexpr std::size_t MAX_DASHES = 100000;          // per polyline; beyond, drawn solid
constexpr std::size_t MAX_DIAGNOSTICS = 64;
constexpr double POSITION_LIMIT = 1e9;  // plotter units; keeps runaway moves finite

// NaN becomes 0 and infinity becomes the limit with its sign. The limit also fits a 32-bit int, so
// the casts to int made straight from a result are defined.
double Finite(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? 0 : std::copysign(POSITION_LIMIT, value);
  return std::clamp(value, -POSITION_LIMIT, POSITION_LIMIT);
}

// How a stroke or a fill colours the dots it covers.
struct Paint {
  enum Kind { Solid, Shade, Hatch, CrossHatch, Pattern } kind = Solid;
  double blackPercent = 100;  // Solid and Shade
  double spacing = 0;         // Hatch, dots between lines
  double angle = 0;           // Hatch, degrees counter-clockwise from the x axis
  int pattern = 0;            // Pattern, RF index
};

// Pixels run row by row, width × height of them. A width of 0 marks the slot as undefined, which
// is what PaintOf and BlackAt test.
struct RasterPattern {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // nonzero = black
};

// 8 x 8 ordered dither thresholds, so shades come out as even screens.
constexpr std::array<int, 64> BAYER_8X8 = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

}  // namespace

// What the plotter remembers from one instruction, and one Run call, to the next. The pen, P1, P2
// and the window are held in rotated plotter units and converted when used. The run and the
// polygon are already in dots, so a later change of scale or rotation does not move points
// collected earlier.
struct HpglState {
  HpglFrame frame;
  // Scaling points in plotter units of the rotated system.
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  bool scaled = false;
  std::vector<double> scaleArgs;  // the SC numbers in force, reapplied when P1 or P2 move
  double originX = 0, factorX = 1, originY = 0, factorY = 1;  // plu = origin + factor * user
  int rotation = 0;
  bool windowSet = false;
  double windowLeft = 0, windowBottom = 0, windowRight = 0, windowTop = 0;  // plu, rotated
  // Pen.
  double penX = 0, penY = 0;  // plu, rotated system
  bool penDown = false;
  bool absolute = true;
  int pen = 1;
  int pens = 2;
  std::array<double, PENS> penWidth{};  // mm or percent, as the width unit says
  std::array<double, PENS> penLightness{};  // 0 black .. 100 white
  bool relativeWidth = false;
  Paint stroke;
  bool transparent = true;
  StrokeStyle style{LineCap::BUTT, LineJoin::MITER, 5};
  int lineType = 0;  // 0 solid here; a dash pattern otherwise
  // Set by LT 0: only the points of a line are marked, not the way between them.
  bool dotsOnly = false;
  double patternLength = 4;  // percent of the diagonal, or mm
  bool patternInMm = false;
  // Indexed by line type 1 to 8; UL refuses index 0, so that slot stays empty. An empty entry
  // means the built-in pattern applies.
  std::array<std::vector<double>, 9> userLineTypes;
  // Filling.
  Paint fill;
  std::array<RasterPattern, 9> patterns;
  bool polygonMode = false;
  std::vector<Contour> polygon;  // dots
  std::size_t polygonPoints = 0;
  // Makes the full buffer be reported once; PM 0 clears it again.
  bool polygonFull = false;
  // The pen-down run not yet stroked, in dots.
  Contour run;
  // Diagnostics made during the current HpglPlotter::Run call, counted against MAX_DIAGNOSTICS.
  std::size_t reported = 0;
};

namespace {

// Conversions between plotter units and dots take the factor from here, so a zero, negative or
// non-finite frame value can never become a divisor. The fallback, 300 / 1016, is about 0.295 dots
// per unit.
double DotsPerPlu(const HpglState& s) {
  const double value = s.frame.dotsPerPlu;
  return std::isfinite(value) && value > 0 && value < 100 ? value : 300.0 / PLU_PER_INCH;
}

// The picture frame's width and height in dots along the logical page; the
// sheet's when none was given.
std::pair<double, double> FrameSizeDots(const HpglState& s, const Sheet& sheet) {
  // Width and height fall back separately, so a frame with only one usable size keeps that one.
  const double w = std::isfinite(s.frame.widthDots) && s.frame.widthDots > 0
                       ? s.frame.widthDots
                       : static_cast<double>(sheet.width);
  const double h = std::isfinite(s.frame.heightDots) && s.frame.heightDots > 0
                       ? s.frame.heightDots
                       : static_cast<double>(sheet.height);
  return {w, h};
}

// A quarter-turn axis of the logical page; anything else is taken as unturned.
SheetPoint Axis(SheetPoint axis, SheetPoint otherwise) {
  const bool unit = std::isfinite(axis.x) && std::isfinite(axis.y) && std::fabs(axis.x) + std::fabs(axis.y) == 1;
  return unit ? axis : otherwise;
}

// A point of the frame, in dots right of and below its anchor along the
// logical page, on the sheet.
SheetPoint FrameToSheet(const HpglState& s, double right, double down) {
  // With xAxis {0, -1} and yAxis {1, 0}, a point 10 right and 3 down lands 3 dots right of the
  // anchor and 10 dots above it on the sheet.
  const SheetPoint x = Axis(s.frame.xAxis, {1, 0}), y = Axis(s.frame.yAxis, {0, 1});
  const double ax = std::isfinite(s.frame.anchor.x) ? s.frame.anchor.x : 0;
  const double ay = std::isfinite(s.frame.anchor.y) ? s.frame.anchor.y : 0;
  return {ax + right * x.x + down * y.x, ay + right * x.y + down * y.y};
}

// The picture frame in dots on the sheet.
SheetRect FrameRect(const HpglState& s, const Sheet& sheet) {
  const auto [w, h] = FrameSizeDots(s, sheet);
  const SheetPoint a = FrameToSheet(s, 0, 0), b = FrameToSheet(s, w, h);
  // On a turned page the corner opposite the anchor can lie to its left or above it, so the edges
  // are sorted to keep left below right and top below bottom.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The frame's size in plotter units of the rotated system.
std::pair<double, double> RotatedFrameSize(const HpglState& s, const Sheet& sheet) {
  const auto [frameWidth, frameHeight] = FrameSizeDots(s, sheet);
  const double w = frameWidth / DotsPerPlu(s);
  const double h = frameHeight / DotsPerPlu(s);
  // After a quarter turn the plotter's x axis runs along the frame's height, so the two sizes
  // change places.
  return s.rotation == 90 || s.rotation == 270 ? std::pair{h, w} : std::pair{w, h};
}

// A point of the rotated plotter system on the sheet.
SheetPoint PluToDots(const HpglState& s, const Sheet& sheet, double x, double y) {
  const auto [frameWidth, frameHeight] = FrameSizeDots(s, sheet);
  const double dpp = DotsPerPlu(s);
  const double w = frameWidth / dpp;
  const double h = frameHeight / dpp;
  // The turn is undone first, giving ux and uy from the frame's lower left corner with y up; the
  // return then flips y, because the frame is anchored at its top. At 0.5 dots per unit in a frame
  // 1000 units high, y = 200 lies (1000 - 200) × 0.5 = 400 dots below the anchor. At 90 degrees
  // the origin is the lower right corner and x runs upwards.
  double ux = x, uy = y;
  switch (s.rotation) {
    case 90: ux = w - y; uy = x; break;
    case 180: ux = w - x; uy = h - y; break;
    case 270: ux = y; uy = h - x; break;
    default: break;
  }
  return FrameToSheet(s, ux * dpp, (h - uy) * dpp);
}

// The base for relative pen widths, dash lengths given in percent and the default hatch spacing,
// so moving P1 or P2 changes all of these where they are worked out afterwards.
double Diagonal(const HpglState& s) { return std::hypot(s.p2x - s.p1x, s.p2y - s.p1y); }

// At 300 dots per inch, 0.35 mm is 0.35 / 25.4 × 300 = 4.13 dots and draws as 4. Zero widths, and
// relative widths when P1 and P2 coincide, still come out as one dot.
double PenWidthDots(const HpglState& s) {
  const double width = s.penWidth[static_cast<std::size_t>(s.pen)];
  const double dots = s.relativeWidth ? width / 100 * Diagonal(s) * DotsPerPlu(s)
                                      : width / MM_PER_INCH * DotsPerPlu(s) * PLU_PER_INCH;
  // The printer draws whole dots: the driver's widths, cut to four decimals
  // of a millimetre, come out a hair below the dots they were made from.
  return std::clamp(std::isfinite(dots) ? std::round(dots) : 1.0, 1.0, 20000.0);
}

// Uses the rotation in force, so the rotation has to be set before this is called. It leaves the
// user unit factors alone; IP and IR call Rescale afterwards for that.
void DefaultScalingPoints(HpglState& s, const Sheet& sheet) {
  const auto [w, h] = RotatedFrameSize(s, sheet);
  s.p1x = 0;
  s.p1y = 0;
  s.p2x = w;
  s.p2y = h;
}

// A stored width has meaning only in the current unit: 0.35 mm read as a percentage would be a
// different line. So every change of unit refills all the pens.
void ResetPenWidths(HpglState& s) {
  s.penWidth.fill(s.relativeWidth ? DEFAULT_PEN_RELATIVE : DEFAULT_PEN_MM);
}

void SetLineDefaults(HpglState& s) {
  s.style = StrokeStyle{LineCap::BUTT, LineJoin::MITER, 5};
  s.lineType = 0;
  s.dotsOnly = false;
  s.patternLength = 4;
  s.patternInMm = false;
}

// DF: the defaults that do not touch the scaling points, rotation or pen.
void Defaults(HpglState& s) {
  // scaleArgs may keep old numbers, because Rescale looks at this flag before using them.
  s.scaled = false;
  s.originX = s.originY = 0;
  s.factorX = s.factorY = 1;
  s.windowSet = false;
  s.absolute = true;
  s.fill = Paint{};
  s.stroke = Paint{};
  for (auto& pattern : s.patterns) pattern = RasterPattern{};
  for (auto& type : s.userLineTypes) type.clear();
  s.polygonMode = false;
  s.polygon.clear();
  s.polygonPoints = 0;
  SetLineDefaults(s);
}

// Order matters here: the rotation is cleared before the scaling points are taken from the frame,
// and the width unit before the widths are refilled. The frame itself must already be in the
// state.
void Initialise(HpglState& s, const Sheet& sheet) {
  Defaults(s);
  s.rotation = 0;
  DefaultScalingPoints(s, sheet);
  s.penX = s.penY = 0;
  s.penDown = false;
  s.pen = 1;
  s.pens = 2;
  s.relativeWidth = false;
  ResetPenWidths(s);
  s.penLightness.fill(0);
  s.penLightness[0] = 100;  // pen 0 is white on a monochrome printer
  s.transparent = true;
}

// Carries out instructions on an HpglState it does not own. HpglPlotter::Run makes a new one for
// each block, so anything that must last to the next block belongs in the state. Moves only
// collect points in the state's run; FlushRun turns them into strokes, and both strokes and fills
// reach the sheet through Fill.
class Plotter {
 public:
  Plotter(Sheet& sheet, HpglState& state, StreamDiagnostics& out)
      : sheet_(sheet), s_(state), out_(out) {}

  void Run(const HpglInstruction& in) {
    in_ = &in;
    const std::string_view m = in.mnemonic;
    const auto& n = in.numbers;
    // Every instruction but a move ends the pen-down run being collected.
    const bool move = m == "PD" || m == "PU" || m == "PA" || m == "PR" || m == "PE" ||
                      m == "BR" || m == "BZ" || m == "AA" || m == "AR";
    // Flushing before the instruction takes effect strokes the collected points with the
    // attributes they were traced under. Without it, PD followed by PW would draw the earlier line
    // at the new width.
    if (!move) FlushRun();
    if (m == "IN") {
      Initialise(s_, sheet_);
    } else if (m == "DF") {
      Defaults(s_);
    } else if (m == "SP") {
      // SP without a number selects pen 0, which paints nothing while transparency is on.
      s_.pen = n.empty() ? 0 : SelectablePen(PenIndex(n[0]));
    } else if (m == "PW") {
      SetPenWidth(n);
    } else if (m == "WU") {
      s_.relativeWidth = !n.empty() && n[0] == 1;
      ResetPenWidths(s_);
    } else if (m == "LT") {
      SetLineType(n);
    } else if (m == "UL") {
      SetUserLineType(n);
    } else if (m == "LA") {
      SetLineAttributes(n);
    } else if (m == "SV") {
      s_.stroke = PaintOf(n, "SV");
    } else if (m == "FT") {
      s_.fill = PaintOf(n, "FT");
    } else if (m == "RF") {
      DefinePattern(n);
    } else if (m == "TR") {
      s_.transparent = n.empty() || n[0] != 0;
    } else if (m == "PA" || m == "PR") {
      // The mode outlasts the instruction: the coordinates of later PU and PD are read as absolute
      // or relative by it.
      s_.absolute = m == "PA";
      Moves(n, s_.penDown);
    } else if (m == "PU" || m == "PD") {
      Moves(n, m == "PD");
    } else if (m == "PE") {
      Encoded(in.text);
    } else if (m == "BZ" || m == "BR") {
      Beziers(n, m == "BR");
    } else if (m == "AA" || m == "AR") {
      Arc(n, m == "AR");
    } else if (m == "CI") {
      Circle(n);
    } else if (m == "RA" || m == "RR" || m == "EA" || m == "ER") {
      // The second letter tells relative from absolute and the first tells filled from edged: RR
      // is relative and filled, EA absolute and edged.
      Rectangle(n, m[1] == 'R', m[0] == 'R');
    } else if (m == "PM") {
      PolygonMode(n);
    } else if (m == "FP") {
      FillBuffer(n.empty() || n[0] != 1 ? FillRule::EVEN_ODD : FillRule::NON_ZERO);
    } else if (m == "EP") {
      EdgeBuffer();
    } else if (m == "SC") {
      Scale(n);
    } else if (m == "IP") {
      InputP1P2(n);
    } else if (m == "IR") {
      InputRelative(n);
    } else if (m == "IW") {
      InputWindow(n);
    } else if (m == "RO") {
      Rotate(n);
    } else if (m == "NP") {
      // At least two pens keep the divisor in SelectablePen at 1 or more.
      s_.pens = n.empty() ? 2 : std::clamp(static_cast<int>(Finite(n[0])), 2, PENS);
    } else if (m == "PC") {
      PenColour(n);
    }
    // Everything else (labels, character sets, CR ...) changes nothing on the sheet here.
  }

  void FlushRun() {
    // The run is taken out of the state before it is stroked, so the next move starts a new one. A
    // run of a single point, left by PD without coordinates, is stroked too.
    if (s_.run.empty()) return;
    Contour run;
    run.swap(s_.run);
    if (s_.polygonMode) return;
    StrokeLine(run, false);
  }

 private:
  // Reports on the instruction being run; Run sets it before anything can fail.
  void Report(const std::string& message) {
    if (s_.reported >= MAX_DIAGNOSTICS) return;
    ++s_.reported;
    out_.push_back({in_->offset, in_->mnemonic + ": " + message});
  }

  // The result is always a valid index into the 256-entry pen arrays; a number outside them is
  // reported and pen 1 is used instead.
  int PenIndex(double value) {
    const double pen = Finite(value);
    if (pen < 0 || pen >= PENS) {
      Report("pen " + std::to_string(static_cast<long long>(pen)) + " is outside 0 to 255");
      return 1;
    }
    return static_cast<int>(pen);
  }

  // Pens above the number NP gave wrap round onto pens 1 and up.
  int SelectablePen(int pen) const {
    // With 4 pens, pen 4 becomes (4 - 1) % 3 + 1 = 1 and pen 6 becomes 3. Pen 0 passes through
    // unchanged, and no higher number wraps onto it.
    return pen < s_.pens ? pen : (pen - 1) % (s_.pens - 1) + 1;
  }

  // User units to plotter units of the rotated system.
  double ToPluX(double x) const { return Finite(s_.originX + s_.factorX * Finite(x)); }
  double ToPluY(double y) const { return Finite(s_.originY + s_.factorY * Finite(y)); }
  // Where a point is drawn: whole coordinates name dots, so they are taken at
  // the dots' centres and a one-dot line at y covers row y.
  // The snap to 1/1024 dot drops the rounding noise of the unit conversions,
  // which would otherwise move an edge off a dot's centre.
  static SheetPoint AtCentre(SheetPoint point) {
    // A converted 99.99997 snaps to 100 and is drawn at 100.5, the centre of dot 100.
    auto snap = [](double v) { return std::round(v * 1024) / 1024 + 0.5; };
    return {snap(point.x), snap(point.y)};
  }
  SheetPoint PenDots() const { return AtCentre(PluToDots(s_, sheet_, s_.penX, s_.penY)); }
  SheetPoint UserToDots(double x, double y) const {
    return AtCentre(PluToDots(s_, sheet_, ToPluX(x), ToPluY(y)));
  }
  // The inverse of ToPluX. Scale refuses a factor of zero, so the division is defined.
  double UserX() const { return (s_.penX - s_.originX) / s_.factorX; }
  double UserY() const { return (s_.penY - s_.originY) / s_.factorY; }

  // Moves the pen to a point in plotter units, drawing when the pen is down.
  void MoveTo(double x, double y, bool down) {
    // The old position has to be taken before the pen is overwritten, because it becomes the first
    // point of a new run.
    const SheetPoint from = PenDots();
    s_.penX = Finite(x);
    s_.penY = Finite(y);
    s_.penDown = down;
    const SheetPoint to = PenDots();
    if (s_.polygonMode) {
      // In polygon mode nothing is drawn: a pen-down move extends the current contour and a pen-up
      // move starts another at its end point.
      AddPolygonPoint(to, !down);
      return;
    }
    if (!down) {
      FlushRun();
      return;
    }
    // The first pen-down move adds two points, where the pen stood and where it goes; each later
    // one adds just its end.
    if (s_.run.empty()) s_.run.push_back(from);
    s_.run.push_back(to);
    // Dashes are stroked one by one anyway; a solid line is cut into pieces
    // so that its outline never holds more than a piece's joins.
    if (s_.run.size() > STROKE_PIECE && s_.lineType == 0 && !s_.dotsOnly) StrokePiece();
  }

  void MoveUser(double x, double y, bool down, bool absolute) {
    // An absolute coordinate uses origin and factor, a relative one the factor alone. With origin
    // 50 and factor 2, an absolute 10 goes to 70 while a relative 10 moves 20 from the pen.
    if (absolute)
      MoveTo(ToPluX(x), ToPluY(y), down);
    else
      MoveTo(s_.penX + s_.factorX * Finite(x), s_.penY + s_.factorY * Finite(y), down);
  }

  void Moves(const std::vector<double>& n, bool down) {
    if (n.size() % 2 != 0) Report("an odd number of coordinates; the last is ignored");
    // Set even when no coordinates follow, so a bare PU or PD decides how later PA, PR, arcs and
    // Bezier curves move.
    s_.penDown = down;
    if (n.empty() && down && !s_.polygonMode) {
      // A pen put down where it stands leaves a dot once it is lifted.
      if (s_.run.empty()) s_.run.push_back(PenDots());
    }
    for (std::size_t i = 0; i + 1 < n.size(); i += 2) MoveUser(n[i], n[i + 1], down, s_.absolute);
  }

  // Strokes all but the tail of a long run, keeping its last segment so the
  // join there is drawn with the next piece.
  void StrokePiece() {
    // Called at 1025 points. The whole run is stroked without an end cap, since the line goes on,
    // and its last two points stay behind as the start of the next piece.
    Contour piece(s_.run.begin(), s_.run.end());
    StrokeStyle style = s_.style;
    style.endCap = false;
    StrokeWith(piece, false, style);
    s_.run.erase(s_.run.begin(), s_.run.end() - 2);
    pieceStarted_ = true;
  }

  void StrokeLine(const Contour& line, bool closed) {
    StrokeStyle style = s_.style;
    // The beginning of this line went out with an earlier piece, so a start cap here would show up
    // in the middle of it. The flag is cleared for the next line.
    if (pieceStarted_) style.startCap = false;
    pieceStarted_ = false;
    if (s_.lineType != 0 || s_.dotsOnly)
      StrokeDashed(line, closed, style);
    else
      StrokeWith(line, closed, style);
  }

  void StrokeWith(const Contour& line, bool closed, const StrokeStyle& style) {
    // With transparency off, pen 0 goes on from here: its lightness of 100 gives a shade of 0
    // percent, and Fill then clears the covered dots.
    if (s_.pen == 0 && s_.transparent) return;  // white on transparent paints nothing
    auto contours = StrokeContours(line, PenWidthDots(s_), closed, style);
    Paint paint = s_.stroke;
    // A pen's own colour shades a solid stroke.
    if (paint.kind == Paint::Solid)
      paint = {Paint::Shade, 100 - s_.penLightness[static_cast<std::size_t>(s_.pen)]};
    // The outlines of one stroke may overlap, and the even-odd rule would leave holes where two of
    // them cover the same dots.
    Fill(contours, FillRule::NON_ZERO, paint);
  }

  std::vector<double> DashPattern() const {
    // A pattern defined with UL goes before the built-in one of the same number. Negative types
    // use the same patterns as positive ones.
    const int type = std::abs(s_.lineType);
    if (type <= 8 && !s_.userLineTypes[static_cast<std::size_t>(type)].empty())
      return s_.userLineTypes[static_cast<std::size_t>(type)];
    // Entries alternate between drawn and blank, starting with drawn. A drawn entry of 0 is a dot:
    // type 4 draws 80 percent, skips 10, sets a dot and skips 10.
    static const std::array<std::vector<double>, 9> DEFAULTS = {{
        {},
        {0, 100},
        {50, 50},
        {70, 30},
        {80, 10, 0, 10},
        {70, 10, 10, 10},
        {50, 10, 10, 10, 10, 10},
        {70, 10, 0, 10, 0, 10},
        {50, 10, 0, 10, 10, 10, 0, 10},
    }};
    return type <= 8 ? DEFAULTS[static_cast<std::size_t>(type)] : std::vector<double>{};
  }

  // Dashes along the line (percentages of the pattern length), each its own stroke.
  void StrokeDashed(const Contour& line, bool closed, const StrokeStyle& style) {
    // Repeating the first point carries the dashes along the closing edge as well.
    Contour path = line;
    if (closed && !path.empty()) path.push_back(path.front());
    if (s_.dotsOnly) {
      for (const SheetPoint& point : path) StrokeWith({point}, false, style);
      return;
    }
    const std::vector<double> pattern = DashPattern();
    double total = 0;
    // Negative entries count as zero here and below, so the lengths handed out add up to the
    // pattern length.
    for (double part : pattern) total += std::max(part, 0.0);
    // Four percent of a 10000 unit diagonal at 0.3 dots per unit is 120 dots, so type 2 draws 60
    // and skips 60.
    const double length = s_.patternInMm
                              ? s_.patternLength / MM_PER_INCH * PLU_PER_INCH * DotsPerPlu(s_)
                              : s_.patternLength / 100 * Diagonal(s_) * DotsPerPlu(s_);
    double lineLength = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
      lineLength += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    // Without a usable pattern, with a pattern shorter than a dot, or with too many dashes to
    // expect, the line is drawn solid. The negated comparison also catches NaN. Past this point
    // every round of the pattern uses up at least one dot of line, which bounds the loop below.
    if (pattern.empty() || total <= 0 || !(length >= 1) ||
        lineLength / length * static_cast<double>(pattern.size()) > MAX_DASHES) {
      StrokeWith(line, closed, style);
      return;
    }
    std::size_t element = 0;
    // Dividing by the total means a user pattern need not add up to 100.
    double left = std::max(pattern[0], 0.0) / total * length;
    Contour dash{path.empty() ? SheetPoint{0, 0} : path[0]};
    for (std::size_t i = 1; i < path.size(); ++i) {
      SheetPoint from = path[i - 1];
      const SheetPoint to = path[i];
      double segment = std::hypot(to.x - from.x, to.y - from.y);
      // Several entries may end within one segment. With 60 drawn and 60 blank, a segment of 150
      // gives a dash from 0 to 60, a gap to 120 and the start of a dash from 120 to 150; 30 dots
      // of it are left for the next segment, so it bends round the corner. An entry of length 0
      // ends at once without using up any line.
      while (segment >= left) {
        const double t = segment > 0 ? left / segment : 0;
        from = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        segment -= left;
        if (element % 2 == 0) {
          dash.push_back(from);
          StrokeWith(dash, false, style);
        }
        dash = {from};
        element = (element + 1) % pattern.size();
        left = std::max(pattern[element], 0.0) / total * length;
      }
      left -= segment;
      if (element % 2 == 0) dash.push_back(to);
    }
    // The line ended inside a drawn entry, so the part traced so far is stroked as a short dash.
    if (element % 2 == 0 && dash.size() > 1) StrokeWith(dash, false, style);
  }

  // The area the picture frame and the input window leave to draw in.
  SheetRect ClipRect() const {
    // The result is the overlap of frame and window and may be empty; Fill checks for that. The
    // window is converted on each call because it is stored in plotter units.
    SheetRect rect = FrameRect(s_, sheet_);
    if (s_.windowSet) {
      const SheetPoint a = PluToDots(s_, sheet_, s_.windowLeft, s_.windowBottom);
      const SheetPoint b = PluToDots(s_, sheet_, s_.windowRight, s_.windowTop);
      rect.left = std::max(rect.left, std::min(a.x, b.x));
      rect.right = std::min(rect.right, std::max(a.x, b.x));
      rect.top = std::max(rect.top, std::min(a.y, b.y));
      rect.bottom = std::min(rect.bottom, std::max(a.y, b.y));
    }
    return rect;
  }

  void Fill(const std::vector<Contour>& contours, FillRule rule, const Paint& paint) {
    const SheetRect clip = ClipRect();
    // Written so that an edge that is NaN also counts as an empty area.
    if (!(clip.right > clip.left && clip.bottom > clip.top)) return;
    const auto clippedContours = ClipContours(contours, clip);
    const bool transparent = s_.transparent;
    // Patterns start from the frame's corner and not from the clip area, so setting an input
    // window does not shift them.
    const SheetRect frame = FrameRect(s_, sheet_);
    const RasterPattern* pattern =
        paint.kind == Paint::Pattern ? &s_.patterns[static_cast<std::size_t>(paint.pattern)]
                                     : nullptr;
    // Hatch lines are as thick as the pen selected when the fill is drawn, not when FT was read.
    const double lineWidth = PenWidthDots(s_);
    FillPolygonWith(sheet_, clippedContours, rule,
                    [&](Sheet& sheet, std::int64_t y, std::int64_t x0, std::int64_t x1) {
                      for (std::int64_t x = x0; x < x1; ++x) {
                        const bool black = BlackAt(paint, pattern, frame, lineWidth, x, y);
                        if (black)
                          sheet.Set(x, y);
                        else if (!transparent)
                          sheet.Clear(x, y);
                      }
                    });
  }

  static bool BlackAt(const Paint& paint, const RasterPattern* pattern, const SheetRect& frame,
                      double lineWidth, std::int64_t x, std::int64_t y) {
    switch (paint.kind) {
      case Paint::Solid:
      case Paint::Shade: {
        // The two ends skip the screen. Between them, 50 percent gives 50 × 64 / 100 = 32, so the
        // 32 thresholds from 0 to 31 print and half the dots are black. Thresholds are looked up
        // by sheet position, so neighbouring shapes of one shade join without a seam.
        if (paint.blackPercent >= 100) return true;
        if (paint.blackPercent <= 0) return false;
        const int threshold = BAYER_8X8[static_cast<std::size_t>((y & 7) * 8 + (x & 7))];
        return threshold < paint.blackPercent * 64 / 100;
      }
      case Paint::Hatch:
      case Paint::CrossHatch: {
        auto onLine = [&](double degrees) {
          const double a = degrees * std::numbers::pi / 180;
          // Distance across the hatch lines, y up as the plotter measures angles.
          const double across = -(x + 0.5) * std::sin(a) - (y + 0.5) * std::cos(a);
          const double phase = std::fmod(std::fmod(across, paint.spacing) + paint.spacing,
                                         paint.spacing);
          return phase < lineWidth;
        };
        return onLine(paint.angle) || (paint.kind == Paint::CrossHatch && onLine(paint.angle + 90));
      }
      case Paint::Pattern: {
        // Paint holds just the index, so RF may have removed the pattern since FT or SV chose it;
        // the area is then filled solid.
        if (pattern == nullptr || pattern->width <= 0) return true;
        const auto px = static_cast<std::int64_t>(x - static_cast<std::int64_t>(frame.left));
        const auto py = static_cast<std::int64_t>(y - static_cast<std::int64_t>(frame.top));
        // The remainder of a negative number is negative in C++, so the width is added back:
        // position -1 in a pattern 4 wide reads column 3.
        const std::int64_t column = ((px % pattern->width) + pattern->width) % pattern->width;
        const std::int64_t row = ((py % pattern->height) + pattern->height) % pattern->height;
        return pattern->pixels[static_cast<std::size_t>(row * pattern->width + column)] != 0;
      }
    }
    return true;
  }

  // FT and SV: the fill type or screen and its options.
  Paint PaintOf(const std::vector<double>& n, const char* what) {
    Paint paint;
    if (n.empty()) return paint;
    const int type = static_cast<int>(Finite(n[0]));
    const double option1 = n.size() > 1 ? Finite(n[1]) : 0;
    const bool stroke = std::string_view(what) == "SV";
    // The same number can mean different things to the two instructions: type 1 is solid for FT
    // but falls through to shading for SV.
    if ((stroke && type == 0) || (!stroke && (type == 1 || type == 2))) return paint;
    switch (type) {
      case 1:
      case 10:  // shading: percent of black
        paint.kind = Paint::Shade;
        paint.blackPercent = std::clamp(n.size() > 1 ? option1 : 50, 0.0, 100.0);
        return paint;
      case 130:  // grey level: percent of white
        paint.kind = Paint::Shade;
        // The option counts white while Paint counts black: level 30 becomes 70 percent black.
        paint.blackPercent = 100 - std::clamp(n.size() > 1 ? option1 : 0, 0.0, 100.0);
        return paint;
      case 3:
      case 4: {
        paint.kind = type == 3 ? Paint::Hatch : Paint::CrossHatch;
        // The spacing is turned into dots now, so a later SC or IP does not alter a fill type
        // already set. Without an option the lines are one percent of the diagonal apart.
        const double defaultSpacing = Diagonal(s_) / 100 * DotsPerPlu(s_);
        double spacing = n.size() > 1 && option1 > 0
                             ? option1 * std::abs(s_.factorX) * DotsPerPlu(s_)
                             : defaultSpacing;
        // The lower bound also replaces NaN and keeps the divisor in BlackAt's fmod above zero.
        if (!(spacing >= 2)) spacing = 2;
        paint.spacing = std::min(spacing, 1e6);
        paint.angle = n.size() > 2 ? Finite(n[2]) : 0;
        return paint;
      }
      case 11:
      case 21:
      case 22: {
        const int index = static_cast<int>(option1);
        // The range is tested before the index is used. An undefined pattern gives a solid fill in
        // each case, but it is reported for type 11 only.
        if (index < 1 || index > 8 || s_.patterns[static_cast<std::size_t>(index)].width == 0) {
          if (type == 11) Report("raster fill pattern " + std::to_string(index) + " is not defined");
          return paint;
        }
        paint.kind = Paint::Pattern;
        paint.pattern = index;
        return paint;
      }
      default:
        Report(std::string("fill type ") + std::to_string(type) + " is not known; solid used");
        return paint;
    }
  }

  void DefinePattern(const std::vector<double>& n) {
    if (n.empty()) {
      for (auto& pattern : s_.patterns) pattern = RasterPattern{};
      return;
    }
    const double index = Finite(n[0]);
    if (index < 1 || index > 8) {
      Report("pattern index must be 1 to 8");
      return;
    }
    RasterPattern& pattern = s_.patterns[static_cast<std::size_t>(index)];
    if (n.size() == 1) {
      pattern = RasterPattern{};
      return;
    }
    const double width = n.size() > 2 ? Finite(n[1]) : 0;
    const double height = n.size() > 2 ? Finite(n[2]) : 0;
    // An 8 × 8 pattern needs 3 + 64 = 67 numbers. The size limits come first in the condition, so
    // only values from 1 to 255 are converted and multiplied. On failure the pattern already in
    // the slot stays.
    if (width < 1 || width > 255 || height < 1 || height > 255 ||
        n.size() != 3 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
      Report("pattern size and pixel count do not agree (width and height 1 to 255)");
      return;
    }
    pattern.width = static_cast<int>(width);
    pattern.height = static_cast<int>(height);
    pattern.pixels.clear();
    for (std::size_t i = 3; i < n.size(); ++i) pattern.pixels.push_back(n[i] != 0 ? 1 : 0);
  }

  void SetPenWidth(const std::vector<double>& n) {
    // The number is read in the unit WU has set; a later WU discards it. Without a pen number the
    // width goes to all the pens.
    const double width = n.empty() ? (s_.relativeWidth ? DEFAULT_PEN_RELATIVE : DEFAULT_PEN_MM)
                                   : std::clamp(Finite(n[0]), 0.0, 1000.0);
    if (n.size() > 1)
      s_.penWidth[static_cast<std::size_t>(PenIndex(n[1]))] = width;
    else
      s_.penWidth.fill(width);
  }

  void SetLineType(const std::vector<double>& n) {
    // LT without numbers means a solid line, while LT 0 marks the points only; lineType is 0 in
    // both cases and dotsOnly tells them apart.
    if (n.empty()) {
      s_.lineType = 0;
      s_.dotsOnly = false;
      return;
    }
    const int type = static_cast<int>(Finite(n[0]));
    if (type < -8 || type > 8) {
      Report("line type must be -8 to 8");
      return;
    }
    s_.lineType = type;
    s_.dotsOnly = type == 0;
    // A missing or non-positive length keeps the one in force.
    if (n.size() > 1 && Finite(n[1]) > 0) s_.patternLength = Finite(n[1]);
    if (n.size() > 2) s_.patternInMm = n[2] == 1;
  }

  void SetUserLineType(const std::vector<double>& n) {
    if (n.empty()) {
      for (auto& type : s_.userLineTypes) type.clear();
      return;
    }
    const int index = static_cast<int>(std::abs(Finite(n[0])));
    if (index < 1 || index > 8 || n.size() > 21) {
      Report("user line type must be 1 to 8 with at most 20 gaps");
      return;
    }
    // The number alone, such as UL 3, stores an empty list, and DashPattern then uses the built-in
    // type 3 again.
    s_.userLineTypes[static_cast<std::size_t>(index)].assign(n.begin() + 1, n.end());
  }

  void SetLineAttributes(const std::vector<double>& n) {
    if (n.empty()) {
      s_.style = StrokeStyle{LineCap::BUTT, LineJoin::MITER, 5};
      return;
    }
    if (n.size() % 2 != 0) Report("attribute without a value");
    for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
      const int kind = static_cast<int>(Finite(n[i]));
      const double value = Finite(n[i + 1]);
      if (kind == 1) {
        // Values count from 1, so entry 0 only fills the place; values outside 1 to 4 take the
        // butt cap.
        static constexpr LineCap CAPS[] = {LineCap::BUTT, LineCap::BUTT, LineCap::SQUARE,
                                            LineCap::TRIANGLE, LineCap::ROUND};
        s_.style.cap = value >= 1 && value <= 4 ? CAPS[static_cast<int>(value)] : LineCap::BUTT;
      } else if (kind == 2) {
        static constexpr LineJoin JOINS[] = {LineJoin::MITER, LineJoin::MITER,
                                              LineJoin::MITER_BEVEL, LineJoin::TRIANGLE,
                                              LineJoin::ROUND, LineJoin::BEVEL, LineJoin::NONE};
        s_.style.join =
            value >= 1 && value <= 6 ? JOINS[static_cast<int>(value)] : LineJoin::MITER;
      } else if (kind == 3) {
        s_.style.miterLimit = std::max(value, 1.0);
      } else {
        Report("line attribute kind must be 1, 2 or 3");
      }
    }
  }

  // PE: flags and base-64 (or base-32 in seven-bit mode) numbers, the low bit the sign.
  void Encoded(const std::string& data) {
    // The seven-bit flag and the fraction count hold until the end of this instruction, while
    // pen-up and absolute apply to one coordinate pair and are cleared after it.
    bool sevenBit = false, penUp = false, absolute = false;
    int fraction = 0;
    enum class Next { COORDINATE, PEN, FRACTION } next = Next::COORDINATE;
    std::uint64_t value = 0, scale = 1;
    int digits = 0;
    bool haveX = false, reportedByte = false;
    double x = 0;
    for (const char c : data) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Flags are recognised only between numbers. Their byte values lie below 63, so they cannot
      // be mistaken for a digit.
      if (next == Next::COORDINATE && digits == 0) {
        if (byte == ':') { next = Next::PEN; continue; }
        if (byte == '<') { penUp = true; continue; }
        if (byte == '>') { next = Next::FRACTION; continue; }
        if (byte == '=') { absolute = true; continue; }
        if (byte == '7') { sevenBit = true; continue; }
      }
      const int base = sevenBit ? 32 : 64;
      const int terminator = sevenBit ? 95 : 191;
      bool last = false;
      int digit = 0;
      // In eight-bit mode 63 to 126 are digits with more to come and 191 to 254 are last digits;
      // in seven-bit mode the ranges are 63 to 94 and 95 to 126.
      if (byte >= 63 && byte < 63 + base) {
        digit = byte - 63;
      } else if (byte >= terminator && byte < terminator + base) {
        digit = byte - terminator;
        last = true;
      } else {
        if (byte > ' ' && !reportedByte) {
          Report("byte " + std::to_string(byte) + " is not part of an encoded number");
          reportedByte = true;
        }
        continue;
      }
      // Digits arrive lowest first. Ten base-64 digits fill 60 bits; further ones are read but not
      // added, so the value cannot overflow.
      if (digits < 10) value += static_cast<std::uint64_t>(digit) * scale;
      scale *= static_cast<std::uint64_t>(base);
      ++digits;
      if (!last) continue;
      // Bytes 64 and 193 in eight-bit mode are digits 1 and 2: 1 + 2 × 64 = 129, which is odd, so
      // the number is -64. An even 6 would be 3.
      const double number = (value % 2 == 0 ? static_cast<double>(value / 2)
                                            : -static_cast<double>((value - 1) / 2));
      value = 0;
      scale = 1;
      digits = 0;
      if (next == Next::PEN) {
        s_.pen = SelectablePen(PenIndex(number));
        next = Next::COORDINATE;
      } else if (next == Next::FRACTION) {
        fraction = static_cast<int>(std::clamp(number, 0.0, 26.0));
        next = Next::COORDINATE;
      } else if (!haveX) {
        x = number;
        haveX = true;
      } else {
        // The fraction is a count of binary places: with 3 of them, 20 stands for 20 / 8 = 2.5.
        const double divisor = std::ldexp(1.0, fraction);
        // A pair without the absolute flag is relative whatever PA or PR last set, and it draws
        // unless the pen-up flag came before it.
        MoveUser(x / divisor, number / divisor, !penUp, absolute);
        haveX = false;
        penUp = false;
        absolute = false;
      }
    }
    if (digits > 0) Report("encoded number without its terminating byte");
    if (haveX) Report("x coordinate without its y");
  }

  void Beziers(const std::vector<double>& n, bool relative) {
    if (n.size() % 6 != 0) Report("Bezier points come in sets of six numbers");
    for (std::size_t i = 0; i + 5 < n.size(); i += 6) {
      // The start is kept because the MoveTo calls below move the pen. The three relative points
      // of a curve are all measured from it, not from one another.
      const double sx = s_.penX, sy = s_.penY;
      std::array<double, 6> plu{};
      for (std::size_t k = 0; k < 6; k += 2) {
        plu[k] = relative ? sx + s_.factorX * Finite(n[i + k]) : ToPluX(n[i + k]);
        plu[k + 1] = relative ? sy + s_.factorY * Finite(n[i + k + 1]) : ToPluY(n[i + k + 1]);
      }
      const double length = std::hypot(plu[0] - sx, plu[1] - sy) +
                            std::hypot(plu[2] - plu[0], plu[3] - plu[1]) +
                            std::hypot(plu[4] - plu[2], plu[5] - plu[3]);
      // One step for about every two dots of the control polygon, which is never shorter than the
      // curve: 100 dots give 50 steps, and anything from 128 dots up gives 64.
      const int steps = std::clamp(static_cast<int>(length * DotsPerPlu(s_) / 2), 4, 64);
      const bool down = s_.penDown;
      for (int k = 1; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        MoveTo(a * sx + b * plu[0] + c * plu[2] + d * plu[4],
               a * sy + b * plu[1] + c * plu[3] + d * plu[5], down);
      }
    }
  }

  static int ChordSteps(double sweepDegrees, const std::vector<double>& n, std::size_t chordAt) {
    // At the default 5 degrees a quarter circle takes 18 steps. The smallest chord, 0.5 degrees,
    // turns a full circle into 720 steps, the upper limit.
    double chord = n.size() > chordAt ? std::abs(Finite(n[chordAt])) : 5;
    chord = std::clamp(chord, 0.5, 180.0);
    return std::clamp(static_cast<int>(std::ceil(std::abs(sweepDegrees) / chord)), 1, 720);
  }

  void Arc(const std::vector<double>& n, bool relative) {
    if (n.size() < 3) {
      Report("arc needs a centre and a sweep angle");
      return;
    }
    const double cx = relative ? UserX() + Finite(n[0]) : Finite(n[0]);
    const double cy = relative ? UserY() + Finite(n[1]) : Finite(n[1]);
    const double sweep = std::clamp(Finite(n[2]), -360.0, 360.0);
    // The arc is worked out in user units, so different factors on x and y draw it as part of an
    // ellipse. Radius and start angle come from where the pen stands, and the arc begins there.
    const double dx = UserX() - cx, dy = UserY() - cy;
    const double radius = std::hypot(dx, dy), start = std::atan2(dy, dx);
    const int steps = ChordSteps(sweep, n, 3);
    const bool down = s_.penDown;
    for (int k = 1; k <= steps; ++k) {
      // Each point is computed from the start angle and not from the point before, so rounding
      // does not build up along the arc.
      const double a = start + sweep * std::numbers::pi / 180 * k / steps;
      MoveUser(cx + radius * std::cos(a), cy + radius * std::sin(a), down, true);
    }
  }

  void Circle(const std::vector<double>& n) {
    if (n.empty()) {
      Report("circle needs a radius");
      return;
    }
    const double radius = Finite(n[0]);
    const int steps = ChordSteps(360, n, 1);
    Contour circle;
    const double cx = UserX(), cy = UserY();
    // The last step is left out because the contour is closed back to its first point. The pen
    // stays at the centre.
    for (int k = 0; k < steps; ++k) {
      const double a = 2 * std::numbers::pi * k / steps;
      circle.push_back(UserToDots(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    if (s_.polygonMode) {
      // The circle becomes a contour of its own, and the call after it starts a new contour at the
      // pen for the edges that follow. Contours left with a single point are dropped by
      // PolygonContours.
      CloseSubpolygon();
      AppendContour(std::move(circle));
      CloseSubpolygon();
      return;
    }
    StrokeLine(circle, true);  // the pen goes down for a circle whatever its state
  }

  void Rectangle(const std::vector<double>& n, bool relative, bool filled) {
    if (n.size() < 2) {
      Report("rectangle needs its opposite corner");
      return;
    }
    // The pen marks one corner and does not move.
    const double x0 = UserX(), y0 = UserY();
    const double x1 = relative ? x0 + Finite(n[0]) : Finite(n[0]);
    const double y1 = relative ? y0 + Finite(n[1]) : Finite(n[1]);
    Contour box{UserToDots(x0, y0), UserToDots(x1, y0), UserToDots(x1, y1), UserToDots(x0, y1)};
    if (filled)
      Fill({box}, FillRule::EVEN_ODD, s_.fill);
    else
      StrokeLine(box, true);
  }

  void AddPolygonPoint(SheetPoint point, bool startsContour) {
    // The limit counts the points of all contours together; once it is reached, new contours are
    // refused as well.
    if (s_.polygonPoints >= MAX_POLYGON_POINTS) {
      if (!s_.polygonFull) Report("polygon buffer full; further points dropped");
      s_.polygonFull = true;
      return;
    }
    ++s_.polygonPoints;
    if (startsContour || s_.polygon.empty())
      s_.polygon.push_back({point});
    else
      s_.polygon.back().push_back(point);
  }

  void AppendContour(Contour contour) {
    for (std::size_t i = 0; i < contour.size(); ++i) AddPolygonPoint(contour[i], i == 0);
  }

  // The next subpolygon starts at the pen, apart from the one just closed.
  void CloseSubpolygon() { AddPolygonPoint(PenDots(), true); }

  void PolygonMode(const std::vector<double>& n) {
    const int mode = n.empty() ? 0 : static_cast<int>(Finite(n[0]));
    if (mode == 0) {
      s_.polygonMode = true;
      s_.polygon.clear();
      s_.polygonPoints = 0;
      s_.polygonFull = false;
      // The pen's position is the first corner of the polygon, so PD straight after PM 0 adds an
      // edge from it.
      AddPolygonPoint(PenDots(), true);
    } else if (!s_.polygonMode) {
      Report("polygon mode is not open");
    } else if (mode == 1) {
      CloseSubpolygon();
    } else if (mode == 2) {
      // The contours are kept when the mode closes, so FP and EP can both use the same polygon
      // afterwards.
      s_.polygonMode = false;
    } else {
      Report("polygon mode must be 0, 1 or 2");
    }
  }

  std::vector<Contour> PolygonContours() const {
    std::vector<Contour> contours;
    for (const Contour& contour : s_.polygon)
      if (contour.size() > 1) contours.push_back(contour);
    return contours;
  }

  void FillBuffer(FillRule rule) {
    // The mistake is reported, but what the buffer holds so far is still filled.
    if (s_.polygonMode) Report("fill while polygon mode is open");
    Fill(PolygonContours(), rule, s_.fill);
  }

  void EdgeBuffer() {
    for (const Contour& contour : PolygonContours()) StrokeLine(contour, true);
  }

  void Scale(const std::vector<double>& n) {
    if (n.empty()) {
      s_.scaled = false;
      s_.originX = s_.originY = 0;
      s_.factorX = s_.factorY = 1;
      return;
    }
    if (n.size() < 4) {
      Report("scaling needs four numbers");
      return;
    }
    const int type = n.size() > 4 ? static_cast<int>(Finite(n[4])) : 0;
    const double xmin = Finite(n[0]), xmax = Finite(n[1]), ymin = Finite(n[2]), ymax = Finite(n[3]);
    double fx = 0, fy = 0;
    // For type 2 the second and fourth numbers are the factors themselves, in plotter units per
    // user unit, and the user point (n[0], n[2]) falls on P1.
    if (type == 2) {
      fx = xmax;
      fy = ymax;
    } else if (xmax != xmin && ymax != ymin) {
      fx = (s_.p2x - s_.p1x) / (xmax - xmin);
      fy = (s_.p2y - s_.p1y) / (ymax - ymin);
    }
    // No state has been changed up to here, so a refused SC leaves the earlier scaling in force.
    if (fx == 0 || fy == 0 || !std::isfinite(fx) || !std::isfinite(fy)) {
      Report("scaling with an empty range");
      return;
    }
    double left = 0, bottom = 0;
    if (type == 1) {
      // Isotropic: the smaller factor on both axes, the rest shared out as asked.
      const double f = std::min(std::abs(fx), std::abs(fy));
      const double leftShare = n.size() > 5 ? std::clamp(Finite(n[5]), 0.0, 100.0) / 100 : 0.5;
      const double bottomShare = n.size() > 6 ? std::clamp(Finite(n[6]), 0.0, 100.0) / 100 : 0.5;
      // With P1 (0, 0), P2 (1000, 1000) and SC 0,100,0,50,1, the factors 10 and 20 become 10 for
      // both. The y range then takes 500 of the 1000 units, and half the rest, 250, goes below it.
      left = (std::abs(s_.p2x - s_.p1x) - f * std::abs(xmax - xmin)) * leftShare;
      bottom = (std::abs(s_.p2y - s_.p1y) - f * std::abs(ymax - ymin)) * bottomShare;
      // The common factor is positive, so each axis gets its own direction back here.
      fx = std::copysign(f, fx);
      fy = std::copysign(f, fy);
    }
    s_.scaled = true;
    s_.scaleArgs = n;
    s_.factorX = fx;
    s_.factorY = fy;
    // Chosen so that user xmin lands on P1 plus the margin: with factor 10, xmin 20 and P1 at 0
    // the origin is -200, and 20 maps to 0.
    s_.originX = s_.p1x + left - fx * xmin;
    s_.originY = s_.p1y + bottom - fy * ymin;
  }

  void InputP1P2(const std::vector<double>& n) {
    if (n.empty()) {
      DefaultScalingPoints(s_, sheet_);
    } else if (n.size() == 2 || n.size() == 4) {
      // Taken before P1 changes, so that with two numbers P2 follows at the same distance: from
      // (0, 0) and (1000, 800), IP 100,200 puts P2 at (1100, 1000).
      const double dx = s_.p2x - s_.p1x, dy = s_.p2y - s_.p1y;
      s_.p1x = Finite(n[0]);
      s_.p1y = Finite(n[1]);
      s_.p2x = n.size() == 4 ? Finite(n[2]) : s_.p1x + dx;
      s_.p2y = n.size() == 4 ? Finite(n[3]) : s_.p1y + dy;
    } else {
      Report("P1 and P2 take two or four numbers");
      return;
    }
    Rescale();
  }

  void InputRelative(const std::vector<double>& n) {
    const auto [w, h] = RotatedFrameSize(s_, sheet_);
    if (n.empty()) {
      DefaultScalingPoints(s_, sheet_);
    } else if (n.size() == 2 || n.size() == 4) {
      const double dx = s_.p2x - s_.p1x, dy = s_.p2y - s_.p1y;
      // Percentages of the frame: in one 4000 by 2000 units, IR 25,25,75,75 gives P1 (1000, 500)
      // and P2 (3000, 1500).
      s_.p1x = Finite(n[0]) / 100 * w;
      s_.p1y = Finite(n[1]) / 100 * h;
      s_.p2x = n.size() == 4 ? Finite(n[2]) / 100 * w : s_.p1x + dx;
      s_.p2y = n.size() == 4 ? Finite(n[3]) / 100 * h : s_.p1y + dy;
    } else {
      Report("P1 and P2 take two or four numbers");
      return;
    }
    Rescale();
  }

  // Moving P1 and P2 moves the user units with them.
  void Rescale() {
    // Scale assigns its argument to scaleArgs, so it gets a copy and not a reference to that same
    // member.
    if (s_.scaled) Scale(std::vector<double>(s_.scaleArgs));
  }

  void InputWindow(const std::vector<double>& n) {
    if (n.empty()) {
      s_.windowSet = false;
      return;
    }
    if (n.size() != 4) {
      Report("window takes four numbers");
      return;
    }
    s_.windowSet = true;
    // The corners are converted to plotter units at once, so a later SC does not move the window.
    // They are sorted after the conversion because a negative factor swaps them.
    s_.windowLeft = std::min(ToPluX(n[0]), ToPluX(n[2]));
    s_.windowRight = std::max(ToPluX(n[0]), ToPluX(n[2]));
    s_.windowBottom = std::min(ToPluY(n[1]), ToPluY(n[3]));
    s_.windowTop = std::max(ToPluY(n[1]), ToPluY(n[3]));
  }

  void Rotate(const std::vector<double>& n) {
    const int angle = n.empty() ? 0 : static_cast<int>(Finite(n[0]));
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
      Report("rotation must be 0, 90, 180 or 270");
      return;
    }
    // The pen keeps its place on the sheet; P1 and P2 go back to the frame's corners.
    const SheetPoint pen = PluToDots(s_, sheet_, s_.penX, s_.penY);
    s_.rotation = angle;
    DefaultScalingPoints(s_, sheet_);
    s_.scaled = false;
    s_.originX = s_.originY = 0;
    s_.factorX = s_.factorY = 1;
    // The images of the origin and of one unit along each axis describe the new mapping, and the
    // two lines at the end solve it backwards for the pen's place.
    const SheetPoint origin = PluToDots(s_, sheet_, 0, 0);
    const SheetPoint unitX = PluToDots(s_, sheet_, 1, 0);
    const SheetPoint unitY = PluToDots(s_, sheet_, 0, 1);
    const double det = (unitX.x - origin.x) * (unitY.y - origin.y) -
                       (unitX.y - origin.y) * (unitY.x - origin.x);
    // A frame whose two axes lie along the same sheet direction has no inverse; the pen then keeps
    // its numbers.
    if (det == 0) return;
    const double px = pen.x - origin.x, py = pen.y - origin.y;
    s_.penX = Finite((px * (unitY.y - origin.y) - py * (unitY.x - origin.x)) / det);
    s_.penY = Finite(((unitX.x - origin.x) * py - (unitX.y - origin.y) * px) / det);
  }

  void PenColour(const std::vector<double>& n) {
    if (n.empty()) {
      s_.penLightness.fill(0);
      s_.penLightness[0] = 100;
      return;
    }
    const int pen = PenIndex(n[0]);
    // A pen number with an incomplete colour puts that pen back to its default, white for pen 0
    // and black for the others.
    if (n.size() < 4) {
      s_.penLightness[static_cast<std::size_t>(pen)] = pen == 0 ? 100 : 0;
      return;
    }
    // Luminance of the colour in the default range 0 to 255.
    const double lightness = (0.299 * Finite(n[1]) + 0.587 * Finite(n[2]) + 0.114 * Finite(n[3])) /
                             255 * 100;
    // Pure red, 255,0,0, gives a lightness of 29.9, so StrokeWith draws that pen as a shade of
    // 70.1 percent black.
    s_.penLightness[static_cast<std::size_t>(pen)] = std::clamp(lightness, 0.0, 100.0);
  }

  Sheet& sheet_;
  HpglState& s_;
  StreamDiagnostics& out_;
  // Points into the list being run, so it is of use only while Run is working on that instruction.
  const HpglInstruction* in_ = nullptr;
  bool pieceStarted_ = false;
};

}  // namespace

HpglPlotter::HpglPlotter(Sheet& sheet, HpglFrame frame)
    : sheet_(sheet), state_(std::make_unique<HpglState>()) {
  // The frame has to be in place first, since Initialise derives P1 and P2 from it.
  state_->frame = frame;
  Initialise(*state_, sheet_);
}

// Defined here because HpglState is incomplete in the header, and unique_ptr needs the whole type
// to delete it.
HpglPlotter::~HpglPlotter() = default;

void HpglPlotter::SetFrame(HpglFrame frame) {
  // A new frame puts P1 and P2 at its corners; the pen stays in plotter units.
  const HpglFrame& old = state_->frame;
  // The comparison has to come before the assignment, as old refers to the stored frame. An
  // unchanged frame leaves P1 and P2 where IP or IR put them.
  const bool moved = old.anchor.x != frame.anchor.x || old.anchor.y != frame.anchor.y ||
                     old.widthDots != frame.widthDots || old.heightDots != frame.heightDots ||
                     old.dotsPerPlu != frame.dotsPerPlu || old.xAxis.x != frame.xAxis.x ||
                     old.xAxis.y != frame.xAxis.y || old.yAxis.x != frame.yAxis.x || old.yAxis.y != frame.yAxis.y;
  state_->frame = frame;
  if (moved) DefaultScalingPoints(*state_, sheet_);
}

void HpglPlotter::Run(const std::vector<HpglInstruction>& instructions,
                      StreamDiagnostics& diagnostics) {
  // The limit on diagnostics applies to each block anew.
  state_->reported = 0;
  Plotter plotter(sheet_, *state_, diagnostics);
  for (const HpglInstruction& instruction : instructions) plotter.Run(instruction);
  // Leaving HP-GL/2 draws what the pen has traced so far.
  plotter.FlushRun();
}

// Gives the converted position without the half dot that AtCentre adds for drawing.
SheetPoint HpglPlotter::Pen() const { return PluToDots(*state_, sheet_, state_->penX, state_->penY); }
