// Drawing for windows: each top-level window has a picture (an engine
// bitmap) that it and its descendants draw into through their DCs; update
// regions, WM_PAINT, frames, and pictures of windows handed out or saved as PNG.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "gdi/gdi_objects.h"
#include "gdi/window_frame.h"
#include "pxwin/user_driven.h"
#include "user/window_table.h"

namespace pxgdi {
namespace {

// Windows larger than this (far beyond the screen) are drawn cut to it, so a
// template of absurd size costs no more than this much memory.
constexpr LONG LARGEST_PICTURE_SIDE = 4096;

std::mutex g_picturesLock;
std::map<HWND, HBITMAP> g_pictures;

RECT Intersect(RECT a, const RECT& b) {
  a = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (a.right < a.left) a.right = a.left;
  if (a.bottom < a.top) a.bottom = a.top;
  return a;
}

// The top-level window's picture, made (or remade at a new size) on demand.
Bitmap* PictureOf(HWND root) {
  RECT box;
  if (!GetWindowRect(root, &box)) return nullptr;
  const LONG width = std::clamp<LONG>(box.right - box.left, 1, LARGEST_PICTURE_SIDE);
  const LONG height = std::clamp<LONG>(box.bottom - box.top, 1, LARGEST_PICTURE_SIDE);
  std::lock_guard guard(g_picturesLock);
  auto found = g_pictures.find(root);
  if (found != g_pictures.end()) {
    Bitmap* picture = BitmapOf(found->second);
    if (picture != nullptr && picture->width == width && picture->height == height) return picture;
    if (picture != nullptr) --picture->selections;
    DeleteObject(found->second);
    g_pictures.erase(found);
  }
  auto made = MakeBitmap(width, height, 32, true);
  if (!made) return nullptr;
  made->selections = 1;  // kept from DeleteObject while the window lives
  Bitmap* raw = made.get();
  g_pictures[root] = static_cast<HBITMAP>(Register(std::move(made)));
  return raw;
}

// A DC for the window: its client area (or whole window) in the picture,
// clipped to the client areas of its ancestors.
HDC WindowDc(HWND window, bool whole) {
  const HWND root = GetAncestor(window, GA_ROOT);
  Bitmap* picture = root != nullptr ? PictureOf(root) : nullptr;
  if (picture == nullptr) return nullptr;
  RECT rootBox;
  GetWindowRect(root, &rootBox);
  RECT area;
  if (whole) {
    GetWindowRect(window, &area);
  } else {
    RECT client;
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    area = RECT{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
  }
  RECT clip = area;
  for (HWND up = GetAncestor(window, GA_PARENT); up != nullptr; up = GetAncestor(up, GA_PARENT)) {
    RECT client;
    GetClientRect(up, &client);
    POINT corner{0, 0};
    ClientToScreen(up, &corner);
    clip = Intersect(clip, RECT{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom});
  }
  const POINT origin{area.left - rootBox.left, area.top - rootBox.top};
  clip = RECT{clip.left - rootBox.left, clip.top - rootBox.top, clip.right - rootBox.left, clip.bottom - rootBox.top};
  clip = Intersect(clip, RECT{0, 0, picture->width, picture->height});
  HDC dc = MakeDc(picture, window, origin, clip);
  if (pxuser::Window* w = pxuser::Peek(window); w != nullptr && w->font != nullptr) SelectObject(dc, w->font);
  return dc;
}

// Paints a window and its visible descendants from the bottom of the order up.
void PaintTree(HWND window) {
  if (!IsWindowVisible(window)) return;
  pxuser::Window* w = pxuser::Peek(window);
  if (w == nullptr) return;
  pxuser::RequestPaint(*w, true);
  SendMessageW(window, WM_NCPAINT, 1, 0);
  SendMessageW(window, WM_PAINT, 0, 0);
  if ((w = pxuser::Peek(window)) == nullptr) return;
  w->needsPaint = w->needsErase = false;
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

}  // namespace

void PaintFrame(HWND window) {
  const pxuser::Window* w = pxuser::Peek(window);
  if (w == nullptr) return;
  const RECT frame = pxuser::FrameOf(*w);
  if (frame.left == 0 && frame.top == 0) return;
  HDC dc = WindowDc(window, true);
  if (dc == nullptr) return;
  RECT box{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  const DWORD style = w->style, exStyle = w->exStyle;
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_ADJUST);
    const LONG rest = (style & WS_THICKFRAME) ? 2 : 1;
    for (LONG i = 0; i < rest; ++i) {
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
      box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
    box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  }
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const RECT bar{frame.left, frame.left, box.right, frame.top};
    FillRect(dc, &bar, GetSysColorBrush(GetActiveWindow() == window ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text{bar.left + 4, bar.top, bar.right - 4, bar.bottom};
    DrawTextW(dc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  ReleaseDC(window, dc);
}

void WriteToCaller(png_structp png, png_bytep data, png_size_t length) {
  const auto* sink = static_cast<const std::pair<PX_PNG_WRITER, void*>*>(png_get_io_ptr(png));
  sink->first(data, length, sink->second);
}

// Hands the pixels as an 8-bit RGB PNG to `write`; false when libpng fails.
bool WritePng(PX_PNG_WRITER write, void* context, const std::vector<DWORD>& pixels, SIZE size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(png != nullptr ? &png : nullptr, nullptr);
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(size.cx) * 3);
  std::pair<PX_PNG_WRITER, void*> sink{write, context};
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteToCaller, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.cx), static_cast<png_uint_32>(size.cy), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (LONG y = 0; y < size.cy; ++y) {
    for (LONG x = 0; x < size.cx; ++x) {
      const DWORD p = pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)];
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(p >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(p >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace pxgdi

void pxuser::ForgetPicture(HWND handle) {
  HBITMAP picture = nullptr;
  {
    std::lock_guard guard(pxgdi::g_picturesLock);
    auto found = pxgdi::g_pictures.find(handle);
    if (found == pxgdi::g_pictures.end()) return;
    picture = found->second;
    pxgdi::g_pictures.erase(found);
  }
  if (pxgdi::Bitmap* bitmap = pxgdi::BitmapOf(picture)) bitmap->selections = 0;
  DeleteObject(picture);
}

using namespace pxgdi;

PXWINAPI HDC GetDC(HWND window) {
  if (window == nullptr || !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return WindowDc(window, false);
}

PXWINAPI HDC GetWindowDC(HWND window) {
  if (window == nullptr || !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return WindowDc(window, true);
}

PXWINAPI INT ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

PXWINAPI HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  pxuser::Window* w = pxuser::Find(window);
  if (w == nullptr || paint == nullptr) return nullptr;
  const bool erase = w->needsErase;
  w->needsPaint = w->needsErase = false;
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(window);
  GetClientRect(window, &paint->rcPaint);
  if (erase && paint->hdc != nullptr) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  return paint->hdc;
}

PXWINAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  return ReleaseDC(window, paint->hdc);
}

PXWINAPI BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  pxuser::Window* w = window != nullptr ? pxuser::Find(window) : nullptr;
  if (w == nullptr) return FALSE;
  pxuser::RequestPaint(*w, erase != 0);
  // Children show through their parent's update area.
  for (HWND child : std::vector<HWND>(w->children)) {
    if (pxuser::Window* c = pxuser::Peek(child)) pxuser::RequestPaint(*c, true);
  }
  return TRUE;
}

PXWINAPI BOOL ValidateRect(HWND window, const RECT*) {
  pxuser::Window* w = pxuser::Find(window);
  if (w == nullptr) return FALSE;
  w->needsPaint = w->needsErase = false;
  return TRUE;
}

PXWINAPI BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  pxuser::Window* w = pxuser::Find(window);
  if (w == nullptr) return FALSE;
  if (rect != nullptr) {
    if (w->needsPaint) GetClientRect(window, rect); else *rect = RECT{};
  }
  return w->needsPaint;
}

PXWINAPI BOOL UpdateWindow(HWND window) {
  pxuser::Window* w = pxuser::Find(window);
  if (w == nullptr) return FALSE;
  if (w->needsPaint && IsWindowVisible(window)) {
    SendMessageW(window, WM_PAINT, 0, 0);
    if ((w = pxuser::Peek(window)) != nullptr) w->needsPaint = false;
  }
  return TRUE;
}

PXWINAPI BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  if (!IsWindow(window)) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_UPDATENOW) {
    if (flags & RDW_ALLCHILDREN) PaintTree(window); else UpdateWindow(window);
  }
  return TRUE;
}

PXWINAPI BOOL PxPaintWindow(HWND window, DWORD* bits, SIZE_T bytes, SIZE* size) {
  using pxgdi::LARGEST_PICTURE_SIDE;
  RECT box;
  if (size == nullptr || !GetWindowRect(window, &box)) {
    if (size == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const HWND root = GetAncestor(window, GA_ROOT);
  RECT rootBox;
  GetWindowRect(root, &rootBox);
  *size = SIZE{std::clamp<LONG>(box.right - box.left, 0, LARGEST_PICTURE_SIDE),
               std::clamp<LONG>(box.bottom - box.top, 0, LARGEST_PICTURE_SIDE)};
  if (bits == nullptr) return TRUE;
  if (bytes < static_cast<SIZE_T>(size->cx) * static_cast<SIZE_T>(size->cy) * 4) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PaintTree(window);
  const Bitmap* picture = PictureOf(root);
  if (picture == nullptr) return FALSE;
  for (LONG y = 0; y < size->cy; ++y) {
    for (LONG x = 0; x < size->cx; ++x) {
      const LONG px = x + box.left - rootBox.left, py = y + box.top - rootBox.top;
      const COLORREF c = px >= 0 && py >= 0 && px < picture->width && py < picture->height ? picture->Read(px, py) : 0;
      bits[static_cast<size_t>(y) * static_cast<size_t>(size->cx) + static_cast<size_t>(x)] =
          (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  return TRUE;
}

PXWINAPI BOOL PxPaintWindowToPngWriter(HWND window, PX_PNG_WRITER write, void* context) {
  SIZE size;
  if (write == nullptr || !PxPaintWindow(window, nullptr, 0, &size) || size.cx <= 0 || size.cy <= 0) {
    if (write == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<DWORD> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  if (!PxPaintWindow(window, pixels.data(), pixels.size() * 4, &size)) return FALSE;
  if (!WritePng(write, context, pixels, size)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL PxPaintWindowToPng(HWND window, const char* hostPath) {
  if (hostPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> png;
  const PX_PNG_WRITER append = [](const BYTE* bytes, SIZE_T count, void* context) {
    static_cast<std::vector<BYTE>*>(context)->insert(static_cast<std::vector<BYTE>*>(context)->end(), bytes, bytes + count);
  };
  if (!PxPaintWindowToPngWriter(window, append, &png)) return FALSE;
  FILE* file = std::fopen(hostPath, "wb");
  if (file == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    std::remove(hostPath);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
