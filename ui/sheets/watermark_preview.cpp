/*
 * Works out how a sheet of paper fits into a small page picture and paints that picture with its
 * watermark. PaperOf turns a settings record into inches, and PlacePreviewPage sizes the page
 * control to that shape. DrawWatermarkPreview then derives one scale, pixels per inch, from the
 * finished size and applies it to pictures and fonts alike, so it must get the same paper the
 * control was shaped for. Text goes through PlacePreviewText, which returns both the drawing
 * origin and the bounds. Nothing is kept between calls except a table of cosines and sines, built
 * on first use.
 */
#include "sheets/watermark_preview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pxwin/winddi_types.h"
#include "sheets/control_helpers.h"

namespace {

constexpr COLORREF SHADOW = 0x808080;
// The preview shows text this much larger than to scale.
constexpr double TEXT_ENLARGEMENT = 1.3;

// Cosine and sine of 0, 5 ... 180 degrees.
const std::array<std::pair<double, double>, 37>& Table() {
  static const std::array<std::pair<double, double>, 37> table = [] {
    std::array<std::pair<double, double>, 37> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double radians = static_cast<double>(i) * 5 * 3.14159265358979323846 / 180;
      t[i] = {std::cos(radians), std::sin(radians)};
    }
    return t;
  }();
  return table;
}

RECT Grown(RECT r, LONG by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

// The longer side decides the fit and square paper counts as tall. Letter upright in a 200 by 200
// area gets height 190 and width 146, starting at 27, 5.
RECT PreviewPageRect(const RECT& area, const PreviewPaper& paper) {
  const double across = paper.landscape ? paper.length : paper.width;
  const double down = paper.landscape ? paper.width : paper.length;
  const LONG areaWidth = area.right - area.left;
  const LONG areaHeight = area.bottom - area.top;
  LONG width = 0;
  LONG height = 0;
  if (across > down) {
    width = static_cast<LONG>(areaWidth * 0.95);
    height = static_cast<LONG>(width * down / across);
  } else {
    height = static_cast<LONG>(areaHeight * 0.95);
    width = static_cast<LONG>(height * across / down);
  }
  const LONG left = area.left + (areaWidth - width) / 2;
  const LONG top = area.top + (areaHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

void PlacePreviewPage(HWND parent, INT areaId, INT pageId, const PreviewPaper& paper) {
  RECT area{};
  GetWindowRect(GetDlgItem(parent, areaId), &area);
  // GetWindowRect answers in screen coordinates; mapping both corners brings the area into the
  // parent's client coordinates, where its children are placed.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  const RECT page = PreviewPageRect(area, paper);
  CentrePicture(GetDlgItem(parent, pageId), page.right - page.left, page.bottom - page.top, area);
}

PreviewPaper PaperOf(const DEVMODEW& dm) {
  PreviewPaper paper;
  // Tenths of a millimetre; a record without them keeps Letter.
  if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
    // 254 tenths of a millimetre make an inch, so 2159 by 2794 becomes 8.5 by 11. Both sides must
    // be positive, or both keep their defaults.
    paper.width = dm.dmPaperWidth / 254.0;
    paper.length = dm.dmPaperLength / 254.0;
  }
  paper.landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  return paper;
}

// Measures along the paper's length, which runs across the picture in landscape and down it in
// portrait: 220 pixels for 11 inches give 20. A length of zero or less gives 0 instead of a
// division by it.
double PreviewPixelsPerInch(SIZE page, const PreviewPaper& paper) {
  if (paper.length <= 0) return 0;
  return (paper.landscape ? page.cx : page.cy) / paper.length;
}

void TableCosSin(LONG degrees, double* cosine, double* sine) {
  // The second remainder brings negative angles into 0 to 359. Angles above 180 use the entry half
  // a turn back with both signs flipped: -90 becomes 270, then 90 negated, so the sine is -1.
  LONG angle = ((degrees % 360) + 360) % 360;
  const bool negate = angle > 180;
  if (negate) angle -= 180;
  const auto& table = Table();
  const std::size_t step = static_cast<std::size_t>(angle / 5);
  const double part = (angle % 5) / 5.0;
  // At 180 degrees the step is already the last entry, so the next one is held there to stay
  // inside the table.
  const std::size_t next = std::min<std::size_t>(step + 1, table.size() - 1);
  *cosine = table[step].first + (table[next].first - table[step].first) * part;
  *sine = table[step].second + (table[next].second - table[step].second) * part;
  if (negate) {
    *cosine = -*cosine;
    *sine = -*sine;
  }
}

PreviewText PlacePreviewText(SIZE extent, SIZE page, LONG x, LONG y, LONG degrees) {
  const LONG cx = extent.cx, cy = extent.cy;
  // x and y are percentages of half the page, with y counted upwards: x = 100 puts the text's
  // centre at the right edge, y = 100 at the top.
  LONG ox = page.cx / 2 + (page.cx / 2) * x / 100 - cx / 2;
  LONG oy = page.cy / 2 - cy / 2 - (page.cy / 2) * y / 100;
  double c = 1, s = 0;
  if (degrees % 360 != 0) {
    TableCosSin(degrees, &c, &s);
    // Keeps the turned text's centre where the level text's centre was.
    ox += cx / 2 - static_cast<LONG>(cx / 2 * c + cy / 2 * s);
    // A 40 by 10 text centred on 75, 100 starts at 55, 95 when level. Turned by 90 degrees it
    // starts at 70, 120 and reads upwards, with bounds 70 to 80 across and 80 to 120 down.
    oy += cy / 2 - static_cast<LONG>(cy / 2 * c - cx / 2 * s);
  }
  // The corners of the text box turned about the origin (y grows downwards).
  const double corners[4][2] = {{0, 0}, {static_cast<double>(cx), 0}, {0, static_cast<double>(cy)},
                                {static_cast<double>(cx), static_cast<double>(cy)}};
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const auto& corner : corners) {
    const double px = ox + corner[0] * c + corner[1] * s;
    const double py = oy - corner[0] * s + corner[1] * c;
    left = std::min(left, px);
    right = std::max(right, px);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  }
  // Rounding outwards keeps fractional corners inside the bounds.
  return {POINT{ox, oy}, RECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                              static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))}};
}

