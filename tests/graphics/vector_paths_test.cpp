// Paths as HP-GL/2: the bytes that the path hooks write for strokes, fills,
// brushes and clips, on pages cut into bands; the brush realization the
// fills read; the transfer hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/realized_brush.h"
#include "pxwin/ddi.h"
#include "pxwin/engine_draw.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "vector/hpgl_commands.h"
#include "vector/hpgl_state.h"
#include "writer_fixture.h"

namespace {

const std::string ENTER_HPGL = "\x1B%0B";
// Follows from the imageable area set in SetUp: 202752 units for 11 inches are 18432 an inch, or
// 30.72 a dot at 600 dpi, and (198144 - 3072) / 30.72 = 6350.
constexpr LONG HEIGHT = 6350;  // the imageable height of the Letter page in dots
constexpr MIX COPY = R2_COPYPEN | (R2_COPYPEN << 8);

// The PE form of numbers.
std::string Pe(std::initializer_list<LONGLONG> values) {
  // Uses the driver's own encoder, so the expectations built on it check which coordinates are
  // sent and in what order, not how a digit is encoded.
  std::string out;
  for (LONGLONG v : values) {
    BYTE digits[PE_NUMBER_MAX];
    out.append(reinterpret_cast<const char*>(digits), EncodePeNumber(v, digits));
  }
  return out;
}
// A pen-up move to page dot (x, y).
std::string Move(LONG x, LONG y) { return "PE=<" + Pe({x, HEIGHT - y}) + ";"; }
// Pen-down steps through page dots, from the first.
std::string Lines(std::initializer_list<POINTL> points) {
  // The first point is not written: the pen must already be there, usually through Move. Steps are
  // relative, and y is subtracted the other way round because HP-GL/2 counts it upwards: (200,100)
  // to (200,200) becomes 0,-100.
  std::string out = "PE";
  const POINTL* p = points.begin();
  for (size_t i = 1; i < points.size(); ++i) out += Pe({p[i].x - p[i - 1].x, p[i - 1].y - p[i].y});
  return out + ";";
}

// A path from "M x y L x y C x y x y x y Z" in dots.
struct Path {
  // Reads the text token by token and calls the engine's path functions as it goes. Dots become
  // 28.4 fixed point through the factor 16, and a token that is none of the four letters is
  // skipped without an error.
  explicit Path(const std::string& text) : po(EngCreatePath()) {
    std::istringstream in(text);
    std::string op;
    auto point = [&] {
      LONG x, y;
      in >> x >> y;
      return POINTFIX{x * 16, y * 16};
    };
    while (in >> op) {
      if (op == "M") PATHOBJ_bMoveTo(po, point());
      if (op == "L") {
        POINTFIX p = point();
        PATHOBJ_bPolyLineTo(po, &p, 1);
      }
      if (op == "C") {
        // A braced list is evaluated from left to right, which this relies on: each call takes the
        // next two numbers from the stream.
        POINTFIX c[3] = {point(), point(), point()};
        PATHOBJ_bPolyBezierTo(po, c, 3);
      }
      if (op == "Z") PATHOBJ_bCloseFigure(po);
    }
  }
  ~Path() { EngDeletePath(po); }
  PATHOBJ* po;
};

struct Palette {
  Palette(std::vector<ULONG> colours)
      : handle(EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colours.size()), colours.data(), 0, 0, 0)) {}
  ~Palette() { EngDeletePalette(handle); }
  HPALETTE handle;
};

// A translation from indexed colours to RGB.
struct ToRgb {
  // The RGB palette is declared between the source and the translation, so its default initialiser
  // has run by the time the translation is made from both. The destructor works backwards: the
  // translation goes first, then the palettes it joins.
  explicit ToRgb(std::vector<ULONG> colours) : source(std::move(colours)), xlate(PxCreateXlateObj(source.handle, rgb)) {}
  ~ToRgb() {
    PxDeleteXlateObj(xlate);
    EngDeletePalette(rgb);
  }
  Palette source;
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  XLATEOBJ* xlate;
};

struct Brush {
  explicit Brush(ULONG rgb, XLATEOBJ* toDevice = nullptr) : bo(PxCreateBrushObj(rgb, toDevice)) {}
  ~Brush() { PxDeleteBrushObj(bo); }
  BRUSHOBJ* bo;
};

struct Bitmap {
  Bitmap(LONG width, LONG height, ULONG format, FLONG flags = BMF_TOPDOWN)
      : surface(reinterpret_cast<HSURF>(EngCreateBitmap({width, height}, 0, format, flags, nullptr))),
        so(EngLockSurface(surface)) {}
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(surface);
  }
  // Counts rows as they are seen, from the top. Without BMF_TOPDOWN the stride is negative and
  // pvScan0 points at the last row in memory, so the same expression serves both layouts.
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(so->pvScan0) + y * so->lDelta; }
  HSURF surface;
  SURFOBJ* so;
};

struct Clip {
  explicit Clip(std::vector<RECTL> rects) : co(EngCreateClip()) {
    PxSetClipRectangles(co, rects.data(), static_cast<ULONG>(rects.size()));
  }
  ~Clip() { EngDeleteClip(co); }
  CLIPOBJ* co;
};

