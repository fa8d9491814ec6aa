// A recording layer over the graphics library's entry points: it stands
// between the engine and the driver (see EntryLayer in host/graphics_driver.h),
// writes down each Drv* call with the arguments that matter and the bytes the
// driver sent to the spooler during it, and forwards it unchanged, so tests
// can check what the host asked of the driver and what each call printed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pxwin/ddi.h"
#include "pxwin/spooler.h"

// One call of a driver entry point, as the engine made it.
struct DrvCall {
  std::string entry;  // "DrvBitBlt"
  // Name and value, in the entry's order: rectangles as "left,top,right,bottom",
  // points as "x,y", raster operations, mixes and flags in hex, colours as
  // the brush's solid colour.
  std::vector<std::pair<std::string, std::string>> arguments;
  std::string answer;  // "TRUE", "FALSE", "handle", "null"; empty for void entries
  std::string written;  // the bytes WritePrinter took while the call ran

  // The argument's value; empty when the call has no such argument.
  std::string Argument(std::string_view name) const;
  // "DrvBitBlt(dest=0,0,10,10 rop=0xF0F0) = TRUE", and " wrote N bytes"
  // when the call wrote any.
  std::string Text() const;
};

// Records the calls of the entry points the host makes (the device, surface,
// document, page, band and drawing entries); others are passed on as the
// driver's own. One recorder is active at a time, from its construction to
// its end, since an entry point carries no context of its own; it outlives
// the GraphicsDriver made with its layer.
class RecordingDevice {
 public:
  RecordingDevice();
  ~RecordingDevice();
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  // The EntryLayer: a recording entry point for the driver's `entry` of
  // function number `index`.
  PFN Layer(ULONG index, PFN entry);

  const std::vector<DrvCall>& Calls() const { return calls_; }
  // The entries called, in order.
  std::vector<std::string> Entries() const;
  // The calls of one entry.
  std::vector<DrvCall> CallsOf(std::string_view entry) const;
  // The calls of the drawing entries: bit-block transfers, images, text, paths.
  std::vector<DrvCall> DrawingCalls() const;
  // Every byte the recorded calls wrote, in order.
  std::string Written() const;
  // One call a line, for failure messages.
  std::string Text() const;
  void Clear() {
    calls_.clear();
    pending_.clear();
  }

  // For the recording entry points: the driver's own entry, and a call made,
  // which takes the bytes written since the call before.
  PFN Original(ULONG index) const;
  void Add(DrvCall call);

 private:
  static void Observe(void* context, HANDLE printer, const BYTE* bytes, DWORD count);

  std::map<ULONG, PFN> originals_;  // the driver's own entries, by function number
  std::vector<DrvCall> calls_;
  std::string pending_;  // written since the last recorded call
};
