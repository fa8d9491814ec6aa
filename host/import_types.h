// What every importer shares: the error an unreadable input raises, the
// limits on what a document's images may take, the pages of a document to
// take, and the kinds of input by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/display_list.h"

// An input that cannot be read, with a one-line reason.
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The memory a document's images may take, checked before their pixels are
// allocated: a small file must not make the host claim memory that its bytes
// cannot fill. docs/printing.md states them to the user.
// One decoded image: at most this many pixels, and bytes however many
// channels its decoder keeps a pixel in.
constexpr std::int64_t IMAGE_MOST_PIXELS = std::int64_t{64} << 20;
constexpr std::int64_t IMAGE_MOST_BYTES = std::int64_t{256} << 20;
// All the images one page draws, as the display list keeps them.
constexpr std::int64_t PAGE_MOST_IMAGE_BYTES = std::int64_t{1} << 30;
// Everything the PDF reader (MuPDF) holds at once while it reads a document.
constexpr std::int64_t PDF_READER_MOST_BYTES = std::int64_t{2} << 30;

// Throws ImportError when an image of `width` × `height` pixels, decoded in
// `bytesPerPixel` bytes a pixel, is empty or over IMAGE_MOST_PIXELS or
// IMAGE_MOST_BYTES.
void CheckImageSize(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel);

// The image bytes of one page, counted as its images are made.
class PageImageBudget {
 public:
  // Counts the image's pixels and `opaque`; throws ImportError once the
  // page is over PAGE_MOST_IMAGE_BYTES.
  void Take(const Image& image);

 private:
  std::int64_t taken_ = 0;
};

// Pages to take from a document: ranges "1-3,5,8-" (from 1; an open end runs
// to the last page); empty: every page.
class PageSelection {
 public:
  PageSelection() = default;
  // Throws ImportError for a malformed range.
  static PageSelection Parse(std::string_view text);
  // Whether page `number` (from 1) is taken.
  bool Includes(std::size_t number) const;

 private:
  struct Range {
    std::size_t first;
    std::size_t last;  // 0: to the end
  };
  std::vector<Range> ranges_;
};

enum class InputKind { PDF, PNG, PNM, PAGE_SCRIPT };

// The kind of input the bytes start with; throws ImportError when none fits.
InputKind SniffInput(std::string_view start);
