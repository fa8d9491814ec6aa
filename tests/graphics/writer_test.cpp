// The writer between the driver and the spooler: buffering, direct sends of
// large writes, the language switch, failed and short spooler writes.
#include <gtest/gtest.h>

#include <string>

#include "support/printer_job.h"
#include "support/state.h"
#include "writer_fixture.h"

namespace {

// Cycles through 23 consecutive characters. 23 does not divide 4096, so a dropped or repeated
// 4096-byte chunk shifts the sequence and shows. From 'a' it runs to 'w', from 'A' to 'W', so two
// patterns in one test share no byte.
std::string Pattern(std::size_t length, char first) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(first + i % 23);
  return bytes;
}

bool Write(DeviceRecord* device, const std::string& bytes) {
  return WriteBytes(device, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Members are destroyed in reverse order, so the device goes before the job and the printer whose
// handle it writes to.
class WriterTest : public testing::Test {
 protected:
  // The fault is set without naming a printer or device, so one left over could reach the next
  // test.
  void TearDown() override { PxSetWritePrinterFault(PX_WRITE_NORMAL, 0); }

  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  TestJob job_{printer_.Handle()};
  WriterDevice device_{printer_.Handle()};
};

TEST_F(WriterTest, SmallWritesWaitInTheBufferUntilFlushed) {
  // The literal is split because E is a hex digit: in one piece the compiler would read it as part
  // of the \x escape.
  ASSERT_TRUE(WriteText(device_.get(), "\x1b" "E"));
  ASSERT_TRUE(Write(device_.get(), "abc"));
  EXPECT_EQ(device_.Pending(), "\x1b" "Eabc");
  ASSERT_TRUE(FlushOutput(device_.get()));
  EXPECT_EQ(device_->outCount, 0u);
  EXPECT_EQ(device_->outCursor, device_->outBuffer);
  EXPECT_EQ(job_.Finish(), "\x1b" "Eabc");
}

struct LargeWriteCase {
  std::size_t pending;
  std::size_t length;
  std::size_t pendingAfter;  // what stays in the buffer; the rest went to the spooler
};

class LargeWriteTest : public WriterTest, public testing::WithParamInterface<LargeWriteCase> {};

// Pending bytes that leave no room are flushed first, then the new bytes are sent directly or
// buffered. With 10 pending and 9000 new, the 10 go out, two chunks of 4096 follow, and 9000 -
// 8192 = 808 stay. A rest of 3000 is sent, one of 1000 is kept.
TEST_P(LargeWriteTest, SendsAllButTheLastKilobyteStraightToTheSpooler) {
  const LargeWriteCase& c = GetParam();
  const std::string first = Pattern(c.pending, 'a');
  const std::string second = Pattern(c.length, 'A');
  ASSERT_TRUE(Write(device_.get(), first));
  ASSERT_TRUE(Write(device_.get(), second));
  EXPECT_EQ(device_->outCount, c.pendingAfter);
  // What stays must be the newest bytes in their order, so the expected text is the tail of both
  // writes joined.
  EXPECT_EQ(device_.Pending(), (first + second).substr(first.size() + second.size() - c.pendingAfter));
  ASSERT_TRUE(FlushOutput(device_.get()));
  EXPECT_EQ(job_.Finish(), first + second);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeWriteTest,
                         testing::Values(LargeWriteCase{0, 5000, 904},    // 4096 sent directly
                                         LargeWriteCase{2000, 3000, 0},   // 2000 flushed, 3000 sent
                                         LargeWriteCase{0, 4096, 4096},   // fits exactly
                                         LargeWriteCase{1, 4096, 0},      // 1 flushed, 4096 sent
                                         LargeWriteCase{10, 9000, 808},   // two chunks of 4096
                                         LargeWriteCase{4000, 1000, 1000}));  // 4000 flushed

// A switch is written only when the language changes, so SP1; follows IN; without one. The digit
// in the switch follows penPositionMode: 0 for the first pair, 1 after it is set.
TEST_F(WriterTest, TheLanguageSwitchPrecedesTheFirstByteOfTheOtherLanguage) {
  ASSERT_TRUE(WriteText(device_.get(), "A"));
  ASSERT_TRUE(WriteHpgl(device_.get(), "IN;", 3));
  ASSERT_TRUE(WriteHpgl(device_.get(), "SP1;", 4));
  ASSERT_TRUE(WriteText(device_.get(), "B"));
  device_->penPositionMode = 1;
  ASSERT_TRUE(WriteHpgl(device_.get(), "PU;", 3));
  ASSERT_TRUE(WriteText(device_.get(), "C"));
  ASSERT_TRUE(FlushOutput(device_.get()));
  EXPECT_EQ(job_.Finish(), "A\x1b%0BIN;SP1;\x1b%0AB\x1b%1BPU;\x1b%1AC");
}

// 9000 bytes are too many for the buffer, yet the switch must still land between the pending "pcl"
// and the first vector byte.
TEST_F(WriterTest, ALargeWriteOfTheOtherLanguageIsSwitchedToFirst) {
  const std::string vectors = Pattern(9000, 'a');
  ASSERT_TRUE(WriteText(device_.get(), "pcl"));
  ASSERT_TRUE(WriteHpgl(device_.get(), vectors.data(), static_cast<DWORD>(vectors.size())));
  ASSERT_TRUE(FlushOutput(device_.get()));
  EXPECT_EQ(job_.Finish(), "pcl\x1b%0B" + vectors);
  // The switch back to PCL is only noted in nextLanguage; it is not written until more bytes need
  // it, so the output ends with the vectors.
  EXPECT_EQ(device_->currentLanguage, LANGUAGE_HPGL);
  EXPECT_EQ(device_->nextLanguage, LANGUAGE_PCL);
}

// Dropped writes still report success. 5000 bytes and "small" cover a write larger than the buffer
// and one that fits, and neither may reappear once sending is on again.
TEST_F(WriterTest, BytesOfADeviceThatIsNotSendingAreDropped) {
  device_->sending = 0;
  ASSERT_TRUE(Write(device_.get(), Pattern(5000, 'a')));
  ASSERT_TRUE(Write(device_.get(), "small"));
  ASSERT_TRUE(FlushOutput(device_.get()));
  device_->sending = 1;
  ASSERT_TRUE(Write(device_.get(), "kept"));
  ASSERT_TRUE(FlushOutput(device_.get()));
  EXPECT_EQ(job_.Finish(), "kept");
}

struct FaultCase {
  DWORD kind;
  const char* expectedOutput;  // what the spooler received before the fault
};

class WriteFaultTest : public WriterTest, public testing::WithParamInterface<FaultCase> {};

// The first write only fills the buffer, so the fault shows at the flush. The failure then sticks
// in stateFlags: the spooler works again, but each further write is refused and WriteFormatted
// returns -1.
TEST_P(WriteFaultTest, AfterAFailedOrShortWriteNothingMoreIsSent) {
  PxSetWritePrinterFault(GetParam().kind, 10);
  ASSERT_TRUE(Write(device_.get(), "0123456789abcdef"));
  EXPECT_FALSE(FlushOutput(device_.get()));
  EXPECT_TRUE(device_->stateFlags & STATE_WRITE_FAILED);
  EXPECT_EQ(device_->outCount, 0u);

  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  EXPECT_FALSE(Write(device_.get(), "more"));
  EXPECT_FALSE(Write(device_.get(), Pattern(6000, 'a')));
  EXPECT_FALSE(WriteHpgl(device_.get(), "IN;", 3));
  EXPECT_EQ(WriteFormatted(device_.get(), "%d", 5), -1);
  EXPECT_EQ(device_->outCount, 0u);
  EXPECT_TRUE(FlushOutput(device_.get()));  // nothing pending, nothing sent
  EXPECT_EQ(job_.Finish(), GetParam().expectedOutput);
}

// "head" is flushed ahead of the 6000 bytes and passes, as its 4 bytes stay within the limit of
// 10. The next send crosses the limit: a failed write delivers nothing of it, a short one the
// remaining 10 - 4 = 6 bytes.
TEST_P(WriteFaultTest, ADirectSendThatFailsEndsTheWrite) {
  ASSERT_TRUE(Write(device_.get(), "head"));
  PxSetWritePrinterFault(GetParam().kind, 10);
  EXPECT_FALSE(Write(device_.get(), Pattern(6000, 'a')));
  EXPECT_TRUE(device_->stateFlags & STATE_WRITE_FAILED);
  EXPECT_EQ(device_->outCount, 0u);
  PxSetWritePrinterFault(PX_WRITE_NORMAL, 0);
  EXPECT_FALSE(Write(device_.get(), "tail"));
  EXPECT_EQ(job_.Finish(), std::string("head") + (GetParam().kind == PX_WRITE_SHORT ? Pattern(6, 'a') : ""));
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest,
                         testing::Values(FaultCase{PX_WRITE_FAIL, ""}, FaultCase{PX_WRITE_SHORT, "0123456789"}));

}  // namespace
