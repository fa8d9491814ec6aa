// The Edit class: single-line (and simple multi-line) text with a caret and
// a selection, limits, numbers only, passwords, read-only, upper and lower
// case, the modify flag, tab stops, the clipboard messages and the EN_*
// notifications.
#include <algorithm>
#include <string_view>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/kernel.h"
#include "user/clipboard.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

constexpr size_t DEFAULT_LIMIT = 30000;
constexpr INT DEFAULT_TAB_STOP = 32;   // dialog units
constexpr size_t MAX_TAB_STOPS = 256;

struct EditState : ControlState {
  size_t anchor = 0;  // the selection runs from anchor to caret
  size_t caret = 0;
  size_t limit = DEFAULT_LIMIT;
  bool modified = false;
  bool focused = false;
  WCHAR password = 0;
  LONG scroll = 0;  // pixels scrolled to the left
  std::vector<INT> tabStops{DEFAULT_TAB_STOP};  // dialog units, rising
};

std::u16string& TextOf(HWND edit) { return Peek(edit)->text; }

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

void Changed(HWND edit) {
  InvalidateRect(edit, nullptr, TRUE);
  NotifyParent(edit, EN_UPDATE);
  NotifyParent(edit, EN_CHANGE);
}

// Replaces the selection with `insert`, as typing or pasting does; false when
// nothing could go in.
bool Replace(HWND edit, EditState& state, std::u16string insert, bool user) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
  if (!(style & ES_MULTILINE)) {
    const size_t end = insert.find_first_of(u"\r\n");
    if (end != std::u16string::npos) insert.resize(end);
  }
  if (style & ES_UPPERCASE) for (auto& c : insert) if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
  if (style & ES_LOWERCASE) for (auto& c : insert) if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
  if (user && (style & ES_NUMBER) && std::any_of(insert.begin(), insert.end(), [](WCHAR c) { return c < u'0' || c > u'9'; })) {
    MessageBeep(0);
    return false;
  }
  std::u16string& text = TextOf(edit);
  const size_t start = SelStart(state), stop = SelEnd(state);
  const size_t room = state.limit - std::min(state.limit, text.size() - (stop - start));
  bool full = false;
  if (insert.size() > room) {
    insert.resize(room);
    full = true;
  }
  text.replace(start, stop - start, insert);
  state.anchor = state.caret = start + insert.size();
  if (user) state.modified = true;
  Changed(edit);
  if (full) NotifyParent(edit, EN_MAXTEXT);
  return !insert.empty() || stop > start;
}

std::u16string Shown(HWND edit, const EditState& state) {
  std::u16string text = TextOf(edit);
  if (state.password != 0) std::fill(text.begin(), text.end(), state.password);
  return text;
}

// The caret position nearest to client x.
size_t PositionAt(HWND edit, const EditState& state, LONG x) {
  const std::u16string text = Shown(edit, state);
  HDC dc = GetDC(edit);
  size_t best = 0;
  LONG bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i <= text.size(); ++i) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(i), &size);
    const LONG distance = std::abs(size.cx + 2 - state.scroll - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  ReleaseDC(edit, dc);
  return best;
}

// Dialog units across as pixels of the edit's dialog (or of the system font).
LONG DialogUnitsAcross(HWND edit, INT units) {
  RECT rect{0, 0, units, 0};
  if (MapDialogRect(GetParent(edit), &rect)) return rect.right;
  return MulDiv(units, LOWORD(GetDialogBaseUnits()), 4);
}

// The first tab stop right of `x` (pixels from the text's left edge).
LONG NextTabStop(HWND edit, const EditState& state, LONG x) {
  LONG stop = 0;
  for (INT units : state.tabStops) {
    stop = DialogUnitsAcross(edit, units);
    if (stop > x) return stop;
  }
  const INT last = state.tabStops.back();
  const INT before = state.tabStops.size() > 1 ? state.tabStops[state.tabStops.size() - 2] : 0;
  const LONG step = std::max<LONG>(1, DialogUnitsAcross(edit, last - before));
  return stop + ((x - stop) / step + 1) * step;
}

