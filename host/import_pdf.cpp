/*
 * Turns the selected pages of a PDF into display-list pages by running them through a MuPDF device
 * whose callbacks append items and clips instead of drawing. ImportPdf opens the file and calls
 * RunPage for a page at a time; the callbacks work on the DeviceState the device points to. MuPDF
 * fails by longjmp and the C++ code by exceptions, so Guarded stores C++ failures in the state,
 * and small wrappers turn MuPDF failures into null or false. An item refers to its clip by index,
 * so clips stay in the page after they are popped.
 */
#include "host/import_pdf.h"

#include "host/font_names.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Drops a pixmap when the scope ends, also when an import error is thrown.
struct PixmapDrop {
  // The pixmap may be null, which fz_drop_pixmap ignores; ImageOfPixmap relies on that when it had
  // nothing to convert. Do not copy the struct: each copy would drop the same reference again.
  fz_context* ctx;
  fz_pixmap* pixmap;
  ~PixmapDrop() { fz_drop_pixmap(ctx, pixmap); }
};

// ---- MuPDF calls that may throw, caught where no C++ object is in scope -------------

bool ToRgb(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params params, float* rgb) {
  // MuPDF throws by longjmp, which runs no destructors, so the fz_try body holds C calls alone and
  // the outcome leaves as a flag. `done` changes after the jump, not before it, and so needs no
  // fz_var.
  bool done = true;
  fz_try(ctx) { fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params); }
  fz_catch(ctx) { done = false; }
  return done;
}

// The image decoded, once the size it claims is within the budget; throws
// ImportError naming `what` when MuPDF cannot decode it.
fz_pixmap* ImagePixmap(fz_context* ctx, fz_image* image, fz_matrix ctm, const char* what) {
  // MuPDF decodes into the image's components and an alpha a pixel.
  CheckImageSize(image->w, image->h, std::int64_t{image->n} + 1);
  fz_pixmap* pixmap = nullptr;
  fz_var(pixmap);
  fz_try(ctx) { pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, &ctm, nullptr, nullptr); }
  fz_catch(ctx) { pixmap = nullptr; }
  // The C++ exception is thrown after the fz_try block has ended. Thrown from inside it, the
  // exception would skip the code that takes the block off MuPDF's error stack.
  if (pixmap == nullptr) throw ImportError(std::string(what) + " cannot be decoded");
  return pixmap;
}

// The result is a new pixmap that the caller must drop, or null on failure. The last argument
// keeps the alpha channel, from which ImageOfPixmap makes `opaque`.
fz_pixmap* RgbPixmap(fz_context* ctx, fz_pixmap* pixmap, fz_color_params params) {
  fz_pixmap* converted = nullptr;
  fz_var(converted);
  fz_try(ctx) { converted = fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr, params, 1); }
  fz_catch(ctx) { converted = nullptr; }
  return converted;
}

// The matrix is applied to the outline here, so the caller converts the path with the identity.
// Null stands for a failure as well as for a glyph without an outline, and TextOutline skips both.
fz_path* GlyphOutline(fz_context* ctx, fz_font* font, int glyph, fz_matrix m) {
  fz_path* path = nullptr;
  fz_var(path);
  fz_try(ctx) { path = fz_outline_glyph(ctx, font, glyph, m); }
  fz_catch(ctx) { path = nullptr; }
  return path;
}

// Renders with 8 bits of antialiasing and no scissor. The caller drops the result; null makes
// FillText leave the glyph out.
fz_pixmap* GlyphPixmap(fz_context* ctx, fz_font* font, int glyph, fz_matrix m) {
  fz_pixmap* pixmap = nullptr;
  fz_var(pixmap);
  fz_try(ctx) { pixmap = fz_render_glyph_pixmap(ctx, font, glyph, &m, nullptr, 8); }
  fz_catch(ctx) { pixmap = nullptr; }
  return pixmap;
}

fz_pixmap* ShadePixmap(fz_context* ctx, fz_shade* shade, fz_matrix ctm, fz_irect box, fz_color_params params) {
  // The pointer is set inside fz_try and read again in fz_catch, so fz_var is needed: without it
  // the value after a longjmp is indeterminate, and the drop below could miss the pixmap or get a
  // stale pointer.
  fz_pixmap* pixmap = nullptr;
  fz_var(pixmap);
  fz_try(ctx) {
    // The pixmap has an alpha channel and is cleared to transparent, so the parts the shading does
    // not reach keep alpha 0 and end up not opaque in the image.
    pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 1);
    fz_clear_pixmap(ctx, pixmap);
    fz_paint_shade(ctx, shade, nullptr, ctm, pixmap, params, box, nullptr, nullptr);
  }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pixmap);
    pixmap = nullptr;
  }
  return pixmap;
}

// ---- the device ------------------------------------------------------------------------

// The font files of the whole document: pages that use the same font get the
// same file, so that printing opens it once for the job.
class DocumentFonts {
 public:
  // Answers the first file seen with the same content, or keeps this one as the first. The hash
  // just narrows the search; face index, name and bytes are compared in full, so two fonts whose
  // hashes collide stay apart.
  std::shared_ptr<const FontFile> Shared(std::shared_ptr<const FontFile> file) {
    const std::string_view bytes(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
    auto& candidates = files_[std::hash<std::string_view>{}(bytes)];
    for (const auto& known : candidates) {
      if (known->faceIndex == file->faceIndex && known->name == file->name && known->bytes == file->bytes) return known;
    }
    candidates.push_back(file);
    return file;
  }

 private:
  std::unordered_map<std::size_t, std::vector<std::shared_ptr<const FontFile>>> files_;
};

// What the device is building, kept outside MuPDF's C structure.
struct DeviceState {
  Page page;
  // Values are indices into page.clips, or -1 for no clip. Popping an entry leaves the clip itself
  // in the page, since items already made may refer to it.
  std::vector<int> clips;  // the clip stack: each entry the clip in force after it
  int suppress = 0;        // inside a soft mask's definition: nothing is drawn
  std::string error;       // the first failure; the rest of the page is then ignored
  PageImageBudget images;
  // A null value records a font without a usable file, so that FontOf does not examine it again
  // for the next span.
  std::map<fz_font*, std::shared_ptr<const FontFile>> fonts;
  DocumentFonts* documentFonts = nullptr;  // of the document, set for every page
  double width = 0, height = 0;  // of the printable area, for shadings
  // Tiles being collected: the items and clips they start at, and the repeat.
  struct Tile {
    // Positions in page.items and page.clips when the pattern began; whatever lies from there to
    // the end at EndTile belongs to the pattern's cell.
    size_t firstItem, firstClip;
    fz_rect area, view;
    float xstep, ystep;
    fz_matrix ctm;
  };
  std::vector<Tile> tiles;