class VectorTest : public testing::Test {
 protected:
  // A Letter page in units of 1/18432 inch: 156672 is 8.5 inches and 202752 is 11. The surface has
  // no pixel memory; it carries the device handle and the format, which is enough for hooks that
  // answer with printer commands.
  void SetUp() override {
    device_->paperGeometry.paperWidth = 156672;
    device_->paperGeometry.paperHeight = 202752;
    device_->paperGeometry.imageableArea = {4608, 3072, 152064, 198144};
    ResetHpglState(device_.get());
    surface_.dhpdev = HandleOf(device_.get());
    surface_.iBitmapFormat = BMF_1BPP;
  }

  // Everything written since the last call, as the printer receives it; the
  // printer is back in PCL for the next.
  std::string Sent() {
    // The job is ended and replaced, and the language is set back so that the next drawing enters
    // HP-GL/2 again. The other cached state, such as pen width, window and loaded pattern,
    // survives; tests that need it gone call ResetHpglState.
    EXPECT_TRUE(FlushOutput(device_.get()));
    const std::string sent = job_->Finish();
    job_.emplace(printer_.Handle());
    device_->currentLanguage = 0;
    return sent;
  }

  BOOL Fill(const Path& path, BRUSHOBJ* brush, FLONG mode = FP_WINDINGMODE, CLIPOBJ* clip = nullptr) {
    POINTL origin = {0, 0};
    return DrvFillPath(&surface_, path.po, clip, brush, &origin, COPY, mode);
  }
  // The line attributes are taken by value, so a caller can pass the result of Pen directly while
  // the hook still gets a pointer it may write through.
  BOOL Stroke(const Path& path, BRUSHOBJ* brush, LINEATTRS line, CLIPOBJ* clip = nullptr) {
    return DrvStrokePath(&surface_, path.po, clip, nullptr, brush, nullptr, &line, COPY);
  }
  // Realizes `brush` as the engine does, for this device's surface.
  void Realize(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
    // The assertion leaves this helper alone and not the calling test, which goes on after a
    // failed realization.
    ASSERT_TRUE(DrvRealizeBrush(brush, &surface_, pattern, nullptr, xlate, hatch));
  }

  // A geometric pen holds its width as a float in elWidth.e, whereas a cosmetic one uses
  // elWidth.l. The tests that pass a width of 0 expect no PW command.
  static LINEATTRS Pen(FLOATL width, ULONG join = JOIN_MITER) {
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = join;
    line.iEndCap = ENDCAP_BUTT;
    line.elWidth.e = width;
    line.eMiterLimit = 10.0f;
    return line;
  }

  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  std::optional<TestJob> job_{std::in_place, printer_.Handle()};
  WriterDevice device_{printer_.Handle()};
  SURFOBJ surface_{};
  Brush black_{0x000000};
};

const std::string SQUARE = "M 100 100 L 200 100 L 200 200 L 100 200 Z";
// A closed figure sends three steps for its four corners: the last side is left to PM2, which
// closes the polygon.
const std::string SQUARE_BYTES = Move(100, 100) + "PM" + Lines({{100, 100}, {200, 100}, {200, 200}, {100, 200}}) + "PM2;";

TEST_F(VectorTest, FillsAreOnePolygonOfSubpolygonsFilledByTheirRule) {
  struct Case {
    const char* what;
    std::string path;
    ULONG colour;
    FLONG mode;
    std::string bytes;
  };
  // FP1 fills by the winding rule and a bare FP by even-odd. PM1 closes the outer figure and keeps
  // the polygon open for the hole. The curve's control points are all relative to its start at
  // (100,100) with y turned up: (150,50) becomes 50,50, then (250,50) becomes 150,50 and the end
  // (300,100) becomes 200,0.
  const Case cases[] = {
      {"black, winding", SQUARE, 0x000000, FP_WINDINGMODE, SQUARE_BYTES + "FTFP1"},
      {"white, even-odd", SQUARE, 0xFFFFFF, FP_ALTERNATEMODE, SQUARE_BYTES + "FT10,0FP"},
      {"a hole",
       SQUARE + " M 120 120 L 180 120 L 180 180 Z", 0x000000, FP_ALTERNATEMODE,
       Move(100, 100) + "PM" + Lines({{100, 100}, {200, 100}, {200, 200}, {100, 200}}) + "PM1" + Move(120, 120) +
           Lines({{120, 120}, {180, 120}, {180, 180}}) + "PM2;FTFP"},
      {"a curve", "M 100 100 C 150 50 250 50 300 100 Z", 0x000000, FP_WINDINGMODE,
       Move(100, 100) + "PM;PDBR50,50,150,50,200,0PUPM2;FTFP1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHpglState(device_.get());
    Brush brush(c.colour);
    Path path(c.path);
    ASSERT_TRUE(Fill(path, brush.bo, c.mode));
    EXPECT_EQ(Sent(), ENTER_HPGL + c.bytes);
  }
}

TEST_F(VectorTest, GreysThePaletteLacksFillThroughTheirRealization) {
  Palette mono({0x000000, 0xFFFFFF});
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  XLATEOBJ* toMono = PxCreateXlateObj(rgb, mono.handle);
  // The two-colour palette has no entry for this grey, so the brush carries no solid colour and
  // the fill has to look for a realization.
  Brush grey(0x808080, toMono);
  ASSERT_EQ(grey.bo->iSolidColor, BRUSH_NOT_SOLID);
  Path path(SQUARE);
  // Without a realization the engine must draw it, and nothing is written.
  EXPECT_FALSE(Fill(path, grey.bo));
  // The colour of a solid or hatched realization is taken from index 1; index 0 is the background.
  ToRgb colours({0xFFFFFF, 0x808080});
  Realize(grey.bo, nullptr, colours.xlate, HS_SOLID_COLOR);
  ASSERT_TRUE(Fill(path, grey.bo));
  // The stroke pen takes the brush's own grey, not a fixed half tone.
  Brush darker(0x404040, toMono);
  Path line("M 10 10 L 90 10");
  // This brush has no realization, yet the stroke succeeds, because the pen reads the colour
  // itself: 0x40 is 64 of 255, the 25 in SV130,25. For the fill, 0x80 gives 128 of 255, the 50 in
  // FT130,50.
  ASSERT_TRUE(Stroke(line, darker.bo, Pen(0)));
  EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + "FT130,50FP1SV130,25" + Move(10, 10) +
                        Lines({{10, 10}, {90, 10}}));
  PxDeleteXlateObj(toMono);
  EngDeletePalette(rgb);
}

