// Fonts and text: every face is drawn with DejaVu Sans through FreeType,
// hinted and monochrome, so that window pictures are the same everywhere.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "gdi/gdi_objects.h"

namespace pxgdi {
namespace {

constexpr const char* REGULAR_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BOLD_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Holds the one FreeType library and both font files in memory. FreeType reads a memory face
// straight from the caller's buffer, so the two vectors must not change or be freed while a face
// made from them is open. The lock guards the library and the glyph slot of each face; it is not
// recursive, so code that holds it must not call Advance, Width or DrawChar.
struct FontFiles {
  std::mutex lock;
  FT_Library library = nullptr;
  std::vector<FT_Byte> regular;
  std::vector<FT_Byte> bold;
  FontFiles() {
    FT_Init_FreeType(&library);
    Read(REGULAR_FILE, regular);
    Read(BOLD_FILE, bold);
    // Without a bold file, bold text falls back to the regular one. If neither file could be read
    // both stay empty, and CreateFontIndirectW reports that.
    if (bold.empty()) bold = regular;
  }
  static void Read(const char* path, std::vector<FT_Byte>& bytes) {
    // A file that can't be opened yields no characters, so bytes ends up empty and no error is
    // raised here.
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
};

// Kept to the end of the process: fonts held by the object table close
// their faces while it is torn down.
FontFiles& Files() {
  static FontFiles* files = new FontFiles;
  return *files;
}

// Turns 26.6 fixed point, 64 units to the pixel, into whole pixels with halves going up: 95 gives
// 1, 96 gives 2.
LONG Round26(FT_Pos value) { return static_cast<LONG>((value + 32) >> 6); }

}  // namespace

Font::~Font() {
  if (face != nullptr) {
    // Closing a face also takes it off the library's own list, so it needs the same lock as
    // opening one.
    std::lock_guard guard(Files().lock);
    FT_Done_Face(face);
  }
}

// The font selected into the DC, or the default GUI font when that handle yields none.
Font& FontIn(Dc& dc) {
  if (Font* font = FontOf(dc.state.font)) return *font;
  return *FontOf(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace pxgdi

using namespace pxgdi;

// Only the weight chooses between the two font files; the face name is kept in logical but not
// looked up. The pixel metrics are worked out once here, and the measuring and drawing code relies
// on them.
PXWINAPI HFONT CreateFontIndirectW(const LOGFONTW* logical) {
  if (logical == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  FontFiles& files = Files();
  auto font = std::make_unique<Font>();
  font->logical = *logical;
  const auto& bytes = logical->lfWeight >= FW_BOLD ? files.bold : files.regular;
  {
    // The guard has its own block so that it is released before font can be destroyed, as ~Font
    // takes the same lock.
    std::lock_guard guard(files.lock);
    if (bytes.empty() || FT_New_Memory_Face(files.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &font->face) != 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  }
  FT_Face face = font->face;
  LONG height = logical->lfHeight == 0 ? -11 : logical->lfHeight;
  // Clamping comes before the negation below, which would overflow for the smallest LONG.
  height = std::clamp<LONG>(height, -2000, 2000);
  // A negative height gives the em size directly: -16 means an em of 16 pixels.
  LONG em = height < 0 ? -height : 0;
  if (height > 0) {
    // A cell height: the em is what leaves the face's ascent and descent in it.
    const LONG cell = face->ascender - face->descender;
    // The face's descender is negative, so cell is the full height in font units. With 2048 units
    // per em, an ascender of 1900 and a descender of -500, a height of 20 gives 20 * 2048 / 2400 =
    // 17.07, an em of 17.
    em = std::max<LONG>(1, static_cast<LONG>(static_cast<double>(height) * face->units_per_EM / cell + 0.5));
  }
  // A width of 0 tells FreeType to use the same size as the height.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max<LONG>(em, 1)));
  font->em = em;
  font->ascent = Round26(face->size->metrics.ascender);
  // FreeType measures the descender upwards from the baseline, so it is negated to give a positive
  // depth that can be added to the ascent.
  font->descent = -Round26(face->size->metrics.descender);
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double scale = static_cast<double>(em) / face->units_per_EM;
  // The average width is in font units and is scaled to pixels; a face without an OS/2 table gets
  // half the em.
  font->averageWidth = os2 != nullptr ? static_cast<LONG>(os2->xAvgCharWidth * scale + 0.5) : em / 2;
  font->maxWidth = Round26(face->size->metrics.max_advance);
  return static_cast<HFONT>(Register(std::move(font)));
}

PXWINAPI HFONT CreateFontW(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic,
                           DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                           DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW logical{height, width, escapement, orientation, weight, static_cast<BYTE>(italic), static_cast<BYTE>(underline),
                   static_cast<BYTE>(strikeOut), static_cast<BYTE>(charSet), static_cast<BYTE>(outPrecision),
                   static_cast<BYTE>(clipPrecision), static_cast<BYTE>(quality), static_cast<BYTE>(pitchAndFamily), {}};
  // Stops one short of LF_FACESIZE, so a long name is cut and the zero from the initialiser still
  // ends it.
  for (INT i = 0; face != nullptr && face[i] != 0 && i < LF_FACESIZE - 1; ++i) logical.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&logical);
}

namespace {

// The advance of one character in pixels.
LONG Advance(Font& font, WCHAR c) {
  std::lock_guard guard(Files().lock);
  // Loaded with the same mono hinting as in DrawChar, so the measured advance equals the drawn
  // one. The result lands in the face's single glyph slot and must be read before the lock goes.
  if (FT_Load_Char(font.face, c, FT_LOAD_TARGET_MONO) != 0) return 0;
  return Round26(font.face->glyph->advance.x);
}

// Adds up advances already rounded one by one, just as DrawRun steps along, so the sum matches the
// drawn width exactly. With a count of 0, text is not read and may be null.
LONG Width(Font& font, const WCHAR* text, size_t count) {
  LONG width = 0;
  for (size_t i = 0; i < count; ++i) width += Advance(font, text[i]);
  return width;
}

// Draws one character with its cell's top-left corner at (x, y) in device
// pixels; the advance.
LONG DrawChar(Dc& dc, Font& font, LONG x, LONG y, WCHAR c) {
  std::lock_guard guard(Files().lock);
  if (FT_Load_Char(font.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return 0;
  const FT_GlyphSlot glyph = font.face->glyph;
  const FT_Bitmap& bitmap = glyph->bitmap;
  // The baseline lies at y + ascent and bitmap_top counts upwards from it: with y 10, ascent 12
  // and bitmap_top 9, the first row is at 13.
  const LONG left = x + glyph->bitmap_left, top = y + font.ascent - glyph->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    // The row is cast to a signed type because pitch is signed; unsigned arithmetic would spoil a
    // negative one.
    const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      // One bit per pixel, leftmost in the high bit: column 10 is tested in byte 1 with mask 0x20.
      if (bits[col >> 3] & (0x80 >> (col & 7))) Plot(dc, left + static_cast<LONG>(col), top + static_cast<LONG>(row), dc.state.text);
    }
  }
  return Round26(glyph->advance.x);
}

// Draws a run along the font's escapement (tenths of a degree anticlockwise),
// its cell's top-left corner at (x, y) in device pixels: each glyph turned
// and placed along the turned baseline. Background and underline are left
// out, as the run is not a box.
void DrawTurnedRun(Dc& dc, Font& font, LONG x, LONG y, const WCHAR* text, size_t count) {
  const double radians = font.logical.lfEscapement / 10.0 * 3.14159265358979323846 / 180;
  const double c = std::cos(radians), s = std::sin(radians);
  // A 16.16 fixed-point rotation. FreeType's y axis points up, so this matrix turns anticlockwise.
  FT_Matrix turn{static_cast<FT_Fixed>(c * 65536), static_cast<FT_Fixed>(-s * 65536), static_cast<FT_Fixed>(s * 65536),
                 static_cast<FT_Fixed>(c * 65536)};
  // The baseline starts the ascent below the corner, "below" turned too.
  double penX = x + font.ascent * s, penY = y + font.ascent * c;
  std::lock_guard guard(Files().lock);
  // The transform stays on the face and would also turn what Advance and DrawChar load. The lock
  // is therefore held for the whole run, until the transform is cleared at the end.
  FT_Set_Transform(font.face, &turn, nullptr);
  for (size_t i = 0; i < count; ++i) {
    if (FT_Load_Char(font.face, text[i], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_GlyphSlot glyph = font.face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const LONG left = std::lround(penX) + glyph->bitmap_left, top = std::lround(penY) - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        if (bits[col >> 3] & (0x80 >> (col & 7))) Plot(dc, left + static_cast<LONG>(col), top + static_cast<LONG>(row), dc.state.text);
      }
    }
    // FreeType has turned the advance as well. The pen keeps its fractions and is rounded only to
    // place a glyph, so errors don't pile up along the run. Device y points down, hence the
    // subtraction.
    penX += glyph->advance.x / 64.0;
    penY -= glyph->advance.y / 64.0;
  }
  FT_Set_Transform(font.face, nullptr, nullptr);
}

// Draws a run of text at logical (x, y); the width drawn. `underline`: the
// index of a character to underline, or npos.
LONG DrawRun(Dc& dc, LONG x, LONG y, const WCHAR* text, size_t count, size_t underline = std::u16string::npos) {
  Font& font = FontIn(dc);
  // Whole turns count as level text and take the ordinary path.
  if (font.logical.lfEscapement % 3600 != 0) {
    DrawTurnedRun(dc, font, x + dc.state.viewport.x, y + dc.state.viewport.y, text, count);
    // Measured only after DrawTurnedRun has released the lock and cleared the transform; the
    // result is the length along the run, not its horizontal extent.
    return Width(font, text, count);
  }
  LONG dx = x + dc.state.viewport.x;
  const LONG dy = y + dc.state.viewport.y;
  if (dc.state.bkMode == OPAQUE) {
    Brush fill;
    fill.color = dc.state.background;
    // The background must go down before the glyphs, or it would cover them.
    FillBox(dc, RECT{dx, dy, dx + Width(font, text, count), dy + font.ascent + font.descent}, fill);
  }
  for (size_t i = 0; i < count; ++i) {
    const LONG start = dx;
    dx += DrawChar(dc, font, dx, dy, text[i]);
    if (i == underline || font.logical.lfUnderline) {
      for (LONG ux = start; ux < dx; ++ux) Plot(dc, ux, dy + font.ascent + 1, dc.state.text);
    }
  }
  return dx - x - dc.state.viewport.x;
}

struct Line {
  std::u16string text;
  size_t underline = std::u16string::npos;
};

// The text without prefixes, and where the mnemonic was.
Line StripPrefix(const std::u16string& text, bool prefixes) {
  Line line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (prefixes && text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') line.underline = line.text.size();
    }
    line.text.push_back(text[i]);
  }
  return line;
}

}  // namespace

PXWINAPI BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || metrics == nullptr) return FALSE;
  Font& font = FontIn(*dc);
  *metrics = TEXTMETRICW{};
  metrics->tmHeight = font.ascent + font.descent;
  metrics->tmAscent = font.ascent;
  metrics->tmDescent = font.descent;
  // The part of the cell height that exceeds the em, never below zero.
  metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - font.em);
  metrics->tmAveCharWidth = font.averageWidth;
  metrics->tmMaxCharWidth = font.maxWidth;
  metrics->tmWeight = font.logical.lfWeight == 0 ? FW_NORMAL : font.logical.lfWeight;
  metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFFFC;
  metrics->tmDefaultChar = u'?';
  metrics->tmBreakChar = u' ';
  metrics->tmPitchAndFamily = 0x06;
  return TRUE;
}

// An empty string measures 0 wide but still a full line high.
PXWINAPI BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, INT count, SIZE* size) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Font& font = FontIn(*dc);
  *size = SIZE{Width(font, text, static_cast<size_t>(count)), font.ascent + font.descent};
  return TRUE;
}

