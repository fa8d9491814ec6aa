// A reader of the PCL stream the driver writes, for the tests: it splits the
// stream into escape sequences and text, follows the cursor through absolute
// and relative moves, and plays raster graphics (start and end raster,
// methods 0, 2 and 9 with the seed row) into rows placed on the page. A
// stream it cannot read gives an error with its offset, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One escape sequence, or one part of a combined one: Esc*p10x20Y gives the
// parts ('*', 'p', 'X', 10) and ('*', 'p', 'Y', 20).
struct PclCommand {
  char parameter = 0;  // the character after Esc ('*', '&', '%' ...)
  char group = 0;      // the group character ('p', 'b' ...); 0 for none
  char letter = 0;     // the terminating letter, upper case
  bool hasValue = false;
  bool signedValue = false;  // written with '+' or '-': a relative value
  std::int64_t value = 0;    // the integer part
  std::size_t offset = 0;    // where the sequence starts in the stream
  std::size_t dataSize = 0;  // bytes of data following the command
  // "*pX" and the like: parameter, group and letter.
  std::string Key() const;
};

// How the printer places raster rows.
struct PclRasterOptions {
  std::int64_t unitsPerRow = 1;  // PCL units one raster row advances the cursor
  bool rowsAdvanceLeft = false;  // rows advance towards -X and run along +Y (vertical bands)
  std::size_t maxRowBytes = 1 << 16;
};

// A raster row as the printer holds it after decompression.
struct PclRasterRow {
  std::int64_t x = 0;  // where it starts, in PCL units: the cursor along the
  std::int64_t y = 0;  // axis rows advance on, the raster margin on the other
  int method = 0;
  std::vector<std::uint8_t> bytes;  // the row, set bits black
};

struct PclDecoded {
  std::vector<PclCommand> commands;
  std::vector<PclRasterRow> rows;
  std::size_t formFeeds = 0;
  std::size_t textBytes = 0;  // bytes outside escape sequences, form feeds excluded
  std::int64_t cursorX = 0;   // the cursor at the end
  std::int64_t cursorY = 0;
  std::string error;  // empty when the whole stream was read
  std::size_t errorOffset = 0;

  // The commands with a key, in order.
  std::vector<PclCommand> Find(const std::string& key) const;
};

PclDecoded DecodePcl(std::span<const std::uint8_t> stream, const PclRasterOptions& options = {});
PclDecoded DecodePcl(const std::string& stream, const PclRasterOptions& options = {});

// The page the raster rows make, one bit per dot (dots are unitsPerRow PCL
// units), set bits black. A row advancing down the page covers the dot row
// at its cursor; a row advancing left covers the dot column just left of its
// cursor. Black dots that fall off the page are counted in `clipped`.
struct PclPage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes
  std::size_t clipped = 0;
  bool Black(std::int64_t x, std::int64_t y) const;
};
PclPage RenderRaster(const PclDecoded& decoded, const PclRasterOptions& options, std::int64_t width,
                     std::int64_t height);
