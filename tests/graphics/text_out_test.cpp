// DrvTextOut on a device of the default model with its resident fonts: the
// bytes each kind of string sends (or that it sends none and is drawn into
// the band), opaque and underline rectangles, and fonts a resident font
// cannot print.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "job/capture.h"
#include "pxwin/engine_draw.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "text/device_fonts.h"
#include "text/font_resources.h"
#include "writer_fixture.h"

namespace {

constexpr MIX COPY = R2_COPYPEN | (R2_COPYPEN << 8);
const std::string ESC = "\x1B";

// A 400 x 200 one-bit surface where a set bit is white. The handle is declared before the locked
// surface because members are initialised in that order and the lock needs the handle.
struct Band {
  Band() : surface(reinterpret_cast<HSURF>(EngCreateBitmap({400, 200}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr))),
           so(EngLockSurface(surface)) {
    std::memset(so->pvBits, 0xFF, so->cjBits);  // white
  }
  ~Band() {
    EngUnlockSurface(so);
    EngDeleteSurface(surface);
  }
  // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts it by 5. The
  // result is inverted because a 0 bit is black.
  bool Black(LONG x, LONG y) const {
    return !((static_cast<const BYTE*>(so->pvScan0)[y * so->lDelta + x / 8] >> (7 - x % 8)) & 1);
  }
  std::size_t BlackCount() const {
    std::size_t n = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) n += Black(x, y);
    }
    return n;
  }
  HSURF surface;
  SURFOBJ* so;
};

class TextOutTest : public testing::Test {
 protected:
  // Fills in the device record by hand. The model's font list is walked twice, since the bit sets
  // and the item array are sized by the count and must exist before the items are filled.
  void SetUp() override {
    DeviceRecord& d = *device_.get();
    d.modelData = model_.get();
    d.settings.priv.privFlags |= PRIV_FLAG_PRINTER_FONTS;
    d.settings.priv.printerCaps |= CAPS_PJL;
    for (const FontRecord* font = model_->header.fonts; font != nullptr; font = font->next) ++d.deviceFontCount;
    d.fontsSent = BitSetCreate(d.pool, d.deviceFontCount);
    d.fontsWorking = BitSetCreate(d.pool, d.deviceFontCount);
    d.fontItems = static_cast<void**>(PoolAlloc(d.pool, d.deviceFontCount * sizeof(void*)));
    ULONG n = 0;
    for (const FontRecord* font = model_->header.fonts; font != nullptr; font = font->next, ++n) {
      // Font numbers start at 1, the resource table at 0. The copies are stored by position in the
      // model's list, not by font number.
      const FontResourceBytes& bytes = RESIDENT_FONT_RESOURCES[font->fontNumber - 1];
      d.fontItems[n] = PoolAlloc(d.pool, bytes.size);
      std::memcpy(d.fontItems[n], bytes.bytes, bytes.size);
    }
    d.captureBuffer = NewCaptureBuffer(&d, 4096);
    ForgetRasterPosition();
    band_.so->dhpdev = HandleOf(&d);
  }
  // With both coordinates unknown the next text sends a full move such as *p20x100Y; once they are
  // known, a string on the same line gets *p20X alone.
  void ForgetRasterPosition() { device_->curX = device_->curY = POSITION_UNKNOWN; }

