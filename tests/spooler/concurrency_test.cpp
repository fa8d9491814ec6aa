// Two processes changing one printer at once, and a writer or a job killed mid-change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "printer_fixture.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "support/state.h"

namespace {

// Must stay below 1000: values are process * 1000 + index, so the processes write 1000 to 1199 and
// 2000 to 2199 and no value can come from both.
constexpr int VALUES_PER_PROCESS = 200;
// One mebibyte, large enough that storing it takes a while and a kill can land in the middle.
constexpr DWORD BIG_SIZE = 1u << 20;

std::u16string ValueName(int process, int index) {
  return Wide("P" + std::to_string(process) + "_" + std::to_string(index));
}

// Runs `work` in a child process; answers its pid. The child's exit status is
// 0 when work answered true.
template <class Work>
pid_t Spawn(Work work) {
  pid_t pid = fork();
  // _exit skips the exit handlers and buffered output inherited from the test process. A failed
  // check in the child would not reach the parent's test result, so work reports by its answer
  // instead.
  if (pid == 0) _exit(work() ? 0 : 1);
  return pid;
}

// Waits for the child and reaps it; an end by signal counts as failure, just as a nonzero status
// does.
bool ExitedCleanly(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(PrinterTest, TwoProcessesAddingValuesLoseNothing) {
  auto writer = [this](int process) {
    // The process number is copied, because the outer call and its parameter are gone when the
    // inner function runs.
    return [this, process] {
      // Each child opens its own printer rather than sharing the handle inherited from the parent.
      HANDLE printer = Open();
      if (printer == nullptr) return false;
      for (int i = 0; i < VALUES_PER_PROCESS; ++i) {
        DWORD value = static_cast<DWORD>(process * 1000 + i);
        std::u16string name = ValueName(process, i);
        if (SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4) != ERROR_SUCCESS) {
          return false;
        }
        // Both also rewrite one shared value, which must end as one of theirs.
        if (SetPrinterDataW(printer, const_cast<LPWSTR>(u"Shared"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                            4) != ERROR_SUCCESS) {
          return false;
        }
      }
      ClosePrinter(printer);
      return true;
    };
  };
  // Both are started before either is waited for, so that their writes overlap.
  pid_t first = Spawn(writer(1));
  pid_t second = Spawn(writer(2));
  ASSERT_TRUE(ExitedCleanly(first));
  ASSERT_TRUE(ExitedCleanly(second));

  for (int process = 1; process <= 2; ++process) {
    for (int i = 0; i < VALUES_PER_PROCESS; ++i) {
      DWORD value = 0;
      DWORD needed = 0;
      std::u16string name = ValueName(process, i);
      ASSERT_EQ(GetPrinterDataW(printer_, name.data(), nullptr, reinterpret_cast<LPBYTE>(&value), 4, &needed),
                ERROR_SUCCESS)
          << process << "_" << i;
      EXPECT_EQ(value, static_cast<DWORD>(process * 1000 + i));
    }
  }
  DWORD shared = 0;
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Shared"), nullptr, reinterpret_cast<LPBYTE>(&shared), 4,
                            &needed),
            ERROR_SUCCESS);
  // Whichever write came last overall was also the last of its process, with index 199, so just
  // 1199 and 2199 are possible.
  EXPECT_TRUE(shared == 1000 + VALUES_PER_PROCESS - 1 || shared == 2000 + VALUES_PER_PROCESS - 1) << shared;
}

// Installing printers and their forms from two processes at once, as two
// "pxdrv printer add" runs do: every printer and every form is there after.
TEST_F(PrinterTest, TwoProcessesAddingPrintersAndFormsLoseNothing) {
  constexpr int PRINTERS_PER_PROCESS = 10;
  constexpr int FORMS_PER_PRINTER = 5;
  const std::u16string model = TestModelFile().u16string();
  auto installer = [&](int process) {
    return [&, process] {
      for (int p = 0; p < PRINTERS_PER_PROCESS; ++p) {
        const std::u16string name = Wide("Concurrent " + std::to_string(process) + "-" + std::to_string(p));
        if (!PxAddPrinter(name.c_str(), u"Concurrent driver", model.c_str(), nullptr, nullptr, nullptr)) return false;
        // OpenPrinterW takes a writable string, hence the copy.
        std::u16string printerName = name;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(printerName.data(), &printer, &full)) return false;
        for (int f = 0; f < FORMS_PER_PRINTER; ++f) {
          std::u16string form = name + Wide(" form " + std::to_string(f));
          // Form measures are in thousandths of a millimetre: 100 by 200 mm, printable to the
          // edges.
          FORM_INFO_1W info{FORM_PRINTER, form.data(), {100000, 200000}, {0, 0, 100000, 200000}};
          if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info))) return false;
        }
        ClosePrinter(printer);
      }
      return true;
    };
  };
  pid_t first = Spawn(installer(1));
  pid_t second = Spawn(installer(2));
  ASSERT_TRUE(ExitedCleanly(first));
  ASSERT_TRUE(ExitedCleanly(second));

  for (int process = 1; process <= 2; ++process) {
    for (int p = 0; p < PRINTERS_PER_PROCESS; ++p) {
      const std::u16string name = Wide("Concurrent " + std::to_string(process) + "-" + std::to_string(p));
      std::u16string printerName = name;
      HANDLE printer = nullptr;
      ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, nullptr)) << process << "-" << p;
      for (int f = 0; f < FORMS_PER_PRINTER; ++f) {
        std::u16string form = name + Wide(" form " + std::to_string(f));
        DWORD needed = 0;
        // Asking without a buffer fails either way; the error tells the cases apart, as an
        // existing form fails for want of room.
        EXPECT_FALSE(GetFormW(printer, form.data(), 1, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << "the form is there";
        // Forms and printers are removed again here, so later tests in the same state directory do
        // not meet them.
        DeleteFormW(printer_, form.data());
      }
      ClosePrinter(printer);
      EXPECT_TRUE(PxDeletePrinter(name.c_str()));
    }
  }
}

