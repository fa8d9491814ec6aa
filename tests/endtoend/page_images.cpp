/*
 * Turns PDFs and printer streams into grey images of the printable area, a byte a pixel with 0
 * black and 255 white, so that a printed page can be laid over its reference. MuPDF draws the
 * reference side; the printed side comes from decoding the stream or from running gpcl6 on it. The
 * routes differ mainly in where the printable area starts in their raster and which way it is
 * turned. A page that cannot be had comes back as an empty GreyPage, but a decoded page may also
 * come back beside a non-empty `error`.
 */
#include "endtoend/page_images.h"

#include <mupdf/fitz.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

#include "host/import_pdf.h"
#include "stream/decoder.h"
#include "stream/sheet.h"

namespace {

// The printable area with `page` drawn by MuPDF through `map`, white elsewhere.
bool DrawPdfPage(fz_context* ctx, fz_document* doc, const PlacedPdfPage& page, const PageGeometry& geometry,
                 GreyPage& sheet) {
  // MuPDF raises errors by longjmp, so locals changed inside fz_try and read after it need fz_var;
  // without it the drops at the end could see stale pointers.
  fz_page* pdfPage = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_var(pdfPage);
  fz_var(pixmap);
  bool drawn = true;
  fz_var(drawn);
  fz_try(ctx) {
    // `page.number` counts from 1, MuPDF from 0.
    pdfPage = fz_load_page(ctx, doc, page.number - 1);
    const fz_rect box = fz_bound_page(ctx, pdfPage);
    const Affine m = PdfPagePlacement(box.x1 - box.x0, box.y1 - box.y0, geometry);
    const Affine& s = page.map;
    // fz_concat applies its left matrix first: the page box moves to the origin, is placed on the
    // printable area, and last goes through the page's own map.
    const fz_matrix ctm =
        fz_concat(fz_concat(fz_translate(-box.x0, -box.y0),
                            fz_make_matrix(float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f))),
                  fz_make_matrix(float(s.a), float(s.b), float(s.c), float(s.d), float(s.e), float(s.f)));
    const fz_irect area = {0, 0, geometry.printableWidth, geometry.printableHeight};
    pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_gray(ctx), area, nullptr, 0);
    // A new pixmap's samples are not initialised and the page draws only its marks, so the paper
    // has to be made white first.
    fz_clear_pixmap_with_value(ctx, pixmap, 255);
    fz_device* dev = fz_new_draw_device(ctx, fz_identity, pixmap);
    // The inner try drops the device even when drawing fails, then rethrows so that the outer
    // catch clears `drawn`. Closing comes before dropping, so that pending drawing is flushed.
    fz_try(ctx) {
      fz_run_page(ctx, pdfPage, dev, ctm, nullptr);
      fz_close_device(ctx, dev);
    }
    fz_always(ctx) { fz_drop_device(ctx, dev); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }
  fz_catch(ctx) { drawn = false; }
  if (drawn) {
    // ceil(edge - 0.5) is the first pixel whose centre lies at or past the edge: 10.3 gives 10,
    // 10.6 gives 11. With the same rule at both ends, a pixel on an edge shared by two cells goes
    // to just one of them.
    const auto left = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(page.cell.left - 0.5)));
    const auto top = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(page.cell.top - 0.5)));
    const auto right = std::min<std::int64_t>(sheet.width, static_cast<std::int64_t>(std::ceil(page.cell.right - 0.5)));
    const auto bottom =
        std::min<std::int64_t>(sheet.height, static_cast<std::int64_t>(std::ceil(page.cell.bottom - 0.5)));
    // Pixmap and sheet both cover the printable area, so a pixel has the same coordinates in both;
    // only the row strides may differ.
    for (std::int64_t y = top; y < bottom; ++y) {
      std::copy_n(pixmap->samples + y * pixmap->stride + left, right - left,
                  sheet.pixels.begin() + y * sheet.width + left);
    }
  }
  // MuPDF's drop functions accept null, so this also serves when the page failed to load.
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_page(ctx, pdfPage);
  return drawn;
}

}  // namespace