PXWINAPI BOOL TextOutW(HDC handle, INT x, INT y, LPCWSTR text, INT count) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  DrawRun(*dc, x, y, text, static_cast<size_t>(count));
  return TRUE;
}

PXWINAPI BOOL ExtTextOutW(HDC handle, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || (text == nullptr && count > 0)) return FALSE;
  // The whole state is saved because ETO_CLIPPED narrows the clip for this call alone.
  const DcState saved = dc->state;
  if (rect != nullptr) {
    // Filling and clipping work in device pixels, so the viewport is added here; DrawRun adds it
    // to x and y itself.
    const RECT box{rect->left + dc->state.viewport.x, rect->top + dc->state.viewport.y, rect->right + dc->state.viewport.x,
                   rect->bottom + dc->state.viewport.y};
    if (options & ETO_OPAQUE) {
      Brush fill;
      fill.color = dc->state.background;
      FillBox(*dc, box, fill);
    }
    if (options & ETO_CLIPPED) {
      RECT& c = dc->state.clip;
      c = RECT{std::max(c.left, box.left), std::max(c.top, box.top), std::min(c.right, box.right), std::min(c.bottom, box.bottom)};
    }
  }
  DrawRun(*dc, x, y, text, count);
  dc->state = saved;
  return TRUE;
}

