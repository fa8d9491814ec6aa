/*
 * Draws one page band by band: items become engine objects (paths, clips, brushes, strings,
 * bitmaps), most of which are offered to the driver's entry first and to the engine's own function
 * when the driver declines. Construct the replay once per page, which measures the items and makes
 * the colour translations, then call DrawBand with a surface and its place on the page. Page
 * coordinates become band coordinates by subtracting the band's origin. Brushes, printer fonts and
 * prepared images do not depend on the band and are kept until Release; clip regions do, and last
 * for one DrawBand call. Failures leave as HostError with the last error code.
 */
#include "host/band_replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/engine_handle.h"
#include "host/host_error.h"

// A bitmap ready to be drawn in whichever bands it meets. PrepareImage fills it once, DrawImage
// reads it per band, and Release deletes its engine handles, as the struct has no destructor of
// its own.
struct PageReplay::PreparedImage {
  std::shared_ptr<const Image> pixels;  // what the source bitmap shows
  // A surface made over the memory of `pixels`, which therefore has to stay alive as long as this
  // handle does.
  HSURF source = nullptr;
  // Null for an opaque image. For a stencil it is the same handle as `source`, so whoever deletes
  // the two must compare them first.
  HSURF mask = nullptr;  // 1 bit per source pixel: where it is drawn
  // The memory under `mask` when that was built from the image's opacity; it stays empty for a
  // stencil, whose own bits serve as the mask.
  std::vector<std::uint8_t> maskBits;
  HPALETTE palette = nullptr;
  XLATEOBJ* xlate = nullptr;
  RECTL dest{};  // on the page; reversed edges mirror the image
  // Set when a turned image lies wholly outside the printable area. No surface exists then, so
  // DrawImage has to return before it locks `source`.
  bool empty = false;
};

namespace {

using EnginePath = EngineHandle<PATHOBJ*, EngDeletePath>;
using EngineClip = EngineHandle<CLIPOBJ*, EngDeleteClip>;
using EngineString = EngineHandle<STROBJ*, PxDeleteStrObj>;
using LockedSurface = EngineHandle<SURFOBJ*, EngUnlockSurface>;

// The low byte is the foreground mix and the next one the background mix; R2_COPYPEN is 13, so
// this is 0x0D0D. The driver's path hooks look at the low byte alone.
constexpr MIX COPY_MIX = R2_COPYPEN | (R2_COPYPEN << 8);
// Below this a matrix term counts as zero in PrepareImage, and a determinant in ClipFor as having
// no inverse.
constexpr double EPSILON = 1e-9;
// 28.4 coordinates stay within what the engine's rasteriser takes.
constexpr double FARTHEST = 1 << 22;

// Pixels to sixteenths, rounded to the nearest: 12.5 becomes 200. The clamp comes before the
// multiplication, so the largest result is 2^22 * 16 = 2^26, which fits a 32-bit FIX.
FIX ToFix(double pixels) { return static_cast<FIX>(std::lround(std::clamp(pixels, -FARTHEST, FARTHEST) * 16)); }

// The path in band coordinates as an engine path.
EnginePath MakePath(const Path& path, POINTL origin) {
  // Held from the start, so that an exception further down still deletes the engine's path.
  EnginePath held{EngCreatePath()};
  PATHOBJ* po = held.Get();
  if (po == nullptr) throw HostError("cannot make a path", GetLastError());
  // The origin is subtracted while the value is still a double, so the clamp in ToFix applies to
  // the distance from the band and not to the place on the page.
  auto fix = [&](PointD p) { return POINTFIX{ToFix(p.x - origin.x), ToFix(p.y - origin.y)}; };
  size_t at = 0;
  bool open = false;
  for (Path::Op op : path.ops) {
    switch (op) {
      case Path::Op::MOVE:
        PATHOBJ_bMoveTo(po, fix(path.points[at++]));
        open = true;
        break;
      case Path::Op::LINE: {
        // The point is taken from the list even when no figure is open. `at` must advance with the
        // operators, or the later ones would read the wrong points.
        POINTFIX p = fix(path.points[at++]);
        if (open) PATHOBJ_bPolyLineTo(po, &p, 1);
        break;
      }
      case Path::Op::CUBIC: {
        POINTFIX c[3] = {fix(path.points[at]), fix(path.points[at + 1]), fix(path.points[at + 2])};
        at += 3;
        if (open) PATHOBJ_bPolyBezierTo(po, c, 3);
        break;
      }
      case Path::Op::CLOSE:
        if (open) PATHOBJ_bCloseFigure(po);
        // The next figure has to begin with a MOVE; lines and curves before it use up their points
        // without drawing.
        open = false;
        break;
    }
  }
  return held;
}

RectD Union(RectD a, RectD b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Where the unit square lands.
RectD PlacedBounds(const Affine& m) {
  // A turned or slanted square can have its extremes at any corner, so the bounds are taken over
  // the four of them.
  const PointD corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({0, 1}), m.Apply({1, 1})};
  RectD r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const PointD& p : corners) r = Union(r, {p.x, p.y, p.x, p.y});
  return r;
}

