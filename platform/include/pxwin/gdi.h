// Drawing for windows: device contexts over the engine's bitmaps, pens,
// brushes, fonts (FreeType, DejaVu Sans for every face so that pictures are
// the same on every machine), text, shapes, bit-block transfers with the
// ternary raster operations, and the system colours.
#pragma once

#include "pxwin/devmode.h"
#include "pxwin/user.h"
#include "pxwin/winddi_types.h"

using HGDIOBJ = void*;
using HPEN = struct HPEN__*;
using HFONT = struct HFONT__*;
using HRGN = struct HRGN__*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- system colours ---------------------------------------------------------------
constexpr INT COLOR_SCROLLBAR = 0;
constexpr INT COLOR_BACKGROUND = 1;
constexpr INT COLOR_ACTIVECAPTION = 2;
constexpr INT COLOR_INACTIVECAPTION = 3;
constexpr INT COLOR_MENU = 4;
constexpr INT COLOR_WINDOW = 5;
constexpr INT COLOR_WINDOWFRAME = 6;
constexpr INT COLOR_MENUTEXT = 7;
constexpr INT COLOR_WINDOWTEXT = 8;
constexpr INT COLOR_CAPTIONTEXT = 9;
constexpr INT COLOR_ACTIVEBORDER = 10;
constexpr INT COLOR_INACTIVEBORDER = 11;
constexpr INT COLOR_APPWORKSPACE = 12;
constexpr INT COLOR_HIGHLIGHT = 13;
constexpr INT COLOR_HIGHLIGHTTEXT = 14;
constexpr INT COLOR_BTNFACE = 15;
constexpr INT COLOR_3DFACE = 15;
constexpr INT COLOR_BTNSHADOW = 16;
constexpr INT COLOR_3DSHADOW = 16;
constexpr INT COLOR_GRAYTEXT = 17;
constexpr INT COLOR_BTNTEXT = 18;
constexpr INT COLOR_INACTIVECAPTIONTEXT = 19;
constexpr INT COLOR_BTNHIGHLIGHT = 20;
constexpr INT COLOR_3DHIGHLIGHT = 20;
constexpr INT COLOR_3DDKSHADOW = 21;
constexpr INT COLOR_3DLIGHT = 22;
constexpr INT COLOR_INFOTEXT = 23;
constexpr INT COLOR_INFOBK = 24;
constexpr INT COLOR_HOTLIGHT = 26;
PXWINAPI DWORD GetSysColor(INT index);
// One brush per colour, never deleted.
PXWINAPI HBRUSH GetSysColorBrush(INT index);

// ---- device contexts -------------------------------------------------------------
// A window's DC draws into its top-level window's picture at the window's
// client origin, clipped to the client areas of the window and its ancestors.
PXWINAPI HDC GetDC(HWND window);
PXWINAPI HDC GetWindowDC(HWND window);
PXWINAPI INT ReleaseDC(HWND window, HDC dc);
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
// WM_ERASEBKGND first when the update region asked for it; validates.
PXWINAPI HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
PXWINAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// NULL rect: the whole client area. The window gets WM_PAINT from its queue.
PXWINAPI BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
PXWINAPI BOOL ValidateRect(HWND window, const RECT* rect);
// Sends WM_PAINT now when the window has something to paint.
PXWINAPI BOOL UpdateWindow(HWND window);
PXWINAPI BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
PXWINAPI BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

// A memory DC; a 1 by 1 monochrome bitmap until another is selected.
PXWINAPI HDC CreateCompatibleDC(HDC dc);
PXWINAPI BOOL DeleteDC(HDC dc);
PXWINAPI INT SaveDC(HDC dc);
PXWINAPI BOOL RestoreDC(HDC dc, INT saved);

constexpr INT HORZRES = 8;
constexpr INT VERTRES = 10;
constexpr INT BITSPIXEL = 12;
constexpr INT PLANES = 14;
constexpr INT LOGPIXELSX = 88;
constexpr INT LOGPIXELSY = 90;
PXWINAPI INT GetDeviceCaps(HDC dc, INT index);