  int Clip() const { return clips.empty() ? -1 : clips.back(); }
  bool Drawing() const { return error.empty() && suppress == 0; }
};

// `base` must stay the first member: MuPDF hands the callbacks a pointer to it, and StateOf casts
// that pointer back to the whole struct.
struct ListDevice {
  fz_device base;
  DeviceState* state;
};

DeviceState& StateOf(fz_device* dev) { return *reinterpret_cast<ListDevice*>(dev)->state; }

// Runs a callback's body; a C++ failure is kept as the page's error instead
// of passing through MuPDF.
template <class Body>
void Guarded(fz_device* dev, Body body) {
  // After the first failure later callbacks do nothing, not even PopClip, so the clip stack may
  // stay unbalanced. That has no effect, because ImportPdf gives up the document when `error` is
  // set.
  DeviceState& state = StateOf(dev);
  if (!state.error.empty()) return;
  try {
    body(state);
  } catch (const std::exception& e) {
    state.error = e.what();
  } catch (...) {
    state.error = "unknown failure";
  }
}

Rgb ToColor(const float rgb[3], float alpha) {
  // Partly transparent colours are seen against white paper.
  auto channel = [&](float v) {
    // Black at alpha 0.5 gives 1 - 0.5 * 1 = 0.5 and so 128 in each channel. Red goes into the
    // lowest byte, so opaque pure red is 0x0000FF.
    const float seen = 1 - alpha * (1 - std::clamp(v, 0.0f, 1.0f));
    return static_cast<Rgb>(std::lround(seen * 255));
  };
  return channel(rgb[0]) | channel(rgb[1]) << 8 | channel(rgb[2]) << 16;
}

// The colour of a fill or stroke, or false when it cannot be had or is clear.
bool ColorOf(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha, fz_color_params params, Rgb& out) {
  // False makes the callers leave the item out without an error; an alpha of up to 0.01 counts as
  // invisible.
  if (alpha <= 0.01f || cs == nullptr) return false;
  float rgb[3] = {0, 0, 0};
  if (!ToRgb(ctx, cs, color, params, rgb)) return false;
  out = ToColor(rgb, alpha);
  return true;
}

// Builds a display-list path from a MuPDF path, through a transform.
struct PathBuilder {
  Path path;
  fz_matrix ctm;
  bool failed = false;
  PointD current{0, 0};
  PointD Map(float x, float y) const {
    const fz_point p = fz_transform_point_xy(x, y, ctm);
    return {p.x, p.y};
  }
};

// The walker's steps are called from C code, so an exception, such as one from a growing vector,
// must not leave them. It becomes a flag that ConvertPath turns back into an exception once the
// walk is over.
template <class Step>
void Build(void* arg, Step step) {
  auto* builder = static_cast<PathBuilder*>(arg);
  try {
    step(*builder);
  } catch (...) {
    builder->failed = true;
  }
}

// The null entries are the optional steps; MuPDF then expresses those segments through the four
// given ones. A rectangle thus arrives as a move, three lines and a close, the shape AsRect looks
// for.
const fz_path_walker WALKER = {
    [](fz_context*, void* arg, float x, float y) {
      Build(arg, [&](PathBuilder& b) {
        b.current = b.Map(x, y);
        b.path.MoveTo(b.current);
      });
    },
    [](fz_context*, void* arg, float x, float y) {
      Build(arg, [&](PathBuilder& b) {
        b.current = b.Map(x, y);
        b.path.LineTo(b.current);
      });
    },
    [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
      Build(arg, [&](PathBuilder& b) {
        b.current = b.Map(x3, y3);
        b.path.CubicTo(b.Map(x1, y1), b.Map(x2, y2), b.current);
      });
    },
    [](fz_context*, void* arg) { Build(arg, [&](PathBuilder& b) { b.path.Close(); }); },
    nullptr, nullptr, nullptr, nullptr,
};

// The path in device pixels; throws when MuPDF could not walk it.
Path ConvertPath(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  // Points go through `ctm` as they are collected, so the result is in device pixels already. A
  // stroke's width is not part of the path, which is why PenOf scales it separately.
  PathBuilder builder;
  builder.ctm = ctm;
  bool walked = true;
  fz_try(ctx) { fz_walk_path(ctx, path, &WALKER, &builder); }
  fz_catch(ctx) { walked = false; }
  if (!walked || builder.failed) throw ImportError("a path cannot be read");
  return std::move(builder.path);
}

// An axis-aligned rectangle path as whole pixels, when it is one.
bool AsRect(const Path& path, RectItem& rect) {
  using Op = Path::Op;
  // A missing close is accepted because a filled outline is closed implicitly. Five steps that end
  // in a line back to the start do not match and stay a general path.
  const bool shape = (path.ops.size() == 5 && path.ops[4] == Op::CLOSE) || path.ops.size() == 4;
  if (!shape || path.ops[0] != Op::MOVE || path.ops[1] != Op::LINE || path.ops[2] != Op::LINE || path.ops[3] != Op::LINE) {
    return false;
  }
  const PointD* p = path.points.data();
  // The corners may run along x first, as (0,0) (10,0) (10,5) (0,5), or along y first. The
  // comparison is exact, so a slightly skewed shape stays a path.
  const bool xFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool yFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!xFirst && !yFirst) return false;
  const RectD r = path.Bounds();
  // Clamping comes first so that the rounded value fits 32 bits. Edges from 10.4 to 20.6 become 10
  // and 21.
  auto edge = [](double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1e8, 1e8))); };
  rect.left = edge(r.left);
  rect.top = edge(r.top);
  rect.right = edge(r.right);
  rect.bottom = edge(r.bottom);
  return true;
}