bool Meets(const RectD& a, const RECTL& b) {
  // Edges that merely touch do not meet: an item ending at 600 is left out of a band that starts
  // at 600.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An item's reach on the page, generously.
RectD BoundsOf(const Item& item) {
  struct Visitor {
    RectD operator()(const FillItem& fill) const { return Widen(fill.path.Bounds(), 1); }
    RectD operator()(const StrokeItem& stroke) const {
      // Half the pen width would reach the edge of a plain stroke and half the width times the
      // miter limit the tip of a miter, so this is twice what is needed. Width 4 with miter limit
      // 10 gives 40, and 42 with the margin below.
      const double reach = stroke.pen.width * std::max(1.0, stroke.pen.join == Pen::Join::MITER ? stroke.pen.miterLimit : 1.0);
      return Widen(stroke.path.Bounds(), reach + 2);
    }
    RectD operator()(const RectItem& rect) const {
      return {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    }
    RectD operator()(const ImageItem& image) const { return Widen(PlacedBounds(image.placement), 1); }
    RectD operator()(const StencilItem& stencil) const { return Widen(PlacedBounds(stencil.placement), 1); }
    // Escapes go with the page's first band, wherever they draw.
    RectD operator()(const EscapeItem&) const { return {0, 0, 0, 0}; }
    RectD operator()(const TextItem& text) const {
      // The square root of the determinant is the side of a square with the area of the
      // transformed em; `h` adds the lengths of the two matrix rows. An upright 50-pixel font
      // gives 50 and 100, so its glyph origins are widened by 202 pixels.
      const double em = std::sqrt(std::fabs(text.matrix[0] * text.matrix[3] - text.matrix[1] * text.matrix[2]));
      const double h = std::hypot(text.matrix[0], text.matrix[1]) + std::hypot(text.matrix[2], text.matrix[3]);
      RectD r{0, 0, 0, 0};
      for (size_t i = 0; i < text.glyphs.size(); ++i) {
        const PointD p = text.glyphs[i].origin;
        // The first origin replaces the zero rectangle instead of being joined to it, otherwise
        // the bounds would stretch to the page's corner.
        r = i == 0 ? RectD{p.x, p.y, p.x, p.y} : Union(r, {p.x, p.y, p.x, p.y});
      }
      return Widen(r, 2 * std::max(em, h) + 2);
    }
    static RectD Widen(RectD r, double by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }
  };
  return std::visit(Visitor{}, item.draw);
}

// The image turned a quarter: rows become columns.
Image Transposed(const Image& image) {
  // Height and width change places. Pixel (x, y) of the source becomes pixel (y, x) here, which is
  // a reflection about the diagonal; the placement that PrepareImage pairs with it accounts for
  // that.
  Image out = Image::Make(image.format, image.height, image.width);
  const int bytes = image.format == Image::Format::BGR24 ? 3 : 1;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* to = out.pixels.data() + static_cast<size_t>(x) * out.stride;
      if (image.format == Image::Format::MONO1) {
        // Bits are set and not cleared, so this relies on Image::Make handing out zeroed pixels.
        // The leftmost pixel is the top bit of its byte.
        if (row[x >> 3] & (0x80 >> (x & 7))) to[y >> 3] |= static_cast<std::uint8_t>(0x80 >> (y & 7));
      } else {
        std::memcpy(to + y * bytes, row + x * bytes, static_cast<size_t>(bytes));
      }
    }
  }
  if (!image.opaque.empty()) {
    out.opaque.resize(image.opaque.size());
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Opacity has one byte per pixel and no row padding. In an image 3 wide and 2 high, pixel
        // (2, 0) moves from index 2 to index 2 * 2 + 0 = 4.
        out.opaque[static_cast<size_t>(x) * image.height + y] = image.opaque[static_cast<size_t>(y) * image.width + x];
      }
    }
  }
  return out;
}

// The image drawn by `placement` over `area` (page pixels), resampled into
// an upright image of `width` × `height` pixels whose outside is clear.
Image Resampled(const Image& image, const Affine& placement, const RectD& area, int width, int height) {
  Image out = Image::Make(image.format, width, height);
  out.opaque.assign(static_cast<size_t>(width) * height, 0);
  // Works backwards: for each output pixel the inverse of the placement finds the image pixel
  // under it, so the result has no holes however the image is turned. The nearest pixel is taken,
  // without blending.
  const double det = placement.a * placement.d - placement.b * placement.c;
  const int bytes = image.format == Image::Format::BGR24 ? 3 : 1;
  const double sx = (area.right - area.left) / width;
  const double sy = (area.bottom - area.top) / height;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // The 0.5 samples at the pixel's centre. The translation is removed here, so that the two
      // lines below need to invert just the 2 by 2 part of the matrix.
      const double px = area.left + (i + 0.5) * sx - placement.e;
      const double py = area.top + (j + 0.5) * sy - placement.f;
      const double u = (px * placement.d - py * placement.c) / det;
      const double v = (py * placement.a - px * placement.b) / det;
      // The image fills the unit square, and anything outside it keeps the opacity 0 assigned
      // above.
      if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
      // The product can round up to the width itself when u is just below 1; the minimum keeps the
      // index inside the row.
      const int x = std::min(image.width - 1, static_cast<int>(u * image.width));
      const int y = std::min(image.height - 1, static_cast<int>(v * image.height));
      // A pixel that was clear in the image stays clear, so an existing mask survives the
      // resampling.
      if (!image.opaque.empty() && image.opaque[static_cast<size_t>(y) * image.width + x] == 0) continue;
      out.opaque[static_cast<size_t>(j) * width + i] = 1;
      const std::uint8_t* from = image.pixels.data() + static_cast<size_t>(y) * image.stride;
      std::uint8_t* to = out.pixels.data() + static_cast<size_t>(j) * out.stride;
      if (image.format == Image::Format::MONO1) {
        if (from[x >> 3] & (0x80 >> (x & 7))) to[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
      } else {
        std::memcpy(to + i * bytes, from + x * bytes, static_cast<size_t>(bytes));
      }
    }
  }
  return out;
}

