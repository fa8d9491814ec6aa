// A job's settings record on arbitrary bytes, as the print processor reads
// it: the ticket's choices are read and a small document laid out by them
// (pages per sheet, poster, stamp, copies, manual duplex); every sheet the
// order names must exist.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/processor/job_ticket.h"
#include "host/processor/print_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SettingsRecord record{};
  std::memcpy(&record, data, std::min(size, sizeof record));
  const JobTicket ticket = ReadJobTicket(record);

  Document document;
  for (int i = 0; i < 3; ++i) {
    Page page;
    page.items.push_back({RectItem{0, 0, 50, 50, RGB_BLACK}, -1});
    document.pages.push_back(page);
  }
  PageGeometry geometry;
  geometry.dpiX = geometry.dpiY = 75;
  geometry.printableWidth = 600;
  geometry.printableHeight = 800;
  const SYSTEMTIME time{2027, 1, 6, 2, 17, 30, 5, 0};
  try {
    const ProcessedJob job = ProcessJob(document, ticket, geometry, time);
    for (std::size_t sheet : job.order) {
      if (sheet >= job.sheets.pages.size()) std::abort();
    }
    if (job.fronts > job.order.size()) std::abort();
  } catch (const std::exception&) {
    // A stamp font the machine lacks is reported, not a crash.
  }
  return 0;
}
