// The device sheet's Accessories page through pxdrv preferences --device, as
// a user drives it: what the lists show, which buttons can be used, what OK
// stores in the printer's data, and how a job printed with the document
// sheet's record follows the installed options.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

using nlohmann::json;

// Drives the pxdrv program from outside: the fixture gives a test its own state folder holding one
// printer, Office, and its helpers change or read that printer through further pxdrv runs that
// share the folder. The table test plays a case's steps twice, first with a dump and no OK to
// compare the page and prove that nothing was stored, then with OK to compare the stored values.
// The job test passes a settings record from the device sheet through the document sheet to a
// print, and compares the two job headers.
constexpr std::uint64_t ABSENT = 0xFFFFFFFEu;
// In the cases below a tray value holds UNKNOWN while the tray is there without a chosen paper,
// and ABSENT once the tray is removed. Both are the unsigned reading of the dword; as signed
// numbers they would be -1 and -2 and match nothing.
constexpr std::uint64_t UNKNOWN = 0xFFFFFFFFu;

// Binary mode keeps the bytes as they are, which the hashes and the search for escape sequences
// need. A file that cannot be opened reads as an empty string, without a failure here.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AccessoriesCommand : public testing::Test {
 protected:
  void SetUp() override {
    state_ = TemporaryStateEnvironment::Directory() /
             ("accessories-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A folder left by an earlier run would already hold a printer named Office, so it goes first.
    std::filesystem::remove_all(state_);
    std::filesystem::create_directories(state_);
    Add();
  }
  // The assertion returns from Add alone, but a fatal failure raised during SetUp also keeps the
  // test body from running.
  void Add() const {
    const PxdrvRun add = Run("printer add Office --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()));
    ASSERT_EQ(add.exitCode, 0) << add.err;
  }
  PxdrvRun Run(const std::string& arguments) const {
    return RunPxdrv(arguments + " --state " + ShellQuote(state_.string()));
  }
  // The path lies beside the state folder, not in it: Stored walks that folder, so a script
  // written inside would change the result it compares.
  std::filesystem::path File(const std::string& suffix) const {
    return state_.parent_path() / (state_.filename().string() + suffix);
  }
  PxdrvRun Device(const std::string& script, const std::string& arguments = "") const {
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before pxdrv reads it.
    std::ofstream(File(".json")) << script;
    return Run("preferences --printer Office --device --script " + ShellQuote(File(".json").string()) + " " +
               arguments);
  }
  // The printer's data values by name: numbers for the dwords.
  json Values() const {
    const PxdrvRun run = Run("printer data Office");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    json values = json::object();
    const json stored = json::parse(run.out);
    for (const auto& [name, value] : stored.items()) {
      // A dword shrinks to its bare number so that cases can state it directly; a value of another
      // type keeps its whole object, type included.
      values[name] = value["type"] == "dword" ? value["value"] : value;
    }
    return values;
  }
  void SetData(const std::string& assignments) const {
    const PxdrvRun run = Run("printer data Office " + assignments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // What the printer keeps: its data values byte for byte, its settings,
  // and every file of the state directory but the database, whose journal
  // records the permission probes that the sheet takes back.
  std::string Stored() const {
    std::string stored = Run("printer data Office").out + Run("printer show Office").out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state_)) {
      const std::string name = entry.path().string();
      // The test looks at the whole path for the database's name, so files whose names extend it,
      // such as a journal, are left out too.
      if (!entry.is_regular_file() || name.find("spooler.db") != std::string::npos) continue;
      // The name goes in with the hash, so a file that appears, vanishes or is renamed shows as
      // well as one whose content changed. The hashes are compared only within this process, which
      // is as far as std::hash promises equal results.
      stored += name + " " + std::to_string(std::hash<std::string>{}(ReadBytes(entry.path()))) + "\n";
    }
    return stored;
  }
  std::filesystem::path state_;
};

json Window(const json& sheet, int id) {
  for (const auto& window : sheet["windows"]) {
    if (window["id"] == id) return window;
  }
  // The failure is not fatal. The empty object returned makes a caller's lookup yield null, so its
  // comparison fails too and the remaining checks still run.
  ADD_FAILURE() << "no window " << id;
  return json::object();
}

// Each case: the device values before, the user's steps, then what the page
// shows (the lists and whether Add and Remove can be used) and what OK
// stores. Without OK the same steps store nothing.
TEST_F(AccessoriesCommand, StepsShowAndStore) {
  struct Case {
    const char* what;
    const char* before;  // pxdrv printer data arguments
    const char* steps;   // the steps, without the brackets
    json available;
    json installed;
    json trays;
    bool add;
    bool remove;
    json stored;  // printer data values after OK
  };
  // Bit 0x1 of ACC is the lower tray: adding it turns 0 into 1, and removing it from 0x101 leaves
  // 0x100 and sets Tray2 to ABSENT. The first case has four bits set but shows three rows, and OK
  // must still write back 0x00021101. UNDEFTray is the default source: 2 falls back to 7 when the
  // lower tray goes, and choosing MP Tray stores 258.
  const Case cases[] = {
      {"opening keeps every installed option", "--set ACC=dword:0x00021101", "",
       json::array(), {"Tray2", "???", "???"},
       {"Tray 1\tundefined\t    ", "Tray 2\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 0x00021101}, {"Tray2", UNKNOWN}}},
      {"double click adds the lower tray", "", R"({"dblclick": 437, "at": [8, 6]})",
       json::array(), {"Tray2"},
       {"Tray 1\tundefined\t    ", "Tray 2\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 1}, {"Tray2", UNKNOWN}, {"UNDEFTray", 7}}},
      {"Add needs a selected row", "", R"({"select": 437, "text": "Tray2"})",
       {"Tray2"}, json::array(), {"Tray 1\tundefined\t    ", "MP Tray\tundefined\t    "}, true, false,
       {{"ACC", 0}}},
      {"Remove takes the lower tray and its paper away", "--set ACC=dword:0x101 --set Tray2=dword:9",
       R"({"select": 438, "text": "Tray2"}, {"click": 441})",
       {"Tray2"}, {"???"}, {"Tray 1\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 0x100}, {"Tray2", ABSENT}}},
      {"a default source whose tray goes becomes automatic", "--set ACC=dword:0x1 --set UNDEFTray=dword:2",
       R"({"select": 438, "text": "Tray2"}, {"click": 441})",
       {"Tray2"}, json::array(), {"Tray 1\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 0}, {"UNDEFTray", 7}}},
      {"Update puts the chosen paper in the tray", "",
       R"({"select": 446, "index": 0}, {"select": 449, "text": "A4"}, {"click": 451})",
       {"Tray2"}, json::array(), {"Tray 1\tA4\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"Tray1", 9}, {"MPTray", UNKNOWN}}},
      {"the default source", "", R"({"select": 450, "text": "MP Tray"})",
       {"Tray2"}, json::array(), {"Tray 1\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"UNDEFTray", 258}}},
      {"Default takes the printer's default options and memory",
       "--set DEFACC=dword:0x1 --set DEFRAM=dword:96 --set ACC=dword:0x1100 --set Tray1=dword:9 --set UNDEFTray=dword:2",
       R"({"click": 16})",
       json::array(), {"Tray2"},
       {"Tray 1\tundefined\t    ", "Tray 2\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 1}, {"RAM", 96}, {"Tray1", UNKNOWN}, {"Tray2", UNKNOWN}, {"UNDEFTray", 7}}},
      {"Default without default values", "--set ACC=dword:0x1 --set RAM=dword:64", R"({"click": 16})",
       {"Tray2"}, json::array(), {"Tray 1\tundefined\t    ", "MP Tray\tundefined\t    "}, false, false,
       {{"ACC", 0}, {"RAM", 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing and adding the printer again keeps the values stored by one case from becoming the
    // start of the next.
    ASSERT_EQ(Run("printer remove Office").exitCode, 0);
    Add();
    if (*c.before != '\0') SetData(c.before);

    const std::string before = Stored();
    const PxdrvRun shown = Device("[" + std::string(c.steps) + "]", "--dump");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(Stored(), before);  // the sheet closed as Cancel
    const json sheet = json::parse(shown.out);
    EXPECT_EQ(sheet["tabs"], json::parse(R"(["Accessories"])"));
    EXPECT_EQ(Window(sheet, 437)["items"], c.available);
    EXPECT_EQ(Window(sheet, 438)["items"], c.installed);
    EXPECT_EQ(Window(sheet, 446)["items"], c.trays);
    EXPECT_EQ(Window(sheet, 440)["enabled"], c.add);
    EXPECT_EQ(Window(sheet, 441)["enabled"], c.remove);
    // Window fails on an id it cannot find, so these controls must be in the dump and be marked as
    // not visible.
    for (const int hidden : {439, 445, 452, 453, 454, 455, 456}) EXPECT_EQ(Window(sheet, hidden)["visible"], false);
    EXPECT_EQ(Window(sheet, 16)["enabled"], true);

    // The comma is added only when there are steps; with none, the script would start with a comma
    // and not be valid JSON.
    const std::string steps = *c.steps != '\0' ? std::string(c.steps) + ", " : "";
    const PxdrvRun ok = Device("[" + steps + R"({"ok": true}])");
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const json values = Values();
    // Only the values a case names are compared; others may be stored without failing it.
    for (const auto& [name, value] : c.stored.items()) EXPECT_EQ(values[name], value) << name;
    EXPECT_FALSE(values.contains("SAVE"));
  }
}

// A job printed with the document sheet's record follows the installed
// options: with an output accessory the printer collates the copies itself.
TEST_F(AccessoriesCommand, DocumentSheetAndJobFollowTheInstalledOptions) {
  const std::string in = File("-in.dev").string();
  const std::string out = File("-out.dev").string();
  const std::string page = SourcePath("examples/example.pdf").string();
  std::string headers[2];
  for (const bool outputUnit : {false, true}) {
    SCOPED_TRACE(outputUnit);
    // The options go into DEFACC, and the click on Default (16) below then copies them into ACC,
    // so both rounds can use the same printer.
    SetData(outputUnit ? "--set DEFACC=dword:0x100" : "--set DEFACC=dword:0");
    ASSERT_EQ(Device(R"([{"click": 16}, {"ok": true}])").exitCode, 0);
    ASSERT_EQ(Run("settings convert --printer Office --mode 4 -o " + ShellQuote(in)).exitCode, 0);
    std::ofstream(File("-ok.json")) << R"([{"ok": true}])";
    // The document sheet gets nothing but OK, so the installed options must reach the saved record
    // without any choice by the user.
    const PxdrvRun sheet = Run("preferences --printer Office --script " + ShellQuote(File("-ok.json").string()) +
                               " --settings " + ShellQuote(in) + " -o " + ShellQuote(out));
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
    const PxdrvRun fields = RunPxdrv("settings show " + ShellQuote(out) + " --json");
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_EQ(json::parse(fields.out)["fields"]["accessoriesLow"], outputUnit ? 0x100 : 0);
    const std::string prn = File(".prn").string();
    // Both rounds ask for two collated copies, which leaves the installed options as the only
    // difference between the headers.
    const PxdrvRun print = Run("print --printer Office --settings " + ShellQuote(out) +
                               " --set dmCopies=2 --set dmCollate=1 --set collatePermitted=1 " + ShellQuote(page) + " -o " + ShellQuote(prn));
    ASSERT_EQ(print.exitCode, 0) << print.err;
    const std::string stream = ReadBytes(prn);
    // The header ends at the first escape-E after the language switch, so page data is not
    // searched. The literal is split because E is a hex digit and would otherwise be read as part
    // of the \x1b escape.
    headers[outputUnit] = stream.substr(0, stream.find("\x1b" "E", stream.find("@PJL ENTER")));
  }
  EXPECT_EQ(headers[0].find("@PJL SET COLLATE=ON"), std::string::npos) << headers[0];
  EXPECT_NE(headers[1].find("@PJL SET COLLATE=ON"), std::string::npos) << headers[1];
}

}  // namespace
