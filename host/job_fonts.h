// The engine's font objects of one job: one for each font file and matrix
// the pages draw with, made the first time a page needs it and kept for the
// pages after, so that a font is opened once a job rather than once a page.
// The fonts draw through the document's glyph cache when there is one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "host/display_list.h"
#include "pxwin/engine_draw.h"

// Font objects a job keeps at most; the one used longest ago goes first.
constexpr std::size_t JOB_FONTS_LIMIT = 64;

class JobFonts {
 public:
  // `glyphs`: the document's glyph cache (none: glyphs from their outlines).
  explicit JobFonts(HANDLE glyphs, std::size_t limit = JOB_FONTS_LIMIT);
  ~JobFonts();
  JobFonts(const JobFonts&) = delete;
  JobFonts& operator=(const JobFonts&) = delete;

  // The font object of the text's font at its matrix. Throws HostError when
  // the engine cannot make it.
  FONTOBJ* Font(const TextItem& text);
  // The font objects kept now.
  std::size_t Count() const { return fonts_.size(); }

 private:
  struct Kept {
    std::shared_ptr<const FontFile> file;  // keeps the key's file alive
    FONTOBJ* font;
    std::uint64_t lastUse;
  };
  using Key = std::pair<const FontFile*, std::array<double, 4>>;

  HANDLE glyphs_;
  std::size_t limit_;
  std::uint64_t uses_ = 0;
  std::map<Key, Kept> fonts_;
};
