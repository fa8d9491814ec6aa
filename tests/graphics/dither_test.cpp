// Grey bands to one bit per pixel: the three threshold matrices and the
// conversion a byte at a time.
#include "job/dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pxwin/surface.h"

namespace {

// An engine bitmap, locked for the test's life.
class Bitmap {
 public:
  Bitmap(LONG width, LONG height, ULONG format) {
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap({width, height}, 0, format, BMF_TOPDOWN, nullptr));
    so_ = handle_ == nullptr ? nullptr : EngLockSurface(handle_);
  }
  ~Bitmap() {
    if (so_ != nullptr) EngUnlockSurface(so_);
    if (handle_ != nullptr) EngDeleteSurface(handle_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  SURFOBJ& So() const { return *so_; }
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + std::ptrdiff_t{y} * so_->lDelta; }
  bool White(LONG x, LONG y) const { return (Row(y)[x / 8] & (0x80 >> (x % 8))) != 0; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

struct NamedMatrix {
  const char* name;
  const DitherMatrix& matrix;
};

std::vector<NamedMatrix> Matrices() {
  return {{"fine", FineScreen()}, {"standard", StandardScreen()}, {"ordered", OrderedMatrix()}};
}

// The white share of a 16 x 16 tile of grey `value`, dithered.
double WhiteShare(const DitherMatrix& matrix, BYTE value) {
  auto device = std::make_unique<DeviceRecord>();
  Bitmap grey(16, 16, BMF_8BPP);
  Bitmap bits(16, 16, BMF_1BPP);
  for (LONG y = 0; y < 16; ++y) std::memset(grey.Row(y), value, 16);
  EXPECT_TRUE(DitherGrey(device.get(), grey.So(), bits.So(), matrix));
  int white = 0;
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 16; ++x) white += bits.White(x, y);
  }
  return white / 256.0;
}

TEST(DitherTest, FirstRowsOfTheMatrices) {
  const BYTE fine[16] = {10, 9, 9, 73, 80, 87, 64, 47, 10, 10, 9, 75, 82, 88, 66, 49};
  const BYTE standard[16] = {208, 124, 40, 2, 86, 106, 183, 226, 214, 127, 47, 2, 80, 104, 178, 221};
  const BYTE ordered[16] = {1, 128, 32, 160, 8, 136, 40, 168, 1, 128, 32, 160, 8, 136, 40, 168};
  EXPECT_TRUE(std::equal(fine, fine + 16, FineScreen().begin()));
  EXPECT_TRUE(std::equal(standard, standard + 16, StandardScreen().begin()));
  EXPECT_TRUE(std::equal(ordered, ordered + 16, OrderedMatrix().begin()));
  // The ordered matrix is four times the Bayer index: its last entry is 4 x 21.
  EXPECT_EQ(OrderedMatrix()[255], 84);
}

// No threshold is 0, so black stays black; none is above 255, so white
// stays white; a grey prints about its own density.
TEST(DitherTest, GreysKeepTheirDensity) {
  for (const NamedMatrix& m : Matrices()) {
    SCOPED_TRACE(m.name);
    EXPECT_GE(*std::min_element(m.matrix.begin(), m.matrix.end()), 1);
    EXPECT_EQ(WhiteShare(m.matrix, 0), 0.0);
    EXPECT_EQ(WhiteShare(m.matrix, 255), 1.0);
    for (BYTE value : {32, 64, 128, 192, 224}) {
      SCOPED_TRACE(int{value});
      EXPECT_NEAR(WhiteShare(m.matrix, value), value / 256.0, 0.02);
    }
  }
}

// The matrix row follows the page row: a band further down the page starts
// its place on the page x bandSize rows into the matrix. Pixels past the band's width
// are white.
TEST(DitherTest, RowsFollowThePageAndTheLastByteIsPadded) {
  auto device = std::make_unique<DeviceRecord>();
  device->bandSize = 5;
  device->bandIndex = 1;
  device->bandCount = 3;
  const DitherMatrix& matrix = StandardScreen();
  Bitmap grey(20, 3, BMF_8BPP);
  Bitmap bits(20, 3, BMF_1BPP);
  for (LONG y = 0; y < 3; ++y) std::memset(bits.Row(y), 0, 4);
  for (LONG y = 0; y < 3; ++y) {
    for (LONG x = 0; x < 20; ++x) grey.Row(y)[x] = static_cast<BYTE>(x * 13 + y * 7);
  }
  ASSERT_TRUE(DitherGrey(device.get(), grey.So(), bits.So(), matrix));
  for (LONG y = 0; y < 3; ++y) {
    for (LONG x = 0; x < 20; ++x) {
      EXPECT_EQ(bits.White(x, y), grey.Row(y)[x] >= matrix[(5 + y) % 16 * 16 + x % 16]) << x << "," << y;
    }
    EXPECT_EQ(bits.Row(y)[2] & 0x0F, 0x0F) << "bits past column 20";
  }
}

// Every grey against every cell of each matrix, equal ones included, on rows
// whose width ends inside a byte: each pixel is white exactly when its grey
// reaches its cell's threshold.
TEST(DitherTest, EveryGreyAgainstEveryCell) {
  for (const NamedMatrix& m : Matrices()) {
    SCOPED_TRACE(m.name);
    auto device = std::make_unique<DeviceRecord>();
    constexpr LONG WIDTH = 256 * 16 + 13, HEIGHT = 16;
    Bitmap grey(WIDTH, HEIGHT, BMF_8BPP);
    Bitmap bits(WIDTH, HEIGHT, BMF_1BPP);
    for (LONG y = 0; y < HEIGHT; ++y) {
      for (LONG x = 0; x < WIDTH; ++x) grey.Row(y)[x] = static_cast<BYTE>(x / 16 + y * 5);
    }
    ASSERT_TRUE(DitherGrey(device.get(), grey.So(), bits.So(), m.matrix));
    for (LONG y = 0; y < HEIGHT; ++y) {
      for (LONG x = 0; x < WIDTH; ++x) {
        ASSERT_EQ(bits.White(x, y), grey.Row(y)[x] >= m.matrix[y * 16 + x % 16]) << x << "," << y;
      }
    }
  }
}

TEST(DitherTest, BitmapsThatDoNotFitAreRefused) {
  auto device = std::make_unique<DeviceRecord>();
  Bitmap grey(16, 4, BMF_8BPP);
  Bitmap narrow(8, 4, BMF_1BPP);
  Bitmap notGrey(16, 4, BMF_1BPP);
  EXPECT_FALSE(DitherGrey(device.get(), grey.So(), narrow.So(), FineScreen()));
  EXPECT_FALSE(DitherGrey(device.get(), notGrey.So(), notGrey.So(), FineScreen()));
}

}  // namespace
