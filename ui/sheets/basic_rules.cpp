// The Basic page's rules over numbers.
#include "sheets/basic_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr PaperRow PAPER_TABLE[] = {
    {1094, 1},    {1097, 9},    {1096, 7},    {1098, 34},   {1136, 1025}, {1138, 1033}, {1140, 1031},
    {1145, 1058}, {1099, 11},   {1101, 20},   {1102, 27},   {1103, 28},   {1100, 37},   {1104, 257},
    {1105, 258},  {1106, 259},  {1107, 260},  {1134, 261},  {1135, 262},  {1108, 256},  {4220, 14},
    {2011, 70},   {1142, 35},   {1143, 8},    {1144, 3},    {1147, 12},   {1095, 5},    {1148, 13},
    {4201, 43},   {4202, 91},   {4203, 73},   {4234, 263},
};

// B5 here is the JIS size (13), the code the B5 label of the table gives
// the ISO size; the row keeps the JIS label so that name and size agree.
constexpr PaperRow FALLBACK_PAPERS[] = {
    {1097, 9},  {1094, 1},   {1095, 5},  {1096, 7},  {1099, 11},  {1148, 13},
    {1103, 28}, {1101, 20},  {1102, 27}, {1100, 37}, {1108, 256},
};

constexpr WORD PORTRAIT_SCALE_BITMAPS[] = {13046, 13048, 13050, 13052, 13195,
                                           13197, 13199, 13201, 13203, 13205};
constexpr WORD LANDSCAPE_SCALE_BITMAPS[] = {13047, 13049, 13051, 13053, 13196,
                                            13198, 13200, 13202, 13204, 13206};
constexpr WORD PORTRAIT_LAYOUT_FIRST = 13066;
constexpr WORD LANDSCAPE_LAYOUT_FIRST = 13076;
constexpr WORD POSTER_PICTURE_OFFSET = 6;  // 2x2 follows the six n-up pictures

// The band of a free scaling percentage: 25-49, 50-74, 75-99, 100, then up
// to 125, 150, 175, 200, 300 and 400.
std::size_t ScaleBand(WORD percent) {
  constexpr WORD UPPER[] = {49, 74, 99, 100, 125, 150, 175, 200, 300};
  std::size_t band = 0;
  while (band < std::size(UPPER) && percent > UPPER[band]) ++band;
  return band;
}

// One clickable area of the printer picture: the source it gives when the
// options have any bit of `needs` (0: always), else `otherwise` (0: none).
struct TrayArea {
  BYTE area;  // Q1 to Q6 as 0 to 5
  WORD source;
  WORD needs;
  WORD otherwise;
};

constexpr TrayArea MODEL1_AREAS[] = {
    {5, SOURCE_MP_TRAY, 0, 0}, {0, SOURCE_TRAY1, 0, 0}, {1, SOURCE_TRAY2, 0x1, 0},
    {2, SOURCE_TRAY3, 0x2, 0}, {3, SOURCE_TRAY4, 0x4, 0},
};
constexpr TrayArea MODEL2_AREAS[] = {
    {0, SOURCE_TRAY1, 0, 0},   {1, SOURCE_TRAY2, 0, 0},   {2, SOURCE_TRAY3, 0x5, 0},
    {4, SOURCE_TRAY3, 0x2, 0}, {3, SOURCE_TRAY4, 0x2, 0}, {5, SOURCE_MP_TRAY, 0x8, SOURCE_MANUAL},
};
constexpr TrayArea MP_TRAY_MODEL_AREAS[] = {
    {5, SOURCE_MP_TRAY, 0, 0}, {0, SOURCE_TRAY1, 0, 0}, {1, SOURCE_TRAY2, 0x1, 0},
};
constexpr TrayArea MANUAL_SLOT_MODEL_AREAS[] = {
    {5, SOURCE_MANUAL, 0, 0}, {0, SOURCE_TRAY1, 0, 0}, {1, SOURCE_TRAY2, 0x1, 0},
};

