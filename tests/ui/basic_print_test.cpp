// What the Basic page chooses reaches the printer: a record saved by
// pxdrv preferences and printed with pxdrv print gives the paper,
// orientation, copies, collation, media and source in the job header and
// the page setup commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BasicPagePrint, ChoicesReachTheJobHeaderAndPageSetup) {
  const std::filesystem::path state = TemporaryStateEnvironment::Directory() / "basic-page-print";
  std::filesystem::remove_all(state);
  std::filesystem::create_directories(state);
  const std::string where = " --state " + ShellQuote(state.string());
  const auto file = [&](const char* name) { return ShellQuote((state / name).string()); };
  // A network printer, so that the driver's print processor prints its jobs.
  ASSERT_EQ(RunPxdrv("printer add Net --port IP_10.0.0.7 --model " +
                     ShellQuote(SourcePath("models/BITTERN.PPD").string()) + where)
                .exitCode,
            0);
  ASSERT_EQ(RunPxdrv("settings convert --printer Net --mode 4 -o " + file("in.dev") + where).exitCode, 0);
  struct Case {
    const char* script;
    std::vector<std::string> expected;  // in the stream
  };
  const Case cases[] = {
      {R"([{"select": 170, "text": "A5"}, {"check": 177, "on": true}, {"type": 179, "text": "3"},
           {"select": 183, "text": "Transparency"}, {"select": 187, "text": "Tray 1"}, {"ok": true}])",
       {"@PJL SET MEDIATYPE=TRANSPARENCY\n", "\x1B&l1O", "\x1B&l1H", "\x1B&l25a", "\x1B&l3X"}},
      // Collated copies are made by the print processor: the printer prints each page once.
      {R"([{"select": 170, "text": "A4"}, {"type": 179, "text": "4"}, {"check": 181, "on": true},
           {"select": 183, "text": "Heavy Paper"}, {"select": 187, "text": "Auto Select"}, {"ok": true}])",
       {"@PJL SET MEDIATYPE=THICK\n", "\x1B&l0O", "\x1B&l7H", "\x1B&l26a", "\x1B&l1X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ofstream(state / "steps.json") << c.script;
    const PxdrvRun edited = RunPxdrv("preferences --printer Net --settings " + file("in.dev") + " -o " +
                                     file("out.dev") + " --script " + file("steps.json") + where);
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    const PxdrvRun printed = RunPxdrv("print --printer Net --settings " + file("out.dev") + " " +
                                      ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " +
                                      file("out.prn") + where);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const std::string stream = ReadBytes(state / "out.prn");
    for (const std::string& command : c.expected) {
      EXPECT_NE(stream.find(command), std::string::npos) << command.substr(command[0] == '\x1B' ? 1 : 0);
    }
  }
}

// --dump --pictures saves each owner-drawn control of the page as it is painted.
TEST(BasicPagePrint, DumpSavesThePicturesOfThePage) {
  const std::filesystem::path state = TemporaryStateEnvironment::Directory() / "basic-page-pictures";
  std::filesystem::remove_all(state);
  std::filesystem::create_directories(state);
  const std::string where = " --state " + ShellQuote(state.string());
  ASSERT_EQ(RunPxdrv("printer add Office --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) + where)
                .exitCode,
            0);
  const auto pictures = [&](const char* script, const char* folder) {
    std::ofstream(state / "steps.json") << script;
    const PxdrvRun run = RunPxdrv("preferences --printer Office --dump --pictures " + ShellQuote((state / folder).string()) +
                                  " --script " + ShellQuote((state / "steps.json").string()) + where);
    EXPECT_EQ(run.exitCode, 0) << run.err;
  };
  pictures("[]", "portrait");
  pictures(R"([{"check": 177, "on": true}])", "landscape");
  for (const char* id : {"166", "167", "168", "174"}) {
    const std::string portrait = ReadBytes(state / "portrait" / (std::string(id) + ".png"));
    EXPECT_EQ(portrait.substr(0, 8), "\x89PNG\r\n\x1A\n") << id;
    // Only the page layout picture follows the orientation.
    EXPECT_EQ(portrait == ReadBytes(state / "landscape" / (std::string(id) + ".png")), std::string(id) != "166") << id;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state / "portrait"), std::filesystem::directory_iterator()), 4);
  const PxdrvRun refused = RunPxdrv("preferences --printer Office --pictures " + ShellQuote((state / "x").string()) + where);
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_EQ(refused.err, "pxdrv: --pictures needs --dump\n");
}

}  // namespace