TEST_F(VectorTest, HatchesDrawWithTheirColourAndTheThinnestPen) {
  // Indexed by the hatch number, so the order must follow the HS_ constants: horizontal, vertical,
  // the two diagonals, cross and diagonal cross. FT3 draws one set of lines, FT4 two crossing
  // sets.
  const char* types[] = {"FT3,20,0", "FT3,20,90", "FT3,20,135", "FT3,20,45", "FT4,20,0", "FT4,20,45"};
  ToRgb colours({0xFFFFFF, 0x000000});
  Path path(SQUARE);
  std::string expected = ENTER_HPGL;
  for (ULONG hatch = 0; hatch < HS_DDI_MAX; ++hatch) {
    Brush brush(0x000000);
    // Forced by hand, since black is solid by itself and the fill would then not turn to the
    // realized hatch.
    brush.bo->iSolidColor = BRUSH_NOT_SOLID;
    Realize(brush.bo, nullptr, colours.xlate, hatch);
    ASSERT_TRUE(Fill(path, brush.bo));
    // The width goes out once: the printer keeps it.
    expected += SQUARE_BYTES + "SV" + (hatch == 0 ? "PW0,1" : "") + types[hatch] + "FP1";
  }
  EXPECT_EQ(Sent(), expected);
}

TEST_F(VectorTest, HatchWithoutAPaletteColourIsBlack) {
  Brush brush(0x000000);
  brush.bo->iSolidColor = BRUSH_NOT_SOLID;
  Realize(brush.bo, nullptr, nullptr, HS_CROSS);
  Path path(SQUARE);
  ASSERT_TRUE(Fill(path, brush.bo));
  EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + "SVPW0,1FT4,20,0FP1");
}

// A pattern bitmap from rows of '1' (index 1) and '0' (index 0) pixels.
void DrawBits(const Bitmap& bitmap, const std::vector<std::string>& rows) {
  // Sets the bits of the '1' pixels and leaves the others alone, so it relies on a new bitmap
  // starting out as zeros. The leftmost pixel is the highest bit of its byte.
  for (size_t y = 0; y < rows.size(); ++y) {
    BYTE* row = bitmap.Row(static_cast<LONG>(y));
    for (size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == '1') row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
}

const std::vector<std::string> CHECKER = {"10101010", "01010101", "10101010", "01010101",
                                          "10101010", "01010101", "10101010", "01010101"};

// Each pixel becomes a pen number for RF, 0 for white and 1 for black. The comma in front lets the
// list follow "RF8,8,8" directly.
std::string PixelText(const std::vector<std::string>& whiteRows) {
  std::string out;
  for (const std::string& row : whiteRows) {
    for (char c : row) out += c == 'w' ? ",0" : ",1";
  }
  return out;
}

TEST_F(VectorTest, OneBitPatternsAreRasterFillsSentOnce) {
  Bitmap bits(8, 8, BMF_1BPP);
  DrawBits(bits, CHECKER);
  ToRgb colours({0x000000, 0xFFFFFF});
  Brush brush(0);
  brush.bo->iSolidColor = BRUSH_NOT_SOLID;
  Realize(brush.bo, bits.so, colours.xlate, HS_PATTERN);
  Path path(SQUARE);
  ASSERT_TRUE(Fill(path, brush.bo));
  // The second fill names the pattern with FT11,8 but does not send RF again, since the printer
  // still holds it under that index. The changed fill rule plays no part in this.
  ASSERT_TRUE(Fill(path, brush.bo, FP_ALTERNATEMODE));
  std::vector<std::string> white;
  for (const std::string& row : CHECKER) {
    std::string w;
    for (char c : row) w += c == '1' ? 'w' : 'b';
    white.push_back(w);
  }
  EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + "RF8,8,8" + PixelText(white) + "FT11,8FP1" + SQUARE_BYTES + "FT11,8FP");
  // A new document's printer has no pattern: it is sent again.
  ResetHpglState(device_.get());
  ASSERT_TRUE(Fill(path, brush.bo));
  EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + "RF8,8,8" + PixelText(white) + "FT11,8FP1");
}