// ---- objects -----------------------------------------------------------------------
constexpr INT WHITE_BRUSH = 0;
constexpr INT LTGRAY_BRUSH = 1;
constexpr INT GRAY_BRUSH = 2;
constexpr INT DKGRAY_BRUSH = 3;
constexpr INT BLACK_BRUSH = 4;
constexpr INT NULL_BRUSH = 5;
constexpr INT HOLLOW_BRUSH = NULL_BRUSH;
constexpr INT WHITE_PEN = 6;
constexpr INT BLACK_PEN = 7;
constexpr INT NULL_PEN = 8;
constexpr INT ANSI_VAR_FONT = 12;
constexpr INT SYSTEM_FONT = 13;
constexpr INT DEFAULT_GUI_FONT = 17;
// Stock objects are never deleted (DeleteObject answers TRUE and keeps them).
PXWINAPI HGDIOBJ GetStockObject(INT index);
// The object selected before; bitmaps only into memory DCs, and into one DC at a time.
PXWINAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for an object selected into a DC.
PXWINAPI BOOL DeleteObject(HGDIOBJ object);

constexpr INT PS_SOLID = 0;
constexpr INT PS_DASH = 1;
constexpr INT PS_DOT = 2;
constexpr INT PS_NULL = 5;
constexpr INT PS_INSIDEFRAME = 6;
PXWINAPI HPEN CreatePen(INT style, INT width, COLORREF color);
PXWINAPI HBRUSH CreateSolidBrush(COLORREF color);
// A brush of an 8 by 8 (or larger, tiled) bitmap; monochrome bitmaps take
// the DC's text colour for 0 and background colour for 1.
PXWINAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);

// Negative heights are the character height (em) in pixels, positive ones
// the cell height; 0 is the default GUI font's. Every face is drawn with
// DejaVu Sans (bold from FW_BOLD on). A font with an escapement (tenths of
// a degree anticlockwise) draws its text turned about the cell's top-left
// corner, without background or underline; measuring is unturned.
PXWINAPI HFONT CreateFontIndirectW(const LOGFONTW* font);
PXWINAPI HFONT CreateFontW(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic,
                           DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                           DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
PXWINAPI INT GetObjectW(HGDIOBJ object, INT size, LPVOID buffer);

// ---- bitmaps -------------------------------------------------------------------------
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
// 1, 4, 8, 24 and 32 bits per pixel, BI_RGB; a negative height is top-down.
// The bits are rows padded to 32 bits, as the DIB layout has them.
PXWINAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                  DWORD offset);
// 32 bits per pixel for a window or 32-bit DC, 1 bit for a monochrome one.
PXWINAPI HBITMAP CreateCompatibleBitmap(HDC dc, INT width, INT height);
PXWINAPI HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap resource (RT_BITMAP: a BITMAPINFOHEADER, its colour table and
// the bits), checked against the resource's size.
PXWINAPI HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// A bitmap from a DIB in memory of `size` bytes, as LoadBitmapW reads it.
PXWINAPI HBITMAP PxCreateBitmapFromDib(const void* dib, SIZE_T size);
PXWINAPI BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);

// ---- text ------------------------------------------------------------------------------
constexpr INT TRANSPARENT = 1;
constexpr INT OPAQUE = 2;
PXWINAPI COLORREF SetTextColor(HDC dc, COLORREF color);
PXWINAPI COLORREF GetTextColor(HDC dc);
PXWINAPI COLORREF SetBkColor(HDC dc, COLORREF color);
PXWINAPI COLORREF GetBkColor(HDC dc);
PXWINAPI INT SetBkMode(HDC dc, INT mode);
PXWINAPI INT GetBkMode(HDC dc);
struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
PXWINAPI BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
PXWINAPI BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, INT count, SIZE* size);
// The face of the font a DC draws with: the family the logical font names
// when the system has it, else the family the system substitutes.
PXWINAPI INT GetTextFaceW(HDC dc, INT count, LPWSTR face);

