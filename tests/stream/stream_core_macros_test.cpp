// PCL macros as the reader keeps them: defined without drawing, run where
// the stream calls them, kept across jobs only when permanent, and bounded
// however the stream calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream/decoder.h"
#include "support/stream_text.h"

namespace {

const std::string UEL = "\x1b%-12345X";
// A 30 × 20 dot rectangle at the cursor (300 dpi units), and one 40 dots
// further right each time.
const std::string BOX = Esc("*c30a20b0P");
// The step of 40 dots is wider than the 30-dot box, so boxes drawn in a row do not overlap and
// each adds its full 600 black dots.
const std::string NEXT_BOX = Esc("*p+40X") + BOX;

struct Read {
  StreamJob job;
  std::vector<std::size_t> blackByPage;
};

// The options come by value because the onSheet hook is replaced here, so one set by a caller is
// lost. The hook writes through a reference to the local result and must not run after this
// function returns.
Read ReadStream(const std::string& stream, StreamOptions options = {}) {
  Read read;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) { read.blackByPage.push_back(sheet.CountBlack()); };
  read.job = DecodeStream(stream, options);
  return read;
}

// The end is a parameter so that a test can leave the definition open with an empty string, or add
// a command for the macro just closed, as "&f1x10X" does to make it permanent.
std::string Define(int id, const std::string& body, const std::string& end = Esc("&f1X")) {
  return Esc("&f" + std::to_string(id) + "y0X") + body + end;
}
std::string Call(int id) { return Esc("&f" + std::to_string(id) + "y3X"); }

TEST(StreamMacros, ADefinitionDrawsNothingAndEachCallDrawsItWhereTheStreamStands) {
  // The third page runs the macro with its box at 100,100, then draws a second box at 400,400,
  // clear of the first: 2 × 600 = 1200 dots.
  const std::string stream = Define(3, Esc("*p100x100Y") + BOX) + "\x0c" + Call(3) + "\x0c" +
                             Esc("&f3y2X") + Esc("*p400x400Y") + BOX + "\x0c";
  const Read read = ReadStream(stream);
  EXPECT_EQ(read.job.Errors(), "");
  EXPECT_EQ(read.blackByPage, (std::vector<std::size_t>{0, 600, 1200})) << "a form feed alone is a page";
  bool listed = false;
  for (const ListingEntry& entry : read.job.listing) listed |= entry.kind == "MACRO" && entry.name == "macro 3";
  EXPECT_TRUE(listed);
}

TEST(StreamMacros, OnlyPermanentMacrosOutlastAResetAndTheJob) {
  // Both macros are defined before the reset, which drops macro 2, so the later call to it draws
  // nothing and the page keeps the single box of macro 1.
  const std::string stream = Define(1, BOX, Esc("&f1x10X")) + Define(2, BOX) + Esc("E") + Call(1) + Call(2) + "\x0c";
  const Read read = ReadStream(stream);
  EXPECT_EQ(read.blackByPage, (std::vector<std::size_t>{600}));
  EXPECT_NE(read.job.Errors().find("macro 2 is called but the printer holds no such macro"), std::string::npos)
      << read.job.Errors();
  ASSERT_EQ(read.job.macros.size(), 1u);
  EXPECT_TRUE(read.job.macros.at(1).permanent);
  EXPECT_EQ(read.job.pagesRead, 1u);

  // A later job on the same printer: the macro is there, the pages number on.
  StreamOptions later;
  // Macros reach the next job only by being handed over like this; a fresh set of options starts
  // without them.
  later.macros = read.job.macros;
  later.firstPage = 2;
  // The form feed closes the page with the first call's box. The deletion then precedes the second
  // call, which draws nothing and adds no second sheet to the counts.
  const Read next = ReadStream(UEL + Call(1) + "\x0c" + Esc("&f1y8X") + Call(1), later);
  EXPECT_EQ(next.blackByPage, (std::vector<std::size_t>{600}));
  EXPECT_NE(next.job.Errors().find("macro 1 is called but"), std::string::npos) << "deleted before the second call";
  EXPECT_EQ(next.job.listing.front().page, 2u);
  EXPECT_TRUE(next.job.macros.empty());
}

TEST(StreamMacros, StreamsThatCallMacrosWithoutEndAreCut) {
  struct Case {
    const char* what;
    std::string stream;
    // Budget for macro bytes run, not stored: with NEXT_BOX at 18 bytes, a limit of 36 lets two of
    // the four calls run.
    std::size_t maxMacroBytes;
    std::string diagnostic;
    std::size_t black;
  };
  const std::string calls = Call(4) + Call(4) + Call(4) + Call(4);
  for (const Case& c : {
           // The budget is large here so that nesting depth is what stops the recursion: two
           // levels draw, the third is refused, giving 1200 dots.
           Case{"a macro that calls itself", Define(4, NEXT_BOX + Call(4)) + Call(4) + "\x0c", 1 << 20,
                "macro 4 is called 3 macros deep", 1200},
           Case{"more calls than the budget", Define(4, NEXT_BOX) + calls + "\x0c", 2 * NEXT_BOX.size(),
                "macro 4 is not run", 1200},
           Case{"a definition cut by the universal exit", Define(4, BOX, "") + UEL + Call(4) + "\x0c", 1 << 20,
                "macro 4 is cut by the universal exit", 0},
           Case{"a definition open at the end", Define(4, BOX, ""), 1 << 20, "still being defined", 0},
       }) {
    StreamOptions options;
    options.maxMacroBytes = c.maxMacroBytes;
    const Read read = ReadStream(c.stream, options);
    EXPECT_NE(read.job.Errors().find(c.diagnostic), std::string::npos) << c.what << ": " << read.job.Errors();
    // Summed over the sheets, so a case need not fix how many pages its stream yields.
    std::size_t black = 0;
    for (std::size_t n : read.blackByPage) black += n;
    EXPECT_EQ(black, c.black) << c.what;
  }
}

TEST(StreamMacros, HeldMacrosAreBoundedInSize) {
  StreamOptions options;
  // The limit equals the body of macro 5, which shows that a macro of exactly that size is still
  // held, while the longer macro 6 is refused and its call draws nothing.
  options.maxStoredMacroBytes = BOX.size();
  const Read read = ReadStream(Define(5, BOX) + Define(6, NEXT_BOX) + Call(5) + Call(6) + "\x0c", options);
  EXPECT_NE(read.job.Errors().find("macro 6 of"), std::string::npos) << read.job.Errors();
  EXPECT_EQ(read.blackByPage, (std::vector<std::size_t>{600}));
}

}  // namespace