TEST_F(VectorTest, PatternPixelsFollowThePaletteTheOriginAndTheirWidth) {
  struct Case {
    const char* what;
    std::vector<std::string> bits;
    std::vector<ULONG> palette;
    FLONG flags;
    POINTL origin;
    std::string fill;
  };
  // With the origin at (1,1) the first pixel sent is the pattern's pixel (1,1), and reading wraps
  // at the edges. Output row 0 is therefore pattern row 1, bbb, and output row 1 is pattern row 0,
  // wwb, read from column 1: w, b, w. A pattern of one colour throughout needs no RF and goes out
  // as a plain black or white fill.
  const Case cases[] = {
      // Index 1 is black here: the palette decides, not the bit.
      {"inverted palette", {"110", "000"}, {0xFFFFFF, 0x000000}, BMF_TOPDOWN, {0, 0},
       "RF8,3,2" + PixelText({"bbw", "www"}) + "FT11,8"},
      {"origin inside the pattern", {"110", "000"}, {0x000000, 0xFFFFFF}, BMF_TOPDOWN, {1, 1},
       "RF8,3,2" + PixelText({"bbb", "wbw"}) + "FT11,8"},
      // Rows are read in the order they are seen, whichever way the bitmap lies.
      {"bottom-up bitmap", {"100", "000"}, {0x000000, 0xFFFFFF}, 0, {0, 0},
       "RF8,3,2" + PixelText({"wbb", "bbb"}) + "FT11,8"},
      // Index 1 lies past a palette of one entry: the bit alone says white.
      {"a palette too short", {"10", "00"}, {0x000000}, BMF_TOPDOWN, {0, 0},
       "RF8,2,2" + PixelText({"wb", "bb"}) + "FT11,8"},
      {"all black", {"00", "00"}, {0x000000, 0xFFFFFF}, BMF_TOPDOWN, {0, 0}, "FT"},
      {"all white", {"11", "11"}, {0x000000, 0xFFFFFF}, BMF_TOPDOWN, {0, 0}, "FT10,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bits(static_cast<LONG>(c.bits[0].size()), static_cast<LONG>(c.bits.size()), BMF_1BPP, c.flags);
    DrawBits(bits, c.bits);
    ToRgb colours(c.palette);
    Brush brush(0);
    brush.bo->iSolidColor = BRUSH_NOT_SOLID;
    // The state is not reset between cases, yet RF is expected again under the same index 8: a
    // newly realized pattern replaces the one that was loaded.
    Realize(brush.bo, bits.so, colours.xlate, HS_PATTERN);
    Path path(SQUARE);
    POINTL origin = c.origin;
    ASSERT_TRUE(DrvFillPath(&surface_, path.po, nullptr, brush.bo, &origin, COPY, FP_WINDINGMODE));
    EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + c.fill + "FP1");
  }
}

// The realization itself succeeds; the fill is what refuses, with ERROR_NOT_SUPPORTED, and it does
// so before entering HP-GL/2, so the output stays completely empty.
TEST_F(VectorTest, ColourPatternsAreLeftToTheEngineWhole) {
  for (ULONG format : {BMF_4BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP}) {
    Bitmap bits(4, 4, format);
    Brush brush(0);
    brush.bo->iSolidColor = BRUSH_NOT_SOLID;
    Realize(brush.bo, bits.so, nullptr, HS_PATTERN);
    Path path(SQUARE);
    EXPECT_FALSE(Fill(path, brush.bo)) << format;
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  }
  EXPECT_EQ(Sent(), "");
}

TEST_F(VectorTest, WidePatternsAreConvertedTopDownToThreeBytePixels) {
  Bitmap bits(2, 2, BMF_16BPP, 0);
  // Bottom-up: the first row seen is the last in memory.
  bits.Row(0)[0] = 0x11;
  // Byte 2 is the second pixel of a 16-bit row. Converted, a row is 2 * 3 = 6 bytes, padded to 8,
  // so this value must turn up at 8 + 3 = 11 and the 0x11 above at 0.
  bits.Row(1)[2] = 0x22;
  Brush brush(0);
  Realize(brush.bo, bits.so, nullptr, HS_PATTERN);
  const auto& realized = *static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush.bo));
  EXPECT_EQ(realized.format, BMF_24BPP);
  EXPECT_TRUE(realized.bitmapFlags & BMF_TOPDOWN);
  ASSERT_EQ(realized.stride, 8u);
  const BYTE* stored = PatternBits(realized);
  EXPECT_EQ(std::vector<BYTE>(stored, stored + 16),
            (std::vector<BYTE>{0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0, 0}));
  // The palette follows the pixels: 32 bytes come before them, then two rows of 8.
  EXPECT_EQ(realized.paletteOffset, 32u + 16u);
}

