// A page's display list mapped onto a sheet: each kind of item and clip
// follows the map, lengths scale with it, and everything stays within the cell.
#include "host/processor/page_transform.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Half size, turned a quarter to the right, into a cell at x 100.
const Affine TURN{0, 0.5, -0.5, 0, 600, 0};
const RectD CELL{100, 0, 600, 700};

void ExpectPoint(PointD p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

Page SamplePage() {
  Page page;
  Clip outer;
  outer.rect = {0, 0, 200, 100};
  page.clips.push_back(outer);
  Clip inner;
  inner.parent = 0;
  inner.kind = Clip::Kind::PATH;
  inner.path.MoveTo({0, 0});
  inner.path.LineTo({10, 0});
  inner.path.LineTo({0, 10});
  inner.path.Close();
  page.clips.push_back(inner);
  page.items.push_back({RectItem{0, 0, 200, 100, RGB_BLACK}, 1});
  StrokeItem stroke;
  stroke.path.MoveTo({0, 0});
  stroke.path.LineTo({100, 0});
  stroke.pen.width = 8;
  stroke.pen.dashes = {20, 10};
  page.items.push_back({stroke, -1});
  TextItem text;
  text.matrix[0] = 40;
  text.matrix[3] = -40;
  text.glyphs.push_back({3, {10, 20}, u'A'});
  page.items.push_back({text, 0});
  ImageItem image{std::make_shared<const Image>(Image::Make(Image::Format::GREY8, 2, 2)), {100, 0, 0, 50, 0, 0}};
  page.items.push_back({image, -1});
  return page;
}

TEST(AppendMapped, MapsEveryKindAndKeepsItWithinTheCell) {
  Page sheet;
  sheet.clips.push_back({});  // a clip already there moves the page's clips along
  AppendMapped(SamplePage(), TURN, CELL, sheet);

  ASSERT_EQ(sheet.clips.size(), 4u);
  const Clip& cell = sheet.clips[1];
  EXPECT_EQ(cell.parent, -1);
  EXPECT_EQ(cell.rect.left, CELL.left);
  EXPECT_EQ(cell.rect.bottom, CELL.bottom);
  // A rectangle stays a rectangle under a quarter turn: (0,0)-(200,100) spans x 550..600, y 0..100.
  const Clip& outer = sheet.clips[2];
  EXPECT_EQ(outer.parent, 1);
  EXPECT_EQ(outer.kind, Clip::Kind::RECT);
  EXPECT_NEAR(outer.rect.left, 550, 1e-9);
  EXPECT_NEAR(outer.rect.right, 600, 1e-9);
  EXPECT_NEAR(outer.rect.bottom, 100, 1e-9);
  EXPECT_EQ(sheet.clips[3].parent, 2);
  ExpectPoint(sheet.clips[3].path.points[1], 600, 5);

  ASSERT_EQ(sheet.items.size(), 4u);
  // Whole pixels become a filled outline, drawn within the page's own clip.
  const auto* rect = std::get_if<FillItem>(&sheet.items[0].draw);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(sheet.items[0].clip, 3);
  ExpectPoint(rect->path.points[2], 550, 100);
  // A line of the page's own clip-free drawing is held by the cell.
  const auto& stroke = std::get<StrokeItem>(sheet.items[1].draw);
  EXPECT_EQ(sheet.items[1].clip, 1);
  EXPECT_DOUBLE_EQ(stroke.pen.width, 4);
  EXPECT_EQ(stroke.pen.dashes, (std::vector<double>{10, 5}));
  ExpectPoint(stroke.path.points[1], 600, 50);
  // Text turns with the page: its baseline runs down the sheet.
  const auto& text = std::get<TextItem>(sheet.items[2].draw);
  EXPECT_DOUBLE_EQ(text.matrix[0], 0);
  EXPECT_DOUBLE_EQ(text.matrix[1], 20);
  EXPECT_DOUBLE_EQ(text.matrix[2], 20);
  EXPECT_DOUBLE_EQ(text.matrix[3], 0);
  ExpectPoint(text.glyphs[0].origin, 590, 5);
  const auto& image = std::get<ImageItem>(sheet.items[3].draw);
  ExpectPoint(image.placement.Apply({1, 1}), 575, 50);
}

}  // namespace
