// The host's playback as the driver sees it: the Drv* calls of a page with
// one item of each kind, whole and in bands, and the bytes they make.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "pxwin/spooler.h"
#include "support/playback/playback.h"

namespace {

// In points on the paper. With three bands of the GANNET page (2117 rows
// each at 600 dpi) the fill and the image lie in the first band, the
// stroke, the rectangle and the text in the second, nothing in the third.
constexpr char PAGE[] = R"({"title": "trace", "pages": [{"items": [
    {"fill": "M 100 100 L 200 100 L 150 200 Z"},
    {"image": {"width": 4, "height": 4, "grey": 128}, "at": [300, 100, 72, 72]},
    {"stroke": "M 100 300 L 300 300", "width": 2},
    {"rect": [100, 350, 100, 50]},
    {"text": "Hi", "at": [100, 450], "size": 12}
  ]}]})";
constexpr char MODEL[] = "GANNET.PPD";

// "left,top,right,bottom" moved down by `rows`.
std::string Down(const std::string& rect, long rows) {
  long l, t, r, b;
  EXPECT_EQ(std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b), 4) << rect;
  // Only the top and the bottom move: "0,0,10,20" moved by 2117 is "0,2117,10,2137".
  return std::to_string(l) + "," + std::to_string(t + rows) + "," + std::to_string(r) + "," + std::to_string(b + rows);
}

TEST_F(PlaybackTest, TheDriverSeesTheDocumentThePageAndItsBandsInOrder) {
  // The calls before the first drawing and those after the page are the same whether or not the
  // page is banded, so the cases below hold only what lies between.
  const std::vector<std::string> device = {"DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface", "DrvStartDoc",
                                           "DrvStartPage"};
  const std::vector<std::string> end = {"DrvEndDoc", "DrvDisableSurface", "DrvDisablePDEV"};
  struct Case {
    int bands;
    std::vector<std::string> page;
  };
  // The driver hooks neither filled nor stroked paths: the engine draws
  // them, and the driver sees only the bit-block, image and text calls.
  const Case cases[] = {
      {0, {"DrvStretchBlt", "DrvBitBlt", "DrvTextOut", "DrvSendPage"}},
      {3,
       {"DrvStartBanding", "DrvStretchBlt", "DrvNextBand", "DrvBitBlt", "DrvTextOut", "DrvNextBand", "DrvNextBand"}},
  };
  for (const Case& c : cases) {
    // The recorder adds to what it already holds, so each case has to start with an empty one.
    recorder.Clear();
    Play(PAGE, MODEL, Bands(c.bands), &recorder);
    std::vector<std::string> expected = device;
    expected.insert(expected.end(), c.page.begin(), c.page.end());
    expected.insert(expected.end(), end.begin(), end.end());
    // Stops the test on a mismatch, since the lines below take the first call of each name without
    // looking whether there is one.
    ASSERT_EQ(recorder.Entries(), expected) << c.bands << " bands:\n" << recorder.Text();
    EXPECT_EQ(recorder.CallsOf("DrvStartDoc")[0].Argument("document"), "trace");
    // No flag is set, so the document ended normally and was not aborted.
    EXPECT_EQ(recorder.CallsOf("DrvEndDoc")[0].Argument("flags"), "0x0");
  }
}

TEST_F(PlaybackTest, EachBandGetsTheItemsItMeetsInItsOwnCoordinates) {
  Play(PAGE, MODEL, Bands(0), &recorder);
  // Copied out before the recorder is cleared for the second run.
  const std::vector<DrvCall> whole = recorder.DrawingCalls();
  recorder.Clear();
  Play(PAGE, MODEL, Bands(3), &recorder);
  const std::vector<DrvCall> banded = recorder.DrawingCalls();
  std::vector<std::string> origins;
  // DrvStartBanding gives the first band's origin and each DrvNextBand the one after it: 2117,
  // then 2 * 2117 = 4234. The answer to the last call, -1,-1, says that no band is left.
  for (const DrvCall& band : recorder.CallsOf("DrvStartBanding")) origins.push_back(band.Argument("band"));
  for (const DrvCall& band : recorder.CallsOf("DrvNextBand")) origins.push_back(band.Argument("band"));
  EXPECT_EQ(origins, (std::vector<std::string>{"0,0", "0,2117", "0,4234", "-1,-1"})) << recorder.Text();
  ASSERT_EQ(whole.size(), 3u) << recorder.Text();
  // Equal counts mean that no item was drawn again in a band it doesn't touch, and they let the
  // loop pair the calls by index.
  ASSERT_EQ(banded.size(), whole.size()) << recorder.Text();
  // The image in the first band, the rectangle and the text in the second.
  const long rows[] = {0, 2117, 2117};
  for (size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(banded[i].entry, whole[i].entry);
    // A text call has no destination rectangle, so its background rectangle is compared instead.
    const std::string at = whole[i].entry == "DrvTextOut" ? "background" : "dest";
    // The band's coordinates start at its own top. Moving them down by the band's first row has to
    // give the position from the run without bands.
    EXPECT_EQ(Down(banded[i].Argument(at), rows[i]), whole[i].Argument(at)) << banded[i].Text();
    EXPECT_EQ(banded[i].Argument("clip"), "rect 0,0,4800,2117") << "the band's own rows";
  }
  const DrvCall& image = banded[0];
  // The whole 4 by 4 image is passed as the source; banding doesn't cut it down.
  EXPECT_EQ(image.Argument("sourceRect"), "0,0,4,4");
  EXPECT_EQ(image.Argument("mode"), "4") << "HALFTONE";
  const DrvCall& rect = banded[1];
  // A rop4 holds one rop3 for the foreground and one for the background, and 0xF0 in both copies
  // the brush whatever the mask says. That needs no source bitmap, hence "none" below.
  EXPECT_EQ(rect.Argument("rop"), "0xF0F0") << "PATCOPY";
  EXPECT_EQ(rect.Argument("brush"), "0x0");
  EXPECT_EQ(rect.Argument("source"), "none");
  const DrvCall& text = banded[2];
  EXPECT_EQ(text.Argument("glyphs"), "2");
  // The mix likewise has a foreground and a background byte, and R2_COPYPEN is 13, 0x0D.
  EXPECT_EQ(text.Argument("mix"), "0xD0D") << "R2_COPYPEN both ways";
}

