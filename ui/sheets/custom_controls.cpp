// The spin control and the hint panel.
#include "sheets/custom_controls.h"

#include <algorithm>
#include <string>

#include "pxwin/gdi.h"
#include "sheets/control_helpers.h"

namespace {

// Implements two window classes: a spin control whose halves step a number between two bounds, and
// a panel that draws either a border or word-wrapped text. Each window owns a heap block, Spin or
// Panel, made in WM_NCCREATE, reached through the window's extra bytes and freed in WM_NCDESTROY.
// A mouse press runs through Press to Step, timers repeat Step until StopPress, and Step reports
// to the parent through NotifyScroll. Colours are kept in slots that both painters resolve with
// SlotColour. RegisterCustomControls has to run before a window of either class can be created.
constexpr INT COLOUR_SLOTS = 5;
// Marks a slot without a colour of its own. SlotColour looks the system colour up at each paint,
// so such a slot follows a change of the system colours.
constexpr COLORREF DEFAULT_COLOUR = static_cast<COLORREF>(-1);
// The system colour of each slot: face, arrow, light edge, dark edge, outline.
constexpr INT SLOT_SYSTEM_COLOURS[COLOUR_SLOTS] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT,
                                                  COLOR_BTNSHADOW, COLOR_WINDOWFRAME};

// State bits of a spin control.
constexpr BYTE SPIN_DISABLED = 0x01;
constexpr BYTE SPIN_HIDDEN = 0x02;
constexpr BYTE SPIN_OUTSIDE = 0x04;  // the pointer left the pressed half
constexpr BYTE SPIN_PRESSED_TOP_LEFT = 0x08;
constexpr BYTE SPIN_PRESSED_BOTTOM_RIGHT = 0x10;
// Press clears both bits before it sets one, so at most one of them is set.
constexpr BYTE SPIN_PRESSED = SPIN_PRESSED_TOP_LEFT | SPIN_PRESSED_BOTTOM_RIGHT;

// The hold timer fires once, after the first wait, and hands over to the repeat timer, which runs
// until StopPress.
constexpr UINT_PTR HOLD_TIMER = 1;
constexpr UINT_PTR REPEAT_TIMER = 2;

constexpr size_t PANEL_TEXT_ROOM = 255;

// For a spin these are the minimum, the maximum and the starting position; a panel takes the first
// as its margin.
struct CaptionNumbers {
  SHORT first;
  SHORT second;
  SHORT third;
};

constexpr CaptionNumbers DEFAULT_NUMBERS{0, 9, 5};

// The minimum stays below the maximum and the position within them, both ends included;
// CreateSpin, SetRange, SPM_SETPOS and Step each keep to this. The style field holds the low 16
// bits of the window style, which SetBit changes later without touching the window's own style.
struct Spin {
  HWND parent;
  DWORD style;
  SHORT minimum;
  SHORT maximum;
  SHORT position;
  BYTE state;
  COLORREF colours[COLOUR_SLOTS];
};

// The text is filled by WM_SETTEXT alone; the caption given at creation supplies the numbers.
struct Panel {
  HWND parent;
  DWORD style;
  CaptionNumbers numbers;
  COLORREF colours[COLOUR_SLOTS];
  std::u16string text;
};

ATOM g_spinAtom = 0;
ATOM g_panelAtom = 0;

// Three decimal numbers separated by commas, each within 16 bits; none for
// anything else.
bool ParseCaption(LPCWSTR caption, CaptionNumbers* numbers) {
  // A caption can be a resource number in place of a pointer, and then must not be read as text.
  if (caption == nullptr || IS_INTRESOURCE(caption)) return false;
  std::string text;
  // The longest caption that can pass has 23 characters: three signs, three times six digits and
  // two commas. The cut at 64 therefore cannot turn a bad caption into a good one.
  for (LPCWSTR c = caption; *c != 0 && text.size() < 64; ++c) {
    if (*c > 0x7F) return false;
    text.push_back(static_cast<char>(*c));
  }
  SHORT values[3] = {};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    // Read by hand: the standard library's number readers would leave their
    // tables as exports of the library.
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const char* digits = at;
    LONG value = 0;
    // Six digits at most keep the value below a million, far from overflow; a seventh stays unread
    // and fails the comma or end test. "0,100,50" passes, while "0, 100,50" fails because no digit
    // follows the comma.
    for (; at != end && *at >= '0' && *at <= '9' && at - digits < 6; ++at) value = value * 10 + (*at - '0');
    if (at == digits) return false;
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    values[i] = static_cast<SHORT>(value);
    if (i < 2) {
      if (at == end || *at != ',') return false;
      ++at;
    }
  }
  if (at != end) return false;
  *numbers = CaptionNumbers{values[0], values[1], values[2]};
  return true;
}

