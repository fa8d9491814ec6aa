// Reads a whole print job as the printer would: PJL, PCL page setup, the
// cursor, raster graphics in PCL 5's methods (0, 1, 2, 3, 5, 9) and the
// family's own (1027, 1028, 1030 and the host-based "@G" records), each with
// the printer's seed row, HP-GL/2 runs, soft font downloads and text, and page
// ends; PCL XL jobs are passed over. The result is the pages with their raster
// rows and summaries, the listing of every command and the diagnostics of what
// could not be read (past the first few of a kind on a page, counted on one
// line); reading never stops early, and every allocation is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stream/diagnostic.h"
#include "stream/sheet.h"
#include "stream/soft_font.h"
#include "stream/tokenizer.h"

// Where a row's x and y are counted from.
enum class RowGrid {
  LOGICAL,       // PCL methods 0 to 9: the PCL logical page, in raster dots
  PRINTER_LINE,  // methods 1027, 1028, 1030 and "@G": the printer's line from its first row
};

// A raster row as the printer holds it after decompression, set bits black.
struct RasterRow {
  std::int64_t x = 0;  // the first dot (for a row advancing left: the dot column it covers)
  std::int64_t y = 0;  // the dot row (for a row advancing left: its first dot)
  int method = 0;      // 0, 1, 2, 3, 5, 9, 1027, 1028, 1030, or 'G' for a host-based record
  RowGrid grid = RowGrid::LOGICAL;
  bool advancesLeft = false;  // runs along +y, the next row one dot to the left (landscape)
  std::vector<std::uint8_t> bytes;
};

// A block of rows as the stream carried it (methods 1027, 1028, 1030).
struct RasterBlock {
  int method = 0;          // 1027, 1028 (one escape sequence of records) or 1030
  std::size_t firstRow = 0;  // the page row of its first row
  std::size_t rows = 0;      // rows it holds
  std::size_t x = 0;         // method 1027: the window's left edge in dots
  std::size_t words = 0;     // method 1027: words per row
  std::size_t page = 0;      // the page it belongs to, from 1
};

// A soft-font character downloaded, and a run of codes printed with a soft
// font (its codes in order; consecutive codes of one font make one run).
struct SoftFontUse {
  std::uint32_t font = 0;
  std::vector<std::uint32_t> codes;
};
// At most this many codes of soft-font text are kept per page.
inline constexpr std::size_t MAX_PAGE_SOFT_CODES = 1u << 20;

struct PageSummary {
  std::size_t number = 0;   // 1 for the first page of the stream
  std::size_t offset = 0;   // where its first command is
  std::string personality;  // "PCL" or "HBP"
  int resolution = 0;       // raster dots per inch
  int orientation = 0;      // PCL Esc&l#O
  int paperCode = -1;       // Esc&l#A, or the host-based "@J" paper number; -1 when none was sent
  std::vector<int> methods;  // raster methods used, in the order first used
  std::size_t rows = 0;      // raster rows transferred, blank records included
  std::size_t rasterBytes = 0;        // raster data bytes as sent
  std::vector<std::uint32_t> fonts;   // soft fonts downloaded on the page
  std::size_t characters = 0;         // soft font characters downloaded on the page
  std::vector<SoftFontUse> downloads;  // the characters downloaded, per font in order of arrival
  std::vector<SoftFontUse> softText;   // the codes printed with soft fonts
  std::size_t softCodes = 0;           // codes in softText
  std::size_t textBytes = 0;          // printable bytes outside escape sequences
  std::size_t hpglInstructions = 0;
  std::size_t hpglLabels = 0;  // LB instructions, listed but not drawn
  std::size_t rectangles = 0;  // Esc*c#P fills of a size above zero
  bool ended = false;  // ended by a form feed, "@F" or a reset; false for an unfinished last page
};

struct StreamPage {
  PageSummary summary;
  std::vector<RasterRow> rows;
};

// One line of the listing: a command or a summarised run of raster rows.
struct ListingEntry {
  std::string kind;      // "UEL", "PJL", "PCL", "PCLXL", "TEXT", "HBP", "HPGL", "RASTER", "FONT", "CHAR", "MACRO", "PAGE"
  std::size_t offset = 0;
  std::size_t page = 0;  // the page it belongs to, from 1
  std::string name;      // command key ("*pY", "@L", "PA" ...) or PJL text
  std::string value;     // the value(s) as written, or what the line says
  std::size_t dataSize = 0;
  std::size_t rows = 0;  // RASTER: rows in the run
  std::vector<int> methods;  // RASTER: methods in the run
};

