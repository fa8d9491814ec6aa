// Hostile strings through the driver's text output: device fonts by any face
// number and at any transform, TrueType fonts named as a resident face or
// not, glyph handles and characters of any value (controls, characters the
// resident fonts lack), positions anywhere, clips of many rectangles, opaque
// and underline rectangles, white text with and without its capture buffer.
// DrvTextOut and the font queries must answer without reading outside what
// they were given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/device.h"
#include "core/entry_points.h"
#include "core/output.h"
#include "fuzz_device.h"
#include "fuzz_model.h"
#include "job/capture.h"
#include "pxwin/engine_draw.h"
#include "text/font_resources.h"

namespace {

// A small model with five fonts is loaded once into a long-lived device record, together with the
// font resources and a capture buffer. Each run restarts that record, builds a font, a string, a
// clip, brushes and rectangles from the input in a fixed order, draws them with one DrvTextOut
// call on a small band, and then puts font queries to the same font. A font that cannot be made
// leaves the string null, and the run then skips the drawing and the queries but still frees the
// rest.
const char MODEL_FILE[] = FUZZ_MODEL_HEAD
    "*Font Arial: \"(19U(s1p#H12.00v0s0b16602T\"\n"
    "*Font Arial-Bold: \"(19U(s1p#H\"\n"
    "*Font Brougham: \"(19U(s0p#10.00h0s0b4099T\"\n"
    "*Font Brougham10: \"(s0p#\"\n"
    "*Font Symbol: \"(19M(s1p#H12.00v0s0b16686T\"\n";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<BYTE> ReadFont(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Device {
  Device() : model(LoadFuzzModel("TEXT.PPD", MODEL_FILE)) {
    OpenFuzzDevice(record);
    record.settings.priv.privFlags = PRIV_FLAG_PRINTER_FONTS;
    record.settings.priv.printerCaps = CAPS_PJL;
    record.modelData = const_cast<ModelData*>(&model);
    // The count must be final before the next lines, which size both bit sets and the item array
    // by it.
    for (const FontRecord* font = model.header.fonts; font != nullptr; font = font->next) ++record.deviceFontCount;
    record.fontsSent = BitSetCreate(record.pool, record.deviceFontCount);
    record.fontsWorking = BitSetCreate(record.pool, record.deviceFontCount);
    record.fontItems = static_cast<void**>(PoolAlloc(record.pool, record.deviceFontCount * sizeof(void*)));
    ULONG n = 0;
    for (const FontRecord* font = model.header.fonts; font != nullptr; font = font->next, ++n) {
      // Font numbers start at 1 and the table at 0, so font 1 takes entry 0. The copy is stored by
      // place in the model's list (n), not by font number.
      const FontResourceBytes& bytes = RESIDENT_FONT_RESOURCES[font->fontNumber - 1];
      void* copy = PoolAlloc(record.pool, bytes.size);
      std::memcpy(copy, bytes.bytes, bytes.size);
      record.fontItems[n] = copy;
    }
    capture = NewCaptureBuffer(&record, 4096);
    ResetOutput(&record);
    // Five is the number of *Font lines in MODEL_FILE. A font added there also changes this check
    // and the face range 1 to 5 used for DrvQueryFont.
    Require(record.deviceFontCount == 5 && capture != nullptr);
  }
  ~Device() { PoolDestroy(record.pool); }
  const ModelData& model;
  DeviceRecord record{};
  CaptureBuffer* capture;
  std::vector<BYTE> sans = ReadFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
};

// Foreground and background mix are both R2_COPYPEN, one in each byte.
constexpr MIX COPY = R2_COPYPEN | (R2_COPYPEN << 8);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  // The pointer is never deleted, so the record, its pool and the font bytes last until the
  // process ends.
  static Device* device = new Device;
  DeviceRecord& record = device->record;
  RestartDevice(record, in);
  // The buffer is attached or left out before ResetCapture, which gets only the record and so sees
  // this run's choice.
  record.captureBuffer = in.Byte() & 1 ? device->capture : nullptr;
  ResetCapture(&record, true);

  HSURF band = reinterpret_cast<HSURF>(EngCreateBitmap({200, 64}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* surface = band == nullptr ? nullptr : EngLockSurface(band);
  Require(surface != nullptr);
  // DrvTextOut takes no device argument; the surface leads it to the record.
  surface->dhpdev = HandleOf(&record);

  // The font: a device font by any face number, or the TrueType face under a name.
  const std::uint8_t kind = in.Byte();
  // The diagonal terms go in steps of 1/64 up to 4095 / 64, just under 64, and the other two stay
  // below 1. A braced list is evaluated left to right, so the four words always land in the same
  // terms.
  FD_XFORM xform = {static_cast<FLOATL>(in.Word() % 4096) / 64, static_cast<FLOATL>(in.Word() % 64) / 64,
                    static_cast<FLOATL>(in.Word() % 64) / 64, static_cast<FLOATL>(in.Word() % 4096) / 64};
  if (kind & 2) xform.eXY = xform.eYX = 0;
  FONTOBJ* font = nullptr;
  if (kind & 1) {
    const ULONG face = in.Byte() % 8;
    // Faces 0, 6 and 7 are not queried and leave the font null, so such a run draws nothing.
    const IFIMETRICS* ifi = face >= 1 && face <= 5 ? DrvQueryFont(HandleOf(&record), 0, face, nullptr) : nullptr;
    font = ifi == nullptr ? nullptr : PxCreateDeviceFontObj(face, ifi, &xform);
  } else {
    // A diagonal term of 12 becomes 24576 across and -24576 down; the minus turns the y axis over.
    // The other two terms are not scaled.
    xform.eXX *= 2048;
    xform.eYY *= -2048;
    font = PxCreateFontObj(device->sans.data(), static_cast<ULONG>(device->sans.size()), 0, &xform);
    // Arial is a font of MODEL_FILE, and Arial with Bold has Arial-Bold there as its counterpart.
    // Symbol Sans only begins like the model's Symbol.
    const char16_t* names[] = {u"Arial", u"Courier New", u"Symbol Sans", u""};
    const char16_t* styles[] = {u"Bold", u"", u"Italic"};
    if (font != nullptr) PxSetFontNames(font, names[in.Byte() % 4], styles[in.Byte() % 3]);
  }

  // The string: handles, characters and origins of any value.
  const ULONG count = in.Byte() % 48;
  std::vector<HGLYPH> glyphs(count);
  std::vector<POINTFIX> origins(count);
  std::u16string text(count, u'\0');
  for (ULONG i = 0; i < count; ++i) {
    glyphs[i] = static_cast<HGLYPH>(in.Word());
    text[i] = static_cast<char16_t>(in.Word());
    // Origins are 28.4 fixed point, hence the factor 16: up to 4000 pixels across and 200 down, on
    // a band of only 200 by 64.
    origins[i] = {in.Word() % (4000 * 16), in.Word() % (200 * 16)};
  }
  STROBJ* string = font == nullptr ? nullptr : PxCreateStrObj(font, glyphs.data(), origins.data(), count, text.c_str());
  // The flags are not derived from the origins or the text, so they may claim a layout the string
  // does not have.
  if (string != nullptr) string->flAccel = static_cast<FLONG>(in.Byte());

  CLIPOBJ* clip = EngCreateClip();
  Require(clip != nullptr);
  const std::uint8_t clipKind = in.Byte();
  if (clipKind % 3 != 0) {
    std::vector<RECTL> rects(clipKind % 3 == 1 ? 1 : 1 + in.Byte() % 40);
    for (RECTL& r : rects) r = {in.Word() % 300, in.Word() % 100, in.Word() % 300, in.Word() % 100};
    PxSetClipRectangles(clip, rects.data(), static_cast<ULONG>(rects.size()));
  }
  BRUSHOBJ* fore = PxCreateBrushObj(in.Byte() & 1 ? 0xFFFFFF : 0, nullptr);
  BRUSHOBJ* back = PxCreateBrushObj(in.Byte() & 1 ? 0xFFFFFF : 0x808080, nullptr);
  RECTL opaque = {in.Word() % 300, in.Word() % 100, in.Word() % 300, in.Word() % 100};
  std::vector<RECTL> extras(in.Byte() % 4);
  for (RECTL& r : extras) r = {in.Word() % 300, in.Word() % 100, in.Word() % 300, in.Word() % 100};
  // DrvTextOut gets no count for these rectangles; an all-zero one ends the array, so it must come
  // last, even after no others.
  extras.push_back({0, 0, 0, 0});
  POINTL origin = {0, 0};
  const std::uint8_t call = in.Byte();
  if (string != nullptr && fore != nullptr && back != nullptr) {
    DrvTextOut(surface, string, font, clip, call & 1 ? extras.data() : nullptr, call & 2 ? &opaque : nullptr, fore, back,
               &origin, COPY);
    HGLYPH handle = static_cast<HGLYPH>(in.Word());
    GLYPHDATA glyph{};
    FD_DEVICEMETRICS metrics{};
    // The string has at most 47 glyphs (a byte modulo 48), so the widths fit. Raise both limits
    // together.
    USHORT widths[48];
    // With no buffer and size 0, only the glyph's metrics are asked for, not its bits.
    DrvQueryFontData(HandleOf(&record), font, QFD_GLYPHANDBITMAP, handle, &glyph, nullptr, 0);
    DrvQueryFontData(HandleOf(&record), font, QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics);
    DrvQueryAdvanceWidths(HandleOf(&record), font, QAW_GETWIDTHS, glyphs.data(), widths, count);
  }
  PxDeleteBrushObj(back);
  PxDeleteBrushObj(fore);
  EngDeleteClip(clip);
  // The string goes before the font it was made from. Both are null here when no font could be
  // made.
  PxDeleteStrObj(string);
  PxDeleteFontObj(font);
  EngUnlockSurface(surface);
  EngDeleteSurface(band);
  return 0;
}