void Inflate(RECT* rect, LONG dx, LONG dy) {
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
}

void Offset(RECT* rect, LONG dx, LONG dy) {
  rect->left += dx;
  rect->top += dy;
  rect->right += dx;
  rect->bottom += dy;
}

COLORREF SlotColour(const COLORREF* colours, INT slot) {
  return colours[slot] == DEFAULT_COLOUR ? GetSysColor(SLOT_SYSTEM_COLOURS[slot]) : colours[slot];
}

template <class Instance>
Instance* InstanceOf(HWND window) {
  // Null before WM_NCCREATE, as extra bytes start as zero, and null again after WM_NCDESTROY. Both
  // window procedures test for it before they use the block.
  return reinterpret_cast<Instance*>(GetWindowLongPtrW(window, 0));
}

// WM_NCCREATE and WM_NCDESTROY: the instance block in the window data.
template <class Instance>
bool ManageInstance(HWND window, UINT message) {
  // True for WM_NCCREATE only: the caller then hands the message to DefWindowProcW, whose result
  // lets the creation go on.
  if (message == WM_NCCREATE) {
    auto* instance = new Instance{};
    // A zeroed slot would mean black, so the slots are set to the marker.
    std::fill(std::begin(instance->colours), std::end(instance->colours), DEFAULT_COLOUR);
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(instance));
    return true;
  }
  if (message == WM_NCDESTROY) {
    delete InstanceOf<Instance>(window);
    // Messages that still come after this find null and not a freed block.
    SetWindowLongPtrW(window, 0, 0);
  }
  return false;
}

// The old value may be DEFAULT_COLOUR; passing that back as the colour returns the slot to its
// system colour.
LRESULT SetColour(HWND window, COLORREF* colours, WPARAM slot, LPARAM colour) {
  if (slot >= COLOUR_SLOTS) return 0;
  const COLORREF old = colours[slot];
  colours[slot] = static_cast<COLORREF>(colour);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return static_cast<LRESULT>(old);
}

// ---- spin ------------------------------------------------------------------

RECT HalfRect(HWND window, const Spin& spin, bool topLeft) {
  RECT rect;
  GetClientRect(window, &rect);
  if (spin.style & SPIN_VERTICAL) {
    // A client height of 21 splits at 10: rows 0 to 9 above, 10 to 20 below. TopLeftAt must use
    // the same middle, or Track could take a fresh press to be outside its own half.
    const LONG middle = (rect.top + rect.bottom) / 2;
    if (topLeft) rect.bottom = middle; else rect.top = middle;
  } else {
    const LONG middle = (rect.left + rect.right) / 2;
    if (topLeft) rect.right = middle; else rect.left = middle;
  }
  return rect;
}

// The half under a point of the client area: the bottom or right half past
// the middle.
bool TopLeftAt(HWND window, const Spin& spin, POINT point) {
  RECT rect;
  GetClientRect(window, &rect);
  if (spin.style & SPIN_VERTICAL) return point.y < (rect.top + rect.bottom) / 2;
  return point.x < (rect.left + rect.right) / 2;
}

// The position travels as 16 bits in the high word, so the parent has to read it as signed: -1
// arrives as 65535. The call returns only after the parent has handled it, so the new position
// must be stored first.
void NotifyScroll(HWND window, const Spin& spin, WORD code) {
  const UINT message = (spin.style & SPIN_VERTICAL) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(spin.parent, message, MAKEWPARAM(code, static_cast<WORD>(spin.position)),
               reinterpret_cast<LPARAM>(window));
}