// Splits the text into lines first, then either measures them (DT_CALCRECT) or draws them. Both
// ways return the total height of the lines.
PXWINAPI INT DrawTextW(HDC handle, LPCWSTR text, INT count, RECT* rect, UINT format) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || rect == nullptr || text == nullptr) return 0;
  std::u16string all = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
  Font& font = FontIn(*dc);
  const LONG lineHeight = font.ascent + font.descent;
  const bool prefixes = !(format & DT_NOPREFIX);
  const LONG boxWidth = rect->right - rect->left;
  // Break into lines: at line feeds, and between words with DT_WORDBREAK.
  std::vector<Line> lines;
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::replace(all.begin(), all.end(), u'\n', u' ');
    all.erase(std::remove(all.begin(), all.end(), u'\r'), all.end());
    paragraphs.push_back(all);
  } else {
    // Each line feed ends a paragraph, and a carriage return before it is dropped. "a\r\nb\n"
    // gives "a", "b" and an empty third one; empty text still gives one blank line.
    size_t start = 0;
    for (;;) {
      const size_t end = all.find(u'\n', start);
      std::u16string part = all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
      if (!part.empty() && part.back() == u'\r') part.pop_back();
      paragraphs.push_back(part);
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
  }
  for (const std::u16string& paragraph : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(paragraph, prefixes));
      continue;
    }
    std::u16string current;
    size_t i = 0;
    // The bound includes size() so that an empty paragraph makes one pass; the loop ends because i
    // becomes next + 1, beyond the size.
    while (i <= paragraph.size()) {
      size_t next = paragraph.find(u' ', i);
      if (next == std::u16string::npos) next = paragraph.size();
      const std::u16string word = paragraph.substr(i, next - i);
      const std::u16string tried = current.empty() ? word : current + u' ' + word;
      // Only the probe is stripped for measuring. current keeps its ampersands until its line is
      // finished, since stripping twice would turn "&&" into a mnemonic.
      const Line probe = StripPrefix(tried, prefixes);
      // With a box of 50, words of 20 and spaces of 5, two words fit at 45 and a third would make
      // 70, so it starts the next line. A single word wider than the box is not split.
      if (!current.empty() && Width(font, probe.text.data(), probe.text.size()) > boxWidth) {
        lines.push_back(StripPrefix(current, prefixes));
        current = word;
      } else {
        current = tried;
      }
      i = next + 1;
    }
    lines.push_back(StripPrefix(current, prefixes));
  }
  const LONG textHeight = lineHeight * static_cast<LONG>(lines.size());
  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const Line& line : lines) widest = std::max(widest, Width(font, line.text.data(), line.text.size()));
    // The top-left corner stays and the other two edges are moved to fit the text; nothing is
    // drawn.
    rect->right = rect->left + widest;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }
  LONG y = rect->top;
  if (format & DT_SINGLELINE) {
    // For a box from 0 to 30 and a line height of 14, centring gives y = 8 and DT_BOTTOM gives 16;
    // with both flags DT_BOTTOM wins.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  const DcState saved = dc->state;
  if (!(format & DT_NOCLIP)) {
    RECT& c = dc->state.clip;
    const POINT v = dc->state.viewport;
    // The clip is in device pixels, so rect is shifted by the viewport; intersecting means the
    // DC's existing clip is only ever narrowed.
    c = RECT{std::max(c.left, rect->left + v.x), std::max(c.top, rect->top + v.y), std::min(c.right, rect->right + v.x),
             std::min(c.bottom, rect->bottom + v.y)};
  }
  for (const Line& line : lines) {
    std::u16string shown = line.text;
    LONG width = Width(font, shown.data(), shown.size());
    if ((format & DT_END_ELLIPSIS) && width > boxWidth) {
      while (!shown.empty() && Width(font, (shown + u"...").data(), shown.size() + 3) > boxWidth) shown.pop_back();
      shown += u"...";
      // Measured again because the alignment below needs the width of the shortened text.
      width = Width(font, shown.data(), shown.size());
    }
    LONG x = rect->left;
    if (format & DT_CENTER) x = rect->left + (boxWidth - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
    // DT_HIDEPREFIX still removes the ampersands but draws no underline.
    DrawRun(*dc, x, y, shown.data(), shown.size(), (format & DT_HIDEPREFIX) ? std::u16string::npos : line.underline);
    y += lineHeight;
  }
  dc->state = saved;
  return textHeight;
}
