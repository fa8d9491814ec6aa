// pxresgen's compiler: each kind of section gives the standard in-memory
// layout byte for byte, and a bad source is refused with its file and line.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resgen.h"

namespace {

// Little-endian bytes written the way the layouts are described.
struct Expect {
  std::vector<std::uint8_t> bytes;
  // Appends a 16-bit word, low byte first; higher bits of v are dropped. Each method returns the
  // object so that a layout reads as one chain.
  Expect& W(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  // The low word goes first, which makes the four bytes little-endian: 0x80C00040 becomes 40 00 C0
  // 80.
  Expect& D(std::uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
  Expect& B(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // Writes UTF-16 units and a closing zero word, so an empty text still takes two bytes.
  Expect& S(const std::u16string& text) {
    for (char16_t c : text) W(c);
    return W(0);
  }
};

// The process id keeps test programs that run at the same time out of each other's files. Calling
// it again is harmless, since create_directories accepts a folder that exists.
std::filesystem::path Folder() {
  const auto folder = std::filesystem::temp_directory_path() / ("pxresgen-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The path gives the source its name in error messages and the folder in which its pictures are
// looked up; the text itself comes from memory, so test.txt need not exist.
resgen::Output Compile(const std::string& text) {
  resgen::Output out;
  resgen::CompileText(text, Folder() / "test.txt", {}, out);
  return out;
}

TEST(Resgen, DialogIsADlgTemplateEx) {
  const auto out = Compile(
      "[dialog 7 IDD_TEST]\n"
      "caption = \"Hi\"\n"
      "style = WS_POPUP | WS_CAPTION\n"
      "font = 8, 400, 0, 1, \"Ab\"\n"
      "rect = 1 2 30 40\n"
      "control = Button, 1, \"OK\", BS_DEFPUSHBUTTON, 0, 3 4 20 10, 5\n"
      "control = PXCTL8A_1, 9 IDC_SPIN, \"1,9,1\", 0x19, WS_EX_CLIENTEDGE, 5 6 7 8\n"
      "control = Static, -1, #13101, SS_BITMAP | NOT WS_VISIBLE, 0, 0 0 4 4\n");
  ASSERT_EQ(out.resources.size(), 1u);
  EXPECT_EQ(out.resources[0].type, resgen::RT_DIALOG);
  EXPECT_EQ(out.resources[0].id, 7u);
  // Controls get WS_CHILD and WS_VISIBLE without naming them: BS_DEFPUSHBUTTON (1) becomes
  // 0x50000001. "NOT WS_VISIBLE" takes that bit out again, so the static with SS_BITMAP (0xE) ends
  // as 0x4000000E.
  Expect e;
  // header: version 1, signature, help id, extended style, style with
  // DS_SETFONT, 3 items, position, no menu, the standard class, the title
  e.W(1).W(0xFFFF).D(0).D(0).D(0x80C00040).W(3).W(1).W(2).W(30).W(40).W(0).W(0).S(u"Hi");
  // Point size, weight, italic, character set and face take 12 bytes after the 36 before them.
  e.W(8).W(400).B(0).B(1).S(u"Ab");  // 48 bytes, already aligned
  // button: the predefined class as atom 0x0080
  e.D(5).D(0).D(0x50000001).W(3).W(4).W(20).W(10).D(1).W(0xFFFF).W(0x0080).S(u"OK").W(0);
  // 84 bytes, aligned; the spin: its class by name
  e.D(0).D(0x200).D(0x50000019).W(5).W(6).W(7).W(8).D(9).S(u"PXCTL8A_1").S(u"1,9,1").W(0);
  // Each item must start on a multiple of 4. The spin took 24 fixed bytes, 20 for its class, 12
  // for its text and 2 for the empty extra data: 84 + 58 = 142, hence one word of padding.
  e.W(0);  // 142 bytes: aligned to 144
  // a static with an ordinal text and no WS_VISIBLE, id -1
  e.D(0).D(0).D(0x4000000E).W(0).W(0).W(4).W(4).D(0xFFFFFFFF).W(0xFFFF).W(0x0082).W(0xFFFF).W(13101).W(0);
  EXPECT_EQ(out.resources[0].bytes, e.bytes);
  // Only numbers that the source gives a name are listed, in source order; the button's plain 1 is
  // not.
  EXPECT_EQ(out.names, (std::vector<std::pair<std::string, long>>{{"IDD_TEST", 7}, {"IDC_SPIN", 9}}));
}

TEST(Resgen, MenuIsAMenuTemplateWithItsName) {
  const auto out = Compile(
      "[menu \"MYPOPUP\"]\n"
      "popup = \"&File\"\n"
      "item = 10, \"&Open\"\n"
      "separator\n"
      "item = 11, \"E&xit\", GRAYED\n"
      "end\n"
      "item = 12, \"&Help\"\n");
  ASSERT_EQ(out.resources.size(), 1u);
  EXPECT_EQ(out.resources[0].type, resgen::RT_MENU);
  EXPECT_EQ(out.resources[0].name, u"MYPOPUP");
  Expect e;
  // The template header: version 0 and no extra header bytes.
  e.W(0).W(0);
  // 0x10 is MF_POPUP. A popup entry has no id word, so its text follows the flags at once.
  e.W(0x10).S(u"&File");
  e.W(0).W(10).S(u"&Open");
  // A separator is an item with flags, id and text all empty.
  e.W(0).W(0).S(u"");
  // 0x80 marks the last entry of its level and 1 is MF_GRAYED, together 0x81. "&Help" carries 0x80
  // for the top level; "&File" does not, as an entry follows it.
  e.W(0x81).W(11).S(u"E&xit");
  e.W(0x80).W(12).S(u"&Help");
  EXPECT_EQ(out.resources[0].bytes, e.bytes);
}

// The packed DIB of a 3 by 2 picture in black and magenta.
std::vector<std::uint8_t> SmallDib() {
  Expect e;
  // A BITMAPINFOHEADER: 40 bytes, 3 by 2 pixels, 1 plane, 8 bits a pixel, uncompressed, 8 bytes of
  // pixels (two rows of 4) and 2 colours.
  e.D(40).D(3).D(2).W(1).W(8).D(0).D(8).D(0).D(0).D(2).D(0);
  // Black is colour 0 and magenta colour 1, although the drawn source names magenta first. The top
  // row "#.." is therefore 0 1 1 and the bottom row ".#." is 1 0 1.
  e.D(0x000000).D(0xFF00FF);
  e.B(1).B(0).B(1).B(0);  // the bottom row first, padded to 4 bytes
  e.B(0).B(1).B(1).B(0);
  return e.bytes;
}

TEST(Resgen, DrawnAndPngBitmapsArePackedDibs) {
  const auto drawn = Compile("[bitmap 3]\npalette = . FF00FF, # 000000\nrow = #..\nrow = .#.\n");
  ASSERT_EQ(drawn.resources.size(), 1u);
  EXPECT_EQ(drawn.resources[0].type, resgen::RT_BITMAP);
  EXPECT_EQ(drawn.resources[0].bytes, SmallDib());

  // The same picture as a PNG whose transparent pixels stand for magenta.
  const std::uint8_t rgba[] = {0, 0, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0, 0, 0, 0, 255, 255, 0, 255, 255};
  // The last pixel is opaque magenta, so it must share its palette entry with the transparent
  // ones, whose own colour 9,9,9 is dropped. The structure must start zeroed for libpng's
  // simplified interface.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows; the call returns 0 on failure.
  ASSERT_NE(png_image_write_to_file(&image, (Folder() / "small.png").c_str(), 0, rgba, 0, nullptr), 0);
  const auto file = Compile("[bitmap 4] small.png\n");
  ASSERT_EQ(file.resources.size(), 1u);
  EXPECT_EQ(file.resources[0].bytes, SmallDib());
}

TEST(Resgen, CursorIsAnImageAndItsDirectory) {
  // The picture holds all four pixel kinds: "." transparent, "#" black, "o" white and "x"
  // inverted. Black sets neither mask, so it shows up below as missing bits.
  const auto out = Compile("[cursor 13086]\nhotspot = 1 0\nrow = .#\nrow = ox\n");
  ASSERT_EQ(out.resources.size(), 2u);
  Expect image;
  // The hotspot, x then y, stands before the bitmap header in a cursor resource.
  image.W(1).W(0);
  // The height is 4 for a picture 2 high because it counts both masks; 16 bytes are their four
  // rows of 4.
  image.D(40).D(2).D(4).W(1).W(1).D(0).D(16).D(0).D(0).D(2).D(0).D(0x000000).D(0xFFFFFF);
  image.D(0xC0).D(0x00);  // colour mask, bottom row first: white and inverted set
  image.D(0x40).D(0x80);  // AND mask: inverted and transparent set
  EXPECT_EQ(out.resources[0].type, resgen::RT_CURSOR);
  EXPECT_EQ(out.resources[0].bytes, image.bytes);
  Expect directory;
  // 68 is the size of the image resource: 4 for the hotspot, 40 header, 8 palette and 16 for the
  // masks. The last word is the id by which the directory finds the image.
  directory.W(0).W(2).W(1).W(2).W(4).W(1).W(1).D(68).W(13086);
  EXPECT_EQ(out.resources[1].type, resgen::RT_GROUP_CURSOR);
  EXPECT_EQ(out.resources[1].id, 13086u);
  EXPECT_EQ(out.resources[1].bytes, directory.bytes);
}

TEST(Resgen, BadSourcesNameTheirLine) {
  std::ofstream(Folder() / "bad.png") << "not a picture";
  // A fault in a statement names that statement's line. What is known only when a section ends,
  // such as a missing rect or an open popup, names the section's first line.
  const struct {
    const char* source;
    const char* message;
  } CASES[] = {
      {"[dialog 1]\ncontrol = Button, 1, \"x\", 0, 0, 0 0 1 1\n", "test.txt:1: dialog 1 has no rect"},
      {"[dialog 1]\nrect = 0 0 10\n", "test.txt:2: a position is X Y CX CY"},
      {"[dialog 1]\nrect = 0 0 1 1\ncontrol = Button, 1, \"x\", BS_NOSUCH, 0, 0 0 1 1\n",
       "test.txt:3: unknown style: BS_NOSUCH"},
      {"[dialog 1]\nrect = 0 0 1 1\ncontrol = Button, 1, \"x\"\n", "test.txt:3: a control is CLASS, ID"},
      {"[dialog 1]\nrect = 0 0 1 1\n[dialog 1]\nrect = 0 0 1 1\n", "test.txt:3: resource 5 1 given twice"},
      {"[menu \"M\"]\npopup = \"a\"\n", "test.txt:1: a popup is not ended"},
      {"[bitmap \"P\"]\npalette = a 000000\nrow = a\n[bitmap \"P\"]\n", "test.txt:4: resource 2 \"P\" given twice"},
      {"[menu 2]\nend\n", "test.txt:2: end without a popup"},
      {"[bitmap 1]\npalette = a 000000\nrow = ab\n", "test.txt:3: a pixel not in the palette: b"},
      {"[bitmap 1]\npalette = a 000000, b FFFFFF\nrow = ab\nrow = abc\n", "test.txt:4: rows of different lengths"},
      {"[bitmap 1] missing.png\n", "test.txt:1: missing.png: no such picture"},
      {"[bitmap 1] bad.png\n", "not a readable PNG file"},
      {"[cursor 1]\nhotspot = 5 0\nrow = ..\n", "test.txt:1: the hotspot lies outside the cursor"},
      {"[string]\n5 A = x\n6 A = y\n", "test.txt:3: A is already 5"},
      {"[string]\n1 = \"abc\n", "test.txt:2: a quoted text ends in \""},
      {"[string]\n70000 = x\n", "test.txt:2: not a number from 0 to 65535: 70000"},
      {"row = x\n", "test.txt:1: a statement before the first section"},
      {"[dialgo 1]\n", "test.txt:1: unknown section [dialgo]"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.source);
    try {
      Compile(c.source);
      // Reached only when Compile returns without throwing. An exception other than SourceError is
      // not caught here and fails the test by itself.
      ADD_FAILURE() << "accepted";
    } catch (const resgen::SourceError& e) {
      // Looks for the message anywhere in the text, so a folder in front of "test.txt" does no
      // harm.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Resgen, TableAndHeaderSources) {
  const auto out = Compile("[string]\n5 IDS_FIVE = five\n[menu \"M\"]\nitem = 1, \"x\"\n");
  const std::string table = resgen::TableSource(out.resources);
  // Type 6 is a string, 5 its id and R0 its bytes. The size is 8 because "five" is stored as four
  // UTF-16 units without a NUL.
  EXPECT_NE(table.find("{6, nullptr, 5, nullptr, R0, 8}"), std::string::npos) << table;
  // A resource named by text gets its name as an array numbered like its bytes: 77 is "M", and N1
  // goes with R1.
  EXPECT_NE(table.find("constexpr char16_t N1[] = {77, 0};"), std::string::npos) << table;
  // 12 bytes: 4 for the menu header, 2 each for flags and id, and 4 for "x" with its NUL.
  EXPECT_NE(table.find("{4, nullptr, 0, N1, R1, 12}"), std::string::npos) << table;
  EXPECT_NE(resgen::HeaderSource(out.names).find("constexpr int IDS_FIVE = 5;\n"), std::string::npos);
}

}  // namespace