Pen PenOf(const fz_stroke_state* stroke, fz_matrix ctm) {
  Pen pen;
  const double scale = fz_matrix_expansion(ctm);
  pen.width = std::max(0.0, double(stroke->linewidth) * scale);
  // The start cap stands for both ends of the line.
  pen.cap = stroke->start_cap == FZ_LINECAP_ROUND ? Pen::Cap::ROUND
            : stroke->start_cap == FZ_LINECAP_SQUARE ? Pen::Cap::SQUARE
                                                     : Pen::Cap::BUTT;
  pen.join = stroke->linejoin == FZ_LINEJOIN_ROUND ? Pen::Join::ROUND
             : stroke->linejoin == FZ_LINEJOIN_BEVEL ? Pen::Join::BEVEL
                                                     : Pen::Join::MITER;
  pen.miterLimit = stroke->miterlimit;
  double total = 0;
  // At most 32 dash lengths are read, and a negative one counts as 0.
  for (int i = 0; i < std::clamp(stroke->dash_len, 0, 32); ++i) {
    pen.dashes.push_back(std::max(0.0, double(stroke->dash_list[i]) * scale));
    total += pen.dashes.back();
  }
  // A pattern whose lengths add up to nothing would make no headway along the line, so it becomes
  // a solid line.
  if (total <= 0) pen.dashes.clear();
  pen.dashPhase = stroke->dash_phase * scale;
  return pen;
}

// An image of a MuPDF pixmap: grey or colour, un-premultiplied, its alpha as
// `opaque`; counted in the page's images.
std::shared_ptr<const Image> ImageOfPixmap(fz_context* ctx, DeviceState& state, fz_pixmap* pixmap,
                                           fz_color_params params, bool maskOnly) {
  // Grey is kept when there is exactly one component beside alpha; other pixmaps go through RGB. A
  // mask needs no colours, so it skips the conversion, whatever its colour space.
  const bool grey = !maskOnly && pixmap->colorspace != nullptr && fz_colorspace_is_gray(ctx, pixmap->colorspace) &&
                    pixmap->n - pixmap->alpha == 1;
  fz_pixmap* source = pixmap;
  fz_pixmap* converted = nullptr;
  if (!maskOnly && !grey) {
    converted = RgbPixmap(ctx, pixmap, params);
    if (converted == nullptr) throw ImportError("an image's colours cannot be converted");
    source = converted;
  }
  const PixmapDrop drop{ctx, converted};
  const int w = source->w, h = source->h, n = source->n;
  // At most three bytes of colour and one of `opaque` a pixel.
  CheckImageSize(w, h, 4);
  Image image = Image::Make(grey || maskOnly ? Image::Format::GREY8 : Image::Format::BGR24, w, h);
  const bool alpha = maskOnly || source->alpha;
  if (alpha) image.opaque.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const unsigned char* from = source->samples + static_cast<std::ptrdiff_t>(y) * source->stride;
    std::uint8_t* to = image.pixels.data() + static_cast<size_t>(y) * image.stride;
    if (!alpha && grey) {
      // Opaque grey samples are taken as they are.
      std::memcpy(to, from, static_cast<size_t>(w));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const unsigned char* px = from + x * n;
      // Alpha is the last component of a pixel. For a mask that is the sample itself, also when
      // the pixmap has one component.
      const int a = alpha ? px[n - 1] : 255;
      if (alpha) image.opaque[static_cast<size_t>(y) * w + x] = a >= 128 ? 1 : 0;
      // A mask's pixels are not written here; its shape is carried by `opaque` alone, where a
      // sample of 127 gives 0 and one of 128 gives 1.
      if (maskOnly) continue;
      // MuPDF stores colours multiplied by alpha, and this divides them again: 64 at alpha 128
      // gives 64 * 255 / 128 = 127. A fully clear pixel has no colour to recover and becomes
      // white, which also avoids dividing by zero.
      auto plain = [&](int v) { return static_cast<std::uint8_t>(!alpha ? v : a == 0 ? 255 : std::min(255, v * 255 / a)); };
      if (grey) {
        to[x] = plain(px[0]);
      } else {
        to[3 * x] = plain(px[2]);
        to[3 * x + 1] = plain(px[1]);
        to[3 * x + 2] = plain(px[0]);
      }
    }
  }
  state.images.Take(image);
  return std::make_shared<const Image>(std::move(image));
}

Affine AffineOf(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

std::shared_ptr<const FontFile> FontOf(fz_context* ctx, DeviceState& state, fz_font* font) {
  auto found = state.fonts.find(font);
  if (found != state.fonts.end()) return found->second;
  std::shared_ptr<const FontFile> file;
  // Fonts that fail this test, Type 3 among them, are answered with null, and FillText then draws
  // their glyphs as small stencils.
  if (font->buffer != nullptr && font->ft_face != nullptr && font->t3procs == nullptr) {
    auto made = std::make_shared<FontFile>();
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, font->buffer, &data);
    // The storage belongs to MuPDF's buffer, while the display list outlives the PDF reader, so
    // the bytes are copied.
    made->bytes.assign(data, data + size);
    made->faceIndex = static_cast<std::uint32_t>(static_cast<FT_Face>(font->ft_face)->face_index);
    made->name = font->name;
    const FontNames names = FontNamesOf(made->name);
    made->family = names.family;
    made->style = names.style;
    // `documentFonts` must be set before a page runs, as ImportPdf does. The map entry made below
    // spares later spans of the page the copy and comparison.
    file = state.documentFonts->Shared(made);
  }
  state.fonts.emplace(font, file);
  return file;
}

// The glyph's transform: its text matrix at its origin, into the device.
fz_matrix GlyphMatrix(const fz_text_span* span, const fz_text_item& item, fz_matrix ctm) {
  // The origin replaces the matrix's translation before `ctm` is applied, so `ctm` moves the
  // origin too. Glyphs of one span therefore differ just in e and f.
  fz_matrix trm = span->trm;
  trm.e = item.x;
  trm.f = item.y;
  return fz_concat(trm, ctm);
}

