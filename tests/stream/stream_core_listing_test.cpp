// The listing: raster rows summarised per run, commands as written, the page
// summaries, and the JSON document's shape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "stream/decoder.h"
#include "stream/grey_scale.h"
#include "stream/listing.h"
#include "support/stream_text.h"

namespace {


// A page of 500 rows in two runs (a blank gap between them) and a second page.
std::string TwoPages() {
  std::string stream = "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\n" + Esc("&l26A") + Esc("*t600R") + Esc("&u600D") +
                       Esc("*p0x0Y") + Esc("*r1A") + Esc("*b0m1W") + "\x80";
  // Each of these rows carries 2 data bytes, so with the 1-byte row before them the first run has
  // 300 rows and 1 + 299 * 2 = 599 bytes. The explicit length keeps the leading zero byte, at
  // which a plain literal would end.
  for (int i = 0; i < 299; ++i) stream += Esc("*b9m2W") + std::string("\x00\x80", 2);
  stream += Esc("*rB") + Esc("*p+50Y") + Esc("*r1A") + Esc("*b0m1W") + "\x01";
  // No method is given here, so method 0 from the row before stays in force.
  for (int i = 0; i < 199; ++i) stream += Esc("*b1W") + "\x01";
  stream += Esc("*rB") + "\x0c" + "Hello\x0c";
  return stream;
}

TEST(StreamListing, RowsAreSummarisedPerRun) {
  const StreamJob job = DecodeStream(TwoPages());
  ASSERT_EQ(job.Errors(), "");
  std::vector<const ListingEntry*> runs;
  // The entries are pointed to, not copied, so job has to outlive runs.
  for (const ListingEntry& entry : job.listing) {
    if (entry.kind == "RASTER") runs.push_back(&entry);
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->rows, 300u);
  EXPECT_EQ(runs[0]->methods, (std::vector<int>{0, 9}));
  EXPECT_EQ(runs[1]->rows, 200u);
  EXPECT_EQ(runs[1]->dataSize, 200u);
  const std::string text = FormatListing(job);
  EXPECT_NE(text.find("  p1  RASTER *bW run: 300 rows, 599 bytes, method 0, 9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PCL    Esc&l26A\n"), std::string::npos);
  EXPECT_NE(text.find("PCL    Esc*p+50Y\n"), std::string::npos);
  // Both form feeds and the word make one entry, 1 + 5 + 1 = 7 bytes, although the first form feed
  // closes page 1.
  EXPECT_NE(text.find("TEXT   text \\x0CHello\\x0C [7 bytes]"), std::string::npos);
  EXPECT_NE(text.find("page 1 (offset "), std::string::npos);
  // The page line adds up both runs: 300 + 200 rows and 599 + 200 bytes.
  EXPECT_NE(text.find(": PCL, 600 dpi, portrait, paper A4 (26), methods 0 9, 500 rows, 799 raster bytes"), std::string::npos)
      << text;
  EXPECT_NE(text.find("page 2 "), std::string::npos);
  // With 500 rows sent, a listing this short is possible only if rows are folded into runs.
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 40);
}

TEST(StreamListing, JsonShape) {
  // A row after the last form feed opens a third page that is never ended. Its single byte is less
  // than the three that a method 5 block header takes, which gives the one diagnostic.
  const std::string stream = TwoPages() + Esc("*b5m1W") + "x";
  const nlohmann::json document = nlohmann::json::parse(ListingJson(DecodeStream(stream)));
  ASSERT_TRUE(document.is_object());
  for (const char* key : {"entries", "pages", "fonts", "diagnostics", "listingCut"}) EXPECT_TRUE(document.contains(key)) << key;
  const auto& pages = document["pages"];
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0]["number"], 1);
  EXPECT_EQ(pages[0]["paper"], "A4");
  EXPECT_EQ(pages[0]["paperCode"], 26);
  EXPECT_EQ(pages[0]["orientation"], "portrait");
  EXPECT_EQ(pages[0]["methods"], (nlohmann::json{"0", "9"}));
  EXPECT_EQ(pages[0]["rows"], 500);
  // Unlike the 7 bytes of the listing entry, the page's count leaves out the form feeds.
  EXPECT_EQ(pages[1]["textBytes"], 5);
  EXPECT_EQ(pages[2]["ended"], false);
  const auto& first = document["entries"][0];
  EXPECT_EQ(first["kind"], "UEL");
  EXPECT_EQ(first["offset"], 0);
  bool sawRun = false;
  for (const auto& entry : document["entries"]) {
    for (const char* key : {"offset", "page", "kind", "name"}) ASSERT_TRUE(entry.contains(key));
    if (entry["kind"] == "RASTER" && !sawRun) {
      sawRun = true;
      EXPECT_EQ(entry["rows"], 300);
      EXPECT_EQ(entry["methods"], (nlohmann::json{"0", "9"}));
    }
  }
  EXPECT_TRUE(sawRun);
  ASSERT_EQ(document["diagnostics"].size(), 1u);
  // The diagnostic points at the escape that starts the command: 7 bytes of command and 1 of data
  // from the end.
  EXPECT_EQ(document["diagnostics"][0]["offset"], stream.size() - 8);
}

TEST(StreamListing, ListingIsCapped) {
  StreamOptions options;
  options.maxListing = 10;
  std::string stream;
  for (int i = 0; i < 100; ++i) stream += Esc("*p1X");
  const StreamJob job = DecodeStream(stream, options);
  EXPECT_EQ(job.listing.size(), 10u);
  EXPECT_TRUE(job.listingCut);
  EXPECT_NE(FormatListing(job).find("(listing cut"), std::string::npos);
}

// Scaling a sheet to grey averages the area each pixel covers.
TEST(StreamListing, GreyScaleAveragesAreas) {
  Sheet sheet = *MakeSheet(8, 4);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) sheet.Set(x, y);  // left half black
  }
  sheet.Set(4, 0);  // one dot of the next 2x2 block
  const auto half = ScaleToGrey(sheet, 600, 300);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 4);
  EXPECT_EQ(half->height, 2);
  // Each pixel averages a 2x2 block, with 0 for black and 255 for white. The block holding the
  // lone dot is three quarters white: 255 * 3 / 4 = 191.25, stored as 191.
  EXPECT_EQ(half->grey, (std::vector<std::uint8_t>{0, 0, 191, 255, 0, 0, 255, 255}));
  EXPECT_FALSE(ScaleToGrey(sheet, 600, 0));
  // Going from 1 to 100000 dpi would ask for 800000 x 400000 pixels, so the scaler returns
  // nothing.
  EXPECT_FALSE(ScaleToGrey(sheet, 1, 100000));
}

}  // namespace
