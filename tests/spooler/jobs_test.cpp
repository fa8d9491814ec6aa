/*
 * Takes print jobs through their life on a printer installed for each test: a job is started, fed
 * with writes, then ended, aborted or dropped by closing the handle, and the file left behind is
 * compared with the bytes sent. The fixture remembers the output path when a job starts, so later
 * checks look at the same file the spooler was given. Bytes become visible under that path only
 * after the job has ended well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "printer_fixture.h"
#include "pxwin/spooler.h"
#include "support/state.h"

namespace {

class JobTest : public PrinterTest {
 protected:
  void TearDown() override {
    // The fault call takes no printer handle, so a setting could outlive this printer. Resetting
    // it here also covers a test that stopped at a failed assertion.
    PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
    PrinterTest::TearDown();
  }
  // Starts a job writing to a file of the state directory named after the test.
  DWORD Start(const char16_t* document = u"Quarterly report") {
    // The path is set before the job starts and depends only on the test's name. A second, refused
    // call in the same test therefore leaves output_ naming the first job's file.
    output_ = TemporaryStateEnvironment::Directory() / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".prn");
    outputWide_ = Wide(output_.string());
    DOC_INFO_1W info{const_cast<LPWSTR>(document), outputWide_.data(), nullptr};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // The length comes from the string's size, not from a terminator, so zero bytes in the data
  // would be sent too.
  BOOL Write(const std::string& bytes, DWORD* written) {
    return WritePrinter(printer_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), written);
  }
  // Needs an earlier Start, because the directory to search is taken from output_.
  void ExpectNoTemporaryFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(output_.parent_path())) {
      EXPECT_EQ(entry.path().string().find(".pxdrv-tmp-"), std::string::npos) << entry.path();
    }
  }
  std::filesystem::path output_;
  std::u16string outputWide_;
};

}  // namespace

TEST_F(JobTest, BytesReachTheOutputFileWhenTheJobEnds) {
  DWORD job = Start();
  ASSERT_NE(job, 0u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(Write("\x1b%-12345X@PJL\n", &written));
  // ESC is one byte, "%-12345X" eight, "@PJL" four and the newline one, which makes 14.
  EXPECT_EQ(written, 14u);
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write(std::string(10000, 'x'), &written));
  ASSERT_TRUE(EndPagePrinter(printer_));

  DWORD needed = 0;
  // With no buffer the call fails but reports the size, which the next call then supplies.
  EXPECT_FALSE(GetJobW(printer_, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobW(printer_, job, 1, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(info->JobId, job);
  EXPECT_EQ(std::u16string(info->pDocument), u"Quarterly report");
  EXPECT_EQ(std::u16string(info->pPrinterName), name_);
  EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
  EXPECT_EQ(info->Status, JOB_STATUS_SPOOLING);
  // The first write came before StartPagePrinter and adds no page; the one start and end pair
  // counts as one.
  EXPECT_EQ(info->TotalPages, 1u);
  EXPECT_GE(info->Submitted.wYear, 2024);
  EXPECT_FALSE(GetJobW(printer_, job, 2, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_FALSE(GetJobW(printer_, job + 1000, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  EXPECT_FALSE(std::filesystem::exists(output_)) << "never half written";
  ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  EXPECT_EQ(ReadWholeFile(output_), "\x1b%-12345X@PJL\n" + std::string(10000, 'x'));
  EXPECT_FALSE(GetJobW(printer_, job, 1, buffer.data(), needed, &needed)) << "a finished job leaves the queue";
}

// Small writes are gathered into large ones and a write larger than the
// gathering goes on its own: the file holds every byte in order.
TEST_F(JobTest, ManySmallAndSomeLargeWritesKeepTheirOrder) {
  ASSERT_NE(Start(), 0u) << GetLastError();
  std::string expected;
  DWORD written = 0;
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 700 to 712 bytes and letters from a to z, so neighbouring pieces differ and
    // a swap or loss shows in the comparison.
    const std::string piece = std::string(700 + i % 13, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(Write(piece, &written));
    EXPECT_EQ(written, piece.size());
    expected += piece;
    // One large write falls in the middle of the small ones and the other comes right before the
    // job ends. Each is 3 MiB, filled with '0' for i = 1000 and '9' for i = 2999.
    if (i == 1000 || i == 2999) {
      const std::string large(3 << 20, static_cast<char>('0' + i % 10));
      ASSERT_TRUE(Write(large, &written));
      expected += large;
    }
  }
  ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  // Compared as a plain truth value, because EXPECT_EQ would print both strings of over 8 million
  // bytes on a mismatch.
  EXPECT_TRUE(ReadWholeFile(output_) == expected);
  ExpectNoTemporaryFiles();
}

TEST_F(JobTest, WithoutAnOutputFileTheJobGoesToTheSpoolFolder) {
  DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job, 0u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(Write("data", &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  char spooled[32];
  // The job number is padded to five digits: job 7 is spooled as 00007.SPL.
  std::snprintf(spooled, sizeof spooled, "%05u.SPL", job);
  EXPECT_EQ(ReadWholeFile(TemporaryStateEnvironment::Directory() / "C/Windows/System32/spool/PRINTERS" / spooled), "data");
}

TEST_F(JobTest, JobErrors) {
  // Starts at a value other than zero, so the check below proves that the failed write sets it.
  DWORD written = 7;
  EXPECT_FALSE(Write("x", &written));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  DOC_INFO_1W emf{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"NT EMF 1.008")};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&emf)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);
  // A missing directory is reported when the job starts, before any data is sent.
  DOC_INFO_1W missing{const_cast<LPWSTR>(u"doc"), const_cast<LPWSTR>(u"/nonexistent/dir/out.prn"), nullptr};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&missing)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_NE(Start(), 0u);
  EXPECT_EQ(Start(), 0u) << "one job at a time per handle";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
  // The refused second start leaves the first job open, so this write still succeeds.
  ASSERT_TRUE(Write("abandoned", &written));
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_FALSE(std::filesystem::exists(output_));
  ExpectNoTemporaryFiles();
}

TEST_F(JobTest, ClosingWithAnOpenJobDiscardsIt) {
  ASSERT_NE(Start(), 0u);
  DWORD written = 0;
  ASSERT_TRUE(Write("partial", &written));
  ASSERT_TRUE(installed_->Close());
  // The handle was closed by the line above and must not be used again.
  printer_ = nullptr;
  EXPECT_FALSE(std::filesystem::exists(output_));
  ExpectNoTemporaryFiles();
}

TEST_F(JobTest, FaultHookFailsOrShortensWrites) {
  ASSERT_NE(Start(), 0u);
  DWORD written = 0;
  // The limit counts bytes over several writes: 6 fit within 10, but 6 more would make 12, so the
  // second write fails whole.
  PxSetWritePrinterFault(PX_WRITE_FAIL, 10);
  EXPECT_TRUE(Write("123456", &written));
  EXPECT_FALSE(Write("789012", &written)) << "passes the limit";
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  EXPECT_EQ(written, 0u);
  // One more byte would only make 7, yet it is refused: after the first failure, the size no
  // longer matters.
  EXPECT_FALSE(Write("1", &written)) << "stays failed";

  // A new setting clears the failure and counts from zero. The 6 bytes already written do not use
  // up the limit of 4, so "abcd" is taken from "abcdef".
  PxSetWritePrinterFault(PX_WRITE_SHORT, 4);
  EXPECT_TRUE(Write("abcdef", &written));
  EXPECT_EQ(written, 4u);
  // With the limit used up, a short write still returns TRUE and only the count of 0 tells the
  // caller that nothing was taken.
  EXPECT_TRUE(Write("gh", &written));
  EXPECT_EQ(written, 0u);

  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  EXPECT_TRUE(Write("!", &written));
  EXPECT_EQ(written, 1u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The file holds just the bytes reported as written: 6, then 4, then 1.
  EXPECT_EQ(ReadWholeFile(output_), "123456abcd!");
}