std::span<const TrayArea> TrayAreas(BYTE modelNumber, bool mpTrayModel) {
  if (modelNumber == 1) return MODEL1_AREAS;
  if (modelNumber == 2) return MODEL2_AREAS;
  return mpTrayModel ? std::span<const TrayArea>(MP_TRAY_MODEL_AREAS) : std::span<const TrayArea>(MANUAL_SLOT_MODEL_AREAS);
}

bool AllSourcesModel(BYTE m) {
  return m == 3 || m == 4 || m == 13 || m == 14 || (m >= 0x48 && m <= 0x52) || (m >= 0x55 && m <= 0x57) ||
         (m >= 0xC0 && m <= 0xDF) || m == 0xF0;
}

}  // namespace

UINT PaperDisplayString(WORD code) {
  for (const PaperRow& row : PAPER_TABLE) {
    if (row.code == code) return row.stringId;
  }
  return PAPER_UNDEFINED_STRING;
}

std::span<const PaperRow> FallbackPaperList() { return FALLBACK_PAPERS; }

bool IsFitOnlyPaper(WORD code) { return code == 3 || code == 8 || code == 12; }

std::vector<MultipageRow> MultipageRows(std::span<const LONG> values, SHORT dmScale, bool driverProcessor) {
  std::vector<MultipageRow> rows;
  if (values.empty()) return rows;
  rows.push_back({MULTIPAGE_NORMAL, 1, static_cast<LPARAM>(0x100 + (static_cast<WORD>(dmScale) & 0xFF))});
  for (LONG d : values.subspan(1)) {
    if (d > 0) rows.push_back({MULTIPAGE_N_UP, static_cast<INT>(d), static_cast<LPARAM>((d << 8) | 0x10064)});
  }
  if (!driverProcessor) return rows;
  INT n = 1;
  for (LONG f : values.subspan(1)) {
    if (f > 0) continue;
    for (INT across = 2; across <= 6; ++across) {
      if (f == -across * across) n = across;
    }
    const LONG sheets = f == 0 ? 1 : -f;
    rows.push_back({MULTIPAGE_POSTER, n, static_cast<LPARAM>((sheets << 16) + 100)});
  }
  return rows;
}

MultipageChoice ReadMultipageRow(LPARAM data) {
  const auto pages = static_cast<SHORT>((data >> 8) & 0xFF);
  if (pages != 0) return {pages, 1, false};
  const auto sheets = static_cast<LONG>((data >> 16) & 0xFFFF);
  return {static_cast<SHORT>(-sheets), -sheets, true};
}

INT MultipageRowOf(std::span<const MultipageRow> rows, SHORT pagesPerSheet, LONG ticketPagesPerSheet) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MultipageChoice choice = ReadMultipageRow(rows[i].data);
    if (pagesPerSheet > 0 && !choice.resetsScale && choice.pagesPerSheet == pagesPerSheet) return static_cast<INT>(i);
    if (ticketPagesPerSheet < 0 && choice.resetsScale && choice.ticketPagesPerSheet == ticketPagesPerSheet) {
      return static_cast<INT>(i);
    }
  }
  return 0;
}

INT BorderRowOf(BYTE ticketBorderLine) {
  // Only 0 to 2 are border lines; anything above is taken as solid.
  const BYTE value = ticketBorderLine > 2 ? 1 : ticketBorderLine;
  for (INT i = 0; i < static_cast<INT>(std::size(BORDER_VALUES)); ++i) {
    if (BORDER_VALUES[i] == value) return i;
  }
  return 0;
}