TEST_F(VectorTest, PatternsTooLargeToAddressAreRefusedWhole) {
  struct Case {
    const char* what;
    ULONG format;
    LONG width;
    LONG height;
    LONG delta;
  };
  // Each pattern's bytes are 4 GiB or more: counted in 32 bits they would
  // come to a few bytes, and the copy would run far past them.
  const Case cases[] = {
      {"8 bits, 65536 square", BMF_8BPP, 0x10000, 0x10000, 0x10000},
      {"1 bit, rows of 256 MiB", BMF_1BPP, 0x7FFFFFF8, 16, 0x10000000},
      {"32 bits converted to 24", BMF_32BPP, 0x10000000, 16, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A single byte stands behind each huge pattern, so the refusal has to come from the sizes
    // alone, before a row is read. In the first case 65536 * 65536 is 2^32, which is 0 in 32 bits;
    // in the third, 0x30000000 bytes a row times 16 wrap to 0 as well.
    BYTE byte = 0;
    SURFOBJ pattern{};
    pattern.sizlBitmap = {c.width, c.height};
    pattern.iBitmapFormat = c.format;
    pattern.lDelta = c.delta;
    pattern.pvScan0 = &byte;
    Brush brush(0);
    EXPECT_FALSE(DrvRealizeBrush(brush.bo, &surface_, &pattern, nullptr, nullptr, HS_PATTERN));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(brush.bo->pvRbrush, nullptr);
  }
}

TEST_F(VectorTest, ThePenWidthCacheHoldsWhatThePrinterHas) {
  Path line("M 10 10 L 90 10");
  const std::string drawn = "SV" + Move(10, 10) + Lines({{10, 10}, {90, 10}});
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  ToRgb colours({0xFFFFFF, 0x000000});
  Brush hatch(0x000000);
  hatch.bo->iSolidColor = BRUSH_NOT_SOLID;
  Realize(hatch.bo, nullptr, colours.xlate, HS_HORIZONTAL);
  Path square(SQUARE);
  ASSERT_TRUE(Stroke(line, black_.bo, Pen(10)));
  // A cosmetic line after a wide one: one dot, not the wide pen kept.
  ASSERT_TRUE(Stroke(line, black_.bo, cosmetic));
  ASSERT_TRUE(Stroke(line, black_.bo, Pen(1)));
  // Hatch lines take the thinnest pen; the next line of one dot says so again.
  ASSERT_TRUE(Fill(square, hatch.bo));
  ASSERT_TRUE(Stroke(line, black_.bo, Pen(1)));
  ASSERT_TRUE(Stroke(line, black_.bo, Pen(1)));
  // PW is in millimetres: 10 dots are 10 * 25.4 / 600 = .4233 and one dot is .0423. The cosmetic
  // line and the first Pen(1) share one PW because their widths agree. The hatch sets the width to
  // 0, so the next line has to name .0423 again, and the last one need not.
  EXPECT_EQ(Sent(), ENTER_HPGL + "PW.4233,1" + drawn + "PW.0423,1" + drawn + drawn + SQUARE_BYTES + "SVPW0,1FT3,20,0FP1" +
                        "PW.0423,1" + drawn + drawn);
}

TEST_F(VectorTest, StrokesOutlineClosedFiguresAndDrawOpenOnesAsLines) {
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    LINEATTRS pen = Pen(0);
    std::string attributes = "";
  };
  LINEATTRS round = Pen(3, JOIN_ROUND);
  round.iEndCap = ENDCAP_ROUND;
  LINEATTRS square = Pen(30, JOIN_BEVEL);
  square.iEndCap = ENDCAP_SQUARE;
  square.eMiterLimit = 0.5f;
  // An open path is drawn directly, while a closed one becomes a polygon whose edge is drawn by
  // EP. LA1 sets the line ends, LA2 the joins and LA3 the miter limit. Widths of 3 and 30 dots
  // give .1270 and 1.2700 mm.
  const Case cases[] = {
      {"open polyline", "M 10 10 L 90 10 L 90 50", Move(10, 10) + Lines({{10, 10}, {90, 10}, {90, 50}})},
      {"closed triangle", "M 10 10 L 90 10 L 90 50 Z", Move(10, 10) + "PM" + Lines({{10, 10}, {90, 10}, {90, 50}}) + "PM2;EP;"},
      {"curve then line", "M 10 10 C 20 0 30 0 40 10 L 40 40",
       Move(10, 10) + ";PDBR10,10,20,10,30,0PU" + Lines({{40, 10}, {40, 40}})},
      {"round joins and caps", "M 10 10 L 90 10", Move(10, 10) + Lines({{10, 10}, {90, 10}}), round,
       "LA2,4LA1,4PW.1270,1"},
      {"bevel joins, square caps", "M 10 10 L 90 10", Move(10, 10) + Lines({{10, 10}, {90, 10}}), square,
       "LA2,5LA1,2LA3,256PW1.2700,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHpglState(device_.get());
    Path path(c.path);
    ASSERT_TRUE(Stroke(path, black_.bo, c.pen));
    EXPECT_EQ(Sent(), ENTER_HPGL + c.attributes + "SV" + c.bytes);
  }
}

TEST_F(VectorTest, ALongClosedStrokeIsDrawnAsLinesBackToItsStart) {
  Path path("M 0 0");
  std::vector<POINTFIX> points;
  // x alternates between 0 and 1, so no two successive steps have the same direction and could be
  // merged into one.
  for (LONG i = 1; i <= 4000; ++i) points.push_back({(i % 2) * 16, i * 16});
  PATHOBJ_bPolyLineTo(path.po, points.data(), static_cast<ULONG>(points.size()));
  PATHOBJ_bCloseFigure(path.po);
  ASSERT_TRUE(Stroke(path, black_.bo, Pen(0)));
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("PM"), std::string::npos);
  EXPECT_EQ(sent.find("EP;"), std::string::npos);
  // Point 4000 has x = 0, so without a polygon to close the figure the last step runs from
  // (0,4000) back to (0,0).
  EXPECT_TRUE(sent.ends_with(Lines({{0, 4000}, {0, 0}})));
}