// A 1-bit image whose set bits are the pixels the stencil paints.
Image StencilBits(const Image& stencil) {
  Image out = Image::Make(Image::Format::MONO1, stencil.width, stencil.height);
  for (int y = 0; y < stencil.height; ++y) {
    std::uint8_t* to = out.pixels.data() + static_cast<size_t>(y) * out.stride;
    for (int x = 0; x < stencil.width; ++x) {
      // Reads one opacity byte per pixel without a test for an empty array, so a stencil must come
      // with its opacity filled in.
      if (stencil.opaque[static_cast<size_t>(y) * stencil.width + x]) to[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
  return out;
}

// The edges of a placed upright image in whole pixels, at least one wide.
RECTL PixelEdges(const Affine& m) {
  auto edges = [](double from, double length, LONG& a, LONG& b) {
    a = static_cast<LONG>(std::lround(from));
    // The far edge is rounded as a position and not as a length, so neighbours share an edge: an
    // image from 0 to 10.4 and one from 10.4 to 20.8 become 0 to 10 and 10 to 21.
    b = static_cast<LONG>(std::lround(from + length));
    // From 10.1 with length 0.3 both edges round to 10, and b becomes 11; with length -0.3 it
    // becomes 9, which keeps the mirroring.
    if (a == b) b = length < 0 ? a - 1 : a + 1;
  };
  RECTL r{};
  edges(m.e, m.a, r.left, r.right);
  edges(m.f, m.d, r.top, r.bottom);
  return r;
}

[[noreturn]] void CannotDraw(const char* what) {
  // Reads the last error itself, so nothing that could change that value may run between the
  // failed engine call and this one.
  throw HostError(std::string("the engine cannot draw ") + what, GetLastError());
}

// The engine's `DRAW` on a path or string enumerated from its start again:
// the driver may have enumerated it before it left the drawing to the engine.
template <auto DRAW, auto RESTART, class Object>
auto Restarted(Object* object) {
  // Captures a bare pointer, which must be the same object that is among the arguments and must
  // outlive the call. DriverOrEngine runs this after the driver has declined, so the restart costs
  // nothing when the driver draws.
  return [object](auto... args) {
    RESTART(object);
    return DRAW(args...);
  };
}

// One call operator for each kind of item.
template <class... Kinds>
struct Overloaded : Kinds... {
  using Kinds::operator()...;
};
// Not every compiler deduces an aggregate's arguments by itself yet.
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

}  // namespace

// The engine objects of one band: its surface, where it lies, its clips.
struct PageReplay::Band {
  SURFOBJ* so;
  // The page position of the surface's top-left pixel: with an origin of (0, 600), page row 650 is
  // band row 50.
  POINTL origin;
  // The hook flags of the surface; DriverOrEngine calls a driver entry only when its flag is set
  // here.
  FLONG hooks;
  RECTL pageRect;  // the band's pixels in page coordinates
  // Regions by clip index, made by ClipFor on first use. They are in this band's coordinates and
  // cut to its pageRect, so another Band cannot share them.
  std::map<int, EngineClip> clips;

  // Where brushes start: the page's top-left corner, in band coordinates.
  POINTL BrushOrigin() const { return {-origin.x, -origin.y}; }
};

// Makes what is the same for the whole page: the translation from RGB to the device palette, the
// identity transform, and the bounds by which DrawBand picks items.
PageReplay::PageReplay(const GraphicsDriver& driver, const Page& page, HPALETTE devicePalette, SIZEL printable,
                       JobFonts& fonts, const COLORADJUSTMENT& adjustment)
    : driver_(driver), page_(page), printable_(printable), devicePalette_(devicePalette), fonts_(fonts),
      adjustment_(adjustment) {
  rgbPalette_ = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  toDevice_ = rgbPalette_ == nullptr ? nullptr : PxCreateXlateObj(rgbPalette_, devicePalette);
  const XFORML unit = {1, 0, 0, 1, 0, 0};
  identity_ = PxCreateXformObj(&unit);
  if (toDevice_ == nullptr || identity_ == nullptr) {
    // The destructor does not run for an object whose constructor throws, so the cleanup is called
    // by hand. The error is read first because the deletions may overwrite it.
    const DWORD error = GetLastError();
    Release();
    throw HostError("cannot prepare the page's colours", error);
  }
  // One entry per item in the page's order: DrawBand uses the same index for both lists.
  for (const Item& item : page.items) bounds_.push_back(BoundsOf(item));
}

PageReplay::~PageReplay() { Release(); }

// Called by the destructor and by a failing constructor, so it has to cope with a half-built
// object. Things go before what they were made from: brushes before `toDevice_`, translations
// before their palettes.
void PageReplay::Release() {
  for (auto& [key, brush] : brushes_) PxDeleteBrushObj(brush);
  brushes_.clear();
  for (auto& [key, font] : deviceFonts_) PxDeleteFontObj(font);
  deviceFonts_.clear();
  for (auto& image : images_) {
    if (image->source != nullptr) EngDeleteSurface(image->source);
    // A stencil has one surface in both fields, and without the comparison it would be deleted
    // twice.
    if (image->mask != nullptr && image->mask != image->source) EngDeleteSurface(image->mask);
    PxDeleteXlateObj(image->xlate);
    if (image->palette != nullptr) EngDeletePalette(image->palette);
  }
  // This frees the pixel memory, so it must follow the deletion of the surfaces that lie over it.
  images_.clear();
  PxDeleteXformObj(identity_);
  identity_ = nullptr;
  PxDeleteXlateObj(toDevice_);
  toDevice_ = nullptr;
  if (rgbPalette_ != nullptr) EngDeletePalette(rgbPalette_);
  rgbPalette_ = nullptr;
}

// A pattern brush of a 1-bit image whose set bits are black.
BRUSHOBJ* PatternBrush(const Image& pattern, XLATEOBJ* toDevice) {
  // The index is the bit's value: 0 gives white and 1 gives black.
  ULONG colours[2] = {RGB_WHITE, RGB_BLACK};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
  HSURF bits = reinterpret_cast<HSURF>(EngCreateBitmap({pattern.width, pattern.height}, pattern.stride, BMF_1BPP,
                                                       BMF_TOPDOWN, const_cast<std::uint8_t*>(pattern.pixels.data())));
  BRUSHOBJ* brush = palette == nullptr || bits == nullptr ? nullptr : PxCreatePatternBrushObj(bits, palette, toDevice);
  // Kept across the two deletions and put back afterwards, so that the GetLastError in Brush
  // reports why the brush was not made.
  const DWORD error = GetLastError();
  if (bits != nullptr) EngDeleteSurface(bits);
  if (palette != nullptr) EngDeletePalette(palette);
  SetLastError(error);
  return brush;
}

// Hands out a brush that belongs to the cache; callers must not delete it. A pattern takes
// precedence over a hatch, and a hatch over the plain colour.
BRUSHOBJ* PageReplay::Brush(Rgb color, SURFOBJ* target, const FillPattern& fill) {
  // The pattern is compared by address, so equal images in different objects give separate
  // brushes, and the pattern must stay alive as long as the cache for its address to remain
  // unique.
  const auto key = std::make_tuple(color, fill.hatch, fill.pattern.get());
  auto found = brushes_.find(key);
  if (found == brushes_.end()) {
    BRUSHOBJ* brush = fill.pattern != nullptr ? PatternBrush(*fill.pattern, toDevice_)
                      : fill.hatch != FillPattern::NO_HATCH
                          ? PxCreateHatchBrushObj(static_cast<ULONG>(fill.hatch), color, toDevice_)
                          : PxCreateBrushObj(color, toDevice_);
    if (brush == nullptr) throw HostError("cannot make a brush", GetLastError());
    found = brushes_.emplace(key, brush).first;
  }
  // Done on cached brushes too, because the brush may last have been used with another band's
  // surface.
  PxSetBrushTarget(found->second, target);
  return found->second;
}

// Brings an image to an upright bitmap with whole-pixel edges, whatever its placement: unchanged,
// transposed for quarter turns, or resampled for other angles. Then it makes the palette, the
// colour translation, the surface and, where needed, the mask. The result is in page coordinates
// and so serves all bands.
const PageReplay::PreparedImage& PageReplay::PrepareImage(const std::shared_ptr<const Image>& image,
                                                          const Affine& placement, Rgb stencilColor, bool stencil) {
  auto prepared = std::make_unique<PreparedImage>();
  PreparedImage& p = *prepared;
  // Stored before it is filled, so that Release finds the handles already made if a later step
  // throws. The list holds pointers, so `p` stays valid when the list grows.
  images_.push_back(std::move(prepared));
  Affine upright = placement;
  std::shared_ptr<const Image> pixels = image;
  if (std::fabs(placement.b) < EPSILON && std::fabs(placement.c) < EPSILON) {
    // Upright already.
  } else if (std::fabs(placement.a) < EPSILON && std::fabs(placement.d) < EPSILON) {
    pixels = std::make_shared<const Image>(Transposed(*image));
    // With a and d zero, a point is x = c * v + e and y = b * u + f. Transposing swaps u and v,
    // which leaves c as the horizontal and b as the vertical scale; a negative one still mirrors
    // through reversed edges.
    upright = {placement.c, 0, 0, placement.b, placement.e, placement.f};
  } else {
    // Turned or slanted: resampled upright over its bounds on the page, with
    // no more pixels than a few times the image's own.
    RectD area = PlacedBounds(placement);
    // Only the part on the printable area is resampled, so a huge placement does not spend pixels
    // off the page.
    area = {std::max(area.left, 0.0), std::max(area.top, 0.0), std::min(area.right, double(printable_.cx)),
            std::min(area.bottom, double(printable_.cy))};
    if (area.right <= area.left || area.bottom <= area.top) {
      p.empty = true;
      return p;
    }
    const double pagePixels = (area.right - area.left) * (area.bottom - area.top);
    // Allows at most about four times the image's own pixels, and never more than one per page
    // pixel. A 100 by 100 image over 1000 by 1000 page pixels gives sqrt(40000 / 1000000) = 0.2,
    // hence 200 by 200.
    const double scale = std::min(1.0, std::sqrt(4.0 * image->width * image->height / pagePixels));
    const int width = std::max(1, static_cast<int>(std::ceil((area.right - area.left) * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil((area.bottom - area.top) * scale)));
    pixels = std::make_shared<const Image>(Resampled(*image, placement, area, width, height));
    // The bitmap covers the clipped area and not the original placement; where it has fewer pixels
    // than that area, DrawImage stretches it.
    upright = {area.right - area.left, 0, 0, area.bottom - area.top, area.left, area.top};
  }
  // Comes after the turning, which carries the opacity along; from here on the painted pixels are
  // set bits in a 1-bit image.
  if (stencil) pixels = std::make_shared<const Image>(StencilBits(*pixels));
  // Keeps the pixels, possibly a temporary copy made above, alive for the surface created over
  // them below.
  p.pixels = pixels;
  p.dest = PixelEdges(upright);

  ULONG greys[256];
  // Equal red, green and blue for each level: 0x80 becomes 0x808080.
  for (ULONG g = 0; g < 256; ++g) greys[g] = g | g << 8 | g << 16;
  // Set bits are black in an ordinary 1-bit image and take the stencil's colour in a stencil.
  // Clear bits of a stencil are white here but are masked out when it is drawn.
  ULONG two[2] = {RGB_WHITE, stencil ? stencilColor : RGB_BLACK};
  ULONG format = BMF_8BPP;
  switch (pixels->format) {
    case Image::Format::GREY8: p.palette = EngCreatePalette(PAL_INDEXED, 256, greys, 0, 0, 0); break;
    case Image::Format::BGR24:
      p.palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
      format = BMF_24BPP;
      break;
    case Image::Format::MONO1:
      p.palette = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
      format = BMF_1BPP;
      break;
  }
  p.xlate = p.palette == nullptr ? nullptr : PxCreateXlateObj(p.palette, devicePalette_);
  const SIZEL size = {pixels->width, pixels->height};
  p.source = reinterpret_cast<HSURF>(EngCreateBitmap(size, pixels->stride, format, BMF_TOPDOWN,
                                                     const_cast<std::uint8_t*>(pixels->pixels.data())));
  if (p.xlate == nullptr || p.source == nullptr) throw HostError("cannot prepare an image", GetLastError());
  if (stencil) {
    // The set bits are both the pixels to colour and the pixels to draw, so one surface does both
    // jobs.
    p.mask = p.source;
  } else if (!pixels->opaque.empty()) {
    // Rows of a 1-bit bitmap are padded to 32 bits: a width of 32 gives 4 bytes and a width of 33
    // gives 8.
    const LONG stride = (pixels->width + 31) / 32 * 4;
    p.maskBits.assign(static_cast<size_t>(stride) * pixels->height, 0);
    for (int y = 0; y < pixels->height; ++y) {
      for (int x = 0; x < pixels->width; ++x) {
        if (pixels->opaque[static_cast<size_t>(y) * pixels->width + x]) {
          p.maskBits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
      }
    }
    p.mask = reinterpret_cast<HSURF>(EngCreateBitmap(size, stride, BMF_1BPP, BMF_TOPDOWN, p.maskBits.data()));
    if (p.mask == nullptr) throw HostError("cannot prepare an image's mask", GetLastError());
  }
  return p;
}

// Returns the region for a clip index, building it by copying the parent's region and cutting it
// further, so the result is the intersection of the whole chain. The band owns the region. An
// index outside the page's list means no clip but the band itself.
CLIPOBJ* PageReplay::ClipFor(Band& band, int index) {
  auto found = band.clips.find(index);
  if (found != band.clips.end()) return found->second.Get();
  CLIPOBJ* clip = EngCreateClip();
  if (clip == nullptr) throw HostError("cannot make a clip region", GetLastError());
  // Goes into the map before its shape is known, so the band deletes it if a later step throws.
  // The raw pointer stays good while the recursion below adds more entries.
  band.clips.emplace(index, EngineClip{clip});
  if (index < 0 || static_cast<size_t>(index) >= page_.clips.size()) {
    // The band's own pixels that lie on the page.
    const RECTL r = {std::max(band.pageRect.left, LONG{0}) - band.origin.x, std::max(band.pageRect.top, LONG{0}) - band.origin.y,
                     std::min(band.pageRect.right, LONG{printable_.cx}) - band.origin.x,
                     std::min(band.pageRect.bottom, LONG{printable_.cy}) - band.origin.y};
    PxIntersectClipRect(clip, &r);
    return clip;
  }
  const Clip& shape = page_.clips[static_cast<size_t>(index)];
  // A parent always comes before its children.
  const int parent = shape.parent < index ? shape.parent : -1;
  PxCopyClip(clip, ClipFor(band, parent));
  switch (shape.kind) {
    case Clip::Kind::RECT: {
      // Edges are rounded on the page before the origin is taken off, so a clip falls on the same
      // page pixels in whichever band it is built. The clamp keeps the rounded value within a
      // LONG.
      const RECTL r = {static_cast<LONG>(std::lround(std::clamp(shape.rect.left, -FARTHEST, FARTHEST))) - band.origin.x,
                       static_cast<LONG>(std::lround(std::clamp(shape.rect.top, -FARTHEST, FARTHEST))) - band.origin.y,
                       static_cast<LONG>(std::lround(std::clamp(shape.rect.right, -FARTHEST, FARTHEST))) - band.origin.x,
                       static_cast<LONG>(std::lround(std::clamp(shape.rect.bottom, -FARTHEST, FARTHEST))) - band.origin.y};
      PxIntersectClipRect(clip, &r);
      break;
    }
    case Clip::Kind::PATH: {
      const EnginePath path = MakePath(shape.path, band.origin);
      if (!PxIntersectClipPath(clip, path.Get(), shape.evenOdd ? FP_ALTERNATEMODE : FP_WINDINGMODE)) {
        throw HostError("cannot clip to a path", GetLastError());
      }
      break;
    }
    case Clip::Kind::MASK: {
      // The mask's pixels sampled at the band's pixel centres, as rectangles.
      const Image& mask = *shape.mask;
      const Affine& m = shape.placement;
      const double det = m.a * m.d - m.b * m.c;
      const EnginePath path{EngCreatePath()};
      if (path.Get() == nullptr || std::fabs(det) < EPSILON) {
        // A placement without area cannot be inverted for the sampling below, so the region is
        // left with no rectangles.
        PxSetClipRectangles(clip, nullptr, 0);
        break;
      }
      RectD reach = PlacedBounds(m);
      // Only rows and columns common to the band and the placed mask are sampled; floor and ceil
      // round outwards, so partly covered pixels are still tested.
      const LONG top = std::max<LONG>(band.pageRect.top, static_cast<LONG>(std::floor(reach.top)));
      const LONG bottom = std::min<LONG>(band.pageRect.bottom, static_cast<LONG>(std::ceil(reach.bottom)));
      const LONG left = std::max<LONG>(band.pageRect.left, static_cast<LONG>(std::floor(reach.left)));
      const LONG right = std::min<LONG>(band.pageRect.right, static_cast<LONG>(std::ceil(reach.right)));
      // Maps the centre of a page pixel back into the mask's unit square, with the same inverse as
      // in Resampled. Points outside the square count as clipped away.
      auto inside = [&](LONG x, LONG y) {
        const double px = x + 0.5 - m.e, py = y + 0.5 - m.f;
        const double u = (px * m.d - py * m.c) / det, v = (py * m.a - px * m.b) / det;
        if (u < 0 || v < 0 || u >= 1 || v >= 1) return false;
        const int ix = std::min(mask.width - 1, static_cast<int>(u * mask.width));
        const int iy = std::min(mask.height - 1, static_cast<int>(v * mask.height));
        return mask.opaque[static_cast<size_t>(iy) * mask.width + ix] != 0;
      };
      for (LONG y = top; y < bottom; ++y) {
        for (LONG x = left; x < right;) {
          while (x < right && !inside(x, y)) ++x;
          // Each turn of the loop skips the clear pixels and then measures one run, so a row costs
          // one rectangle per run and not one per pixel.
          const LONG start = x;
          while (x < right && inside(x, y)) ++x;
          // No run was found before the right edge; x has reached it, so the loop ends.
          if (x == start) continue;
          // Band coordinates in sixteenths. With an origin of (0, 100), a run from column 8 up to
          // 12 in row 103 gives l = 128, r = 192, t = 48 and b = 64, exactly 4 pixels by 1.
          const FIX l = (start - band.origin.x) * 16, r = (x - band.origin.x) * 16;
          const FIX t = (y - band.origin.y) * 16, b = (y + 1 - band.origin.y) * 16;
          POINTFIX corners[3] = {{r, t}, {r, b}, {l, b}};
          PATHOBJ_bMoveTo(path.Get(), {l, t});
          PATHOBJ_bPolyLineTo(path.Get(), corners, 3);
          PATHOBJ_bCloseFigure(path.Get());
        }
      }
      if (!PxIntersectClipPath(clip, path.Get(), FP_WINDINGMODE)) throw HostError("cannot clip to a mask", GetLastError());
      break;
    }
  }
  return clip;
}

// Offers a call to the driver and, if it does not draw, to the engine. The driver is passed over
// when the surface does not hook the function or the entry is missing; FALSE from it also leads to
// the engine, which is how the path hooks hand back mixes, brushes and clips they cannot send.
// Both get the same arguments, so anything enumerated through a pointer has to be restarted, as
// Restarted does.
template <class Function, class Engine, class... Args>
void PageReplay::DriverOrEngine(const Band& band, FLONG hook, ULONG index, const char* what, Engine&& engine,
                                Args... args) const {
  auto drv = driver_.Entry<Function>(index);
  if ((band.hooks & hook) != 0 && drv != nullptr && drv(args...)) return;
  if (!engine(args...)) CannotDraw(what);
}

void PageReplay::DrawFill(const Band& band, CLIPOBJ* clip, const FillItem& fill) {
  const EnginePath path = MakePath(fill.path, band.origin);
  const FLONG options = fill.evenOdd ? FP_ALTERNATEMODE : FP_WINDINGMODE;
  BRUSHOBJ* brush = Brush(fill.color, band.so, fill.brush);
  // Negative in the lower bands, so that a pattern runs on from one band to the next. In
  // DrvFillPath, PageBrushOrigin adds the band's offset again: for a band at row 600, -600 + 600
  // puts the pattern's start back at the top of the page.
  POINTL brushOrigin = band.BrushOrigin();
  DriverOrEngine<PFN_DrvFillPath>(
      band, HOOK_FILLPATH, INDEX_DrvFillPath, "a filled path", Restarted<EngFillPath, PATHOBJ_vEnumStart>(path.Get()),
      band.so, path.Get(), clip, brush, &brushOrigin, COPY_MIX, options);
}

// The path is already in device pixels and goes with the identity transform, so the pen width,
// dash lengths and phase are taken as pixels too.
void PageReplay::DrawStroke(const Band& band, CLIPOBJ* clip, const StrokeItem& stroke) {
  const EnginePath path = MakePath(stroke.path, band.origin);
  std::vector<FLOAT_LONG> style;
  for (double d : stroke.pen.dashes) style.push_back(FLOAT_LONG{static_cast<FLOATL>(d)});
  LINEATTRS attrs{};
  // LA_GEOMETRIC also makes the width a floating-point value: the driver's PenReach reads
  // elWidth.e under this flag and otherwise assumes a reach of one dot.
  attrs.fl = LA_GEOMETRIC | (style.empty() ? 0 : LA_STYLED);
  attrs.iJoin = stroke.pen.join == Pen::Join::ROUND ? JOIN_ROUND : stroke.pen.join == Pen::Join::BEVEL ? JOIN_BEVEL : JOIN_MITER;
  attrs.iEndCap = stroke.pen.cap == Pen::Cap::ROUND ? ENDCAP_ROUND : stroke.pen.cap == Pen::Cap::SQUARE ? ENDCAP_SQUARE : ENDCAP_BUTT;
  attrs.elWidth.e = static_cast<FLOATL>(stroke.pen.width);
  attrs.eMiterLimit = static_cast<FLOATL>(stroke.pen.miterLimit);
  attrs.cstyle = static_cast<ULONG>(style.size());
  // Points into the local vector, which must neither change nor go out of scope before the drawing
  // call below has returned.
  attrs.pstyle = style.empty() ? nullptr : style.data();
  attrs.elStyleState.e = static_cast<FLOATL>(stroke.pen.dashPhase);
  BRUSHOBJ* brush = Brush(stroke.color, band.so);
  POINTL brushOrigin = band.BrushOrigin();
  DriverOrEngine<PFN_DrvStrokePath>(band, HOOK_STROKEPATH, INDEX_DrvStrokePath, "a stroked path",
                                    Restarted<EngStrokePath, PATHOBJ_vEnumStart>(path.Get()), band.so, path.Get(), clip,
                                    identity_, brush, &brushOrigin, &attrs, COPY_MIX);
}

void PageReplay::DrawRect(const Band& band, CLIPOBJ* clip, const RectItem& rect) {
  // Edges are whole pixels, so no rounding is needed. A rectangle reaching past the band keeps its
  // full size here, and the clip cuts it.
  RECTL r = {rect.left - band.origin.x, rect.top - band.origin.y, rect.right - band.origin.x, rect.bottom - band.origin.y};
  BRUSHOBJ* brush = Brush(rect.color, band.so);
  POINTL brushOrigin = band.BrushOrigin();
  DriverOrEngine<PFN_DrvBitBlt>(band, HOOK_BITBLT, INDEX_DrvBitBlt, "a rectangle", EngBitBlt, band.so, nullptr, nullptr,
                                clip, nullptr, &r, nullptr, nullptr, brush, &brushOrigin, ROP4_PATCOPY);
}

namespace {

// Compares without regard to ASCII case. The whole name must match: "Courier" does not find
// "Courier New", because the face has a space where its terminating zero is required.
bool SameFaceName(const IFIMETRICS* ifi, const std::string& name) {
  // The name is found by a byte offset from the start of the structure. An offset outside the
  // structure means no match, and `room` below stops the comparison at the structure's end if the
  // zero is missing.
  if (ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis) return false;
  const auto* face = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  const size_t room = (ifi->cjThis - static_cast<ULONG>(ifi->dpwszFaceName)) / 2;
  size_t i = 0;
  for (; i < name.size(); ++i) {
    if (i >= room || face[i] > 0x7F || std::tolower(face[i]) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
  }
  return i < room && face[i] == 0;
}

// The glyph handle of a character in a glyph set; `fallback` when none.
HGLYPH HandleOf(const FD_GLYPHSET* set, char16_t character, HGLYPH fallback) {
  for (ULONG r = 0; set != nullptr && r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    // The upper end is exclusive: a run from 0x20 with 95 glyphs covers 0x20 to 0x7E, and 'A'
    // (0x41) is entry 33. A run without a handle table is passed over.
    if (character >= run.wcLow && character < run.wcLow + run.cGlyphs && run.phg != nullptr) {
      return run.phg[character - run.wcLow];
    }
  }
  return fallback;
}

}  // namespace

// Finds a printer font by name and scales it with the text's matrix. The result is cached by name
// and matrix, so the driver's faces are searched once per size; Release deletes the fonts.
FONTOBJ* PageReplay::DeviceFont(SURFOBJ* so, const TextItem& text) {
  auto key = std::make_pair(text.printerFace, std::vector<double>(text.matrix, text.matrix + 4));
  auto found = deviceFonts_.find(key);
  if (found != deviceFonts_.end()) return found->second;
  auto query = driver_.Entry<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  // Faces are numbered from 1 and the search normally ends at the first one the driver does not
  // know. This bound ends it for a driver that answers every number.
  constexpr ULONG MOST_FACES = 4096;
  for (ULONG face = 1; query != nullptr && face <= MOST_FACES; ++face) {
    ULONG_PTR id = 0;
    const IFIMETRICS* ifi = query(so->dhpdev, 0, face, &id);
    if (ifi == nullptr) break;
    if (!SameFaceName(ifi, text.printerFace)) continue;
    // Em space to device pixels, per notional unit of the face.
    const double units = ifi->fwdUnitsPerEm;
    // The matrix maps one em to pixels while the font's metrics count notional units, hence the
    // division: 50 pixels per em and 1000 units per em give 0.05 pixels per unit.
    const FD_XFORM xform = {static_cast<FLOATL>(text.matrix[0] / units), static_cast<FLOATL>(text.matrix[1] / units),
                            static_cast<FLOATL>(text.matrix[2] / units), static_cast<FLOATL>(text.matrix[3] / units)};
    FONTOBJ* font = PxCreateDeviceFontObj(face, ifi, &xform);
    if (font == nullptr) throw HostError("cannot use the printer font \"" + text.printerFace + "\"", GetLastError());
    deviceFonts_.emplace(std::move(key), font);
    return font;
  }
  throw HostError("the printer offers no font \"" + text.printerFace + "\" (printer fonts may be off)",
                  ERROR_INVALID_PARAMETER);
}

// Draws text with a font that lives in the printer. Characters are turned into the driver's glyph
// handles, and of the positions on the page only the first glyph's is used; the others follow from
// the printer's widths.
void PageReplay::DrawDeviceText(const Band& band, CLIPOBJ* clip, const TextItem& text) {
  FONTOBJ* font = DeviceFont(band.so, text);
  auto tree = driver_.Entry<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
  auto widths = driver_.Entry<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  ULONG_PTR id = 0;
  const auto* set = tree == nullptr ? nullptr
                                    : static_cast<const FD_GLYPHSET*>(tree(band.so->dhpdev, 0, font->iFace, QFT_GLYPHSET, &id));
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  std::vector<HGLYPH> glyphs;
  std::u16string characters;
  for (const TextItem::Glyph& g : text.glyphs) {
    // Characters outside the glyph set, or all of them when the driver offers no set, get the
    // font's default character, so the three lists stay equally long.
    glyphs.push_back(HandleOf(set, g.character, ifi->chDefaultChar));
    characters.push_back(g.character);
  }
  // The engine lays the string out with the device's widths (28.4 pixels).
  std::vector<USHORT> advances(glyphs.size());
  // An empty run needs no widths and passes; a run with glyphs cannot be placed without them and
  // is an error.
  if (glyphs.empty() || widths == nullptr ||
      !widths(band.so->dhpdev, font, QAW_GETWIDTHS, glyphs.data(), advances.data(), static_cast<ULONG>(glyphs.size()))) {
    if (!glyphs.empty()) throw HostError("the printer font gives no widths", GetLastError());
  }
  std::vector<POINTFIX> origins;
  const PointD start = text.glyphs.empty() ? PointD{0, 0} : text.glyphs.front().origin;
  LONG x = ToFix(start.x - band.origin.x);
  const LONG y = ToFix(start.y - band.origin.y);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    origins.push_back({x, y});
    // Both values are in sixteenths, so fractions of a pixel add up without rounding: a start at
    // 160 (10 pixels) and a width of 120 (7.5) put the second glyph at 280, which is 17.5 pixels.
    x += advances[i];
  }
  const EngineString string{
      PxCreateStrObj(font, glyphs.data(), origins.data(), static_cast<ULONG>(glyphs.size()), characters.c_str())};
  if (string.Get() == nullptr) CannotDraw("a text run");
  // True here because the origins were built from the font's own widths on one baseline. DrawText
  // places its glyphs individually and so does not set these flags.
  string.Get()->flAccel |= SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
  BRUSHOBJ* brush = Brush(text.color, band.so);
  POINTL origin = {0, 0};
  DriverOrEngine<PFN_DrvTextOut>(
      band, HOOK_TEXTOUT, INDEX_DrvTextOut, "a text run in a printer font", Restarted<EngTextOut, STROBJ_vEnumStart>(string.Get()),
      band.so, string.Get(), font, clip, nullptr, nullptr, brush, nullptr, &origin, COPY_MIX);
}

// Text with a printer face goes to DrawDeviceText; the rest uses a font from the job, with glyph
// numbers and positions exactly as the page gives them.
void PageReplay::DrawText(const Band& band, CLIPOBJ* clip, const TextItem& text) {
  if (!text.printerFace.empty()) {
    DrawDeviceText(band, clip, text);
    return;
  }
  FONTOBJ* font = fonts_.Font(text);
  std::vector<HGLYPH> glyphs;
  std::vector<POINTFIX> origins;
  std::u16string characters;
  for (const TextItem::Glyph& g : text.glyphs) {
    glyphs.push_back(g.id);
    origins.push_back({ToFix(g.origin.x - band.origin.x), ToFix(g.origin.y - band.origin.y)});
    characters.push_back(g.character);
  }
  const EngineString string{
      PxCreateStrObj(font, glyphs.data(), origins.data(), static_cast<ULONG>(glyphs.size()), characters.c_str())};
  if (string.Get() == nullptr) CannotDraw("a text run");
  BRUSHOBJ* brush = Brush(text.color, band.so);
  POINTL origin = {0, 0};
  DriverOrEngine<PFN_DrvTextOut>(
      band, HOOK_TEXTOUT, INDEX_DrvTextOut, "a text run", Restarted<EngTextOut, STROBJ_vEnumStart>(string.Get()),
      band.so, string.Get(), font, clip, nullptr, nullptr, brush, nullptr, &origin, COPY_MIX);
}

// Chooses among three calls: a plain copy, a one-to-one transfer with a mask or colour reduction,
// and a stretch. The less a call asks for, the earlier it is tried.
void PageReplay::DrawImage(const Band& band, CLIPOBJ* clip, const PreparedImage& image) {
  if (image.empty) return;
  // The locks last until the function returns, which covers both the driver's and the engine's
  // attempt. For a stencil the same surface is locked twice, once for each role.
  const LockedSurface lockedSource{EngLockSurface(image.source)};
  const LockedSurface lockedMask{image.mask == nullptr ? nullptr : EngLockSurface(image.mask)};
  SURFOBJ* so = band.so;
  SURFOBJ* source = lockedSource.Get();
  SURFOBJ* mask = lockedMask.Get();
  RECTL dest = {image.dest.left - band.origin.x, image.dest.top - band.origin.y, image.dest.right - band.origin.x,
                image.dest.bottom - band.origin.y};
  RECTL sourceRect = {0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy};
  POINTL sourcePoint = {0, 0};
  POINTL brushOrigin = band.BrushOrigin();
  COLORADJUSTMENT adjustment = adjustment_;
  // The widths are signed, so a mirrored image does not pass as unscaled: edges 300 to 200 give
  // -100 against a source width of 100, and it goes to the stretch.
  const bool unscaled = dest.right - dest.left == sourceRect.right && dest.bottom - dest.top == sourceRect.bottom;
  // The BMF constants for 1 to 24 bits rise with the depth, so a greater value means more colours
  // than the band holds. Such an image needs halftoning, which a plain copy does not do.
  const bool reducesColors = source->iBitmapFormat > so->iBitmapFormat;
  if (unscaled && mask == nullptr && !reducesColors) {
    DriverOrEngine<PFN_DrvCopyBits>(band, HOOK_COPYBITS, INDEX_DrvCopyBits, "an image", EngCopyBits, so, source, clip,
                                    image.xlate, &dest, &sourcePoint);
    return;
  }
  if (unscaled) {
    // The engine halftones what the driver leaves to it.
    DriverOrEngine<PFN_DrvBitBlt>(
        band, HOOK_BITBLT, INDEX_DrvBitBlt, "an image",
        [&](auto...) {
          // EngStretchBlt has a different parameter list from DrvBitBlt, so the lambda ignores the
          // arguments it is given and uses the captured ones. The call enlarges nothing; it is
          // made for its HALFTONE mode.
          return EngStretchBlt(so, source, mask, clip, image.xlate, &adjustment, &brushOrigin, &dest, &sourceRect,
                               &sourcePoint, HALFTONE);
        },
        so, source, mask, clip, image.xlate, &dest, &sourcePoint, &sourcePoint, nullptr, &brushOrigin,
        mask == nullptr ? ROP4_SRCCOPY : ROP4_SRCCOPY_MASKED);
    return;
  }
  DriverOrEngine<PFN_DrvStretchBlt>(band, HOOK_STRETCHBLT, INDEX_DrvStretchBlt, "an image", EngStretchBlt, so, source,
                                    mask, clip, image.xlate, &adjustment, &brushOrigin, &dest, &sourceRect, &sourcePoint,
                                    HALFTONE);
}

// Sends printer data or embedded PostScript straight to the driver through the engine's escapes.
// The clip applies to PostScript alone; pass-through data go out as they are.
void PageReplay::DrawEscape(const Band& band, CLIPOBJ* clip, const EscapeItem& escape) {
  if (escape.kind == EscapeItem::Kind::PASSTHROUGH) {
    // One escape carries at most a 16-bit count of bytes.
    constexpr std::size_t MOST_BYTES = 0xFFFF;
    // 100000 bytes go out as two escapes of 65535 and 34465 bytes, each with its own count in
    // front. Empty data send nothing.
    for (std::size_t at = 0; at < escape.data.size(); at += MOST_BYTES) {
      const auto count = static_cast<WORD>(std::min(MOST_BYTES, escape.data.size() - at));
      std::vector<std::uint8_t> input(sizeof count + count);
      std::memcpy(input.data(), &count, sizeof count);
      std::memcpy(input.data() + sizeof count, escape.data.data() + at, count);
      // The escape must report the full count of this piece; anything else, a partial count
      // included, ends the page with an error.
      if (PxExtEscape(band.so, PASSTHROUGH, static_cast<ULONG>(input.size()), input.data(), 0, nullptr) != count) {
        throw HostError("the graphics library did not pass the page's printer data through", GetLastError());
      }
    }
    return;
  }
  struct {
    DWORD size;
    DWORD level;
    POINTFIX corners[3];
  } header{};
  // Two DWORDs and three points of 8 bytes make 32. The header is copied into the escape's input
  // byte for byte, so padding would shift the PostScript behind it.
  static_assert(sizeof header == 32);
  // Checked before the addition below, which would otherwise wrap around in the 32-bit size field.
  if (escape.data.size() > 0xFFFFFFFFu - sizeof header) CannotDraw("embedded PostScript this large");
  header.size = static_cast<DWORD>(sizeof header + escape.data.size());
  header.level = escape.level;
  RECTL bounds{};  // the corners' dots, in the band
  for (int i = 0; i < 3; ++i) {
    header.corners[i] = {ToFix(escape.corners[i].x - band.origin.x), ToFix(escape.corners[i].y - band.origin.y)};
    // The shift rounds down, and the far edges are exclusive: a corner at 10.5 is 168 in
    // sixteenths and gives the dot from 10 to 11. A single corner thus already makes a rectangle
    // that is not empty.
    const RECTL dot = {header.corners[i].x >> 4, header.corners[i].y >> 4, (header.corners[i].x >> 4) + 1,
                       (header.corners[i].y >> 4) + 1};
    bounds = i == 0 ? dot
                    : RECTL{std::min(bounds.left, dot.left), std::min(bounds.top, dot.top),
                            std::max(bounds.right, dot.right), std::max(bounds.bottom, dot.bottom)};
  }
  std::vector<std::uint8_t> input(header.size);
  std::memcpy(input.data(), &header, sizeof header);
  std::copy(escape.data.begin(), escape.data.end(), input.begin() + sizeof header);
  if (PxDrawEscape(band.so, ENCAPSULATED_POSTSCRIPT, clip, &bounds, header.size, input.data()) != 1) {
    const DWORD error = GetLastError();
    throw HostError(error == ERROR_NOT_SUPPORTED
                        ? "the printer's model has no PostScript personality for the page's embedded PostScript"
                        : "the graphics library cannot print the page's embedded PostScript",
                    error);
  }
}

// Prepares an item's bitmap when the first band needs it and returns the same one to later bands.
const PageReplay::PreparedImage& PageReplay::ImageOf(const Item& item, const std::shared_ptr<const Image>& image,
                                                     const Affine& placement, Rgb stencilColor, bool stencil) {
  // The key is the item's address, so the page's items must not move or be replaced while the
  // replay exists.
  auto found = imageOfItem_.find(&item);
  if (found == imageOfItem_.end()) {
    found = imageOfItem_.emplace(&item, &PrepareImage(image, placement, stencilColor, stencil)).first;
  }
  return *found->second;
}

void PageReplay::DrawItem(Band& band, const Item& item) {
  CLIPOBJ* clip = ClipFor(band, item.clip);
  // Tested before the drawing, so an item with nothing visible costs neither a brush nor a
  // prepared image. A trivial clip cuts nothing, and its bounds are not consulted.
  if (clip->iDComplexity != DC_TRIVIAL && (clip->rclBounds.left >= clip->rclBounds.right ||
                                           clip->rclBounds.top >= clip->rclBounds.bottom)) {
    return;  // clipped away in this band
  }
  std::visit(Overloaded{
                 [&](const FillItem& fill) { DrawFill(band, clip, fill); },
                 [&](const StrokeItem& stroke) { DrawStroke(band, clip, stroke); },
                 [&](const RectItem& rect) { DrawRect(band, clip, rect); },
                 [&](const TextItem& text) { DrawText(band, clip, text); },
                 [&](const ImageItem& image) {
                   // The colour 0 is a filler: PrepareImage reads that argument for stencils
                   // alone.
                   DrawImage(band, clip, ImageOf(item, image.image, image.placement, 0, false));
                 },
                 [&](const StencilItem& stencil) {
                   DrawImage(band, clip, ImageOf(item, stencil.mask, stencil.placement, stencil.color, true));
                 },
                 [&](const EscapeItem& escape) { DrawEscape(band, clip, escape); },
             },
             item.draw);
}

// Draws what the page has in one band, in the page's order, so that later items cover earlier
// ones. `origin` is the band's top-left pixel on the page.
void PageReplay::DrawBand(SURFOBJ* so, POINTL origin) {
  PX_SURFACE_INFO info{};
  if (!PxQuerySurface(so->hsurf, &info)) throw HostError("the band surface is not the engine's", GetLastError());
  Band band{so, origin, info.flHooks,
            {origin.x, origin.y, origin.x + so->sizlBitmap.cx, origin.y + so->sizlBitmap.cy}, {}};
  // Escapes reach the printer once a page, in its first band, clipped as on
  // the whole page: the printer data they carry are not drawn into bands.
  Band wholePage{so, origin, info.flHooks, {0, 0, printable_.cx, printable_.cy}, {}};
  // The flag is set before anything is drawn, so escapes are not sent again by a further call,
  // even when this one ends in an exception.
  const bool firstBand = !escapesSent_;
  escapesSent_ = true;
  for (size_t i = 0; i < page_.items.size(); ++i) {
    const Item& item = page_.items[i];
    if (std::holds_alternative<EscapeItem>(item.draw)) {
      // Uses the region of the whole page, with a clip cache of its own: the band's regions are
      // cut to the band and would lose what an escape draws farther down. The bounds test is
      // skipped because escapes have none.
      if (firstBand) DrawItem(wholePage, item);
    } else if (Meets(bounds_[i], band.pageRect)) {
      DrawItem(band, item);
    }
  }
}
