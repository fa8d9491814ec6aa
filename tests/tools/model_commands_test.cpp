// pxdrv model statements|checksum, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {
using namespace std::string_literals;

// Checks the two commands that show a model file at its lowest level: model statements, which
// prints one JSON object per statement and then a status object, and model checksum, which prints
// a single number. JsonLines splits the first kind of output so that the tests can address a
// statement by its position, with the status last. Inputs are tiny files written for each test,
// and where the exact spelling of the output matters, the raw text is compared as well as the
// parsed values.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  // A line that is not valid JSON, a blank one included, makes parse throw and so fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}
}  // namespace

TEST(ModelStatementsCommand, PrintsEveryStatementAsValidJson) {
  // The s suffix applies to the whole joined literal and keeps its full length. As a plain C
  // string the model text would end at the \0 inside *Bytes.
  std::string file = WriteStateFile("odd.ppd",
                                    "*PageSize Letter/US Letter: \"<1B>&l2A\"\n"
                                    "*Quote: \"say \\\"hi\\\"\"\n"  // the value is: say \ then hi\ (quotes end it)
                                    "*Bytes: \"caf\xE9\r\n\xFF\0end\"\n"s
                                    "*Sym: ^Bar\n*Empty\n* dropped\n")
                         .string();
  PxdrvRun run = RunPxdrv("model statements " + ShellQuote(file));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<nlohmann::json> lines = JsonLines(run.out);
  // Five statements and the status line. The sixth source line, "* dropped", has no keyword after
  // the star and gives no statement.
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"main": "PageSize", "option": "Letter",
      "translation": "US Letter", "value": "<1B>&l2A", "kind": 2})"));
  EXPECT_EQ(lines[1]["value"], "say \\");
  EXPECT_EQ(lines[2]["value"], "caf\u00e9\r\n\u00ff"s + '\0' + "end");  // each byte as \u00XX
  // Parsing hides how a character was written, so the escapes are looked for in the raw output:
  // four capital hex digits, even for the line break and the zero byte.
  EXPECT_NE(run.out.find(R"("caf\u00E9\u000D\u000A\u00FF\u0000end")"), std::string::npos) << run.out;
  EXPECT_EQ(lines[3]["kind"], 3);
  EXPECT_EQ(lines[4]["kind"], 0);
  EXPECT_EQ(lines[5]["status"], "ok");
  EXPECT_EQ(lines[5]["statements"], 5);
  // "0x" and four hex digits, leading zeros included.
  EXPECT_EQ(lines[5]["checksum"].get<std::string>().size(), 6u);
}

// The second line's keyword has 41 characters, one too many. The statement read before it is still
// printed and counted, and the status line still comes, now with "failed" and exit code 1.
TEST(ModelStatementsCommand, ReportsAFailedParse) {
  std::string file = WriteStateFile("long.ppd", "*A: 1\n*" + std::string(41, 'K') + ": x\n").string();
  PxdrvRun run = RunPxdrv("model statements " + ShellQuote(file));
  EXPECT_EQ(run.exitCode, 1);
  std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[1]["status"], "failed");
  EXPECT_EQ(lines[1]["statements"], 1);
  EXPECT_NE(run.err.find("40 characters"), std::string::npos) << run.err;
}

TEST(ModelChecksumCommand, PrintsTheChecksum) {
  PxdrvRun run = RunPxdrv("model checksum " + ShellQuote(WriteStateFile("abc.ppd", "abc").string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "0x9DD6\n");
  // The statements command agrees, and a file with no statement is still a good parse.
  PxdrvRun statements = RunPxdrv("model statements " + ShellQuote(WriteStateFile("abc.ppd", "abc").string()));
  EXPECT_EQ(statements.exitCode, 0) << statements.err;
  // Compares the whole output as text, so the order of the keys and the spacing are fixed too.
  EXPECT_EQ(statements.out, "{\"status\": \"ok\", \"checksum\": \"0x9DD6\", \"statements\": 0}\n");
}

// Both commands must treat a missing file and an empty one alike: exit code 2, nothing on standard
// output and a single line on standard error.
TEST(ModelCommands, UnreadableFilesAreOneLineErrors) {
  std::string missing = (TemporaryStateEnvironment::Directory() / "missing.ppd").string();
  std::string empty = WriteStateFile("empty.ppd", "").string();
  for (std::string command : {"statements", "checksum"}) {
    for (const std::string& file : {missing, empty}) {
      PxdrvRun run = RunPxdrv("model " + command + " " + ShellQuote(file));
      EXPECT_EQ(run.exitCode, 2) << command << " " << file;
      EXPECT_TRUE(run.out.empty()) << run.out;
      EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
  }
  EXPECT_EQ(RunPxdrv("model statements").exitCode, 2);  // FILE is required
}

TEST(ModelCommands, Help) {
  PxdrvRun run = RunPxdrv("model statements --help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("FILE"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("kind"), std::string::npos) << run.out;
}
