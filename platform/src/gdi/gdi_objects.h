// The records behind GDI handles: bitmaps over engine surfaces, pens,
// brushes, fonts over FreeType faces, and device contexts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pxwin/gdi.h"

struct FT_FaceRec_;

namespace pxgdi {

enum class Kind { Bitmap, Pen, Brush, Font, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  DWORD selections = 0;  // DCs it is selected into
};

// A bitmap: an engine surface of 1, 4, 8, 24 or 32 bits per pixel and, for
// the palette formats, its colours.
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override;
  HBITMAP engine = nullptr;
  SURFOBJ* surface = nullptr;
  LONG width = 0;
  LONG height = 0;
  ULONG bits = 32;
  std::vector<COLORREF> palette;
  COLORREF Read(LONG x, LONG y) const;
  void Write(LONG x, LONG y, COLORREF color);
  // The palette index nearest to a colour.
  ULONG Nearest(COLORREF color) const;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  INT style = PS_SOLID;
  INT width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool hollow = false;
  COLORREF color = 0;
  // A pattern brush's pixels (row-major) and whether they are monochrome
  // (0 / 1 values that take the DC's colours).
  std::vector<COLORREF> pattern;
  LONG patternWidth = 0;
  LONG patternHeight = 0;
  bool monoPattern = false;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  ~Font() override;
  LOGFONTW logical{};
  FT_FaceRec_* face = nullptr;
  LONG ascent = 0;
  LONG descent = 0;
  LONG em = 0;
  LONG averageWidth = 0;
  LONG maxWidth = 0;
};

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  INT bkMode = OPAQUE;
  POINT position{0, 0};
  POINT viewport{0, 0};  // added to every coordinate
  RECT clip{};           // in device pixels
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  POINT base{0, 0};           // the device origin the viewport is relative to
  HWND window = nullptr;      // a window DC: its picture is the top-level window's
  HBITMAP selected = nullptr; // a memory DC's bitmap
  Bitmap* target = nullptr;
  DcState state;
  std::vector<DcState> saved;
};

// The live object of a handle of the given kind, or none.
Object* Lookup(const void* handle);
template <typename T>
T* As(const void* handle, Kind kind) {
  Object* object = Lookup(handle);
  return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
inline Dc* DcOf(HDC dc) { return As<Dc>(dc, Kind::Dc); }
inline Bitmap* BitmapOf(const void* h) { return As<Bitmap>(h, Kind::Bitmap); }
inline Brush* BrushOf(const void* h) { return As<Brush>(h, Kind::Brush); }
inline Pen* PenOf(const void* h) { return As<Pen>(h, Kind::Pen); }
inline Font* FontOf(const void* h) { return As<Font>(h, Kind::Font); }
// Takes ownership and answers the handle (the object's address).
void* Register(std::unique_ptr<Object> object);
void Unregister(const void* handle);
// A bitmap of the given format; none (ERROR_NOT_ENOUGH_MEMORY or
// ERROR_INVALID_PARAMETER) when the engine cannot make it.
std::unique_ptr<Bitmap> MakeBitmap(LONG width, LONG height, ULONG bits, bool topDown);
// The font a DC draws with (the default GUI font when none is selected).
Font& FontIn(Dc& dc);
// Makes a DC over a bitmap, origin and clip in device pixels.
HDC MakeDc(Bitmap* target, HWND window, POINT origin, RECT clip);

// Drawing one pixel with the DC's clip; a colour on the target.
void Plot(Dc& dc, LONG x, LONG y, COLORREF color);
// Fills device rectangle `box` (already offset) with a brush, clipped.
void FillBox(Dc& dc, RECT box, const Brush& brush);
// The brush colour at a device pixel.
COLORREF BrushAt(const Dc& dc, const Brush& brush, LONG x, LONG y);

}  // namespace pxgdi
