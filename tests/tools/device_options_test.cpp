// The Device Options section driven by pxdrv preferences: each group's
// choice reaches the saved record and the job header that pxdrv print
// writes with it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Drives the preferences sheet of pxdrv with scripted clicks and typing, then checks what comes
// out of it. The fixture installs a printer in a state of its own and makes the record in.dev;
// Preferences opens the sheet on in.dev and saves out.dev; Header prints a page with out.dev and
// cuts the job header from the stream. Header therefore needs a successful Preferences run before
// it. Tests that look at the sheet itself pass --dump and read the window list from standard
// output.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds one state folder per test, where the printer, the two records, the script and the print
// job all live under fixed names. A second run in the same test overwrites the script, out.dev and
// job.prn of the first.
class DeviceOptions : public testing::Test {
 protected:
  // The folder carries the test's name, so tests do not see each other's printer, and it is
  // emptied first so that nothing from an earlier run remains.
  void SetUp() override {
    state_ = TemporaryStateEnvironment::Directory() /
             ("device-options-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(state_);
    std::filesystem::create_directories(state_);
    // The printer has to exist before settings convert can name it. A failed ASSERT here keeps the
    // test body from running.
    ASSERT_EQ(Run("printer add Office --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string())).exitCode, 0);
    ASSERT_EQ(Run("settings convert --printer Office --mode 4 -o " + ShellQuote(File("in.dev"))).exitCode, 0);
  }
  std::string File(const std::string& name) const { return (state_ / name).string(); }
  // Adds the state to commands that need the installed printer. The settings set and settings show
  // calls below work on record files alone and go to RunPxdrv directly.
  PxdrvRun Run(const std::string& arguments) const {
    return RunPxdrv(arguments + " --state " + ShellQuote(state_.string()));
  }
  // Runs the steps on the Device Options section and OK; the run.
  PxdrvRun Preferences(const std::string& steps, const std::string& extra = "") const {
    // `steps` is a comma-separated run of JSON objects without brackets, and it must not be empty,
    // or the array would end in a comma. The unnamed stream is closed at the end of the statement,
    // so the script is complete on disk before pxdrv reads it.
    std::ofstream(File("script.json")) << R"([{"tab": "Advanced"}, {"click": 195}, )" << steps << "]";
    return Run("preferences --printer Office --settings " + ShellQuote(File("in.dev")) + " -o " +
               ShellQuote(File("out.dev")) + " --script " + ShellQuote(File("script.json")) + " " + extra);
  }
  // The PJL header of a job printed with the saved record.
  std::string Header() const {
    const PxdrvRun run = Run("print --quiet --printer Office --settings " + ShellQuote(File("out.dev")) + " --pages 1 " +
                             ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " + ShellQuote(File("job.prn")));
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string stream = ReadBytes(File("job.prn"));
    // The header is all that comes before the switch to the page language. If that line is absent,
    // find gives npos and the whole stream is returned.
    return stream.substr(0, stream.find("@PJL ENTER LANGUAGE"));
  }
  std::filesystem::path state_;
};

// Runs the sheet once per case and follows the choice to two places, the printed header and the
// saved record. The numbers show the rules: a PIN typed as 0042 is sent as 42, a sleep time of 500
// is cut to 240, and one of 0 is raised to 1. Page protection has no header lines to look for, so
// only its record field is checked.
TEST_F(DeviceOptions, EachGroupsChoiceReachesTheJobHeader) {
  struct Case {
    const char* name;
    std::string steps;
    std::vector<std::string> lines;   // of the job header
    std::vector<std::string> fields;  // of the saved record, as settings show prints them
    std::string before = "";          // assignments to the record the sheet opens with
  };
  const std::vector<Case> cases = {
      {"secure print with typed names",
       R"({"check": 362, "on": true}, {"type": 583, "text": "0042"}, {"answer": "ok"}, {"check": 369, "on": false},
          {"type": 364, "text": "alice"}, {"type": 366, "text": "Budget"}, {"ok": true})",
       {"@PJL SET HOLDTYPE=PRIVATE\n@PJL SET HOLDKEY=42\n", "@PJL JOB NAME=\"Budget\"", "ITEM = 3,alice\n"},
       {"holdMode = 769", "holdPin = \"****\""}},
      {"manual sleep clamped to the range",
       R"({"select": 313, "text": "Sleep Time"}, {"check": 324, "on": true}, {"type": 325, "text": "500"},
          {"answer": "ok"}, {"ok": true})",
       {"@PJL SET AUTOSLEEP=ON\n@PJL SET TIMEOUTSLEEP=240\n"}, {"sleepMode = 3", "sleepMinutes = 240"}},
      {"sleep off where it is enabled", R"({"select": 313, "text": "Sleep Time"}, {"check": 323, "on": true}, {"ok": true})",
       {"@PJL SET AUTOSLEEP=OFF\n"}, {"sleepMode = 2", "holdPin = 65535"}, "sourceFlags=1"},
      {"sleep typed below the model's minimum",
       R"({"select": 313, "text": "Sleep Time"}, {"check": 324, "on": true}, {"type": 325, "text": "0"},
          {"answer": "ok"}, {"ok": true})",
       {"@PJL SET TIMEOUTSLEEP=1\n"}, {"sleepMinutes = 1"}},
      {"sleep spin steps",
       R"({"select": 313, "text": "Sleep Time"}, {"check": 324, "on": true}, {"click": 326, "at": [2, 2]},
          {"click": 326, "at": [2, 2]}, {"ok": true})",
       {"@PJL SET TIMEOUTSLEEP=17\n"}, {"sleepMinutes = 17"}},
      {"page protection", R"({"select": 313, "text": "Page Protection"}, {"select": 316, "text": "Letter"}, {"ok": true})",
       {}, {"pageProtect = 2"}},
      {"HRC", R"({"select": 313, "text": "HRC"}, {"select": 382, "text": "Dark"}, {"ok": true})", {"@PJL SET RET=DARK\n"}, {"retLevel = 3"}},
  };
  const std::string in = ShellQuote(File("in.dev")), base = ShellQuote(File("base.dev"));
  // base.dev keeps the record as SetUp made it. In.dev cannot serve for that, since the loop
  // writes to it.
  std::filesystem::copy_file(File("in.dev"), File("base.dev"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the `before` assignments of the previous case. Without overwrite_existing, copy_file
    // would throw because in.dev is already there.
    std::filesystem::copy_file(File("base.dev"), File("in.dev"), std::filesystem::copy_options::overwrite_existing);
    if (!c.before.empty()) {
      // Reads base.dev and writes in.dev, so an assignment such as sourceFlags=1 holds for its own
      // case only.
      ASSERT_EQ(RunPxdrv("settings set " + base + " " + c.before + " -o " + in).exitCode, 0);
    }
    const PxdrvRun run = Preferences(c.steps);
    // Has to stop the test: after a failed run, out.dev could still be the record of the case
    // before, and Header would print with that.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string header = Header();
    // The newline at the end of an expected line is part of the match. It keeps TIMEOUTSLEEP=1
    // from being found in TIMEOUTSLEEP=17, and the two-line strings also fix the order of the
    // lines.
    for (const std::string& line : c.lines) EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    const PxdrvRun shown = RunPxdrv("settings show " + ShellQuote(File("out.dev")));
    // The added newline does the same for fields: "sleepMinutes = 1" must not match "sleepMinutes
    // = 17".
    for (const std::string& field : c.fields) EXPECT_NE(shown.out.find(field + "\n"), std::string::npos) << field;
  }
}

// Uses --dump to look at the sheet after the script has run. The first script cancels the password
// box, the second accepts a PIN but leaves the typed names empty and tries to move on.
TEST_F(DeviceOptions, SecurePrintPinIsMaskedAndNamesMayNotBeEmpty) {
  // Cancelling the password leaves Secure Print off.
  PxdrvRun run = Preferences(R"({"check": 362, "on": true}, {"answer": "cancel"})", "--dump");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json sheet = nlohmann::json::parse(run.out);
  for (const auto& window : sheet["windows"]) {
    if (window["id"] == 362) {
      EXPECT_FALSE(window["checked"].get<bool>());
    }
  }
  // With typed names, empty ones keep the user on the page (any language).
  run = Preferences(R"({"check": 362, "on": true}, {"type": 583, "text": "1234"}, {"answer": "ok"},
                       {"check": 369, "on": false}, {"select": 313, "text": "Sleep Time"}, {"answer": "ok"})",
                    "--dump");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  sheet = nlohmann::json::parse(run.out);
  EXPECT_EQ(sheet["messages"], nlohmann::json::array({"Enter a user name for Secure Print."}));
  for (const auto& window : sheet["windows"]) {
    if (window["id"] == 313) {
      // The script asked for "Sleep Time", but the list is still at its first entry, because the
      // message about the missing user name held the page.
      EXPECT_EQ(window["selection"], 0);
    } else if (window["id"] == 374) {
      EXPECT_EQ(window["text"], "****");
    }
  }
  // Searches the whole dump, so the PIN may not show up in any other window or message either.
  EXPECT_EQ(run.out.find("1234"), std::string::npos);
}

