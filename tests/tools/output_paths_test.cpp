// Where pxdrv's output goes: FIFOs, devices, symbolic links and folders as
// -o, what a killed run left behind, and render's page limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, so that listings show only its files.
fs::path Folder() {
  // Named after the running test, so a second call within the same test gives the same folder, and
  // two tests of the same name would share one.
  const fs::path folder =
      TemporaryStateEnvironment::Directory() / testing::UnitTest::GetInstance()->current_test_info()->name();
  // Makes the parent folders too and accepts a folder that is already there, whose files then stay
  // in it.
  fs::create_directories(folder);
  return folder;
}

// Reads to the end of the file. On a FIFO that means until the last writer closes its end, and a
// file that cannot be opened gives an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lists one level only. The order of a directory_iterator is unspecified, so the names are sorted
// and the tests can compare them with a literal list in alphabetical order.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string PrintTo(const fs::path& out) {
  return "print --quiet " + ShellQuote(SourcePath("examples/example.pdf").string()) + " -o " + ShellQuote(out.string());
}

std::string CompileTo(const fs::path& out) {
  return "model compile " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) + " -o " + ShellQuote(out.string());
}

// The id of a process that has ended.
pid_t EndedProcess() {
  // The child leaves with _exit, so it runs none of the test program's exit handlers and flushes
  // none of its buffers. waitpid then reaps it: until that call the id would still belong to a
  // zombie, which can look like a living process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(OutputPaths, AFifoGetsTheBytesStraightThrough) {
  const fs::path folder = Folder();
  const PxdrvRun toFile = RunPxdrv(PrintTo(folder / "plain.prn"));
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader has to be waiting before pxdrv starts. Opening a FIFO for reading blocks until a
  // writer opens it, and the other way round, so doing both in turn on one thread would hang.
  std::thread reader([&] { received = Read(fifo); });
  const PxdrvRun run = RunPxdrv(PrintTo(fifo));
  // The reader ends once pxdrv has closed the FIFO. Only after the join may this thread look at
  // received.
  reader.join();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The same job as to a plain file, but for the time in its PJL header.
  const std::string plain = Read(folder / "plain.prn");
  // The time in the header may differ between the two runs but not in length, so the sizes must
  // match. The contents are compared from the middle on: of a 1000-byte job, bytes 500 to 999 must
  // be the same, which leaves the header at the start out of it.
  EXPECT_EQ(received.size(), plain.size());
  EXPECT_TRUE(received.ends_with(plain.substr(plain.size() / 2))) << "the FIFO's reader gets the whole job";
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO stays in place";
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"fifo", "plain.prn"}));
}

TEST(OutputPaths, ASymbolicLinkStaysAndItsTargetIsReplaced) {
  const fs::path folder = Folder();
  fs::create_directory(folder / "real");
  std::ofstream(folder / "real" / "old.prn") << "old";
  std::ofstream(folder / "real" / "old.bpd") << "old";
  // The link targets are relative, so they resolve from the folder that holds the links.
  fs::create_symlink("real/old.prn", folder / "print-link");
  fs::create_symlink("real/old.bpd", folder / "compile-link");
  for (const fs::path& link : {folder / "print-link", folder / "compile-link"}) {
    const PxdrvRun run = RunPxdrv(link.filename() == "print-link" ? PrintTo(link) : CompileTo(link));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    // file_size follows the link. The old target held the 3 bytes of "old", so a larger size shows
    // that the new output is reached through the link.
    EXPECT_GT(fs::file_size(link), 3u) << link;
  }
  EXPECT_EQ(Names(folder / "real"), (std::vector<std::string>{"old.bpd", "old.prn"})) << "no temporary left";
}

