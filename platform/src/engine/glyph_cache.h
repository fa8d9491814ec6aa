// The glyph cache of one document: each glyph drawn once per font face,
// transform, position within the pixel and surface depth, as a mask of the
// pixels it covers at least half, kept within a byte limit and reused for
// every later copy of the glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pxwin/winddi_fonts.h"

// A cached glyph's origin is rounded to the quarter of a pixel across and
// to the whole pixel down, in sixteenths of a pixel (the 28.4 origins' unit),
// as text rasterisers commonly place glyphs: the spacing along a line keeps
// its fractions, and each glyph is drawn at most four times per size instead
// of up to 256 times. A glyph moves by at most an eighth of a pixel across
// and half a pixel down, which leaves body text on a line identical in shape.
constexpr int GLYPH_STEP_X = 4;
constexpr int GLYPH_STEP_Y = 16;

// What one cached glyph looks like: rows of 64-bit words, the first pixel in
// the most significant bit (depth 1) or a byte per pixel, 0xFF where covered,
// in memory order (depth 8).
struct GlyphMask {
  LONG left = 0;  // of the mask, relative to the glyph origin's pixel
  LONG top = 0;
  LONG width = 0;
  LONG height = 0;
  ULONG depth = 1;
  size_t wordsPerRow = 0;
  std::vector<std::uint64_t> words;
  // The glyph is too large to keep; it is drawn from its outline instead.
  bool tooLarge = false;

  const std::uint64_t* Row(LONG y) const { return words.data() + static_cast<size_t>(y) * wordsPerRow; }
  size_t Bytes() const { return sizeof(GlyphMask) + words.size() * sizeof(std::uint64_t); }
};

// Masks wider or taller than this are not made: such glyphs go the outline
// route, which draws only the part within the band.
constexpr LONG MOST_MASK_SIDE = 1024;

// Draws the outline (26.6 units relative to the glyph origin's pixel, y down)
// into a mask of `depth` (1 or 8) bits a pixel with FreeType's anti-aliasing
// rasteriser, keeping the pixels covered at least half. False when FreeType
// refuses it; a glyph too large for a mask comes back marked so.
bool DrawGlyphMask(FT_Library library, FT_Outline& outline, ULONG depth, GlyphMask& mask);

struct GlyphKey {
  std::uint32_t face;  // of the cache's faces
  FLOATL xform[4];     // em space to device, as the font has it
  HGLYPH glyph;
  std::uint8_t phaseX;  // sixteenths of a pixel, a multiple of the step
  std::uint8_t phaseY;
  std::uint8_t depth;
  bool operator==(const GlyphKey& other) const;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& key) const;
};

// The default limit of a document's cache: some twenty thousand glyphs of
// 10-point text at 1200 dpi, a few thousand on the grey surface.
constexpr size_t GLYPH_CACHE_DEFAULT_LIMIT = size_t{64} << 20;

class GlyphCache {
 public:
  explicit GlyphCache(size_t limit) : limit_(limit) {}

  // The number of the font face in these bytes drawn with the simulations
  // (FO_SIM_BOLD, FO_SIM_ITALIC), the same for equal bytes, face index and
  // simulations; the cache keeps the bytes it compares with.
  std::uint32_t FaceOf(const std::shared_ptr<const std::vector<BYTE>>& file, ULONG face, FLONG simulations);

  // The glyph's mask, when kept; valid until the next Keep.
  const GlyphMask* Find(const GlyphKey& key);
  // Keeps the mask, dropping the glyphs used longest ago to stay within the
  // limit; a mask larger than the whole limit is not kept and stays with
  // the caller untouched. The mask kept.
  const GlyphMask* Keep(const GlyphKey& key, GlyphMask&& mask);

  size_t Bytes() const { return bytes_; }
  size_t Limit() const { return limit_; }
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    GlyphKey key;
    GlyphMask mask;
  };
  // What an entry costs beyond its mask: the list and table nodes.
  static constexpr size_t ENTRY_OVERHEAD = sizeof(Entry) - sizeof(GlyphMask) + 4 * sizeof(void*) + sizeof(GlyphKey);
  struct Face {
    std::shared_ptr<const std::vector<BYTE>> file;
    ULONG index;
    FLONG simulations;
  };
  size_t limit_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // the most recently used first
  std::unordered_map<GlyphKey, std::list<Entry>::iterator, GlyphKeyHash> index_;
  std::vector<Face> faces_;
};