void Step(HWND window, Spin& spin) {
  const bool topLeft = (spin.state & SPIN_PRESSED_TOP_LEFT) != 0;
  // Without SPIN_REVERSED the top or left half counts down and the other up: from 5 they give 4
  // and 6. With it the directions swap.
  const bool increment = topLeft == ((spin.style & SPIN_REVERSED) != 0);
  const bool atLimit = increment ? spin.position >= spin.maximum : spin.position <= spin.minimum;
  if (atLimit) {
    // Without this style the parent is notified at a limit too, with the position unchanged.
    if (spin.style & SPIN_QUIET_AT_LIMIT) return;
  } else {
    spin.position = static_cast<SHORT>(spin.position + (increment ? 1 : -1));
  }
  NotifyScroll(window, spin, topLeft ? SPIN_STEP_TOP_LEFT : SPIN_STEP_BOTTOM_RIGHT);
}

void StopPress(HWND window, Spin& spin) {
  if (!(spin.state & SPIN_PRESSED)) return;
  KillTimer(window, HOLD_TIMER);
  KillTimer(window, REPEAT_TIMER);
  // The capture may have passed to another window in the meantime and must not be taken from it.
  if (GetCapture() == window) ReleaseCapture();
  spin.state &= static_cast<BYTE>(~(SPIN_PRESSED | SPIN_OUTSIDE));
  InvalidateRect(window, nullptr, TRUE);
}

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Arrow(HDC dc, const RECT& r, bool vertical, bool topLeft, COLORREF fill, COLORREF outline, bool hollow) {
  const LONG cx = (r.left + r.right) / 2;
  const LONG cy = (r.top + r.bottom) / 2;
  // In a half 16 wide and 12 high the centre is (8, 6) and the size 12 / 4 = 3. An up arrow then
  // has its tip at y 3 and its base at y 6 + 3 / 2 = 7, from x 5 to 11. The floor of 1 keeps the
  // arrow of a tiny control from shrinking to nothing.
  const LONG size = std::max<LONG>(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT points[3];
  if (vertical) {
    const LONG tip = topLeft ? cy - size : cy + size;
    const LONG base = topLeft ? cy + size / 2 : cy - size / 2;
    points[0] = {cx, tip};
    points[1] = {cx - size, base};
    points[2] = {cx + size, base};
  } else {
    const LONG tip = topLeft ? cx - size : cx + size;
    const LONG base = topLeft ? cx + size / 2 : cx - size / 2;
    points[0] = {tip, cy};
    points[1] = {base, cy - size};
    points[2] = {base, cy + size};
  }
  const HPEN pen = CreatePen(PS_SOLID, 1, outline);
  // A hollow arrow ignores the fill and uses the stock null brush, which leaves the inside as it
  // is. Only a brush made here is deleted below.
  const HBRUSH brush = hollow ? nullptr : CreateSolidBrush(fill);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, hollow ? GetStockObject(NULL_BRUSH) : brush);
  Polygon(dc, points, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

void PaintSpin(HWND window, const Spin& spin, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillWith(dc, client, SlotColour(spin.colours, 0));
  const COLORREF outline = SlotColour(spin.colours, 4);
  DrawBox(dc, client, outline, outline);
  const COLORREF light = SlotColour(spin.colours, 2);
  const COLORREF dark = SlotColour(spin.colours, 3);
  const bool vertical = (spin.style & SPIN_VERTICAL) != 0;
  const bool disabled = (spin.state & SPIN_DISABLED) != 0;
  for (const bool topLeft : {true, false}) {
    RECT half = HalfRect(window, spin, topLeft);
    // One pixel in on each side keeps the outline drawn above visible.
    Inflate(&half, -1, -1);
    const BYTE bit = topLeft ? SPIN_PRESSED_TOP_LEFT : SPIN_PRESSED_BOTTOM_RIGHT;
    // While the pointer is outside, the half looks released although the press goes on.
    const bool pressed = (spin.state & bit) != 0 && !(spin.state & SPIN_OUTSIDE);
    if (pressed) DrawBox(dc, half, dark, light); else DrawBox(dc, half, light, dark);
    if (pressed) Offset(&half, 1, 1);
    if (disabled) {
      RECT emboss = half;
      Offset(&emboss, 1, 1);
      // The light copy, one pixel down and right, goes first so that the dark arrow lies over it
      // and looks engraved; the other order would cover parts of the dark one.
      Arrow(dc, emboss, vertical, topLeft, 0, light, true);
      Arrow(dc, half, vertical, topLeft, 0, dark, true);
    } else {
      Arrow(dc, half, vertical, topLeft, SlotColour(spin.colours, 1), SlotColour(spin.colours, 1), false);
    }
  }
}

void CreateSpin(Spin& spin, const CREATESTRUCTW* create) {
  spin.parent = create->hwndParent;
  spin.style = static_cast<DWORD>(create->style) & 0xFFFF;
  if (spin.style & SPIN_VERTICAL) spin.style &= ~SPIN_HORIZONTAL_ONLY;
  CaptionNumbers numbers = DEFAULT_NUMBERS;
  // The caption counts only with SPIN_CAPTION_RANGE, three valid numbers and the first below the
  // second; otherwise all three defaults apply, never a mix.
  if (!(spin.style & SPIN_CAPTION_RANGE) || !ParseCaption(create->lpszName, &numbers) ||
      numbers.first >= numbers.second) {
    numbers = DEFAULT_NUMBERS;
  }
  spin.minimum = numbers.first;
  spin.maximum = numbers.second;
  spin.position = numbers.third;
  // "1,10,99" has a good range but a start outside it, so the position becomes (1 + 10) / 2 = 5.
  if (spin.position < spin.minimum || spin.position > spin.maximum) {
    spin.position = static_cast<SHORT>((spin.minimum + spin.maximum) / 2);
  }
  if (!(create->style & WS_VISIBLE)) spin.state |= SPIN_HIDDEN;
  if (create->style & WS_DISABLED) spin.state |= SPIN_DISABLED;
}

// The low word is the new minimum and the high word the new maximum, both signed. The result is
// the old pair packed the same way; the -1 of a refusal cannot be mistaken for it, as both old
// bounds would have to be -1.
LRESULT SetRange(HWND window, Spin& spin, LPARAM lParam) {
  const auto minimum = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam)));
  const auto maximum = static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lParam)));
  if (minimum >= maximum) return -1;
  const LRESULT old = MAKELONG(static_cast<WORD>(spin.minimum), static_cast<WORD>(spin.maximum));
  // Sent before the fields change, so a parent that asks for the range while it handles this still
  // gets the old one.
  SendMessageW(spin.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), SPIN_RANGE_CHANGING),
               reinterpret_cast<LPARAM>(window));
  spin.minimum = minimum;
  spin.maximum = maximum;
  // A position not strictly between the new bounds moves to the middle and the parent is told: 50
  // under a new range of 0 to 10 becomes 5.
  if (spin.position <= minimum || spin.position >= maximum) {
    spin.position = static_cast<SHORT>((minimum + maximum) / 2);
    NotifyScroll(window, spin, SPIN_SET);
  }
  InvalidateRect(window, nullptr, TRUE);
  return old;
}

