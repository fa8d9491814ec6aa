// pxdrv model check, run as a user would: the shipped models pass, and each
// small model below has one problem and gets exactly one finding for it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// A model with everything the check asks for and nothing more.
const std::string CLEAN =
    "*PPD-Adobe: \"4.3\"\n"                        // 1
    "*FileVersion: \"1.0\"\n"                      // 2
    "*PCFileName: \"CHECK.PPD\"\n"                 // 3
    "*ModelName: \"Check\"\n"                      // 4
    "*NickName: \"Check\"\n"                       // 5
    "*OpenUI *PageSize: PickOne\n"                 // 6
    "*DefaultPageSize: A4\n"                       // 7
    "*PageSize A4/A4: \"&l26A\"\n"                 // 8
    "*CloseUI: *PageSize\n"                        // 9
    "*PaperDimension A4: \"595.28 841.89\"\n"      // 10
    "*ImageableArea A4: \"18 12 577.28 823.89\"\n";  // 11, so an added line is 12

// CLEAN with `from` replaced by `to` (`from` must be there).
std::string Changed(const std::string& from, const std::string& to) {
  // Works on a copy, so CLEAN is the same starting point for each case. Only the first place where
  // `from` occurs is replaced.
  std::string text = CLEAN;
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // A missing `from` has already been recorded as a failure. The guard is still needed, because
  // replace throws when its position is npos.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Takes the line with its newline. Then the lines after it move up by one and no blank line is
// left, which matters to cases that expect a line number.
std::string Without(const std::string& line) { return Changed(line, ""); }

}  // namespace

// Checks the real model files in both forms of the command. The text form prints nothing at all
// for a model without findings, while --json still prints a report, with both lists empty.
TEST(ModelCheckCommand, ShippedAndTestModelsAreClean) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"models", "tests/fixtures/graphics"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder))) {
      if (entry.path().extension() == ".PPD") files.push_back(entry.path());
    }
  }
  // Keeps the test from passing because a folder was empty or its files were named differently;
  // the extension is compared with its capitals. It also makes files.front() below valid.
  ASSERT_GE(files.size(), 7u);
  for (const auto& file : files) {
    PxdrvRun run = RunPxdrv("model check " + ShellQuote(file.string()));
    EXPECT_EQ(run.exitCode, 0) << file << "\n" << run.out << run.err;
    EXPECT_EQ(run.out, "") << file;
  }
  PxdrvRun json = RunPxdrv("model check --json " + ShellQuote(files.front().string()));
  EXPECT_EQ(json.exitCode, 0) << json.err;
  // The empty lists are spelled out with json::array(), since a bare {} would not make an array.
  EXPECT_EQ(nlohmann::json::parse(json.out),
            nlohmann::json({{"file", files.front().string()}, {"errors", nlohmann::json::array()},
                            {"warnings", nlohmann::json::array()}}));
}

