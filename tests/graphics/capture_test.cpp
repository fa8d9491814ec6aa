// The capture buffer: diverted output, growth in 2048-byte steps, and bytes
// dropped rather than a failed job when it cannot grow.
#include <gtest/gtest.h>

#include <string>

#include "job/capture.h"
#include "support/failure_countdown.h"
#include "writer_fixture.h"

namespace {

// Returns a copy, so the text stays usable when the buffer later grows or is reset.
std::string Captured(const WriterDevice& device) {
  const std::span<const BYTE> bytes = CapturedBytes(device->captureBuffer);
  return std::string(bytes.begin(), bytes.end());
}

// The buffer hangs on the device, and the capture functions take the device; tests read it through
// device_ again after each write.
class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    device_->captureBuffer = NewCaptureBuffer(device_.get(), 2048);
    ASSERT_NE(device_->captureBuffer, nullptr);
  }
  WriterDevice device_;
};

TEST_F(CaptureTest, ANewBufferIsEmpty) {
  const CaptureBuffer& buffer = *device_->captureBuffer;
  EXPECT_EQ(buffer.capacity, 2048u);
  EXPECT_EQ(buffer.used, 0u);
  EXPECT_EQ(buffer.marker, -1);
  // The captured bytes follow the header directly, so with nothing used the write pointer stands
  // just past the structure.
  EXPECT_EQ(buffer.writePointer, reinterpret_cast<const BYTE*>(&buffer + 1));
}

TEST_F(CaptureTest, CapturedOutputNeverReachesTheWriter) {
  // Diversion needs both this flag and sending; the second half clears sending alone and the text
  // goes to the writer again.
  device_->captureOn = 1;
  ASSERT_TRUE(WriteText(device_.get(), "white text"));
  ASSERT_TRUE(WriteHpgl(device_.get(), "LB;", 3));
  EXPECT_EQ(Captured(device_), "white textLB;");
  EXPECT_EQ(device_.Pending(), "");
  // Only while sending: commands made without sending are not replayed text.
  device_->sending = 0;
  ASSERT_TRUE(WriteText(device_.get(), "x"));
  EXPECT_EQ(Captured(device_), "white textLB;");
  EXPECT_EQ(device_.Pending(), "x");
}

struct GrowthCase {
  DWORD before;  // bytes captured first
  DWORD added;
  DWORD capacity;  // afterwards
};

// CaptureTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CaptureGrowthTest : public CaptureTest, public testing::WithParamInterface<GrowthCase> {};

TEST_P(CaptureGrowthTest, GrowsInStepsOf2048Bytes) {
  // Different letters show that growing keeps the earlier bytes and appends the new ones after
  // them.
  const std::string first(GetParam().before, 'a');
  const std::string second(GetParam().added, 'b');
  CaptureBytes(device_.get(), first.data(), static_cast<DWORD>(first.size()));
  CaptureBytes(device_.get(), second.data(), static_cast<DWORD>(second.size()));
  EXPECT_EQ(device_->captureBuffer->capacity, GetParam().capacity);
  EXPECT_EQ(Captured(device_), first + second);
}

// Filling the buffer exactly does not grow it: 2000 + 48 stays at 2048. Once it must grow, the
// capacity becomes the next multiple of 2048 above the total, so 4095 bytes give 4096 but 4096
// bytes give 6144.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureGrowthTest,
                         testing::Values(GrowthCase{2048, 0, 2048}, GrowthCase{2000, 48, 2048},
                                         GrowthCase{2000, 100, 4096}, GrowthCase{2100, 5000, 8192},
                                         GrowthCase{0, 4095, 4096}, GrowthCase{0, 4096, 6144}));

TEST_F(CaptureTest, BytesThatFindNoRoomAreDropped) {
  const std::string first(2000, 'a');
  CaptureBytes(device_.get(), first.data(), 2000);
  device_->captureOn = 1;
  {
    FailureCountdown failNext(0);
    // 2000 + 100 bytes need a larger buffer. When that fails the write still succeeds, and the
    // whole piece is dropped, even the 48 bytes that would have fitted.
    EXPECT_TRUE(WriteBytes(device_.get(), std::string(100, 'b').data(), 100));
  }
  EXPECT_EQ(device_->captureBuffer->capacity, 2048u);
  EXPECT_EQ(Captured(device_), first);
}

TEST_F(CaptureTest, ResetEmptiesTheBufferAndOptionallyThePositions) {
  CaptureBytes(device_.get(), "abc", 3);
  device_->captureBuffer->counters[1] = 5;
  device_->captureBuffer->marker = 9;
  device_->capturePositionX = 10;
  device_->capturePositionY = 20;
  device_->captureCachedValue = 30;
  device_->captureCachedCompanion = 40;
  // The bytes, counters and marker are reset whatever the flag says; false leaves the position as
  // it was.
  ResetCapture(device_.get(), false);
  EXPECT_EQ(Captured(device_), "");
  EXPECT_EQ(device_->captureBuffer->counters[1], 0u);
  EXPECT_EQ(device_->captureBuffer->marker, -1);
  EXPECT_EQ(device_->capturePositionX, 10);
  ResetCapture(device_.get(), true);
  EXPECT_EQ(device_->capturePositionX, 0);
  EXPECT_EQ(device_->capturePositionY, 0);
  // The cached value goes back to -1, not to 0 like its companion and the positions.
  EXPECT_EQ(device_->captureCachedValue, -1);
  EXPECT_EQ(device_->captureCachedCompanion, 0u);
}

}  // namespace
