// The raster output at byte level: number and position commands with their
// caches, the raster transfer command, the row encoders, the choice of a
// row's method and the page registration offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/commands.h"
#include "raster/raster_work.h"
#include "raster/registration.h"
#include "raster/row_encoders.h"
#include "raster/transfer_standard.h"
#include "support/stream_text.h"
#include "writer_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;


// One step on a fresh device and the exact text it must leave pending. The comparison covers
// everything written, so a command that a cache should have held back fails the case just like a
// wrong one.
struct CommandCase {
  const char* name;
  std::function<void(DeviceRecord*)> run;
  std::string expected;
};

class RasterCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(RasterCommandTest, WritesTheBytes) {
  WriterDevice device;
  // The position cache and the method are both put into their unknown state before the step, so
  // the first absolute move and the first transfer of a case are really written. With -1 even
  // method 0 counts as a change and is announced.
  ForgetRasterPosition(device.get());
  device->lastMethod = -1;
  ASSERT_TRUE(MakeRasterWork(device.get(), 64, false));
  GetParam().run(device.get());
  EXPECT_EQ(device.Pending(), GetParam().expected);
}

const BYTE ABC[] = {'a', 'b', 'c'};

// The names become part of the test names, so they have to be distinct and use only letters,
// digits and underscores. In a combined command the lower-case letter ends one parameter and the
// upper-case letter ends the whole sequence, as in b2m17W.
INSTANTIATE_TEST_SUITE_P(
    Commands, RasterCommandTest,
    testing::Values(
        CommandCase{"number", [](DeviceRecord* d) { WriteNumberCommand(d, "*p", 120, 'X'); }, Esc("*p120X")},
        CommandCase{"negative_number", [](DeviceRecord* d) { WriteNumberCommand(d, "&l", -5, 'Z'); }, Esc("&l-5Z")},
        CommandCase{"zero", [](DeviceRecord* d) { WriteNumberCommand(d, "*p", 0, 'Y'); }, Esc("*p0Y")},
        CommandCase{"pair", [](DeviceRecord* d) { WritePairCommand(d, "*b", 2, 'm', 17, 'W'); }, Esc("*b2m17W")},
        CommandCase{"x_cached",
                    [](DeviceRecord* d) {
                      // The second move equals the cached position and writes nothing. A negative
                      // X is clamped, so -4 goes out as position 0.
                      MoveToX(d, 300);
                      MoveToX(d, 300);
                      MoveToX(d, -4);
                    },
                    Esc("*p300X") + Esc("*p0X")},
        CommandCase{"y_negative",
                    [](DeviceRecord* d) {
                      // A signed number in a position command is a relative move, so a negative Y
                      // cannot be sent as an absolute one. It takes a move to 0 and then a move by
                      // -20; the cache keeps -20, and the repeated call writes nothing.
                      MoveToY(d, -20);
                      MoveToY(d, -20);
                    },
                    Esc("*p0Y") + Esc("*p-20Y")},
        // Position -1 is a position like any other: the cache's "unknown" is not -1.
        CommandCase{"y_minus_one_after_forget", [](DeviceRecord* d) { MoveToY(d, -1); }, Esc("*p0Y") + Esc("*p-1Y")},
        CommandCase{"xy",
                    [](DeviceRecord* d) {
                      // Only the axis that changes is sent, and both share one command when both
                      // change. For (50, -6) Y first goes to 0, and the signed -6 then counts from
                      // there inside the combined command. In the last move X is clamped from -3
                      // to 0 while Y is a plain absolute 7.
                      MoveToXY(d, 10, 20);
                      MoveToXY(d, 10, 30);
                      MoveToXY(d, 40, 30);
                      MoveToXY(d, 50, -6);
                      MoveToXY(d, -3, 7);
                    },
                    Esc("*p10x20Y") + Esc("*p30Y") + Esc("*p40X") + Esc("*p0Y") + Esc("*p50x-6Y") + Esc("*p0x7Y")},
        CommandCase{"relative",
                    [](DeviceRecord* d) {
                      // The sign is written for positive numbers and zero too, since without it
                      // the printer would take the number as an absolute position. A move by 0 is
                      // still sent.
                      MoveRelative(d, AXIS_Y, 12);
                      MoveRelative(d, AXIS_X, -8);
                      MoveRelative(d, AXIS_Y, 0);
                    },
                    Esc("*p+12Y") + Esc("*p-8X") + Esc("*p+0Y")},
        // A relative move keeps a known position known: the next absolute move to it is not sent.
        CommandCase{"relative_follows_cache",
                    [](DeviceRecord* d) {
                      MoveToY(d, 100);
                      MoveRelative(d, AXIS_Y, 20);
                      MoveToY(d, 120);
                    },
                    Esc("*p100Y") + Esc("*p+20Y")},
        CommandCase{"transfer_announces_method_once",
                    [](DeviceRecord* d) {
                      // The first transfer starts raster graphics and names method 2, the second
                      // needs neither, and the third names method 0 because the method changed.
                      // The second end writes nothing. The transfer after it starts raster
                      // graphics again but leaves out the method, because ending the graphics does
                      // not forget that 0 was the last one.
                      WriteRasterTransfer(d, 2, 3, ABC);
                      WriteRasterTransfer(d, 2, 3, ABC);
                      WriteRasterTransfer(d, 0, 1, ABC);
                      EndRasterGraphics(d);
                      EndRasterGraphics(d);
                      WriteRasterTransfer(d, 0, 2, ABC);
                    },
                    Esc("*r1A") + Esc("*b2m3Wabc") + Esc("*b3Wabc") + Esc("*b0m1Wa") + Esc("*rB") + Esc("*r1A") +
                        Esc("*b2Wab")}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Values wrap modulo 256, so a count of 300 runs from 1 to 255, then 0, then 1 to 44. Neighbours
// always differ, which makes the result suitable as literal data.
Bytes Range(BYTE first, std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(first + i);
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Describes a single delta-row command. The data bytes are left out of the header because the test
// appends them itself.
struct DeltaCommandCase {
  const char* name;
  bool repeat;
  DWORD count;
  DWORD offset;
  Bytes header;  // the command byte and its extensions
};

TEST(RasterDeltaCommands, LiteralAndRepeatFields) {
  // A literal has bit 7 clear, the offset in four bits and count - 1 in three; a repeat has bit 7
  // set, the offset in two bits and count - 2 in five. A field at its maximum calls for extension
  // bytes, even if they only add 0. For 300 literal bytes at offset 1 the command is 1 << 3 | 7 =
  // 0x0F, and the remaining 292 become 0xFF and 0x25 (255 + 37).
  const DeltaCommandCase cases[] = {
      {"literal_one", false, 1, 0, {0x00}},
      {"literal_eight", false, 8, 0, {0x07, 0x00}},
      {"literal_offset_14", false, 2, 14, {0x71}},
      {"literal_offset_20", false, 3, 20, {0x7A, 0x05}},
      {"literal_offset_270", false, 1, 270, {0x78, 0xFF, 0x00}},
      {"literal_300", false, 300, 1, {0x0F, 0xFF, 0x25}},
      {"literal_offset_and_count", false, 9, 15, {0x7F, 0x00, 0x01}},
      {"repeat_two", true, 2, 0, {0x80}},
      {"repeat_ten_offset_one", true, 10, 1, {0xA8}},
      {"repeat_33_offset_3", true, 33, 3, {0xFF, 0x00, 0x00}},
      {"repeat_32_offset_2", true, 32, 2, {0xDE}},
  };
  for (const DeltaCommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(DeltaRowBound(c.count, c.offset));
    const Bytes data = Range(1, c.count);
    const DWORD written = c.repeat ? WriteRepeatCommand(0x5A, c.count, out.data(), c.offset)
                                   : WriteLiteralCommand(data.data(), c.count, out.data(), c.offset);
    out.resize(written);
    // The data follows all extension bytes: one value for a repeat, whatever its count, and every
    // byte for a literal.
    EXPECT_EQ(out, Join({c.header, c.repeat ? Bytes{0x5A} : data}));
  }
}

struct PackBitsCase {
  const char* name;
  Bytes row;
  Bytes expected;
};

TEST(RasterPackBits, Encodes) {
  const Bytes distinct130 = Range(1, 130);
  // A run of n bytes has the control byte 257 - n and a literal of n bytes has n - 1, both up to
  // 128 bytes. So 300 zeros split into 128, 128 and 44, the last with 257 - 44 = 0xD5. A pair
  // inside a literal breaks it only when another run or the row's end follows; a last byte outside
  // a run gets a literal of its own.
  const PackBitsCase cases[] = {
      {"zeros", Bytes(5, 0), {0xFC, 0x00}},
      {"many_zeros", Bytes(300, 0), {0x81, 0x00, 0x81, 0x00, 0xD5, 0x00}},
      {"one_zero", {0, 5, 6}, {0x00, 0x00, 0x00, 0x05, 0x00, 0x06}},
      {"run_then_literal", {'a', 'a', 'a', 'b'}, {0xFE, 'a', 0x00, 'b'}},
      {"literal_to_end", {'a', 'b', 'c', 'd'}, {0x02, 'a', 'b', 'c', 0x00, 'd'}},
      {"lone_pair_stays", {'a', 'b', 'c', 'c', 'd'}, {0x03, 'a', 'b', 'c', 'c', 0x00, 'd'}},
      {"pair_before_pair", {'a', 'b', 'c', 'c', 'd', 'd'}, {0x01, 'a', 'b', 0xFF, 'c', 0xFF, 'd'}},
      {"pair_at_end", {'a', 'b', 'c', 'c'}, {0x01, 'a', 'b', 0xFF, 'c'}},
      {"pair_before_third", {'a', 'b', 'c', 'c', 'c'}, {0x01, 'a', 'b', 0xFE, 'c'}},
      {"long_run", Bytes(130, 'x'), {0x81, 'x', 0xFF, 'x'}},
      {"long_literal", distinct130, Join({{0x7F}, Range(1, 128), {0x00, distinct130[128], 0x00, distinct130[129]}})},
  };
  for (const PackBitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument of both calls is the number of zero bytes to put before the row, none
    // here. The buffer has to be sized with the same number that the encoder gets.
    Bytes out(PackBitsBound(static_cast<DWORD>(c.row.size()), 0));
    out.resize(EncodePackBits(c.row.data(), static_cast<DWORD>(c.row.size()), out.data(), 0));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(RasterPackBits, ExtraLeadingZerosJoinTheRowsOwn) {
  const Bytes row = {0, 0, 7};
  // 126 extra zeros and the row's own two make exactly one full run of 128, so 0x81. Encoded
  // separately they would need two commands.
  Bytes out(PackBitsBound(3, 126));
  out.resize(EncodePackBits(row.data(), 3, out.data(), 126));
  EXPECT_EQ(out, (Bytes{0x81, 0x00, 0x00, 0x07}));
}

// With seedInUse false the encoder gets a null seed and has to treat every byte as changed.
struct DeltaRowCase {
  const char* name;
  Bytes seed;
  Bytes row;
  DWORD offset;
  bool seedInUse;
  Bytes expected;
};

TEST(RasterDeltaRow, Encodes) {
  Bytes lastDiffers = Range(1, 40);
  // Copied before the last byte is altered, so seed and row differ at index 39 only. That offset
  // fills the field with 15 and leaves 24 for the extension byte.
  const Bytes lastSeed = lastDiffers;
  lastDiffers[39] = 0xEE;
  // In the regions case two zeros are skipped and three fives repeated: 0x80 | 2 << 5 | 1 = 0xC1.
  // The 7 follows directly with offset 0, and the 9 lies two unchanged bytes further on, so 2 << 3
  // = 0x10. An initial offset is added to the first command only.
  const DeltaRowCase cases[] = {
      {"unchanged", {1, 2, 3}, {1, 2, 3}, 0, true, {}},
      // The offset of a literal beyond 14 continues in extension bytes.
      {"last_byte", lastSeed, lastDiffers, 0, true, {0x78, 24, 0xEE}},
      {"regions", Bytes(9, 0), {0, 0, 5, 5, 5, 7, 0, 0, 9}, 0, true, {0xC1, 5, 0x00, 7, 0x10, 9}},
      {"without_seed", {}, {1, 2, 2, 3}, 0, false, {0x00, 1, 0x80, 2, 0x00, 3}},
      {"initial_offset", {}, {1, 2, 2, 3}, 4, false, {0x20, 1, 0x80, 2, 0x00, 3}},
  };
  for (const DeltaRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes seed = c.seed;
    // Cases without a seed get a zeroed one of the row's length, so that the comparison with the
    // copy works for them too.
    seed.resize(c.row.size());
    const Bytes before = seed;
    Bytes out(DeltaRowBound(static_cast<DWORD>(c.row.size()), c.offset));
    out.resize(EncodeDeltaRow(c.row.data(), static_cast<DWORD>(c.row.size()), out.data(), c.offset,
                              c.seedInUse ? seed.data() : nullptr)
                   .bytes);
    EXPECT_EQ(out, c.expected);
    // The encoder only reads the seed; bringing it up to the row just sent is left to its caller.
    EXPECT_EQ(seed, before);
  }
}

// Every other byte changed would take 300 commands; the 254th covers the rest.
TEST(RasterDeltaRow, AtMost254Commands) {
  Bytes row(600);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<BYTE>(i % 2 == 0 ? 0xAA : 0x55);
  // The seed becomes 0x55 throughout, so the even positions differ from the row and the odd ones
  // match.
  Bytes seed = row;
  for (std::size_t i = 0; i < seed.size(); i += 2) seed[i] = 0x55;
  Bytes out(DeltaRowBound(600, 0));
  const DeltaRow encoded = EncodeDeltaRow(row.data(), 600, out.data(), 0, seed.data());
  EXPECT_EQ(encoded.commands, 254u);
  out.resize(encoded.bytes);
  // The first 253 commands take two bytes each and change the positions 0 to 504. The last one
  // skips position 505 and carries the 94 bytes from 506 to the end, unchanged ones included,
  // after a command byte and one count extension.
  ASSERT_EQ(out.size(), 253u * 2 + 2 + 94);
  EXPECT_EQ(out[0], 0x00);
  for (std::size_t c = 1; c < 253; ++c) EXPECT_EQ(out[2 * c], 0x08) << c;
  EXPECT_EQ(out[506], 0x0F);  // offset 1, count 8 + extension
  EXPECT_EQ(out[507], 86);
  EXPECT_EQ(Bytes(out.begin() + 508, out.end()), Bytes(row.begin() + 506, row.end()));
}

// The delta-row rules a byte at a time: regions of changed bytes, each split
// into repeats (two or more equal bytes) and literals that end before a pair
// of equal bytes; the 254th command takes the rest of the row as a literal.
struct ReferenceDeltaRow {
  Bytes out;
  DWORD commands = 0;

  // The last byte is always below 255, which is how a reader knows the number has ended. A value
  // of 255 therefore becomes 0xFF 0x00, and 0 still takes one byte.
  void Extension(DWORD value) {
    for (; value >= 255; value -= 255) out.push_back(0xFF);
    out.push_back(static_cast<BYTE>(value));
  }
  void Literal(const BYTE* bytes, DWORD count, DWORD offset) {
    // The count must be at least 1, since count - 1 is unsigned and would wrap.
    out.push_back(static_cast<BYTE>(std::min<DWORD>(offset, 15) << 3 | std::min<DWORD>(count - 1, 7)));
    if (offset >= 15) Extension(offset - 15);
    // The count extension comes after the offset extension; swapping them would change the meaning
    // of the stream.
    if (count >= 8) Extension(count - 8);
    out.insert(out.end(), bytes, bytes + count);
  }
  void Repeat(BYTE value, DWORD count, DWORD offset) {
    // The count must be at least 2. A count of 32 gives 30 and fits in the field, while 33 gives
    // 31, which needs an extension byte of 0.
    out.push_back(static_cast<BYTE>(0x80 | std::min<DWORD>(offset, 3) << 5 | std::min<DWORD>(count - 2, 31)));
    if (offset >= 3) Extension(offset - 3);
    if (count >= 33) Extension(count - 33);
    out.push_back(value);
  }

  // Builds the whole stream during construction. The outer loop finds regions of changed bytes,
  // the inner one cuts each region into commands, and unchanged bytes appear only as offsets.
  ReferenceDeltaRow(const Bytes& row, const Bytes* seed, DWORD offset) {
    const DWORD length = static_cast<DWORD>(row.size());
    auto changed = [&](DWORD i) { return seed == nullptr || (*seed)[i] != row[i]; };
    // Counts the unchanged bytes since the last command. It starts at the initial offset, so that
    // one joins the unchanged bytes at the start of the row.
    DWORD skipped = offset;
    for (DWORD i = 0; i < length;) {
      if (!changed(i)) {
        ++skipped;
        ++i;
        continue;
      }
      DWORD end = i + 1;
      while (end < length && changed(end)) ++end;
      DWORD commandOffset = skipped;
      while (i < end) {
        // With 253 commands written only one is left, so it covers everything up to the row's end,
        // beyond this region and over unchanged bytes too. The return leaves nothing for the loops
        // to encode twice.
        if (commands == 253) {
          Literal(row.data() + i, length - i, commandOffset);
          ++commands;
          return;
        }
        // Both scans stay inside the region, so an equal byte beyond its end does not form a pair.
        // For the region 1 2 2 3 the literal stops after 1 because a pair follows, then come a
        // repeat of two and a literal of one.
        DWORD next = i + 1;
        if (next < end && row[next] == row[i]) {
          while (next < end && row[next] == row[i]) ++next;
          Repeat(row[i], next - i, commandOffset);
        } else {
          while (next < end && !(next + 1 < end && row[next] == row[next + 1])) ++next;
          Literal(row.data() + i, next - i, commandOffset);
        }
        ++commands;
        // The offset belongs to the first command of a region; the others follow directly on the
        // bytes before them.
        commandOffset = 0;
        i = next;
      }
      skipped = 0;
    }
  }
};

// A family of random rows. The make function gets both buffers already sized to length and must
// fill them in place, keeping that size.
struct DeltaRowShape {
  const char* name;
  DWORD length;
  DWORD offset;
  bool seeded;
  // Makes the seed and the row from the generator.
  std::function<void(std::mt19937&, Bytes& seed, Bytes& row)> make;
};

// Random bytes from a few values, so that runs and equal pairs are common.
BYTE FewValues(std::mt19937& random) { return static_cast<BYTE>(random() % 4 * 0x55); }

// The encoder against the reference on rows of every shape, ten random ones
// each; the output buffer is exactly the bound, so that a write past it
// shows under the address sanitizer.
TEST(RasterDeltaRow, MatchesTheReference) {
  // A third of the seed bytes are drawn again from the same four values, so about a quarter of
  // them end up different from the row.
  const auto randomRow = [](std::mt19937& random, Bytes& seed, Bytes& row) {
    for (BYTE& b : row) b = FewValues(random);
    seed = row;
    for (BYTE& b : seed) b = random() % 3 == 0 ? FewValues(random) : b;
  };
  // About one byte in 29 is drawn again, which leaves long unchanged gaps whose offsets often need
  // extension bytes.
  const auto sparse = [](std::mt19937& random, Bytes& seed, Bytes& row) {
    for (BYTE& b : seed) b = FewValues(random);
    row = seed;
    for (BYTE& b : row) b = random() % 29 == 0 ? static_cast<BYTE>(random()) : b;
  };
  const DeltaRowShape shapes[] = {
      {"equal", 637, 0, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         // Seed and row are identical, so the encoding is empty with no commands.
         for (BYTE& b : row) b = static_cast<BYTE>(random());
         seed = row;
       }},
      {"all_different", 637, 0, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         for (BYTE& b : row) b = static_cast<BYTE>(random());
         seed = row;
         // A complement never equals its byte, so the whole row is a single changed region.
         for (BYTE& b : seed) b = static_cast<BYTE>(~b);
       }},
      {"without_seed", 637, 3, false, randomRow},
      {"random", 637, 0, true, randomRow},
      {"random_odd_width", 13, 2, true, randomRow},
      {"sparse", 1249, 0, true, sparse},
      {"sparse_offset_extensions", 1249, 700, true, sparse},
      // Changes only at the row's two ends, the last as a run into the end.
      {"row_ends", 1001, 0, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         std::fill(seed.begin(), seed.end(), 0x0F);
         row = seed;
         // The high bit guarantees a difference from the 0x0F in the seed.
         row[0] = static_cast<BYTE>(random() | 0x80);
         // Fills the last 1 to 20 bytes, so both a single literal byte and a run that stops
         // exactly at the row's end occur.
         std::fill(row.end() - 1 - random() % 20, row.end(), 0xAA);
       }},
      // Runs and literals longer than the count fields and their first
      // extension byte, far apart.
      {"long_segments", 1249, 20, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         std::fill(seed.begin(), seed.end(), 0);
         row = seed;
         const DWORD runLength = 30 + random() % 300;
         // The run covers 30 to 329 bytes from index 5 and so ends well before the literal at 600.
         // The longest ones pass 33 + 255 and need a second extension byte.
         std::fill(row.begin() + 5, row.begin() + 5 + runLength, 0xC3);
         // The values lie between 1 and 251 and neighbours differ, so this region becomes one
         // literal. It has at least 8 bytes and reaches index 906 at most, inside the row.
         for (DWORD i = 600; i < 600 + 8 + random() % 300; ++i) row[i] = static_cast<BYTE>(i % 251 + 1);
       }},
      // More changed regions than commands: the last takes the rest.
      {"over_254_commands", 1249, 0, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         std::fill(seed.begin(), seed.end(), 0);
         row = seed;
         // The low bit keeps each byte different from the zero seed, and the step of 2 to 4 leaves
         // at least one unchanged byte between them. Even with steps of 4 that makes 312 regions,
         // enough to exceed the limit every time.
         for (std::size_t i = random() % 3; i < row.size(); i += 2 + random() % 3) row[i] = FewValues(random) | 1;
       }},
      {"blank_row_over_ink", 640, 0, true, [](std::mt19937& random, Bytes& seed, Bytes& row) {
         // Seed bytes that happen to be 0 already match the blank row and split it into several
         // regions.
         for (BYTE& b : seed) b = static_cast<BYTE>(random());
         std::fill(row.begin(), row.end(), 0);
       }},
      {"blank_rows", 640, 0, true, [](std::mt19937&, Bytes& seed, Bytes& row) {
         std::fill(seed.begin(), seed.end(), 0);
         std::fill(row.begin(), row.end(), 0);
       }},
  };
  // The fixed start value makes a failure repeatable. All shapes draw from this one generator in
  // turn, so adding a shape or a draw changes the rows of those after it.
  std::mt19937 random(2027);
  for (const DeltaRowShape& shape : shapes) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(std::string(shape.name) + " round " + std::to_string(round));
      Bytes seed(shape.length), row(shape.length);
      shape.make(random, seed, row);
      const ReferenceDeltaRow expected(row, shape.seeded ? &seed : nullptr, shape.offset);
      Bytes out(DeltaRowBound(shape.length, shape.offset));
      const DeltaRow encoded =
          EncodeDeltaRow(row.data(), shape.length, out.data(), shape.offset, shape.seeded ? seed.data() : nullptr);
      // Has to come before the resize, which would otherwise pad the buffer with zeros up to the
      // reported size.
      ASSERT_LE(encoded.bytes, out.size());
      out.resize(encoded.bytes);
      EXPECT_EQ(out, expected.out);
      EXPECT_EQ(encoded.commands, expected.commands);
    }
  }
}

