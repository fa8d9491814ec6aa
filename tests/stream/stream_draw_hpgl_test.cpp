#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "stream/hpgl.h"

namespace {

constexpr int DPI = 600;
constexpr double FRAME = 1000;  // dots, square

// The initialisation and picture frame the driver sends: user units are dots, y up.
const std::string DRIVER_SETUP =
    "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25"
    "UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TR0IP0,0,1016,1016SC0,600,0,600;";

// A PE number: the sign in the low bit, base-64 digits low first, the last one marked.
std::string Pe(long value, bool sevenBit = false) {
  unsigned long u = value >= 0 ? 2ul * static_cast<unsigned long>(value)
                               : 2ul * static_cast<unsigned long>(-value) + 1;
  const unsigned base = sevenBit ? 32 : 64;
  std::string out;
  while (u >= base) {
    out.push_back(static_cast<char>(u % base + 63));
    u /= base;
  }
  out.push_back(static_cast<char>(u + (sevenBit ? 95 : 191)));
  return out;
}

struct Plot {
  Sheet sheet = *MakeSheet(1200, 1200);
  HpglPlotter plotter{sheet, {{100, 100}, FRAME, FRAME, DPI / 1016.0}};
  StreamDiagnostics diagnostics;

  explicit Plot(bool driverSetup = true) {
    if (driverSetup) Run(DRIVER_SETUP);
  }
  Plot& Run(std::string_view hpgl) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(hpgl.data());
    plotter.Run(ReadHpgl({bytes, hpgl.size()}, 0, diagnostics), diagnostics);
    return *this;
  }
  // A dot given in the driver's device coordinates (frame-relative, y down).
  bool Black(double x, double y) const {
    return sheet.Black(static_cast<std::int64_t>(100 + x), static_cast<std::int64_t>(100 + y));
  }
  SheetPoint Pen() const {
    const SheetPoint pen = plotter.Pen();
    return {pen.x - 100, pen.y - 100};
  }
};

