// What every importer shares: the error an unreadable input raises, the pages
// of a document to take, and the kinds of input by their first bytes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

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

enum class InputKind { PDF, PNG, PNM, PAGE_SCRIPT };

// The kind of input the bytes start with; throws ImportError when none fits.
InputKind SniffInput(std::string_view start);
