// Turning an input file into the display list: the kinds of input the host
// reads, which pages of it to take, and what goes wrong.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/display_list.h"

// An input that cannot be read, with a one-line reason.
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

enum class InputKind { Pdf, Png, Pnm, PageScript };

// The kind of input the bytes start with; throws ImportError when none fits.
InputKind SniffInput(std::string_view start);

// Reads the file as a document for pages of `geometry`: PDF, PNG, PNM or a
// page script, by its first bytes. Throws ImportError; a selection that takes
// no page of the document is an error too.
Document ImportDocument(const std::filesystem::path& file, const PageGeometry& geometry,
                        const PageSelection& selection);