// Draws the pages in order onto one white sheet, each confined to its cell. A single failure
// discards the whole sheet, so a caller does not get a partly drawn reference.
GreyPage RenderPdfSheet(const std::filesystem::path& pdf, const std::vector<PlacedPdfPage>& pages,
                        const PageGeometry& geometry) {
  GreyPage sheet{geometry.printableWidth, geometry.printableHeight,
                 std::vector<std::uint8_t>(static_cast<size_t>(geometry.printableWidth) * geometry.printableHeight, 255)};
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr) return {};
  fz_document* doc = nullptr;
  fz_var(doc);
  const std::string path = pdf.string();
  bool drawn = true;
  fz_var(drawn);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    doc = fz_open_document(ctx, path.c_str());
  }
  fz_catch(ctx) { drawn = false; }
  // The && skips the remaining pages after a failure, and keeps a null `doc` from being drawn when
  // opening failed.
  for (const PlacedPdfPage& page : pages) drawn = drawn && DrawPdfPage(ctx, doc, page, geometry, sheet);
  fz_drop_document(ctx, doc);
  fz_drop_context(ctx);
  return drawn ? sheet : GreyPage{};
}

// The identity map and a cell as large as the printable area make this the plain case of one page
// to a sheet; `number` counts from 1.
GreyPage RenderPdfPage(const std::filesystem::path& pdf, int number, const PageGeometry& geometry) {
  const RectD whole{0, 0, double(geometry.printableWidth), double(geometry.printableHeight)};
  return RenderPdfSheet(pdf, {{number, Affine{}, whole}}, geometry);
}

namespace {

// Where the printable area starts in a decoded page, in the page's rows
// (printer rows) and along them (bits of a row). The printer's rows run
// down a portrait page; a landscape page is sent as its columns from the
// right, each row going down the page.
struct Placement {
  std::int64_t firstRow;
  std::int64_t firstBit;
};

GreyPage FromRows(const PrinterLines& decoded, const PageGeometry& geometry, bool verticalBands, Placement at) {
  const std::int64_t width = geometry.printableWidth;
  const std::int64_t height = geometry.printableHeight;
  GreyPage page{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height), 255)};
  auto black = [&](std::int64_t row, std::int64_t bit) {
    // A placement may be negative and rows may be missing or short; whatever falls outside the
    // decoded data counts as white.
    if (row < 0 || bit < 0 || row >= static_cast<std::int64_t>(decoded.rows.size())) return false;
    const std::vector<std::uint8_t>& bytes = decoded.rows[static_cast<size_t>(row)];
    // The top bit of a byte is its leftmost dot: bit 10 is mask 0x20 of byte 1.
    return bit / 8 < static_cast<std::int64_t>(bytes.size()) && (bytes[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8)));
  };
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      // With vertical bands and a width of 100, x = 99 reads row firstRow and x = 0 reads firstRow
      // + 99.
      const bool set = verticalBands ? black(at.firstRow + width - 1 - x, at.firstBit + y)
                                     : black(at.firstRow + y, at.firstBit + x);
      if (set) page.pixels[static_cast<size_t>(y * width + x)] = 0;
    }
  }
  return page;
}

// The margins of the printable area on the sheet as it goes through the
// printer: above the first printer row and left of the printer line.
Placement SheetMargins(const PageGeometry& g, bool verticalBands) {
  if (!verticalBands) return {g.printableTop, g.printableLeft};
  // The rows start from the page's right edge, so the margin above them is the paper right of the
  // printable area: 6600 wide, less 100 on the left and 6400 printable, leaves 100.
  return {g.paperWidth - g.printableLeft - g.printableWidth, g.printableTop};
}

// The host-based raster of a stream: what follows the job header's commands
// up to the job trailer ("@T" n "@X", or "@X").
std::string_view HostRaster(std::string_view stream, std::string& error) {
  constexpr std::string_view ENTER = "@PJL ENTER LANGUAGE = HBP\n";
  std::size_t at = stream.find(ENTER);
  if (at == std::string_view::npos) {
    error = "no host-based personality";
    return {};
  }
  at += ENTER.size();
  // The commands carry no common length field, so each one's operand size has to be known to step
  // over it; an unknown letter ends the search with an error. The header is over at @G, @R or
  // anything not starting with '@'.
  while (at + 2 <= stream.size() && stream[at] == '@' && stream[at + 1] != 'G' && stream[at + 1] != 'R') {
    const char command = stream[at + 1];
    at += 2;
    if (command == 'U') {
      at += 1;
      // Three strings, each behind a length byte. The cast keeps lengths above 127 from turning
      // negative where char is signed.
      for (int text = 0; text < 3 && at < stream.size(); ++text) at += 1 + static_cast<std::uint8_t>(stream[at]);
    } else if (command == 'J') {
      at += 2;
    } else if (command == 'L' || command == 'E' || command == 'O' || command == 'M' || command == 'S') {
      at += 1;
    } else {
      error = std::string("unknown host-based header command @") + command;
      return {};
    }
  }
  std::size_t end = stream.size();
  // The trailer comes off from the back, "@X" before "@T" and its one byte: 1000 bytes ending in
  // both leave end at 995.
  if (stream.ends_with("@X")) end -= 2;
  if (end >= 3 && stream.substr(end - 3, 2) == "@T") end -= 3;
  if (at > end) {
    error = "host-based header runs past the stream";
    return {};
  }
  // The view points into the caller's stream, which has to outlive it.
  return stream.substr(at, end - at);
}