// The bits changed through this steer Step alone, so no repaint is needed.
LRESULT SetBit(Spin& spin, DWORD bit, WPARAM on) {
  const LRESULT old = (spin.style & bit) != 0 ? 1 : 0;
  if (on != 0) spin.style |= bit; else spin.style &= ~bit;
  return old;
}

void Press(HWND window, Spin& spin, LPARAM lParam) {
  if (spin.state & SPIN_DISABLED) return;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  spin.state &= static_cast<BYTE>(~(SPIN_PRESSED | SPIN_OUTSIDE));
  spin.state |= TopLeftAt(window, spin, point) ? SPIN_PRESSED_TOP_LEFT : SPIN_PRESSED_BOTTOM_RIGHT;
  InvalidateRect(window, nullptr, TRUE);
  // With the capture, moves and the release still arrive when the pointer has left the control;
  // without it a release elsewhere would leave the timers running.
  SetCapture(window);
  SetTimer(window, HOLD_TIMER, SPIN_HOLD_MS, nullptr);
  // The first step comes last because the parent may disable the control while it handles the
  // notice. StopPress then finds the timer and the capture already set and can undo them.
  Step(window, spin);
}

void Track(HWND window, Spin& spin, LPARAM lParam) {
  if (!(spin.state & SPIN_PRESSED)) return;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT half = HalfRect(window, spin, (spin.state & SPIN_PRESSED_TOP_LEFT) != 0);
  const bool inside = point.x >= half.left && point.x < half.right && point.y >= half.top && point.y < half.bottom;
  const BYTE before = spin.state;
  if (inside) spin.state &= static_cast<BYTE>(~SPIN_OUTSIDE); else spin.state |= SPIN_OUTSIDE;
  // Moves come in quick succession, so only a crossing of the half's edge repaints.
  if (spin.state != before) InvalidateRect(window, nullptr, TRUE);
}

