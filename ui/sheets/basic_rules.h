// The rules of the Basic page that depend on numbers only: the paper table,
// the Multiple Page rows, the source filter, the pictures each setting shows
// and the tray areas of the printer picture.
#pragma once

#include <span>
#include <vector>

#include "pxwin/types.h"

// Source codes of the page.
constexpr WORD SOURCE_TRAY1 = 1;
constexpr WORD SOURCE_TRAY2 = 2;
constexpr WORD SOURCE_MANUAL = 4;
constexpr WORD SOURCE_AUTO = 7;
constexpr WORD SOURCE_TRAY3 = 256;
constexpr WORD SOURCE_TRAY4 = 257;
constexpr WORD SOURCE_MP_TRAY = 258;

constexpr WORD PAPER_USER_DEFINED = 256;
constexpr UINT PAPER_UNDEFINED_STRING = 3064;
constexpr UINT USER_PAPER_KEYWORD_STRING = 566;

// A row of a paper list: the string that names it and its paper code.
struct PaperRow {
  UINT stringId;
  WORD code;
};

// The display string (name line, line feed, size line) of a paper code;
// PAPER_UNDEFINED_STRING for a code the table lacks.
UINT PaperDisplayString(WORD code);
// The list shown when the model has no paper list.
std::span<const PaperRow> FallbackPaperList();
// Papers the printer cannot take on most models: printed fitted to another.
bool IsFitOnlyPaper(WORD code);

// A row of the Multiple Page list: its kind and item data.
enum MultipageKind { MULTIPAGE_NORMAL, MULTIPAGE_N_UP, MULTIPAGE_POSTER };
struct MultipageRow {
  MultipageKind kind;
  INT number;  // pages per sheet, or the poster's sheets across
  LPARAM data;
};
// The rows for the model's MultiplePage values (the first the normal case);
// posters only with the driver's print processor.
std::vector<MultipageRow> MultipageRows(std::span<const LONG> values, SHORT dmScale, bool driverProcessor);
// The settings a row gives: pages per sheet and the ticket's value.
struct MultipageChoice {
  SHORT pagesPerSheet;
  LONG ticketPagesPerSheet;
  bool resetsScale;
};
MultipageChoice ReadMultipageRow(LPARAM data);
// The row that shows the settings; 0 when none does.
INT MultipageRowOf(std::span<const MultipageRow> rows, SHORT pagesPerSheet, LONG ticketPagesPerSheet);

// Border Line rows in order and their setting values.
constexpr UINT BORDER_STRINGS[] = {3005, 3006, 3004};
constexpr BYTE BORDER_VALUES[] = {1, 2, 0};
// The row of a stored border line; values past 2 count as solid.
INT BorderRowOf(BYTE ticketBorderLine);

// Whether the source at `position` of the model's list is offered.
bool SourceAdmitted(BYTE modelNumber, WORD options, DWORD position);

// The bitmap of the page layout picture.
struct LayoutView {
  bool landscape;
  BYTE scalingMode;
  WORD scalePercent;
  SHORT pagesPerSheet;
};
WORD LayoutBitmap(const LayoutView& view);
// The copies picture; 0 for one copy.
WORD CopiesBitmap(SHORT copies, bool collated);

// The printer picture's click areas: six quadrilaterals of picture coordinates.
struct Quadrilateral {
  POINT corner[4];
};
struct PrinterLayout {
  LONG width;
  LONG height;
  Quadrilateral area[6];
};
// The layout from the raw resource of PICTURE_LAYOUT_SIZE bytes.
PrinterLayout ReadPrinterLayout(const BYTE* raw);
bool ContainsPoint(const Quadrilateral& area, POINT point);
// The source a click at `point` chooses by the model's order of areas; 0
// when it chooses none.
WORD TrayAt(const PrinterLayout& layout, POINT point, BYTE modelNumber, WORD options, bool mpTrayModel);

// The page layout picture's sheets, in picture coordinates.
constexpr RECT LAYOUT_PORTRAIT_AREA{13, 3, 66, 75};
constexpr RECT LAYOUT_LANDSCAPE_AREA{3, 13, 75, 66};
// The area of the sheet as drawn.
RECT LayoutClickArea(bool landscape, SHORT pagesPerSheet);