  // Flushes what the device still buffers, ends the job to collect its bytes and opens a new one,
  // so a second call returns what came after the first. The device's record of the selected font
  // and the cursor is left as it is.
  std::string Sent() {
    EXPECT_TRUE(FlushOutput(device_.get()));
    const std::string sent = job_->Finish();
    job_.emplace(printer_.Handle());
    return sent;
  }
  std::string Captured() const {
    const auto bytes = CapturedBytes(device_->captureBuffer);
    return std::string(bytes.begin(), bytes.end());
  }
  // Device font `face` (a 12-point em at 600 dpi, or as `xform` says).
  FONTOBJ* DeviceFont(ULONG face, FD_XFORM xform = {0, 0, 0, 0}) {
    const IFIMETRICS* ifi = DrvQueryFont(HandleOf(device_.get()), 0, face, nullptr);
    // An eXX of 0 stands for no transform given. The scale then makes the em 100 dots, which is
    // 12/72 inch at 600 dpi; 2048 units per em give 100/2048.
    if (xform.eXX == 0) {
      const FLOATL s = 100.0f / static_cast<FLOATL>(ifi->fwdUnitsPerEm);
      xform = {s, 0, 0, -s};
    }
    return fonts_.emplace_back(PxCreateDeviceFontObj(face, ifi, &xform));
  }
  // The TrueType face (the regular one, or the bold) under a document's name.
  FONTOBJ* TrueType(const char16_t* family, const char16_t* style, FD_XFORM xform = {100, 0, 0, -100},
                    bool boldFile = false) {
    // Each file is read once per test and kept in the fixture, so its bytes outlive the font
    // objects made from them, which TearDown deletes.
    std::vector<BYTE>& file = boldFile ? sansBold_ : sans_;
    if (file.empty()) {
      std::ifstream in(std::string("/usr/share/fonts/truetype/liberation/LiberationSans-") +
                           (boldFile ? "Bold" : "Regular") + ".ttf",
                       std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    FONTOBJ* font = PxCreateFontObj(file.data(), static_cast<ULONG>(file.size()), 0, &xform);
    // The names are set apart from the file's data, so the same file can pose as Arial or as
    // Liberation Sans.
    PxSetFontNames(font, family, style);
    return fonts_.emplace_back(font);
  }
  // Draws `text` from (x, y), glyph handles the characters' codes, laid out
  // 50 dots a glyph, with or without default placement.
  BOOL Draw(FONTOBJ* font, const std::u16string& text, CLIPOBJ* clip = nullptr, ULONG colour = 0,
            RECTL* opaque = nullptr, RECTL* extra = nullptr, FLONG accel = SO_FLAG_DEFAULT_PLACEMENT) {
    // Glyph i starts at x = 20 + 50 * i on the line y = 100, in 28.4 fixed point, hence the factor
    // 16. For "Hi" the origins are 20 and 70, the numbers in the expected moves.
    std::vector<HGLYPH> glyphs;
    std::vector<POINTFIX> at;
    for (size_t i = 0; i < text.size(); ++i) {
      glyphs.push_back(text[i]);
      at.push_back({static_cast<LONG>((20 + 50 * i) * 16), 100 * 16});
    }
    STROBJ* string = PxCreateStrObj(font, glyphs.data(), at.data(), static_cast<ULONG>(text.size()), text.c_str());
    // With default placement a printable, unclipped string goes out as one run (Hi); with 0 the
    // second glyph gets a move of its own (H, *p70X, i).
    string->flAccel = accel;
    BRUSHOBJ* fore = PxCreateBrushObj(colour, nullptr);
    BRUSHOBJ* back = PxCreateBrushObj(0x000000, nullptr);
    POINTL origin{};
    const BOOL result = DrvTextOut(band_.so, string, font, clip, extra, opaque, fore, back, &origin, COPY);
    PxDeleteBrushObj(back);
    PxDeleteBrushObj(fore);
    PxDeleteStrObj(string);
    return result;
  }
  void TearDown() override {
    for (FONTOBJ* font : fonts_) PxDeleteFontObj(font);
  }

  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  ModelPtr model_ = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  std::optional<TestJob> job_{std::in_place, printer_.Handle()};
  WriterDevice device_{printer_.Handle()};
  Band band_;
  std::vector<FONTOBJ*> fonts_;
  std::vector<BYTE> sans_;
  std::vector<BYTE> sansBold_;
};

// Device fonts by their model number: 53 Arial, 13 Brougham.
constexpr ULONG ARIAL = 53;
constexpr ULONG BROUGHAM = 13;

// Each case expects its result in exactly one of three places: the printer's bytes, the captured
// stream or the band. The other two are checked to be empty, so text that comes out twice fails
// too.
TEST_F(TextOutTest, RoutesAndTheirBytes) {
  const std::string ARIAL_12 = ESC + "(19U" + ESC + "(s1p12.00v0s0b16602T";
  struct Case {
    const char* what;
    std::function<BOOL()> draw;
    std::string sent;      // the bytes the printer receives
    std::string captured;  // the white-text stream
    bool inkInBand;        // the band holds drawing
  };
  // In the hostile string the five control characters send nothing but keep their places: Z is
  // glyph 6, so it is moved to 20 + 50 * 6 = 320. The length 7 is spelled out because the string
  // holds a zero.
  const Case cases[] = {
      {"resident", [&] { return Draw(DeviceFont(ARIAL), u"Hi"); }, ARIAL_12 + ESC + "*p20x100YHi", "", false},
      {"pitch", [&] { return Draw(DeviceFont(BROUGHAM), u"ab"); },
       ESC + "(19U" + ESC + "(s0p10.00h0s0b4099T" + ESC + "*p20x100Yab", "", false},
      {"white", [&] { return Draw(DeviceFont(ARIAL), u"Hi", nullptr, 0xFFFFFF); }, "",
       ARIAL_12 + ESC + "*p20x100YHi", false},
      {"hostile", [&] { return Draw(DeviceFont(ARIAL), std::u16string(u"A\x1b\x0c\r\n\0Z", 7)); },
       ARIAL_12 + ESC + "*p20x100YA" + ESC + "*p320XZ", "",
       false},
      {"substituted", [&] { return Draw(TrueType(u"Arial", u""), u"Hi", nullptr, 0, nullptr, nullptr, 0); },
       ARIAL_12 + ESC + "*p20x100YH" + ESC + "*p70Xi", "", false},
      {"graphics", [&] { return Draw(TrueType(u"Liberation Sans", u""), u"Hi"); }, "", "", true},
      {"not 1252", [&] { return Draw(TrueType(u"Arial", u""), u"H\u20ac"); }, "", "", true},
      {"rotated", [&] { return Draw(TrueType(u"Arial", u"", {0, -100, -100, 0}), u"Hi"); }, "", "", true},
      {"bold face",
       [&] { return Draw(TrueType(u"Arial", u"Bold", {100, 0, 0, -100}, true), u"Hi", nullptr, 0, nullptr, nullptr, 0); },
       ESC + "(19U" + ESC + "(s1p12.00v0s3b16602T" + ESC + "*p20x100YH" + ESC + "*p70Xi", "", false},
      // The engine simulates the bold the regular file lacks: no resident font stands in.
      {"bold asked of the regular face",
       [&] { return Draw(TrueType(u"Arial", u"Bold"), u"Hi", nullptr, 0, nullptr, nullptr, 0); }, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected bytes begin with a full font selection and a full move, so both records are
    // cleared; otherwise a case would depend on the one before it.
    device_->textFontUniq = 0;
    ForgetRasterPosition();
    ResetCapture(device_.get(), true);
    std::memset(band_.so->pvBits, 0xFF, band_.so->cjBits);
    ASSERT_TRUE(c.draw());
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(Captured(), c.captured);
    EXPECT_EQ(band_.BlackCount() != 0, c.inkInBand);
  }
}

TEST_F(TextOutTest, TheSameFontIsSelectedOnce) {
  FONTOBJ* font = DeviceFont(ARIAL);
  ASSERT_TRUE(Draw(font, u"A"));
  ASSERT_TRUE(Draw(font, u"B"));
  EXPECT_EQ(Sent(), ESC + "(19U" + ESC + "(s1p12.00v0s0b16602T" + ESC + "*p20x100YA" + ESC + "*p20XB");
}

TEST_F(TextOutTest, GlyphsOutsideTheClipAreNotWritten) {
  const RECTL keep = {0, 0, 100, 200};  // the first two glyphs' origins: 20 and 70
  CLIPOBJ* clip = EngCreateClip();
  PxSetClipRectangles(clip, &keep, 1);
  // Origins 120 and 170 lie past the clip's right edge at 100, so c and d are dropped. The two
  // that stay are each moved to, even with default placement.
  ASSERT_TRUE(Draw(DeviceFont(ARIAL), u"abcd", clip));
  EXPECT_EQ(Sent(), ESC + "(19U" + ESC + "(s1p12.00v0s0b16602T" + ESC + "*p20x100Ya" + ESC + "*p70Xb");
  EngDeleteClip(clip);
}

TEST_F(TextOutTest, OpaqueAndUnderlineRectanglesAreDrawnIntoTheBand) {
  RECTL opaque = {10, 10, 30, 30};
  RECTL extra[] = {{50, 150, 80, 152}, {0, 0, 0, 0}};
  ASSERT_TRUE(Draw(DeviceFont(ARIAL), u"A", nullptr, 0, &opaque, extra));
  EXPECT_TRUE(band_.Black(10, 10));
  EXPECT_TRUE(band_.Black(29, 29));
  EXPECT_FALSE(band_.Black(30, 30));
  EXPECT_TRUE(band_.Black(60, 151));
  // Right and bottom edges are exclusive, which gives 400 + 60 = 460 pixels. The exact count also
  // shows that the glyph itself left nothing in the band.
  EXPECT_EQ(band_.BlackCount(), 20u * 20 + 30 * 2);
  // No polygon of the HP-GL/2 context is filled for them.
  EXPECT_EQ(Sent().find("FP"), std::string::npos);
}

TEST_F(TextOutTest, BadFacesAndDevicesAreRefused) {
  FONTOBJ* font = DeviceFont(ARIAL);
  font->iFace = 81;
  SetLastError(0);
  EXPECT_FALSE(Draw(font, u"A"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The face is valid again, so the second refusal can come from the signature alone.
  font->iFace = ARIAL;
  device_->headSignature = 0;
  EXPECT_FALSE(Draw(font, u"A"));
  device_->headSignature = DEVICE_SIGNATURE;
  EXPECT_EQ(Sent(), "");
}

}  // namespace