LRESULT SpinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ManageInstance<Spin>(window, message)) return DefWindowProcW(window, message, wParam, lParam);
  Spin* spin = InstanceOf<Spin>(window);
  if (spin == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      CreateSpin(*spin, reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case SPM_PARENTOF:
      return IsWindow(reinterpret_cast<HWND>(wParam)) ? reinterpret_cast<LRESULT>(spin->parent) : 0;
    case SPM_GETPARENT:
      return reinterpret_cast<LRESULT>(spin->parent);
    case SPM_SETRANGE:
      return SetRange(window, *spin, lParam);
    case SPM_GETRANGE:
      return MAKELONG(static_cast<WORD>(spin->minimum), static_cast<WORD>(spin->maximum));
    case SPM_SETPOS: {
      const auto position = static_cast<LONG_PTR>(static_cast<INT_PTR>(wParam));
      // Compared at full width before the cast: 65541 cut to 16 bits would pass as 5.
      if (position < spin->minimum || position > spin->maximum) return -1;
      const LRESULT old = spin->position;
      spin->position = static_cast<SHORT>(position);
      NotifyScroll(window, *spin, SPIN_SET);
      return old;
    }
    case SPM_GETPOS:
      return spin->position;
    case SPM_SETQUIET:
      return SetBit(*spin, SPIN_QUIET_AT_LIMIT, wParam);
    case SPM_GETQUIET:
      return spin->style & SPIN_QUIET_AT_LIMIT;
    case SPM_SETREVERSED:
      return SetBit(*spin, SPIN_REVERSED, wParam);
    case SPM_GETREVERSED:
      return spin->style & SPIN_REVERSED;
    case SPM_SETCOLOR:
      return SetColour(window, spin->colours, wParam, lParam);
    case SPM_GETCOLOR:
      return wParam < COLOUR_SLOTS ? static_cast<LRESULT>(spin->colours[wParam]) : 0;
    case WM_LBUTTONDOWN:
    // Under CS_DBLCLKS the second of two quick clicks arrives as a double click; taking it as a
    // press makes both count.
    case WM_LBUTTONDBLCLK:
      Press(window, *spin, lParam);
      return 0;
    case WM_MOUSEMOVE:
      Track(window, *spin, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == HOLD_TIMER) {
        KillTimer(window, HOLD_TIMER);
        // The same tick also steps below. If the pointer is outside, the repeat timer runs all the
        // same, and the steps resume when it comes back.
        SetTimer(window, REPEAT_TIMER, SPIN_REPEAT_MS, nullptr);
      }
      if ((wParam == HOLD_TIMER || wParam == REPEAT_TIMER) && (spin->state & SPIN_PRESSED) &&
          !(spin->state & SPIN_OUTSIDE)) {
        Step(window, *spin);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      StopPress(window, *spin);
      return 0;
    case WM_ENABLE:
      if (wParam != 0) spin->state &= static_cast<BYTE>(~SPIN_DISABLED); else spin->state |= SPIN_DISABLED;
      // Disabled in the middle of a press, the control would otherwise keep its capture and
      // timers.
      if (wParam == 0) StopPress(window, *spin);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam != 0) spin->state &= static_cast<BYTE>(~SPIN_HIDDEN); else spin->state |= SPIN_HIDDEN;
      InvalidateRect(window, nullptr, TRUE);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      // PaintSpin fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      PaintSpin(window, *spin, dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// ---- panel -------------------------------------------------------------------

void PaintPanel(HWND window, const Panel& panel, HDC dc) {
  RECT rect;
  GetClientRect(window, &rect);
  // A negative number in the caption counts as no margin.
  const LONG margin = std::max<LONG>(panel.numbers.first, 0);
  if (panel.style & PANEL_TEXT) {
    FillWith(dc, rect, SlotColour(panel.colours, 0));
    Inflate(&rect, -margin, -margin);
    DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT);
    // The 2 is the thickness of the sunken edge and the rest is space around the text. With a
    // margin of 4 in a client 200 wide, the edge spans 4 to 196 and the text 11 to 189.
    RECT text{rect.left + 2 + 5, rect.top + 2 + 3, rect.right - 2 - 5, rect.bottom - 2 - 2};
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SlotColour(panel.colours, 4));
    DrawTextW(dc, panel.text.c_str(), static_cast<INT>(panel.text.size()), &text, DT_WORDBREAK);
    SelectObject(dc, oldFont);
    // A text panel ends here, so the filled, raised and inner line styles have no effect on it.
    return;
  }
  if (panel.style & PANEL_FILLED) FillWith(dc, rect, SlotColour(panel.colours, 0));
  const bool raised = (panel.style & PANEL_RAISED) != 0;
  const COLORREF light = SlotColour(panel.colours, 2);
  const COLORREF dark = SlotColour(panel.colours, 3);
  // One ring for each pixel of the margin, until no room is left: a panel of 10 by 10 with a
  // margin of 20 gets five rings, of sizes 10, 8, 6, 4 and 2. Without the size test the rectangle
  // would turn inside out.
  for (LONG i = 0; i < margin && rect.right - rect.left > 1 && rect.bottom - rect.top > 1; ++i) {
    if (raised) DrawBox(dc, rect, light, dark); else DrawBox(dc, rect, dark, light);
    Inflate(&rect, -1, -1);
  }
  if (panel.style & PANEL_INNER_LINE) {
    const COLORREF outline = SlotColour(panel.colours, 4);
    DrawBox(dc, rect, outline, outline);
  }
}

