// GDI objects: the handle table, stock objects, pens, brushes, bitmaps over
// engine surfaces, memory DCs, selection and deletion, system colours.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/pixels.h"
#include "gdi/gdi_objects.h"
#include "pxwin/surface.h"

namespace pxgdi {
namespace {

// Keeps each GDI object in one locked table that owns it, and uses the object's address as its
// handle. Creation functions build an object and pass it to Register; other calls go through
// Lookup, which finds only live entries, and deletion ends in Unregister. A DC holds handles to
// its pen, brush, font and bitmap plus a plain pointer to the target bitmap, and selection counts
// keep DeleteObject from removing what is in use. Stock objects are made together on first use and
// are exempt from deletion. Pixel access converts between COLORREF and the surface's own format,
// so the drawing code can work in colours alone.
struct ObjectTable {
  std::mutex lock;
  std::unordered_map<const void*, std::unique_ptr<Object>> objects;
};

ObjectTable& Objects() {
  static ObjectTable table;
  return table;
}

// Exchanges the red and blue bytes: 0x112233 becomes 0x332211. Applying it twice gives the first
// value back, so Read and Write share it.
COLORREF Swap(ULONG value) { return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)); }

}  // namespace

// The handle serves only as a key and is not dereferenced, so a stale or invented value simply is
// not found. The lock covers the search alone; the caller must see to it that the object is not
// deleted while the pointer is in use.
Object* Lookup(const void* handle) {
  ObjectTable& table = Objects();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(handle);
  return found == table.objects.end() ? nullptr : found->second.get();
}

void* Register(std::unique_ptr<Object> object) {
  // The address has to be taken before the move empties the pointer.
  void* handle = object.get();
  ObjectTable& table = Objects();
  std::lock_guard guard(table.lock);
  table.objects.emplace(handle, std::move(object));
  return handle;
}

void Unregister(const void* handle) {
  // Declared ahead of the guard so that it is destroyed after the lock is released. The object's
  // destructor, which may call into the engine, then runs without holding the table.
  std::unique_ptr<Object> gone;
  ObjectTable& table = Objects();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(handle);
  if (found == table.objects.end()) return;
  gone = std::move(found->second);
  table.objects.erase(found);
}

Bitmap::~Bitmap() {
  // The lock on the surface has to be given back before the surface is deleted. Both tests matter
  // because MakeBitmap may drop a half-built bitmap.
  if (surface != nullptr) EngUnlockSurface(surface);
  if (engine != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(engine));
}

// Does not check x and y; callers keep them inside the bitmap. A palette index without an entry
// reads as black.
COLORREF Bitmap::Read(LONG x, LONG y) const {
  const ULONG value = ReadPixel(RowOf(*surface, y), x, bits);
  if (bits <= 8) return value < palette.size() ? palette[value] : 0;
  return Swap(value);
}

