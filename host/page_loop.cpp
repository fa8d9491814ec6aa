/*
 * Runs a print job by driving the graphics driver's entry points inside a spooler job.
 * PrintDocument opens the spooler job, then the drawing surface, then the driver's document, and
 * closes them in reverse; PrintPages in between starts each page and replays its display list into
 * the surface, whole or band by band as the surface asks. Failures travel as exceptions, and each
 * layer cancels what it opened on the way out. One glyph cache and one set of fonts serve the
 * pages of a job.
 */
#include "host/page_loop.h"

#include <memory>
#include <string>
#include <vector>

#include "host/band_replay.h"
#include "host/host_error.h"
#include "pxwin/spooler.h"

namespace {

std::u16string WideTitle(const std::string& title) {
  if (title.empty()) return u"Document";
  const INT count = static_cast<INT>(title.size());
  // The first call only measures and the second converts. The length goes in explicitly, so no
  // terminator is counted; text that cannot be converted gives an empty title.
  const INT size = MultiByteToWideChar(CP_UTF8, 0, title.data(), count, nullptr, 0);
  std::u16string wide(static_cast<size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, title.data(), count, wide.data(), size);
  return wide;
}

// The device's drawing surface while the job runs, locked as the engine holds it.
class JobSurface {
 public:
  JobSurface(const GraphicsDriver& driver, const EnabledDevice& device) : driver_(driver), device_(device) {
    auto enable = driver.Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
    surface_ = enable == nullptr ? nullptr : enable(device.Handle());
    if (surface_ == nullptr) throw HostError("the graphics library cannot make its drawing surface", GetLastError());
    so_ = EngLockSurface(surface_);
    PX_SURFACE_INFO info{};
    if (so_ == nullptr || !PxQuerySurface(surface_, &info)) {
      const DWORD error = GetLastError();
      // The destructor does not run for an object whose constructor throws, so the surface is
      // given back here; the error is read first because Release calls the driver and could change
      // it.
      Release();
      throw HostError("the drawing surface is not usable", error);
    }
    banded_ = info.bBanding != FALSE;
  }
  ~JobSurface() { Release(); }
  JobSurface(const JobSurface&) = delete;
  JobSurface& operator=(const JobSurface&) = delete;

  SURFOBJ* Object() const { return so_; }
  bool Banded() const { return banded_; }

 private:
  void Release() {
    // Unlocked before the driver disables the surface, as the lock must not outlive it.
    if (so_ != nullptr) EngUnlockSurface(so_);
    so_ = nullptr;
    auto disable = driver_.Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface);
    if (disable != nullptr) disable(device_.Handle());
  }
  const GraphicsDriver& driver_;
  const EnabledDevice& device_;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  bool banded_ = false;
};

template <class Function>
Function Require(const GraphicsDriver& driver, ULONG index, const char* name) {
  auto function = driver.Entry<Function>(index);
  if (function == nullptr) throw HostError(std::string("the graphics library has no ") + name, ERROR_PROC_NOT_FOUND);
  return function;
}

void Check(BOOL done, const char* what) {
  if (!done) throw HostError(what, GetLastError());
}

