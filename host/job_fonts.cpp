/*
 * Hands out engine font objects from a bounded cache keyed by font file and matrix. Font returns a
 * kept object or opens a new one, dropping the least recently used when full; a counter raised at
 * each call orders the uses. A returned object belongs to the cache and lasts until a later call
 * evicts it or the destructor runs.
 */
#include "host/job_fonts.h"

#include <algorithm>
#include <string>

#include "host/host_error.h"

// At least one, so that the search for the oldest entry never runs on an empty map.
JobFonts::JobFonts(HANDLE glyphs, std::size_t limit) : glyphs_(glyphs), limit_(std::max<std::size_t>(limit, 1)) {}

JobFonts::~JobFonts() {
  for (auto& [key, kept] : fonts_) PxDeleteFontObj(kept.font);
}

FONTOBJ* JobFonts::Font(const TextItem& text) {
  const Key key{text.font.get(), {text.matrix[0], text.matrix[1], text.matrix[2], text.matrix[3]}};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) {
    found->second.lastUse = ++uses_;
    return found->second.font;
  }
  const FD_XFORM xform = {static_cast<FLOATL>(text.matrix[0]), static_cast<FLOATL>(text.matrix[1]),
                          static_cast<FLOATL>(text.matrix[2]), static_cast<FLOATL>(text.matrix[3])};
  FONTOBJ* font = PxCreateFontObj(text.font->bytes.data(), static_cast<ULONG>(text.font->bytes.size()),
                                  text.font->faceIndex, &xform);
  if (font == nullptr) throw HostError("cannot use the font \"" + text.font->name + "\"", GetLastError());
  if (!text.font->family.empty()) {
    const std::u16string family(text.font->family.begin(), text.font->family.end());
    const std::u16string style(text.font->style.begin(), text.font->style.end());
    PxSetFontNames(font, family.c_str(), style.c_str());
  }
  PxUseGlyphCache(font, glyphs_);
  // Makes room before adding, so the map never exceeds the limit.
  if (fonts_.size() >= limit_) {
    const auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    PxDeleteFontObj(oldest->second.font);
    fonts_.erase(oldest);
  }
  fonts_.emplace(key, Kept{text.font, font, ++uses_});
  return font;
}
