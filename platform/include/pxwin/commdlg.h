// The common dialogs: the font chooser, the colour chooser and the open-file
// dialog. Each is a modal dialog of the window stand-in, so the driven input
// (a script, a test, or a front end asking the user) answers it like any
// other dialog; they are found by name in "comdlg32.dll" as well.
#pragma once

#include "pxwin/dialogs.h"
#include "pxwin/gdi.h"

// ---- errors (CommDlgExtendedError) ----------------------------------------------
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CFERR_NOFONTS = 0x2001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;

// ---- control ids of the dialogs ---------------------------------------------------
constexpr INT CDLG_FACE = 0x470;       // font: face (editable combo box)
constexpr INT CDLG_STYLE = 0x471;      // font: Regular, Italic, Bold, Bold Italic
constexpr INT CDLG_SIZE = 0x472;       // font: size in points (editable combo box)
constexpr INT CDLG_STRIKEOUT = 0x410;  // font: check boxes
constexpr INT CDLG_UNDERLINE = 0x411;
constexpr INT CDLG_BASIC_COLOURS = 0x2D0;  // colour: the basic colours (list)
constexpr INT CDLG_RED = 0x2C2;            // colour: 0 to 255 each
constexpr INT CDLG_GREEN = 0x2C3;
constexpr INT CDLG_BLUE = 0x2C4;
constexpr INT CDLG_FILE_NAME = 0x480;  // open file: the name (edit)
constexpr INT CDLG_FILE_TYPE = 0x470;  // open file: the filters (combo box)

// ---- font chooser -----------------------------------------------------------------
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;

constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTW* lpLogFont;  // in with CF_INITTOLOGFONTSTRUCT, out on OK
  INT iPointSize;       // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;   // in and out with CF_EFFECTS
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;  // out
  WORD reserved;
  INT nSizeMin;  // with CF_LIMITSIZE
  INT nSizeMax;
};

// ---- colour chooser ---------------------------------------------------------------
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;        // in with CC_RGBINIT, out on OK
  COLORREF* lpCustColors;    // 16 colours, required
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};

// ---- open-file dialog ----------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and pattern, each NUL-ended, ended by an empty one
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based, in and out
  LPWSTR lpstrFile;    // in: the initial name; out: the full path
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;  // out: the name without its folder
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};

// Each answers TRUE when the user chose OK (the structure then holds the
// choice) and FALSE for Cancel, the input running out or an error; after
// FALSE CommDlgExtendedError tells which (0 for Cancel). Hooks and custom
// templates are not supported (CDERR_NOTEMPLATE).
//
// The font dialog refuses a size that is not a whole number of points
// (within nSizeMin..nSizeMax with CF_LIMITSIZE, else 1..1638) or an empty
// face with a message box and stays open. OK fills the LOGFONTW for the
// screen (96 dots per inch; lfHeight negative, the character height).
PXWINAPI BOOL ChooseFontW(CHOOSEFONTW* choice);
// The colour dialog refuses a component outside 0..255 with a message box.
PXWINAPI BOOL ChooseColorW(CHOOSECOLORW* choice);
// The open-file dialog: a name relative to lpstrInitialDir is joined to it;
// with OFN_FILEMUSTEXIST (or OFN_PATHMUSTEXIST for its folder) a missing
// file is refused with a message box. A short lpstrFile fails with
// FNERR_BUFFERTOOSMALL and the characters needed in its first WORD.
PXWINAPI BOOL GetOpenFileNameW(OPENFILENAMEW* choice);
PXWINAPI DWORD CommDlgExtendedError();