LRESULT PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ManageInstance<Panel>(window, message)) return DefWindowProcW(window, message, wParam, lParam);
  Panel* panel = InstanceOf<Panel>(window);
  if (panel == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      panel->parent = create->hwndParent;
      panel->style = static_cast<DWORD>(create->style) & 0xFFFF;
      if (!ParseCaption(create->lpszName, &panel->numbers)) panel->numbers = DEFAULT_NUMBERS;
      return 0;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      panel->text.clear();
      // Text past PANEL_TEXT_ROOM characters is not painted, and a null pointer empties the panel.
      for (size_t i = 0; text != nullptr && text[i] != 0 && i < PANEL_TEXT_ROOM; ++i) panel->text.push_back(text[i]);
      InvalidateRect(window, nullptr, TRUE);
      // The default handling keeps a copy of its own, the one GetWindowTextW returns.
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      PaintPanel(window, *panel, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // The class brush is not applied, so without PANEL_TEXT or PANEL_FILLED the inside keeps the
      // pixels already there.
      return 1;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

ATOM Register(HINSTANCE instance, LPCWSTR name, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  // The redraw styles repaint the whole window on a change of size, because halves and borders are
  // worked out from the client area. CS_GLOBALCLASS lets other modules of the process create these
  // controls too.
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = sizeof(void*);
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass);
}

}  // namespace

bool RegisterCustomControls(HINSTANCE instance) {
  // A class already registered is skipped, so a call after a partial failure tries only the one
  // that is missing.
  if (g_spinAtom == 0) g_spinAtom = Register(instance, SPIN_CLASS, SpinProc);
  if (g_panelAtom == 0) g_panelAtom = Register(instance, PANEL_CLASS, PanelProc);
  return g_spinAtom != 0 && g_panelAtom != 0;
}

// The windows of both classes must be destroyed first, as UnregisterClassW fails for a class still
// in use. The atoms are cleared whatever the outcome, so the next RegisterCustomControls tries
// both again.
void UnregisterCustomControls(HINSTANCE instance) {
  if (g_spinAtom != 0) UnregisterClassW(SPIN_CLASS, instance);
  if (g_panelAtom != 0) UnregisterClassW(PANEL_CLASS, instance);
  g_spinAtom = 0;
  g_panelAtom = 0;
}