ULONG Bitmap::Nearest(COLORREF color) const {
  ULONG best = 0;
  // The largest possible distance is 3 * 255 * 255 = 195075, well below this start value, so the
  // first entry is taken at once. A tie keeps the lower index, and an empty palette answers 0.
  LONG bestDistance = 0x7FFFFFFF;
  for (ULONG i = 0; i < palette.size(); ++i) {
    const LONG dr = GetRValue(palette[i]) - GetRValue(color), dg = GetGValue(palette[i]) - GetGValue(color),
               db = GetBValue(palette[i]) - GetBValue(color);
    const LONG distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void Bitmap::Write(LONG x, LONG y, COLORREF color) {
  // Palette formats store the index of the nearest colour, searched anew for each pixel. On a
  // black and white bitmap, grey 128 lies 49152 from black and 48387 from white, so it is stored
  // as 1.
  const ULONG value = bits <= 8 ? Nearest(color) : Swap(color);
  WritePixel(RowOf(*surface, y), x, bits, value);
}

std::unique_ptr<Bitmap> MakeBitmap(LONG width, LONG height, ULONG bits, bool topDown) {
  ULONG format = 0;
  switch (bits) {
    case 1: format = BMF_1BPP; break;
    case 4: format = BMF_4BPP; break;
    case 8: format = BMF_8BPP; break;
    case 24: format = BMF_24BPP; break;
    case 32: format = BMF_32BPP; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = std::make_unique<Bitmap>();
  // Zero for the row length and null for the bits leave the layout and the memory to the engine.
  bitmap->engine = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  // The engine's error code is left in place for the caller.
  if (bitmap->engine == nullptr) return nullptr;
  bitmap->surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap->engine));
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits = bits;
  if (bits == 1) bitmap->palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
  if (bits == 4 || bits == 8) {
    bitmap->palette.assign(size_t{1} << bits, 0);
    for (size_t i = 0; i < bitmap->palette.size(); ++i) {
      // Until a caller supplies colours, the palette is an even grey ramp from black to white.
      // With 4 bits the step is 255 / 15 = 17, so index 5 becomes 85; with 8 bits the grey equals
      // the index.
      const BYTE v = static_cast<BYTE>(i * 255 / (bitmap->palette.size() - 1));
      bitmap->palette[i] = RGB(v, v, v);
    }
  }
  return bitmap;
}

// The target is borrowed, not owned, and must outlive its use by the DC. The stock objects are put
// in without raising their selection counts, which is why Deselect must cope with a count of 0.
HDC MakeDc(Bitmap* target, HWND window, POINT origin, RECT clip) {
  auto dc = std::make_unique<Dc>();
  dc->target = target;
  dc->window = window;
  dc->base = origin;
  dc->state.viewport = origin;
  dc->state.clip = clip;
  dc->state.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc->state.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc->state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  return static_cast<HDC>(Register(std::move(dc)));
}

void Plot(Dc& dc, LONG x, LONG y, COLORREF color) {
  const RECT& c = dc.state.clip;
  // The clip is the only bounds check before memory is written, so it must stay within the target
  // bitmap.
  if (dc.target == nullptr || x < c.left || y < c.top || x >= c.right || y >= c.bottom) return;
  dc.target->Write(x, y, color);
}

COLORREF BrushAt(const Dc& dc, const Brush& brush, LONG x, LONG y) {
  if (brush.pattern.empty()) return brush.color;
  // The remainder of a negative number is negative in C++, so the width is added and the remainder
  // taken again: -1 with width 8 gives 7. Patterns are thus anchored to the device origin, not to
  // the shape being filled.
  const LONG px = ((x % brush.patternWidth) + brush.patternWidth) % brush.patternWidth;
  const LONG py = ((y % brush.patternHeight) + brush.patternHeight) % brush.patternHeight;
  const COLORREF value = brush.pattern[static_cast<size_t>(py * brush.patternWidth + px)];
  // The colours are looked up at drawing time, so one brush can look different in two DCs.
  if (brush.monoPattern) return value ? dc.state.background : dc.state.text;
  return value;
}

void FillBox(Dc& dc, RECT box, const Brush& brush) {
  if (brush.hollow || dc.target == nullptr) return;
  const RECT& c = dc.state.clip;
  // Cutting the box first spares a test per pixel. A box outside the clip ends with crossed edges,
  // and the loops do not run.
  box.left = std::max(box.left, c.left);
  box.top = std::max(box.top, c.top);
  box.right = std::min(box.right, c.right);
  box.bottom = std::min(box.bottom, c.bottom);
  for (LONG y = box.top; y < box.bottom; ++y) {
    for (LONG x = box.left; x < box.right; ++x) dc.target->Write(x, y, BrushAt(dc, brush, x, y));
  }
}

}  // namespace pxgdi

using namespace pxgdi;

