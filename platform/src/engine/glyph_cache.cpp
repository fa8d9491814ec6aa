/*
 * Renders FreeType outlines into 1- or 8-bit glyph masks and keeps finished masks in a cache
 * limited by bytes, dropping the least recently used first. FaceOf turns a font file, face index
 * and simulations into the small number that stands for them in a key. The entry list is in order
 * of use and the index points into it, while bytes_ holds the summed cost; the three must change
 * together. Pointers from Find and Keep lead into the list and last only until their entry is
 * replaced or dropped.
 */
#include "engine/glyph_cache.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

namespace {

// At least half of a pixel covered, as the outline route has it.
constexpr int HALF_COVERAGE = 128;

// In 1-bit masks the first pixel is the most significant bit. Pixels [60, 70) set the low 4 bits
// of word 0, then the top 6 of word 1. A full word is handled apart because shifting by 64 is
// undefined.
void SetRun(GlyphMask& mask, LONG y, LONG x0, LONG x1) {
  std::uint64_t* row = mask.words.data() + static_cast<size_t>(y) * mask.wordsPerRow;
  if (mask.depth == 8) {
    std::memset(reinterpret_cast<BYTE*>(row) + x0, 0xFF, static_cast<size_t>(x1 - x0));
    return;
  }
  for (LONG x = x0; x < x1;) {
    const LONG bit = x & 63;
    const LONG count = std::min<LONG>(64 - bit, x1 - x);
    const std::uint64_t ones =
        count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1) << (64 - bit - count);
    row[x >> 6] |= ones;
    x += count;
  }
}

// FreeType calls this with the spans of a scanline. Rows and columns are cut to the mask, as
// SetRun writes without checking.
void CollectMaskSpans(int y, int count, const FT_Span* spans, void* user) {
  GlyphMask& mask = *static_cast<GlyphMask*>(user);
  const LONG row = y - mask.top;
  if (row < 0 || row >= mask.height) return;
  for (int i = 0; i < count; ++i) {
    if (spans[i].coverage < HALF_COVERAGE) continue;
    const LONG x0 = std::max<LONG>(spans[i].x - mask.left, 0);
    const LONG x1 = std::min<LONG>(spans[i].x + spans[i].len - mask.left, mask.width);
    if (x0 < x1) SetRun(mask, row, x0, x1);
  }
}

// Comparing and hashing the same bit patterns keeps equality and hash in step: a NaN equals
// itself, while 0.0 and -0.0 make separate keys.
std::uint32_t Bits(FLOATL v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

bool DrawGlyphMask(FT_Library library, FT_Outline& outline, ULONG depth, GlyphMask& mask) {
  mask.depth = depth;
  // No points is a success that leaves the size untouched, so the mask must come in empty.
  if (outline.n_points == 0) return true;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // The pixels any of the outline touches.
  const FT_Pos left = box.xMin >> 6, top = box.yMin >> 6;
  // Outline units are 1/64 pixel: xMin 70 and xMax 130 give left 1 and right 3, a width of 2.
  const FT_Pos right = (box.xMax + 63) >> 6, bottom = (box.yMax + 63) >> 6;
  if (right - left > MOST_MASK_SIDE || bottom - top > MOST_MASK_SIDE) {
    // Also reported as success, so callers must check `tooLarge` before using the mask.
    mask.tooLarge = true;
    return true;
  }
  mask.left = static_cast<LONG>(left);
  // Row 0 is the smallest y, and DrawGlyph puts it uppermost, so the outline must have y growing
  // downwards.
  mask.top = static_cast<LONG>(top);
  mask.width = static_cast<LONG>(right - left);
  mask.height = static_cast<LONG>(bottom - top);
  mask.wordsPerRow = depth == 8 ? static_cast<size_t>(mask.width + 7) / 8 : static_cast<size_t>(mask.width + 63) / 64;
  mask.words.assign(mask.wordsPerRow * static_cast<size_t>(mask.height), 0);
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = CollectMaskSpans;
  params.user = &mask;
  params.clip_box = {left, top, right, bottom};
  return FT_Outline_Render(library, &outline, &params) == 0;
}

bool GlyphKey::operator==(const GlyphKey& other) const {
  for (int i = 0; i < 4; ++i) {
    if (Bits(xform[i]) != Bits(other.xform[i])) return false;
  }
  return face == other.face && glyph == other.glyph && phaseX == other.phaseX && phaseY == other.phaseY &&
         depth == other.depth;
}

size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(key.face);
  for (FLOATL v : key.xform) mix(Bits(v));
  mix(key.glyph);
  // Phase 2, 1 and depth 8 pack to 0x80102. Overlapping fields would only cause collisions, since
  // operator== compares each one.
  mix(std::uint64_t{key.phaseX} | std::uint64_t{key.phaseY} << 8 | std::uint64_t{key.depth} << 16);
  return static_cast<size_t>(h ^ (h >> 32));
}

std::uint32_t GlyphCache::FaceOf(const std::shared_ptr<const std::vector<BYTE>>& file, ULONG face, FLONG simulations) {
  for (size_t i = 0; i < faces_.size(); ++i) {
    const Face& known = faces_[i];
    // The pointer test spares comparing whole files; equal contents in another buffer still get
    // the same number.
    if (known.index == face && known.simulations == simulations && (known.file == file || *known.file == *file)) {
      return static_cast<std::uint32_t>(i);
    }
  }
  faces_.push_back({file, face, simulations});
  return static_cast<std::uint32_t>(faces_.size() - 1);
}

const GlyphMask* GlyphCache::Find(const GlyphKey& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // Splicing moves the node without invalidating the iterator held in the index.
  if (found->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, found->second);
  return &found->second->mask;
}

const GlyphMask* GlyphCache::Keep(const GlyphKey& key, GlyphMask&& mask) {
  const size_t cost = mask.Bytes() + ENTRY_OVERHEAD;
  // The mask has not been moved from here, so the caller can still draw with its own.
  if (cost > limit_) return nullptr;
  if (auto found = index_.find(key); found != index_.end()) {
    bytes_ -= found->second->mask.Bytes() + ENTRY_OVERHEAD;
    entries_.erase(found->second);
    index_.erase(found);
  }
  while (bytes_ + cost > limit_ && !entries_.empty()) {
    bytes_ -= entries_.back().mask.Bytes() + ENTRY_OVERHEAD;
    // The key is read from the entry, so the index goes first.
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  entries_.push_front({key, std::move(mask)});
  index_.emplace(key, entries_.begin());
  bytes_ += cost;
  return &entries_.front().mask;
}