// ---- font families --------------------------------------------------------------
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64];
  WCHAR elfStyle[32];
  WCHAR elfScript[32];
};
// Called once a family with an ENUMLOGFONTEXW (as its LOGFONTW) and the
// family's metrics at its design size; a zero answer stops the enumeration.
using FONTENUMPROCW = INT (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
// The families of the installed fonts, in name order: every family when
// the filter's face is empty, else that family alone (names compare without
// case). The last answer of `proc`, or 1 when no family was enumerated.
PXWINAPI INT EnumFontFamiliesExW(HDC dc, const LOGFONTW* filter, FONTENUMPROCW proc, LPARAM data, DWORD flags);
// Text at (x, y): the top of the character cell.
PXWINAPI BOOL TextOutW(HDC dc, INT x, INT y, LPCWSTR text, INT count);
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
PXWINAPI BOOL ExtTextOutW(HDC dc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                          const INT* dx);
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
// "&x" underlines x and "&&" is "&" unless DT_NOPREFIX; lines break at "\n"
// (and, with DT_WORDBREAK, between words that do not fit); DT_CALCRECT
// only measures, setting rect's right and bottom. The height of the text.
PXWINAPI INT DrawTextW(HDC dc, LPCWSTR text, INT count, RECT* rect, UINT format);

// ---- shapes ----------------------------------------------------------------------------
PXWINAPI INT FillRect(HDC dc, const RECT* rect, HBRUSH brush);
PXWINAPI INT FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
PXWINAPI BOOL InvertRect(HDC dc, const RECT* rect);
// Dotted, drawn with XOR: drawing it twice removes it.
PXWINAPI BOOL DrawFocusRect(HDC dc, const RECT* rect);
PXWINAPI BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom);
PXWINAPI BOOL Ellipse(HDC dc, INT left, INT top, INT right, INT bottom);
PXWINAPI BOOL Polygon(HDC dc, const POINT* points, INT count);
PXWINAPI BOOL Polyline(HDC dc, const POINT* points, INT count);
PXWINAPI BOOL MoveToEx(HDC dc, INT x, INT y, POINT* previous);
// From the current position to (x, y), the end point left out.
PXWINAPI BOOL LineTo(HDC dc, INT x, INT y);
PXWINAPI COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color);
PXWINAPI COLORREF GetPixel(HDC dc, INT x, INT y);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = 0x000F;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
// The 3D edges in the system colours; BF_ADJUST shrinks *rect by them.
PXWINAPI BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

// ---- clipping --------------------------------------------------------------------------
constexpr INT NULLREGION = 1;
constexpr INT SIMPLEREGION = 2;
constexpr INT ERROR_REGION = 0;
PXWINAPI INT GetClipBox(HDC dc, RECT* rect);
PXWINAPI INT IntersectClipRect(HDC dc, INT left, INT top, INT right, INT bottom);
PXWINAPI BOOL SetViewportOrgEx(HDC dc, INT x, INT y, POINT* previous);

// ---- bit-block transfers ------------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Every ternary raster operation (its index in bits 16-23) is carried out.
// A monochrome source drawn on colour takes the text colour for 0 and the
// background colour for 1; colour drawn on monochrome gives 1 where it is
// the source DC's background colour, else 0.
PXWINAPI BOOL BitBlt(HDC dest, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, DWORD rop);
PXWINAPI BOOL StretchBlt(HDC dest, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, INT sw,
                         INT sh, DWORD rop);
PXWINAPI BOOL PatBlt(HDC dc, INT x, INT y, INT width, INT height, DWORD rop);
// Nearest-pixel stretching in every mode.
PXWINAPI INT SetStretchBltMode(HDC dc, INT mode);
// The scan lines drawn, 0 on failure.
PXWINAPI INT StretchDIBits(HDC dc, INT x, INT y, INT width, INT height, INT sx, INT sy, INT sw, INT sh,
                           const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