RECT DrawWatermarkPreview(HDC dc, SIZE page, const PreviewPaper& paper, const PreviewWatermark& w) {
  const LONG width = page.cx, height = page.cy;
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The shadow: two pixels along the right and bottom edges.
  for (LONG i = 0; i < 2; ++i) {
    DrawLine(dc, SHADOW, width - 1 - i, 3, width - 1 - i, height);
    DrawLine(dc, SHADOW, 3, height - 1 - i, width, height - 1 - i);
  }
  // A watermark that is off leaves a bare page without centre lines; one with empty text still
  // gets the lines.
  if (!w.on) return RECT{};
  const double perInch = PreviewPixelsPerInch(page, paper);
  HPEN dotted = CreatePen(PS_DOT, 1, SHADOW);
  HGDIOBJ oldPen = SelectObject(dc, dotted);
  MoveToEx(dc, width / 2, 0, nullptr);
  LineTo(dc, width / 2, height);
  MoveToEx(dc, 0, height / 2, nullptr);
  LineTo(dc, width, height / 2);
  // The pen has to leave the DC before it can be deleted; the font below follows the same order.
  SelectObject(dc, oldPen);
  DeleteObject(dotted);

  if (w.picture != nullptr) {
    const WatermarkPicture& p = *w.picture;
    // Pixels over DPI give inches: 600 pixels at 300 DPI, 20 preview pixels per inch and scale 50
    // are drawn 20 wide.
    const LONG drawnWidth = static_cast<LONG>(p.Width() * perInch / p.DpiX() * w.scale / 100);
    const LONG drawnHeight = static_cast<LONG>(p.Height() * perInch / p.DpiY() * w.scale / 100);
    const LONG centreX = width / 2 + (width / 2) * w.x / 100;
    const LONG centreY = height / 2 - (height / 2) * w.y / 100;
    const RECT drawn{centreX - drawnWidth / 2, centreY - drawnHeight / 2, centreX - drawnWidth / 2 + drawnWidth,
                     centreY - drawnHeight / 2 + drawnHeight};
    SetStretchBltMode(dc, static_cast<INT>(COLORONCOLOR));
    StretchDIBits(dc, drawn.left, drawn.top, drawnWidth, drawnHeight, 0, 0, p.Width(), p.Height(), p.Bits(), p.Info(),
                  DIB_RGB_COLORS, SRCCOPY);
    return Grown(drawn, 2);
  }
  if (w.text.empty()) return RECT{};
  LOGFONTW font = w.font;
  // Points become inches, then preview pixels. The minus sign makes GDI take the value as
  // character height, not cell height: 72 points at 20 pixels per inch give -26.
  font.lfHeight = -static_cast<LONG>(w.font.lfHeight / 72.0 * perInch * TEXT_ENLARGEMENT);
  font.lfCharSet = 1;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ oldFont = SelectObject(dc, handle);
  // Darkness 0 gives white (255), 50 gives 128 and 100 gives black. It has to stay within 0 to
  // 100, or the byte wraps.
  const auto grey = static_cast<BYTE>(255 - w.darkness * 255 / 100);
  SetTextColor(dc, static_cast<COLORREF>(grey | grey << 8 | grey << 16));
  SetBkMode(dc, TRANSPARENT);
  SIZE extent{};
  GetTextExtentPoint32W(dc, w.text.c_str(), static_cast<INT>(w.text.size()), &extent);
  // The measured extent ignores the font's escapement, so it is the level size needed here. The
  // font itself turns the glyphs; this call only moves the origin to match, in whole degrees.
  const PreviewText placed = PlacePreviewText(extent, page, w.x, w.y, w.font.lfEscapement / 10);
  TextOutW(dc, placed.origin.x, placed.origin.y, w.text.c_str(), static_cast<INT>(w.text.size()));
  SelectObject(dc, oldFont);
  DeleteObject(handle);
  return placed.bounds;
}
