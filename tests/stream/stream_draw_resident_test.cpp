// Resident-font text on the sheet: a selection is matched to the face that
// stands in for it, characters advance by that face's widths or the pitch,
// and white text clears what is under it.
#include <gtest/gtest.h>

#include "stream/resident_faces.h"
#include "stream/resident_text.h"

namespace {

struct Ink {
  std::int64_t left = 1 << 30, right = -1;
};

Ink InkOf(const Sheet& sheet, bool black = true) {
  Ink ink;
  for (std::int64_t y = 0; y < sheet.height; ++y) {
    for (std::int64_t x = 0; x < sheet.width; ++x) {
      if (sheet.Black(x, y) != black) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

TEST(StreamDrawResident, SelectionsFindTheirStandInFaces) {
  const struct {
    std::uint16_t typeface;
    int style, weight;
    const char* printerName;  // none: not resident
  } cases[] = {
      {16602, 0, 0, "Arial"},         {16602, 1, 3, "Arial-BoldItalic"}, {4148, 4, 3, "Utah-Condensed-Bold"},
      {4148, 0, 0, "Utah"},           {4362, 0, 4, "Alaska-Extrabold"},  {4362, 0, 1, "Alaska"},
      {16901, 1, 0, "Times-New-Roman-Italic"}, {1234, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    const ResidentFace* face = FindResidentFace(c.typeface, c.style, c.weight);
    if (c.printerName == nullptr) {
      EXPECT_EQ(face, nullptr) << c.typeface;
    } else {
      ASSERT_NE(face, nullptr) << c.printerName;
      EXPECT_STREQ(face->printerName, c.printerName);
    }
  }
}

TEST(StreamDrawResident, CharactersAdvanceByTheFaceOrThePitch) {
  ResidentText text;
  std::string error;
  auto sheet = MakeSheet(400, 120);
  ASSERT_TRUE(sheet);
  ResidentSelection courier;  // the printer's default: 10 characters an inch
  std::optional<double> advance = text.Draw(*sheet, courier, 'M', {10, 90}, 600, false, error);
  ASSERT_TRUE(advance) << error;
  EXPECT_DOUBLE_EQ(*advance, 60);
  const Ink ink = InkOf(*sheet);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 70);

  ResidentSelection arial;
  arial.typeface = 16602;
  arial.spacing = 1;
  arial.points = 12;
  advance = text.Draw(*sheet, arial, 'W', {100, 90}, 600, false, error);
  ASSERT_TRUE(advance) << error;
  EXPECT_NEAR(*advance, 100 * 1933.0 / 2048, 0.01);  // the face's own width at a 100-dot em

  // White text clears the black under it.
  auto black = MakeSheet(200, 120);
  for (std::int64_t y = 0; y < black->height; ++y) {
    for (std::int64_t x = 0; x < black->width; ++x) black->Set(x, y);
  }
  ASSERT_TRUE(text.Draw(*black, arial, 'I', {50, 90}, 600, true, error));
  EXPECT_GE(InkOf(*black, false).left, 50);

  ResidentSelection unknown;
  unknown.typeface = 1234;
  EXPECT_FALSE(text.Draw(*sheet, unknown, 'A', {0, 0}, 600, false, error));
  EXPECT_NE(error.find("1234"), std::string::npos);
}

}  // namespace