// Sets hiddenFunctions in the record first, then visits two of the functions this reveals and
// checks the list and which controls are showing.
TEST_F(DeviceOptions, RevealedServiceFunctionsJoinTheList) {
  const std::string in = ShellQuote(File("in.dev"));
  // Reads and writes the same file, which is the record Preferences opens next.
  ASSERT_EQ(RunPxdrv("settings set " + in + " hiddenFunctions=3 -o " + in).exitCode, 0);
  const PxdrvRun run = Preferences(R"({"select": 313, "text": "Transfer Voltage"}, {"check": 357, "on": true},
                                       {"select": 313, "text": "Collate Field"})", "--dump");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json sheet = nlohmann::json::parse(run.out);
  for (const auto& window : sheet["windows"]) {
    if (window["id"] == 313) {
      EXPECT_EQ(window["items"].size(), 14u);
      EXPECT_EQ(window["items"][10], "Collate Field");
      EXPECT_EQ(window["items"][13], "Transfer Voltage");
    } else if (window["id"] == 357) {
      // Box 357 belongs to "Transfer Voltage". Moving on to "Collate Field" hides it and shows
      // 384, but the tick set before the move is kept.
      EXPECT_FALSE(window["visible"].get<bool>());
      EXPECT_TRUE(window["checked"].get<bool>());
    } else if (window["id"] == 384) {
      EXPECT_TRUE(window["visible"].get<bool>());
    }
  }
  // "Special" keeps its first box hidden, and its fourth outside language 11.
  const PxdrvRun special = Preferences(R"({"select": 313, "text": "Special"})", "--dump");
  ASSERT_EQ(special.exitCode, 0) << special.err;
  const nlohmann::json shown = nlohmann::json::parse(special.out);
  for (const auto& window : shown["windows"]) {
    const int id = window["id"];
    if (id >= 392 && id <= 395) {
      // Of the four boxes, 392 to 395, only the middle two may be visible: 392 is the first and
      // 395 the fourth.
      EXPECT_EQ(window["visible"].get<bool>(), id == 393 || id == 394) << id;
    }
  }
}

}  // namespace
