// The HP-GL/2 vocabulary of the driver: the job's initialisation and picture
// frame, line attributes, pen and fill shading, the input window, and the
// polygon, polyline and Bézier writers. Points are device dots with y growing
// down the page; the writers turn them into HP-GL/2 units, whose y axis
// points up from the bottom of the imageable area. Every writer answers false
// when the device's output has failed.
#pragma once

#include <span>

#include "core/device.h"

// The 128-byte initialisation sent once per job after the job header: pens,
// user line types, round caps and mitered joins, pen 1, transparency off.
bool WriteHpglInit(DeviceRecord* device);
// The picture frame on the imageable area with one HP-GL/2 unit per dot;
// after the initialisation and again whenever a page needs it restated.
bool WritePictureFrame(DeviceRecord* device);

// The imageable height in dots: where the HP-GL/2 y axis starts.
LONG ImageableHeightDots(const DeviceRecord* device);

// Sends the joins, caps, miter limit, width and dash state of a line that
// differ from what the printer has (cosmetic lines: their width and dashes).
// False only when there is no memory for the copy of the dash array.
BOOL SetLineAttributes(DeviceRecord* device, const LINEATTRS* attributes);

// Whether a geometric line's dashes (in dots, with their phase) fit one user
// line type of the printer: at most 18 finite lengths (an odd count counts
// twice: its pattern is repeated), not all zero.
bool DashesFitLineType(const LINEATTRS& line);
// The dashes of such a line as user line type 8 ("UL8,...") in percent of
// the pattern, the phase folded in, and "LT8,length,1" with the pattern's
// length in millimetres. SetLineAttributes does not send dashes; a dashed
// stroke sends them itself and returns to solid lines after it.
bool WriteDashedLineType(DeviceRecord* device, const LINEATTRS& line);

// The grey level of a colour 0x00BBGGRR in percent, 0 black to 100 white.
DWORD GrayPercent(ULONG colour);

// Where a pen colour is set from.
enum class PenUse {
  STROKE,  // a stroke: the shading command is written
  TEXT,    // text output: only the cache takes the colour
};
// The stroke shading for colour `colour`: SV1,0 (white), SV (black) or
// SV130,percent.
bool SetPenGray(DeviceRecord* device, ULONG colour, PenUse use = PenUse::STROKE);
// Fills the polygon in the polygon buffer: first, when asked, the fill type
// for the colour, then FP1 for winding (FP_WINDINGMODE) or FP for even-odd.
bool WriteFillPolygon(DeviceRecord* device, ULONG colour, FLONG fillMode, bool withFillType);
// Limits drawing to a rectangle in dots (none: removes the window, when one
// is set).
bool SetClipWindow(DeviceRecord* device, const RECTL* rectangle);

// The polygon buffer: begin ("PM"), next subpolygon ("PM1"), close ("PM2;"),
// and outline the buffered polygon ("EP;").
bool WritePolygonBegin(DeviceRecord* device);
bool WriteSubpolygon(DeviceRecord* device);
bool WritePolygonClose(DeviceRecord* device);
bool WriteEdgePolygon(DeviceRecord* device);

// The polyline-encoded form of one number: base 64 digits of 2|v| (+1 when
// negative) as bytes 63..126, the last digit as 191..254. Answers the bytes
// written into `out`.
constexpr std::size_t PE_NUMBER_MAX = 7;
std::size_t EncodePeNumber(LONGLONG value, BYTE (&out)[PE_NUMBER_MAX]);
// A pen-up move to an absolute point.
bool WritePenUpMove(DeviceRecord* device, POINTL point);
// The steps between consecutive points, pen down, in relative encoded form;
// nothing for fewer than two points.
bool WriteRelativePolyline(DeviceRecord* device, std::span<const POINTL> points);
// One pen-down relative step from `from` to `to`.
bool WriteRelativeStep(DeviceRecord* device, POINTL from, POINTL to);
// Cubic Béziers from `start` through `points` in groups of three control
// points, each relative to the end of the curve before; a remainder of two
// points is one curve whose first two control points coincide, a remainder
// of one a straight curve to it. Ends with the pen up.
bool WriteRelativeBeziers(DeviceRecord* device, POINTL start, std::span<const POINTL> points);
