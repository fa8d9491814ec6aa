// TrueType text sent as soft fonts through the host's real path: the order
// of the first download, nothing sent twice, composites with their parts,
// damaged fonts printed as graphics, and a small printer memory that makes
// the fonts of earlier pages go while the current page stays whole. The
// printer's bytes are read back by the stream reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "printer/printer_data.h"
#include <nlohmann/json.hpp>

#include "stream/decoder.h"
#include "stream/listing.h"
#include "support/playback/playback.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

constexpr DWORD OUTLINES = PRIV_FLAG_TT_OUTLINES;
constexpr DWORD BITMAPS = PRIV_FLAG_TT_BITMAPS;

std::string Font(const std::string& name) { return SourcePath("tests/fixtures/text/" + name).string(); }
const std::string SANS = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const std::string SERIF = "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf";
const std::string MONO = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

std::string Text(const std::string& text, const std::string& font, int y, int size = 12) {
  return R"({"text":")" + text + R"(","at":[72,)" + std::to_string(y) + R"(],"size":)" + std::to_string(size) +
         R"(,"font":")" + font + R"("})";
}
// One page a list of items.
std::string Script(const std::vector<std::vector<std::string>>& pages) {
  std::string script = R"({"pages":[)";
  for (size_t p = 0; p < pages.size(); ++p) {
    script += std::string(p ? "," : "") + R"({"items":[)";
    for (size_t i = 0; i < pages[p].size(); ++i) script += (i ? "," : "") + pages[p][i];
    script += "]}";
  }
  return script + "]}";
}

SettingsChange Flags(DWORD flags) {
  return [flags](SettingsRecord& settings) {
    settings.priv.privFlags = (settings.priv.privFlags & ~(OUTLINES | BITMAPS | PRIV_FLAG_PRINTER_FONTS)) | flags;
  };
}

// The printer's font memory, in bytes, as the printer's stored record says.
std::function<void(HANDLE)> FontMemory(DWORD bytes) {
  return [bytes](HANDLE printer) {
    const ModelPtr model = LoadModelFile(SourcePath("models/GANNET.PPD"));
    PrinterData* record = ReadPrinterData(printer, model.get(), SETTINGS_FORM_GRAPHICS);
    ASSERT_NE(record, nullptr);
    record->freeMemory = bytes;
    EXPECT_TRUE(WritePrinterData(printer, record, sizeof *record));
    FreePrinterData(record);
  };
}

// The soft-font commands of the stream in order: ")sW" headers, "(sW"
// characters, "*cE" codes, "*cD" IDs, "*cF" controls, "(X" selections.
std::vector<std::string> FontCommands(const StreamJob& job) {
  std::vector<std::string> keys;
  for (const PclCommand& command : job.commands) {
    const std::string key = command.Key();
    if (key == ")sW" || key == "(sW" || key == "*cE" || key == "*cD" || key == "*cF" || key == "(X" || key == "(sV") {
      keys.push_back(key + (key == "*cD" || key == "(X" || key == "*cE" ? std::to_string(command.value) : ""));
    }
  }
  return keys;
}

class TextDownload : public PlaybackTest {};

TEST_F(TextDownload, TheFirstStringSendsItsFontAndGlyphsAndTheSameStringNothingMore) {
  const std::string bytes =
      Play(Script({{Text("AB", Font("small.ttf"), 100), Text("BA", Font("small.ttf"), 140)}}), "GANNET.PPD", Flags(OUTLINES));
  const StreamJob job = DecodeStream(bytes);
  EXPECT_EQ(job.Errors(), "");
  // The font's ID and header, the height and the selection, the ID again,
  // then each glyph once (the glyph handle in its segment of 224, from code 32).
  EXPECT_EQ(FontCommands(job), (std::vector<std::string>{"*cD16385", ")sW", "(sV", "(X16385", "*cD16385", "*cE34",
                                                         "(sW", "*cE35", "(sW"}));
  const SoftFontSummary* font = job.fonts.Font(16385);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->format, 15);
  EXPECT_EQ(font->segments, (std::vector<std::string>{"PA", "GT", "NULL"}));
  EXPECT_NE(bytes.find("\x1B(s12.00V\x1B(016385X"), std::string::npos);
  EXPECT_NE(bytes.find("\"#"), std::string::npos);  // "AB" as the codes 34, 35
  EXPECT_NE(bytes.find("#\""), std::string::npos);
  // The listing shows the page's downloads and the text sent with them,
  // with the glyphs the codes stand for.
  const nlohmann::json page = nlohmann::json::parse(ListingJson(job))["pages"][0];
  EXPECT_EQ(page["downloads"], nlohmann::json::parse(R"([{"font":16385,"codes":[34,35],"glyphs":[2,3]}])"));
  EXPECT_EQ(page["softText"], nlohmann::json::parse(R"([{"font":16385,"codes":[34,35,35,34],"glyphs":[2,3,3,2]}])"));
}

