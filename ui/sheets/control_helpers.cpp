// Subclassed controls, transparent bitmaps, frames and centring.
#include "sheets/control_helpers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>

#include "pxwin/module.h"
#include "sheets/custom_controls.h"

namespace {

// Gives standard controls extra behaviour by swapping their window procedures, and paints bitmaps,
// frames and lines with GDI. Subclass remembers one standard procedure per window class in
// g_classes before it installs a replacement; each replacement passes on what it does not swallow
// through Original, which looks that procedure up again. Messages then go from the control to its
// parent: a hint control sends a command, and a section button leaves its number and a timer on
// its page. The frames are built from DrawBox and DrawLine, the button pictures from
// DrawTransparentBitmap.
constexpr WORD LIGHT_GRAY_BITMAP = 13152;
constexpr COLORREF MAGENTA = 0xFF00FF;
constexpr COLORREF LIGHT_GRAY = 12632256;
constexpr INT HINT_TEXT_ROOM = 256;

// The classes whose controls get hints, with their standard window procedure
// once a control of the class has been subclassed.
struct SubclassedClass {
  std::u16string_view name;
  WNDPROC original;
};
// The names are in lower case because ClassEntry compares them exactly with the result of
// LowerClassName. The array never grows, so the address of an entry stays good after g_classLock
// is released.
std::array<SubclassedClass, 6> g_classes = {{
    {u"button", nullptr},
    {u"combobox", nullptr},
    {u"edit", nullptr},
    {u"listbox", nullptr},
    {u"scrollbar", nullptr},
    {SPIN_CLASS_LOWER, nullptr},
}};
std::mutex g_classLock;

SubclassedClass* ClassEntry(std::u16string_view name) {
  for (SubclassedClass& entry : g_classes) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The standard procedure of the window's class, remembered from the first
// window of the class that was subclassed.
WNDPROC OriginalProc(HWND window) {
  std::lock_guard guard(g_classLock);
  const SubclassedClass* entry = ClassEntry(LowerClassName(window));
  return entry != nullptr ? entry->original : nullptr;
}

// A control subclassed a second time gets the new procedure in place of the earlier one, and
// messages go from it straight to the procedure kept for the class; the two do not chain. For a
// class not in g_classes the result is false and the window is left as it was.
bool Subclass(HWND window, WNDPROC procedure) {
  SubclassedClass* entry = nullptr;
  {
    std::lock_guard guard(g_classLock);
    entry = ClassEntry(LowerClassName(window));
    if (entry == nullptr) return false;
    // Stored before the replacement is installed, because the replacement needs this entry from
    // its first message on. Once set it stays: reading it again from a control already subclassed
    // would store our own procedure, and Original would lead back to it without end.
    if (entry->original == nullptr) entry->original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  return true;
}

LRESULT Original(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = OriginalProc(window);
  return original != nullptr ? CallWindowProcW(original, window, message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT HintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Hit tests come with each pointer move over the control, so the parent gets this command many
  // times over. The message itself still goes on to the standard procedure, which the control
  // needs for its focus and mouse handling.
  if (message == WM_SETFOCUS || message == WM_NCHITTEST) {
    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(HINT_COMMAND_ID, 0), reinterpret_cast<LPARAM>(window));
  }
  return Original(window, message, wParam, lParam);
}

// The button keeps its number and the page the number of the last one hovered,
// each in its window's user data.
LRESULT SectionButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    const HWND page = GetParent(window);
    SetWindowLongPtrW(page, GWLP_USERDATA, GetWindowLongPtrW(window, GWLP_USERDATA));
    // Setting a timer that already exists restarts it, so the page gets it once SECTION_HOVER_MS
    // have passed without another move over one of its section buttons. It then repeats until the
    // page kills it.
    SetTimer(page, SECTION_HOVER_TIMER, SECTION_HOVER_MS, nullptr);
  }
  return Original(window, message, wParam, lParam);
}

LRESULT NameEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Pasted text does not come as single WM_CHAR messages, so the character test below would not
  // see it; the paste is dropped whole.
  if (message == WM_PASTE) return 0;
  if (message == WM_CHAR && !IsNameCharacter(static_cast<WCHAR>(wParam))) return 0;
  return Original(window, message, wParam, lParam);
}

RECT Shrunk(RECT r, LONG by) {
  r.left += by;
  r.top += by;
  r.right -= by;
  r.bottom -= by;
  return r;
}