// Multi-line text with tabs: line by line, each tab moving on to the next stop.
void PaintTabbedLines(HWND edit, HDC dc, const EditState& state, const std::u16string& text, const RECT& box) {
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  LONG y = box.top;
  std::u16string_view rest(text);
  while (y < box.bottom) {
    const size_t end = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    LONG x = 0;
    while (true) {
      const size_t tab = line.find(u'\t');
      const std::u16string_view part = line.substr(0, tab);
      TextOutW(dc, box.left + x, y, part.data(), static_cast<INT>(part.size()));
      SIZE size{};
      GetTextExtentPoint32W(dc, part.data(), static_cast<INT>(part.size()), &size);
      x += size.cx;
      if (tab == std::u16string_view::npos) break;
      x = NextTabStop(edit, state, x);
      line.remove_prefix(tab + 1);
    }
    y += metrics.tmHeight;
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

void Paint(HWND edit, HDC dc, EditState& state) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
  RECT client;
  GetClientRect(edit, &client);
  const bool plain = IsWindowEnabled(edit) && !(style & ES_READONLY);
  HBRUSH brush = PrepareControlDc(edit, dc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  const std::u16string text = Shown(edit, state);
  SetBkMode(dc, TRANSPARENT);
  if (style & ES_MULTILINE) {
    RECT box{client.left + 2, client.top + 1, client.right - 2, client.bottom};
    if (text.find(u'\t') != std::u16string::npos) {
      IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
      PaintTabbedLines(edit, dc, state, text, box);
      return;
    }
    DrawTextW(dc, text.c_str(), -1, &box, DT_NOPREFIX | DT_WORDBREAK);
    return;
  }
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SIZE before{}, upToCaret{}, whole{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(SelStart(state)), &before);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(state.caret), &upToCaret);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &whole);
  // Keep the caret in view.
  const LONG width = client.right - 4;
  if (upToCaret.cx - state.scroll > width) state.scroll = upToCaret.cx - width;
  if (upToCaret.cx < state.scroll) state.scroll = upToCaret.cx;
  LONG x = 2 - state.scroll;
  if (style & ES_CENTER) x = (client.right - whole.cx) / 2;
  if (style & ES_RIGHT) x = client.right - 2 - whole.cx;
  const LONG y = (client.bottom - metrics.tmHeight) / 2;
  RECT area{client.left + 1, client.top, client.right - 1, client.bottom};
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  TextOutW(dc, x, y, text.c_str(), static_cast<INT>(text.size()));
  if (state.focused && SelEnd(state) > SelStart(state)) {
    SIZE selected{};
    GetTextExtentPoint32W(dc, text.c_str() + SelStart(state), static_cast<INT>(SelEnd(state) - SelStart(state)), &selected);
    RECT highlight{x + before.cx, y, x + before.cx + selected.cx, y + metrics.tmHeight};
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutW(dc, highlight.left, y, text.c_str() + SelStart(state), static_cast<INT>(SelEnd(state) - SelStart(state)));
  } else if (state.focused) {
    RECT caret{x + upToCaret.cx, y, x + upToCaret.cx + 1, y + metrics.tmHeight};
    FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

void MoveCaret(HWND edit, EditState& state, size_t to, bool extend) {
  state.caret = std::min(to, TextOf(edit).size());
  if (!extend) state.anchor = state.caret;
  InvalidateRect(edit, nullptr, TRUE);
}

}  // namespace

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(edit);
  if (window == nullptr) return 0;
  auto& state = ControlOf<EditState>(*window);
  const bool readOnly = (window->style & ES_READONLY) != 0;
  switch (message) {
    case WM_CREATE:
      if (window->style & ES_PASSWORD) state.password = u'*';
      state.anchor = state.caret = 0;
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
             ((window->style & ES_MULTILINE) && (window->style & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: {
      std::u16string text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (text.size() > state.limit) text.resize(state.limit);
      window->text = text;
      state.anchor = state.caret = 0;
      state.modified = false;
      Changed(edit);
      return TRUE;
    }
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(SelStart(state)), end = static_cast<DWORD>(SelEnd(state));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      const size_t size = window->text.size();
      const auto start = static_cast<INT_PTR>(static_cast<INT>(wParam));
      const auto end = static_cast<INT_PTR>(static_cast<INT>(lParam));
      if (start < 0) {
        state.anchor = state.caret;  // -1: no selection
      } else {
        state.anchor = std::min<size_t>(static_cast<size_t>(start), size);
        state.caret = end < 0 ? size : std::min<size_t>(static_cast<size_t>(end), size);
      }
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      Replace(edit, state, lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"", wParam != 0);
      return 0;
    case EM_GETMODIFY:
      return state.modified;
    case EM_SETMODIFY:
      state.modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      state.limit = wParam == 0 ? 0x7FFFFFFE : wParam;
      return 0;
    case EM_SETTABSTOPS: {
      const auto* stops = reinterpret_cast<const INT*>(lParam);
      if (wParam == 0) {
        state.tabStops = {DEFAULT_TAB_STOP};
      } else if (stops == nullptr || wParam > MAX_TAB_STOPS) {
        return FALSE;
      } else {
        std::vector<INT> chosen(stops, stops + wParam);
        // Stops must rise and lie right of the edge.
        for (size_t i = 0; i < chosen.size(); ++i) {
          if (chosen[i] <= (i == 0 ? 0 : chosen[i - 1])) return FALSE;
        }
        state.tabStops = std::move(chosen);
      }
      InvalidateRect(edit, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state.limit);
    case EM_SETPASSWORDCHAR:
      state.password = static_cast<WCHAR>(wParam);
      if (wParam != 0) window->style |= ES_PASSWORD; else window->style &= ~ES_PASSWORD;
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return state.password;
    case EM_SETREADONLY:
      if (wParam != 0) window->style |= ES_READONLY; else window->style &= ~ES_READONLY;
      InvalidateRect(edit, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT:
      return 1 + std::count(window->text.begin(), window->text.end(), u'\n');
    case WM_CHAR: {
      const auto c = static_cast<WCHAR>(wParam);
      // The clipboard keys go through the window procedure, so a subclass sees them.
      if (c == 3) return SendMessageW(edit, WM_COPY, 0, 0);
      if (c == 22) return SendMessageW(edit, WM_PASTE, 0, 0);
      if (c == 24) return SendMessageW(edit, WM_CUT, 0, 0);
      if (readOnly) return 0;
      if (c == 8) {
        if (SelEnd(state) == SelStart(state) && state.caret > 0) state.anchor = state.caret - 1;
        Replace(edit, state, u"", true);
        return 0;
      }
      if (c == u'\r') {
        if ((window->style & ES_MULTILINE) && (window->style & ES_WANTRETURN)) Replace(edit, state, u"\r\n", true);
        return 0;
      }
      if (c < 0x20 || c == 0x7F) return 0;
      Replace(edit, state, std::u16string(1, c), true);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (static_cast<INT>(wParam)) {
        case VK_LEFT: MoveCaret(edit, state, state.caret > 0 ? state.caret - 1 : 0, shift); return 0;
        case VK_RIGHT: MoveCaret(edit, state, state.caret + 1, shift); return 0;
        case VK_HOME: MoveCaret(edit, state, 0, shift); return 0;
        case VK_END: MoveCaret(edit, state, window->text.size(), shift); return 0;
        case VK_DELETE:
          if (readOnly) return 0;
          if (SelEnd(state) == SelStart(state)) state.anchor = std::min(state.caret + 1, window->text.size());
          Replace(edit, state, u"", true);
          return 0;
        default: return DefWindowProcW(edit, message, wParam, lParam);
      }
    }
    case WM_CUT:
    case WM_COPY:
      if (SelEnd(state) > SelStart(state) && state.password == 0) {
        SetClipboardTextOf(window->text.substr(SelStart(state), SelEnd(state) - SelStart(state)));
      }
      if (message == WM_CUT && !readOnly) Replace(edit, state, u"", true);
      return 0;
    case WM_PASTE:
      if (!readOnly) Replace(edit, state, ClipboardText(), true);
      return 0;
    case WM_CLEAR:
      if (!readOnly) Replace(edit, state, u"", true);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(edit);
      MoveCaret(edit, state, PositionAt(edit, state, GET_X_LPARAM(lParam)), GetKeyState(VK_SHIFT) < 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(edit);
      state.anchor = 0;
      MoveCaret(edit, state, window->text.size(), true);
      return 0;
    case WM_SETFOCUS:
      state.focused = true;
      InvalidateRect(edit, nullptr, TRUE);
      NotifyParent(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      InvalidateRect(edit, nullptr, TRUE);
      NotifyParent(edit, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(edit, [&](HDC dc) { Paint(edit, dc, state); });
    default:
      return DefWindowProcW(edit, message, wParam, lParam);
  }
}

}  // namespace pxuser
