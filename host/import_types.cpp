/*
 * Guards the importers' input: it bounds the memory decoded images may take, reads page ranges and
 * tells an input's kind by its first bytes. Every refusal is an ImportError. Parse turns text into
 * ranges that Includes then tests page by page, with 0 as their shared sign for an open end. Image
 * limits are tested for one image by CheckImageSize and summed over a page by PageImageBudget.
 */
#include "host/import_types.h"

#include <charconv>
#include <string>

namespace {

// A page number at the start of `text`, which it consumes; 0 when there is none.
std::size_t TakeNumber(std::string_view& text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A literal 0 and a number too large for size_t also count as none, which leaves 0 free to mean
  // an open end in Range::last.
  if (error != std::errc() || value == 0) return 0;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

std::string Megabytes(std::int64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

void CheckImageSize(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel) {
  const std::string image = "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) throw ImportError(image + ": empty");
  // Sides below 2^31, as every importer's are, keep the product within 64 bits.
  if (width * height > IMAGE_MOST_PIXELS) {
    throw ImportError(image + ": over the limit of " + std::to_string(IMAGE_MOST_PIXELS >> 20) + " megapixels");
  }
  // 8192 x 8192 is exactly 64 Mi pixels and passes above; at 4 bytes a pixel it makes 256 MiB and
  // passes here too, at 8 bytes it throws.
  if (width * height * bytesPerPixel > IMAGE_MOST_BYTES) {
    throw ImportError(image + " of " + std::to_string(bytesPerPixel) + " bytes each: over the limit of " +
                      Megabytes(IMAGE_MOST_BYTES));
  }
}

void PageImageBudget::Take(const Image& image) {
  taken_ += static_cast<std::int64_t>(image.pixels.size() + image.opaque.size());
  if (taken_ > PAGE_MOST_IMAGE_BYTES) {
    throw ImportError("the page's images: over the limit of " + Megabytes(PAGE_MOST_IMAGE_BYTES));
  }
}

PageSelection PageSelection::Parse(std::string_view text) {
  PageSelection selection;
  const std::string whole(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // "1-3,5,8-" becomes {1, 3}, {5, 5} and {8, 0}.
    Range range{TakeNumber(part), 0};
    if (range.first == 0) throw ImportError("page range \"" + whole + "\": expected a page number from 1");
    if (part.empty()) {
      range.last = range.first;
    } else if (part[0] == '-') {
      part.remove_prefix(1);
      if (!part.empty()) {
        range.last = TakeNumber(part);
        if (range.last == 0 || !part.empty() || range.last < range.first) {
          throw ImportError("page range \"" + whole + "\": malformed range");
        }
      }
    } else {
      throw ImportError("page range \"" + whole + "\": malformed range");
    }
    selection.ranges_.push_back(range);
  }
  return selection;
}

bool PageSelection::Includes(std::size_t number) const {
  if (ranges_.empty()) return true;
  // Ranges may overlap or come in any order: they only answer yes or no, so no page is taken twice
  // for it.
  for (const Range& r : ranges_) {
    if (number >= r.first && (r.last == 0 || number <= r.last)) return true;
  }
  return false;
}

InputKind SniffInput(std::string_view start) {
  if (start.substr(0, 5) == "%PDF-") return InputKind::PDF;
  if (start.substr(0, 8) == "\x89PNG\r\n\x1a\n") return InputKind::PNG;
  if (start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6') return InputKind::PNM;
  // Tested before the search for a PDF header further in, so that a script whose text holds
  // "%PDF-" stays a script.
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && start[first] == '{') return InputKind::PAGE_SCRIPT;
  // Some PDF writers put a few bytes before the header.
  if (start.find("%PDF-") != std::string_view::npos) return InputKind::PDF;
  throw ImportError("not a PDF, PNG or PNM file or a page script");
}
