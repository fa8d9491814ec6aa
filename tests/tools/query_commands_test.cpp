// pxdrv query, settings convert, printer upgrade and the print query before
// print --printer, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Every test here starts with the printer P installed in a state directory named after the test.
class QueryCommands : public testing::Test {
 protected:
  void SetUp() override {
    state_ = TemporaryStateEnvironment::Directory() /
             ("query-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(state_);
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without its
    // printer.
    const PxdrvRun add = Run("printer add P --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()));
    ASSERT_EQ(add.exitCode, 0) << add.err;
  }
  // Takes the full command, group included ("printer add", "settings convert"), and adds the state
  // directory at the end.
  PxdrvRun Run(const std::string& arguments) {
    return RunPxdrv(arguments + " --state " + ShellQuote(state_.string()));
  }
  // A path in the state directory, already quoted for the shell; use state_ / name where the file
  // itself is meant.
  std::string In(const std::string& name) const { return ShellQuote((state_ / name).string()); }
  // The error_code overload does not throw: for a missing file it returns the largest uintmax_t,
  // which no exact size below equals.
  std::uintmax_t Size(const std::string& name) const {
    std::error_code error;
    return std::filesystem::file_size(state_ / name, error);
  }
  std::filesystem::path state_;
};

TEST_F(QueryCommands, TheQueryAnswersAndGivesTheReason) {
  PxdrvRun run = Run("query --printer P");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out), (nlohmann::json{{"printable", true}, {"message", nullptr}}));
  run = Run("query --printer P --set dmPrintQuality=1200");
  // The command succeeds although the printer would refuse the job: the answer is in the JSON, and
  // a failing exit code is kept for a query that cannot be made, such as the unknown printer
  // below.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["message"], "The resolution of this document is not offered by the printer.");
  run = Run("query --printer Nobody");
  EXPECT_EQ(run.exitCode, 2);
}

TEST_F(QueryCommands, PrintAsksFirstAndForcePrintsAnyway) {
  const std::string example = ShellQuote(SourcePath("examples/example.pdf").string());
  PxdrvRun run = Run("print --quiet --printer P --set dmPrintQuality=1200 " + example + " -o " + In("refused.prn"));
  // A job the printer refuses gives 1, unlike the 2 for a printer that does not exist.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "pxdrv: the printer cannot print this job: The resolution of this document is not offered by the "
            "printer. (--force prints it anyway)\n");
  EXPECT_FALSE(std::filesystem::exists(state_ / "refused.prn"));
  // The same document and settings as above; --force is what changes the outcome.
  run = Run("print --quiet --force --printer P --set dmPrintQuality=1200 " + example + " -o " + In("forced.prn"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GT(Size("forced.prn"), 0u);
}

TEST_F(QueryCommands, ConvertWritesEachModeAndRefusesBadInput) {
  // Mode 4 needs no input file and writes the printer's defaults as a full record, 220 + 2628 =
  // 2848 bytes. The next two steps feed on each other's output: mode 2 shrinks it to 300 bytes,
  // and mode 1 turns those back into a full record.
  ASSERT_EQ(Run("settings convert --printer P --mode 4 -o " + In("default.bin")).exitCode, 0);
  EXPECT_EQ(Size("default.bin"), 2848u);
  ASSERT_EQ(Run("settings convert --printer P --mode 2 " + In("default.bin") + " -o " + In("old.bin")).exitCode, 0);
  EXPECT_EQ(Size("old.bin"), 300u);
  PxdrvRun run = Run("settings convert --printer P --mode 1 " + In("old.bin") + " -o " + In("back.bin"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Size("back.bin"), 2848u);
  // Goes through RunPxdrv directly, without --state, since the command reads just the file.
  run = RunPxdrv("settings show " + In("back.bin") + " --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["fields"]["dmDriverVersion"], 345);

  // The temporary stream closes at the end of the statement, so the 100 zero bytes are on disk
  // before a command reads them.
  std::ofstream(state_ / "short.bin", std::ios::binary) << std::string(100, '\0');
  // Wrong use (mode 3, mode 1 without an input, an unknown printer) gives 2; an input file with
  // unusable content gives 1.
  const struct {
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"settings convert --printer P --mode 3 -o " + In("x.bin"), 2},
      {"settings convert --printer P --mode 1 -o " + In("x.bin"), 2},
      {"settings convert --printer P --mode 1 " + In("short.bin") + " -o " + In("x.bin"), 1},
      {"settings convert --printer Nobody --mode 4 -o " + In("x.bin"), 2},
  };
  for (const auto& c : cases) {
    run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // All cases name the same output, so checking inside the loop ties a stray file to the case
    // that wrote it.
    EXPECT_FALSE(std::filesystem::exists(state_ / "x.bin"));
  }
}

// The record's first words are little-endian: 2c01 is 0x012C = 300 and 3c00 is 0x003C = 60. The
// four bytes plus 112 / 2 = 56 zero bytes make the 60 that PrinterDataSize also states.
TEST_F(QueryCommands, UpgradeRunsTheDriversUpgrade) {
  // An old private data record: version 300, 60 bytes.
  PxdrvRun run = Run("printer data P --set PrinterDataSize=dword:60 --set PrinterData=binary:2c013c00" +
                     std::string(112, '0'));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = Run("printer upgrade P");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = Run("printer show P");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json shown = nlohmann::json::parse(run.out);
  // The upgrade must replace the old record by one of the present version and size, the same 345
  // and 108 that a newly added printer has.
  EXPECT_EQ(shown["PrinterData"]["pdVersion"], 345);
  EXPECT_EQ(shown["PrinterData"]["pdSize"], 108);
  EXPECT_EQ(Run("printer upgrade Nobody").exitCode, 2);
}

}  // namespace
