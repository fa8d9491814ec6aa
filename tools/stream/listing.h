// The readable listing of a decoded job: every command with its values and
// data length (raster rows summarised per run), then a summary per page, the
// soft fonts and the diagnostics; as text or as one JSON document.
#pragma once

#include <string>

#include "stream/decoder.h"

// "0", "1", "2", "3", "5", "9", "1027", "1028", "1030", or "@G" for host-based records.
std::string MethodName(int method);

std::string FormatListing(const StreamJob& job);
std::string ListingJson(const StreamJob& job);