// UL8 gives each piece as a percentage of the whole pattern and LT8 the pattern's length in
// millimetres. A phase splits the pattern where it starts: 15 dots into {45, 15} leave 30 of dash,
// 15 of gap and the first 15 of the dash, or 50, 25 and 25 percent. At 50 the start is 5 dots into
// the gap, so an empty dash comes first, then 10 dots of gap, 45 of dash and 5 of gap. The single
// 20 becomes 20 and 20, 40 dots or 1.6933 mm.
TEST_F(VectorTest, DashesAreAUserLineTypeForTheStrokeAlone) {
  struct Case {
    const char* what;
    std::vector<FLOATL> dashes;
    FLOATL phase;
    std::string lineType;
  };
  // 60 dots are 2.54 mm at 600 dpi.
  const Case cases[] = {
      {"dash and gap", {45, 15}, 0, "UL8,75.0000,25.0000LT8,2.5400,1"},
      {"an odd count repeats", {20}, 0, "UL8,50.0000,50.0000LT8,1.6933,1"},
      {"phase inside the dash", {45, 15}, 15, "UL8,50.0000,25.0000,25.0000,0.0000LT8,2.5400,1"},
      {"phase inside the gap", {45, 15}, 50, "UL8,0.0000,16.6667,75.0000,8.3333LT8,2.5400,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHpglState(device_.get());
    std::vector<FLOAT_LONG> dashes;
    for (FLOATL d : c.dashes) dashes.push_back(FLOAT_LONG{d});
    LINEATTRS line = Pen(0);
    line.fl |= LA_STYLED;
    line.cstyle = static_cast<ULONG>(dashes.size());
    line.pstyle = dashes.data();
    line.elStyleState.e = c.phase;
    Path path("M 10 10 L 90 10");
    ASSERT_TRUE(Stroke(path, black_.bo, line));
    EXPECT_EQ(Sent(), ENTER_HPGL + "SV" + c.lineType + Move(10, 10) + Lines({{10, 10}, {90, 10}}) + "LT");
  }
}

// Four calls that must leave the output empty, each for its own reason: 19 dash entries, an XOR
// mix, a clip of 20 one-dot strips, and a mix that changes nothing. The first three return false
// so that the engine can draw instead; the last returns true, as there is nothing to draw.
TEST_F(VectorTest, WhatThePrinterCannotDrawIsRefusedBeforeAnyByte) {
  Path square(SQUARE);
  LINEATTRS dashed = Pen(2);
  std::vector<FLOAT_LONG> dashes(19, FLOAT_LONG{2.0f});
  dashed.fl |= LA_STYLED;
  dashed.cstyle = static_cast<ULONG>(dashes.size());
  dashed.pstyle = dashes.data();
  EXPECT_FALSE(Stroke(square, black_.bo, dashed));
  POINTL origin{};
  EXPECT_FALSE(DrvFillPath(&surface_, square.po, nullptr, black_.bo, &origin, R2_XORPEN | (R2_XORPEN << 8), 0));
  std::vector<RECTL> strips;
  for (LONG y = 0; y < 40; y += 2) strips.push_back({0, 100 + y, 300, 101 + y});
  Clip many(strips);
  EXPECT_FALSE(Fill(square, black_.bo, FP_WINDINGMODE, many.co));
  EXPECT_TRUE(DrvFillPath(&surface_, square.po, nullptr, black_.bo, &origin, R2_NOP | (R2_NOP << 8), 0));
  EXPECT_EQ(Sent(), "");
}

// The engine accepts all these chunks, so the hooks must check the flags and counts themselves.
// Bezier points have to come in threes, and a figure needs a beginning with a point before
// anything else. The error code is read before the stroke, so it belongs to the fill.
TEST_F(VectorTest, MalformedPathsWriteNothing) {
  const POINTFIX two[2] = {{0, 0}, {160, 160}};
  struct Case {
    const char* what;
    std::vector<std::pair<FLONG, std::vector<POINTFIX>>> chunks;
  };
  const Case cases[] = {
      {"two control points", {{PD_BEGINSUBPATH, {two[0]}}, {PD_BEZIERS | PD_ENDSUBPATH, {two[0], two[1]}}}},
      {"no beginning", {{PD_ENDSUBPATH, {two[0], two[1]}}}},
      {"a beginning without a point", {{PD_BEGINSUBPATH | PD_ENDSUBPATH, {}}}},
      {"a chunk after the figure's end", {{PD_BEGINSUBPATH | PD_ENDSUBPATH, {two[0]}}, {0, {two[1]}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PATHOBJ* path = EngCreatePath();
    for (const auto& [flags, points] : c.chunks) {
      ASSERT_TRUE(PxAppendPathChunk(path, flags, points.data(), static_cast<ULONG>(points.size())));
    }
    POINTL origin{};
    EXPECT_FALSE(DrvFillPath(&surface_, path, nullptr, black_.bo, &origin, COPY, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LINEATTRS line = Pen(0);
    EXPECT_FALSE(DrvStrokePath(&surface_, path, nullptr, nullptr, black_.bo, nullptr, &line, COPY));
    EngDeletePath(path);
  }
  // The stroke's attributes may go out; no point and no polygon does.
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("PE"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("PM"), std::string::npos) << sent;
}

TEST_F(VectorTest, ClipRectanglesBecomeWindowsOnlyWhereTheyCut) {
  Path square(SQUARE);
  Path inside("M 120 120 L 130 120 L 130 130 Z");
  Clip wide({{0, 0, 1000, 1000}});
  Clip cutting({{150, 0, 1000, 1000}});
  ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, wide.co));
  ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, cutting.co));
  // Inside the wide clip but not inside the window in force: the window goes.
  ASSERT_TRUE(Fill(inside, black_.bo, FP_WINDINGMODE, wide.co));
  const std::string insideBytes = Move(120, 120) + "PM" + Lines({{120, 120}, {130, 120}, {130, 130}}) + "PM2;FTFP1";
  // IW takes left, bottom, right, top with y counted upwards, so the clip's bottom edge at 1000
  // becomes 5350 and its top edge at 0 becomes 6350. A bare IW removes the window.
  const std::string cut = "IW150," + std::to_string(HEIGHT - 1000) + ",1000," + std::to_string(HEIGHT);
  EXPECT_EQ(Sent(), ENTER_HPGL + SQUARE_BYTES + "FTFP1" + cut + SQUARE_BYTES + "FTFP1IW" + insideBytes);
  // No clip object is no clipping: the window in force goes too.
  ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, cutting.co));
  ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, nullptr));
  EXPECT_EQ(Sent(), ENTER_HPGL + cut + SQUARE_BYTES + "FTFP1IW" + SQUARE_BYTES + "FTFP1");
}

