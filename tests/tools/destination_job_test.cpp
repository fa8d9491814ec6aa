// The destination chosen in the preferences reaches the printed job: a
// record saved by `pxdrv preferences` prints with its output bin, the full
// tray rule and the finisher's options in the job header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DestinationJob : public testing::Test {
 protected:
  // A printer of `model` with the options of `acc`, whose dialog defaults
  // file `defaultsName` shows the Destination section.
  void Install(const std::string& model, const std::string& acc, const std::string& defaultsName) {
    state_ = TemporaryStateEnvironment::Directory() /
             ("destination-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(state_);
    const std::filesystem::path folder = state_ / "C/Windows/System32/spool/drivers/x64/3";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(Run("printer add Out --model " + ShellQuote(SourcePath(model).string())).exitCode, 0);
    ASSERT_EQ(Run("printer data Out --set ACC=dword:" + acc).exitCode, 0);
    std::ofstream(folder / defaultsName) << "[ICONDLG]\nNUM=2\n0=5\n1=0\n";
    ASSERT_EQ(Run("settings convert --printer Out --mode 4 -o " + ShellQuote(File("in.dev"))).exitCode, 0);
  }
  std::string File(const std::string& name) const { return (state_ / name).string(); }
  PxdrvRun Run(const std::string& arguments) const {
    return RunPxdrv(arguments + " --state " + ShellQuote(state_.string()));
  }
  // The job header of a page printed with the record the script saved.
  std::string JobWith(const std::string& script) const {
    std::ofstream(File("script.json")) << script;
    const PxdrvRun preferences = Run("preferences --printer Out --settings " + ShellQuote(File("in.dev")) + " -o " +
                                     ShellQuote(File("out.dev")) + " --script " + ShellQuote(File("script.json")));
    EXPECT_EQ(preferences.exitCode, 0) << preferences.err;
    const PxdrvRun print = Run("print --quiet --printer Out --settings " + ShellQuote(File("out.dev")) + " " +
                               ShellQuote(SourcePath("examples/example.pdf").string()) + " --pages 1 -o " +
                               ShellQuote(File("job.prn")));
    EXPECT_EQ(print.exitCode, 0) << print.err;
    const std::string job = ReadBytes(File("job.prn"));
    return job.substr(0, job.find("@PJL ENTER LANGUAGE"));
  }
  std::filesystem::path state_;
};

TEST_F(DestinationJob, MailboxTrayAndFullRule) {
  Install("tests/fixtures/ui/PXMBOX.PPD", "16384", "PDMBOX.DAT");  // ten mailbox trays
  std::string header = JobWith(R"js([{"tab": "Advanced"}, {"select": 410, "text": "MQ Tray 3"},
                                   {"check": 411, "on": false}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET OUTBIN=MAILBOX3\n@PJL SET BINFULL=STOP\n"), std::string::npos) << header;
  header = JobWith(R"js([{"tab": "Advanced"}, {"select": 410, "text": "Sorter (up to Tray10)"}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET OUTBIN=SORTER\n"), std::string::npos) << header;
  // Mailboxes first: the stacker stops short of them.
  header = JobWith(R"js([{"tab": "Advanced"}, {"select": 416, "index": 2},
                       {"select": 410, "text": "Stacker (up to Tray 8)"}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET OUTBIN=STACKER\n"), std::string::npos) << header;
}

TEST_F(DestinationJob, FinisherWithStapleOrJobOffset) {
  Install("models/BITTERN.PPD", "32", "WBITTdef.dat");  // a finisher
  std::string header = JobWith(R"js([{"tab": "Advanced"}, {"select": 410, "text": "Finisher"},
                                   {"check": 412, "on": true}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET OUTBIN=FINISHER\n@PJL SET STAPLE=ON\n@PJL SET JOBOFFSET=OFF\n"), std::string::npos)
      << header;
  // Job offset takes the staple's place.
  header = JobWith(R"js([{"tab": "Advanced"}, {"select": 410, "text": "Finisher"}, {"check": 412, "on": true},
                       {"check": 413, "on": true}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET STAPLE=OFF\n@PJL SET JOBOFFSET=ON\n"), std::string::npos) << header;
  header = JobWith(R"js([{"tab": "Advanced"}, {"ok": true}])js");
  EXPECT_NE(header.find("@PJL SET OUTBIN=STANDARD\n"), std::string::npos) << header;
}

}  // namespace