namespace {

// The classic 3D look.
constexpr COLORREF SYSTEM_COLORS[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};
constexpr INT SYSTEM_COLOR_COUNT = static_cast<INT>(sizeof SYSTEM_COLORS / sizeof SYSTEM_COLORS[0]);

// Marks an object as stock: shared, never deleted.
HGDIOBJ Stock(HGDIOBJ object) {
  // The mark makes DeleteObject report success without removing the object. A null handle finds
  // nothing and is passed through.
  if (Object* made = Lookup(object)) made->stock = true;
  return object;
}

HGDIOBJ MakeStockBrush(COLORREF color, bool hollow) {
  HGDIOBJ brush = Stock(CreateSolidBrush(color));
  // CreateSolidBrush has no way to ask for a hollow brush, so the flag is set on the registered
  // object afterwards.
  BrushOf(brush)->hollow = hollow;
  return brush;
}

HGDIOBJ MakeStockFont(LONG height, LONG weight) {
  LOGFONTW logical{};
  // A negative height asks for the size of the letters themselves rather than of the whole line
  // cell.
  logical.lfHeight = height;
  logical.lfWeight = weight;
  std::memcpy(logical.lfFaceName, u"MS Shell Dlg", sizeof u"MS Shell Dlg");
  return Stock(CreateFontIndirectW(&logical));
}

// Holds handles only; the objects themselves belong to the table. Numbers that the constructor
// does not fill stay null, and GetStockObject passes that null on.
struct StockObjects {
  HGDIOBJ objects[18] = {};
  HBRUSH system[SYSTEM_COLOR_COUNT] = {};
  StockObjects() {
    objects[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255), false);
    objects[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192), false);
    objects[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128), false);
    objects[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64), false);
    objects[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0), false);
    objects[NULL_BRUSH] = MakeStockBrush(0, true);
    objects[WHITE_PEN] = Stock(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    objects[BLACK_PEN] = Stock(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    objects[NULL_PEN] = Stock(CreatePen(PS_NULL, 1, 0));
    objects[ANSI_VAR_FONT] = MakeStockFont(-13, FW_NORMAL);
    objects[SYSTEM_FONT] = MakeStockFont(-13, FW_BOLD);
    objects[DEFAULT_GUI_FONT] = MakeStockFont(-11, FW_NORMAL);
    for (INT i = 0; i < SYSTEM_COLOR_COUNT; ++i) system[i] = static_cast<HBRUSH>(MakeStockBrush(SYSTEM_COLORS[i], false));
  }
};

StockObjects& Stock() {
  // Built on the first call. The constructor must not reach GetStockObject or GetSysColorBrush,
  // since entering this initialisation again from within is undefined.
  static StockObjects stock;
  return stock;
}

}  // namespace

// An index outside the table answers 0, which cannot be told from black.
PXWINAPI DWORD GetSysColor(INT index) { return index >= 0 && index < SYSTEM_COLOR_COUNT ? SYSTEM_COLORS[index] : 0; }

PXWINAPI HBRUSH GetSysColorBrush(INT index) {
  return index >= 0 && index < SYSTEM_COLOR_COUNT ? Stock().system[index] : nullptr;
}

PXWINAPI HGDIOBJ GetStockObject(INT index) {
  if (index < 0 || index >= 18) return nullptr;
  return Stock().objects[index];
}

PXWINAPI HPEN CreatePen(INT style, INT width, COLORREF color) {
  auto pen = std::make_unique<Pen>();
  pen->style = style;
  // A width of 0 or less means one pixel. Line counts on at least 1, as a smaller width would
  // stamp nothing.
  pen->width = std::max(width, 1);
  // Drops the top byte, so that stored colours compare equal to ones built with RGB.
  pen->color = color & 0xFFFFFF;
  return static_cast<HPEN>(Register(std::move(pen)));
}

PXWINAPI HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<Brush>();
  brush->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(std::move(brush)));
}

// Copies the pixels into the brush, so the bitmap may be changed or deleted afterwards without
// affecting it.
PXWINAPI HBRUSH CreatePatternBrush(HBITMAP handle) {
  const Bitmap* bitmap = BitmapOf(handle);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto brush = std::make_unique<Brush>();
  brush->patternWidth = bitmap->width;
  brush->patternHeight = bitmap->height;
  brush->monoPattern = bitmap->bits == 1;
  for (LONG y = 0; y < bitmap->height; ++y) {
    for (LONG x = 0; x < bitmap->width; ++x) {
      // Monochrome pixels are kept as bits 0 and 1 instead of black and white, because BrushAt
      // replaces them with the DC's text and background colours.
      brush->pattern.push_back(brush->monoPattern ? ReadPixel(RowOf(*bitmap->surface, y), x, 1) : bitmap->Read(x, y));
    }
  }
  return static_cast<HBRUSH>(Register(std::move(brush)));
}

