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

// A state with printer Office, which the driver's print processor prints
// for (the section is offered only then), and its settings in `in`.
std::string OfficeState(const std::string& name, std::string& in, std::string& out, std::filesystem::path& state) {
  state = TemporaryStateEnvironment::Directory() / name;
  std::filesystem::remove_all(state);
  std::filesystem::create_directories(state);
  const std::string where = " --state " + ShellQuote(state.string());
  EXPECT_EQ(RunPxdrv("printer add Office --port LPT1: --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) +
                     where).exitCode, 0);
  in = (state / "in.dev").string();
  out = (state / "out.dev").string();
  EXPECT_EQ(RunPxdrv("settings convert --printer Office --mode 4 -o " + ShellQuote(in) + where).exitCode, 0);
  return where;
}

std::map<int, nlohmann::json> Windows(const std::string& dump) {
  const nlohmann::json sheet = nlohmann::json::parse(dump);
  std::map<int, nlohmann::json> windows;
  for (const nlohmann::json& window : sheet["windows"]) windows[window["id"].get<int>()] = window;
  return windows;
}

TEST(WatermarkSection, NewWatermarkIsStoredAndPrintedFromTheSettings) {
  std::string in, out;
  std::filesystem::path state;
  const std::string where = OfficeState("watermark-section", in, out, state);
  const std::filesystem::path script = state / "script.json";
  std::ofstream(script) << R"([{"tab": "Advanced"}, {"click": 193}, {"check": 286, "on": true}, {"click": 292},
    {"type": 507, "text": "Draft"}, {"type": 513, "text": "DRAFT COPY"}, {"type": 539, "text": "-45"},
    {"type": 520, "text": "60"}, {"click": 1}])";
  const PxdrvRun run = RunPxdrv("preferences --printer Office --dump --script " + ShellQuote(script.string()) +
                                " --settings " + ShellQuote(in) + " -o " + ShellQuote(out) + where);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<int, nlohmann::json> windows = Windows(run.out);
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

// Delete asks and removes one watermark, Shift+Delete all of them; the
// custom page list is built with Add, a row fills Page and Title, and the
// Page combo takes no letters.
TEST(WatermarkSection, DeleteAndTheCustomPageList) {
  std::string in, out;
  std::filesystem::path state;
  const std::string where = OfficeState("watermark-delete", in, out, state);
  const std::filesystem::path script = state / "script.json";
  const auto run = [&](const std::string& steps) {
    std::ofstream(script) << steps;
    const PxdrvRun result = RunPxdrv("preferences --printer Office --dump --script " + ShellQuote(script.string()) +
                                     " --settings " + ShellQuote(in) + " -o " + ShellQuote(out) + where);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return Windows(result.out);
  };
  const std::string open = R"([{"tab": "Advanced"}, {"click": 193}, {"check": 286, "on": true}, )";
  std::map<int, nlohmann::json> windows = run(open + R"({"click": 292}, {"type": 507, "text": "Draft"},
    {"type": 513, "text": "DRAFT"}, {"click": 1}, {"click": 292}, {"type": 507, "text": "Copy"},
    {"type": 513, "text": "COPY"}, {"click": 1}, {"click": 292}, {"type": 507, "text": "Secret"},
    {"type": 513, "text": "SECRET"}, {"click": 1}])");
  EXPECT_EQ(windows[289]["items"], nlohmann::json::parse(R"(["Draft", "Copy", "Secret"])"));

  windows = run(open + R"({"select": 289, "index": 0}, {"click": 291}, {"answer": "yes"},
    {"select": 310, "index": 3}, {"type": 308, "text": ""}, {"key": "Tab", "shift": true}, {"key": "A"}, {"key": "7"},
    {"select": 309, "index": 1}, {"click": 307}, {"select": 308, "index": 0}, {"select": 309, "index": 2},
    {"click": 307}, {"select": 303, "index": 0}])");
  EXPECT_EQ(windows[289]["items"], nlohmann::json::parse(R"(["Copy", "Secret"])"));
  EXPECT_EQ(windows[303]["items"], nlohmann::json::parse(R"(["7\tSecret", "Other pages\tNone"])"));
  EXPECT_EQ(windows[308]["text"], "7");
  EXPECT_EQ(windows[309]["text"], "Secret");

  windows = run(open + R"({"select": 310, "index": 3}, {"select": 303, "index": 0}, {"click": 304}])");
  EXPECT_EQ(windows[303]["items"], nlohmann::json::parse(R"(["Other pages\tNone"])"));
  // Shift+Delete empties the user's store, the printer's page map with it.
  windows = run(open + R"({"select": 289, "index": 0}, {"key": "L", "alt": true, "shift": true}, {"answer": "yes"},
    {"select": 310, "index": 3}])");
  EXPECT_EQ(windows[289]["items"], nlohmann::json::array());
  EXPECT_EQ(windows[303]["items"], nlohmann::json::array());
}

}  // namespace
