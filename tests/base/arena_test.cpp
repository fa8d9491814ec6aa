#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/arena.h"
#include "pxwin/kernel.h"
#include "support/failure_countdown.h"

namespace {

struct Piece {
  BYTE* bytes;
  SIZE_T size;
};

}  // namespace

TEST(Arena, AllocationsAreZeroedAlignedAndDisjoint) {
  Arena* arena = ArenaCreate();
  ASSERT_NE(arena, nullptr);
  std::vector<Piece> pieces;
  // Enough to span several chunks, with requests larger than a chunk among them.
  for (int i = 0; i < 400; ++i) {
    const SIZE_T size = i % 50 == 49 ? 0x3000 : SIZE_T(i % 37);
    auto* bytes = static_cast<BYTE*>(ArenaAlloc(arena, size));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 8, 0u);
    for (SIZE_T k = 0; k < size; ++k) {
      ASSERT_EQ(bytes[k], 0);
    }
    std::memset(bytes, i & 0xFF, size);
    pieces.push_back({bytes, size});
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (SIZE_T k = 0; k < pieces[i].size; ++k) {
      ASSERT_EQ(pieces[i].bytes[k], i & 0xFF) << "piece " << i << " was overwritten";
    }
  }
  // Even empty requests get distinct addresses.
  EXPECT_NE(ArenaAlloc(arena, 0), ArenaAlloc(arena, 0));
  ArenaDestroy(arena);
}

// The first chunk has 0xFE8 bytes of space, the arena head taking the first 8;
// an ordinary new chunk has 0xFE8 bytes. With further system allocations failing,
// exactly that space is still handed out.
TEST(Arena, ChunkSpace) {
  Arena* arena = ArenaCreate();
  ASSERT_NE(arena, nullptr);
  {
    FailureCountdown countdown(0);
    EXPECT_NE(ArenaAlloc(arena, 0xFE0), nullptr);
    EXPECT_EQ(ArenaAlloc(arena, 1), nullptr);
  }
  EXPECT_NE(ArenaAlloc(arena, 8), nullptr);  // a new chunk
  {
    FailureCountdown countdown(0);
    EXPECT_NE(ArenaAlloc(arena, 0xFE0), nullptr);
    EXPECT_EQ(ArenaAlloc(arena, 1), nullptr);
  }
  ArenaDestroy(arena);
}

// A request larger than a chunk gets a chunk of its own size; the space left in
// earlier chunks is still used afterwards.
TEST(Arena, LargeRequestKeepsEarlierSpace) {
  Arena* arena = ArenaCreate();
  ASSERT_NE(arena, nullptr);
  auto* large = static_cast<BYTE*>(ArenaAlloc(arena, 0x2001));
  ASSERT_NE(large, nullptr);
  std::memset(large, 0xFF, 0x2001);
  {
    FailureCountdown countdown(0);
    EXPECT_NE(ArenaAlloc(arena, 0x100), nullptr);
  }
  ArenaDestroy(arena);
}

TEST(Arena, FailuresGiveNone) {
  EXPECT_EQ(ArenaAlloc(nullptr, 8), nullptr);
  ArenaDestroy(nullptr);
  {
    FailureCountdown countdown(0);
    EXPECT_EQ(ArenaCreate(), nullptr);
  }
  Arena* arena = ArenaCreate();
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(ArenaAlloc(arena, SIZE_T(-1)), nullptr);
  EXPECT_EQ(ArenaAlloc(arena, SIZE_T(0xFFFFFFFF)), nullptr);
  {
    FailureCountdown countdown(0);
    EXPECT_EQ(ArenaAlloc(arena, 0x5000), nullptr);
  }
  EXPECT_NE(ArenaAlloc(arena, 0x5000), nullptr);  // the arena still works
  ArenaDestroy(arena);
}
