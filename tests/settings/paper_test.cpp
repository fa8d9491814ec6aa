#include "settings/paper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/defaults.h"
#include "support/test_model.h"

namespace {

constexpr LONG POINT_UNITS = 256;  // model units

// Page sizes with margins and measures that are exact in model units.
const std::string PAGE_SIZES =
    "*ImageableArea Tabloid: \"18 12 774 1212 0 0\"\n"
    "*ImageableArea Letter: \"18 12 594 774 0 0\"\n"
    "*ImageableArea A4: \"18 12 577.25 823.5 16.75 0\"\n"
    "*ImageableArea Big: \"10 10 690 990 2 4\"\n"
    "*ImageableArea User: \"18 12 594 1134 0 0\"\n"
    "*PaperDimension Tabloid: \"792 1224\"\n"
    "*PaperDimension Letter: \"612 792\"\n"
    "*PaperDimension A4: \"595.25 841.75\"\n"
    "*PaperDimension Big: \"700 1000\"\n"
    "*PaperDimension User: \"612 1152\"\n";

// No Paper feature: the page size names say which paper they are. Tabloid is
// not in the family's table, so it counts as Letter, and comes first.
const std::string BY_NAME =
    "*PPD-Adobe: \"4.3\"\n"
    "*NickName: \"Corvane Bittern\"\n"
    "*PrinterCaps: \"32768\"\n"
    "*DefaultPageSize: Letter\n"
    "*PageSize Tabloid: \"&l6A\"\n"
    "*PageSize Letter: \"&l2A\"\n"
    "*PageSize A4: \"&l26A\"\n"
    "*PageSize User: \"&l101A\"\n" +
    PAGE_SIZES;

// A Paper feature: its invocations say which paper each page size is. "Big" is
// paper 9 although its name is not in the table, and "A4" is paper 11 although
// the table has it as 9; "Ghost" names no page size.
const std::string BY_PAPER_FEATURE =
    "*PPD-Adobe: \"4.3\"\n"
    "*NickName: \"Corvane Bittern\"\n"
    "*PrinterCaps: \"32768\"\n"
    "*DefaultPageSize: Letter\n"
    "*PageSize Letter: \"&l2A\"\n"
    "*PageSize A4: \"&l26A\"\n"
    "*PageSize Big: \"&l27A\"\n"
    "*PageSize User: \"&l101A\"\n" +
    PAGE_SIZES +
    "*Paper Letter/Letter: \"1\"\n"
    "*Paper Big/Big Sheet: \"9\"\n"
    "*Paper A4/A4: \"11\"\n"
    "*Paper Ghost/Ghost: \"20\"\n"
    "*Paper Custom/User Defined: \"256\"\n"
    "*Paper User/User Defined: \"256\"\n";

SettingsRecord RecordFor(const ModelData& model, SHORT paperSize) {
  SettingsRecord record;
  EXPECT_TRUE(MakeDefaultSettings(&record, nullptr, &model, false));
  record.dm.dmPaperSize = paperSize;
  return record;
}

std::u16string Text(const WCHAR* text) { return text; }

}  // namespace

// Lengths of the user-defined paper become model units through whole
// hundredths of an inch and whole points; model units go back to tenths of a
// millimetre through whole micrometres.
TEST(Paper, UnitConversions) {
  EXPECT_EQ(TenthsMillimetreToModelUnits(2159), 156672);        // 612 points
  EXPECT_EQ(TenthsMillimetreToModelUnits(2794), 202752);        // 792 points
  EXPECT_EQ(TenthsMillimetreToModelUnits(2100), 594 * POINT_UNITS);  // 826 hundredths, 594.72 points
  EXPECT_EQ(TenthsMillimetreToModelUnits(0), 0);
  EXPECT_EQ(TenthsMillimetreToModelUnits(65535), 18576 * POINT_UNITS);
  EXPECT_EQ(ModelUnitsToTenthsMillimetre(612 * POINT_UNITS), 2159);
  EXPECT_EQ(ModelUnitsToTenthsMillimetre(152384), 2099);  // 595.25 points: 209990 micrometres
  EXPECT_EQ(ModelUnitsToTenthsMillimetre(0x7FFFFFFF), 29593144);  // no overflow
}

