// The print processor's part of a job on Linux: it takes the document's
// pages and the job's ticket and hands the driver the sheets to print, in
// order: several pages per sheet or one page as a poster, border lines, the
// date and time stamp, the copies the printer does not make itself, and the
// fronts and backs of manual duplex.
#pragma once

#include <cstddef>
#include <vector>

#include "host/display_list.h"
#include "host/processor/job_ticket.h"

struct ProcessedJob {
  Document sheets;                 // each sheet once
  std::vector<std::size_t> order;  // the sheets as they print, copies included
  // Manual duplex: the entries of `order` printed before the stack is turned
  // over (the fronts); the rest are the backs. 0 without manual duplex.
  std::size_t fronts = 0;
};

// Lays out `document`, whose pages fill `geometry`'s printable area, as the
// ticket asks, stamping each sheet with `time`. A ticket that asks for
// nothing hands the pages on as they are.
ProcessedJob ProcessJob(const Document& document, const JobTicket& ticket, const PageGeometry& geometry,
                        const SYSTEMTIME& time);

// Whether the ticket asks the processor for anything at all.
bool NeedsProcessing(const JobTicket& ticket);