// Each case is CLEAN with one change, run through the text form and then through --json, and the
// two must agree on line, kind and exit code. The exit code carries the severity: 0 for no
// finding, 1 for a warning, 2 for an error.
TEST(ModelCheckCommand, OneFindingForEachProblem) {
  struct Case {
    std::string text;
    int exitCode;
    // CLEAN has 11 lines, so the first added line is 12. 0 stands for a finding about the file as
    // a whole, such as a missing *NickName, which has no line to point at.
    int line;
    std::string message;  // a part of the finding's message; empty: no finding
  };
  // One character more than the 40 that a keyword, an option keyword or a translation may have.
  // The same string tests all three limits.
  const std::string k41(41, 'k');
  const Case cases[] = {
      {CLEAN, 0, 0, ""},
      // Statements the reader or the dispatcher drops.
      {CLEAN + "*Foo Bar baz\n", 2, 12, "the reader drops"},
      {CLEAN + "*MediaType Plain: 0\n", 2, 12, "drops *MediaType Plain: it needs a quoted value"},
      {CLEAN + "*PaperDimension A4: \"595\"\n", 2, 12, "drops *PaperDimension A4"},
      {CLEAN + "*Bad: \"open\n", 2, 12, "the file ends inside *Bad"},
      {CLEAN + "*" + k41 + ": 1\n", 2, 12, "keyword *" + std::string(40, 'k') + " is longer than 40"},
      {CLEAN + "*Foo " + k41 + ": 1\n", 2, 12, "option keyword of *Foo is longer than 40"},
      {CLEAN + "*Foo Bar/" + k41 + ": 1\n", 2, 12, "translation of *Foo Bar is longer than 40"},
      // Unknown and misplaced keywords.
      {CLEAN + "*Bogus: 1\n", 1, 12, "unknown keyword *Bogus"},
      {Changed("*PageSize A4/A4: \"&l26A\"\n*CloseUI: *PageSize\n", "*CloseUI: *PageSize\n*PageSize A4: \"&l26A\"\n"),
       1, 9, "*PageSize A4 stands outside the *OpenUI/*CloseUI of PageSize"},
      {CLEAN + "*OpenUI *Tray: PickOne\n*DefaultTray: A\n*Tray A: \"\"\n*CloseUI: *Tray\n*Tray B: \"\"\n", 2, 16,
       "*Tray B stands outside the *OpenUI/*CloseUI of Tray: the driver ignores it"},
      {CLEAN + "*OpenUI *Tray: PickOne\n*Tray A: \"\"\n", 1, 12, "*OpenUI *Tray has no *CloseUI"},
      // Required keywords.
      {Without("*NickName: \"Check\"\n"), 2, 0, "no *NickName"},
      {Without("*ModelName: \"Check\"\n"), 2, 0, "no *ModelName"},
      {Without("*PCFileName: \"CHECK.PPD\"\n"), 2, 0, "no *PCFileName"},
      {Changed("*FileVersion: \"1.0\"", "*FileVersion: \"0\""), 2, 0, "no non-zero *FileVersion"},
      {Without("*DefaultPageSize: A4\n"), 2, 0, "no *DefaultPageSize"},
      // Defaults, constraints and duplicates.
      {Changed("*DefaultPageSize: A4", "*DefaultPageSize: Letter"), 2, 7,
       "the default Letter of PageSize names no option"},
      {CLEAN + "*UIConstraints: *PageSize A4 *InputSlot Tray2\n", 2, 12,
       "names feature InputSlot, which the model lacks"},
      {CLEAN + "*UIConstraints: *PageSize Legal *PageSize A4\n", 2, 12, "names option Legal, which PageSize lacks"},
      {Changed("*PageSize A4/A4: \"&l26A\"\n", "*PageSize A4/A4: \"&l26A\"\n*PageSize A4: \"x\"\n"), 1, 9,
       "*PageSize A4 is given again (first at line 8)"},
      {CLEAN + "*NickName: \"Other\"\n", 1, 12, "*NickName is given again (first at line 5)"},
      // Page sizes and their areas.
      {Without("*PaperDimension A4: \"595.28 841.89\"\n"), 2, 8, "page size A4 has no *PaperDimension"},
      {Without("*ImageableArea A4: \"18 12 577.28 823.89\"\n"), 2, 8, "page size A4 has no *ImageableArea"},
      {CLEAN + "*ImageableArea Letter: \"18 12 594 780\"\n*PaperDimension Letter: \"612 792\"\n", 2, 12,
       "page size Letter has no *PageSize statement"},
      {Changed("18 12 577.28 823.89", "18 12 600 823.89"), 2, 11, "*ImageableArea A4 reaches outside its paper"},
      {Changed("18 12 577.28 823.89", "18 12 577.28 850"), 2, 11, "*ImageableArea A4 reaches outside its paper"},
      {Changed("18 12 577.28 823.89", "300 12 200 823.89"), 2, 11, "*ImageableArea A4 is empty"},
      {CLEAN + "*ImageableAreaL A4: \"18 18 583.28 850\"\n", 2, 12, "*ImageableAreaL A4 reaches outside its paper"},
  };
  for (const Case& c : cases) {
    const std::string file = WriteStateFile("CHECK.PPD", c.text).string();
    PxdrvRun run = RunPxdrv("model check " + ShellQuote(file));
    // Most failures below print only the command's output; the trace adds the model text that led
    // to it.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // Findings are the command's result and go to standard output, even when they are errors.
    // Standard error stays empty.
    EXPECT_EQ(run.err, "");
    // The clean model has no finding to compare, so the rest of the loop body, including the
    // --json run, is skipped.
    if (c.message.empty()) {
      EXPECT_EQ(run.out, "");
      continue;
    }
    // The word serves twice: in the text line, and with an "s" added as the name of the list in
    // the JSON report.
    const std::string kind = c.exitCode == 2 ? "error" : "warning";
    const std::string prefix = file + ":" + std::to_string(c.line) + ": " + kind + ": ";
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the prefix.
    EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    // The first newline must also be the last character. With empty output both sides would be
    // npos, but the prefix check above has then failed already.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;  // exactly one finding

    PxdrvRun json = RunPxdrv("model check --json " + ShellQuote(file));
    EXPECT_EQ(json.exitCode, c.exitCode);
    const nlohmann::json report = nlohmann::json::parse(json.out);
    // `report` is const, so looking up a key cannot add it; the key has to be in the report.
    const nlohmann::json& findings = report[kind + "s"];
    // Must be fatal, because findings[0] is read next.
    ASSERT_EQ(findings.size(), 1u) << json.out;
    EXPECT_EQ(findings[0]["line"], c.line);
    // The other list has to be empty too, so that a problem is not reported both as an error and
    // as a warning.
    EXPECT_EQ(report[c.exitCode == 2 ? "warnings" : "errors"].size(), 0u) << json.out;
  }
}

// An empty file counts as unreadable, just like a missing one. The exit code is the 2 that error
// findings also give, so a caller tells the two apart by the stream: here standard output is empty
// and the message is on standard error.
TEST(ModelCheckCommand, UnreadableFilesAreOneLineErrors) {
  const std::string missing = (TemporaryStateEnvironment::Directory() / "missing.ppd").string();
  const std::string empty = WriteStateFile("empty.ppd", "").string();
  for (const std::string& file : {missing, empty}) {
    PxdrvRun run = RunPxdrv("model check " + ShellQuote(file));
    EXPECT_EQ(run.exitCode, 2) << file;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("pxdrv: cannot read", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}
