// The Watermark section of the Advanced page and its editor, as a user
// drives them through pxdrv preferences: a new watermark is stored for the
// user and put in the settings that OK writes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

TEST(WatermarkSection, NewWatermarkIsStoredAndPrintedFromTheSettings) {
  const std::filesystem::path state = TemporaryStateEnvironment::Directory() / "watermark-section";
  std::filesystem::remove_all(state);
  std::filesystem::create_directories(state);
  const std::string where = " --state " + ShellQuote(state.string());
  // A printer that the driver's print processor prints for: the section is
  // offered only then.
  ASSERT_EQ(RunPxdrv("printer add Office --port LPT1: --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) +
                     where).exitCode, 0);
  const std::string in = (state / "in.dev").string();
  const std::string out = (state / "out.dev").string();
  ASSERT_EQ(RunPxdrv("settings convert --printer Office --mode 4 -o " + ShellQuote(in) + where).exitCode, 0);
  const std::filesystem::path script = state / "script.json";
  std::ofstream(script) << R"([{"tab": "Advanced"}, {"click": 193}, {"check": 286, "on": true}, {"click": 292},
    {"type": 507, "text": "Draft"}, {"type": 513, "text": "DRAFT COPY"}, {"type": 539, "text": "-45"},
    {"type": 520, "text": "60"}, {"click": 1}])";
  const PxdrvRun run = RunPxdrv("preferences --printer Office --dump --script " + ShellQuote(script.string()) +
                                " --settings " + ShellQuote(in) + " -o " + ShellQuote(out) + where);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json sheet = nlohmann::json::parse(run.out);
  std::map<int, nlohmann::json> windows;
  for (const nlohmann::json& window : sheet["windows"]) windows[window["id"].get<int>()] = window;
  EXPECT_EQ(windows[289]["items"], nlohmann::json::parse(R"(["Draft"])"));
  EXPECT_EQ(windows[309]["items"], nlohmann::json::parse(R"(["Draft", "None"])"));
  EXPECT_FALSE(windows[303]["enabled"]) << "custom pages only with the custom choice";

  std::ofstream(script) << R"([{"tab": "Advanced"}, {"click": 193}, {"check": 286, "on": true},
    {"select": 310, "index": 1}, {"ok": true}])";
  ASSERT_EQ(RunPxdrv("preferences --printer Office --script " + ShellQuote(script.string()) + " --settings " +
                     ShellQuote(in) + " -o " + ShellQuote(out) + where).exitCode, 0);
  // The next opening finds the watermark in the user's store; OK writes it
  // into the settings, on the first page only.
  const PxdrvRun shown = RunPxdrv("settings show " + ShellQuote(out));
  EXPECT_NE(shown.out.find("overlayText = \"DRAFT COPY\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("overlayFont.lfEscapement = 3150"), std::string::npos);
  EXPECT_NE(shown.out.find("overlayDarkness = 60"), std::string::npos);
  EXPECT_NE(shown.out.find("overlayFlags = 1"), std::string::npos);
  EXPECT_NE(shown.out.find("ticketFlags2 = 1"), std::string::npos);
}

}  // namespace