// Which option each paper number finds, with and without a Paper feature.
TEST(FindPaper, PaperNumbers) {
  const ModelPtr byName = LoadModelText(BY_NAME, "BYNAME.PPD");
  const ModelPtr byPaper = LoadModelText(BY_PAPER_FEATURE, "BYPAPER.PPD");
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byPaper, nullptr);
  struct Case {
    const ModelData* model;
    SHORT paperSize;
    INT answer;
    std::u16string name;
    LONG width;  // points
    LONG height;
  };
  const Case cases[] = {
      {byName.get(), DMPAPER_LETTER, PAPER_FOUND, u"Tabloid", 792, 1224},
      {byName.get(), DMPAPER_A4, PAPER_FOUND, u"A4", 0, 0},
      {byName.get(), DMPAPER_LEGAL, PAPER_NOT_FOUND, u"", 0, 0},
      {byPaper.get(), DMPAPER_LETTER, PAPER_FOUND, u"Letter", 612, 792},
      {byPaper.get(), DMPAPER_A4, PAPER_FOUND, u"Big", 700, 1000},
      {byPaper.get(), 11, PAPER_FOUND, u"A4", 0, 0},
      {byPaper.get(), 20, PAPER_NOT_FOUND, u"", 0, 0},  // no page size "Ghost"
      {byPaper.get(), 34, PAPER_NOT_FOUND, u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paperSize);
    SettingsRecord record = RecordFor(*c.model, c.paperSize);
    PaperRecord paper;
    std::memset(&paper, 0x5A, sizeof paper);
    ASSERT_EQ(FindPaper(&record, c.model, &paper), c.answer);
    EXPECT_EQ(Text(paper.paperName), c.name);
    if (c.answer == PAPER_NOT_FOUND) {
      EXPECT_EQ(Text(record.dm.dmFormName), u"Letter");  // left as it was
      continue;
    }
    EXPECT_EQ(paper.paperKind, PAPER_KIND_PAGE_SIZE);
    EXPECT_EQ(Text(record.dm.dmFormName), c.name);
    if (c.width != 0) {
      EXPECT_EQ(paper.paperWidth, c.width * POINT_UNITS);
      EXPECT_EQ(paper.paperHeight, c.height * POINT_UNITS);
    }
  }
  // A4's measures, which are not whole points.
  SettingsRecord record = RecordFor(*byName, DMPAPER_A4);
  PaperRecord paper;
  ASSERT_EQ(FindPaper(&record, byName.get(), &paper), PAPER_FOUND);
  EXPECT_EQ(paper.paperWidth, 152384);
  EXPECT_EQ(paper.paperHeight, 215488);
}

// Paper 256 is measured by the record's own custom size; only a Paper feature
// can name it, by its first option of invocation 256.
TEST(FindPaper, UserDefinedPaper) {
  const ModelPtr byName = LoadModelText(BY_NAME, "BYNAME.PPD");
  const ModelPtr byPaper = LoadModelText(BY_PAPER_FEATURE, "BYPAPER.PPD");
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byPaper, nullptr);
  for (const ModelData* model : {byName.get(), byPaper.get()}) {
    SettingsRecord record = RecordFor(*model, DMPAPER_USER);
    record.priv.customWidth = 2159;
    record.priv.customLength = 2794;
    PaperRecord paper;
    ASSERT_EQ(FindPaper(&record, model, &paper), PAPER_USER_DEFINED);
    EXPECT_EQ(paper.paperKind, PAPER_KIND_USER);
    EXPECT_EQ(paper.paperWidth, 156672);
    EXPECT_EQ(paper.paperHeight, 202752);
    const std::u16string name = model == byPaper.get() ? u"Custom" : u"";
    EXPECT_EQ(Text(paper.paperName), name);
    EXPECT_EQ(Text(record.dm.dmFormName), model == byPaper.get() ? u"Custom" : u"Letter");
  }
}

// Without DM_PAPERSIZE a record names no paper, whatever its number.
TEST(FindPaper, NeedsThePaperSizeField) {
  const ModelPtr model = LoadModelText(BY_NAME, "BYNAME.PPD");
  ASSERT_NE(model, nullptr);
  for (SHORT size : {DMPAPER_LETTER, DMPAPER_USER}) {
    SettingsRecord record = RecordFor(*model, size);
    record.dm.dmFields &= ~DM_PAPERSIZE;
    PaperRecord paper;
    EXPECT_EQ(FindPaper(&record, model.get(), &paper), PAPER_NOT_FOUND);
  }
  PaperRecord paper;
  EXPECT_EQ(FindPaper(nullptr, model.get(), &paper), PAPER_NOT_FOUND);
}

// An option is found by its translation or its name, whichever option comes first.
TEST(FindPageSizeOption, TranslationOrNameInListOrder) {
  const ModelPtr model = LoadModelText(
      "*PPD-Adobe: \"4.3\"\n"
      "*PageSize Wide/A4: \"\"\n"
      "*PageSize A4/Plain: \"\"\n"
      "*PageSize Letter/Letter: \"\"\n"
      "*PageSize Other/Letter: \"\"\n",
      "NAMES.PPD");
  ASSERT_NE(model, nullptr);
  WORD position;
  const PageSizeOptionRecord* option = FindPageSizeOption(*model, "A4", position);
  ASSERT_NE(option, nullptr);
  EXPECT_STREQ(option->common.name, "Wide");
  EXPECT_EQ(position, 0);
  option = FindPageSizeOption(*model, "Letter", position);
  ASSERT_NE(option, nullptr);
  EXPECT_STREQ(option->common.name, "Letter");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(FindPageSizeOption(*model, "a4", position), nullptr);  // case counts
  EXPECT_EQ(position, VOID_POSITION);
}