// The sign is applied to the length given to SendRasterRow. A negative length leads to the choice
// between PackBits and unencoded bytes, a positive one to the delta row.
struct RowMethodCase {
  const char* name;
  Bytes row;
  LONG sign;
  std::string expected;
};

TEST(RasterSendRow, ChoosesTheMethod) {
  // These strings are built without a length, so they must not contain a zero byte, which would
  // cut them short. The expected texts that do contain one pass their length explicitly.
  const std::string fourPairs = "\x01\x01\x02\x02\x03\x03\x04\x04\x05";
  // Three equal neighbours are exactly 9 / 3 and do not exceed it, so the row goes out unencoded.
  const std::string threePairs = "\x01\x01\x02\x02\x03\x03\x04\x05\x06";
  const RowMethodCase cases[] = {
      // 4 equal neighbours of 9 bytes exceed 9 / 3.
      {"packbits", Bytes(fourPairs.begin(), fourPairs.end()), -1,
       Esc("*r1A") + Esc("*b2m10W") + std::string("\xFF\x01\xFF\x02\xFF\x03\xFF\x04\x00\x05", 10)},
      {"unencoded", Bytes(threePairs.begin(), threePairs.end()), -1, Esc("*r1A") + Esc("*b0m9W") + threePairs},
      // Against a seed of zeros.
      {"delta", {0, 0, 7}, 1, Esc("*r1A") + Esc("*b9m2W") + std::string("\x10\x07", 2)},
  };
  for (const RowMethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriterDevice device;
    // Makes every case announce its method, including 0 for the unencoded row.
    device->lastMethod = -1;
    ASSERT_TRUE(MakeRasterWork(device.get(), 64, false));
    const LONG length = c.sign * static_cast<LONG>(c.row.size());
    EXPECT_TRUE(SendRasterRow(device.get(), c.row.data(), length));
    EXPECT_EQ(device.Pending(), c.expected);
    // Whichever method was used, the row sent becomes the seed, so that a later delta row is
    // compared with what the printer last received.
    EXPECT_EQ(Bytes(SeedRow(device.get()), SeedRow(device.get()) + c.row.size()), c.row);
  }
}

