/*
 * Feeds the host's importers strings, files and small generated images and checks the Document,
 * Page or Image that comes out. The tests climb from the parts to the whole: the syntax of a page
 * selection, the recognition of an input, the image decoders, the placement on a page, and then
 * ImportDocument, which starts from a path. Letter600 is the paper throughout, and positions
 * expected on it count from its printable corner, so 100 comes off a position on the paper.
 * Unusable input has to end in an ImportError, whose text the last tests read.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/import.h"
#include "host/import_image.h"
#include "host/import_pdf.h"
#include "support/state.h"

namespace {

// A page of 8.5 by 11 inches at 600 dpi, 5100 by 6600 pixels, with 100 pixels unprintable on each
// side: 5100 - 2 * 100 = 4900. The resolution is left as PageGeometry sets it, and the scale of
// 600 / 72 expected below goes with it.
PageGeometry Letter600() {
  PageGeometry g;
  g.paperWidth = 5100;
  g.paperHeight = 6600;
  g.printableLeft = 100;
  g.printableTop = 100;
  g.printableWidth = 4900;
  g.printableHeight = 6400;
  return g;
}

// Copies by the string's length, so zero bytes inside the string survive.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Pages count from 1. An empty selection takes them all, and a range without an end, such as "8-",
// runs on for good, which is why 100 is included.
TEST(PageSelection, RangesAndTheirErrors) {
  const PageSelection all = PageSelection::Parse("");
  EXPECT_TRUE(all.Includes(1));
  EXPECT_TRUE(all.Includes(99));
  const PageSelection some = PageSelection::Parse("2-3,5,8-");
  for (std::size_t page : {2, 3, 5, 8, 100}) EXPECT_TRUE(some.Includes(page)) << page;
  for (std::size_t page : {1, 4, 6, 7}) EXPECT_FALSE(some.Includes(page)) << page;
  // In turn: page zero, no number, a range that runs backwards, an empty element, a range without
  // a start, a stray letter, and blanks around the dash.
  for (const char* bad : {"0", "a", "3-2", "1,,2", "-4", "2-x", "1 - 2"}) {
    EXPECT_THROW(PageSelection::Parse(bad), ImportError) << bad;
  }
}

TEST(Inputs, AreKnownByTheirFirstBytes) {
  EXPECT_EQ(SniffInput("%PDF-1.7"), InputKind::PDF);
  EXPECT_EQ(SniffInput("\x89PNG\r\n\x1a\n...."), InputKind::PNG);
  EXPECT_EQ(SniffInput("P5 1 1 255\n"), InputKind::PNM);
  EXPECT_EQ(SniffInput("  \n{\"pages\": []}"), InputKind::PAGE_SCRIPT);
  // The PDF header need not come first: here five other bytes precede it. The page script above
  // likewise follows blanks and a newline.
  EXPECT_EQ(SniffInput("junk\n%PDF-1.4"), InputKind::PDF);
  EXPECT_THROW(SniffInput("GIF89a"), ImportError);
}

TEST(Images, PnmInEveryFormOfTheFamily) {
  struct Case {
    std::string bytes;
    Image::Format format;
    std::vector<std::uint8_t> firstRow;  // the row's bytes as the image holds them
  };
  // Bitmap rows are packed from the top bit: 1 0 1 gives 101 and padding, 0xA0, and nine pixels
  // take two bytes. With a maximum of 10, 5 becomes 127.5 and so 128, and 7 becomes 178.5 and so
  // 179. The 16-bit sample 0x8000 is high byte first and scales to 128; its string needs an
  // explicit length because a zero byte would end it early. Colours are stored blue first, so red
  // 255 0 0 is held as 0, 0, 255.
  const Case cases[] = {
      {"P1\n# a comment\n3 2\n1 0 1\n0 1 0\n", Image::Format::MONO1, {0xA0}},
      {"P4 9 1\n\xFF\x80", Image::Format::MONO1, {0xFF, 0x80}},
      {"P2 2 1 4 0 4", Image::Format::GREY8, {0, 255}},
      {"P2 3 1 10 0 5 7", Image::Format::GREY8, {0, 128, 179}},  // scaled to 255, rounded to nearest
      {"P5 2 1 255\n\x10\x20", Image::Format::GREY8, {0x10, 0x20}},
      {std::string("P5 1 1 65535\n\x80\x00", 16), Image::Format::GREY8, {128}},
      {"P3 1 1 255 255 0 0", Image::Format::BGR24, {0, 0, 255}},
      {"P6 1 1 255\n\x01\x02\x03", Image::Format::BGR24, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 2));
    const Image image = DecodeImage(Bytes(c.bytes));
    EXPECT_EQ(image.format, c.format);
    // Compares only as many bytes as the case lists, so neither row padding nor later rows matter.
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + c.firstRow.size()), c.firstRow);
  }
  // Among these are a width of zero, one byte where four pixels need four, a sample of 11 above
  // its maximum of 10, and a header that stops before the maximum.
  for (const char* bad : {"P5 0 1 255\n", "P5 2 2 255\n\x01", "P2 1 1 10 11", "P6 70000 1 255\n", "P3 1 1",
                          "P5 1 1 0\n\x00"}) {
    EXPECT_THROW(DecodeImage(Bytes(std::string(bad))), ImportError) << bad;
  }
}

TEST(Images, PngWithAlphaBecomesAnImageWithItsOpaquePixels) {
  // One opaque red pixel and one blue pixel with an alpha of 10.
  const std::uint8_t rgba[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 10};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 2;
  png.height = 1;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only works out the size; the second call writes into a vector of that
  // size. The row stride of 0 means rows without gaps.
  ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba, 0, nullptr));
  std::vector<std::uint8_t> bytes(size);
  ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba, 0, nullptr));
  const Image image = DecodeImage(bytes);
  EXPECT_EQ(image.format, Image::Format::BGR24);
  EXPECT_EQ(image.pixels[2], 255) << "red, last of blue-green-red";
  // The mask has one entry for each pixel: alpha 255 gives 1, and the faint alpha of 10 gives 0.
  EXPECT_EQ(image.opaque, (std::vector<std::uint8_t>{1, 0}));
  // Half a PNG must be refused, not returned as a partly filled image.
  bytes.resize(bytes.size() / 2);
  EXPECT_THROW(DecodeImage(bytes), ImportError);
}

// The width limits the scale: 4900 / 100 = 49 is less than 6400 / 50 = 128. The height becomes 50
// * 49 = 2450, and the 3950 rows left over are split evenly above and below.
TEST(Images, FillThePrintableAreaCentredWithSquarePixels) {
  auto image = std::make_shared<Image>(Image::Make(Image::Format::GREY8, 100, 50));
  const Page page = ImagePage(image, Letter600());
  const auto& item = std::get<ImageItem>(page.items.at(0).draw);
  EXPECT_DOUBLE_EQ(item.placement.a, 4900);
  EXPECT_DOUBLE_EQ(item.placement.d, 2450);
  EXPECT_DOUBLE_EQ(item.placement.e, 0);
  EXPECT_DOUBLE_EQ(item.placement.f, (6400 - 2450) / 2.0);
}

TEST(Pdf, PagesBecomeTextImagesPathsAndRectangles) {
  const Document document = ImportPdf(SourcePath("examples/example.pdf"), Letter600(), {});
  EXPECT_EQ(document.title, "Printer driver example");
  ASSERT_EQ(document.pages.size(), 3u);
  // Each holds_alternative adds 0 or 1, so one pass over the first page counts its items by kind.
  std::size_t text = 0, images = 0, strokes = 0, rects = 0, fills = 0;
  for (const Item& item : document.pages[0].items) {
    text += std::holds_alternative<TextItem>(item.draw);
    images += std::holds_alternative<ImageItem>(item.draw);
    strokes += std::holds_alternative<StrokeItem>(item.draw);
    rects += std::holds_alternative<RectItem>(item.draw);
    fills += std::holds_alternative<FillItem>(item.draw);
  }
  EXPECT_EQ(images, 1u);
  EXPECT_EQ(rects, 1u) << "the grey rectangle";
  EXPECT_EQ(fills, 1u) << "the circle";
  EXPECT_EQ(strokes, 7u);
  EXPECT_GE(text, 5u);
  // The title sits 72 points (600 pixels) from the paper's top-left, less the printable offset.
  const auto& title = std::get<TextItem>(document.pages[0].items[0].draw);
  EXPECT_NEAR(title.glyphs[0].origin.x, 600 - 100, 0.5);
  // PDF measures y upwards from the bottom of a 792-point page, so a baseline at 720 is 72 points
  // from the top: 600 pixels, or 500 on the printable area.
  EXPECT_NEAR(title.glyphs[0].origin.y, (792 - 720) / 72.0 * 600 - 100, 0.5);
  // 24 points at 600 dpi are 200 pixels.
  EXPECT_NEAR(title.matrix[0], 24 / 72.0 * 600, 0.01);
  EXPECT_FALSE(title.font->bytes.empty()) << "the font travels with the run";
  // The second page's image is clipped: its item refers to a clip.
  bool clipped = false;
  // A clip is an index into the page's clips, and a negative one means that the item has none.
  for (const Item& item : document.pages[1].items) clipped |= std::holds_alternative<ImageItem>(item.draw) && item.clip >= 0;
  EXPECT_TRUE(clipped);
  EXPECT_EQ(ImportPdf(SourcePath("examples/example.pdf"), Letter600(), PageSelection::Parse("2")).pages.size(), 1u);
}

// A font that several pages use is one file for the document, so that the
// printing side opens it once for the job.
TEST(Pdf, PagesShareTheirFontFiles) {
  const Document document = ImportPdf(SourcePath("examples/example.pdf"), Letter600(), {});
  // Collects the addresses of the font objects under each name. Two equal copies of one font would
  // have two addresses and so fail the check, which a comparison of their bytes would miss.
  std::map<std::string, std::set<const FontFile*>> filesByName;
  for (const Page& page : document.pages) {
    for (const Item& item : page.items) {
      if (const auto* text = std::get_if<TextItem>(&item.draw)) filesByName[text->font->name].insert(text->font.get());
    }
  }
  // Without this the loop below would pass on a document with no text.
  ASSERT_FALSE(filesByName.empty());
  for (const auto& [name, files] : filesByName) EXPECT_EQ(files.size(), 1u) << name;
}

TEST(Pdf, TurnedWhenItsOrientationDiffersFromThePapers) {
  PageGeometry g = Letter600();
  const Affine upright = PdfPagePlacement(612, 792, g);
  EXPECT_DOUBLE_EQ(upright.a, 600 / 72.0);
  // The paper's corner lies 100 pixels outside the printable area, hence the negative offset.
  EXPECT_DOUBLE_EQ(upright.e, -100);
  // A page 792 points wide and 612 high is turned to fit the upright paper. Its width then runs
  // along the paper's height: 792 points are 6600 pixels, less 100 for the printable offset.
  const Affine turned = PdfPagePlacement(792, 612, g);
  // The page's top-left corner goes to the paper's bottom-left.
  const PointD corner = turned.Apply({0, 0});
  EXPECT_NEAR(corner.x, -100, 1e-9);
  EXPECT_NEAR(corner.y, 792 / 72.0 * 600 - 100, 1e-9);
}

TEST(Documents, UnreadableInputsGiveOneLineErrors) {
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory();
  auto write = [&](const char* name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on.
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  };
  EXPECT_THROW(ImportDocument(write("truncated.pdf", "%PDF-1.4\n1 0 obj\n"), Letter600(), {}), ImportError);
  EXPECT_THROW(ImportDocument(write("text.txt", "hello"), Letter600(), {}), ImportError);
  EXPECT_THROW(ImportDocument(folder / "missing.pdf", Letter600(), {}), ImportError);
  try {
    // The example has three pages, so "7-" is valid syntax that selects none of them, and that is
    // an error rather than an empty document.
    ImportDocument(SourcePath("examples/example.pdf"), Letter600(), PageSelection::Parse("7-"));
    FAIL();
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("selected pages"), std::string::npos) << e.what();
  }
}

// Inputs that claim more than they hold, or are cut short: each is refused
// with one line naming the limit or the damage, before the pixels it claims
// are allocated.
TEST(Documents, HostileInputsGiveOneLineErrors) {
  const std::filesystem::path folder = TemporaryStateEnvironment::Directory();
  // A few bytes of script ask for 268,435,456 pixels. Each side is within the limit of 16384 that
  // page scripts allow, so it is the limit on the area that must refuse it.
  std::ofstream(folder / "huge.json") << R"({"pages": [{"items": [{"image": {"width": 16384, "height": 16384, "grey": 0},
                                          "at": [0, 0, 10, 10]}]}]})";
  struct Case {
    std::filesystem::path file;
    const char* message;
  };
  // Each message is looked for as a part of the error, so "damaged PDF: " leaves the detail open.
  // The limits are separate: 8000 x 8000 is 64 million pixels and passes the first, but at 5 bytes
  // each it makes 320,000,000 bytes, more than 256 MiB.
  const Case cases[] = {
      {SourcePath("fuzz/corpus/image_import/claims_a_gigabyte.png"),
       "image of 16384 x 16384 pixels: over the limit of 64 megapixels"},
      {SourcePath("fuzz/corpus/image_import/claims_more_than_its_data.png"),
       "PNG: image of 4000 x 4000 pixels: more than its 12 bytes of image data can hold"},
      {SourcePath("fuzz/corpus/image_import/p6_cut_short.pnm"), "PNM: the pixels are cut short"},
      {SourcePath("fuzz/corpus/pdf_import/header_only.pdf"), "damaged PDF: truncated object"},
      {SourcePath("fuzz/corpus/pdf_import/truncated.pdf"), "damaged PDF: "},
      {SourcePath("fuzz/corpus/pdf_import/image_claims_too_much.pdf"),
       "page 1: image of 60000 x 60000 pixels: over the limit of 64 megapixels"},
      {SourcePath("fuzz/corpus/pdf_import/cmyk_image_over_the_bytes.pdf"),
       "page 1: image of 8000 x 8000 pixels of 5 bytes each: over the limit of 256 MiB"},
      {SourcePath("fuzz/corpus/pdf_import/pattern_in_a_pattern.pdf"), "page 1: a pattern has too many tiles"},
      {folder / "huge.json", "page script: page 1, item 1: image of 16384 x 16384 pixels: over the limit of 64 megapixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename());
    try {
      ImportDocument(c.file, Letter600(), {});
      // Unlike FAIL, this records the failure and goes on, so the remaining inputs are still
      // tried.
      ADD_FAILURE() << "no error";
    } catch (const ImportError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

}  // namespace
