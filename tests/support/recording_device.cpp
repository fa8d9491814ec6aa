/*
 * Puts a recording function in front of each listed driver entry point. Layer keeps the driver's
 * own pointer and hands out the recording one; when that is called, Recorded::Call runs the
 * driver's entry, Observe meanwhile gathers the bytes sent to the spooler, and Add stores the call
 * together with them. The recording functions are plain functions that find their recorder through
 * g_active, so a RecordingDevice has to live as long as they can be called. The RECORDED table
 * ties function number, name, signature and argument reader together.
 */
#include "support/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "pxwin/engine_draw.h"

namespace {

using Arguments = std::vector<std::pair<std::string, std::string>>;

// The entry points carry no context: their recorder is the one alive.
RecordingDevice* g_active = nullptr;

std::string Hex(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

std::string Rect(const RECTL* r) {
  if (r == nullptr) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

std::string Point(const POINTL* p) { return p == nullptr ? "none" : std::to_string(p->x) + "," + std::to_string(p->y); }

// 28.4 fixed point in pixels.
std::string Pixels(FIX value) {
  char text[24];
  // Sixteen units make a pixel: 40 gives "2.5", and 32 gives "2" because %g drops trailing zeros.
  std::snprintf(text, sizeof text, "%g", value / 16.0);
  return text;
}

// Only the bounding box is noted, so two paths of different shape within the same box read alike.
std::string PathBounds(PATHOBJ* path) {
  RECTFX b{};
  PATHOBJ_vGetBounds(path, &b);
  return Pixels(b.xLeft) + "," + Pixels(b.yTop) + "," + Pixels(b.xRight) + "," + Pixels(b.yBottom);
}

std::string Clip(const CLIPOBJ* clip) {
  if (clip == nullptr) return "none";
  if (clip->iDComplexity == DC_TRIVIAL) return "trivial";
  // For a complex clip too, only the bounding rectangle is written, not the rectangles it consists
  // of.
  return std::string(clip->iDComplexity == DC_RECT ? "rect " : "complex ") + Rect(&clip->rclBounds);
}

std::string Brush(const BRUSHOBJ* brush) {
  if (brush == nullptr) return "none";
  // iSolidColor holds 0xFFFFFFFF when the brush is not a solid colour; any other value is the
  // colour itself.
  return brush->iSolidColor == 0xFFFFFFFF ? "pattern" : Hex(brush->iSolidColor);
}

std::string Surface(const SURFOBJ* so) {
  if (so == nullptr) return "none";
  // Width, height and the raw format number, as in "640x480 bmf 1" for iBitmapFormat 1.
  return std::to_string(so->sizlBitmap.cx) + "x" + std::to_string(so->sizlBitmap.cy) + " bmf " +
         std::to_string(so->iBitmapFormat);
}

std::string Text(LPCWSTR text) {
  if (text == nullptr) return "none";
  std::string out;
  // Each UTF-16 unit from 0x80 up becomes one '?', so a character stored as a surrogate pair shows
  // as two.
  for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// What each recorded entry's arguments say; they are read after the driver
// answered, so out-arguments (the band origins) show the answer.
Arguments EnablePdevArguments(DEVMODEW* settings, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                              LPWSTR deviceName, HANDLE) {
  // The record's full size, public part plus the driver's private part: 220 and 100 give "320".
  return {{"settings", settings == nullptr ? "none" : std::to_string(settings->dmSize + settings->dmDriverExtra)},
          {"device", Text(deviceName)}};
}
Arguments DeviceArguments(DHPDEV) { return {}; }
Arguments CompletePdevArguments(DHPDEV, HDEV) { return {}; }
Arguments SurfaceArguments(SURFOBJ*) { return {}; }
Arguments StartDocArguments(SURFOBJ*, LPWSTR document, DWORD job) {
  return {{"document", Text(document)}, {"job", std::to_string(job)}};
}
Arguments EndDocArguments(SURFOBJ*, FLONG flags) { return {{"flags", Hex(flags)}}; }
Arguments BandArguments(SURFOBJ*, POINTL* origin) { return {{"band", Point(origin)}}; }
Arguments BitBltArguments(SURFOBJ*, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ*, RECTL* dest,
                          POINTL* sourceAt, POINTL*, BRUSHOBJ* brush, POINTL*, ROP4 rop) {
  return {{"dest", Rect(dest)},   {"source", Surface(source)}, {"sourceAt", Point(sourceAt)}, {"mask", Surface(mask)},
          {"clip", Clip(clip)},   {"brush", Brush(brush)},     {"rop", Hex(rop)}};
}
// The colour adjustment's contrast, brightness and gammas.
std::string Adjustment(const COLORADJUSTMENT* ca) {
  if (ca == nullptr) return "none";
  return std::to_string(ca->caContrast) + "," + std::to_string(ca->caBrightness) + "," + std::to_string(ca->caRedGamma) +
         "," + std::to_string(ca->caGreenGamma) + "," + std::to_string(ca->caBlueGamma);
}
Arguments StretchBltArguments(SURFOBJ*, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ*, COLORADJUSTMENT* ca,
                              POINTL*, RECTL* dest, RECTL* sourceRect, POINTL*, ULONG mode) {
  return {{"dest", Rect(dest)}, {"source", Surface(source)}, {"sourceRect", Rect(sourceRect)},
          {"mask", Surface(mask)}, {"clip", Clip(clip)},     {"mode", std::to_string(mode)},
          {"adjustment", Adjustment(ca)}};
}
Arguments CopyBitsArguments(SURFOBJ*, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ*, RECTL* dest, POINTL* sourceAt) {
  return {{"dest", Rect(dest)}, {"source", Surface(source)}, {"sourceAt", Point(sourceAt)}, {"clip", Clip(clip)}};
}
Arguments StrokePathArguments(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* brush, POINTL*,
                              LINEATTRS* line, MIX mix) {
  char width[24];
  // elWidth is a union: a geometric line holds its width as a float, a cosmetic one as an integer.
  // The flag has to choose the member, or the bits would be read as the wrong type.
  std::snprintf(width, sizeof width, "%g", (line->fl & LA_GEOMETRIC) != 0 ? line->elWidth.e : float(line->elWidth.l));
  return {{"path", PathBounds(path)}, {"clip", Clip(clip)},  {"brush", Brush(brush)},
          {"width", width},           {"line", Hex(line->fl)}, {"mix", Hex(mix)}};
}
Arguments FillPathArguments(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX mix, FLONG options) {
  return {{"path", PathBounds(path)}, {"clip", Clip(clip)}, {"brush", Brush(brush)}, {"mix", Hex(mix)},
          {"options", Hex(options)}};
}
Arguments TextOutArguments(SURFOBJ*, STROBJ* string, FONTOBJ*, CLIPOBJ* clip, RECTL*, RECTL* opaque, BRUSHOBJ* fore,
                           BRUSHOBJ*, POINTL*, MIX mix) {
  return {{"glyphs", std::to_string(string->cGlyphs)}, {"background", Rect(&string->rclBkGround)},
          {"clip", Clip(clip)},                        {"brush", Brush(fore)},
          {"opaque", Rect(opaque)},                    {"mix", Hex(mix)}};
}

std::string Answer(BOOL answer) { return answer ? "TRUE" : "FALSE"; }
// Chosen by the entry's return type, since handles convert to const void*. The value itself is
// left out; only null or not is told apart.
std::string Answer(const void* handle) { return handle == nullptr ? "null" : "handle"; }

// The recorded entry's name.
const char* NameOf(ULONG index);

// A recording entry point: the driver's own entry of function number INDEX,
// then the call written down as DESCRIBE reads its arguments.
template <ULONG INDEX, class Function, auto DESCRIBE>
struct Recorded;

// Splits the entry's function pointer type into its result and parameters, so that Call has
// exactly the signature the engine calls through, and one body serves all the entries. DESCRIBE
// has to accept the same parameters.
template <ULONG INDEX, class R, class... A, auto DESCRIBE>
struct Recorded<INDEX, R (*)(A...), DESCRIBE> {
  static R Call(A... args) {
    RecordingDevice& recorder = *g_active;
    // Layer stored the pointer as the generic PFN. It has to be turned back into its real type
    // before the call, because calling a function through another type is undefined.
    auto own = reinterpret_cast<R (*)(A...)>(reinterpret_cast<void (*)()>(recorder.Original(INDEX)));
    if constexpr (std::is_void_v<R>) {
      // A void entry has no result to hold, so its answer stays empty and DrvCall::Text leaves it
      // out.
      own(args...);
      recorder.Add({NameOf(INDEX), DESCRIBE(args...), {}, {}});
    } else {
      // The driver runs before Add, so the bytes it writes are already in pending_ when Add takes
      // them. If the driver's entry leads to another recorded entry, that inner call is stored
      // first and takes the bytes written up to then.
      R answer = own(args...);
      recorder.Add({NameOf(INDEX), DESCRIBE(args...), Answer(answer), {}});
      return answer;
    }
  }
};

struct RecordedEntry {
  ULONG index;
  const char* name;
  PFN entry;
  bool drawing = false;
};

// Taking the address of Call instantiates the recording function for this entry. The drawing flag
// matters only to RecordingDevice::DrawingCalls.
template <ULONG INDEX, class Function, auto DESCRIBE>
RecordedEntry Record(const char* name, bool drawing = false) {
  return {INDEX, name, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Recorded<INDEX, Function, DESCRIBE>::Call)),
          drawing};
}
constexpr bool DRAWING = true;

// To record a further entry, add a line here with its function number, its PFN type and an
// argument reader of the same signature. The order is free, as lookups search the whole table, but
// number and type must belong together: Recorded::Call casts the driver's pointer to that type.
const RecordedEntry RECORDED[] = {
    Record<INDEX_DrvEnablePDEV, PFN_DrvEnablePDEV, EnablePdevArguments>("DrvEnablePDEV"),
    Record<INDEX_DrvCompletePDEV, PFN_DrvCompletePDEV, CompletePdevArguments>("DrvCompletePDEV"),
    Record<INDEX_DrvDisablePDEV, PFN_DrvDisablePDEV, DeviceArguments>("DrvDisablePDEV"),
    Record<INDEX_DrvEnableSurface, PFN_DrvEnableSurface, DeviceArguments>("DrvEnableSurface"),
    Record<INDEX_DrvDisableSurface, PFN_DrvDisableSurface, DeviceArguments>("DrvDisableSurface"),
    Record<INDEX_DrvStartDoc, PFN_DrvStartDoc, StartDocArguments>("DrvStartDoc"),
    Record<INDEX_DrvEndDoc, PFN_DrvEndDoc, EndDocArguments>("DrvEndDoc"),
    Record<INDEX_DrvStartPage, PFN_DrvStartPage, SurfaceArguments>("DrvStartPage"),
    Record<INDEX_DrvSendPage, PFN_DrvSendPage, SurfaceArguments>("DrvSendPage"),
    Record<INDEX_DrvStartBanding, PFN_DrvStartBanding, BandArguments>("DrvStartBanding"),
    Record<INDEX_DrvNextBand, PFN_DrvNextBand, BandArguments>("DrvNextBand"),
    Record<INDEX_DrvBitBlt, PFN_DrvBitBlt, BitBltArguments>("DrvBitBlt", DRAWING),
    Record<INDEX_DrvStretchBlt, PFN_DrvStretchBlt, StretchBltArguments>("DrvStretchBlt", DRAWING),
    Record<INDEX_DrvCopyBits, PFN_DrvCopyBits, CopyBitsArguments>("DrvCopyBits", DRAWING),
    Record<INDEX_DrvStrokePath, PFN_DrvStrokePath, StrokePathArguments>("DrvStrokePath", DRAWING),
    Record<INDEX_DrvFillPath, PFN_DrvFillPath, FillPathArguments>("DrvFillPath", DRAWING),
    Record<INDEX_DrvTextOut, PFN_DrvTextOut, TextOutArguments>("DrvTextOut", DRAWING),
};

const RecordedEntry* Find(ULONG index) {
  const auto found = std::find_if(std::begin(RECORDED), std::end(RECORDED),
                                  [&](const RecordedEntry& e) { return e.index == index; });
  // Points into the static table, so the result stays valid; null means that the entry is not
  // recorded.
  return found == std::end(RECORDED) ? nullptr : found;
}

// Needs no null check, because Recorded::Call is instantiated only with function numbers from
// RECORDED. It is declared ahead of the template since the table it searches is itself built from
// those instantiations.
const char* NameOf(ULONG index) { return Find(index)->name; }

}  // namespace

std::string DrvCall::Argument(std::string_view name) const {
  for (const auto& [key, value] : arguments) {
    if (key == name) return value;
  }
  return {};
}

// The answer and the byte count are left out when empty, so a void entry without arguments or
// output reads as its name and "()".
std::string DrvCall::Text() const {
  std::string text = entry + "(";
  for (size_t i = 0; i < arguments.size(); ++i) {
    text += (i == 0 ? "" : " ") + arguments[i].first + "=" + arguments[i].second;
  }
  text += ")";
  if (!answer.empty()) text += " = " + answer;
  if (!written.empty()) text += " wrote " + std::to_string(written.size()) + " bytes";
  return text;
}

RecordingDevice::RecordingDevice() {
  if (g_active != nullptr) ADD_FAILURE() << "a second recording device while one records";
  g_active = this;
  // The observer is a plain function, so the recorder travels as its context and comes back in
  // Observe.
  PxSetWritePrinterObserver(&RecordingDevice::Observe, this);
}

RecordingDevice::~RecordingDevice() {
  // Only the recorder in charge unhooks the observer; one that another has replaced leaves the
  // newer one's recording alone.
  if (g_active != this) return;
  PxSetWritePrinterObserver(nullptr, nullptr);
  g_active = nullptr;
}

// Bytes pile up in pending_ until the next Add. What is written between two recorded calls
// therefore counts to the later one.
void RecordingDevice::Observe(void* context, HANDLE, const BYTE* bytes, DWORD count) {
  static_cast<RecordingDevice*>(context)->pending_.append(reinterpret_cast<const char*>(bytes), count);
}

void RecordingDevice::Add(DrvCall call) {
  call.written = std::move(pending_);
  // A moved-from string has an unspecified value, so it is emptied before the next call's bytes
  // are appended.
  pending_.clear();
  calls_.push_back(std::move(call));
}

PFN RecordingDevice::Layer(ULONG index, PFN entry) {
  const RecordedEntry* recorded = Find(index);
  // An entry not in the table goes back as it came, so the engine calls the driver directly and
  // nothing is noted.
  if (recorded == nullptr) return entry;
  // A driver loaded anew (by a later GraphicsDriver) replaces the entries of
  // the one before, which may no longer be in memory.
  originals_[index] = entry;
  return recorded->entry;
}

PFN RecordingDevice::Original(ULONG index) const {
  const auto found = originals_.find(index);
  // Null when Layer was never given an entry for this number.
  return found == originals_.end() ? nullptr : found->second;
}

std::vector<std::string> RecordingDevice::Entries() const {
  std::vector<std::string> entries;
  for (const DrvCall& call : calls_) entries.push_back(call.entry);
  return entries;
}

// Answers copies in call order, which stay valid after Clear or further recording.
std::vector<DrvCall> RecordingDevice::CallsOf(std::string_view entry) const {
  std::vector<DrvCall> calls;
  for (const DrvCall& call : calls_) {
    if (call.entry == entry) calls.push_back(call);
  }
  return calls;
}

std::vector<DrvCall> RecordingDevice::DrawingCalls() const {
  std::vector<DrvCall> calls;
  for (const DrvCall& call : calls_) {
    // A DrvCall keeps only the entry's name, so the drawing flag is looked up in the table by
    // name.
    const auto drawing = std::find_if(std::begin(RECORDED), std::end(RECORDED), [&](const RecordedEntry& e) {
      return e.drawing && call.entry == e.name;
    });
    if (drawing != std::end(RECORDED)) calls.push_back(call);
  }
  return calls;
}

std::string RecordingDevice::Written() const {
  std::string bytes;
  // Bytes still in pending_, written after the last recorded call, are not part of the result.
  for (const DrvCall& call : calls_) bytes += call.written;
  return bytes;
}

std::string RecordingDevice::Text() const {
  std::string text;
  for (const DrvCall& call : calls_) text += call.Text() + "\n";
  return text;
}
