// The stream reader on any bytes: the whole job decoded, listed as text and
// JSON, and drawn on sheets. It must end, stay within its caps and never
// read out of bounds, whatever the input.
#include <cstdint>
#include <cstdlib>

#include "stream/decoder.h"
#include "stream/listing.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StreamOptions options;
  options.maxRowBytes = 4096;
  options.maxPageRasterBytes = 1 << 22;
  options.maxListing = 4096;
  options.maxSheets = 2;  // every page is read; drawing two shows the drawing paths
  std::size_t sheets = 0;
  options.onSheet = [&](const StreamPage& page, const Sheet& sheet) {
    ++sheets;
    Require(sheet.bits.size() == sheet.Stride() * static_cast<std::size_t>(sheet.height));
    Require(page.summary.number == sheets);
  };
  const StreamJob job = DecodeStream(std::span(data, size), options);
  Require(job.listing.size() <= options.maxListing);
  for (const StreamDiagnostic& diagnostic : job.diagnostics) Require(diagnostic.offset <= size);
  for (const StreamPage& page : job.pages) {
    for (const RasterRow& row : page.rows) Require(row.bytes.size() <= options.maxRowBytes);
  }
  Require(!FormatListing(job).empty());
  Require(!ListingJson(job).empty());
  return 0;
}
