// End to end through a real CUPS scheduler: cupsd started by the test in a
// folder of its own, listening on loopback only, with our filter and driver
// program in its ServerBin; a printer installed with lpadmin from the driver
// listing, whose device is a file; jobs printed with lp and options, and the
// printer stream read back. Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "endtoend/device_geometry.h"
#include "endtoend/page_compare.h"
#include "endtoend/page_images.h"
#include "stream/decoder.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr auto SCHEDULER_START = std::chrono::seconds(20);
constexpr auto JOB_TIME = std::chrono::seconds(180);
constexpr const char* CUPS_PROGRAMS = "/usr/lib/cups";

fs::path BinaryDirectory() {
  const char* bin = std::getenv("PXDRV_BIN");
  return bin != nullptr ? bin : PXDRV_BINARY_DIR "/bin";
}

// A free TCP port on the loopback interface, as the system hands one out.
int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// cupsd in a temporary folder: its configuration, spool, logs and a
// ServerBin that holds CUPS's own programs beside our filter and driver.
class Scheduler {
 public:
  Scheduler() {
    char pattern[] = "/tmp/pxdrv-cupsd-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const char* folder : {"bin", "bin/filter", "bin/driver", "spool", "cache", "state", "log", "etc"}) {
      fs::create_directories(root_ / folder);
    }
    // Filters run as the scheduler's user; they write their scratch files and the device file here.
    for (const char* folder : {"tmp", "out"}) {
      fs::create_directories(root_ / folder);
      fs::permissions(root_ / folder, fs::perms::all | fs::perms::sticky_bit);
    }
    for (const auto& entry : fs::directory_iterator(CUPS_PROGRAMS)) {
      const std::string name = entry.path().filename().string();
      if (name != "filter" && name != "driver") fs::create_symlink(entry.path(), root_ / "bin" / name);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(CUPS_PROGRAMS) / "filter")) {
      fs::create_symlink(entry.path(), root_ / "bin/filter" / entry.path().filename());
    }
    InstallDriver();
    port_ = FreeLoopbackPort();
    const std::string r = root_.string();
    WriteText(root_ / "etc/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                            "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n");
    WriteText(root_ / "etc/cups-files.conf",
              "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " + r +
                  "/cache\nStateDir " + r + "/state\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n" +
                  "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                  "/log/page_log\nFileDevice Yes\nSystemGroup root\n");
  }

  ~Scheduler() {
    Stop();
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts cupsd in the foreground, as a child of the test; false with the
  // reason when it does not answer in time.
  bool Start(std::string& why) {
    if (root_.empty() || port_ == 0) {
      why = "no scratch folder or no free port";
      return false;
    }
    const std::string conf = (root_ / "etc/cupsd.conf").string();
    const std::string files = (root_ / "etc/cups-files.conf").string();
    const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      why = "cannot start cupsd";
      pid_ = 0;
      return false;
    }
    for (const auto end = steady_clock::now() + SCHEDULER_START; steady_clock::now() < end;) {
      if (Client("lpstat -r").exitCode == 0) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        why = "cupsd ended: " + ErrorLog();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why = "cupsd does not answer: " + ErrorLog();
    return false;
  }

  // A CUPS client command against this scheduler, ended after 60 seconds.
  PxdrvRun Client(const std::string& command) const {
    return RunCommand("CUPS_SERVER=127.0.0.1:" + std::to_string(port_) + " timeout 60 " + command);
  }

  // Waits for the job to end: "completed", or what the scheduler said of it.
  std::string WaitForJob(const std::string& id) const {
    const std::string number = id.substr(id.rfind('-') + 1);
    const std::string tag = "[Job " + number + "] ";
    for (const auto end = steady_clock::now() + JOB_TIME; steady_clock::now() < end;) {
      const std::string log = ErrorLog();
      if (log.find(tag + "Job completed.") != std::string::npos) return "completed";
      for (const char* failure : {"Job stopped", "Job aborted", "Job canceled"}) {
        if (log.find(tag + failure) != std::string::npos) return std::string(failure) + ":\n" + log;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "no end in time:\n" + ErrorLog();
  }

  std::string ErrorLog() const { return ReadWholeFile(root_ / "log/error_log"); }
  fs::path Device() const { return root_ / "out/job.prn"; }

 private:
  // SIGTERM, and SIGKILL when cupsd has not ended within ten seconds.
  void Stop() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  // Our programs, libraries and models in the scratch folder: the filter runs
  // as CUPS's own user, who may not reach the build tree (a checkout in /root).
  void InstallDriver() {
    const fs::path build = BinaryDirectory() / "..";
    const fs::path ours = root_ / "pxdrv";
    for (const char* folder : {"bin", "lib", "share/pxdrv/models"}) fs::create_directories(ours / folder);
    for (const char* program : {"pxdrv", "pxdrv-cups"}) fs::copy_file(build / "bin" / program, ours / "bin" / program);
    for (const auto& entry : fs::directory_iterator(build / "lib")) {
      if (entry.path().extension() == ".so") fs::copy_file(entry.path(), ours / "lib" / entry.path().filename());
    }
    fs::copy(build / "share/pxdrv/models", ours / "share/pxdrv/models");
    // CUPS keeps LD_LIBRARY_PATH from its filters: wrappers set it.
    const auto wrapper = [&](const fs::path& file, const std::string& command) {
      WriteText(file, "#!/bin/sh\nLD_LIBRARY_PATH=" + ShellQuote((ours / "lib").string()) +
                          "\nexport LD_LIBRARY_PATH\nexec " + command + " \"$@\"\n");
      fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    };
    wrapper(root_ / "bin/filter/pxdrv-cups", ShellQuote((ours / "bin/pxdrv-cups").string()));
    wrapper(root_ / "bin/driver/pxdrv", ShellQuote((ours / "bin/pxdrv").string()) + " cups");
  }

  fs::path root_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// The request id lp answers with ("request id is pxtest-3 (1 file(s))").
std::string RequestId(const std::string& out) {
  const std::string lead = "request id is ";
  const std::size_t at = out.find(lead);
  if (at == std::string::npos) return {};
  const std::size_t start = at + lead.size();
  return out.substr(start, out.find(' ', start) - start);
}

// What CUPS's own PDF filter hands ours for the job: the reference to compare with.
fs::path HandedDocument(const fs::path& ppd, const std::string& options, const fs::path& pdf) {
  const fs::path handed = TemporaryStateEnvironment::Directory() / "cups-handed.pdf";
  const PxdrvRun run = RunCommand("PPD=" + ShellQuote(ppd.string()) + " timeout 60 " + CUPS_PROGRAMS +
                                  "/filter/pdftopdf 1 root example.pdf 1 " + ShellQuote(options) + " " +
                                  ShellQuote(pdf.string()) + " > " + ShellQuote(handed.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return handed;
}

class CupsPrint : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/lib/cups/filter/pdftopdf"}) {
      if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed (scripts/install-deps installs CUPS)";
    }
    if (!fs::exists(BinaryDirectory() / "pxdrv-cups")) GTEST_SKIP() << "pxdrv-cups was not built (no libcups)";
    scheduler_.emplace();
    std::string why;
    ASSERT_TRUE(scheduler_->Start(why)) << why;
    // A scheduler that has just started may fail its first listing while it
    // gathers the drivers: ask again until the wait is over.
    PxdrvRun models = scheduler_->Client("lpinfo -m");
    for (const auto end = steady_clock::now() + SCHEDULER_START;
         models.out.find("pxdrv:BITTERN.PPD") == std::string::npos && steady_clock::now() < end;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      models = scheduler_->Client("lpinfo -m");
    }
    ASSERT_NE(models.out.find("pxdrv:BITTERN.PPD Corvane Bittern, pxdrv"), std::string::npos) << models.out << models.err;
    const PxdrvRun add = scheduler_->Client("lpadmin -p pxtest -E -v " +
                                            ShellQuote("file://" + scheduler_->Device().string()) +
                                           " -m pxdrv:BITTERN.PPD -o printer-error-policy=abort-job");
    ASSERT_EQ(add.exitCode, 0) << add.err;
  }

  // Prints with lp and answers the stream the device file received.
  std::string Print(const std::string& arguments) {
    const PxdrvRun lp = scheduler_->Client("lp -d pxtest " + arguments);
    EXPECT_EQ(lp.exitCode, 0) << lp.err;
    const std::string id = RequestId(lp.out);
    EXPECT_NE(id, "") << lp.out;
    if (id.empty()) return {};
    const std::string end = scheduler_->WaitForJob(id);
    EXPECT_EQ(end, "completed");
    return end == "completed" ? ReadWholeFile(scheduler_->Device()) : std::string();
  }

  // Made once CUPS is known to be installed.
  std::optional<Scheduler> scheduler_;
};

TEST_F(CupsPrint, PrintsTheExampleWithTheJobsOptions) {
  const fs::path pdf = SourcePath("examples/example.pdf");
  const std::string stream = Print("-o media=A4 -o sides=two-sided-long-edge -o Resolution=300dpi -n 2 -t Quarterly " +
                                   ShellQuote(pdf.string()));
  ASSERT_FALSE(stream.empty());
  const StreamJob job = DecodeStream(stream);
  EXPECT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 3u) << "the example's three pages";
  for (const StreamPage& page : job.pages) {
    EXPECT_EQ(page.summary.paperCode, 26) << "A4, page " << page.summary.number;
    EXPECT_EQ(page.summary.resolution, 300) << "page " << page.summary.number;
  }
  ASSERT_FALSE(job.Find("&lS").empty());
  EXPECT_EQ(job.Find("&lS").front().value, 1) << "long-edge duplex";
  ASSERT_FALSE(job.Find("&lX").empty());
  EXPECT_EQ(job.Find("&lX").front().value, 2) << "the printer makes the two copies";
  EXPECT_NE(stream.find("@PJL JOB NAME=\"Quarterly\""), std::string::npos);
  EXPECT_NE(stream.find("@PJL PRINTLOG ITEM = 3,"), std::string::npos);
}

// Each sheet as the stream reader draws it, against MuPDF's drawing of the
// page CUPS's PDF filter handed ours.
TEST_F(CupsPrint, PrintsThePagesMuPdfDraws) {
  const fs::path pdf = SourcePath("examples/example.pdf");
  const std::string stream = Print("-o media=Letter -o Resolution=300dpi " + ShellQuote(pdf.string()));
  ASSERT_FALSE(stream.empty());
  const std::string settings = " --set dmPaperSize=1 --set dmPrintQuality=300 --set dmYResolution=300";
  const PageGeometry geometry = DeviceGeometry(SourcePath("models/BITTERN.PPD").string(), settings);
  std::string error;
  const GreyPage printed = DrawFirstSheet(stream, geometry, error);
  ASSERT_EQ(error, "");
  const fs::path ppd = fs::path(PXDRV_BINARY_DIR) / "share/ppd/pxdrv/bittern.ppd";
  const GreyPage reference = RenderPdfPage(HandedDocument(ppd, "media=Letter Resolution=300dpi", pdf), 1, geometry);
  ASSERT_EQ(reference.width, geometry.printableWidth);
  const PageComparison result = ComparePages(printed, reference, geometry.dpiX / 25, geometry.dpiX / 38);
  EXPECT_LE(result.differingShare, 0.005) << "pages in " << KeepPages(printed, reference, "cups-example");
  EXPECT_GT(result.greyPixels, 0);
  EXPECT_LE(std::abs(result.dx), geometry.dpiX / 50);
  EXPECT_LE(std::abs(result.dy), geometry.dpiX / 50);
}

TEST_F(CupsPrint, PrintsCupssTestPage) {
  const fs::path testPage = "/usr/share/cups/data/testprint";
  if (!fs::exists(testPage) || !fs::exists("/usr/lib/cups/filter/bannertopdf")) {
    GTEST_SKIP() << "CUPS's test page or its filter is not installed (cups-filters)";
  }
  const std::string stream = Print("-o media=Letter " + ShellQuote(testPage.string()));
  ASSERT_FALSE(stream.empty());
  const StreamJob job = DecodeStream(stream);
  EXPECT_EQ(job.Errors(), "");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages.front().summary.paperCode, 2) << "Letter";
  EXPECT_EQ(job.pages.front().summary.resolution, 600) << "the model's default";
  EXPECT_GT(job.pages.front().summary.hpglInstructions + job.pages.front().summary.rows, 0u) << "something drawn";
}

}  // namespace
