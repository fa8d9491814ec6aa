// The Static class: text (left, centred, right, simple), rectangles and
// frames, etched lines, bitmaps and icons, owner-drawn statics, and the
// clicks of SS_NOTIFY statics.
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

// Draws a passive control whose look is chosen by the type bits of its style, and reports clicks
// if SS_NOTIFY is set. StaticProc keeps the state and answers messages; anything that changes the
// look invalidates the window, and the drawing follows in Paint on WM_PAINT. Text stays with the
// window itself, while pictures are held here as two handles. `image` is the one shown and may
// belong to the caller; `loaded` is the one the control made and must delete, even after another
// picture has replaced it.
struct StaticState : ControlState {
  HANDLE image = nullptr;
  HANDLE loaded = nullptr;  // the picture loaded from the creation text, freed with the control
  ~StaticState() override {
    if (loaded != nullptr) DeleteObject(loaded);
  }
};

// Copies the bitmap through a memory DC, unscaled. Centring splits the spare room: a picture 32
// wide in a client area 100 wide starts at x = 34. A picture larger than the area gets a negative
// offset, so its middle part shows.
void PaintImage(HDC dc, const RECT& client, HANDLE image, bool center) {
  SIZE size{};
  if (!GetBitmapDimensionEx(static_cast<HBITMAP>(image), &size)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, image);
  const LONG x = center ? (client.right - size.cx) / 2 : 0, y = center ? (client.bottom - size.cy) / 2 : 0;
  BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that is deleted, so that it can be selected again
  // at the next paint.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void Paint(HWND control, HDC dc) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
  const DWORD type = style & SS_TYPEMASK;
  RECT client;
  GetClientRect(control, &client);
  // Owner-drawn statics leave here, before the parent is asked for colours: it paints the whole
  // client area itself from WM_DRAWITEM.
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(control)), 0, ODA_DRAWENTIRE,
                        IsWindowEnabled(control) ? 0u : ODS_DISABLED, control, dc, client, 0};
    SendMessageW(GetParent(control), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  HBRUSH background = PrepareControlDc(control, dc, WM_CTLCOLORSTATIC);
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &client, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT); return;
    default: break;
  }
  // Rectangles, frames and etched lines have returned by now, so the parent's brush fills behind
  // pictures and text alone.
  FillRect(dc, &client, background);
  if (type == SS_BITMAP || type == SS_ICON) {
    if (const auto* state = ControlOf<StaticState>(control); state->image != nullptr) {
      PaintImage(dc, client, state->image, (style & SS_CENTERIMAGE) || type == SS_ICON);
    }
    return;
  }
  // The extra character makes room for the terminator that GetWindowTextW writes; the resize below
  // then cuts the string to the count really copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<INT>(text.size()))));
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
  }
  // DT_VCENTER works with single-line text only, so word breaking has to go when the text is
  // centred vertically.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &client, format);
}

}  // namespace

LRESULT StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(control);
  if (window == nullptr) return 0;
  auto& state = ControlOf<StaticState>(*window);
  const DWORD type = window->style & SS_TYPEMASK;
  switch (message) {
    case WM_CREATE: {
      // A picture static names its picture by the creation text: a resource
      // of the module that made it.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if ((type == SS_BITMAP || type == SS_ICON) && create->lpszName != nullptr) {
        state.image = state.loaded = LoadBitmapW(create->hInstance, create->lpszName);
        // The creation text named the picture, so it is cleared; otherwise it would remain as the
        // window's text.
        if (Window* w = Peek(control)) w->text.clear();
      }
      return 0;
    }
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse passes through to the window underneath, such as a group or
      // the dialog.
      return (window->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (window->style & SS_NOTIFY) NotifyParent(control, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (window->style & SS_NOTIFY) NotifyParent(control, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      const HANDLE old = state.image;
      // STM_SETICON brings its handle in wParam, STM_SETIMAGE in lParam. The previous handle goes
      // back to the sender, and `loaded` is left as it is, so the destructor still frees the
      // control's own picture.
      state.image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      InvalidateRect(control, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state.image);
    case WM_SETTEXT: {
      // The default handling stores the new text first, so that the repaint reads it.
      const LRESULT result = DefWindowProcW(control, message, wParam, lParam);
      InvalidateRect(control, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(control, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(control, [&](HDC dc) { Paint(control, dc); });
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

}  // namespace pxuser