TEST_F(TextDownload, ACompositeGoesWithItsPartsOnce) {
  // "Ä" is the composite of "A" and a dot; "A" was sent before it.
  const std::string bytes = Play(Script({{Text("A\u00c4\u00c4", Font("small.ttf"), 100)}}), "GANNET.PPD", Flags(OUTLINES));
  const StreamJob job = DecodeStream(bytes);
  EXPECT_EQ(job.Errors(), "");
  EXPECT_EQ(FontCommands(job), (std::vector<std::string>{"*cD16385", ")sW", "(sV", "(X16385", "*cD16385", "*cE34",
                                                         "(sW", "*cE37", "(sW", "*cE256", "(sW"}));
  EXPECT_NE(bytes.find("\"%%"), std::string::npos);
}

TEST_F(TextDownload, WhiteTextSelectsItsFontInTheWhiteTextStream) {
  const std::string white = R"({"text":"AB","at":[72,120],"size":12,"color":"#ffffff","font":")" + Font("small.ttf") + "\"}";
  const std::string bytes =
      Play(Script({{R"({"rect":[50,90,200,50],"color":0})", white}}), "GANNET.PPD", Flags(OUTLINES));
  EXPECT_EQ(DecodeStream(bytes).Errors(), "");
  // The font and its glyphs go to the main stream first; the white-text
  // stream, after the band's raster, selects the font and prints the codes.
  const size_t header = bytes.find("\x1B*c16385D\x1B)s");
  const size_t stream = bytes.find("\x1B*v1o1T");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(stream, std::string::npos);
  EXPECT_LT(header, stream);
  EXPECT_LT(bytes.find("\x1B*c35E"), stream);
  const size_t selection = bytes.find("\x1B(s12.00V\x1B(016385X", stream);
  ASSERT_NE(selection, std::string::npos);
  EXPECT_LT(selection, bytes.find("\x1B*v1oT", stream));
}

TEST_F(TextDownload, DamagedFontsPrintAsGraphics) {
  struct Case {
    const char* font;
    const char* text;
  };
  for (const Case& c : {Case{"small-truncated-loca.ttf", "AB"}, Case{"small-self-composite.ttf", "A\u00c4"},
                        Case{"small-huge-hmtx.ttf", "AB"}}) {
    for (DWORD flags : {OUTLINES, BITMAPS}) {
      const std::string bytes = Play(Script({{Text(c.text, Font(c.font), 100, 40)}}), "GANNET.PPD", Flags(flags));
      const StreamJob job = DecodeStream(bytes);
      EXPECT_EQ(job.Errors(), "") << c.font;
      // Bitmaps are the engine's drawing of the glyphs, whatever the file;
      // no text is printed with the outlines of a damaged file.
      if (flags == OUTLINES) {
        ASSERT_FALSE(job.pages.empty());
        EXPECT_TRUE(job.pages[0].summary.softText.empty()) << c.font << ": no code printed with a soft font";
        EXPECT_GT(job.pages[0].summary.rows, 0u) << c.font << ": drawn into the band";
      }
    }
  }
}