// The outlines of a text's glyphs as one path; glyphs without outlines are left out.
Path TextOutline(fz_context* ctx, const fz_text* text, fz_matrix ctm) {
  Path outline;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    for (int i = 0; i < span->len; ++i) {
      // A negative glyph number marks an item that carries text but no glyph, as when one glyph
      // stands for several characters.
      if (span->items[i].gid < 0) continue;
      fz_path* glyph = GlyphOutline(ctx, span->font, span->items[i].gid, GlyphMatrix(span, span->items[i], ctm));
      if (glyph == nullptr) continue;
      Path part;
      // The glyph path has no guard object, so it is dropped by hand on both ways out.
      try {
        part = ConvertPath(ctx, glyph, fz_identity);
      } catch (...) {
        fz_drop_path(ctx, glyph);
        throw;
      }
      fz_drop_path(ctx, glyph);
      // Steps and points are appended in the same order, so the joined path still pairs each step
      // with its own points.
      outline.ops.insert(outline.ops.end(), part.ops.begin(), part.ops.end());
      outline.points.insert(outline.points.end(), part.points.begin(), part.points.end());
    }
  }
  return outline;
}

void AddItem(DeviceState& state, ::Item item) { state.page.items.push_back(std::move(item)); }

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    Rgb rgb;
    // The cheap tests come first, so that an invisible fill costs no path conversion.
    if (!state.Drawing() || !ColorOf(ctx, cs, color, alpha, params, rgb)) return;
    Path converted = ConvertPath(ctx, path, ctm);
    RectItem rect{};
    // A single rectangle covers the same area under either fill rule, so `evenOdd` is needed in
    // the other branch alone.
    if (AsRect(converted, rect)) {
      rect.color = rgb;
      AddItem(state, {rect, state.Clip()});
    } else {
      AddItem(state, {FillItem{std::move(converted), evenOdd != 0, rgb, {}}, state.Clip()});
    }
  });
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    Rgb rgb;
    if (!state.Drawing() || !ColorOf(ctx, cs, color, alpha, params, rgb)) return;
    // The path is transformed point by point and the pen by the matrix's mean scale; both end in
    // device pixels.
    AddItem(state, {StrokeItem{ConvertPath(ctx, path, ctm), PenOf(stroke, ctm), rgb}, state.Clip()});
  });
}

void PushClip(DeviceState& state, ::Clip clip) {
  // The parent is read before the push below; read afterwards it would be the clip's own index.
  // With clip 3 in force and 7 clips in the page, the new clip gets index 7 and parent 3.
  clip.parent = state.Clip();
  state.page.clips.push_back(std::move(clip));
  state.clips.push_back(static_cast<int>(state.page.clips.size() - 1));
}

// A clip that changes nothing, for a push that pop_clip will undo.
void PushSame(DeviceState& state) { state.clips.push_back(state.Clip()); }

void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect) {
  // Clips are pushed without asking Drawing(), here and in the other clip callbacks: the matching
  // pop_clip comes also inside a soft mask's definition, and a skipped push would make it remove
  // an outer clip.
  Guarded(dev, [&](DeviceState& state) {
    ::Clip clip;
    clip.kind = Clip::Kind::PATH;
    clip.path = ConvertPath(ctx, path, ctm);
    clip.evenOdd = evenOdd != 0;
    PushClip(state, std::move(clip));
  });
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect) {
  Guarded(dev, [&](DeviceState& state) {
    // The stroke's area is taken as its bounds.
    ::Clip clip;
    fz_rect bounds = fz_empty_rect;
    fz_var(bounds);
    fz_try(ctx) { bounds = fz_bound_path(ctx, path, stroke, ctm); }
    // Even when the bounds cannot be had a clip is pushed, because the pop for it will follow.
    fz_catch(ctx) { bounds = fz_empty_rect; }
    clip.rect = {bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    PushClip(state, std::move(clip));
  });
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    Rgb rgb;
    if (!state.Drawing() || !ColorOf(ctx, cs, color, alpha, params, rgb)) return;
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
      std::shared_ptr<const FontFile> font = FontOf(ctx, state, span->font);
      // One item is made for a span. The four matrix values set in the loop are the same for each
      // of its glyphs, since a glyph contributes just its origin; a span with another matrix or
      // font gets its own item.
      TextItem run;
      run.font = font;
      run.color = rgb;
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& glyph = span->items[i];
        if (glyph.gid < 0) continue;
        const fz_matrix m = GlyphMatrix(span, glyph, ctm);
        // Glyphs of absurd size or at no real place are left out.
        const float parts[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
        // A value that is not finite, or has a magnitude of a million or more, drops this glyph
        // alone; the rest of the span goes on.
        if (!std::all_of(std::begin(parts), std::end(parts), [](float v) { return std::isfinite(v) && std::fabs(v) < 1e6f; })) {
          continue;
        }
        if (font != nullptr) {
          run.matrix[0] = m.a;
          run.matrix[1] = m.b;
          run.matrix[2] = m.c;
          run.matrix[3] = m.d;
          // The character is one 16-bit unit, so a code point above 0xFFFF, such as 0x1F600, or
          // below 1 is stored as 0. The glyph number is kept in either case.
          run.glyphs.push_back({static_cast<std::uint32_t>(glyph.gid), {m.e, m.f},
                                static_cast<char16_t>(glyph.ucs > 0 && glyph.ucs < 0x10000 ? glyph.ucs : 0)});
          continue;
        }
        // A font without a file (Type 3): the glyph as MuPDF draws it.
        fz_pixmap* pixmap = GlyphPixmap(ctx, span->font, glyph.gid, m);
        if (pixmap == nullptr) continue;
        const PixmapDrop drop{ctx, pixmap};
        if (pixmap->w <= 0 || pixmap->h <= 0) continue;
        // The pixmap is already in device pixels, so its placement just stretches the unit square
        // to the pixmap's width and height and moves it to the pixmap's own corner.
        AddItem(state, {StencilItem{ImageOfPixmap(ctx, state, pixmap, params, true), {double(pixmap->w), 0, 0, double(pixmap->h), double(pixmap->x), double(pixmap->y)}, rgb},
                        state.Clip()});
      }
      if (!run.glyphs.empty()) AddItem(state, {std::move(run), state.Clip()});
    }
  });
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    Rgb rgb;
    if (!state.Drawing() || !ColorOf(ctx, cs, color, alpha, params, rgb)) return;
    Path outline = TextOutline(ctx, text, ctm);
    // Glyphs without outlines add nothing, and a text made up of such glyphs leaves no item.
    if (!outline.Empty()) AddItem(state, {StrokeItem{std::move(outline), PenOf(stroke, ctm), rgb}, state.Clip()});
  });
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  Guarded(dev, [&](DeviceState& state) {
    ::Clip clip;
    clip.kind = Clip::Kind::PATH;
    // The clip is pushed even if the outline is empty, so that the pop that follows finds its
    // entry.
    clip.path = TextOutline(ctx, text, ctm);
    PushClip(state, std::move(clip));
  });
}