// The geometry of a page size is the model's; a user-defined paper keeps its
// measures and takes the margins of the model's user-defined size.
TEST(FillPaperGeometry, PageSizeAndUserDefined) {
  const ModelPtr model = LoadModelText(BY_PAPER_FEATURE, "BYPAPER.PPD");
  ASSERT_NE(model, nullptr);

  SettingsRecord record = RecordFor(*model, 11);
  PaperRecord paper;
  ASSERT_EQ(FindPaper(&record, model.get(), &paper), PAPER_FOUND);
  PaperGeometry geometry;
  std::memset(&geometry, 0x5A, sizeof geometry);
  ASSERT_TRUE(FillPaperGeometry(model.get(), &paper, &geometry));
  EXPECT_EQ(Text(geometry.paperName), u"A4");
  EXPECT_STREQ(geometry.optionName, "A4");
  EXPECT_EQ(geometry.imageableArea.lowerLeftX, 18 * POINT_UNITS);
  EXPECT_EQ(geometry.imageableArea.lowerLeftY, 12 * POINT_UNITS);
  EXPECT_EQ(geometry.imageableArea.upperRightX, 147776);  // 577.25 points
  EXPECT_EQ(geometry.imageableArea.upperRightY, 210816);  // 823.5 points
  EXPECT_EQ(geometry.rasterOffsetX, 4288);                // 16.75 points
  EXPECT_EQ(geometry.rasterOffsetY, 0);
  EXPECT_EQ(geometry.paperWidth, 152384);
  EXPECT_EQ(geometry.paperHeight, 215488);
  EXPECT_EQ(geometry.turned, 0);
  EXPECT_EQ(geometry.pageSizeIndex, 1);

  // The user-defined paper with the margins of the page size "User".
  const PaperRecord user{PAPER_KIND_USER, u"User", 156672, 202752};  // 612 x 792 points
  std::memset(&geometry, 0x5A, sizeof geometry);
  ASSERT_TRUE(FillPaperGeometry(model.get(), &user, &geometry));
  EXPECT_EQ(Text(geometry.paperName), u"User");
  EXPECT_STREQ(geometry.optionName, "User");
  EXPECT_EQ(geometry.imageableArea.lowerLeftX, 18 * POINT_UNITS);
  EXPECT_EQ(geometry.imageableArea.lowerLeftY, 12 * POINT_UNITS);
  EXPECT_EQ(geometry.imageableArea.upperRightX, (612 - 18) * POINT_UNITS);
  EXPECT_EQ(geometry.imageableArea.upperRightY, (792 - 12) * POINT_UNITS);
  EXPECT_EQ(geometry.rasterOffsetX, 0);  // 612 - 612 points
  EXPECT_EQ(geometry.rasterOffsetY, (1152 - 792) * POINT_UNITS);
  EXPECT_EQ(geometry.paperWidth, 156672);
  EXPECT_EQ(geometry.paperHeight, 202752);
  EXPECT_EQ(geometry.turned, 0);
  EXPECT_EQ(geometry.pageSizeIndex, 3);
}

// Without a page size of the paper's name there is no geometry, and the
// caller's fallback paper applies: the geometry is left alone.
TEST(FillPaperGeometry, NoPageSizeOfTheName) {
  const ModelPtr model = LoadModelText(BY_PAPER_FEATURE, "BYPAPER.PPD");
  const ModelPtr noPageSizes = LoadModelText("*PPD-Adobe: \"4.3\"\n", "EMPTY.PPD");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(noPageSizes, nullptr);
  // The first Paper option of invocation 256 names the user-defined paper
  // "Custom", a name no page size has.
  SettingsRecord record = RecordFor(*model, DMPAPER_USER);
  PaperRecord paper;
  ASSERT_EQ(FindPaper(&record, model.get(), &paper), PAPER_USER_DEFINED);
  ASSERT_EQ(Text(paper.paperName), u"Custom");
  PaperGeometry geometry;
  std::memset(&geometry, 0x5A, sizeof geometry);
  const PaperGeometry before = geometry;
  EXPECT_FALSE(FillPaperGeometry(model.get(), &paper, &geometry));
  const PaperRecord letter{PAPER_KIND_PAGE_SIZE, u"Letter", 0, 0};
  EXPECT_FALSE(FillPaperGeometry(noPageSizes.get(), &letter, &geometry));
  const PaperRecord unknownKind{1, u"Letter", 0, 0};
  EXPECT_FALSE(FillPaperGeometry(model.get(), &unknownKind, &geometry));
  EXPECT_EQ(std::memcmp(&geometry, &before, sizeof geometry), 0);
}