// PCL logical-page rows drawn on the printable area.
GreyPage GreyOfRows(const std::vector<RasterRow>& rows, const PageGeometry& geometry) {
  const std::int64_t width = geometry.printableWidth;
  const std::int64_t height = geometry.printableHeight;
  const Sheet raster = RenderRows(rows, width, height);
  GreyPage page{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height), 255)};
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      if (raster.Black(x, y)) page.pixels[static_cast<size_t>(y * width + x)] = 0;
    }
  }
  return page;
}

// Decoding errors do not suppress the page: the caller gets both, and an empty page only if none
// was decoded.
GreyPage FirstPageOf(const StreamJob& decoded, const PageGeometry& geometry, bool verticalBands,
                     Placement at, std::string& error) {
  error = decoded.Errors();
  return decoded.pages.empty() ? GreyPage{} : FromRows(LinesOf(decoded.pages[0]), geometry, verticalBands, at);
}

}  // namespace

// The host-based marker is tested first, then method 1027; anything else is drawn as PCL rows.
// `error` has to come in empty, since HostRaster writes it only on failure and the check after it
// looks at nothing else.
GreyPage DecodeFirstPage(const std::string& stream, const PageGeometry& geometry, bool verticalBands,
                         std::string& error) {
  const std::int64_t dpi = geometry.dpiX;
  const Placement margins = SheetMargins(geometry, verticalBands);
  if (stream.find("@PJL ENTER LANGUAGE = HBP") != std::string::npos) {
    const std::string_view raster = HostRaster(stream, error);
    if (!error.empty()) return {};
    // The rows are centred on an 8.5-inch line; the printer itself leaves a
    // sixth of an inch (100 rows from 600 dpi on) above them.
    const std::int64_t across = verticalBands ? (geometry.printableHeight + 7) / 8 * 8 : geometry.printableWidth;
    const std::int64_t printerTop = dpi >= 600 ? 100 : dpi / 6;
    // At 600 dpi the line is 5100 dots, so a portrait area 4800 wide starts at bit 150. For
    // vertical bands the height is first rounded up to whole bytes, 4901 to 4904.
    const Placement at{std::max<std::int64_t>(0, margins.firstRow - printerTop),
                       std::max<std::int64_t>(0, (dpi * 85 / 10 - across) / 2)};
    StreamOptions records;
    // HostRaster has cut off the PJL line that names the language, so the decoder must be told
    // which mode to start in.
    records.start = StreamMode::HOST_BASED;
    return FirstPageOf(DecodeStream(raster, records), geometry, verticalBands, at, error);
  }
  if (stream.find("1027m") != std::string::npos) {
    // Method 1027 places its blocks on the page, which the printer starts
    // 200 rows down and 160 dots in at 1200 dpi.
    const Placement at{margins.firstRow - 200 * dpi / 1200, margins.firstBit - 160 * dpi / 1200};
    // At 600 dpi the shifts are 100 rows and 80 dots. Smaller margins make the placement negative,
    // which FromRows reads as white.
    return FirstPageOf(DecodeStream(stream), geometry, verticalBands, at, error);
  }
  StreamOptions options;
  // No Placement is used on this route: the decoder is told which way rows advance, and GreyOfRows
  // draws the result without adding margins.
  options.rowsAdvanceLeft = verticalBands;
  const StreamJob decoded = DecodeStream(stream, options);
  error = decoded.Errors();
  return GreyOfRows(decoded.AllRows(), geometry);
}

GreyPage DecodePclPage(const std::string& stream, const PageGeometry& geometry, std::size_t index, std::string& error) {
  const StreamJob decoded = DecodeStream(stream);
  error = decoded.Errors();
  if (index >= decoded.pages.size()) {
    // Appended, so that decoder errors which may explain the absent page are kept.
    error += "no page " + std::to_string(index + 1) + " in the stream";
    return {};
  }
  return GreyOfRows(decoded.pages[index].rows, geometry);
}

