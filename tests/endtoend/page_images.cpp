#include "endtoend/page_images.h"

#include <mupdf/fitz.h>
#include <png.h>

#include <algorithm>

#include "host/import_pdf.h"
#include "support/family_decoder.h"
#include "support/pcl_decoder.h"

GreyPage RenderPdfPage(const std::filesystem::path& pdf, int number, const PageGeometry& geometry) {
  GreyPage page;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr) return page;
  fz_document* doc = nullptr;
  fz_page* pdfPage = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_var(doc);
  fz_var(pdfPage);
  fz_var(pixmap);
  const std::string path = pdf.string();
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    doc = fz_open_document(ctx, path.c_str());
    pdfPage = fz_load_page(ctx, doc, number - 1);
    const fz_rect box = fz_bound_page(ctx, pdfPage);
    const Affine m = PdfPagePlacement(box.x1 - box.x0, box.y1 - box.y0, geometry);
    const fz_matrix ctm = fz_concat(fz_translate(-box.x0, -box.y0),
                                    fz_make_matrix(float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f)));
    const fz_irect area = {0, 0, geometry.printableWidth, geometry.printableHeight};
    pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_gray(ctx), area, nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pixmap, 255);
    fz_device* dev = fz_new_draw_device(ctx, fz_identity, pixmap);
    fz_try(ctx) {
      fz_run_page(ctx, pdfPage, dev, ctm, nullptr);
      fz_close_device(ctx, dev);
    }
    fz_always(ctx) { fz_drop_device(ctx, dev); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pixmap);
    pixmap = nullptr;
  }
  if (pixmap != nullptr) {
    page.width = pixmap->w;
    page.height = pixmap->h;
    page.pixels.resize(static_cast<size_t>(page.width * page.height));
    for (int y = 0; y < pixmap->h; ++y) {
      std::copy_n(pixmap->samples + y * pixmap->stride, pixmap->w, page.pixels.begin() + y * page.width);
    }
    fz_drop_pixmap(ctx, pixmap);
  }
  fz_drop_page(ctx, pdfPage);
  fz_drop_document(ctx, doc);
  fz_drop_context(ctx);
  return page;
}

namespace {

GreyPage FromRows(const DecodedPage& decoded, std::int64_t width, std::int64_t height) {
  GreyPage page{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height), 255)};
  for (std::int64_t y = 0; y < height && y < static_cast<std::int64_t>(decoded.rows.size()); ++y) {
    const std::vector<std::uint8_t>& row = decoded.rows[static_cast<size_t>(y)];
    for (std::int64_t x = 0; x < width && x / 8 < static_cast<std::int64_t>(row.size()); ++x) {
      if (row[static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) page.pixels[static_cast<size_t>(y * width + x)] = 0;
    }
  }
  return page;
}

}  // namespace

GreyPage DecodeFirstPage(const std::string& stream, std::int64_t width, std::int64_t height, bool verticalBands,
                         std::string& error) {
  if (stream.find("@PJL ENTER LANGUAGE = HBP") != std::string::npos) {
    const DecodedStream decoded = DecodeHostBased(stream.substr(stream.find("@PJL ENTER LANGUAGE = HBP")));
    error = decoded.error;
    return decoded.pages.empty() ? GreyPage{} : FromRows(decoded.pages[0], width, height);
  }
  for (const char* method : {"1027m", "1028m", "1030m"}) {
    if (stream.find(method) == std::string::npos) continue;
    const DecodedStream decoded = DecodeFamilyPcl(stream);
    error = decoded.error;
    return decoded.pages.empty() ? GreyPage{} : FromRows(decoded.pages[0], width, height);
  }
  PclRasterOptions options;
  options.rowsAdvanceLeft = verticalBands;
  const PclDecoded decoded = DecodePcl(stream, options);
  error = decoded.error;
  const PclPage raster = RenderRaster(decoded, options, width, height);
  GreyPage page{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height), 255)};
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      if (raster.Black(x, y)) page.pixels[static_cast<size_t>(y * width + x)] = 0;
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
  png_image_write_to_file(&image, file.string().c_str(), 0, page.pixels.data(), static_cast<png_int_32>(page.width),
                          nullptr);
}