PXWINAPI HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // The smallest LONG is turned down because it has no positive counterpart, and the height is
  // negated below. Sections backed by a file mapping are not supported.
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1 || info->bmiHeader.biHeight == 0 ||
      info->bmiHeader.biHeight == static_cast<LONG>(0x80000000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // A negative height marks rows stored from the top down; the bitmap itself keeps the positive
  // height. Unsupported depths and widths below 1 are refused by MakeBitmap.
  auto bitmap = MakeBitmap(header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight, header.biBitCount,
                           header.biHeight < 0);
  if (!bitmap) return nullptr;
  if (header.biBitCount <= 8) {
    // The count is limited to what the depth can address, which is also the palette's size.
    // Entries beyond a smaller biClrUsed keep their default colours.
    const DWORD colors = header.biClrUsed != 0 ? std::min<DWORD>(header.biClrUsed, 1u << header.biBitCount)
                                               : 1u << header.biBitCount;
    for (DWORD i = 0; i < colors; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      bitmap->palette[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
  // The caller draws through this pointer directly into the surface, so it is valid only as long
  // as the bitmap lives.
  if (bits != nullptr) *bits = bitmap->surface->pvBits;
  return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

PXWINAPI HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = MakeBitmap(width, height, bitsPerPixel, true);
  if (!bitmap) return nullptr;
  if (bits != nullptr) {
    // Rows of the caller's bits are padded to 16 bits, as device-dependent bitmaps are.
    const size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    // The surface may pad its rows differently, so each row is copied by itself and no more than
    // the shorter length. A monochrome row of 10 pixels takes (10 + 15) / 16 * 2 = 2 bytes in the
    // caller's data.
    const size_t row = std::min(stride, static_cast<size_t>(bitmap->surface->lDelta));
    for (INT y = 0; y < height; ++y) {
      std::memcpy(RowOf(*bitmap->surface, y), static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(y), row);
    }
  }
  return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

PXWINAPI HBITMAP CreateCompatibleBitmap(HDC handle, INT width, INT height) {
  const Dc* dc = DcOf(handle);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A monochrome bitmap results only from a memory DC whose current bitmap is monochrome. This
  // includes a new memory DC with its first bitmap still selected, so callers who want colour
  // should pass a window DC.
  const bool mono = dc->window == nullptr && dc->target != nullptr && dc->target->bits == 1;
  // Sizes below 1 become 1 here instead of failing as they do in CreateBitmap.
  auto bitmap = MakeBitmap(std::max(width, 1), std::max(height, 1), mono ? 1 : 32, true);
  return bitmap ? static_cast<HBITMAP>(Register(std::move(bitmap))) : nullptr;
}

PXWINAPI HBITMAP PxCreateBitmapFromDib(const void* dib, SIZE_T size) {
  if (dib == nullptr || size < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  BITMAPINFOHEADER header;
  // The header is copied out because the data may not be aligned for direct access.
  std::memcpy(&header, dib, sizeof header);
  const bool known = header.biBitCount == 1 || header.biBitCount == 4 || header.biBitCount == 8 ||
                     header.biBitCount == 24 || header.biBitCount == 32;
  // The limits on width and height keep the size calculations below far from overflow and must be
  // tested before them.
  if (header.biSize < sizeof header || header.biSize > size || !known || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biWidth > 0x4000 || header.biHeight == 0 || header.biHeight > 0x4000 ||
      header.biHeight < -0x4000) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const DWORD colors = header.biBitCount <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << header.biBitCount) : 0;
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const size_t stride = ((static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
  // Header, colours and rows must all fit in the data. A monochrome image of 8 by 2 with a header
  // of 40 bytes needs 40 + 2 * 4 + 4 * 2 = 56.
  const size_t need = header.biSize + size_t{colors} * 4 + stride * static_cast<size_t>(height);
  // The colour count also has to be checked before the copy below, whose buffer holds 256 entries.
  if (colors > (1u << std::min<WORD>(header.biBitCount, 8)) || need > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  std::memcpy(info.data(), &header, sizeof header);
  // A longer header is cut to the basic one, so the recorded size must shrink with it; the colours
  // now follow directly after the basic header.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof header;
  std::memcpy(info.data() + sizeof header, static_cast<const BYTE*>(dib) + header.biSize, size_t{colors} * 4);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  const Bitmap* made = BitmapOf(bitmap);
  // The rows start after the header at its original length, not at the shortened one.
  const BYTE* source = static_cast<const BYTE*>(dib) + header.biSize + size_t{colors} * 4;
  const size_t rows = stride * static_cast<size_t>(height);
  // One block is enough because the section was created with the same row order as the data. The
  // smaller of the two sizes bounds the copy on both sides.
  std::memcpy(made->surface->pvBits, source, std::min(rows, static_cast<size_t>(std::abs(made->surface->lDelta)) * static_cast<size_t>(height)));
  return bitmap;
}

PXWINAPI HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
  if (resource == nullptr) return nullptr;
  // A bitmap resource is a DIB without a file header, which is the form PxCreateBitmapFromDib
  // expects. A null pointer is turned down there.
  const void* bytes = LockResource(LoadResource(instance, resource));
  return PxCreateBitmapFromDib(bytes, SizeofResource(instance, resource));
}

PXWINAPI BOOL GetBitmapDimensionEx(HBITMAP handle, SIZE* size) {
  const Bitmap* bitmap = BitmapOf(handle);
  if (bitmap == nullptr || size == nullptr) return FALSE;
  *size = SIZE{bitmap->width, bitmap->height};
  return TRUE;
}

PXWINAPI INT GetObjectW(HGDIOBJ handle, INT size, LPVOID buffer) {
  Object* object = Lookup(handle);
  if (object == nullptr) return 0;
  if (object->kind == Kind::Bitmap) {
    const auto& b = static_cast<const Bitmap&>(*object);
    // Without a buffer the answer is the size needed; a buffer that is too small gets nothing and
    // the answer is 0.
    if (buffer == nullptr) return sizeof(BITMAP);
    if (size < static_cast<INT>(sizeof(BITMAP))) return 0;
    // The row length of a bottom-up surface can be negative, so its size is reported without the
    // sign.
    const BITMAP info{0, b.width, b.height, std::abs(b.surface->lDelta), 1, static_cast<WORD>(b.bits), b.surface->pvBits};
    std::memcpy(buffer, &info, sizeof info);
    return sizeof info;
  }
  if (object->kind == Kind::Font) {
    if (buffer == nullptr) return sizeof(LOGFONTW);
    if (size < static_cast<INT>(sizeof(LOGFONTW))) return 0;
    std::memcpy(buffer, &static_cast<const Font&>(*object).logical, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  return 0;
}

PXWINAPI HDC CreateCompatibleDC(HDC) {
  // Memory DCs start with a one-pixel monochrome bitmap of their own.
  auto bitmap = MakeBitmap(1, 1, 1, true);
  if (!bitmap) return nullptr;
  // The mark keeps DeleteObject from removing this bitmap when a caller gets it back from
  // SelectObject, and tells DeleteDC which bitmap it may remove.
  bitmap->stock = true;
  Bitmap* raw = bitmap.get();
  HBITMAP own = static_cast<HBITMAP>(Register(std::move(bitmap)));
  HDC dc = MakeDc(raw, nullptr, POINT{0, 0}, RECT{0, 0, 1, 1});
  // Set directly instead of through SelectObject, so the selection count stays at 0.
  DcOf(dc)->selected = own;
  return dc;
}

namespace {

void Deselect(HGDIOBJ handle) {
  // Stops at 0 because the objects a DC starts with were not counted. An unsigned count would
  // otherwise wrap and look like a huge number of selections.
  if (Object* object = Lookup(handle); object != nullptr && object->selections > 0) --object->selections;
}

}  // namespace

PXWINAPI BOOL DeleteDC(HDC handle) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return FALSE;
  // The handles are read from the DC, so they must be released before it is unregistered and
  // freed.
  Deselect(dc->state.pen);
  Deselect(dc->state.brush);
  Deselect(dc->state.font);
  // A bitmap the caller selected is released but not deleted, even one of a single pixel, because
  // it does not carry the stock mark.
  if (Bitmap* bitmap = BitmapOf(dc->selected)) {
    Deselect(dc->selected);
    // The DC's own first bitmap goes with it.
    if (bitmap->stock && bitmap->width == 1 && bitmap->height == 1 && bitmap->selections == 0) Unregister(dc->selected);
  }
  Unregister(handle);
  return TRUE;
}

PXWINAPI HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  Dc* dc = DcOf(handle);
  Object* selected = Lookup(object);
  if (dc == nullptr || selected == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (selected->kind) {
    case Kind::Pen: old = dc->state.pen; dc->state.pen = static_cast<HPEN>(object); break;
    case Kind::Brush: old = dc->state.brush; dc->state.brush = static_cast<HBRUSH>(object); break;
    case Kind::Font: old = dc->state.font; dc->state.font = static_cast<HFONT>(object); break;
    case Kind::Bitmap: {
      auto* bitmap = static_cast<Bitmap*>(selected);
      // A bitmap can be in one memory DC at a time, and a window DC does not accept any. Selecting
      // the bitmap that is already in this DC is allowed.
      if (dc->window != nullptr || (bitmap->selections > 0 && dc->selected != object)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      old = dc->selected;
      dc->selected = static_cast<HBITMAP>(object);
      dc->target = bitmap;
      // The clip starts over as the whole new bitmap, which keeps later drawing within its bounds.
      // Earlier clipping is lost, so callers should select the bitmap first and clip afterwards.
      dc->state.clip = RECT{0, 0, bitmap->width, bitmap->height};
      break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  // Counting the new object before releasing the old one leaves the count right when both are the
  // same: 1 goes to 2 and back to 1.
  ++selected->selections;
  Deselect(old);
  return old;
}

PXWINAPI BOOL DeleteObject(HGDIOBJ handle) {
  Object* object = Lookup(handle);
  if (object == nullptr || object->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success and does nothing, so callers need not know which
  // handles are shared.
  if (object->stock) return TRUE;
  // The object stays alive while selected; the caller has to select another one first and then
  // delete it.
  if (object->selections > 0) return FALSE;
  Unregister(handle);
  return TRUE;
}

PXWINAPI INT SaveDC(HDC handle) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return 0;
  // Saves the state alone: the base, the target and the selected bitmap are not part of it. The
  // answer is the new level, counted from 1.
  dc->saved.push_back(dc->state);
  return static_cast<INT>(dc->saved.size());
}

PXWINAPI BOOL RestoreDC(HDC handle, INT saved) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr || dc->saved.empty()) return FALSE;
  // A negative number counts back from the newest level, a positive one names a level. With 3
  // saved, -1 gives index 2, -3 gives index 0 and 2 gives index 1. Both -4 and 0 wrap to a huge
  // index, which the next test refuses.
  const size_t level = saved < 0 ? dc->saved.size() - std::min<size_t>(dc->saved.size(), static_cast<size_t>(-saved) - 1) - 1
                                 : static_cast<size_t>(saved) - 1;
  if (level >= dc->saved.size()) return FALSE;
  dc->state = dc->saved[level];
  // Drops the restored level and all newer ones, so a level can be restored once.
  dc->saved.resize(level);
  return TRUE;
}

PXWINAPI INT GetDeviceCaps(HDC handle, INT index) {
  const Dc* dc = DcOf(handle);
  if (dc == nullptr) return 0;
  switch (index) {
    // The resolution is that of the screen, even for a memory DC with a smaller bitmap.
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return dc->target != nullptr ? static_cast<INT>(dc->target->bits) : 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    // The density is fixed at 96 dots per inch in both directions.
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

PXWINAPI COLORREF SetTextColor(HDC handle, COLORREF color) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return CLR_INVALID;
  // Stores the new colour and answers the old one in a single step, so callers can put it back
  // later.
  return std::exchange(dc->state.text, color & 0xFFFFFF);
}
PXWINAPI COLORREF GetTextColor(HDC handle) { const Dc* dc = DcOf(handle); return dc ? dc->state.text : CLR_INVALID; }
PXWINAPI COLORREF SetBkColor(HDC handle, COLORREF color) {
  Dc* dc = DcOf(handle);
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->state.background, color & 0xFFFFFF);
}
PXWINAPI COLORREF GetBkColor(HDC handle) { const Dc* dc = DcOf(handle); return dc ? dc->state.background : CLR_INVALID; }
PXWINAPI INT SetBkMode(HDC handle, INT mode) {
  Dc* dc = DcOf(handle);
  // An unknown mode leaves the state untouched. The answer 0 cannot be mistaken for an earlier
  // mode, as both valid modes are nonzero.
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->state.bkMode, mode);
}
PXWINAPI INT GetBkMode(HDC handle) { const Dc* dc = DcOf(handle); return dc ? dc->state.bkMode : 0; }