TEST(OutputPaths, ADeviceThatFailsOrAFolderIsAClearErrorAndStaysAsItWas) {
  const fs::path folder = Folder();
  struct Case {
    std::string arguments;
    const char* message;
  };
  const Case cases[] = {
      {PrintTo("/dev/full"), "cannot write /dev/full: "},
      {CompileTo("/dev/full"), "cannot write /dev/full: the disk is full"},
      {PrintTo(folder), "is a folder, not a file"},
      {CompileTo(folder), "is a folder, not a file"},
  };
  // The same checks run for print and for compile, since each command writes its output file
  // itself.
  for (const Case& c : cases) {
    const PxdrvRun run = RunPxdrv(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("error "), std::string::npos) << run.err;
  }
  // stat asks about the node after both commands have run. Had the output been renamed over it,
  // /dev/full would now be a regular file and S_ISCHR would be false.
  struct stat info {};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node is not replaced";
  EXPECT_TRUE(Names(folder).empty());
}

TEST(OutputPaths, TheNextRunRemovesWhatAKilledRunLeft) {
  const fs::path folder = Folder();
  // The leftovers carry a process id in their names. One id belongs to a process that is gone, the
  // other to this test, which is sure to be alive while pxdrv runs.
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  for (const std::string& name : {"out.prn.pxdrv-tmp-" + dead + "-1", "out.prn.pxdrv-tmp-" + alive + "-1"}) {
    std::ofstream(folder / name) << "part";
  }
  const fs::path deadState = fs::temp_directory_path() / ("pxdrv-state-" + dead + "-1");
  const fs::path aliveState = fs::temp_directory_path() / ("pxdrv-state-" + alive + "-1");
  // The dead state folder gets a subfolder, so removing it takes a recursive delete.
  fs::create_directories(deadState / "C");
  fs::create_directories(aliveState);
  const PxdrvRun run = RunPxdrv(PrintTo(folder / "out.prn"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"out.prn", "out.prn.pxdrv-tmp-" + alive + "-1"}))
      << "only what the ended process left goes";
  EXPECT_FALSE(fs::exists(deadState));
  EXPECT_TRUE(fs::exists(aliveState));
  // pxdrv must leave this folder alone, so the test clears it away itself. It is empty, and a
  // plain remove is enough.
  fs::remove(aliveState);
}

TEST(RenderPages, ALimitAndARangeBoundThePagesWritten) {
  const fs::path folder = Folder();
  const fs::path stream = folder / "blank.prn";
  // Each form feed ends a page, so the stream holds 300 blank pages, well above the limit of 100
  // that the first case meets.
  std::ofstream(stream) << std::string(300, '\f');
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string options;
    int exitCode;
    std::size_t pages;  // PNG files written
    const char* message;
  };
  // Stopping at the limit still keeps the pages written so far and exits with 1, while a bad
  // option or output exits with 2 and writes none. In the last case the range 2,4-5,299- picks
  // pages 2, 4, 5, 299 and 300, which makes 5 files, and --max-pages 0 does not hold them back.
  const Case cases[] = {
      {"-o " + ShellQuote((folder / "all").string()), 1, 100, "stopped after 100 pages, the limit"},
      {"--max-pages 3 -o " + ShellQuote((folder / "three").string()), 1, 3, "stopped after 3 pages"},
      {"--pages x -o " + ShellQuote((folder / "bad").string()), 2, 0, "--pages"},
      {"-o " + ShellQuote(fifo.string()), 2, 0, "is a device or FIFO"},
      {"--max-pages 0 --pages 2,4-5,299- -o " + ShellQuote((folder / "some").string()), 0, 5, ""},
  };
  for (const Case& c : cases) {
    // Clears the pages of the case before, so that the count below is of this case alone.
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".png") fs::remove(entry.path());
    }
    const PxdrvRun run = RunPxdrv("render " + ShellQuote(stream.string()) + " " + c.options);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.options << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The two names taken off are blank.prn and the FIFO, which stay in the folder through all the
    // cases.
    EXPECT_EQ(Names(folder).size() - 2, c.pages) << c.options;
  }
  // The files left are those of the last case. Their numbers are the page's place in the stream,
  // not a running count of the files written: page 299 is the fourth file but is called
  // some-299.png.
  EXPECT_TRUE(fs::exists(folder / "some-299.png"));
  EXPECT_TRUE(fs::exists(folder / "some-4.png"));
  EXPECT_FALSE(fs::exists(folder / "some-3.png"));
}

}  // namespace