TEST(StreamDrawHpgl, ReaderSplitsInstructions) {
  struct Case {
    std::string bytes;
    std::vector<std::string> mnemonics;
    std::vector<double> firstNumbers;
    std::string firstText;
    std::size_t diagnostics;
  };
  const Case cases[] = {
      {"IN;SP1;PW0.35,1;", {"IN", "SP", "PW"}, {}, "", 0},
      {"PA10,-20.5PD+30 40 ,50;", {"PA", "PD"}, {10, -20.5}, "", 0},
      {"pd1,2;", {"PD"}, {1, 2}, "", 0},
      {"LBHello; world\x03SP1", {"LB", "SP"}, {}, "Hello; world\x03", 0},
      {"DT*;LBabc*PU", {"DT", "LB", "PU"}, {}, "*", 0},
      {"PE=<\xBF\xC1;PU", {"PE", "PU"}, {}, "=<\xBF\xC1", 0},
      {"CO\"a;b\";IN", {"CO", "IN"}, {}, "a;b", 0},
      {"IN;@@@@SP1", {"IN", "SP"}, {}, "", 1},
      {"I;SP1", {"SP"}, {1}, "", 1},
      {"PD1,#2;", {"PD"}, {1}, "", 1},
      {"PD1..2;", {"PD"}, {}, "", 1},
      {"LBno end", {"LB"}, {}, "no end", 1},
      {"PE\xBF", {"PE"}, {}, "\xBF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    StreamDiagnostics diagnostics;
    const auto instructions =
        ReadHpgl({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, 500,
                 diagnostics);
    std::vector<std::string> mnemonics;
    for (const auto& instruction : instructions) mnemonics.push_back(instruction.mnemonic);
    EXPECT_EQ(mnemonics, c.mnemonics);
    ASSERT_FALSE(instructions.empty());
    EXPECT_EQ(instructions[0].numbers, c.firstNumbers);
    EXPECT_EQ(instructions[0].text, c.firstText);
    EXPECT_EQ(diagnostics.size(), c.diagnostics);
    for (const auto& d : diagnostics) EXPECT_GE(d.offset, 500u);
  }
  StreamDiagnostics diagnostics;
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "I!";
  ReadHpgl({reinterpret_cast<const std::uint8_t*>(many.data()), many.size()}, 0, diagnostics);
  EXPECT_LE(diagnostics.size(), 65u);  // capped, with one line for the rest
}

TEST(StreamDrawHpgl, EncodedPolylineNumbers) {
  EXPECT_EQ(Pe(0), "\xBF");
  EXPECT_EQ(Pe(1), "\xC1");
  EXPECT_EQ(Pe(-1), "\xC2");
  EXPECT_EQ(Pe(32), "\x3F\xC0");
  struct Case {
    std::string pe;
    SheetPoint pen;
  };
  const Case cases[] = {
      {"PE=<" + Pe(32) + Pe(1) + ";", {32, FRAME - 1}},
      {"PE=<" + Pe(100) + Pe(200) + "<" + Pe(-5) + Pe(7) + ";", {95, FRAME - 207}},
      {"PE>" + Pe(2) + "=<" + Pe(400) + Pe(40) + ";", {100, FRAME - 10}},
      {"PE7=<" + Pe(3000, true) + Pe(-2, true) + ";", {3000, FRAME + 2}},
      {"PE:" + Pe(0) + "=<" + Pe(10) + Pe(10) + ";", {10, FRAME - 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pe);
    Plot plot;
    plot.Run(c.pe);
    EXPECT_NEAR(plot.Pen().x, c.pen.x, 1e-9);
    EXPECT_NEAR(plot.Pen().y, c.pen.y, 1e-9);
    EXPECT_TRUE(plot.diagnostics.empty());
    EXPECT_EQ(plot.sheet.CountBlack(), 0u);  // pen-up moves only
  }
}

// The driver's polygon: a pen-up move to the first point, PM, one relative
// polyline with device deltas (y negated), PM2.
std::string DriverPolygon(std::vector<std::pair<long, long>> points, long frameHeight = static_cast<long>(FRAME)) {
  std::string out = "PE=<" + Pe(points[0].first) + Pe(frameHeight - points[0].second) +
                    ";PMPE";
  for (std::size_t i = 1; i < points.size(); ++i)
    out += Pe(points[i].first - points[i - 1].first) + Pe(points[i - 1].second - points[i].second);
  return out + ";PM2;";
}

TEST(StreamDrawHpgl, DriverFillsCoverExactlyTheirDots) {
  Plot plot;
  plot.Run(DriverPolygon({{100, 100}, {200, 100}, {200, 150}, {100, 150}}) + "FTFP;");
  EXPECT_EQ(plot.sheet.CountBlack(), 5000u);
  EXPECT_TRUE(plot.Black(100, 100) && plot.Black(199, 149));
  EXPECT_FALSE(plot.Black(99, 100) || plot.Black(200, 100) || plot.Black(100, 150));
  // Two subpolygons, the inner one a hole under the even-odd rule, black under nonzero.
  const std::string ring = "PE=<" + Pe(300) + Pe(700) + ";PMPE" + Pe(100) + Pe(0) + Pe(0) +
                           Pe(-100) + Pe(-100) + Pe(0) + ";PM1;PE=<" + Pe(320) + Pe(680) + ";PE" +
                           Pe(50) + Pe(0) + Pe(0) + Pe(-50) + Pe(-50) + Pe(0) + ";PM2;";
  Plot evenOdd;
  evenOdd.Run(ring + "FTFP;");
  EXPECT_EQ(evenOdd.sheet.CountBlack(), 10000u - 2500u);
  Plot winding;
  winding.Run(ring + "FTFP1;");
  EXPECT_EQ(winding.sheet.CountBlack(), 10000u);
  // An opaque white fill (TR0, FT10,0) clears; a 50 percent grey level screens half.
  plot.Run(DriverPolygon({{120, 110}, {140, 110}, {140, 130}, {120, 130}}) + "FT10,0FP;");
  EXPECT_EQ(plot.sheet.CountBlack(), 5000u - 400u);
  Plot grey;
  grey.Run(DriverPolygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}) + "FT130,50FP;");
  EXPECT_EQ(grey.sheet.CountBlack(), 64u * 64u / 2);
  EXPECT_TRUE(grey.diagnostics.empty());
}

TEST(StreamDrawHpgl, StrokesWithThePenWidthInMillimetres) {
  Plot plot;
  // 20 dots at 600 dpi; round caps from the driver's initialisation.
  plot.Run("PW0.8466,1;PE=<" + Pe(100) + Pe(500) + ";PE" + Pe(200) + Pe(0) + ";EP;");
  EXPECT_TRUE(plot.Black(200, 500 - 10) && plot.Black(200, 500 + 9));
  EXPECT_FALSE(plot.Black(200, 500 - 11) || plot.Black(200, 500 + 10));
  EXPECT_TRUE(plot.Black(91, 500) && plot.Black(308, 500));
  EXPECT_FALSE(plot.Black(89, 500) || plot.Black(311, 500));
  // The thinnest pen, PW0: one dot wide.
  Plot thin;
  thin.Run("PA0,100;PD0,100,0,300;PU;");
  thin.Run("PA50,200;PD250,200;PU;");
  EXPECT_EQ(thin.sheet.CountBlack(), 201u + 201u);  // half a dot of round cap at each end
  EXPECT_TRUE(thin.diagnostics.empty());
  // Relative width units: percent of the P1-P2 diagonal (here 600 user units square).
  Plot relative;
  relative.Run("WU1PW1.7;PA100,500;PD400,500;PU;");
  const double width = 0.017 * 600 * std::numbers::sqrt2;
  EXPECT_NEAR(static_cast<double>(relative.sheet.CountBlack()), 300 * width, 300 * 1.5);
}

TEST(StreamDrawHpgl, PolygonEdgesDashesAndClip) {
  Plot edged;
  edged.Run("PW0.0847;" + DriverPolygon({{100, 100}, {300, 100}, {300, 300}, {100, 300}}) + "EP;");
  EXPECT_FALSE(edged.Black(200, 200));
  EXPECT_TRUE(edged.Black(200, 100) && edged.Black(100, 200));
  EXPECT_NEAR(static_cast<double>(edged.sheet.CountBlack()), 4 * 200 * 2, 40);

  Plot solid;
  solid.Run("PW0.4233;PA0,500;PD900,500;PU;");
  Plot dashed;
  dashed.Run("PW0.4233;LA1,1;LT2,2;PA0,500;PD900,500;PU;");  // UL2: eight equal parts, butt ends
  EXPECT_GT(dashed.sheet.CountBlack(), solid.sheet.CountBlack() * 4 / 10);
  EXPECT_LT(dashed.sheet.CountBlack(), solid.sheet.CountBlack() * 6 / 10);

  Plot clipped;
  clipped.Run("IW0,0,150,1000;PA100,100;RA300,200;IW;PA100,300;RA300,400;");
  EXPECT_EQ(clipped.sheet.CountBlack(), 50u * 100u + 200u * 100u);
  // Nothing leaves the picture frame.
  Plot frame;
  frame.Run("PA-500,-500;RA2000,2000;");
  EXPECT_EQ(frame.sheet.CountBlack(), 1000u * 1000u);
}

TEST(StreamDrawHpgl, RectanglesCirclesArcsAndBeziers) {
  Plot plot;
  plot.Run("PA100,100;RR100,50;ER100,50;");
  // The fill covers x 100..199, y 100..149; the edge runs through the dots
  // at x 100 and 200, y 100 and 150: one more column and one more row.
  EXPECT_EQ(plot.sheet.CountBlack(), 5000u + 51u + 100u);
  EXPECT_TRUE(plot.Black(200, FRAME - 150) && plot.Black(100, FRAME - 100));
  EXPECT_NEAR(plot.Pen().x, 100, 1e-9);  // the pen stays where it was

  Plot disc;
  disc.Run("PA500,500;PM0;CI100;PM2;FP;");
  EXPECT_NEAR(static_cast<double>(disc.sheet.CountBlack()), std::numbers::pi * 100 * 100,
              0.01 * std::numbers::pi * 100 * 100);
  Plot circle;
  circle.Run("PA500,500;CI100;");
  EXPECT_TRUE(circle.Black(600, 500) && circle.Black(500, 400));
  EXPECT_FALSE(circle.Black(500, 500));

  Plot arc;
  arc.Run("PA600,500;PD;AA500,500,90;PU;");
  EXPECT_NEAR(arc.Pen().x, 500, 1e-6);
  EXPECT_NEAR(arc.Pen().y, FRAME - 600, 1e-6);
  EXPECT_NEAR(static_cast<double>(arc.sheet.CountBlack()), std::numbers::pi * 50, 10);

  // The driver's relative Bezier group: a straight cubic from (100, 500) to (400, 500).
  Plot curve;
  curve.Run("PA100,500;PDBR100,0,200,0,300,0PU;");
  EXPECT_NEAR(curve.Pen().x, 400, 1e-9);
  EXPECT_EQ(curve.sheet.CountBlack(), 301u);
}

TEST(StreamDrawHpgl, ScalingRotationAndPatterns) {
  Plot scaled(false);
  scaled.Run("IN;SC0,10,0,10;PA5,5;");
  EXPECT_NEAR(scaled.Pen().x, 500, 1e-6);
  EXPECT_NEAR(scaled.Pen().y, 500, 1e-6);
  scaled.Run("IP0,0,508,508;PA10,10;");  // P2 moved to half the frame: so did user unit 10
  EXPECT_NEAR(scaled.Pen().x, 300, 1e-6);

  // Rotated 90 degrees: the origin is the frame's lower right corner, x up.
  Plot rotated(false);
  rotated.Run("IN;RO90;PA0,0;");
  EXPECT_NEAR(rotated.Pen().x, FRAME, 1e-6);
  EXPECT_NEAR(rotated.Pen().y, FRAME, 1e-6);
  rotated.Run("PA1016,0;");  // one inch along x: 600 dots up
  EXPECT_NEAR(rotated.Pen().x, FRAME, 1e-6);
  EXPECT_NEAR(rotated.Pen().y, FRAME - 600, 1e-6);

  Plot checker;
  checker.Run("RF8,2,2,1,0,0,1FT11,8;PA0,0;RA64,64;");
  EXPECT_EQ(checker.sheet.CountBlack(), 64u * 64u / 2);
  EXPECT_TRUE(checker.diagnostics.empty());

  Plot hatch;
  hatch.Run("FT3,20,0;PA0,0;RA100,100;");
  EXPECT_NEAR(static_cast<double>(hatch.sheet.CountBlack()), 100 * 100 / 20, 100);
}

TEST(StreamDrawHpgl, HostileInstructionsAreReportedNotDrawnWithoutBound) {
  struct Case {
    std::string hpgl;
    bool reported;
  };
  const Case cases[] = {
      {"PD" + std::string(400, '9') + ",-" + std::string(400, '9') + ";PR" + std::string(400, '9') + "," + std::string(400, '9') + ";PU;", false},
      {"PA0,0;PD10;", true},
      {"PM1;PM2;", true},
      {"PM0;PD1000000000,0,0,1000000000;PM2;FP;EP;", false},
      {"RF9,1,1,1;RF1,300,300;RF1,2,2,1;FT11,5;", true},
      {"SC0,0,0,0;SC1,2;", true},
      {"PE=<\x01\x02\xBF;", true},
      {"PE" + std::string(40, '\x7E') + "\xBF\xBF;", false},
      {"PE=<\xBF;", true},
      {"CI1000000000;CI5,0.000001;AA0,0,1000000000,0.00001;", false},
      {"PW1000;LT5,0.0000001;PA0,0;PD1000,1000;PU;", false},
      {"FT3,0.00001;PA0,0;RA1000,1000;FT99;", true},
      {"SP100000000000000000000;LA1,9,2,9,3,-5;LA7,1;", true},
      {"RO45;IW1,2;IP1,2,3;", true},
      {"BR1,2,3;BZ" + std::string(400, '9') + ",1,2,3,4,5;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hpgl);
    Plot plot;
    plot.Run(c.hpgl);
    EXPECT_EQ(!plot.diagnostics.empty(), c.reported)
        << (plot.diagnostics.empty() ? "" : FormatDiagnostic(plot.diagnostics[0]));
    EXPECT_TRUE(std::isfinite(plot.Pen().x) && std::isfinite(plot.Pen().y));
  }
}

TEST(StreamDrawHpgl, PensAndScreens) {
  Plot plot;  // opaque white (TR0) from the driver's initialisation
  plot.Run("LA1,1;PA0,0;RA100,100;PW0.4233;SP0;PA0,50;PD100,50;PU;");
  EXPECT_EQ(plot.sheet.CountBlack(), 100u * 100u - 100u * 10u);
  plot.Run("NP4;SP6;PA0,20;PD100,20;PU;");  // pen 6 of four is pen 3: black
  EXPECT_EQ(plot.sheet.CountBlack(), 100u * 100u - 100u * 10u);
  plot.Run("SP1;SV1,0;PA0,80;PD100,80;PU;");  // screened to white
  EXPECT_EQ(plot.sheet.CountBlack(), 100u * 100u - 2u * 100u * 10u);
  plot.Run("SV;PC1,255,255,255;PA0,50;PD100,50;PU;PC1,0,0,0;PA0,50;PD100,50;PU;");
  EXPECT_EQ(plot.sheet.CountBlack(), 100u * 100u - 100u * 10u);
  EXPECT_TRUE(plot.diagnostics.empty());
  Plot transparent;
  transparent.Run("TR1;PA0,0;RA100,100;FT10,0;PA20,20;RA40,40;");
  EXPECT_EQ(transparent.sheet.CountBlack(), 100u * 100u);
}

TEST(StreamDrawHpgl, LongPolylinesDrawAsOneStroke) {
  // A zigzag of 3000 points, stroked in pieces, against its outline filled at once.
  std::string hpgl = "PW0.4233;LA1,1,2,1;PA10,100;PD";
  std::vector<SheetPoint> points;
  for (int i = 0; i < 3000; ++i) {
    const int x = 10 + (i * 7) % 900, y = 100 + (i % 2) * 30 + (i / 128) * 35;
    hpgl += (i ? "," : "") + std::to_string(x) + "," + std::to_string(y);
    points.push_back({100 + x + 0.5, 100 + FRAME - y + 0.5});
  }
  Plot plot;
  plot.Run(hpgl + ";PU;");
  auto expected = MakeSheet(1200, 1200);
  FillPolygon(*expected, StrokeContours(points, 10, false, {LineCap::BUTT, LineJoin::MITER, 5}),
              FillRule::NON_ZERO);
  EXPECT_EQ(plot.sheet.bits, expected->bits);
}

TEST(StreamDrawHpgl, StateSurvivesLeavingAndReenteringWithinThePage) {
  Plot plot;
  plot.Run("PW0.8467,1;PA100,100;");
  plot.Run("PD200,100;PU;");  // a second HP-GL/2 block: same pen, same scaling
  EXPECT_TRUE(plot.Black(150, FRAME - 100 - 9));
  EXPECT_FALSE(plot.Black(150, FRAME - 100 - 11));
  EXPECT_NEAR(plot.Pen().x, 200, 1e-9);
}

}  // namespace

namespace {

// A landscape logical page turns the frame with it: its +x runs up the sheet
// and its +y (down the page) to the right, from the anchor.
TEST(StreamDrawHpgl, TheFrameTurnsWithTheLogicalPage) {
  Sheet sheet = *MakeSheet(1200, 1200);
  HpglFrame frame{{100, 1100}, 600, 400, DPI / 1016.0};
  frame.xAxis = {0, -1};
  frame.yAxis = {1, 0};
  HpglPlotter plotter(sheet, frame);
  StreamDiagnostics diagnostics;
  // Device dots (10, 20) to (110, 70) of the logical page, y down.
  const std::string hpgl = DRIVER_SETUP + DriverPolygon({{10, 20}, {110, 20}, {110, 70}, {10, 70}}, 400) + "FTFP;";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(hpgl.data());
  plotter.Run(ReadHpgl({bytes, hpgl.size()}, 0, diagnostics), diagnostics);
  EXPECT_EQ(sheet.CountBlack(), 5000u);
  // Logical (x, y) is sheet (100 + y, 1100 - x).
  EXPECT_TRUE(sheet.Black(100 + 20, 1100 - 11) && sheet.Black(100 + 69, 1100 - 110));
  EXPECT_FALSE(sheet.Black(100 + 19, 1100 - 50) || sheet.Black(100 + 70, 1100 - 50));
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