TEST(RasterSendRow, RefusesARowLongerThanTheSeedRow) {
  WriterDevice device;
  ASSERT_TRUE(MakeRasterWork(device.get(), 64, false));
  // The length comes from the work area itself, so the row is exactly one byte too long whatever
  // size was set up for a width of 64.
  const Bytes row(device->rasterWork.seedSize + 1, 0x11);
  EXPECT_FALSE(SendRasterRow(device.get(), row.data(), -static_cast<LONG>(row.size())));
  // The refusal comes before any output, so not even the command that starts raster graphics is
  // left behind.
  EXPECT_EQ(device.Pending(), "");
}

struct RegistrationCase {
  const char* name;
  std::function<void(DeviceRecord*)> stage;
  std::string expected;
};

class RasterRegistrationTest : public testing::TestWithParam<RegistrationCase> {};

// Raster offsets of 6144 model units: 8466 micrometres, so 119 decipoints
// for half the horizontal offset and 238 for the vertical one.
TEST_P(RasterRegistrationTest, WritesTheOffsets) {
  WriterDevice device;
  // These defaults have to be set before the stage function runs, since the stages overwrite some
  // of them: no_offsets clears the offsets and the duplex cases replace the simplex setting.
  device->paperGeometry.rasterOffsetX = 6144;
  device->paperGeometry.rasterOffsetY = 6144;
  device->settings.dm.dmDuplex = DMDUPLEX_SIMPLEX;
  GetParam().stage(device.get());
  EXPECT_TRUE(SetPageRegistration(device.get()));
  EXPECT_EQ(device.Pending(), GetParam().expected);
}