bool SourceAdmitted(BYTE m, WORD options, DWORD k) {
  const bool lowerTray = options & 0x1;
  const bool first = k != 2 || lowerTray;
  if (AllSourcesModel(m)) return true;
  if (m == 1) {
    switch (k) {
      case 2: return lowerTray;
      case 3: return options & 0x2;
      case 4: return options & 0x4;
      case 11: case 12: case 13: return options & 0xF0;
      case 14: return options & 0xE0;
      case 15: return options & 0xC0;
      case 16: case 17: return options & 0x80;
      default: return true;
    }
  }
  if (m == 2) {
    switch (k) {
      case 3: return (options & 0x7) || first;
      case 4: return (options & 0x2) || first;
      case 5: case 6: return (options & 0x8) || first;
      default: return true;
    }
  }
  return first;
}

WORD LayoutBitmap(const LayoutView& view) {
  if (view.scalingMode == 2) {
    const std::size_t band = ScaleBand(view.scalePercent);
    return view.landscape ? LANDSCAPE_SCALE_BITMAPS[band] : PORTRAIT_SCALE_BITMAPS[band];
  }
  if (view.scalingMode == 1) return view.landscape ? 13053 : 13052;
  const WORD first = view.landscape ? LANDSCAPE_LAYOUT_FIRST : PORTRAIT_LAYOUT_FIRST;
  constexpr SHORT N_UP[] = {1, 2, 4, 9, 16, 25};
  for (std::size_t i = 0; i < std::size(N_UP); ++i) {
    if (view.pagesPerSheet == N_UP[i]) return static_cast<WORD>(first + i);
  }
  // Posters of 2x2 to 5x5 sheets have pictures of their own; 6x6 shows 5x5's.
  for (INT across = 2; across <= 5; ++across) {
    if (view.pagesPerSheet == -across * across) return static_cast<WORD>(first + POSTER_PICTURE_OFFSET + across - 2);
  }
  return view.pagesPerSheet < 0 ? static_cast<WORD>(first + POSTER_PICTURE_OFFSET + 3) : first;
}

WORD CopiesBitmap(SHORT copies, bool collated) {
  if (copies <= 1) return 0;
  return collated ? 13054 : 13055;
}

PrinterLayout ReadPrinterLayout(const BYTE* raw) {
  PrinterLayout layout{};
  std::int32_t values[50];
  std::memcpy(values, raw, sizeof values);
  layout.width = values[0];
  layout.height = values[1];
  for (std::size_t a = 0; a < 6; ++a) {
    for (std::size_t c = 0; c < 4; ++c) {
      layout.area[a].corner[c] = POINT{values[2 + a * 8 + c * 2], values[3 + a * 8 + c * 2]};
    }
  }
  return layout;
}

bool ContainsPoint(const Quadrilateral& area, POINT p) {
  // Even-odd crossing test; the edges' points count as inside.
  bool inside = false;
  for (std::size_t i = 0, j = 3; i < 4; j = i++) {
    const POINT a = area.corner[i];
    const POINT b = area.corner[j];
    const long long cross =
        static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(b.y - a.y) * (p.x - a.x);
    if (cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
        p.y <= std::max(a.y, b.y)) {
      return true;
    }
    if ((a.y > p.y) != (b.y > p.y)) {
      const long long lhs = static_cast<long long>(p.x - a.x) * (b.y - a.y);
      const long long rhs = static_cast<long long>(b.x - a.x) * (p.y - a.y);
      if ((b.y > a.y) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
  }
  return inside;
}

WORD TrayAt(const PrinterLayout& layout, POINT point, BYTE modelNumber, WORD options, bool mpTrayModel) {
  for (const TrayArea& tray : TrayAreas(modelNumber, mpTrayModel)) {
    if (!ContainsPoint(layout.area[tray.area], point)) continue;
    if (tray.needs == 0 || (options & tray.needs)) return tray.source;
    if (tray.otherwise != 0) return tray.otherwise;
  }
  return 0;
}

RECT LayoutClickArea(bool landscape, SHORT pagesPerSheet) {
  // Two pages on a sheet turn it.
  const bool drawnPortrait = landscape == (pagesPerSheet == 2);
  return drawnPortrait ? LAYOUT_PORTRAIT_AREA : LAYOUT_LANDSCAPE_AREA;
}
