// The watermark the print processor puts on the sheets: the ticket's text
// as the outlines of its letters, turned about its centre and placed from
// the paper's centre, in grey, under or over the sheet's drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "host/display_list.h"
#include "host/processor/job_ticket.h"

// The items that draw the watermark on a sheet of `geometry` (printable
// area coordinates): the text's centre at the paper's centre moved by x and
// y hundredths of half the paper, the text `points` high at the device's
// resolution. None when the ticket prints no watermark. Throws HostError
// when the font cannot be read.
std::vector<Item> WatermarkItems(const WatermarkChoice& watermark, const PageGeometry& geometry);

// Whether sheet `index` (from 0) gets the watermark.
bool WatermarkOnSheet(const WatermarkChoice& watermark, std::size_t index);

// Puts `items` under or over the sheet's own drawing.
void AddWatermark(const WatermarkChoice& watermark, const std::vector<Item>& items, Page& sheet);