// Sets up duplexing done by the printer, with sheets turned over their long edge. The page count
// stays as it is, so the caller chooses the side.
void LongEdgeDuplex(DeviceRecord* d) {
  d->settings.dm.dmDuplex = DMDUPLEX_VERTICAL;
  d->settings.priv.duplexFlags = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;
}

// A binding of 50 tenths of a millimetre: MulDiv(50, 720, 254) = 142 decipoints.
void Binding(DeviceRecord* d, WORD binding) {
  d->settings.dm.dmFields |= DM_DUPLEX;
  d->settings.priv.bindingOptions = BINDING_OFFSET_ENABLED;
  // Assigned and not merged, so flags set earlier are lost. The binding value shares this word
  // with the request flag and picks the edge that the offset moves away from.
  d->settings.priv.duplexFlags = static_cast<WORD>(DUPLEX_FLAG_REQUESTED | binding);
  d->settings.priv.bindingOffset = 50;
}

// U carries the horizontal offset and Z the vertical one. An unturned portrait page gets 119 and
// 0; half a turn gives -119 and -238, and two half turns cancel out. Landscape starts from 119 and
// -238 and becomes -119 and 0 when turned.
INSTANTIATE_TEST_SUITE_P(
    Pages, RasterRegistrationTest,
    testing::Values(
        RegistrationCase{"no_offsets",
                         [](DeviceRecord* d) { d->paperGeometry.rasterOffsetX = d->paperGeometry.rasterOffsetY = 0; },
                         Esc("&l0U") + Esc("&l0Z")},
        RegistrationCase{"portrait", [](DeviceRecord*) {}, Esc("&l119U") + Esc("&l0Z")},
        RegistrationCase{"portrait_turned", [](DeviceRecord* d) { d->settings.priv.pageFlags = PAGE_FLAG_TURN; },
                         Esc("&l-119U") + Esc("&l-238Z")},
        RegistrationCase{
            "portrait_turned_twice",
            [](DeviceRecord* d) { d->settings.priv.pageFlags = PAGE_FLAG_TURN | PAGE_FLAG_PROCESSOR_TURN; },
            Esc("&l119U") + Esc("&l0Z")},
        RegistrationCase{"landscape", [](DeviceRecord* d) { d->rotateBands = 1; }, Esc("&l119U") + Esc("&l-238Z")},
        RegistrationCase{"landscape_turned",
                         [](DeviceRecord* d) {
                           // The processor's turn alone counts as a half turn, in the same way as
                           // the page's own turn flag.
                           d->rotateBands = 1;
                           d->settings.priv.pageFlags = PAGE_FLAG_PROCESSOR_TURN;
                         },
                         Esc("&l-119U") + Esc("&l0Z")},
        RegistrationCase{"front_side", [](DeviceRecord* d) { LongEdgeDuplex(d); }, Esc("&l119U") + Esc("&l0Z")},
        RegistrationCase{"long_edge_back",
                         [](DeviceRecord* d) {
                           LongEdgeDuplex(d);
                           // The page count is the number of pages before this one, so an odd
                           // count means the back of a sheet. There the horizontal offset changes
                           // its sign.
                           d->pageCount = 1;
                         },
                         Esc("&l-119U") + Esc("&l0Z")},
        RegistrationCase{"short_edge_back",
                         [](DeviceRecord* d) {
                           LongEdgeDuplex(d);
                           // Replaces the long-edge setting made by the call above, so it has to
                           // come after it.
                           d->settings.dm.dmDuplex = DMDUPLEX_HORIZONTAL;
                           d->rotateBands = 1;
                           d->pageCount = 3;
                         },
                         Esc("&l119U") + Esc("&l238Z")},
        RegistrationCase{"processor_duplexes",
                         [](DeviceRecord* d) {
                           LongEdgeDuplex(d);
                           // When the ticket asks the processor to duplex, the second page is not
                           // treated as a back side and keeps the offsets of a front.
                           d->settings.priv.ticket.ticketDuplexFlags = DUPLEX_FLAG_REQUESTED;
                           d->pageCount = 1;
                         },
                         Esc("&l119U") + Esc("&l0Z")},
        RegistrationCase{"separate_first_sheet_back",
                         [](DeviceRecord* d) {
                           LongEdgeDuplex(d);
                           d->settings.priv.separateFirstSource = 1;
                           // A first page from its own source takes a sheet for itself, which
                           // shifts the sides by one: the third page is now a back and the second
                           // a front.
                           d->pageCount = 2;
                         },
                         Esc("&l-119U") + Esc("&l0Z")},
        RegistrationCase{"separate_first_sheet_front",
                         [](DeviceRecord* d) {
                           LongEdgeDuplex(d);
                           d->settings.priv.separateFirstSource = 1;
                           d->pageCount = 1;
                         },
                         Esc("&l119U") + Esc("&l0Z")},
        RegistrationCase{"binding_left", [](DeviceRecord* d) { Binding(d, 0); }, Esc("&l261U") + Esc("&l0Z")},
        RegistrationCase{"binding_bottom", [](DeviceRecord* d) { Binding(d, 3); }, Esc("&l119U") + Esc("&l-142Z")},
        RegistrationCase{"binding_bottom_turned",
                         [](DeviceRecord* d) {
                           // The binding is subtracted after the turn and does not change its
                           // sign: -238 - 142 = -380.
                           Binding(d, 3);
                           d->settings.priv.pageFlags = PAGE_FLAG_TURN;
                         },
                         Esc("&l-119U") + Esc("&l-380Z")},
        RegistrationCase{"binding_edge_landscape",
                         [](DeviceRecord* d) {
                           // In this landscape case the binding acts on the horizontal offset, 119
                           // - 142 = -23, and the vertical one stays at -238.
                           Binding(d, 5);
                           d->rotateBands = 1;
                         },
                         Esc("&l-23U") + Esc("&l-238Z")},
        RegistrationCase{"binding_by_processor",
                         [](DeviceRecord* d) {
                           Binding(d, 0);
                           // With duplexing requested in the ticket the binding offset is left out
                           // here, and the result equals that of the plain portrait page.
                           d->settings.priv.ticket.ticketDuplexFlags = DUPLEX_FLAG_REQUESTED;
                         },
                         Esc("&l119U") + Esc("&l0Z")}),
    [](const testing::TestParamInfo<RegistrationCase>& info) { return std::string(info.param.name); });

}  // namespace
