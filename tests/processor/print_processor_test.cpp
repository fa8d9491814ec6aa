// The sheets the processor hands on and their order: layouts, copies,
// collation, manual duplex and the stamp on every sheet.
#include "host/processor/print_processor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

PageGeometry Geometry() {
  PageGeometry g;
  g.dpiX = g.dpiY = 300;
  g.printableWidth = 2400;
  g.printableHeight = 3200;
  return g;
}

// Pages told apart by the colour of their one rectangle: page n has colour n.
Document Pages(std::size_t count) {
  Document document;
  for (std::size_t i = 0; i < count; ++i) {
    Page page;
    // Colours start at 1 because page i gets i + 1, and clip -1 leaves the rectangle without a
    // clip.
    page.items.push_back({RectItem{0, 0, 100, 100, static_cast<Rgb>(i + 1)}, -1});
    document.pages.push_back(page);
  }
  return document;
}

// SYSTEMTIME puts the weekday before the day: month 4, weekday 1 (Monday), day 16, twelve o'clock.
constexpr SYSTEMTIME NOON{2001, 4, 1, 16, 12, 0, 0, 0};

ProcessedJob Process(std::size_t pages, const JobTicket& ticket) {
  return ProcessJob(Pages(pages), ticket, Geometry(), NOON);
}

using Order = std::vector<std::size_t>;

// The order holds indices into the distinct sheets, so a copy repeats an index instead of a sheet.
// Fronts counts the leading entries of the order that print before the stack is turned, and is 0
// without manual duplex.
struct OrderCase {
  const char* name;
  std::size_t pages;
  int copies;
  bool collate;
  bool manualDuplex;
  Order order;
  std::size_t fronts;
  std::size_t sheets;  // distinct sheets, a blank back included
};

// In duplex_uncollated, three pages gain a blank sheet 3 to make two pairs. Two copies of the
// fronts give 0, 0, 2, 2 and of the backs 1, 1, 3, 3, so four of the eight entries are fronts.
const OrderCase ORDER_CASES[] = {
    {"plain", 3, 1, false, false, {0, 1, 2}, 0, 3},
    {"collated_copies", 3, 2, true, false, {0, 1, 2, 0, 1, 2}, 0, 3},
    {"uncollated_copies", 2, 3, false, false, {0, 0, 0, 1, 1, 1}, 0, 2},
    {"duplex_even", 4, 1, false, true, {0, 2, 1, 3}, 2, 4},
    // The last front gets a blank back, so fronts and backs pair up.
    {"duplex_odd", 5, 1, false, true, {0, 2, 4, 1, 3, 5}, 3, 6},
    {"duplex_one_page", 1, 1, false, true, {0, 1}, 1, 2},
    {"duplex_collated", 3, 2, true, true, {0, 2, 0, 2, 1, 3, 1, 3}, 4, 4},
    {"duplex_uncollated", 3, 2, false, true, {0, 0, 2, 2, 1, 1, 3, 3}, 4, 4},
};

class SheetOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SheetOrder, PrintsTheSheetsInStackingOrder) {
  const OrderCase& c = GetParam();
  JobTicket ticket;
  ticket.copies = c.copies;
  ticket.collate = c.collate;
  ticket.manualDuplex = c.manualDuplex;
  const ProcessedJob job = Process(c.pages, ticket);
  EXPECT_EQ(job.order, c.order);
  EXPECT_EQ(job.fronts, c.fronts);
  ASSERT_EQ(job.sheets.pages.size(), c.sheets);
  // There are more sheets than pages only when an odd count was padded, and the padding comes
  // last.
  if (c.sheets > c.pages) {
    EXPECT_TRUE(job.sheets.pages.back().items.empty()) << "the blank back";
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Jobs, SheetOrder, testing::ValuesIn(ORDER_CASES),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The colours of a sheet's rectangles, in drawing order: which pages it holds.
std::vector<Rgb> PagesOn(const Page& sheet) {
  std::vector<Rgb> colours;
  for (const Item& item : sheet.items) {
    // Pages placed in a cell have their RectItem turned into a FillItem, so this finds pages only
    // on composed sheets. Borders are strokes and are passed over.
    if (const auto* fill = std::get_if<FillItem>(&item.draw)) colours.push_back(fill->color);
  }
  return colours;
}

// A watermark from the second copy on: the first collated set prints from
// plain sheets kept after the watermarked ones, with manual duplex too (the
// blank back stays as it is).
TEST(ProcessJob, FirstCollatedSetGoesWithoutTheWatermark) {
  // In the duplex case sheets 0 to 2 carry the watermark, 3 is the blank back and 4 to 6 are the
  // plain copies. The fronts run 4, 6 for the first set and 0, 2 for the second, then the backs 5,
  // 3 and 1, 3. Both sets share the one blank.
  const struct {
    std::size_t pages;
    bool manualDuplex;
    Order order;
    std::size_t sheets;
  } cases[] = {
      {2, false, {2, 3, 0, 1}, 4},
      {3, true, {4, 6, 0, 2, 5, 3, 1, 3}, 7},
  };
  for (const auto& c : cases) {
    JobTicket ticket;
    ticket.copies = 2;
    ticket.collate = true;
    ticket.manualDuplex = c.manualDuplex;
    ticket.watermark.printed = true;
    ticket.watermark.text = "DRAFT";
    ticket.watermark.fromSecondCopy = true;
    const ProcessedJob job = Process(c.pages, ticket);
    EXPECT_EQ(job.order, c.order) << c.pages;
    ASSERT_EQ(job.sheets.pages.size(), c.sheets);
    // The plain copies are the last sheets, one for each page: 7 - 3 = 4 with duplex, 4 - 2 = 2
    // without.
    const std::size_t plainStart = c.sheets - c.pages;
    for (std::size_t i = 0; i < c.pages; ++i) {
      EXPECT_EQ(job.sheets.pages[plainStart + i].items.size(), 1u) << "plain copy of page " << i;
      EXPECT_GT(job.sheets.pages[i].items.size(), 1u) << "watermarked page " << i;
    }
  }
  JobTicket uncollated;
  uncollated.copies = 2;
  uncollated.watermark.printed = true;
  uncollated.watermark.text = "DRAFT";
  uncollated.watermark.fromSecondCopy = true;
  EXPECT_EQ(Process(2, uncollated).sheets.pages.size(), 2u) << "uncollated copies all carry it";
}

TEST(ProcessJob, GroupsPagesPerSheetWithBorders) {
  JobTicket ticket;
  ticket.pagesPerSheet = 4;
  const ProcessedJob job = Process(6, ticket);
  ASSERT_EQ(job.sheets.pages.size(), 2u);
  EXPECT_EQ(PagesOn(job.sheets.pages[0]), (std::vector<Rgb>{1, 2, 3, 4}));
  EXPECT_EQ(PagesOn(job.sheets.pages[1]), (std::vector<Rgb>{5, 6}));
  // The sample pages hold no strokes of their own, so every stroke on a sheet is a border.
  auto borders = [](const Page& sheet) {
    return std::count_if(sheet.items.begin(), sheet.items.end(),
                         [](const Item& item) { return std::holds_alternative<StrokeItem>(item.draw); });
  };
  EXPECT_EQ(borders(job.sheets.pages[0]), 4) << "one around each page";
  EXPECT_EQ(borders(job.sheets.pages[1]), 2) << "none around empty cells";
  ticket.border = BorderLine::DASHED;
  // The page is copied, since the job it comes from is a temporary that ends with this statement.
  // The border is drawn after the page, which makes it the last item.
  const Page dashed = Process(1, ticket).sheets.pages[0];
  EXPECT_FALSE(std::get<StrokeItem>(dashed.items.back().draw).pen.dashes.empty());
  ticket.border = BorderLine::NONE;
  EXPECT_EQ(borders(Process(4, ticket).sheets.pages[0]), 0);
}

TEST(ProcessJob, PostersEveryPage) {
  JobTicket ticket;
  // A side of 3 makes nine tiles a page, so sheet 8 is the last tile of the first page and sheet 9
  // the first tile of the second. The small rectangle in the page's top-left corner is still
  // listed on the bottom-right tile.
  ticket.posterSide = 3;
  const ProcessedJob job = Process(2, ticket);
  ASSERT_EQ(job.sheets.pages.size(), 18u);
  EXPECT_EQ(PagesOn(job.sheets.pages[8]), (std::vector<Rgb>{1}));
  EXPECT_EQ(PagesOn(job.sheets.pages[9]), (std::vector<Rgb>{2}));
}

TEST(ProcessJob, StampsEverySheet) {
  JobTicket ticket;
  ticket.pagesPerSheet = 2;
  ticket.stamp.printed = true;
  ticket.stamp.dateFormat = 0xA000;
  // This format prints no time, so the expected text is the date alone.
  ticket.stamp.timeFormat = 0x1F00;
  const ProcessedJob job = Process(3, ticket);
  ASSERT_EQ(job.sheets.pages.size(), 2u);
  for (const Page& sheet : job.sheets.pages) {
    // The stamp has to be the last item, drawn over the pages and their borders.
    const auto* text = std::get_if<TextItem>(&sheet.items.back().draw);
    ASSERT_NE(text, nullptr);
    std::u16string characters;
    for (const TextItem::Glyph& glyph : text->glyphs) characters.push_back(glyph.character);
    EXPECT_EQ(characters, u"4/16/2001");
    EXPECT_EQ(sheet.items.back().clip, -1) << "the stamp is on the sheet, not in a page's cell";
  }
}

TEST(ProcessJob, HandsPlainPagesOnAsTheyAre) {
  const JobTicket plain;
  EXPECT_FALSE(NeedsProcessing(plain));
  const ProcessedJob job = Process(2, plain);
  ASSERT_EQ(job.sheets.pages.size(), 2u);
  // A RectItem that is still a RectItem, with no clips added, shows that the page was not mapped
  // into a cell.
  EXPECT_TRUE(std::holds_alternative<RectItem>(job.sheets.pages[0].items[0].draw));
  EXPECT_EQ(job.sheets.pages[0].clips.size(), 0u);
}

}  // namespace
