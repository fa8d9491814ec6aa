/*
 * Checks the table that describes a settings record field by field, and the functions that look
 * up, size, read and write through it. The layout tests flatten the table into a list of leaves,
 * walking arrays and structures recursively, and then compare offsets and names. The lookup tests
 * resolve textual paths such as trayPaper[11][1] to an offset and a size, or expect a refusal. The
 * number tests need no table entry: they write and read a small byte buffer directly.
 */
#include "settings/field_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/private_settings.h"

namespace {

// The offset counts from the start of the record, not from the enclosing structure, so leaves from
// different depths can be compared.
struct Leaf {
  std::string name;
  DWORD offset;
  DWORD size;
};

// Every value the table reaches (numbers, texts, byte blocks), with full names.
void CollectLeaves(const FieldSlot& slot, const std::string& name, std::vector<Leaf>* leaves) {
  // Indexes are peeled off one dimension per call, so a two-dimensional array yields names like
  // trayPaper[11][1].
  const WORD elements = SlotElementCount(slot);
  if (elements != 0) {
    for (WORD i = 0; i < elements; ++i) {
      CollectLeaves(SlotElement(slot, i), name + "[" + std::to_string(i) + "]", leaves);
    }
    return;
  }
  if (slot.field->type == FieldType::STRUCT) {
    for (const SettingsField& member : FieldMembers(*slot.field)) {
      // A member's offset is relative to its structure, so the structure's own offset is added at
      // each level.
      CollectLeaves({&member, slot.offset + member.offset, 0}, name + "." + member.name, leaves);
    }
    // The structure itself adds no leaf; it would overlap its own members.
    return;
  }
  leaves->push_back({name, slot.offset, SlotSize(slot)});
}

// Leaves keep the order of the table, which the neighbour comparison and the front and back checks
// rely on.
std::vector<Leaf> AllLeaves() {
  std::vector<Leaf> leaves;
  for (const SettingsField& field : SettingsFields())
    CollectLeaves(TopSlot(field), field.name, &leaves);
  return leaves;
}

constexpr DWORD PRIVATE_OFFSET = SETTINGS_PUBLIC_SIZE;
// With a public part of 220 bytes this is 220 + 1596 = 1816.
constexpr DWORD TICKET_OFFSET = PRIVATE_OFFSET + 0x63C;

}  // namespace

// The values lie inside the record, in order, and no two share a byte; every
// structure's members stay inside the structure.
TEST(SettingsFields, CoverTheirRangesWithoutOverlaps) {
  const std::vector<Leaf> leaves = AllLeaves();
  for (size_t i = 0; i < leaves.size(); ++i) {
    EXPECT_LE(leaves[i].offset + leaves[i].size, SETTINGS_RECORD_SIZE) << leaves[i].name;
    if (i > 0) {
      // Comparing neighbours is enough: if each leaf starts at or after the end of the one before,
      // no two can overlap. Gaps are allowed.
      EXPECT_LE(leaves[i - 1].offset + leaves[i - 1].size, leaves[i].offset)
          << leaves[i - 1].name << " / " << leaves[i].name;
    }
  }
  DWORD previousEnd = 0;
  for (const SettingsField& field : SettingsFields()) {
    const FieldSlot slot = TopSlot(field);
    EXPECT_GE(field.offset, previousEnd) << field.name;
    previousEnd = field.offset + SlotSize(slot);
    for (const SettingsField& member : FieldMembers(field)) {
      // The member's offset stays relative here because it is compared with the structure's own
      // size.
      EXPECT_LE(member.offset + SlotSize({&member, member.offset, 0}), field.size) << member.name;
    }
  }
  // the public part, the private section and the ticket are all there
  EXPECT_EQ(leaves.front().name, "dmDeviceName");
  EXPECT_EQ(leaves.back().name, "ticketSignature");
  EXPECT_EQ(leaves.back().offset + leaves.back().size, SETTINGS_RECORD_SIZE);
}

TEST(SettingsFields, NamesAreUnique) {
  std::set<std::string> names;
  // The insert reports false for a name already present. Names carry their structure and index, so
  // equal member names in two fonts do not clash.
  for (const Leaf& leaf : AllLeaves()) EXPECT_TRUE(names.insert(leaf.name).second) << leaf.name;
}

