// Helpers the pages and dialogs share: the hints of the User Defined Size
// dialog, the name edits of secure printing, bitmaps with a transparent
// colour, the frames of owner-drawn picture buttons and picture centring.
#pragma once

#include <string>

#include "pxwin/gdi.h"
#include "pxwin/user.h"

// The command a hint-subclassed control sends its parent (WM_COMMAND, lParam
// the control) when it gets the focus or the pointer.
constexpr WORD HINT_COMMAND_ID = 91;
// The hint panel of the User Defined Size dialog.
constexpr INT HINT_PANEL_ID = 504;

// Subclasses every child of `dialog` of the classes Button, ComboBox, Edit,
// ListBox, ScrollBar and the spin control so that it sends HINT_COMMAND_ID.
// The number of controls subclassed.
INT SubclassHintControls(HWND dialog);
// The string id of the hint of a control of the User Defined Size dialog;
// 0 for a control without one (its hint is a single blank).
UINT HintStringId(INT controlId);
// Shows the hint of `control` in the dialog's panel, with the strings of
// `strings`; the panel is rewritten only when the hint changes.
void ShowHint(HWND dialog, HWND control, HINSTANCE strings);

// The timer a section button sets on its page when the pointer moves over it.
constexpr UINT_PTR SECTION_HOVER_TIMER = 77;
constexpr UINT SECTION_HOVER_MS = 300;
// Subclasses section button `number` of a page: a mouse move over it sets
// SECTION_HOVER_TIMER on the page and remembers the number for
// HoveredSectionButton.
bool SubclassSectionButton(HWND button, INT number);
// The number of the section button the pointer last moved over; 0 for none.
INT HoveredSectionButton(HWND page);

// Subclasses a name edit: it refuses pasting, the characters " * + , / ; = ?
// \ | and control characters (other than Backspace and the copy and cut keys).
bool SubclassNameEdit(HWND edit);
// Whether a name edit takes the character.
bool IsNameCharacter(WCHAR c);

// The colour a bitmap is drawn transparent in: light gray for bitmap 13152,
// else magenta.
COLORREF TransparentColour(WORD bitmapId);
// Draws bitmap `bitmapId` of `module` with its top-left corner at (x, y),
// leaving the background under its transparent pixels; false when the bitmap
// cannot be loaded.
bool DrawTransparentBitmap(HDC dc, HINSTANCE module, WORD bitmapId, INT x, INT y);
// The same, centred in the picture square of its kind at the top-left of
// `box` (32 pixels for the section buttons' pictures 13040 to 13045, 48 for
// the support pictures 13102 to 13113, else `box` itself), one pixel right
// and down when pressed.
bool DrawButtonPicture(HDC dc, HINSTANCE module, WORD bitmapId, const RECT& box, bool pressed);

// Frames of owner-drawn picture buttons and separators.
enum FrameKind {
  FRAME_TOP_LINE = 1,       // a shadow line along the top edge
  FRAME_ETCHED_LINE = 2,    // shadow with a highlight below
  FRAME_TRIPLE_LINE = 3,    // shadow, dark shadow and highlight
  FRAME_GROUP = 4,          // two-pixel 3D rectangle, light outside
  FRAME_RAISED = 5,         // a raised button
  FRAME_FOCUSED = 6,        // raised with a dark border
  FRAME_PRESSED = 7,        // a pressed button
  FRAME_GROUP_SUNKEN = 8,   // two-pixel 3D rectangle, shadow outside
};
void DrawFrame(HDC dc, const RECT& rect, FrameKind kind);

// Resizes `picture` to width by height and centres it in `within` (client
// coordinates of its parent).
void CentrePicture(HWND picture, INT width, INT height, const RECT& within);

// A one-pixel line from (x1, y1) up to (x2, y2) in `colour`.
void DrawLine(HDC dc, COLORREF colour, LONG x1, LONG y1, LONG x2, LONG y2);
// A one-pixel rectangle: `topLeft` along the top and left edges, `bottomRight`
// along the others.
void DrawBox(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

// The class name of `window` in lower case, as class names compare.
std::u16string LowerClassName(HWND window);