GreyPage RenderWithPclInterpreter(const std::filesystem::path& stream, const PageGeometry& geometry, std::string& error) {
  const std::filesystem::path pgm = stream.string() + ".pgm";
  const std::string command = "gpcl6 -q -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r" + std::to_string(geometry.dpiX) +
                              " -dFirstPage=1 -dLastPage=1 -sOutputFile='" + pgm.string() + "' '" + stream.string() + "'";
  if (std::system(command.c_str()) != 0) {
    error = "failed: " + command;
    return {};
  }
  // A binary PGM of the whole sheet: "P5 width height 255" and a byte a pixel.
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  std::int64_t width = 0, height = 0, top = 0;
  in >> magic >> width >> height >> top;
  // Exactly one whitespace byte separates the header from the pixels; left unread, it would shift
  // the image by a pixel.
  in.get();
  if (magic != "P5" || width <= 0 || height <= 0) {
    error = "gpcl6 wrote no binary PGM";
    return {};
  }
  std::vector<std::uint8_t> sheet(static_cast<size_t>(width * height));
  in.read(reinterpret_cast<char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
  GreyPage printed{geometry.printableWidth, geometry.printableHeight,
                   std::vector<std::uint8_t>(static_cast<size_t>(geometry.printableWidth) * geometry.printableHeight, 255)};
  for (std::int64_t y = 0; y < printed.height; ++y) {
    for (std::int64_t x = 0; x < printed.width; ++x) {
      const std::int64_t sx = x + geometry.printableLeft, sy = y + geometry.printableTop;
      // PGM has the same polarity as GreyPage, so bytes are copied as they are; parts of the
      // printable area beyond the sheet stay white.
      if (sx < width && sy < height) printed.pixels[static_cast<size_t>(y * printed.width + x)] = sheet[static_cast<size_t>(sy * width + sx)];
    }
  }
  return printed;
}

GreyPage DrawFirstSheet(const std::string& stream, const PageGeometry& geometry, std::string& error) {
  return DrawSheet(stream, geometry, 0, error);
}

// `index` counts from 0. The sheet is taken from the decoder's callback, so pages and rows need
// not be kept, and decoding is limited to the sheets up to the wanted one.
GreyPage DrawSheet(const std::string& stream, const PageGeometry& geometry, std::size_t index, std::string& error) {
  std::optional<Sheet> first;
  StreamOptions options;
  options.keepPages = false;
  options.keepRows = false;
  options.maxSheets = index + 1;
  std::size_t seen = 0;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) {
    // Copied, because the reference belongs to the decoder's call.
    if (seen++ == index) first = sheet;
  };
  const StreamJob decoded = DecodeStream(stream, options);
  error = decoded.Errors();
  if (!first) {
    if (error.empty()) error = "no sheet";
    return {};
  }
  const std::int64_t width = geometry.printableWidth;
  const std::int64_t height = geometry.printableHeight;
  // A landscape page lies on the sheet turned, its top along the sheet's left edge.
  const bool turned = geometry.paperWidth > geometry.paperHeight && first->width < first->height;
  GreyPage page{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height), 255)};
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      const std::int64_t px = x + geometry.printableLeft, py = y + geometry.printableTop;
      // On a turned sheet 5100 by 6600, page dot (0, 0) is read at (0, 6599) and page dot (6599,
      // 0) at (0, 0), so the page's top row runs up the left edge.
      if (turned ? first->Black(py, first->height - 1 - px) : first->Black(px, py)) {
        page.pixels[static_cast<size_t>(y * width + x)] = 0;
      }
    }
  }
  return page;
}

void WritePng(const GreyPage& page, const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(page.width);
  image.height = static_cast<png_uint_32>(page.height);
  image.format = PNG_FORMAT_GRAY;
  // The stride equals the width because grey rows are packed, one byte a pixel without padding.
  png_image_write_to_file(&image, file.string().c_str(), 0, page.pixels.data(), static_cast<png_int_32>(page.width),
                          nullptr);
}

// Returns the folder, so that a test can say where the images are; a later call with the same
// `name` replaces them.
std::string KeepPages(const GreyPage& printed, const GreyPage& reference, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pxdrv-endtoend";
  std::filesystem::create_directories(folder);
  WritePng(printed, folder / (name + "-printed.png"));
  WritePng(reference, folder / (name + "-reference.png"));
  return folder.string();
}