TEST(FindSettingsField, ResolvesNamesElementsAndMembers) {
  struct Case {
    const char* path;
    DWORD offset;
    DWORD size;
  };
  // Offsets are written as sums to show the path. trayPaper has 12 rows of two 4-byte values, so
  // [11][1] lies at 11 * 8 + 4 = 92.
  const Case cases[] = {
      {"dmCopies", 86, 2},
      {"dmFormName", 102, 64},
      {"holdMode", PRIVATE_OFFSET + 0x1C4, 2},
      {"featureOptions", PRIVATE_OFFSET + 0x78, 64},
      {"featureOptions[5]", PRIVATE_OFFSET + 0x78 + 5, 1},
      {"trayPaper", PRIVATE_OFFSET + 0x410, 96},
      {"trayPaper[3]", PRIVATE_OFFSET + 0x410 + 24, 8},
      {"trayPaper[11][1]", PRIVATE_OFFSET + 0x410 + 92, 4},
      {"stampFont.lfFaceName", PRIVATE_OFFSET + 0x114 + 28, 64},
      {"halftoneInfo.ColorInfo.Blue.y", PRIVATE_OFFSET + 0x568 + 12 + 24 + 4, 4},
      {"halftoneInfo.ColorInfo.MagentaInYellowDye", PRIVATE_OFFSET + 0x568 + 12 + 116, 4},
      {"ticketPagesPerSheet", TICKET_OFFSET + 72, 4},
      {"stampNames[18]", TICKET_OFFSET + 432 + 108, 6},
      {"overlayFont.lfEscapement", TICKET_OFFSET + 140 + 8, 4},
      {"languageMonitorName", TICKET_OFFSET + 1004, 20},
  };
  for (const Case& c : cases) {
    FieldSlot slot{};
    // Stops here on failure, since the slot means nothing unless the lookup succeeded.
    ASSERT_TRUE(FindSettingsField(c.path, &slot)) << c.path;
    EXPECT_EQ(slot.offset, c.offset) << c.path;
    EXPECT_EQ(SlotSize(slot), c.size) << c.path;
  }
}

TEST(FindSettingsField, RefusesUnknownAndMalformedPaths) {
  // Names are case-sensitive, and an index must be plain decimal digits below the element count,
  // so 64 elements end at [63]. A text counts as one value, which is why stampNames[1][0] is
  // refused.
  for (const char* path : {"",
                           "dmcopies",
                           "nosuch",
                           "featureOptions[64]",
                           "trayPaper[12]",
                           "trayPaper[3][2]",
                           "trayPaper[",
                           "trayPaper[]",
                           "trayPaper[3",
                           "trayPaper[-1]",
                           "trayPaper[ 1]",
                           "trayPaper[3]x",
                           "trayPaper[0x1]",
                           "dmCopies[0]",
                           "dmCopies.x",
                           "stampFont.",
                           "stampFont.lfHeight.x",
                           "stampFont[0]",
                           "trayPaper.x",
                           "stampNames[1][0]",
                           "halftoneInfo.ColorInfo.Red.z",
                           "reserved002.",
                           ".dmCopies"}) {
    FieldSlot slot{};
    EXPECT_FALSE(FindSettingsField(path, &slot)) << path;
  }
}

TEST(FieldNumbers, RangesAndRoundTrips) {
  struct Case {
    FieldType type;
    std::int64_t low, high;
  };
  // The limits are 64-bit so that one below and one above the 32-bit ranges can still be
  // expressed.
  const Case cases[] = {
      {FieldType::U8, 0, 255},
      {FieldType::U16, 0, 65535},
      {FieldType::I16, -32768, 32767},
      {FieldType::U32, 0, 0xFFFFFFFFll},
      {FieldType::I32, -2147483648ll, 2147483647},
  };
  BYTE record[8] = {};
  for (const Case& c : cases) {
    EXPECT_FALSE(NumberFits(c.type, c.low - 1));
    EXPECT_FALSE(NumberFits(c.type, c.high + 1));
    for (std::int64_t value : {c.low, c.high, std::int64_t{1}}) {
      ASSERT_TRUE(NumberFits(c.type, value));
      // The filler is renewed for each value. The widest number covers bytes 2 to 5, so bytes 1
      // and 7 must keep it.
      std::fill(std::begin(record), std::end(record), 0xEE);
      WriteFieldNumber(record, 2, c.type, value);
      EXPECT_EQ(ReadFieldNumber(record, 2, c.type), value);
      EXPECT_EQ(record[1], 0xEE);  // nothing outside the value is touched
      EXPECT_EQ(record[7], 0xEE);
    }
  }
  // A text type has no numeric range, so even 0 does not fit.
  EXPECT_FALSE(NumberFits(FieldType::WIDE_TEXT, 0));
  // A round trip would also pass if reading and writing swapped bytes alike, so the stored bytes
  // are checked directly: -2 is 0xFFFE.
  WriteFieldNumber(record, 0, FieldType::I16, -2);
  EXPECT_EQ(record[0], 0xFE);  // little-endian
  EXPECT_EQ(record[1], 0xFF);
}
