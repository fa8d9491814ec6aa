// The page picture that shows a watermark, on the Advanced page and in the
// Watermark Setting dialog: the paper in its shape, a shadow, the centre
// lines and the watermark drawn to scale (text 1.3 times larger, so that it
// reads), turned as it prints.
#pragma once

#include <string>

#include "pxwin/devmode.h"
#include "pxwin/gdi.h"
#include "pxwin/user.h"
#include "services/watermark_picture.h"

struct PreviewPaper {
  double width = 8.5;    // inches, as the paper stands in portrait
  double length = 11;
  bool landscape = false;
};

struct PreviewWatermark {
  bool on = false;
  std::u16string text;  // as it prints (the settings' text)
  LOGFONTW font{};      // height: points; escapement: tenths of a degree
  LONG darkness = 0;
  LONG x = 0;
  LONG y = 0;
  LONG scale = 100;
  const WatermarkPicture* picture = nullptr;  // a picture watermark, else text
};

// The page picture's rectangle within `area`: 95 % of the area's width (a
// page wider than tall) or height, the other side by the paper's shape,
// centred.
RECT PreviewPageRect(const RECT& area, const PreviewPaper& paper);
// Preview pixels per inch of paper for a page picture `page` wide and high.
double PreviewPixelsPerInch(SIZE page, const PreviewPaper& paper);
// Cosine and sine from a table at 5-degree steps, interpolated between.
void TableCosSin(LONG degrees, double* cosine, double* sine);

struct PreviewText {
  POINT origin;  // where TextOutW starts the turned text
  RECT bounds;   // the turned text box's bounding rectangle
};
// Places a text of unturned extent `extent` on a page picture of `page`,
// centred on the point x, y hundredths of half the page from its centre,
// turned by `degrees` anticlockwise about that point.
PreviewText PlacePreviewText(SIZE extent, SIZE page, LONG x, LONG y, LONG degrees);

// Gives page picture `pageId` of `parent` the paper's shape, centred in the
// preview area `areaId`.
void PlacePreviewPage(HWND parent, INT areaId, INT pageId, const PreviewPaper& paper);
// The paper of a settings record: the form's size in its orientation.
PreviewPaper PaperOf(const DEVMODEW& dm);

// Draws the page picture, `page` large with its top-left corner at the
// DC's origin; the watermark's rectangle (empty when none is drawn).
RECT DrawWatermarkPreview(HDC dc, SIZE page, const PreviewPaper& paper, const PreviewWatermark& watermark);
