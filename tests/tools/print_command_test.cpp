/*
 * Runs pxdrv print as a separate program on sample PDFs and checks its exit code, its messages and
 * the printer stream it writes. Some checks search the stream for PJL or escape sequences, while
 * others decode it back into pages and look at the raster or the drawn sheet. The last test covers
 * failures, which must give a short message and leave no output behind. All tests write to one
 * shared temporary directory, so each uses file names of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "stream/decoder.h"
#include "stream/sheet.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

std::filesystem::path Temp(const std::string& name) { return TemporaryStateEnvironment::Directory() / name; }

// A file that cannot be opened gives an empty string, so a missing output fails the checks on its
// contents instead of throwing.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PrintCommand, PrintsTheExampleWithTheDefaultModelAndReportsProgress) {
  const std::filesystem::path out = Temp("example.prn");
  const PxdrvRun run = RunPxdrv("print " + ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " +
                                ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The three lines are searched for as one piece, so they must come in order with nothing in
  // between.
  EXPECT_NE(run.err.find("page 1 of 3\npage 2 of 3\npage 3 of 3\n"), std::string::npos) << run.err;
  const std::string stream = Read(out);
  // rfind with position 0 can match only at the very start, so this asks whether the stream begins
  // with the sequence.
  EXPECT_EQ(stream.rfind("\x1b%-12345X", 0), 0u) << "a PJL job";
  EXPECT_NE(stream.find("@PJL JOB NAME=\"Printer driver example\""), std::string::npos);
  // The size reported must equal the size of the file read back, so a count taken before the last
  // bytes were written would fail.
  EXPECT_NE(run.err.find("3 pages, " + std::to_string(stream.size()) + " bytes"), std::string::npos) << run.err;
}

TEST(PrintCommand, SettingsAndPagesShapeTheJob) {
  const std::filesystem::path out = Temp("two.prn");
  // Pages 2-3 of the three-page example make two pages, and dmCopies=2 asks for two copies. The
  // copies must appear as a command in the stream and not as repeated pages, so the raster count
  // below stays at 2.
  const PxdrvRun run = RunPxdrv("print --quiet --set dmCopies=2 --pages 2-3 " +
                                ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string stream = Read(out);
  // A public member set on the command line is marked in dmFields, so the
  // driver takes it: two copies.
  EXPECT_TRUE(stream.find("COPIES=2") != std::string::npos || stream.find("QTY=2") != std::string::npos ||
              stream.find("\x1b&l2X") != std::string::npos);
  // The default model takes the family's row-record raster.
  const StreamJob decoded = DecodeStream(stream);
  EXPECT_EQ(decoded.Errors(), "");
  // Counts only pages with at least one printed row, so a blank page in the stream would not pass
  // for a page of raster.
  const auto printed = std::count_if(decoded.pages.begin(), decoded.pages.end(),
                                     [](const StreamPage& page) { return !LinesOf(page).PrintedRows().empty(); });
  EXPECT_EQ(printed, 2) << "two pages of raster";
}

// The PDF's JPEG is cut short: libjpeg and MuPDF warn while it is decoded.
TEST(PrintCommand, ReaderWarningsShowUnlessQuiet) {
  const std::string input = ShellQuote(SourcePath("fuzz/corpus/pdf_import/jpeg_cut_short.pdf").string());
  const std::string output = " -o " + ShellQuote(Temp("warned.prn").string());
  // Damaged image data is a warning and not a failure: both runs exit with 0, and --quiet only
  // silences the message.
  const PxdrvRun quiet = RunPxdrv("print --quiet " + input + output);
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const PxdrvRun told = RunPxdrv("print " + input + output);
  EXPECT_EQ(told.exitCode, 0) << told.err;
  // The warning must be the first thing on standard error, ahead of the progress lines that this
  // run prints too.
  EXPECT_EQ(told.err.rfind("pxdrv: warning: ", 0), 0u) << told.err;
  EXPECT_NE(told.err.find("jpeg_cut_short.pdf: jpeg: Corrupt JPEG data"), std::string::npos) << told.err;
}

TEST(PrintCommand, PrintsStrokesOfSubPixelDashesAndOfAPenWiderThanThePage) {
  const std::filesystem::path out = Temp("hostile_strokes.prn");
  const PxdrvRun run = RunPxdrv("print --quiet --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) + " " +
                                ShellQuote(SourcePath("tests/fixtures/hostile_strokes.pdf").string()) + " -o " +
                                ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The sheet as the printer draws it, raster and vectors alike.
  std::size_t black = 0;
  StreamOptions options;
  // Called while the stream is decoded, so it has to be set before DecodeStream. It adds up the
  // black dots of each sheet in a variable of this test, which must outlive the decoding.
  options.onSheet = [&](const StreamPage&, const Sheet& sheet) { black += sheet.CountBlack(); };
  const StreamJob decoded = DecodeStream(Read(out), options);
  EXPECT_EQ(decoded.Errors(), "");
  ASSERT_EQ(decoded.pages.size(), 1u);
  EXPECT_GT(black, 0u) << "the wide pen's band across the page";
}

TEST(PrintCommand, BadInputLeavesNoOutputAndOneLine) {
  const std::filesystem::path out = Temp("never.prn");
  const std::filesystem::path junk = Temp("junk.pdf");
  // Has the header of a PDF but no objects, so it passes a look at the first bytes and fails only
  // when it is read.
  std::ofstream(junk) << "%PDF-1.4\nnothing else";
  struct Case {
    std::string arguments;
    int exitCode;
    const char* message;
  };
  const std::string example = ShellQuote(SourcePath("examples/example.pdf").string());
  // Input that cannot be read or printed exits with 1, as do a page range that selects nothing and
  // a missing model file. An unknown field or printer name exits with 2.
  const Case cases[] = {
      {ShellQuote(junk.string()), 1, "junk.pdf"},
      {ShellQuote(Temp("missing.pdf").string()), 1, "no such file"},
      {"--pages 9 " + example, 1, "selected pages"},
      {"--pages 0 " + example, 1, "page range"},
      {"--set noSuchField=1 " + example, 2, "noSuchField"},
      {"--model " + ShellQuote(Temp("none.PPD").string()) + " " + example, 1, "no such file"},
      {"--printer nobody " + example, 2, "printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PxdrvRun run = RunPxdrv("print --quiet " + c.arguments + " -o " + ShellQuote(out.string()));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // One newline means one line, so a failure may not add a second message or a usage text.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // All cases share this path and it is checked after each, so the trace names the case that
    // left a file.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // An output folder that does not exist.
  const PxdrvRun run = RunPxdrv("print --quiet " + example + " -o " + ShellQuote(Temp("no/such/out.prn").string()));
  EXPECT_EQ(run.exitCode, 1) << run.err;
}

}  // namespace
