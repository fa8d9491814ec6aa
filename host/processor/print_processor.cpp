#include "host/processor/print_processor.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "host/processor/page_transform.h"
#include "host/processor/sheet_layout.h"
#include "host/processor/stamp.h"
#include "host/processor/watermark.h"

namespace {

// The line drawn around each page of a multiple-page sheet: a point wide,
// dashes of a twentieth of an inch with gaps half as long.
StrokeItem BorderAround(const RectD& cell, BorderLine border, int dpi) {
  StrokeItem line;
  line.path = RectanglePath(cell);
  line.pen.width = std::max(1.0, dpi / 72.0);
  if (border == BorderLine::DASHED) line.pen.dashes = {dpi / 20.0, dpi / 40.0};
  return line;
}

std::vector<Page> PagesPerSheet(const std::vector<Page>& pages, const JobTicket& ticket, const PageGeometry& g) {
  const std::vector<PagePlace> cells = SheetCells(ticket.pagesPerSheet, g.printableWidth, g.printableHeight);
  std::vector<Page> sheets;
  for (std::size_t first = 0; first < pages.size(); first += cells.size()) {
    Page sheet;
    for (std::size_t i = 0; i < cells.size() && first + i < pages.size(); ++i) {
      AppendMapped(pages[first + i], cells[i].map, cells[i].cell, sheet);
      if (ticket.border != BorderLine::NONE) {
        sheet.items.push_back({BorderAround(cells[i].cell, ticket.border, g.dpiX), -1});
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<Page> Posters(const std::vector<Page>& pages, int side, const PageGeometry& g) {
  const std::vector<PagePlace> tiles =
      PosterTiles(side, g.printableWidth, g.printableHeight, PosterOverlap(g.dpiX));
  std::vector<Page> sheets;
  for (const Page& page : pages) {
    for (const PagePlace& tile : tiles) {
      Page sheet;
      AppendMapped(page, tile.map, tile.cell, sheet);
      sheets.push_back(std::move(sheet));
    }
  }
  return sheets;
}

// The copies of `sides` (indices of sheets): whole sets when collated, else
// each sheet repeated in place.
std::vector<std::size_t> Copies(const std::vector<std::size_t>& sides, const JobTicket& ticket) {
  std::vector<std::size_t> order;
  const auto copies = static_cast<std::size_t>(ticket.copies);
  if (ticket.collate) {
    for (std::size_t copy = 0; copy < copies; ++copy) order.insert(order.end(), sides.begin(), sides.end());
  } else {
    for (std::size_t side : sides) order.insert(order.end(), copies, side);
  }
  return order;
}

// Appends `plain` (the sheets before the watermark) and prints the first
// set of each run of `order` (start, length) from them.
void AppendPlainFirstSet(ProcessedJob& job, std::vector<Page> plain,
                         std::initializer_list<std::pair<std::size_t, std::size_t>> firstSets) {
  if (plain.empty()) return;
  const std::size_t start = job.sheets.pages.size();
  const std::size_t count = plain.size();
  for (Page& sheet : plain) job.sheets.pages.push_back(std::move(sheet));
  for (const auto& [at, length] : firstSets) {
    for (std::size_t i = at; i < at + length && i < job.order.size(); ++i) {
      if (job.order[i] < count) job.order[i] += start;
    }
  }
}

}  // namespace

bool NeedsProcessing(const JobTicket& ticket) {
  return ticket.pagesPerSheet > 1 || ticket.posterSide != 0 || ticket.stamp.printed || ticket.watermark.printed ||
         ticket.copies > 1 ||
         ticket.manualDuplex;
}

ProcessedJob ProcessJob(const Document& document, const JobTicket& ticket, const PageGeometry& geometry,
                        const SYSTEMTIME& time) {
  ProcessedJob job;
  job.sheets.title = document.title;
  job.sheets.warnings = document.warnings;
  if (ticket.posterSide != 0) {
    job.sheets.pages = Posters(document.pages, ticket.posterSide, geometry);
  } else if (ticket.pagesPerSheet > 1) {
    job.sheets.pages = PagesPerSheet(document.pages, ticket, geometry);
  } else {
    job.sheets.pages = document.pages;
  }
  // Collated copies may keep the first set free of the watermark: those
  // sheets are kept aside before it is drawn.
  const bool plainFirstSet = ticket.watermark.printed && ticket.watermark.fromSecondCopy && ticket.copies > 1 && ticket.collate;
  std::vector<Page> plain = plainFirstSet ? job.sheets.pages : std::vector<Page>();
  if (ticket.watermark.printed) {
    const std::vector<Item> watermark = WatermarkItems(ticket.watermark, geometry);
    for (std::size_t i = 0; i < job.sheets.pages.size(); ++i) {
      if (WatermarkOnSheet(ticket.watermark, i)) AddWatermark(ticket.watermark, watermark, job.sheets.pages[i]);
    }
  }
  if (ticket.stamp.printed) {
    const std::vector<Item> stamp = StampItems(ticket.stamp, StampText(ticket.stamp, time), geometry);
    for (Page& sheet : job.sheets.pages) sheet.items.insert(sheet.items.end(), stamp.begin(), stamp.end());
    for (Page& sheet : plain) sheet.items.insert(sheet.items.end(), stamp.begin(), stamp.end());
  }

  const std::size_t count = job.sheets.pages.size();
  if (!ticket.manualDuplex) {
    std::vector<std::size_t> sides(count);
    for (std::size_t i = 0; i < count; ++i) sides[i] = i;
    job.order = Copies(sides, ticket);
    AppendPlainFirstSet(job, std::move(plain), {{0, count}});
    return job;
  }
  // Odd sides on the fronts, even sides on the backs; an odd count leaves
  // the last sheet's back blank, so that every front meets its back.
  std::vector<std::size_t> fronts;
  std::vector<std::size_t> backs;
  for (std::size_t i = 0; i < count; ++i) (i % 2 == 0 ? fronts : backs).push_back(i);
  if (backs.size() < fronts.size()) {
    backs.push_back(count);
    job.sheets.pages.emplace_back();
  }
  job.order = Copies(fronts, ticket);
  job.fronts = job.order.size();
  const std::vector<std::size_t> backOrder = Copies(backs, ticket);
  job.order.insert(job.order.end(), backOrder.begin(), backOrder.end());
  AppendPlainFirstSet(job, std::move(plain), {{0, fronts.size()}, {job.fronts, backs.size()}});
  return job;
}