// The polygon is sent again for each window, and no bare IW comes between the two, because a new
// window replaces the old one.
TEST_F(VectorTest, AComplexClipDrawsThePathOncePerRectangle) {
  Path square(SQUARE);
  Clip two({{100, 100, 140, 120}, {160, 150, 200, 200}});
  ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, two.co));
  const auto window = [](LONG l, LONG t, LONG r, LONG b) {
    return "IW" + std::to_string(l) + "," + std::to_string(HEIGHT - b) + "," + std::to_string(r) + "," +
           std::to_string(HEIGHT - t);
  };
  EXPECT_EQ(Sent(), ENTER_HPGL + window(100, 100, 140, 120) + SQUARE_BYTES + "FTFP1" + window(160, 150, 200, 200) +
                        SQUARE_BYTES + "FTFP1");
}

TEST_F(VectorTest, BandsWriteAtTheirPlaceOnThePage) {
  struct Case {
    const char* what;
    SHORT x;
    SHORT y;
  };
  // The third of three bands of a portrait page; a vertical band of a
  // landscape page, which may start left of the page.
  for (const Case& c : {Case{"third band", 0, 4234}, Case{"vertical band", -96, 0}, Case{"vertical band", 2400, 0}}) {
    SCOPED_TRACE(c.what);
    ResetHpglState(device_.get());
    device_->bandOriginX = c.x;
    device_->bandOriginY = c.y;
    Path square(SQUARE);
    // The clip is in band coordinates and holds the whole square, so no window is expected. The
    // band's origin is added to the points: with -96 the corner at x = 100 goes to 4.
    Clip band({{0, 0, 2000, 2000}});
    ASSERT_TRUE(Fill(square, black_.bo, FP_WINDINGMODE, band.co));
    const LONG x = c.x, y = c.y;
    EXPECT_EQ(Sent(), ENTER_HPGL + Move(100 + x, 100 + y) + "PM" +
                          Lines({{100 + x, 100 + y}, {200 + x, 100 + y}, {200 + x, 200 + y}, {100 + x, 200 + y}}) +
                          "PM2;FTFP1");
  }
}

TEST_F(VectorTest, StrokeAndFillOutlinesThePolygonItFilled) {
  Path square(SQUARE);
  LINEATTRS line = Pen(0);
  Brush white(0xFFFFFF);
  POINTL origin{};
  // SV comes before the polygon, and EP reuses the polygon that FP has just filled, so the points
  // are sent once. The fill is white and the edge black, which keeps the two commands apart in the
  // expected bytes.
  ASSERT_TRUE(DrvStrokeAndFillPath(&surface_, square.po, nullptr, nullptr, black_.bo, &line, white.bo, &origin, COPY,
                                   FP_ALTERNATEMODE));
  EXPECT_EQ(Sent(), ENTER_HPGL + "SV" + SQUARE_BYTES + "FT10,0FPEP;");
}

