// The date and time stamp: its text in each format and its place on the sheet.
#include "host/processor/stamp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Monday 16 April 2001, 19:49:43.
constexpr SYSTEMTIME EVENING{2001, 4, 1, 16, 19, 49, 43, 0};
// Sunday 7 January 2024, 0:05:09: one-digit values and midnight.
constexpr SYSTEMTIME MIDNIGHT{2024, 1, 0, 7, 0, 5, 9, 0};

struct TextCase {
  WORD date;
  WORD time;
  SYSTEMTIME when;
  const char* text;
};

// Date 0xE000 and time 0x1F00 each leave their part out, along with the space between, so both
// together give an empty text. Twelve-hour times show midnight as 12 and do not pad the hour,
// while 24-hour times do: 00:05:09.
const TextCase TEXT_CASES[] = {
    {0x0000, 0x0000, EVENING, "Mon,16 Apr 2001 19:49:43"},
    {0x2000, 0x0100, EVENING, "Mon,4/16/2001 19:49"},
    {0x8000, 0x1000, EVENING, "16 Apr 2001 7:49:43 PM"},
    {0xA000, 0x1100, EVENING, "4/16/2001 7:49 PM"},
    {0xE000, 0x0000, EVENING, "19:49:43"},
    {0x0000, 0x1F00, EVENING, "Mon,16 Apr 2001"},
    {0xE000, 0x1F00, EVENING, ""},
    {0x0000, 0x1000, MIDNIGHT, "Sun,7 Jan 2024 12:05:09 AM"},
    {0xA000, 0x0000, MIDNIGHT, "1/7/2024 00:05:09"},
    // Values outside the lists are the first format of each.
    {0x4000, 0x0300, EVENING, "Mon,16 Apr 2001 19:49:43"},
};

TEST(StampText, EachDateAndTimeFormat) {
  for (const TextCase& c : TEXT_CASES) {
    StampChoice stamp;
    stamp.dateFormat = c.date;
    stamp.timeFormat = c.time;
    EXPECT_EQ(StampText(stamp, c.when), c.text) << std::hex << c.date << " " << c.time;
  }
}

TEST(StampText, TakesTheTicketsNames) {
  StampChoice stamp;
  // One array holds the weekday names from Sunday at 0, then the month names from index 7. Monday
  // is therefore 1 and April 7 + 3.
  stamp.names[1] = "Lun";
  stamp.names[7 + 3] = "Avr";
  EXPECT_EQ(StampText(stamp, EVENING), "Lun,16 Avr 2001 19:49:43");
}

TEST(StampFontFile, OfficeFacesHaveTheirMetricTwins) {
  // The two flags are bold and italic. Faces match whatever their case, and an empty or unknown
  // face falls back to DejaVu Sans with the bold choice kept.
  EXPECT_EQ(StampFontFile("Arial", false, false), "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
  EXPECT_EQ(StampFontFile("times new roman", true, true),
            "/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf");
  EXPECT_EQ(StampFontFile("", false, false), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(StampFontFile("Unknown Face", true, false), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

struct PlaceCase {
  StampPlace place;
  bool bottom;
  bool opaque;
};

TEST(StampItems, SitsAtItsPlaceInsideThePrintableArea) {
  PageGeometry g;
  g.dpiX = g.dpiY = 300;
  g.printableWidth = 2400;
  g.printableHeight = 3200;
  const double inset = 30;  // a tenth of an inch
  for (const PlaceCase& c : {PlaceCase{StampPlace::LEFT, false, false}, PlaceCase{StampPlace::CENTRE, true, true},
                             PlaceCase{StampPlace::RIGHT, true, false}}) {
    StampChoice stamp;
    stamp.place = c.place;
    stamp.bottom = c.bottom;
    stamp.opaque = c.opaque;
    stamp.points = 12;  // 50 pixels at 300 dpi
    stamp.backColor = 0xC0C0C0;
    const std::vector<Item> items = StampItems(stamp, "16 Apr 2001", g);
    // An opaque stamp adds its box in front of the text in the list, so the box is drawn first and
    // the text stays the last item.
    ASSERT_EQ(items.size(), c.opaque ? 2u : 1u);
    const auto& text = std::get<TextItem>(items.back().draw);
    ASSERT_EQ(text.glyphs.size(), std::strlen("16 Apr 2001"));
    // 12 points at 300 dpi are 12 / 72 * 300 = 50 pixels.
    EXPECT_DOUBLE_EQ(text.matrix[0], 50);
    const double first = text.glyphs.front().origin.x;
    const double baseline = text.glyphs.front().origin.y;
    switch (c.place) {
      case StampPlace::LEFT:
        EXPECT_DOUBLE_EQ(first, inset);
        break;
      case StampPlace::CENTRE:
        // The width of the last glyph is not known here, so half an em (25) stands for it and the
        // tolerance takes up the difference.
        EXPECT_NEAR(first, 1200 - (text.glyphs.back().origin.x - first + 25) / 2, 25);
        break;
      case StampPlace::RIGHT:
        // The last glyph starts less than one em before the right inset: between 2320 and 2370.
        EXPECT_GT(text.glyphs.back().origin.x, 2400 - inset - 50);
        EXPECT_LT(text.glyphs.back().origin.x, 2400 - inset);
        break;
    }
    // The baseline lies within one em of the inset line on its side: 3120 to 3170 at the bottom,
    // 30 to 80 at the top.
    if (c.bottom) {
      EXPECT_GT(baseline, 3200 - inset - 50);
      EXPECT_LT(baseline, 3200 - inset);
    } else {
      EXPECT_GT(baseline, inset);
      EXPECT_LT(baseline, inset + 50);
    }
    if (c.opaque) {
      const auto& box = std::get<FillItem>(items.front().draw);
      EXPECT_EQ(box.color, 0xC0C0C0u);
      const RectD bounds = box.path.Bounds();
      // The box must reach left of the first glyph, more than 30 pixels above the baseline to back
      // the capitals, and below the baseline too.
      EXPECT_LT(bounds.left, first);
      EXPECT_LT(bounds.top, baseline - 30);
      EXPECT_GT(bounds.bottom, baseline);
    }
  }
  EXPECT_TRUE(StampItems(StampChoice{}, "", g).empty());
}

}  // namespace