TEST_F(PrinterTest, AKilledWriterLeavesTheOldOrTheNewValue) {
  std::vector<BYTE> big(BIG_SIZE, 0);
  // Starts from a complete value of zeros; the child's rounds start at 1, so a stored 0 would mean
  // that its writes were lost.
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Big"), REG_BINARY, big.data(), BIG_SIZE), ERROR_SUCCESS);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = Spawn([&] {
    HANDLE printer = Open();
    std::vector<BYTE> value(BIG_SIZE);
    // The loop has no normal end: the child stops when it is killed or when a write fails.
    for (BYTE round = 1;; ++round) {
      std::fill(value.begin(), value.end(), round);
      if (SetPrinterDataW(printer, const_cast<LPWSTR>(u"Big"), REG_BINARY, value.data(), BIG_SIZE) != ERROR_SUCCESS) {
        return false;
      }
      // Sent after round 3 has been stored, so the parent knows that at least three complete
      // writes lie behind it.
      if (round == 3) (void)!write(ready[1], "r", 1);
    }
  });
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  // Gives the child time to go on writing, so that the kill is likely to interrupt a store.
  usleep(20000);
  kill(child, SIGKILL);
  int status = 0;
  // The child must be gone before the value is read, or it could still be changing.
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);

  // One byte more than the value needs, so a stored value that had grown would still fit and show
  // up in needed.
  std::vector<BYTE> stored(BIG_SIZE + 1);
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Big"), nullptr, stored.data(), BIG_SIZE + 1, &needed),
            ERROR_SUCCESS);
  ASSERT_EQ(needed, BIG_SIZE);
  EXPECT_GE(stored[0], 3) << "the child's writes were kept";
  // Each round fills the value with a single number, so any byte unlike the first would betray a
  // mix of two writes.
  EXPECT_EQ(std::count(stored.begin(), stored.begin() + BIG_SIZE, stored[0]), static_cast<long>(BIG_SIZE))
      << "one write, whole";
}

TEST_F(PrinterTest, AJobOfAKilledProcessIsClosedByTheNextProcessThatOpensTheSpooler) {
  const std::filesystem::path output = TemporaryStateEnvironment::Directory() / "killed-job.prn";
  std::u16string outputWide = Wide(output.string());
  int reported[2];
  ASSERT_EQ(pipe(reported), 0);
  // The job is left spooling, with bytes in its temporary file, as by a print killed mid-page.
  pid_t spooler = Spawn([&] {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), outputWide.data(), nullptr};
    // The document is never ended, and the child leaves through _exit, so nothing closes the job
    // on its way out.
    DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    DWORD written = 0;
    return job != 0 && WritePrinter(printer_, const_cast<char*>("half"), 4, &written) &&
           write(reported[1], &job, sizeof job) == sizeof job;
  });
  ASSERT_TRUE(ExitedCleanly(spooler));
  DWORD job = 0;
  // The child has already exited, but the id it wrote stays in the pipe until it is read. It was
  // sent only if the job had started and WritePrinter had succeeded.
  ASSERT_EQ(read(reported[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
  close(reported[0]);
  close(reported[1]);
  const auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(output.parent_path())) {
      // The dot at the end of the prefix keeps the finished output, killed-job.prn itself, out of
      // the list.
      if (entry.path().filename().string().starts_with("killed-job.prn.")) names.push_back(entry.path().string());
    }
    return names;
  };
  ASSERT_EQ(leftovers().size(), 1u) << "the killed job's temporary file";
  DWORD needed = 0;
  std::vector<BYTE> buffer(4096);
  // The job is still known here: the death of its process alone did not remove it, so its later
  // absence comes from the new process opening the spooler.
  ASSERT_TRUE(GetJobW(printer_, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));

  // A new process opens its own connection to the state.
  ASSERT_TRUE(ExitedCleanly(Spawn([&] { return Open() != nullptr; })));
  EXPECT_FALSE(GetJobW(printer_, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(leftovers().empty()) << leftovers().front();
  // The half-written job is dropped, not delivered: the four bytes never appear under the output
  // name.
  EXPECT_FALSE(std::filesystem::exists(output));
}