// The stroke is ignored and the glyphs' own outlines are the clip. Guarded is not needed here
// because ClipText uses it.
void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                    fz_rect scissor) {
  ClipText(ctx, dev, text, ctm, scissor);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    // Above this threshold the alpha has no further effect, and the image is added with its own
    // colours.
    if (!state.Drawing() || alpha <= 0.01f) return;
    const PixmapDrop drop{ctx, ImagePixmap(ctx, image, ctm, "an image")};
    // `ctm` maps the unit square onto the page, so the placement is right whatever pixel size
    // MuPDF chose for decoding.
    AddItem(state, {ImageItem{ImageOfPixmap(ctx, state, drop.pixmap, params, false), AffineOf(ctm)}, state.Clip()});
  });
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    Rgb rgb;
    if (!state.Drawing() || !ColorOf(ctx, cs, color, alpha, params, rgb)) return;
    // The mask gives the shape and `rgb` the colour. ImagePixmap throws before the guard holds
    // anything, so a failed decoding leaves nothing to drop.
    const PixmapDrop drop{ctx, ImagePixmap(ctx, image, ctm, "an image mask")};
    AddItem(state, {StencilItem{ImageOfPixmap(ctx, state, drop.pixmap, params, true), AffineOf(ctm), rgb}, state.Clip()});
  });
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect) {
  Guarded(dev, [&](DeviceState& state) {
    const PixmapDrop drop{ctx, ImagePixmap(ctx, image, ctm, "an image mask")};
    ::Clip clip;
    clip.kind = Clip::Kind::MASK;
    // The colour parameters are a formality: with `maskOnly` set no colours are converted.
    clip.mask = ImageOfPixmap(ctx, state, drop.pixmap, fz_default_color_params, true);
    clip.placement = AffineOf(ctm);
    PushClip(state, std::move(clip));
  });
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
  Guarded(dev, [&](DeviceState& state) {
    if (!state.Drawing() || alpha <= 0.01f) return;
    fz_rect bounds = fz_empty_rect;
    fz_var(bounds);
    fz_try(ctx) { bounds = fz_bound_shade(ctx, shade, ctm); }
    fz_catch(ctx) { bounds = fz_empty_rect; }
    // Within the printable area, at no more than about 150 pixels an inch of
    // a 600 dpi page: shadings are smooth.
    bounds = fz_intersect_rect(bounds, fz_make_rect(0, 0, float(state.width), float(state.height)));
    if (fz_is_empty_rect(bounds)) return;
    const double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    // The pixmap is held to about four million pixels: an area of 8000 by 8000 gives sqrt(4e6 /
    // 64e6) = 0.25 and so 2000 by 2000. Smaller areas keep scale 1.
    const double scale = std::min(1.0, std::sqrt(4e6 / (w * h)));
    // The order matters: the shading goes to the page, then its corner to the origin, and then it
    // shrinks, so that the pixmap's box can start at 0, 0.
    const fz_matrix scaled = fz_concat(ctm, fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(float(scale), float(scale))));
    const fz_irect box = {0, 0, std::max(1, int(std::ceil(w * scale))), std::max(1, int(std::ceil(h * scale)))};
    fz_pixmap* pixmap = ShadePixmap(ctx, shade, scaled, box, params);
    if (pixmap == nullptr) throw ImportError("a shading cannot be drawn");
    const PixmapDrop drop{ctx, pixmap};
    // The size is taken from the rounded box, not from the bounds, to keep the pixels true to
    // scale: a width of 10.3 at scale 1 gives 11 columns, placed 11 wide.
    AddItem(state, {ImageItem{ImageOfPixmap(ctx, state, pixmap, params, false), {box.x1 / scale, 0, 0, box.y1 / scale, bounds.x0, bounds.y0}}, state.Clip()});
  });
}

void PopClip(fz_context*, fz_device* dev) {
  Guarded(dev, [&](DeviceState& state) {
    if (!state.clips.empty()) state.clips.pop_back();
  });
}

void BeginMask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
  // A counter, not a flag, because a mask's definition may hold another mask. Clips still change
  // while it is above zero.
  Guarded(dev, [&](DeviceState& state) { ++state.suppress; });
}

void EndMask(fz_context*, fz_device* dev) {
  // The soft mask is not applied: what it masks is drawn whole.
  Guarded(dev, [&](DeviceState& state) {
    if (state.suppress > 0) --state.suppress;
    // MuPDF calls pop_clip once the masked content is done. This entry is the one it removes;
    // without it an outer clip would go too early.
    PushSame(state);
  });
}

