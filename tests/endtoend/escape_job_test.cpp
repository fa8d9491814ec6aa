// End to end through pxdrv: printer data a page passes through land where a
// PCL printer puts them, and a letterhead one job stores as a macro shows
// under the pages of a later job that runs it; read by the stream reader and,
// when it is on PATH, by a PCL interpreter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

constexpr int DPI = 600;
// The PCL logical page starts 1/4 inch from the sheet's left edge; the
// driver's top margin is one line at 4 lines per inch.
constexpr std::int64_t LOGICAL_LEFT = DPI / 4;
constexpr std::int64_t TOP_MARGIN = DPI / 4;

fs::path Temporary(const std::string& name) { return TemporaryStateEnvironment::Directory() / name; }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Prints a page script with the default model and `settings`; the stream.
std::string PrintScript(const std::string& name, const std::string& script, const std::string& settings = "") {
  const fs::path input = Temporary(name + ".json");
  const fs::path out = Temporary(name + ".prn");
  std::ofstream(input, std::ios::binary) << script;
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) +
                                settings + " " + ShellQuote(input.string()) + " -o " + ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReadFile(out);
}

struct Box {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;  // black dots, right and bottom exclusive
  bool operator==(const Box&) const = default;
};

// The black dots of a sheet as a grey page (0 black), and their bounds.
struct Pixels {
  std::int64_t width = 0, height = 0;
  std::vector<bool> black;

  Box Bounds() const {
    Box box{width, height, 0, 0};
    for (std::int64_t y = 0; y < height; ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        if (!black[static_cast<std::size_t>(y * width + x)]) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box;
  }
};

Pixels FromSheet(const Sheet& sheet) {
  Pixels p{sheet.width, sheet.height, std::vector<bool>(static_cast<std::size_t>(sheet.width * sheet.height))};
  for (std::int64_t y = 0; y < sheet.height; ++y) {
    for (std::int64_t x = 0; x < sheet.width; ++x) p.black[static_cast<std::size_t>(y * sheet.width + x)] = sheet.Black(x, y);
  }
  return p;
}

// The sheets the stream reader draws, holding the printer's macros from one
// stream to the next.
std::vector<Pixels> Draw(const std::string& stream, MacroStore* held = nullptr) {
  std::vector<Pixels> pages;
  StreamOptions options;
  if (held != nullptr) options.macros = *held;
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) { pages.push_back(FromSheet(sheet)); };
  StreamJob job = DecodeStream(stream, options);
  if (held != nullptr) *held = std::move(job.macros);
  return pages;
}

bool HaveInterpreter() { return std::system("command -v gpcl6 >/dev/null 2>&1") == 0; }

// The pages a PCL interpreter prints from `file`, at 600 dpi.
std::vector<Pixels> Interpret(const fs::path& file) {
  const fs::path pgm = file.string() + "-%d.pgm";
  const std::string command = "gpcl6 -q -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r600 -sOutputFile=" +
                              ShellQuote(pgm.string()) + " " + ShellQuote(file.string());
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<Pixels> pages;
  for (int n = 1;; ++n) {
    std::ifstream in(file.string() + "-" + std::to_string(n) + ".pgm", std::ios::binary);
    if (!in) break;
    std::string magic;
    Pixels p;
    int top = 0;
    in >> magic >> p.width >> p.height >> top;
    in.get();
    std::vector<char> grey(static_cast<std::size_t>(p.width * p.height));
    in.read(grey.data(), static_cast<std::streamsize>(grey.size()));
    for (char g : grey) p.black.push_back(static_cast<unsigned char>(g) < 128);
    pages.push_back(std::move(p));
  }
  return pages;
}

const Box RULE{LOGICAL_LEFT + 1200, TOP_MARGIN + 1800, LOGICAL_LEFT + 1800, TOP_MARGIN + 1920};

std::string PrintRule() {
  return PrintScript(
      "rule", R"({"units": "px", "pages": [{"items": [{"passthrough": "\u001b*p1200x1800Y\u001b*c600a120b0P"}]}]})");
}

TEST(EscapeJobs, APassedThroughRuleLandsWhereThePrinterPutsTheCursor) {
  const std::vector<Pixels> pages = Draw(PrintRule());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Bounds(), RULE);
}

TEST(EscapeJobs, APclInterpreterPutsThePassedThroughRuleThereToo) {
  if (!HaveInterpreter()) GTEST_SKIP() << "gpcl6 is not on PATH: no PCL interpreter to compare with";
  PrintRule();
  const std::vector<Pixels> printed = Interpret(Temporary("rule.prn"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].Bounds(), RULE);
}