TEST_F(TextDownload, EveryGlyphIsSentOncePerJob) {
  const std::string bytes =
      Play(Script({{Text("Hello world", SANS, 100), Text("Hello", SERIF, 140, 14)},
                   {Text("world Hello", SANS, 100), Text("yellow", SANS, 140, 20), Text("Hello", SERIF, 180, 14)},
                   {Text("old yellow", SANS, 100)}}),
           "GANNET.PPD", Flags(OUTLINES));
  const StreamJob job = DecodeStream(bytes);
  EXPECT_EQ(job.Errors(), "");
  // Sizes of one face share the face's fonts.
  EXPECT_EQ(job.fontIds, (std::vector<std::uint32_t>{16385, 16386}));
  std::uint32_t id = 0;
  std::set<std::pair<std::uint32_t, std::int64_t>> codes;
  for (const PclCommand& command : job.commands) {
    if (command.Key() == "*cD") id = static_cast<std::uint32_t>(command.value);
    if (command.Key() == "*cE") {
      EXPECT_TRUE(codes.insert({id, command.value}).second) << id << " " << command.value;
    }
  }
  EXPECT_EQ(job.pages.size(), 3u);
  ASSERT_GE(job.pages.size(), 3u);
  EXPECT_EQ(job.pages[2].summary.characters, 0u) << "page 3 needs no glyph the job has not sent";
}

TEST_F(TextDownload, ASmallPrinterMemoryDeletesTheFontsOfEarlierPages) {
  // Each face's header takes some 5 to 6 KB: the first two pages' fonts fit,
  // the third page's do not fit beside them.
  const std::string bytes = Play(Script({{Text("Page one", SANS, 100)}, {Text("Page two", SERIF, 100)},
                                          {Text("Page three", MONO, 100), Text("Page", SANS, 140)}}),
                                 "GANNET.PPD", Flags(OUTLINES), nullptr, FontMemory(20000));
  const StreamJob job = DecodeStream(bytes);
  EXPECT_EQ(job.Errors(), "");
  const std::vector<std::string> commands = FontCommands(job);
  auto at = [&](const std::vector<std::string>& run) {
    return std::search(commands.begin(), commands.end(), run.begin(), run.end()) - commands.begin();
  };
  const auto deleteFirst = at({"*cD16385", "*cF"});
  const auto deleteSecond = at({"*cD16386", "*cF"});
  const auto third = at({"*cD16387", ")sW"});
  ASSERT_LT(deleteFirst, static_cast<std::ptrdiff_t>(commands.size()));
  ASSERT_LT(deleteSecond, static_cast<std::ptrdiff_t>(commands.size()));
  // The third page's font is the one that did not fit: the deletions make room for it.
  EXPECT_LT(deleteFirst, third);
  EXPECT_LT(deleteSecond, third);
  EXPECT_GT(deleteFirst, at({"*cD16386", ")sW"}));
  // The first face comes back under a new ID; nothing of page 3 is deleted.
  EXPECT_LT(at({"*cD16388", ")sW"}), static_cast<std::ptrdiff_t>(commands.size()));
  EXPECT_EQ(at({"*cD16387", "*cF"}), static_cast<std::ptrdiff_t>(commands.size()));
  EXPECT_EQ(at({"*cD16388", "*cF"}), static_cast<std::ptrdiff_t>(commands.size()));
  ASSERT_EQ(job.pages.size(), 3u);
  EXPECT_EQ(job.pages[2].summary.rows, 0u) << "page 3 is printed whole with its soft fonts";
  EXPECT_NE(job.fonts.Font(16387), nullptr);
  EXPECT_NE(job.fonts.Font(16388), nullptr);
  EXPECT_EQ(job.fonts.Font(16385), nullptr);
}

TEST_F(TextDownload, AFontThatCannotFitIsDrawn) {
  const std::string bytes =
      Play(Script({{Text("Page one", SANS, 100)}}), "GANNET.PPD", Flags(OUTLINES), nullptr, FontMemory(3000));
  const StreamJob job = DecodeStream(bytes);
  EXPECT_EQ(job.Errors(), "");
  EXPECT_TRUE(job.fontIds.empty());
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_GT(job.pages[0].summary.rows, 0u);
}

}  // namespace