LONG PictureSquare(WORD bitmapId) {
  if (bitmapId >= 13040 && bitmapId <= 13045) return 32;
  if (bitmapId >= 13102 && bitmapId <= 13113) return 48;
  return 0;
}

}  // namespace

void DrawLine(HDC dc, COLORREF colour, LONG x1, LONG y1, LONG x2, LONG y2) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  // LineTo leaves out the end point: a line from x 0 to x 10 covers 0 to 9. DrawBox counts on
  // this.
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The order of the strokes settles the corners. For a box of 0, 0, 10, 10 the bottom stroke comes
// last and takes pixel (0, 9) for bottomRight, while the right stroke starts at row 1 and leaves
// pixel (9, 0) to topLeft.
void DrawBox(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  DrawLine(dc, topLeft, r.left, r.bottom - 1, r.left, r.top);
  DrawLine(dc, topLeft, r.left, r.top, r.right, r.top);
  DrawLine(dc, bottomRight, r.right - 1, r.top + 1, r.right - 1, r.bottom);
  DrawLine(dc, bottomRight, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
}

std::u16string LowerClassName(HWND window) {
  WCHAR name[64] = {};
  const INT length = GetClassNameW(window, name, 64);
  // GetClassNameW gives 0 on failure, which becomes an empty name that matches no class.
  std::u16string text(name, static_cast<size_t>(std::max(length, 0)));
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  return text;
}

INT SubclassHintControls(HWND dialog) {
  INT count = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (Subclass(child, HintProc)) ++count;
  }
  return count;
}

UINT HintStringId(INT controlId) {
  switch (controlId) {
    case 1: return 323;
    case 2: return 324;
    case 541:
    case 542:
    case 543: return 381;
    case 544: return 479;
    case 545: return 376;
    case 546: return 377;
    case 554: return 382;
    case 556: return 383;
    case 557: return 384;
    case 558: return 385;
    default: return 0;
  }
}

void ShowHint(HWND dialog, HWND control, HINSTANCE strings) {
  WCHAR hint[HINT_TEXT_ROOM] = u" ";
  const UINT id = HintStringId(GetDlgCtrlID(control));
  if (id == 0 || LoadStringW(strings, id, hint, HINT_TEXT_ROOM) <= 0) {
    hint[0] = u' ';
    hint[1] = 0;
  }
  const HWND panel = GetDlgItem(dialog, HINT_PANEL_ID);
  WCHAR shown[HINT_TEXT_ROOM] = {};
  GetWindowTextW(panel, shown, HINT_TEXT_ROOM);
  // Writing the same text again would repaint the panel each time a hit test brings the same hint.
  if (std::u16string_view(shown) != std::u16string_view(hint)) SetWindowTextW(panel, hint);
}

bool SubclassSectionButton(HWND button, INT number) {
  if (LowerClassName(button) != u"button") return false;
  // Stored before the procedure is installed, since SectionButtonProc reads it on a mouse move.
  // The button's user data is taken by this and cannot hold anything else.
  SetWindowLongPtrW(button, GWLP_USERDATA, number);
  return Subclass(button, SectionButtonProc);
}

INT HoveredSectionButton(HWND page) { return static_cast<INT>(GetWindowLongPtrW(page, GWLP_USERDATA)); }

bool IsNameCharacter(WCHAR c) {
  // Backspace edits, and the copy and cut keys reach the edit as characters.
  if (c == 8 || c == 3 || c == 24) return true;
  if (c < 0x20 || c == 0x7F) return false;
  return std::u16string_view(u"\"*+,/;=?\\|").find(c) == std::u16string_view::npos;
}

bool SubclassNameEdit(HWND edit) {
  return LowerClassName(edit) == u"edit" && Subclass(edit, NameEditProc);
}

COLORREF TransparentColour(WORD bitmapId) { return bitmapId == LIGHT_GRAY_BITMAP ? LIGHT_GRAY : MAGENTA; }