TEST_F(PlaybackTest, ImagesAreHalftonedWithTheSettingsColourAdjustment) {
  // The callback changes the settings before the page is played, so this follows values from the
  // private part of the settings to the driver's image call.
  Play(PAGE, MODEL,
       [](SettingsRecord& settings) {
         settings.priv.colorAdjustment.caContrast = 40;
         settings.priv.colorAdjustment.caBrightness = -25;
         // Gammas are in units of 1 / 10000, so 20000 stands for 2.0.
         settings.priv.colorAdjustment.caRedGamma = settings.priv.colorAdjustment.caGreenGamma =
             settings.priv.colorAdjustment.caBlueGamma = 20000;
       },
       &recorder);
  const std::vector<DrvCall> images = recorder.CallsOf("DrvStretchBlt");
  ASSERT_EQ(images.size(), 1u) << recorder.Text();
  // Contrast, brightness, then the red, green and blue gammas. Contrast and brightness differ in
  // value and sign, so swapping them would show.
  EXPECT_EQ(images[0].Argument("adjustment"), "40,-25,20000,20000,20000");
}

TEST_F(PlaybackTest, RecordingChangesNoByteOfTheJob) {
  for (int bands : {0, 3}) {
    const std::string recorded = Play(PAGE, MODEL, Bands(bands), &recorder);
    EXPECT_NE(recorded.find("@PJL JOB NAME=\"trace\""), std::string::npos) << bands;
    // The two runs compared below can only match byte for byte if the date in the log doesn't
    // depend on the clock.
    EXPECT_NE(recorded.find(PLAYBACK_LOG_DATE), std::string::npos) << "the job log's date is the fixed one";
    EXPECT_EQ(recorder.Written(), recorded) << "every byte of the job was written during a recorded call";
    // The same job is played again without a recorder, so any byte that recording added, dropped
    // or changed would show here.
    EXPECT_EQ(recorded, Play(PAGE, MODEL, Bands(bands))) << bands << " bands";
    // Without this the next pass would find the bytes of both jobs in Written.
    recorder.Clear();
  }
}

TEST_F(PlaybackTest, EachCallCarriesTheBytesItSent) {
  constexpr char TWO_PAGES[] = R"({"title": "two", "pages": [{"items": [{"rect": [100, 350, 100, 50]}]},
                                                             {"items": [{"rect": [100, 350, 100, 50]}]}]})";
  const std::string job = Play(TWO_PAGES, MODEL, Bands(0), &recorder);
  // The bytes of the calls together make up the whole job, so the checks on single calls below
  // leave nothing out.
  ASSERT_EQ(recorder.Written(), job);
  const std::vector<DrvCall> starts = recorder.CallsOf("DrvStartPage");
  const std::vector<DrvCall> sends = recorder.CallsOf("DrvSendPage");
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(sends.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins so.
  EXPECT_EQ(starts[0].written.rfind("\x1B%-12345X@PJL", 0), 0u) << "the job header comes with the first page";
  EXPECT_EQ(starts[1].written.find("@PJL"), std::string::npos) << starts[1].written;
  for (const DrvCall& send : sends) {
    EXPECT_FALSE(send.written.empty()) << "the page's raster and its end";
    EXPECT_EQ(send.written.back(), '\f') << "each page ends with a form feed";
  }
  // Nothing that differs from page to page, such as a page number, gets into the bytes of a page.
  EXPECT_EQ(sends[0].written, sends[1].written) << "two equal pages";
  const std::string end = recorder.CallsOf("DrvEndDoc")[0].written;
  // The sequence is nine bytes long: the escape and the eight characters after it.
  EXPECT_EQ(end.substr(end.size() - 9), "\x1B%-12345X") << "the job ends with the universal exit";
  // Drawing only marks the page's surface; the raster goes out when the page is sent.
  EXPECT_TRUE(recorder.CallsOf("DrvBitBlt")[0].written.empty()) << recorder.Text();
}

TEST_F(PlaybackTest, AFailedWriteIsTheDriversAnswerToTheEndOfTheDocument) {
  // The driver holds this small page's bytes until the document ends.
  PxSetWritePrinterFault(PX_WRITE_FAIL, 2000);
  EXPECT_THROW(Play(PAGE, MODEL, Bands(3), &recorder), HostError);
  // The fault is set outside the recorder and the call to Play, so it must be taken back or later
  // writes would fail too. EXPECT_THROW catches the exception, so this line is reached.
  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  const std::vector<DrvCall> ends = recorder.CallsOf("DrvEndDoc");
  ASSERT_EQ(ends.size(), 1u) << "ended once:\n" << recorder.Text();
  EXPECT_EQ(ends[0].Text(), "DrvEndDoc(flags=0x0) = FALSE");
  const std::vector<std::string> entries = recorder.Entries();
  // The surface and the device are still released, in the usual order, after the document's end
  // has failed.
  EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
            (std::vector<std::string>{"DrvEndDoc", "DrvDisableSurface", "DrvDisablePDEV"}))
      << recorder.Text();
}

}  // namespace
