// Secure printing from a saved record: the PIN reaches the printer, and user
// and job names typed by anyone never reach the stream as commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "application_settings.h"
#include "print_job.h"
#include "support/printer_job.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The PJL header of a secure job printed with these names: from after the
// universal exit up to the language switch.
std::string Header(const std::string& user, const std::string& job) {
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / "secure.prn";
  const PxdrvRun run = RunPxdrv("print --quiet --set holdMode=769 --set holdPin=42 --set holdUserName=" +
                                ShellQuote(user) + " --set holdJobName=" + ShellQuote(job) + " --pages 1 " +
                                ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " +
                                ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string stream = Read(out);
  EXPECT_EQ(stream.rfind("\x1B%-12345X", 0), 0u);
  const size_t pcl = stream.find("@PJL ENTER LANGUAGE=PCL\n");
  return pcl == std::string::npos || pcl < 9 ? std::string() : stream.substr(9, pcl - 9);
}

TEST(SecurePrint, HostileNamesStayInsideTheirHeaderLines) {
  struct Case {
    const char* name;
    std::string user;
    std::string job;
  };
  const Case cases[] = {
      {"quotes", "ev\"il\"", "\"; @PJL SET X=1"},
      {"line ends", "a\r\n@PJL SET DUPLEX=ON", "b\n@PJL ENTER LANGUAGE=PCL\n"},
      {"escape bytes", "x\x1B" "E", "y\x1B%-12345X@PJL RESET"},
  };
  const std::string plain = Header("alice", "report");
  ASSERT_NE(plain.find("@PJL SET HOLDTYPE=PRIVATE\n@PJL SET HOLDKEY=42\n"), std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header = Header(c.user, c.job);
    // The same lines as with plain names, none of them an escape.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), std::count(plain.begin(), plain.end(), '\n'));
    EXPECT_EQ(std::count(header.begin(), header.end(), '\r'), std::count(plain.begin(), plain.end(), '\r'));
    EXPECT_EQ(header.find('\x1B'), std::string::npos);
    EXPECT_NE(header.find("@PJL SET HOLDKEY=42\n"), std::string::npos);
    const size_t name = header.find("@PJL JOB NAME=\"");
    ASSERT_NE(name, std::string::npos);
    const auto line = header.begin() + static_cast<std::ptrdiff_t>(name);
    EXPECT_EQ(std::count(line, std::find(line, header.end(), '\n'), '"'), 2);
  }
}

// The printer gets the PIN with the job; the job's record keeps it only while
// the job has not reached the printer, so that it can be tried again.
TEST(SecurePrint, PinLeavesTheJobsRecordOnceTheJobIsSent) {
  const TestPrinter installed(SourcePath("models/BITTERN.PPD"));
  const OpenedPrinter printer(installed.Name());
  SettingsRecord settings =
      ApplicationSettings(printer, {"holdMode=769", "holdPin=42", "holdUserName=alice", "holdJobName=report"});
  PrintRequest request;
  request.input = TemporaryStateEnvironment::Directory() / "missing.pdf";
  request.output = TemporaryStateEnvironment::Directory() / "pin.prn";
  request.pages = "1";
  EXPECT_ANY_THROW(PrintJob(printer, settings, request));
  EXPECT_EQ(settings.priv.holdPin, 42);

  request.input = SourcePath("examples/example.pdf").string();
  PrintJob(printer, settings, request);
  EXPECT_NE(Read(request.output).find("@PJL SET HOLDKEY=42\n"), std::string::npos);
  EXPECT_EQ(settings.priv.holdPin, NO_HOLD_PIN);
}

}  // namespace
