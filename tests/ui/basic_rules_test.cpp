// The Basic page's rules over numbers: Multiple Page rows, sources offered,
// pictures chosen, the printer picture's trays, the custom paper store and
// the units of the User Defined Size dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/basic_custom_paper.h"
#include "sheets/basic_rules.h"

namespace {

// Each UTF-16 unit goes out low byte first and no terminator is added. FormatCustomPapers is
// compared with this result byte for byte, so the expected text also fixes the stored byte order
// and the missing trailing null.
std::vector<BYTE> Utf16(const std::u16string& text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

TEST(BasicRules, MultiplePageRowsCarryTheirSettings) {
  // The -4 to -36 values carry their own poster sizes, while 0 and -7 fit no size. Both come out
  // as posters numbered 6, 0 with a page count of -1 and -7 with -7.
  const std::vector<LONG> values{1, 2, 4, 9, 16, 25, -4, -9, -16, -25, -36, 0, -7};
  const std::vector<MultipageRow> rows = MultipageRows(values, 150, true);
  struct Expected {
    MultipageKind kind;
    INT number;
    LPARAM data;
    SHORT pages;
    LONG ticket;
  };
  // Only the Normal row carries the scale passed in: 0x100 + 150. The others hold 100 in the low
  // byte. 0x10264 splits into 1, 2 and 0x64, which is 2-up, while a poster leaves the middle byte
  // zero: (4 << 16) + 100 is 0x40064. So 0x10064 reads back as a poster of -1 and not as N-up.
  const Expected expected[] = {
      {MULTIPAGE_NORMAL, 1, 0x100 + 150, 1, 1},    {MULTIPAGE_N_UP, 2, 0x10264, 2, 1},
      {MULTIPAGE_N_UP, 4, 0x10464, 4, 1},          {MULTIPAGE_N_UP, 9, 0x10964, 9, 1},
      {MULTIPAGE_N_UP, 16, 0x11064, 16, 1},        {MULTIPAGE_N_UP, 25, 0x11964, 25, 1},
      {MULTIPAGE_POSTER, 2, (4 << 16) + 100, -4, -4},   {MULTIPAGE_POSTER, 3, (9 << 16) + 100, -9, -9},
      {MULTIPAGE_POSTER, 4, (16 << 16) + 100, -16, -16}, {MULTIPAGE_POSTER, 5, (25 << 16) + 100, -25, -25},
      {MULTIPAGE_POSTER, 6, (36 << 16) + 100, -36, -36}, {MULTIPAGE_POSTER, 6, (1 << 16) + 100, -1, -1},
      {MULTIPAGE_POSTER, 6, (7 << 16) + 100, -7, -7},
  };
  // This has to stop the test, because the loop indexes expected by the row number.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].number, expected[i].number);
    EXPECT_EQ(rows[i].data, expected[i].data);
    // The choice is read from the packed data alone, so this checks that a row's data is enough to
    // restore its settings.
    const MultipageChoice choice = ReadMultipageRow(rows[i].data);
    EXPECT_EQ(choice.pagesPerSheet, expected[i].pages);
    EXPECT_EQ(choice.ticketPagesPerSheet, expected[i].ticket);
    EXPECT_EQ(choice.resetsScale, expected[i].kind == MULTIPAGE_POSTER);
    // The row of what it sets is itself (the repeated -36 and -1 rows aside).
    if (i < 11) {
      // The lookup needs both values: 4-up is found by 4 and 1, the four-sheet poster by -4 and
      // -4.
      EXPECT_EQ(MultipageRowOf(rows, choice.pagesPerSheet, choice.ticketPagesPerSheet), static_cast<INT>(i));
    }
  }
  // Without the driver's print processor there are no posters; unknown settings select Normal.
  EXPECT_EQ(MultipageRows(values, 100, false).size(), 6u);
  EXPECT_EQ(MultipageRowOf(rows, 3, 1), 0);
  // The Normal row comes from the 1 in the values; it is not added to an empty list.
  EXPECT_TRUE(MultipageRows({}, 100, true).empty());
}

TEST(BasicRules, BorderLineAboveTwoIsSolid) {
  // The rows are the stored values rotated: 1 and 2 move up to rows 0 and 1, and 0 goes last, to
  // row 2. Everything tested from 3 to 255 falls back to row 0.
  const std::pair<BYTE, INT> cases[] = {{0, 2}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {255, 0}};
  for (const auto& [stored, row] : cases) EXPECT_EQ(BorderRowOf(stored), row) << int{stored};
}

TEST(BasicRules, SourcesOfferedByModelAndOptions) {
  struct Case {
    BYTE model;
    WORD options;
    DWORD position;
    bool admitted;
  };
  // The rows mostly come in pairs that change the option bits or the position, so each bit is tied
  // to its own source. Model 1 admits position 14 with 0x20 but not with 0x10, and 0x40 admits 15
  // but not 16. Position 9 needs no option there, and model 2 has positions 2 and 3 without
  // options.
  const Case cases[] = {
      {0x61, 0, 2, false}, {0x61, 1, 2, true},   {0x61, 0, 3, true},   {3, 0, 2, true},    {0xC5, 0, 2, true},
      {1, 0, 2, false},    {1, 0x2, 3, true},    {1, 0, 3, false},     {1, 0x4, 4, true},  {1, 0x10, 11, true},
      {1, 0x10, 14, false}, {1, 0x20, 14, true}, {1, 0x20, 15, false}, {1, 0x40, 15, true}, {1, 0x40, 16, false},
      {1, 0x80, 17, true}, {1, 0, 9, true},      {2, 0, 2, true},      {2, 0, 3, true},    {2, 0x8, 5, true},
  };
  for (const Case& c : cases) {
    // The model is widened to int because a BYTE would print as a character.
    EXPECT_EQ(SourceAdmitted(c.model, c.options, c.position), c.admitted)
        << int{c.model} << " " << c.options << " " << c.position;
  }
}

TEST(BasicRules, LayoutAndCopiesPictures) {
  struct Case {
    LayoutView view;
    WORD bitmap;
  };
  // With 2 as the second value the third one, the scale, picks the picture: 25, 74 and 100 give
  // three different ones. With 1 both scale and pages are ignored, so 50 and 4 give 13052, the
  // picture of 100 percent. With 0 the pages decide, and -36 shares the picture of -25.
  const Case cases[] = {
      {{false, 2, 25, 1}, 13046},  {{false, 2, 74, 1}, 13048},  {{false, 2, 100, 1}, 13052},
      {{false, 2, 101, 1}, 13195}, {{false, 2, 300, 1}, 13203}, {{false, 2, 400, 1}, 13205},
      {{true, 2, 99, 1}, 13051},   {{true, 2, 301, 1}, 13206},  {{false, 1, 50, 4}, 13052},
      {{true, 1, 50, 4}, 13053},   {{false, 0, 100, 1}, 13066}, {{false, 0, 100, 25}, 13071},
      {{false, 0, 100, -4}, 13072}, {{false, 0, 100, -25}, 13075}, {{false, 0, 100, -36}, 13075},
      {{true, 0, 100, 2}, 13077},  {{true, 0, 100, -9}, 13083},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutBitmap(c.view), c.bitmap) << c.bitmap;
  // A single copy has no picture, even with the flag on. From two copies up, the flag chooses
  // between two bitmaps.
  EXPECT_EQ(CopiesBitmap(1, true), 0);
  EXPECT_EQ(CopiesBitmap(2, true), 13054);
  EXPECT_EQ(CopiesBitmap(999, false), 13055);
}

TEST(BasicRules, LayoutPictureClickArea) {
  // The flag and a landscape orientation (2) cancel out: either one alone gives the landscape
  // area, both or neither the portrait one.
  EXPECT_EQ(LayoutClickArea(false, 1).left, LAYOUT_PORTRAIT_AREA.left);
  EXPECT_EQ(LayoutClickArea(false, 2).left, LAYOUT_LANDSCAPE_AREA.left);
  EXPECT_EQ(LayoutClickArea(true, 1).left, LAYOUT_LANDSCAPE_AREA.left);
  EXPECT_EQ(LayoutClickArea(true, 2).left, LAYOUT_PORTRAIT_AREA.left);
}

// Six areas of one row each, so that a point names one area: Q1 at y 0-9,
// Q2 at 10-19 and so on; Q5 overlaps Q3 to show the order of the tests.
PrinterLayout StackedLayout() {
  PrinterLayout layout{100, 100, {}};
  for (LONG a = 0; a < 6; ++a) {
    // Index 4 shares top 20 with index 2, which leaves y 40 to 49 covered by no area.
    const LONG top = a == 4 ? 20 : a * 10;
    layout.area[a] = {{{0, top}, {50, top}, {50, top + 9}, {0, top + 9}}};
  }
  return layout;
}

TEST(BasicRules, TrayClickAreasByModelOrder) {
  const PrinterLayout layout = StackedLayout();
  // The middle of a row, so area 3 becomes (25, 35). Area 4 gives y 45, which hits nothing, and
  // its case expects 0 although all three option bits are set.
  const auto in = [](int area) { return POINT{25, area * 10 + 5}; };
  struct Case {
    BYTE model;
    WORD options;
    bool mpTray;
    int area;  // 0 to 5, -1 outside every area
    WORD source;
  };
  // A source of 0 means the click selects nothing, as when the tray's option bit is off. For
  // models 1 and 0x61 the mpTray flag settles area 5 (258 or 4), but model 2 goes by option bit 3
  // and ignores the flag.
  const Case cases[] = {
      {1, 0, true, 5, 258},    {1, 0, true, 0, 1},       {1, 0, true, 1, 0},       {1, 0x1, true, 1, 2},
      {1, 0x2, true, 2, 256},  {1, 0, true, 2, 0},       {1, 0x4, true, 3, 257},   {1, 0x7, true, 4, 0},
      {2, 0, true, 0, 1},      {2, 0, true, 1, 2},       {2, 0x1, true, 2, 256},   {2, 0x4, true, 2, 256},
      // Q3 needs bit 0 or 2, Q5 over it bit 1: both give tray 3.
      {2, 0x2, true, 2, 256},  {2, 0, true, 2, 0},       {2, 0x2, true, 3, 257},   {2, 0, true, 3, 0},
      {2, 0x8, true, 5, 258},  {2, 0, true, 5, 4},       {0x61, 0, true, 5, 258},  {0x61, 0, false, 5, 4},
      {0x61, 0, true, 0, 1},   {0x61, 0, true, 1, 0},    {0x61, 0x1, true, 1, 2},  {0x61, 0xF, true, 2, 0},
      {0x61, 0xF, true, -1, 0},
  };
  for (const Case& c : cases) {
    // The outside point keeps y 5, inside the first row, but x 75 is beyond the right edge at 50.
    const POINT point = c.area < 0 ? POINT{75, 5} : in(c.area);
    EXPECT_EQ(TrayAt(layout, point, c.model, c.options, c.mpTray), c.source)
        << int{c.model} << " options " << c.options << " area " << c.area;
  }
}

TEST(BasicRules, PointsInASlantedArea) {
  // At x 110 the slanted edges run at about y 31.8 and 38.4. So (110, 35) is inside, while (110,
  // 30) is above the shape though still within its bounding box.
  const Quadrilateral mpTray{{{100, 34}, {118, 30}, {118, 34}, {100, 44}}};
  EXPECT_TRUE(ContainsPoint(mpTray, {110, 35}));
  EXPECT_TRUE(ContainsPoint(mpTray, {100, 40}));  // on an edge
  EXPECT_FALSE(ContainsPoint(mpTray, {110, 30}));
  EXPECT_FALSE(ContainsPoint(mpTray, {99, 38}));
}

TEST(BasicRules, FallbackPaperListNamesJisB5AsSuch) {
  bool found = false;
  for (const PaperRow& row : FallbackPaperList()) {
    if (row.code != 13) continue;
    // Without this flag the test would pass on a list that has no code 13 at all.
    found = true;
    EXPECT_EQ(row.stringId, PaperDisplayString(13));
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(PaperDisplayString(34), 1098u);
  EXPECT_EQ(PaperDisplayString(4242), PAPER_UNDEFINED_STRING);
}

TEST(CustomPaperStore, ReadsWritesAndReplaces) {
  std::vector<CustomPaper> papers =
      ParseCustomPapers(Utf16(u"Card,1,699,1160;Label,0,1000,2000;"));
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[1].name, u"Label");
  EXPECT_EQ(papers[1].width, 1000);
  // A replaced paper keeps its place in the list and takes the new unit and size, which is why
  // Card still comes first in the formatted text below.
  EXPECT_EQ(StoreCustomPaper(papers, {u"Card", 0, 800, 1200}), StoreResult::REPLACED);
  EXPECT_EQ(StoreCustomPaper(papers, {u"Wide", 1, 2159, 4064}), StoreResult::STORED);
  EXPECT_TRUE(RemoveCustomPaper(papers, u"Label"));
  EXPECT_FALSE(RemoveCustomPaper(papers, u"Label"));
  EXPECT_EQ(FormatCustomPapers(papers), Utf16(u"Card,0,800,1200;Wide,1,2159,4064;"));
  EXPECT_EQ(ParseCustomPapers(FormatCustomPapers(papers)).size(), 2u);
}

TEST(CustomPaperStore, RefusesHostileNamesAndAFullList) {
  std::vector<CustomPaper> papers;
  // Comma and semicolon separate fields and records, so a name holding either could not be read
  // back unchanged. The last name has 17 characters.
  for (const char16_t* name : {u"a,b", u"x;y", u"", u"seventeen chars!!"}) {
    EXPECT_EQ(StoreCustomPaper(papers, {name, 0, 699, 1160}), StoreResult::BAD_NAME);
  }
  for (int i = 0; i < 16; ++i) {
    const std::u16string name = u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    EXPECT_EQ(StoreCustomPaper(papers, {name, 0, 699, 1160}), StoreResult::STORED);
  }
  EXPECT_EQ(StoreCustomPaper(papers, {u"Paper Q", 0, 699, 1160}), StoreResult::FULL);
  // A full list still accepts a name it already holds, since replacing needs no new slot.
  EXPECT_EQ(StoreCustomPaper(papers, {u"Paper A", 1, 800, 1160}), StoreResult::REPLACED);
  EXPECT_EQ(ParseCustomPapers(FormatCustomPapers(papers)).size(), 16u);
}

TEST(CustomPaperStore, ReadsOlderAndDamagedLists) {
  struct Case {
    std::u16string stored;
    std::vector<std::u16string> names;
  };
  // The last three fields are the numbers and whatever precedes them is the name, which is how
  // "Smith, J" survives. An unknown unit, a non-number or 99999 drops only its own record. F with
  // 1 by 1 is kept, so reading applies no printer minimum. The last text needs its length, 22,
  // because a plain literal would end at the null; the list itself ends there, so H is not read.
  const Case cases[] = {
      // A name with a comma, as an older driver wrote it, is still read.
      {u"Smith, J,0,699,1160;B,1,700,1200;", {u"Smith, J", u"B"}},
      // A semicolon in a name split its record; the pieces are left out.
      {u"a;b,0,699,1160;C,0,699,1160;", {u"b", u"C"}},
      {u"C,0,699,1160;D,0,699", {u"C"}},           // cut short
      {u"C,7,699,1160;D,0,x,1;E,0,99999,1;F,0,1,1;", {u"F"}},
      {u",0,699,1160;seventeen chars!!,0,699,1160;", {}},
      {std::u16string(u"G,0,699,1160;\0H,0,1,1;", 22), {u"G"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> names;
    for (const CustomPaper& paper : ParseCustomPapers(Utf16(c.stored))) names.push_back(paper.name);
    EXPECT_EQ(names, c.names);
  }
  // More than sixteen records: the first sixteen; an odd byte count loses nothing else.
  std::u16string many;
  for (int i = 0; i < 20; ++i) many += u"P" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u",0,699,1160;";
  EXPECT_EQ(ParseCustomPapers(Utf16(many)).size(), 16u);
  std::vector<BYTE> odd = Utf16(u"Z,0,699,1160;");
  odd.push_back(0x41);
  EXPECT_EQ(ParseCustomPapers(odd).size(), 1u);
}

TEST(CustomPaperUnits, ConvertsAndReads) {
  // Sizes are in tenths of a millimetre. 69.9 mm is 2.752 inches, shown as 275 hundredths, and 116
  // mm is 4.567 inches, which rounds up to 457.
  EXPECT_EQ(ToDisplayUnits(699, UNIT_INCH), 275);
  EXPECT_EQ(ToDisplayUnits(1160, UNIT_INCH), 457);
  EXPECT_EQ(FormatDisplay(ToDisplayUnits(699, UNIT_MM), UNIT_MM), u"69.9");
  EXPECT_EQ(FormatDisplay(ToDisplayUnits(4064, UNIT_INCH), UNIT_INCH), u"16.00");
  EXPECT_EQ(FormatDisplay(5, UNIT_INCH), u"0.05");
  struct Case {
    std::u16string text;
    WORD unit;
    WORD minimum, maximum;
    std::optional<WORD> tenths;
  };
  // A typed value that shows the same as a limit gives that limit: 4.57 inches is 1160.8 tenths,
  // yet the answer is the minimum 1160. Inches allow two decimals and millimetres one, so 2.755
  // and 100.25 are refused, not rounded.
  const Case cases[] = {
      {u"2.75", UNIT_INCH, 699, 2159, 699},     {u"8.5", UNIT_INCH, 699, 2159, 2159},
      {u"4.57", UNIT_INCH, 1160, 4064, 1160},   {u"16", UNIT_INCH, 1160, 4064, 4064},
      {u"  5.00", UNIT_INCH, 699, 2159, 1270},  {u"2.74", UNIT_INCH, 699, 2159, std::nullopt},
      {u"2.755", UNIT_INCH, 699, 2159, std::nullopt}, {u"69.9", UNIT_MM, 699, 2159, 699},
      {u"215.9", UNIT_MM, 699, 2159, 2159},    {u"216", UNIT_MM, 699, 2159, std::nullopt},
      {u"100.25", UNIT_MM, 699, 2159, std::nullopt}, {u"-100", UNIT_MM, 699, 2159, std::nullopt},
      {u"1x0", UNIT_MM, 699, 2159, std::nullopt}, {u"", UNIT_MM, 699, 2159, std::nullopt},
      {u".", UNIT_MM, 699, 2159, std::nullopt},  {u"99999999999", UNIT_MM, 699, 2159, std::nullopt},
      {u"100.", UNIT_MM, 699, 2159, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSize(c.text, c.unit, c.minimum, c.maximum), c.tenths) << std::string(c.text.begin(), c.text.end());
  }
  // Parsing alone accepts a sign; it is ReadSize that turns "-100" down.
  EXPECT_EQ(ParseDisplay(u"-1.5", UNIT_MM), -15);
}

}  // namespace
