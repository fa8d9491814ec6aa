// pxdrv capabilities, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Runs the capabilities command as a separate process and checks the JSON it prints, or its
// refusal. The first test asks about a shipped model alone; the second writes a small model, makes
// a settings record from it, edits that record and passes both to the query. The last test feeds
// bad arguments and damaged records and checks exit code, message and empty output.
const std::string MODEL_FILE = ShellQuote(SourcePath("models/BITTERN.PPD").string());

// The ordered JSON type keeps the keys as printed; the plain type sorts them, and the checks of
// the first and last key would lose their meaning.
nlohmann::ordered_json Capabilities(const std::string& arguments) {
  return RunPxdrvJson<nlohmann::ordered_json>("capabilities " + arguments);
}

TEST(CapabilitiesCommandTest, EveryIndexUnderItsName) {
  const nlohmann::ordered_json answers = Capabilities("--model " + MODEL_FILE);
  ASSERT_EQ(answers.size(), 35u);
  EXPECT_EQ(answers.begin().key(), "DC_FIELDS");
  EXPECT_EQ((--answers.end()).key(), "DC_MEDIATYPES");
  EXPECT_EQ(answers["DC_PAPERS"].size(), 12u);
  // Papers are Windows paper numbers, so the fourth entry, 9, is A4.
  EXPECT_EQ(answers["DC_PAPERS"][3], 9);
  // Sizes are in tenths of a millimetre: Letter is 8.5 by 11 inches, 215.9 by 279.4 mm.
  EXPECT_EQ(answers["DC_PAPERSIZE"][0], nlohmann::json::parse("[2159, 2794]"));
  EXPECT_EQ(answers["DC_BINNAMES"], nlohmann::json::parse(R"(["Auto Select", "Tray 1", "MP Tray"])"));
  EXPECT_EQ(answers["DC_ENUMRESOLUTIONS"], nlohmann::json::parse("[[600, 600], [300, 300]]"));
  // Having no dependent files is an answer, an empty list, unlike the -1 below for a capability
  // that is not supported.
  EXPECT_EQ(answers["DC_FILEDEPENDENCIES"], nlohmann::json::array());
  EXPECT_EQ(answers["DC_DRIVER"], 345);
  EXPECT_EQ(answers["DC_NUP"], -1);
}

// The input settings record is merged into the query's record: a
// user-defined paper reports the record's own size.
TEST(CapabilitiesCommandTest, SettingsOfTheApplication) {
  // The model has just two papers, Letter as 1 and the user-defined one as 256, and gives a
  // dimension for Letter only, so the size of 256 must come from elsewhere.
  const std::string model = ShellQuote(
      WriteStateFile("paper-feature.ppd",
                     "*PPD-Adobe: \"4.3\"\n*NickName: \"PXGX1210 Test\"\n*PrinterCaps: \"32768\"\n"
                     "*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n*PaperDimension Letter: \"612 792\"\n"
                     "*OpenUI *Paper: PickOne\n*DefaultPaper: Letter\n*Paper Letter: \"1\"\n*Paper User: \"256\"\n"
                     "*CloseUI: *Paper\n*DefaultResolution: 600dpi\n*Resolution 600dpi: \"\"\n")
          .string());
  const std::filesystem::path defaults = TemporaryStateEnvironment::Directory() / "capabilities.dev";
  PxdrvRun run = RunPxdrv("settings defaults --model " + model + " -o " + ShellQuote(defaults.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::filesystem::path custom = TemporaryStateEnvironment::Directory() / "capabilities-custom.dev";
  run = RunPxdrv("settings set " + ShellQuote(defaults.string()) + " customWidth=1000 customLength=2000 -o " +
                 ShellQuote(custom.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::ordered_json answers =
      Capabilities("--model " + model + " --settings " + ShellQuote(custom.string()));
  EXPECT_EQ(answers["DC_PAPERS"], nlohmann::json::parse("[1, 256]"));
  // The sizes run parallel to the paper numbers: Letter at index 0 keeps the model's size, and 256
  // at index 1 takes the 1000 by 2000 set in the record.
  EXPECT_EQ(answers["DC_PAPERSIZE"], nlohmann::json::parse("[[2159, 2794], [1000, 2000]]"));
}

TEST(CapabilitiesCommandTest, BadRequestsAreRefusedInOneLine) {
  const std::filesystem::path shortFile = WriteStateFile("short.dev", std::string(40, '\0'));
  // The two fields are little-endian words: bytes 0x44 and 0x0A make 0x0A44, or 2628. The record
  // thus claims 220 + 2628 = 2848 bytes, while the file ends after 220.
  std::string tooSmall(220, '\0');
  tooSmall[68] = static_cast<char>(220);  // dmSize 220 ...
  tooSmall[70] = 0x44;                    // ... and dmDriverExtra 2628 that the file lacks
  tooSmall[71] = 0x0A;
  const std::filesystem::path truncated = WriteStateFile("truncated.dev", tooSmall);
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 2 stands for a wrong choice of printer or model, 1 for a file that cannot be used.
  for (const Case& c : {Case{"", 2, "give either --printer NAME or --model FILE"},
                        Case{"--printer A --model " + MODEL_FILE, 2, "give either --printer NAME or --model FILE"},
                        Case{"--printer Nobody", 2, "no such printer"},
                        Case{"--model /nonexistent.ppd", 1, "no such file"},
                        Case{"--model " + MODEL_FILE + " --settings " + ShellQuote(shortFile.string()), 1,
                             "too short"},
                        Case{"--model " + MODEL_FILE + " --settings " + ShellQuote(truncated.string()), 1,
                             "shorter than its dmSize"}}) {
    PxdrvRun run = RunPxdrv("capabilities " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    // Exactly one line break means the message stands alone, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