// Moves an item or clip by (dx, dy) pixels.
void Shift(Path& path, double dx, double dy) {
  for (PointD& p : path.points) p = {p.x + dx, p.y + dy};
}
void Shift(Affine& m, double dx, double dy) {
  m.e += dx;
  m.f += dy;
}
void Shift(::Item& item, double dx, double dy) {
  std::visit(
      [&](auto& draw) {
        using T = std::decay_t<decltype(draw)>;
        if constexpr (std::is_same_v<T, FillItem> || std::is_same_v<T, StrokeItem>) {
          Shift(draw.path, dx, dy);
        } else if constexpr (std::is_same_v<T, RectItem>) {
          // The offset is rounded once and added to both edges, so the rectangle keeps its size:
          // 2.5 moves left and right by 3 each.
          const auto ix = static_cast<std::int32_t>(std::lround(dx)), iy = static_cast<std::int32_t>(std::lround(dy));
          draw.left += ix, draw.right += ix, draw.top += iy, draw.bottom += iy;
        } else if constexpr (std::is_same_v<T, ImageItem> || std::is_same_v<T, StencilItem>) {
          Shift(draw.placement, dx, dy);
        } else if constexpr (std::is_same_v<T, EscapeItem>) {
          for (PointD& p : draw.corners) p = {p.x + dx, p.y + dy};
        } else {
          // What remains here is a TextItem. A new kind of item needs a branch of its own above.
          for (TextItem::Glyph& g : draw.glyphs) g.origin = {g.origin.x + dx, g.origin.y + dy};
        }
      },
      item.draw);
}

// The most copies of a pattern's cell, and of items and clips in them, one pattern makes.
constexpr size_t MOST_TILE_COPIES = 4096;
// Parts are the copies times the items and clips in a cell: at the full 4096 copies a cell may
// hold 256 of them, and a larger cell may repeat less often.
constexpr double MOST_TILE_PARTS = 1 << 20;

int BeginTile(fz_context*, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm, int) {
  Guarded(dev, [&](DeviceState& state) {
    // The positions are noted before the cell's clip is pushed, so that this clip is copied and
    // moved along with the content.
    state.tiles.push_back({state.page.items.size(), state.page.clips.size(), area, view, xstep, ystep, ctm});
    // Each copy is clipped to the tile's cell.
    ::Clip cell;
    cell.kind = Clip::Kind::PATH;
    cell.path.MoveTo(AffineOf(ctm).Apply({view.x0, view.y0}));
    cell.path.LineTo(AffineOf(ctm).Apply({view.x1, view.y0}));
    cell.path.LineTo(AffineOf(ctm).Apply({view.x1, view.y1}));
    cell.path.LineTo(AffineOf(ctm).Apply({view.x0, view.y1}));
    cell.path.Close();
    PushClip(state, std::move(cell));
  });
  // Zero tells MuPDF that no finished tile is at hand, so it runs the pattern's content through
  // the device.
  return 0;
}

void EndTile(fz_context*, fz_device* dev) {
  Guarded(dev, [&](DeviceState& state) {
    if (state.tiles.empty()) return;
    const DeviceState::Tile tile = state.tiles.back();
    state.tiles.pop_back();
    // Takes off the cell's clip that BeginTile pushed, so the clip that was in force before the
    // pattern is back.
    if (!state.clips.empty()) state.clips.pop_back();
    // Without a step there is no repeat and the divisions below would be by zero; the content
    // stays as drawn once.
    if (tile.xstep == 0 || tile.ystep == 0) return;
    const std::vector<::Item> items(state.page.items.begin() + static_cast<std::ptrdiff_t>(tile.firstItem), state.page.items.end());
    const std::vector<::Clip> clips(state.page.clips.begin() + static_cast<std::ptrdiff_t>(tile.firstClip), state.page.clips.end());
    // The cells that meet the area, in pattern space. Their count is checked
    // before anything is copied: a pattern within a pattern multiplies them.
    const double cellX0 = std::floor((tile.area.x0 - tile.view.x1) / tile.xstep) + 1;
    const double cellX1 = std::ceil((tile.area.x1 - tile.view.x0) / tile.xstep);
    const double cellY0 = std::floor((tile.area.y0 - tile.view.y1) / tile.ystep) + 1;
    const double cellY1 = std::ceil((tile.area.y1 - tile.view.y0) / tile.ystep);
    const double bounds[] = {cellX0, cellX1, cellY0, cellY1};
    const double cells = std::max(0.0, cellX1 - cellX0) * std::max(0.0, cellY1 - cellY0);
    // The limits are tested as doubles because converting one that does not fit an int is
    // undefined. NaN fails the comparison and is refused as well.
    if (!std::all_of(std::begin(bounds), std::end(bounds), [](double v) { return std::fabs(v) < 1e9; }) ||
        cells > MOST_TILE_COPIES || cells * double(items.size() + clips.size()) > MOST_TILE_PARTS) {
      throw ImportError("a pattern has too many tiles");
    }
    const int x0 = int(cellX0), x1 = int(cellX1), y0 = int(cellY0), y1 = int(cellY1);
    // The originals go away, and the cell at index 0, if it meets the area, is made from the saved
    // lists like the others.
    state.page.items.resize(tile.firstItem);
    state.page.clips.resize(tile.firstClip);
    for (int j = y0; j < y1; ++j) {
      for (int i = x0; i < x1; ++i) {
        // The step is a direction, so the matrix's translation takes no part. Multiplying by the
        // index instead of adding up steps keeps rounding errors from growing across the pattern.
        const double dx = i * tile.xstep * tile.ctm.a + j * tile.ystep * tile.ctm.c;
        const double dy = i * tile.xstep * tile.ctm.b + j * tile.ystep * tile.ctm.d;
        const int base = static_cast<int>(state.page.clips.size());
        const int first = static_cast<int>(tile.firstClip);
        for (::Clip clip : clips) {
          // Indices within the pattern move with the copy, and those of outer clips stay. With
          // firstClip 5 and 3 clips, the second copy starts at base 8: parent 5 becomes 8, and
          // parent 2 is unchanged.
          if (clip.parent >= first) clip.parent += base - first;
          Shift(clip.path, dx, dy);
          clip.rect = {clip.rect.left + dx, clip.rect.top + dy, clip.rect.right + dx, clip.rect.bottom + dy};
          Shift(clip.placement, dx, dy);
          state.page.clips.push_back(std::move(clip));
        }
        for (::Item item : items) {
          if (item.clip >= first) item.clip += base - first;
          Shift(item, dx, dy);
          state.page.items.push_back(std::move(item));
        }
      }
    }
  });
}