class LetterheadJobs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The first job stores its page as macro 7 for good; the second runs it
    // at the start of each of its pages.
    head_ = PrintScript("letterhead", R"({"units": "px", "pages": [{"items": [
        {"rect": [100, 100, 2000, 150]}, {"rect": [100, 300, 300, 40]}]}]})",
                        " --set macroFlags=2 --set macroId=7");
    body_ = PrintScript("letter", R"({"units": "px", "pages": [{"items": [{"rect": [100, 1000, 500, 500]}]},
                                                            {"items": [{"rect": [1000, 3000, 300, 300]}]}]})",
                        " --set macroFlags=0x24 --set macroId=7");
  }

  static std::string head_;
  static std::string body_;
};
std::string LetterheadJobs::head_;
std::string LetterheadJobs::body_;

TEST_F(LetterheadJobs, TheStoredLetterheadShowsUnderEachLaterPage) {
  MacroStore held;
  const std::vector<Pixels> saved = Draw(head_, &held);
  ASSERT_EQ(held.count(7), 1u);
  EXPECT_TRUE(held.at(7).permanent);
  // The saved page itself prints only its banner, in a printer font: none of
  // the letterhead's rules.
  ASSERT_EQ(saved.size(), 1u);
  const Box banner = saved[0].Bounds();
  EXPECT_GT(banner.right, banner.left) << "the banner is drawn";
  EXPECT_LE(banner.bottom, TOP_MARGIN + 100) << "above where the letterhead's first rule starts";
  // The macro's bytes in place of the later job's first call, in the page
  // setup that job is in there: the letterhead as the printer draws it.
  const std::string call = "\x1B&f7y3X";
  const std::size_t at = body_.find(call);
  ASSERT_NE(at, std::string::npos);
  const std::vector<Pixels> letterhead =
      Draw(body_.substr(0, at) + std::string(held.at(7).bytes.begin(), held.at(7).bytes.end()) + "\x0c");
  const std::vector<Pixels> alone = Draw(body_);
  const std::vector<Pixels> pages = Draw(body_, &held);
  ASSERT_EQ(letterhead.size(), 1u);
  ASSERT_EQ(alone.size(), 2u);
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(pages[n].black.size(), letterhead[0].black.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pages[n].black.size(); ++i) {
      differing += pages[n].black[i] != (letterhead[0].black[i] || alone[n].black[i]);
    }
    EXPECT_EQ(differing, 0u);
  }
  EXPECT_NE(letterhead[0].Bounds(), Box{}) << "the letterhead draws";
}

TEST_F(LetterheadJobs, RenderReadsTheJobsInTurnAsOnePrinter) {
  std::ofstream(Temporary("letterhead.prn"), std::ios::binary) << head_;
  std::ofstream(Temporary("letter.prn"), std::ios::binary) << body_;
  const std::string prefix = Temporary("letters").string();
  const PxdrvRun both = RunPxdrv("render " + ShellQuote(Temporary("letterhead.prn").string()) + " " +
                                 ShellQuote(Temporary("letter.prn").string()) + " -o " + ShellQuote(prefix));
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_EQ(both.out, prefix + "-1.png\n" + prefix + "-2.png\n" + prefix + "-3.png\n");
  // Alone, the later job calls a macro the printer does not hold.
  const PxdrvRun alone =
      RunPxdrv("render " + ShellQuote(Temporary("letter.prn").string()) + " -o " + ShellQuote(prefix + "-alone"));
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_NE(alone.err.find("macro 7 is called but the printer holds no such macro"), std::string::npos) << alone.err;
}

TEST_F(LetterheadJobs, APclInterpreterDrawsTheLaterPagesAlike) {
  if (!HaveInterpreter()) GTEST_SKIP() << "gpcl6 is not on PATH: no PCL interpreter to compare with";
  // The interpreter reads both jobs as one printer does.
  std::ofstream(Temporary("letters.prn"), std::ios::binary) << head_ << body_;
  const std::vector<Pixels> printed = Interpret(Temporary("letters.prn"));
  MacroStore held;
  Draw(head_, &held);
  const std::vector<Pixels> drawn = Draw(body_, &held);
  ASSERT_EQ(printed.size(), 3u);
  for (std::size_t n = 0; n < drawn.size(); ++n) EXPECT_EQ(printed[n + 1].Bounds(), drawn[n].Bounds()) << n + 2;
}

}  // namespace
