/*
 * Gives page scripts, written as JSON strings, to ImportPageScript and checks the items, clips and
 * errors that result. Read hands each script over with the same 300 dpi paper, so that the
 * expected pixels can be worked out by hand: points times 300 / 72, less the printable offset. The
 * first tests cover each kind of item and the units, and the last pairs faulty scripts with a part
 * of the message they must give.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/page_script.h"

namespace {

// Letter paper at 300 dpi. The left and top margins differ, 50 and 60, so an importer that mixed
// up the axes would give wrong numbers.
PageGeometry Geometry() {
  PageGeometry g;
  g.dpiX = g.dpiY = 300;
  g.paperWidth = 2550;
  g.paperHeight = 3300;
  g.printableLeft = 50;
  g.printableTop = 60;
  g.printableWidth = 2450;
  g.printableHeight = 3180;
  return g;
}

// A selection left out is an empty one, which takes every page of the script.
Document Read(const std::string& script, const PageSelection& selection = {}) {
  return ImportPageScript(script, ".", Geometry(), selection);
}

TEST(PageScripts, EscapesCarryTheirBytesAndEpsItsCorners) {
  const Document d = Read(R"({"pages": [{"items": [
      {"passthrough": "\u001b*c0P"},
      {"eps": "%!PS", "at": [72, 144, 72, -36], "level": 2}
    ]}]})");
  ASSERT_EQ(d.pages.at(0).items.size(), 2u);
  const auto& pass = std::get<EscapeItem>(d.pages[0].items[0].draw);
  EXPECT_EQ(pass.kind, EscapeItem::Kind::PASSTHROUGH);
  EXPECT_EQ(std::string(pass.data.begin(), pass.data.end()), "\x1b*c0P");
  // The box starts at 72, 144 points, is 72 wide and -36 high. Its right edge is at 144 points,
  // 600 pixels, and its "bottom" at 144 - 36 = 108 points, 450 pixels, which lies above its top.
  const auto& eps = std::get<EscapeItem>(d.pages[0].items[1].draw);
  EXPECT_EQ(eps.kind, EscapeItem::Kind::POSTSCRIPT);
  EXPECT_EQ(eps.level, 2u);
  // Top-left, top-right, bottom-left on the printable area; the negative height mirrors.
  const PointD corners[3] = {{300 - 50, 600 - 60}, {600 - 50, 600 - 60}, {300 - 50, 450 - 60}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(eps.corners[i].x, corners[i].x) << i;
    EXPECT_DOUBLE_EQ(eps.corners[i].y, corners[i].y) << i;
  }
}

TEST(PageScripts, ItemsInPointsLandOnThePrintableArea) {
  const Document d = Read(R"({"title": "t", "pages": [{"items": [
      {"rect": [72, 72, 72, 36], "color": "#FF0000"},
      {"fill": "M 0 0 L 72 0 C 72 36 36 72 0 72 Z", "rule": "evenodd", "color": 128},
      {"stroke": "M 0 0 L 10 10", "width": 2.4, "cap": "round", "join": "bevel", "dash": [7.2, 2.4]},
      {"text": "Hé", "at": [72, 144], "size": 10},
      {"image": {"width": 2, "height": 1, "grey": [0, 255]}, "at": [0, 0, 72, -72]},
      {"clipRect": [0, 0, 72, 72], "items": [{"rect": [0, 0, 1, 1]}]}
    ]}, {"items": []}]})");
  EXPECT_EQ(d.title, "t");
  ASSERT_EQ(d.pages.size(), 2u);
  const Page& page = d.pages[0];
  // The clipRect group doesn't stay an item of its own: the rectangle inside it becomes the sixth
  // item and refers to the clip.
  ASSERT_EQ(page.items.size(), 6u);
  const auto& rect = std::get<RectItem>(page.items[0].draw);
  // A rect in the script is left, top, width and height, while RectItem holds edges: the right is
  // 72 + 72 = 144 points, 600 pixels, and the bottom is 72 + 36 = 108 points, 450 pixels.
  EXPECT_EQ(rect.left, 300 - 50);
  EXPECT_EQ(rect.top, 300 - 60);
  EXPECT_EQ(rect.right, 600 - 50);
  EXPECT_EQ(rect.bottom, 450 - 60);
  EXPECT_EQ(rect.color, 0x0000FFu) << "red in the low byte";
  const auto& fill = std::get<FillItem>(page.items[1].draw);
  EXPECT_TRUE(fill.evenOdd);
  // A single number is a grey, so 128 goes into all three channels.
  EXPECT_EQ(fill.color, 0x808080u);
  // One operation for each command, M, L, C and Z; the curve counts once despite its three points.
  EXPECT_EQ(fill.path.ops.size(), 4u);
  const auto& stroke = std::get<StrokeItem>(page.items[2].draw);
  // Pen measures scale like positions but without the printable offset: 2.4 * 300 / 72 = 10, and
  // the dash of 7.2 becomes 30.
  EXPECT_DOUBLE_EQ(stroke.pen.width, 10);
  EXPECT_EQ(stroke.pen.cap, Pen::Cap::ROUND);
  EXPECT_EQ(stroke.pen.join, Pen::Join::BEVEL);
  ASSERT_EQ(stroke.pen.dashes.size(), 2u);
  EXPECT_NEAR(stroke.pen.dashes[0], 30, 1e-9);
  EXPECT_NEAR(stroke.pen.dashes[1], 10, 1e-9);
  const auto& text = std::get<TextItem>(page.items[3].draw);
  // The é is two bytes in UTF-8 but must become one glyph.
  ASSERT_EQ(text.glyphs.size(), 2u);
  EXPECT_EQ(text.glyphs[1].character, u'é');
  // Glyph 0 is the one a font shows for a missing character.
  EXPECT_NE(text.glyphs[1].id, 0u) << "DejaVu Sans has é";
  EXPECT_GT(text.glyphs[1].origin.x, text.glyphs[0].origin.x);
  // Negative because y grows downwards on the page while a font's outlines grow upwards.
  EXPECT_DOUBLE_EQ(text.matrix[3], -10 / 72.0 * 300);
  const auto& image = std::get<ImageItem>(page.items[4].draw);
  EXPECT_DOUBLE_EQ(image.placement.d, -300) << "a negative height flips the image";
  EXPECT_EQ(image.image->pixels[1], 255);
  // An index into the page's clips, so 0 is the first clip and not "no clip".
  EXPECT_EQ(page.items[5].clip, 0);
  ASSERT_EQ(page.clips.size(), 1u);
  EXPECT_DOUBLE_EQ(page.clips[0].rect.right, 300 - 50);
  // A page without "items" is valid and empty, and it counts in the selection: "2-" leaves two of
  // three.
  EXPECT_EQ(Read(R"({"pages": [{}, {}, {}]})", PageSelection::Parse("2-")).pages.size(), 2u);
}

// Neither the scale nor the printable offset applies to pixels: the left stays 10, and the bottom
// is 20 + 40 = 60.
TEST(PageScripts, PixelUnitsAreTakenAsTheyStand) {
  const Document d = Read(R"({"units": "px", "pages": [{"items": [{"rect": [10, 20, 30, 40]}]}]})");
  const auto& rect = std::get<RectItem>(d.pages[0].items[0].draw);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 60);
}

TEST(PageScripts, FillsCarryTheirHatchOrPattern) {
  const Document d = Read(R"({"pages": [{"items": [
      {"fill": "M 0 0 L 9 0 L 9 9 Z", "hatch": "diagcross", "color": 128},
      {"fill": "M 0 0 L 9 0 L 9 9 Z", "pattern": ["#..", "..#"]}]}]})");
  const auto& hatched = std::get<FillItem>(d.pages[0].items[0].draw);
  // HS_DIAGCROSS in the Windows headers.
  EXPECT_EQ(hatched.brush.hatch, 5);
  EXPECT_EQ(hatched.color, 0x808080u);
  const auto& patterned = std::get<FillItem>(d.pages[0].items[1].draw);
  ASSERT_NE(patterned.brush.pattern, nullptr);
  const Image& bits = *patterned.brush.pattern;
  EXPECT_EQ(bits.format, Image::Format::MONO1);
  EXPECT_EQ(bits.width, 3);
  EXPECT_EQ(bits.pixels[0], 0x80);
  // The second row starts one stride on. The leftmost pixel is the top bit, so "..#" is 001 and
  // padding, 0x20, as "#.." is 0x80 in the first row.
  EXPECT_EQ(bits.pixels[static_cast<size_t>(bits.stride)], 0x20);
}

TEST(PageScripts, ErrorsNameThePageAndItem) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Pages and items count from 1, and an item in a clip group is named by the path to it, "item 1:
  // item 1:". On the second page the empty first item is reported before the faulty path after it
  // is reached. The number 1e999 is too large for a double; its empty message matches any text, so
  // that case checks only that an ImportError is thrown.
  const Case cases[] = {
      {"not json", "not JSON"},
      {R"({"pages": 3})", "array \"pages\""},
      {R"({"units": "cm", "pages": []})", "\"units\""},
      {R"({"pages": [{"items": [{"rect": [1, 2, 3]}]}]})", "page 1, item 1: \"rect\" must be an array of 4"},
      {R"({"pages": [{}, {"items": [{}, {"fill": "L 1 2"}]}]})", "page 2, item 1: must have one of"},
      {R"({"pages": [{"items": [{"fill": "M 1 2 Q 3 4"}]}]})", "unknown command 'Q'"},
      {R"({"pages": [{"items": [{"fill": "M 1 x"}]}]})", "expected a number"},
      {R"({"pages": [{"items": [{"stroke": "M 0 0 L 1 1", "cap": "flat"}]}]})", "\"cap\""},
      {R"({"pages": [{"items": [{"rect": [0, 0, 1, 1], "color": "red"}]}]})", "\"color\""},
      {R"({"pages": [{"items": [{"text": "a", "at": [0, 0], "font": "missing.ttf"}]}]})", "cannot be read"},
      {R"({"pages": [{"items": [{"image": {"width": 0, "height": 1, "grey": 0}, "at": [0, 0, 1, 1]}]}]})", "1 to 16384"},
      {R"({"pages": [{"items": [{"clipRect": [0, 0, 1, 1], "items": [{"rect": 1}]}]}]})", "item 1: item 1:"},
      {R"({"pages": [{"items": [{"rect": [0, 0, 1e999, 1]}]}]})", ""},
      {R"({"pages": [{"items": [{"fill": "M 0 0 L 1 1", "hatch": "wavy"}]}]})", "\"hatch\""},
      {R"({"pages": [{"items": [{"fill": "M 0 0 L 1 1", "pattern": ["#.", "#"]}]}]})", "all as long"},
      {R"({"pages": [{"items": [{"fill": "M 0 0 L 1 1", "pattern": ["#x"]}]}]})", "\"pattern\""},
      {R"({"pages": [{"items": [{"passthrough": 12}]}]})", "\"passthrough\" must be a string or"},
      {R"({"pages": [{"items": [{"eps": {"file": "missing.eps"}, "at": [0, 0, 1, 1]}]}]})", "cannot be read"},
      {R"({"pages": [{"items": [{"eps": "%!", "at": [0, 0, 1, 1], "level": 4}]}]})", "\"level\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      Read(c.script);
      // Ends the test at the first script that is wrongly accepted; a message that doesn't match
      // lets the loop go on.
      FAIL() << "read";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