// Our device over a state.
fz_device* NewListDevice(fz_context* ctx, DeviceState* state) {
  // The new device starts zeroed, so callbacks not set below stay null and MuPDF passes over them.
  // The caller drops the device, but the state is not owned by it and must outlive it.
  ListDevice* dev = nullptr;
  fz_var(dev);
  fz_try(ctx) { dev = fz_new_derived_device(ctx, ListDevice); }
  fz_catch(ctx) { return nullptr; }
  dev->state = state;
  dev->base.fill_path = FillPath;
  dev->base.stroke_path = StrokePath;
  dev->base.clip_path = ClipPath;
  dev->base.clip_stroke_path = ClipStrokePath;
  dev->base.fill_text = FillText;
  dev->base.stroke_text = StrokeText;
  dev->base.clip_text = ClipText;
  dev->base.clip_stroke_text = ClipStrokeText;
  dev->base.fill_shade = FillShade;
  dev->base.fill_image = FillImage;
  dev->base.fill_image_mask = FillImageMask;
  dev->base.clip_image_mask = ClipImageMask;
  dev->base.pop_clip = PopClip;
  dev->base.begin_mask = BeginMask;
  dev->base.end_mask = EndMask;
  dev->base.begin_tile = BeginTile;
  dev->base.end_tile = EndTile;
  return &dev->base;
}

// MuPDF's own memory, held to PDF_READER_MOST_BYTES: each block carries its
// size before it. A refused block makes MuPDF empty its caches and try again,
// then throw FZ_ERROR_MEMORY.
struct ReaderMemory {
  // The header is one unit of the strictest alignment, so the pointer behind it is aligned as
  // realloc's was. With 16, a request for 100 bytes takes 116, and the caller gets the address 16
  // bytes in.
  static constexpr std::size_t HEADER = alignof(std::max_align_t);
  std::size_t used = 0;

  static std::size_t SizeOf(const unsigned char* block) {
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    return size;
  }
  static void* Place(unsigned char* block, std::size_t size) {
    std::memcpy(block, &size, sizeof size);
    return block + HEADER;
  }
  static void* Allocate(void* user, std::size_t size) { return Reallocate(user, nullptr, size); }
  static void* Reallocate(void* user, void* old, std::size_t size) {
    auto& memory = *static_cast<ReaderMemory*>(user);
    unsigned char* block = old == nullptr ? nullptr : static_cast<unsigned char*>(old) - HEADER;
    // The old size is read before realloc, after which the old block may be gone.
    const std::size_t before = block == nullptr ? 0 : SizeOf(block);
    // Just growth is checked, and by subtraction, so that a huge request cannot wrap around. A
    // refusal leaves the old block and `used` as they were, as a caller of realloc expects.
    // Headers are not counted.
    if (size > before && size - before > std::size_t{PDF_READER_MOST_BYTES} - memory.used) return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, size + HEADER));
    if (moved == nullptr) return nullptr;
    memory.used = memory.used - before + size;
    return Place(moved, size);
  }
  static void Free(void* user, void* pointer) {
    // Without this test the step back to the header would start from a null pointer.
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - HEADER;
    static_cast<ReaderMemory*>(user)->used -= SizeOf(block);
    std::free(block);
  }
};

// What MuPDF says while it reads: its warnings, and the errors it throws
// (also those it recovers from), in order, as far as MOST_MESSAGES.
struct ReaderMessages {
  static constexpr std::size_t MOST_MESSAGES = 100;
  std::vector<std::string> lines;
  std::size_t more = 0;
  std::string firstError;

  static void Warning(void* user, const char* message) { static_cast<ReaderMessages*>(user)->Add(message); }
  static void Error(void* user, const char* message) {
    auto& messages = *static_cast<ReaderMessages*>(user);
    // Kept apart from the lines, which mix in warnings and stop at the limit; ImportPdf uses it to
    // say why a file has no pages.
    if (messages.firstError.empty()) messages.firstError = message;
    messages.Add(message);
  }
  void Add(std::string message) {
    // Of 130 messages the first 100 are kept and the rest counted, which Lines() reports as "and
    // 30 more messages of the PDF reader".
    if (lines.size() < MOST_MESSAGES) {
      lines.push_back(std::move(message));
    } else {
      ++more;
    }
  }
  std::vector<std::string> Lines() && {
    if (more > 0) lines.push_back("and " + std::to_string(more) + " more messages of the PDF reader");
    return std::move(lines);
  }
};

// The messages of the document this thread is reading, for libjpeg's warnings.
thread_local ReaderMessages* jpegMessages = nullptr;

// A MuPDF context of our memory and messages and its document, released together.
struct PdfFile {
  // MuPDF holds the addresses of `memory` and `messages`, so the object must stay where it is,
  // which is why copying is deleted. As members they outlive the destructor's body, where the
  // context still uses them.
  ReaderMemory memory;
  ReaderMessages messages;
  ReaderMessages* outerMessages = jpegMessages;
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  PdfFile() {
    const fz_alloc_context alloc{&memory, ReaderMemory::Allocate, ReaderMemory::Reallocate, ReaderMemory::Free};
    // No locks are given, so the context must be used by one thread at a time.
    ctx = fz_new_context(&alloc, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) throw ImportError("cannot start the PDF reader");
    fz_set_error_callback(ctx, ReaderMessages::Error, &messages);
    fz_set_warning_callback(ctx, ReaderMessages::Warning, &messages);
    // Set last: had the constructor thrown before, no destructor would run to put the outer
    // pointer back.
    jpegMessages = &messages;
  }
  ~PdfFile() {
    // The document goes first because dropping it needs the context. The outer pointer returns
    // last, so warnings during the release still land here.
    if (doc != nullptr) fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    jpegMessages = outerMessages;
  }
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // The reason of the failure just caught.
  std::string Caught() const {
    // To be called in fz_catch, while the error is still the current one. The shift by 20 turns
    // bytes into MiB.
    if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
      return "the PDF reader's memory: over the limit of " + std::to_string(PDF_READER_MOST_BYTES >> 20) + " MiB";
    }
    return fz_caught_message(ctx);
  }
  // Whether MuPDF had to rebuild the file's cross-reference table to read it.
  bool Repaired() const {
    // pdf_specifics gives null for a document of another kind, which then counts as not repaired.
    pdf_document* pdf = pdf_specifics(ctx, doc);
    return pdf != nullptr && pdf_was_repaired(ctx, pdf);
  }
};

