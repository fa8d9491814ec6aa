// pxdrv model show, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Runs model show and checks the JSON it prints for a whole model: header, features with their
// options, fonts, order dependencies and constraints. The shipped model gives known values to
// compare, and small written files cover bytes outside ASCII and failures. The tests parse the
// output before comparing, except where the way a character is escaped is itself the point.
TEST(ModelShowCommand, ShowsTheDefaultModel) {
  PxdrvRun run = RunPxdrv("model show " + ShellQuote(SourcePath("models/BITTERN.PPD").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json model = nlohmann::json::parse(run.out);
  const nlohmann::json& header = model["header"];
  EXPECT_EQ(header["nickName"], "Corvane Bittern");
  EXPECT_EQ(header["fileVersion"], 3.0);
  // Two rates packed in one number, 21 in the high 16 bits and 20 in the low ones: 21 * 65536 + 20
  // = 1376276.
  EXPECT_EQ(header["printRates"], (21 << 16) | 20);
  EXPECT_EQ(header["modelChecksum"].get<std::string>().substr(0, 2), "0x");
  EXPECT_EQ(header["hwMargins"]["left"], 18.0);
  EXPECT_EQ(header["customParams"][0]["name"], "Width");
  // 50726 / 256 = 198.1484375. A fraction of 256 is exact in binary, so comparing for equality is
  // sound.
  EXPECT_EQ(header["customParams"][0]["minimum"], 198.1484375);  // 24.8 fixed point, exactly
  EXPECT_EQ(header["jclBegin"], "\x1B%-12345X@PJL JOB\n");

  const nlohmann::json* pageSize = nullptr;
  const nlohmann::json* memory = nullptr;
  // Looks features up by name because their place in the list is not their index: PageSize has
  // index 0, yet the compile test finds Resolution first in this model. The pointers stay valid as
  // long as `model` is not changed.
  for (const auto& feature : model["features"]) {
    if (feature["name"] == "PageSize") pageSize = &feature;
    if (feature["name"] == "VMOption") memory = &feature;
  }
  ASSERT_NE(pageSize, nullptr);
  EXPECT_EQ((*pageSize)["index"], 0);
  EXPECT_EQ((*pageSize)["default"]["option"], "Letter");
  const nlohmann::json& letter = (*pageSize)["options"][0];
  EXPECT_EQ(letter["name"], "Letter");
  EXPECT_EQ(letter["paperWidth"], 612.0);
  EXPECT_EQ(letter["imageableArea"]["upperRightY"], 774.0);
  // The page size and the page region must select the paper with the same command.
  EXPECT_EQ(letter["pageRegionInvocation"], letter["invocation"]);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ((*memory)["installable"], 1);
  // 24576 KB in bytes, 25165824.
  EXPECT_EQ((*memory)["options"][0]["memoryValue"], 24576 * 1024);

  EXPECT_EQ(model["fonts"].size(), 80u);
  EXPECT_EQ(model["fonts"][72]["name"], "Brougham10");
  EXPECT_EQ(model["orderDependencies"][0]["feature"], "Resolution");
  EXPECT_EQ(model["orderDependencies"][0]["section"], 16);
  EXPECT_EQ(model["constraints"][0]["firstFeature"], "LowerTray");
  EXPECT_EQ(model["constraints"][0]["secondOption"], "Tray2");
}

TEST(ModelShowCommand, BytesOutsideAsciiGiveValidJson) {
  // Holds two kinds of special bytes: E9 as it stands, and 01 and FF written in hex between angle
  // brackets, which the value shows decoded.
  std::string file = WriteStateFile("bytes.ppd", "*NickName: \"Caf\xE9 <01FF>\"\n").string();
  PxdrvRun run = RunPxdrv("model show " + ShellQuote(file));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The escapes have small hex digits here, unlike the capitals that model statements prints, so
  // only the raw output can tell them apart.
  EXPECT_NE(run.out.find("\"Caf\\u00e9 \\u0001\\u00ff\""), std::string::npos) << run.out;
  nlohmann::json model = nlohmann::json::parse(run.out);
  EXPECT_EQ(model["header"]["nickName"], "Caf\u00e9 \u0001\u00ff");
  // A model with nothing but a *NickName is still shown, with its lists empty.
  EXPECT_EQ(model["features"].size(), 0u);
  EXPECT_EQ(model["constraints"].size(), 0u);
}

TEST(ModelShowCommand, FailuresGiveOneLineAndAnExitCode) {
  struct Case {
    std::string arguments;
    int exitCode;
  };
  // Only the file whose keyword has 41 characters gives 1, since it can be read but not parsed. A
  // missing file, an empty one and a command without FILE give 2.
  const Case cases[] = {
      {"model show " + ShellQuote(TemporaryStateEnvironment::Directory().string() + "/missing.ppd"), 2},
      {"model show " + ShellQuote(WriteStateFile("empty.ppd", "").string()), 2},
      {"model show " + ShellQuote(WriteStateFile("long.ppd", "*" + std::string(41, 'K') + ": x\n").string()), 1},
      {"model show", 2},
  };
  for (const Case& c : cases) {
    PxdrvRun run = RunPxdrv(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