bool DrawTransparentBitmap(HDC dc, HINSTANCE module, WORD bitmapId, INT x, INT y) {
  const HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  const COLORREF transparent = TransparentColour(bitmapId);
  const HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ oldSource = SelectObject(source, bitmap);
  // The picture is put together over a copy of the background, then copied
  // back in one block.
  const HDC work = CreateCompatibleDC(dc);
  // Made from dc and not from work: a new memory DC holds a monochrome bitmap of one pixel, and a
  // bitmap compatible with that would lose its colours.
  const HBITMAP composite = CreateCompatibleBitmap(dc, info.bmWidth, info.bmHeight);
  const HGDIOBJ oldWork = SelectObject(work, composite);
  BitBlt(work, 0, 0, info.bmWidth, info.bmHeight, dc, x, y, SRCCOPY);
  for (LONG row = 0; row < info.bmHeight; ++row) {
    for (LONG column = 0; column < info.bmWidth; ++column) {
      const COLORREF pixel = GetPixel(source, column, row);
      // The match is exact, so a pixel one shade off the transparent colour is drawn.
      if (pixel != transparent) SetPixel(work, column, row, pixel);
    }
  }
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, work, 0, 0, SRCCOPY);
  // A bitmap must be out of its DC before it is deleted, so the old object goes back first.
  SelectObject(work, oldWork);
  DeleteObject(composite);
  DeleteDC(work);
  SelectObject(source, oldSource);
  DeleteDC(source);
  DeleteObject(bitmap);
  return true;
}

bool DrawButtonPicture(HDC dc, HINSTANCE module, WORD bitmapId, const RECT& box, bool pressed) {
  // Loaded only to learn its size; DrawTransparentBitmap loads it again by its id.
  const HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  DeleteObject(bitmap);
  const LONG square = PictureSquare(bitmapId);
  const LONG width = square != 0 ? square : box.right - box.left;
  const LONG height = square != 0 ? square : box.bottom - box.top;
  const LONG shift = pressed ? 1 : 0;
  // A 24-pixel picture in a 32-pixel square starts (32 - 24) / 2 = 4 pixels in, or 5 when pressed.
  // A picture larger than its square gets a negative offset and sticks out on both sides.
  return DrawTransparentBitmap(dc, module, bitmapId, box.left + (width - info.bmWidth) / 2 + shift,
                               box.top + (height - info.bmHeight) / 2 + shift);
}

void DrawFrame(HDC dc, const RECT& rect, FrameKind kind) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DLIGHT);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Rings are drawn from the outside in, each on a rectangle one pixel smaller on every side. A
  // value outside the enum draws nothing.
  switch (kind) {
    case FRAME_TOP_LINE:
      DrawLine(dc, shadow, rect.left, rect.top, rect.right, rect.top);
      return;
    case FRAME_ETCHED_LINE:
      DrawLine(dc, shadow, rect.left, rect.top, rect.right, rect.top);
      DrawLine(dc, highlight, rect.left, rect.top + 1, rect.right, rect.top + 1);
      return;
    case FRAME_TRIPLE_LINE:
      DrawLine(dc, shadow, rect.left, rect.top, rect.right, rect.top);
      DrawLine(dc, dark, rect.left, rect.top + 1, rect.right, rect.top + 1);
      DrawLine(dc, highlight, rect.left, rect.top + 2, rect.right, rect.top + 2);
      return;
    case FRAME_GROUP:
    case FRAME_GROUP_SUNKEN: {
      // The two kinds swap only the top and left colours; the bottom and right edges are highlight
      // outside and shadow inside for both.
      const COLORREF outer = kind == FRAME_GROUP ? light : shadow;
      const COLORREF inner = kind == FRAME_GROUP ? shadow : light;
      DrawBox(dc, rect, outer, highlight);
      DrawBox(dc, Shrunk(rect, 1), inner, shadow);
      return;
    }
    case FRAME_RAISED:
      DrawBox(dc, rect, highlight, dark);
      DrawBox(dc, Shrunk(rect, 1), light, shadow);
      return;
    case FRAME_FOCUSED:
      DrawBox(dc, rect, dark, dark);
      DrawBox(dc, Shrunk(rect, 1), highlight, dark);
      DrawBox(dc, Shrunk(rect, 2), light, shadow);
      return;
    case FRAME_PRESSED:
      DrawBox(dc, rect, dark, highlight);
      DrawBox(dc, Shrunk(rect, 1), shadow, light);
      return;
  }
}

void CentrePicture(HWND picture, INT width, INT height, const RECT& within) {
  // A width of 40 within 13 to 66 gives 13 + (53 - 40) / 2 = 19; the odd pixel is left over on the
  // right.
  const LONG left = within.left + (within.right - within.left - width) / 2;
  const LONG top = within.top + (within.bottom - within.top - height) / 2;
  SetWindowPos(picture, nullptr, left, top, width, height, SWP_NOZORDER);
}