// With the failure flag set, path and raster hooks alike have to return false. The band is filled
// with 0xFF and the source rectangle starts at (0,0), so a copy of the zeroed source would show in
// the first byte.
TEST_F(VectorTest, NothingIsDrawnAfterOutputFailed) {
  device_->stateFlags |= STATE_WRITE_FAILED;
  Path square(SQUARE);
  LINEATTRS line = Pen(0);
  POINTL origin{};
  EXPECT_FALSE(Fill(square, black_.bo));
  EXPECT_FALSE(Stroke(square, black_.bo, line));
  EXPECT_FALSE(DrvStrokeAndFillPath(&surface_, square.po, nullptr, nullptr, black_.bo, &line, black_.bo, &origin, COPY, 0));
  Bitmap band(16, 16, BMF_1BPP);
  band.so->dhpdev = HandleOf(device_.get());
  std::memset(band.so->pvBits, 0xFF, band.so->cjBits);
  Bitmap source(16, 16, BMF_1BPP);
  RECTL all = {0, 0, 16, 16};
  POINTL at{};
  EXPECT_FALSE(DrvCopyBits(band.so, source.so, nullptr, nullptr, &all, &at));
  EXPECT_FALSE(DrvBitBlt(band.so, source.so, nullptr, nullptr, nullptr, &all, &at, nullptr, nullptr, nullptr, ROP4_SRCCOPY));
  EXPECT_FALSE(DrvStretchBlt(band.so, source.so, nullptr, nullptr, nullptr, nullptr, &at, &all, &all, nullptr, COLORONCOLOR));
  EXPECT_EQ(band.Row(0)[0], 0xFF);
}

TEST_F(VectorTest, SourceCopiesOfGreyImagesAreHalftoned) {
  Bitmap band(16, 16, BMF_1BPP);
  band.so->dhpdev = HandleOf(device_.get());
  Palette mono({0x000000, 0xFFFFFF});
  Bitmap grey(16, 16, BMF_8BPP);
  std::memset(grey.so->pvBits, 0x80, grey.so->cjBits);
  ULONG greys[256];
  // The same level in all three colour bytes makes index g the grey g, so the image's 0x80 is a
  // middle grey.
  for (ULONG g = 0; g < 256; ++g) greys[g] = g | g << 8 | g << 16;
  Palette greyPalette(std::vector<ULONG>(greys, greys + 256));
  XLATEOBJ* xlate = PxCreateXlateObj(greyPalette.handle, mono.handle);
  device_->settings.priv.colorAdjustment.caSize = sizeof(COLORADJUSTMENT);
  device_->settings.priv.colorAdjustment.caRedGamma = device_->settings.priv.colorAdjustment.caGreenGamma =
      device_->settings.priv.colorAdjustment.caBlueGamma = 10000;
  device_->settings.priv.colorAdjustment.caReferenceWhite = 10000;
  RECTL all = {0, 0, 16, 16};
  POINTL at{};
  ASSERT_TRUE(DrvBitBlt(band.so, grey.so, nullptr, nullptr, xlate, &all, &at, nullptr, nullptr, nullptr, ROP4_SRCCOPY));
  int white = 0;
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 16; ++x) white += (band.Row(y)[x / 8] >> (7 - x % 8)) & 1;
  }
  // Of 256 pixels, between a quarter and three quarters must be white. A plain threshold would
  // turn the even grey into 0 or 256.
  EXPECT_GT(white, 64);
  EXPECT_LT(white, 192);
  PxDeleteXlateObj(xlate);
}

TEST_F(VectorTest, DitherColourFillsTheGreySurfaceCellWithTheGreyLevel) {
  device_->ditherWidth = 6;
  device_->ditherHeight = 2;
  // Room for two rows of 6 pixels, each padded to 8 bytes: 16 bytes, or four ULONGs.
  ULONG cell[4] = {};
  EXPECT_EQ(DrvDitherColor(HandleOf(device_.get()), DM_DEFAULT, 0x0000FF, cell), DCR_HALFTONE);
  device_->settings.priv.grayFlags |= GRAY_FLAG_GRAY_SURFACE;
  // Red is the low byte of the colour, so 0x0000FF is pure red and 0xFF0000 pure blue. Bytes 0 and
  // 5 are the ends of the first row.
  for (auto [rgb, level] : {std::pair{0x0000FFu, 76}, {0x00FF00u, 150}, {0xFF0000u, 28}, {0xFFFFFFu, 255}}) {
    ASSERT_EQ(DrvDitherColor(HandleOf(device_.get()), DM_DEFAULT, rgb, cell), DCR_DRIVER);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(cell);
    EXPECT_EQ(bytes[0], level);
    EXPECT_EQ(bytes[5], level);
    EXPECT_EQ(bytes[8], level);  // the second row starts 4-byte aligned
  }
  EXPECT_EQ(DrvDitherColor(nullptr, DM_DEFAULT, 0, cell), 0u);
}

}  // namespace
