// Reads back the family's own raster methods from a printer stream, for the
// tests: methods 1028 and 1030 (row records; 1030 blocks cut at 128-row
// strips), method 1027 blocks at 1200 dpi, and the host-based personality's
// "@G" records with the "@R" and "@F" records around them. The decoder keeps
// the printer's seed row the way the printer does, so a stream that relies
// on a seed the printer no longer holds decodes to the wrong rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One page as the printer builds it: rows from the top of the page, each the
// bytes of the printer line from its left edge (a set bit black). Rows and
// bytes never written are white (0).
struct DecodedPage {
  std::vector<std::vector<std::uint8_t>> rows;

  // Byte `column` of row `row`, 0 where nothing was written.
  std::uint8_t Byte(std::size_t row, std::size_t column) const;
  // `width` bytes of a row from `column` on.
  std::vector<std::uint8_t> Bytes(std::size_t row, std::size_t column, std::size_t width) const;
  // Row numbers holding any set bit.
  std::vector<std::size_t> PrintedRows() const;
};

// A block of rows as the stream carried it.
struct DecodedBlock {
  int method;              // 1027, 1028 (one escape sequence of records) or 1030
  std::size_t firstRow;    // the page row of its first row
  std::size_t rows;        // rows it holds
  std::size_t x = 0;       // method 1027: the window's left edge in dots
  std::size_t words = 0;   // method 1027: words per row
};

struct DecodedStream {
  std::vector<DecodedPage> pages;  // the last one is the page in progress
  std::vector<DecodedBlock> blocks;
  std::string error;  // empty when the stream decoded cleanly
};

// A PCL stream with methods 1027, 1028 and 1030. Escape sequences the
// family's transfers do not write (other than positioning and raster start
// and end) are skipped; raster data of any other method is an error. A form
// feed ends a page.
DecodedStream DecodeFamilyPcl(std::string_view stream);

// A stream of host-based records: "@G" raster, "@R" (which starts the page's
// rows again, after a warm-up) and "@F" (end of page); anything else is an
// error.
DecodedStream DecodeHostBased(std::string_view stream);