// Runs one page through our device; the failure's message, or empty.
std::string RunPage(const PdfFile& pdf, int number, const PageGeometry& geometry, DeviceState& state) {
  fz_context* ctx = pdf.ctx;
  fz_page* page = nullptr;
  fz_device* dev = nullptr;
  std::string error;
  fz_var(page);
  fz_var(dev);
  fz_try(ctx) {
    page = fz_load_page(ctx, pdf.doc, number);
    // The page's box need not start at 0, 0, so its corner is moved there before the placement is
    // applied.
    const fz_rect box = fz_bound_page(ctx, page);
    const Affine place = PdfPagePlacement(box.x1 - box.x0, box.y1 - box.y0, geometry);
    const fz_matrix ctm = fz_concat(fz_translate(-box.x0, -box.y0),
                                    fz_make_matrix(float(place.a), float(place.b), float(place.c), float(place.d),
                                                   float(place.e), float(place.f)));
    dev = NewListDevice(ctx, &state);
    // Thrown rather than returned, because leaving fz_try by a return would skip the clean-up in
    // fz_always.
    if (dev == nullptr) fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory");
    fz_run_page(ctx, page, dev, ctm, nullptr);
    // Closing marks the regular end of the page and must come before the drop. After a failure it
    // is skipped and the device is just dropped.
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, page);
  }
  // Just MuPDF's own failures arrive here; those of the callbacks are in `state.error`, which
  // ImportPdf looks at next.
  fz_catch(ctx) { error = pdf.Caught(); }
  return error;
}

}  // namespace

// MuPDF's JPEG decoder keeps libjpeg's default error manager, which prints
// warnings on standard error. The host links with --wrap=jpeg_std_error
// (host/CMakeLists.txt), so that while a document is read they join its
// reader's messages instead.
extern "C" jpeg_error_mgr* __real_jpeg_std_error(jpeg_error_mgr* err);
extern "C" jpeg_error_mgr* __wrap_jpeg_std_error(jpeg_error_mgr* err) {
  // The original fills in all handlers first and one is then replaced; in the other order it would
  // overwrite ours. Outside a document's reading the defaults stay.
  __real_jpeg_std_error(err);
  if (jpegMessages != nullptr) {
    err->output_message = [](j_common_ptr cinfo) {
      char text[JMSG_LENGTH_MAX] = "";
      cinfo->err->format_message(cinfo, text);
      // The pointer is tested again because the handler may run later than it was installed.
      if (jpegMessages != nullptr) jpegMessages->Add(std::string("jpeg: ") + text);
    };
  }
  return err;
}

Affine PdfPagePlacement(double pageWidth, double pageHeight, const PageGeometry& geometry) {
  // PDF units are 1/72 inch, so at 600 dpi one unit is 8.33 pixels. The page keeps its true size
  // and is not fitted to the paper.
  const double sx = geometry.dpiX / 72.0, sy = geometry.dpiY / 72.0;
  const bool pageWide = pageWidth > pageHeight;
  const bool paperWide = geometry.paperWidth > geometry.paperHeight;
  Affine m;
  // At 72 dpi an 842 by 595 page on upright paper sends (0, 0) to (0, 842) and (842, 0) to (0, 0).
  // A square page is not turned.
  if (pageWide != paperWide && pageWidth != pageHeight) {
    // (x, y) → (y, pageWidth − x): the page's top meets the paper's left edge.
    m = {0, -sy, sx, 0, 0, pageWidth * sy};
  } else {
    m = {sx, 0, 0, sy, 0, 0};
  }
  // Device coordinates start at the printable area's corner, not the paper's: with printableLeft
  // 100, a point 100 pixels from the paper's edge gets x = 0.
  m.e -= geometry.printableLeft;
  m.f -= geometry.printableTop;
  return m;
}

Document ImportPdf(const std::filesystem::path& file, const PageGeometry& geometry, const PageSelection& selection) {
  PdfFile pdf;
  fz_context* ctx = pdf.ctx;
  const std::string path = file.string();
  std::string error;
  int count = 0;
  fz_var(count);
  // A plain array, so that no C++ object is built inside the fz_try block, where a longjmp would
  // skip its destructor.
  char title[512] = "";
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    pdf.doc = fz_open_document(ctx, path.c_str());
    count = fz_count_pages(ctx, pdf.doc);
    if (fz_lookup_metadata(ctx, pdf.doc, FZ_META_INFO_TITLE, title, sizeof title) < 0) title[0] = '\0';
  }
  fz_catch(ctx) { error = pdf.Caught(); }
  // A file that cannot be opened or holds no page is cut short or broken:
  // MuPDF's first complaint says how.
  if (error.empty() && count <= 0) error = pdf.messages.firstError.empty() ? "it has no pages" : pdf.messages.firstError;
  if (!error.empty()) throw ImportError(path + ": damaged PDF: " + error);
  const std::string pageError = path + (pdf.Repaired() ? ": damaged PDF: page " : ": page ");
  Document document;
  document.title = title[0] != '\0' ? title : file.filename().string();
  DocumentFonts fonts;
  for (int i = 0; i < count; ++i) {
    if (!selection.Includes(static_cast<size_t>(i) + 1)) continue;
    // A fresh state for each page, so that clips, the image budget and suppression left over from
    // one page do not reach the next; the fonts alone are shared.
    DeviceState state;
    state.documentFonts = &fonts;
    state.width = geometry.printableWidth;
    state.height = geometry.printableHeight;
    error = RunPage(pdf, i, geometry, state);
    if (error.empty()) error = state.error;
    // One failing page ends the whole import, and no partial document is returned. Page numbers
    // are shown from 1, while MuPDF counts from 0.
    if (!error.empty()) throw ImportError(pageError + std::to_string(i + 1) + ": " + error);
    document.pages.push_back(std::move(state.page));
  }
  // Taken after the last page, so that warnings from running the pages are included.
  document.warnings = std::move(pdf.messages).Lines();
  return document;
}