// The driver's pages of the document in `order`, with the driver's document open.
void PrintPages(const GraphicsDriver& driver, const EnabledDevice& device, const JobSurface& surface,
                const Document& document, const std::vector<std::size_t>& order, const PageProgress& progress) {
  auto startPage = Require<PFN_DrvStartPage>(driver, INDEX_DrvStartPage, "DrvStartPage");
  auto sendPage = Require<PFN_DrvSendPage>(driver, INDEX_DrvSendPage, "DrvSendPage");
  auto startBanding = Require<PFN_DrvStartBanding>(driver, INDEX_DrvStartBanding, "DrvStartBanding");
  auto nextBand = Require<PFN_DrvNextBand>(driver, INDEX_DrvNextBand, "DrvNextBand");
  const GDIINFO& info = device.GdiInfo();
  const SIZEL printable = {static_cast<LONG>(info.ulHorzRes), static_cast<LONG>(info.ulVertRes)};
  SURFOBJ* so = surface.Object();
  // Images the engine halftones take the colour adjustment of the device's settings.
  const COLORADJUSTMENT adjustment = device.Query().settings.priv.colorAdjustment;
  // The document's glyphs, drawn once for every page.
  const std::unique_ptr<void, void (*)(HANDLE)> glyphs(PxCreateGlyphCache(0), PxDeleteGlyphCache);
  if (glyphs == nullptr) throw HostError("cannot make the document's glyph cache", GetLastError());
  // Declared after the glyph cache, so that the fonts, which draw through it, are destroyed first.
  JobFonts fonts(glyphs.get());
  for (size_t i = 0; i < order.size(); ++i) {
    if (progress) progress(i + 1, order.size());
    // One replay serves all bands of the page. An index outside the document throws from at() and
    // cancels the job like any other failure.
    PageReplay replay(driver, document.pages.at(order[i]), device.DevInfo().hpalDefault, printable, fonts,
                      adjustment);
    Check(startPage(so), "the graphics library cannot start a page");
    // An unbanded surface holds the whole page: it is drawn once from the origin and sent.
    if (!surface.Banded()) {
      replay.DrawBand(so, {0, 0});
      Check(sendPage(so), "the graphics library cannot send a page");
      continue;
    }
    POINTL origin{};
    Check(startBanding(so, &origin), "the graphics library cannot start the page's bands");
    // The driver answers (-1, -1) after the last band; a few more calls than
    // bands a page can have mean it never will.
    for (int calls = 0; origin.x != -1 || origin.y != -1; ++calls) {
      if (calls > 0x10000) throw HostError("the graphics library never ends the page's bands", ERROR_INVALID_DATA);
      replay.DrawBand(so, origin);
      // Sends the band just drawn and sets origin to the next one, or to (-1, -1) when the page is
      // complete, so a banded page never calls DrvSendPage.
      Check(nextBand(so, &origin), "the graphics library cannot send a band");
    }
  }
}

}  // namespace

PageGeometry GeometryOf(const GDIINFO& info) {
  PageGeometry g;
  g.dpiX = static_cast<std::int32_t>(info.ulLogPixelsX);
  g.dpiY = static_cast<std::int32_t>(info.ulLogPixelsY);
  g.paperWidth = info.szlPhysSize.cx;
  g.paperHeight = info.szlPhysSize.cy;
  g.printableLeft = info.ptlPhysOffset.x;
  g.printableTop = info.ptlPhysOffset.y;
  g.printableWidth = static_cast<std::int32_t>(info.ulHorzRes);
  g.printableHeight = static_cast<std::int32_t>(info.ulVertRes);
  return g;
}

void PrintDocument(const GraphicsDriver& driver, const EnabledDevice& device, HANDLE printer, const Document& document,
                   const std::u16string& outputFile, const PageProgress& progress) {
  std::vector<std::size_t> order(document.pages.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  PrintDocument(driver, device, printer, document, order, outputFile, progress);
}

void PrintDocument(const GraphicsDriver& driver, const EnabledDevice& device, HANDLE printer, const Document& document,
                   const std::vector<std::size_t>& order, const std::u16string& outputFile,
                   const PageProgress& progress) {
  // Looked up before the spooler job starts, so a driver without them fails with nothing to
  // cancel.
  auto startDoc = Require<PFN_DrvStartDoc>(driver, INDEX_DrvStartDoc, "DrvStartDoc");
  auto endDoc = Require<PFN_DrvEndDoc>(driver, INDEX_DrvEndDoc, "DrvEndDoc");
  std::u16string title = WideTitle(document.title);
  std::u16string output = outputFile;
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{title.data(), output.data(), datatype.data()};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (job == 0) throw HostError("cannot start the print job", GetLastError());
  try {
    // Lives inside the try block: the surface is unlocked and disabled before the job is either
    // ended or aborted.
    JobSurface surface(driver, device);
    Check(startDoc(surface.Object(), title.data(), job), "the graphics library cannot start the document");
    try {
      PrintPages(driver, device, surface, document, order, progress);
    } catch (...) {
      // Only a document that DrvStartDoc opened gets here; the driver must drop it while its
      // surface still exists.
      endDoc(surface.Object(), ED_ABORTDOC);
      throw;
    }
    // Outside the inner try, so a failed DrvEndDoc is not followed by a second one; the spooler
    // job is still aborted below.
    Check(endDoc(surface.Object(), 0), "the printer data could not be written");
  } catch (...) {
    AbortPrinter(printer);
    throw;
  }
  if (!EndDocPrinter(printer)) throw HostError("cannot finish the output file", GetLastError());
}
