// pxdrv preferences, run as a user would, headless from a script.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Binary mode keeps the bytes as they are, which matters for the settings records and for the
// digests. A file that cannot be opened reads as empty.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PreferencesCommand : public testing::Test {
 protected:
  // Each test gets a state directory of its own with one printer, Office, already installed.
  // ASSERT_EQ here makes a failed installation end the test before its body runs.
  void SetUp() override {
    state_ = TemporaryStateEnvironment::Directory() /
             ("preferences-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A directory left by an earlier run would already hold the printer and its settings, so it
    // goes first.
    std::filesystem::remove_all(state_);
    std::filesystem::create_directories(state_);
    const PxdrvRun add = Run("printer add Office --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()));
    ASSERT_EQ(add.exitCode, 0) << add.err;
  }
  // Adds the test's own --state to each command, so that all commands of a test see the same
  // printers and settings.
  PxdrvRun Run(const std::string& arguments) const {
    return RunPxdrv(arguments + " --state " + ShellQuote(state_.string()));
  }
  PxdrvRun Preferences(const std::string& script, const std::string& arguments = "") const {
    // The script lies beside the state directory, not in it, since StoredBytes would otherwise
    // count it as a change. A second call in the same test overwrites it.
    const std::filesystem::path file = state_.parent_path() / (state_.filename().string() + ".json");
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before pxdrv reads it.
    std::ofstream(file) << script;
    return Run("preferences --printer Office --script " + ShellQuote(file.string()) + " " + arguments);
  }
  // Every file of the state directory with a digest of its bytes; the
  // database's shared-memory index is no stored data.
  std::map<std::string, size_t> StoredBytes() const {
    std::map<std::string, size_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state_)) {
      const std::string name = entry.path().string();
      if (!entry.is_regular_file() || name.ends_with("-shm")) continue;
      // The digest is only compared with others made by this same process, which is as far as
      // std::hash promises equal results. Since the path is the key, a file added, removed or
      // renamed shows up as well as a changed one.
      files[name] = std::hash<std::string>{}(ReadBytes(entry.path()));
    }
    return files;
  }
  std::filesystem::path state_;
};

TEST_F(PreferencesCommand, OkWritesTheRecordAndCancelWritesNothing) {
  // Both records lie outside the state directory, so writing them does not alter what StoredBytes
  // sees.
  const std::string in = (state_.parent_path() / (state_.filename().string() + "-in.dev")).string();
  const std::string out = (state_.parent_path() / (state_.filename().string() + "-out.dev")).string();
  ASSERT_EQ(Run("settings convert --printer Office --mode 4 -o " + ShellQuote(in)).exitCode, 0);
  const std::string settings = "--settings " + ShellQuote(in) + " -o " + ShellQuote(out);

  // An output left by an earlier run would make the cancelled sheet look as if it had written one.
  std::filesystem::remove(out);
  // Taken after the conversion above, so that a difference can come only from the preferences run.
  const auto before = StoredBytes();
  PxdrvRun run = Preferences(R"([{"tab": "Support"}, {"cancel": true}])", settings);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(StoredBytes(), before);

  run = Preferences(R"([{"ok": true}])", settings);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string record = ReadBytes(out);
  // The size is asserted before the bytes at 66 are looked at, because compare throws when the
  // position lies past the end.
  ASSERT_EQ(record.size(), 2848u);
  // In a DEVMODEW the 64 bytes of device name and the 2 of dmSpecVersion come first, which puts
  // dmDriverVersion at 66. It is little-endian: 0x59 0x01 is 0x0159, or 345. The explicit length 2
  // makes the string exactly those two bytes.
  EXPECT_EQ(record.compare(66, 2, std::string("\x59\x01", 2)), 0);  // dmDriverVersion 345
}

TEST_F(PreferencesCommand, CancelLeavesThePrintersDefaultsAsTheyWere) {
  const auto before = StoredBytes();
  // Three ways to leave without OK: the cancel step, the Escape key, and a script that ends while
  // the sheet is still open. All three count as a normal end with exit code 0.
  for (const char* script : {R"([{"cancel": true}])", R"([{"key": "Escape"}])", "[]"}) {
    SCOPED_TRACE(script);
    const PxdrvRun run = Preferences(script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StoredBytes(), before);
  }
  const PxdrvRun run = Preferences(R"([{"ok": true}])", "--device");
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(PreferencesCommand, DumpShowsTheOpenSheet) {
  // With --dump the sheet is described as JSON on standard output. The script has no closing step,
  // so the dump shows the state after its last step, here with the Support tab in front.
  const PxdrvRun run = Preferences(R"([{"tab": "Support"}])", "--dump");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto sheet = nlohmann::json::parse(run.out);
  EXPECT_EQ(sheet["tabs"], nlohmann::json::parse(R"(["Advanced", "Support"])"));
  EXPECT_EQ(sheet["current"], "Support");
  EXPECT_EQ(sheet["messages"], nlohmann::json::array());
  // Without this flag the checks in the loop would pass unnoticed if the page had no control 459.
  bool found = false;
  for (const auto& window : sheet["windows"]) {
    if (window["id"] != 459) continue;
    found = true;
    EXPECT_EQ(window["class"], "Static");
    EXPECT_EQ(window["text"], "Printer Driver");
    EXPECT_EQ(window["visible"], true);
    EXPECT_EQ(window["rect"].size(), 4u);
  }
  EXPECT_TRUE(found);
}

// The Support page's texts, and the web page its Support Desk button asks
// for: the model's resource module is found beside the library of an
// installed printer.
TEST_F(PreferencesCommand, SupportPageTextsAndTheWebPageItOpens) {
  const PxdrvRun run = Preferences(R"([{"tab": "Support"}, {"click": 471}])", "--dump");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto sheet = nlohmann::json::parse(run.out);
  std::map<int, std::string> texts;
  // Keyed by control id, so an id that occurs twice keeps its last text. Looking up an id that is
  // not there adds an empty text, which then fails the comparison.
  for (const auto& window : sheet["windows"]) texts[window["id"].get<int>()] = window["text"];
  EXPECT_EQ(texts[463], "Version 1.89");
  EXPECT_EQ(texts[462], "24 Feb 2010");
  EXPECT_EQ(texts[460], "Bittern");
  EXPECT_EQ(texts[471], "&Corvane Support Desk");
  // The whole array is compared, so the click must ask for exactly one page and for nothing else.
  EXPECT_EQ(sheet["launched"], nlohmann::json::parse(R"([{"verb": "open",
    "file": "https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=BITTERN&LNG=en&SRC=DRIVER",
    "parameters": "", "directory": ""}])"));
}

TEST_F(PreferencesCommand, AStepThatCannotBeDoneStopsTheScript) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Steps are counted from 1, and the second case shows that a step that works moves the count on.
  // The whole of standard error is compared, so nothing may be printed beside this one line.
  const Case cases[] = {
      {R"([{"click": 1}])", "pxdrv: step 1: control 1 is hidden\n"},
      {R"([{"tab": "Support"}, {"click": 4242}])", "pxdrv: step 2: control 4242 is not on the page\n"},
      {R"([{"tab": "Basic"}])", "pxdrv: step 1: no tab \"Basic\"\n"},
      {R"([{"jump": 1}])", "pxdrv: step 1: unknown step {\"jump\":1}\n"},
  };
  // Taken once before the loop, so a change made by one case would also fail the cases after it.
  const auto before = StoredBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const PxdrvRun run = Preferences(c.script);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(StoredBytes(), before);
  }
}

}  // namespace
