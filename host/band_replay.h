// Replaying one page of the display list into the bands of the driver's
// surface, as the graphics engine does for an application's drawing calls:
// each item goes to the driver's hooked Drv* entry point and, when the driver
// does not hook the call or answers FALSE, to the engine's own Eng* drawing.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <memory>
#include <vector>

#include "host/display_list.h"
#include "host/graphics_driver.h"
#include "host/job_fonts.h"
#include "pxwin/engine_draw.h"

class PageReplay {
 public:
  // Prepares the page's images and brushes for a device whose colours are
  // `devicePalette` and whose printable area is `printable` pixels; its text
  // draws with the job's `fonts`; images are halftoned with the device's
  // colour adjustment `adjustment`. Throws HostError when the engine cannot
  // make them.
  PageReplay(const GraphicsDriver& driver, const Page& page, HPALETTE devicePalette, SIZEL printable,
             JobFonts& fonts, const COLORADJUSTMENT& adjustment);
  ~PageReplay();
  PageReplay(const PageReplay&) = delete;
  PageReplay& operator=(const PageReplay&) = delete;

  // Draws every item that reaches the band into the band surface, whose
  // top-left pixel is pixel `origin` of the page. Throws HostError when
  // neither the driver nor the engine can draw an item.
  void DrawBand(SURFOBJ* band, POINTL origin);

 private:
  struct PreparedImage;
  struct Band;
  const PreparedImage& PrepareImage(const std::shared_ptr<const Image>& image, const Affine& placement, Rgb stencilColor,
                                    bool stencil);
  // The brush of `color` (a hatch or pattern of it when `fill` says so), to
  // be drawn on `target`.
  BRUSHOBJ* Brush(Rgb color, SURFOBJ* target, const FillPattern& fill = {});
  // The device's font the text names, realized at the text's size.
  FONTOBJ* DeviceFont(SURFOBJ* so, const TextItem& text);
  // The item's image, prepared the first time a band meets it.
  const PreparedImage& ImageOf(const Item& item, const std::shared_ptr<const Image>& image, const Affine& placement,
                               Rgb stencilColor, bool stencil);
  CLIPOBJ* ClipFor(Band& band, int index);
  void DrawItem(Band& band, const Item& item);
  void DrawFill(const Band& band, CLIPOBJ* clip, const FillItem& fill);
  void DrawStroke(const Band& band, CLIPOBJ* clip, const StrokeItem& stroke);
  void DrawRect(const Band& band, CLIPOBJ* clip, const RectItem& rect);
  void DrawText(const Band& band, CLIPOBJ* clip, const TextItem& text);
  void DrawDeviceText(const Band& band, CLIPOBJ* clip, const TextItem& text);
  void DrawImage(const Band& band, CLIPOBJ* clip, const PreparedImage& image);
  // Passes the escape's printer data to the driver; throws HostError when
  // the driver refuses them.
  void DrawEscape(const Band& band, CLIPOBJ* clip, const EscapeItem& escape);
  // The driver's entry `index` with `args` when the band's surface hooks
  // `hook` and the entry answers TRUE; else `engine` with the same `args`.
  // Throws HostError naming `what` when the engine fails too.
  template <class Function, class Engine, class... Args>
  void DriverOrEngine(const Band& band, FLONG hook, ULONG index, const char* what, Engine&& engine, Args... args) const;
  // Gives every engine object back.
  void Release();

  const GraphicsDriver& driver_;
  const Page& page_;
  SIZEL printable_;
  HPALETTE rgbPalette_ = nullptr;
  XLATEOBJ* toDevice_ = nullptr;  // colours as 0x00BBGGRR to the device's values
  XFORMOBJ* identity_ = nullptr;
  HPALETTE devicePalette_;
  JobFonts& fonts_;
  COLORADJUSTMENT adjustment_;
  std::map<std::tuple<Rgb, int, const Image*>, BRUSHOBJ*> brushes_;
  std::vector<std::unique_ptr<PreparedImage>> images_;
  std::map<const Item*, const PreparedImage*> imageOfItem_;
  std::map<std::pair<std::string, std::vector<double>>, FONTOBJ*> deviceFonts_;
  std::vector<RectD> bounds_;  // of each item, for skipping bands it does not reach
  bool escapesSent_ = false;   // the page's escapes went with its first band
};