// A PCL macro the printer holds (Esc&f#Y selects its number, Esc&f0X ...
// Esc&f1X defines it): the bytes of its definition, and whether it outlasts
// the job (Esc&f10X) or goes with the next reset (temporary, Esc&f9X).
struct StoredMacro {
  std::vector<std::uint8_t> bytes;
  bool permanent = false;
};
using MacroStore = std::map<std::uint32_t, StoredMacro>;

struct StreamOptions {
  // PCL units one raster row advances the cursor; by default Esc&u#D / Esc*t#R.
  std::optional<std::int64_t> unitsPerRow;
  // Whether rows advance left (landscape raster); by default from Esc&l#O.
  std::optional<bool> rowsAdvanceLeft;
  // The language the stream starts in (a host-based stream cut from its job
  // header starts in StreamMode::HOST_BASED).
  StreamMode start = StreamMode::PCL;
  std::size_t maxRowBytes = 1 << 16;             // a longer row is a broken stream
  std::size_t maxPageRasterBytes = 64u << 20;    // decoded raster kept per page
  std::size_t maxListing = 500000;               // listing entries and commands kept
  bool keepPages = true;                         // keep finished pages in the result
  bool keepRows = true;                          // keep the pages' rows (the summaries are always kept)
  // Draw each page on a sheet (raster, HP-GL/2, soft font characters) and
  // hand it over at the page end (an unfinished last page too); the sheet is
  // valid during the call only.
  std::function<void(const StreamPage&, const Sheet&)> onSheet;
  std::size_t maxSheets = SIZE_MAX;  // pages drawn; later pages are read but not drawn
  // The macros the printer holds when the stream starts: the permanent ones
  // an earlier job left (StreamJob::macros).
  MacroStore macros;
  std::size_t maxMacroBytes = 256u << 20;  // bytes of macros run in all; later calls are reported, not run
  std::size_t maxStoredMacroBytes = 64u << 20;  // bytes of macros held at once
  std::size_t firstPage = 1;  // the number of the stream's first page (a later job of a series)
};

struct StreamJob {
  std::vector<StreamPage> pages;
  std::vector<ListingEntry> listing;
  std::vector<PclCommand> commands;  // every PCL command part, in order
  std::vector<RasterBlock> blocks;   // every block of the family's methods, in order
  std::vector<std::string> pjl;      // PJL lines
  StreamDiagnostics diagnostics;
  std::size_t formFeeds = 0;
  std::size_t textBytes = 0;  // bytes outside escape sequences, form feeds excluded
  std::int64_t cursorX = 0;   // the PCL cursor at the end, in PCL units
  std::int64_t cursorY = 0;
  bool listingCut = false;    // more entries than maxListing
  SoftFontStore fonts;        // the soft fonts held at the end
  std::vector<std::uint32_t> fontIds;  // ids of the fonts downloaded, in order of first download
  MacroStore macros;          // the permanent macros held at the end, for a later job
  std::size_t pagesRead = 0;  // pages the stream printed, kept or not

  // The PCL commands with a key, in order.
  std::vector<PclCommand> Find(const std::string& key) const;
  // Every row of every page, in order.
  std::vector<RasterRow> AllRows() const;
  // The diagnostics, one line each; empty when the stream decoded cleanly.
  std::string Errors() const;
};

StreamJob DecodeStream(std::span<const std::uint8_t> stream, const StreamOptions& options = {});
StreamJob DecodeStream(std::string_view stream, const StreamOptions& options = {});

// The page's rows drawn on a sheet of `width` × `height` dots in the rows'
// own grid (no sheet placement): logical rows at their x and y, printer-line
// rows from the line's first dot. Dots off the sheet count in `clipped`.
Sheet RenderRows(const std::vector<RasterRow>& rows, std::int64_t width, std::int64_t height);

// The printer lines of a page as bytes from the line's left edge (one vector
// per row from the first row, white where nothing was written).
struct PrinterLines {
  std::vector<std::vector<std::uint8_t>> rows;
  // Byte `column` of row `row`, 0 where nothing was written.
  std::uint8_t Byte(std::size_t row, std::size_t column) const;
  // `width` bytes of a row from `column` on.
  std::vector<std::uint8_t> Bytes(std::size_t row, std::size_t column, std::size_t width) const;
  // Row numbers holding any set bit.
  std::vector<std::size_t> PrintedRows() const;
};
PrinterLines LinesOf(const StreamPage& page);
