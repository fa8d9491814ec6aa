/*
 * Builds a zeroed settings record that passes the private section check, spoils one thing at a
 * time, and looks at it through both the yes/no check and the list of problems. The two must
 * agree: a spoiled record is refused, and the list then names exactly one problem of the expected
 * kind. The places where strings must end are written out here as plain offsets, independent of
 * the list under test, and the last tests cover the repair of those ends and records too short to
 * hold everything.
 */
#include "settings/record_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The private section starts right behind the public part, so a private offset such as 0x10E
// becomes record offset PRIVATE_OFFSET + 0x10E.
constexpr size_t PRIVATE_OFFSET = SETTINGS_PUBLIC_SIZE;

// A record that passes the check: sizes, signature, and zeros everywhere else.
std::unique_ptr<SettingsRecord> SoundRecord() {
  auto record = std::make_unique<SettingsRecord>();
  // Zeros end every string and give a macro id in range, so only the two sizes and the signature
  // remain to be set.
  std::memset(record.get(), 0, sizeof *record);
  record->dm.dmSize = SETTINGS_PUBLIC_SIZE;
  record->dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  record->priv.privSignature = PRIV_SIGNATURE;
  return record;
}

// The tests reach string ends by byte offset, the way StringEnd gives them, rather than by field.
BYTE* Bytes(SettingsRecord* record) { return reinterpret_cast<BYTE*>(record); }

// The ends of the string fields, as record offsets: dmDeviceName's last
// character, the private offsets of the list, the stamp names, and the faces
// of the three fonts.
std::vector<StringEnd> ExpectedEnds() {
  // dmDeviceName has 32 wide characters at the start of the record, so its last one is at 31 * 2 =
  // 62.
  std::vector<StringEnd> ends{{62, 2}};
  for (WORD offset : {0x10E, 0x2C6, 0x3C6, 0x408}) ends.push_back({WORD(PRIVATE_OFFSET + offset), 2});
  ends.push_back({WORD(PRIVATE_OFFSET + 0x4A5), 1});
  for (WORD offset : {0x4C4, 0x4E4, 0x504, 0x524, 0x544, 0x564, 0x61A, 0x63A, 0x67A}) {
    ends.push_back({WORD(PRIVATE_OFFSET + offset), 2});
  }
  for (WORD offset : {0x6BB, 0x77F}) ends.push_back({WORD(PRIVATE_OFFSET + offset), 1});
  // From 0x7F1 to 0x85D in steps of 6 gives 19 one-byte ends, 108 / 6 + 1; the whole list comes to
  // 42.
  for (WORD offset = 0x7F1; offset <= 0x85D; offset += 6) ends.push_back({WORD(PRIVATE_OFFSET + offset), 1});
  for (WORD offset : {0x912, 0xA12}) ends.push_back({WORD(PRIVATE_OFFSET + offset), 2});
  ends.push_back({WORD(PRIVATE_OFFSET + 0xA3B), 1});
  // face names of stampFont, overlayFont and ticketStampFont
  for (WORD offset : {0x114 + 90, 0x63C + 140 + 90, 0x63C + 328 + 90}) {
    // The 90 is the last character of lfFaceName in a LOGFONTW: 28 bytes of other fields plus 31 *
    // 2.
    ends.push_back({WORD(PRIVATE_OFFSET + offset), 2});
  }
  return ends;
}

}  // namespace

TEST(IsPrivateSectionValid, AcceptsASoundRecord) {
  auto record = SoundRecord();
  EXPECT_TRUE(IsPrivateSectionValid(&record->dm));
  record->dm.dmDriverExtra = 3000;  // more private bytes than ours is fine
  record->priv.macroId = MACRO_ID_MAX;
  EXPECT_TRUE(IsPrivateSectionValid(&record->dm));
  EXPECT_TRUE(FindSettingsProblems({Bytes(record.get()), sizeof *record}).empty());
  EXPECT_FALSE(IsPrivateSectionValid(nullptr));
}

TEST(IsPrivateSectionValid, RefusesBrokenRecords) {
  struct Case {
    const char* what;
    std::function<void(SettingsRecord&)> breakIt;
    SettingsProblemKind kind;
  };
  // Each case breaks one rule of an otherwise sound record. The ticket job name gets 0x100, whose
  // low byte is zero, so a check that looks at just the first byte of the character would miss it.
  const Case cases[] = {
      {"old public size", [](SettingsRecord& r) { r.dm.dmSize = 212; },
       SettingsProblemKind::PUBLIC_SIZE},
      {"short private part", [](SettingsRecord& r) { r.dm.dmDriverExtra = 2627; },
       SettingsProblemKind::DRIVER_EXTRA},
      {"no signature", [](SettingsRecord& r) { r.priv.privSignature = 0x56495251; },
       SettingsProblemKind::SIGNATURE},
      {"macro id 0x8000", [](SettingsRecord& r) { r.priv.macroId = 0x8000; },
       SettingsProblemKind::MACRO_ID},
      {"holdUserName without NUL", [](SettingsRecord& r) { r.priv.holdUserName[127] = u'x'; },
       SettingsProblemKind::UNTERMINATED_TEXT},
      {"ticket job name without NUL",
       [](SettingsRecord& r) { r.priv.ticket.ticketJobName[127] = 0x100; },
       SettingsProblemKind::UNTERMINATED_TEXT},
  };
  for (const Case& c : cases) {
    auto record = SoundRecord();
    c.breakIt(*record);
    EXPECT_FALSE(IsPrivateSectionValid(&record->dm)) << c.what;
    const auto problems = FindSettingsProblems({Bytes(record.get()), sizeof *record});
    // Exactly one problem shows that the break did not set off a second rule as well.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].kind, c.kind) << c.what;
  }
}

// Each string end, in either byte of a wide character, makes the section invalid.
TEST(IsPrivateSectionValid, NeedsEveryStringTerminated) {
  const auto expected = ExpectedEnds();
  // The loop below visits the expected ends alone; comparing the counts catches an end that the
  // library lists and this table lacks.
  ASSERT_EQ(PrivateStringEnds().size(), expected.size());
  for (const StringEnd& end : expected) {
    for (BYTE byte = 0; byte < end.width; ++byte) {
      auto record = SoundRecord();
      // For a wide character, byte 0 makes it 0x0078 and byte 1 makes it 0x7800; both are reported
      // at the character's own offset.
      Bytes(record.get())[end.offset + byte] = 'x';
      EXPECT_FALSE(IsPrivateSectionValid(&record->dm)) << "offset " << end.offset + byte;
      const auto problems = FindSettingsProblems({Bytes(record.get()), sizeof *record});
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].offset, end.offset);
    }
    // the character before the last one may be anything
    auto record = SoundRecord();
    Bytes(record.get())[end.offset - 1] = 'x';
    EXPECT_TRUE(IsPrivateSectionValid(&record->dm)) << "offset " << end.offset - 1;
  }
}

TEST(TerminateStrings, ZeroesOnlyTheStringEnds) {
  SettingsRecord record;
  // With no zero byte in the strings, each terminator written later shows up as changed bytes, two
  // for a wide end and one for a narrow one.
  std::memset(&record, 0x41, sizeof record);
  record.dm.dmSize = SETTINGS_PUBLIC_SIZE;
  record.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  record.priv.privSignature = PRIV_SIGNATURE;
  record.priv.macroId = 0;
  SettingsRecord before = record;

  TerminateStrings(&record);

  EXPECT_TRUE(IsPrivateSectionValid(&record.dm));
  EXPECT_EQ(record.dm.dmFormName[CCHFORMNAME - 1], u'\0');
  size_t changed = 0;
  for (size_t i = 0; i < sizeof record; ++i) {
    changed += Bytes(&record)[i] != Bytes(&before)[i];
  }
  // dmFormName is terminated too, but it is not among PrivateStringEnds, so its two bytes are
  // counted by hand.
  size_t expected = 2;  // dmFormName
  for (const StringEnd& end : PrivateStringEnds()) expected += end.width;
  EXPECT_EQ(changed, expected);
}

TEST(FindSettingsProblems, ListsWhatAShortRecordHolds) {
  auto record = SoundRecord();
  record->dm.dmSize = 188;
  record->dm.dmDeviceName[31] = u'x';
  // 100 bytes: the public sizes are there, the private section is not
  auto problems = FindSettingsProblems({Bytes(record.get()), 100});
  // dmDriverExtra lies within the 100 bytes and is still right, so it is not listed; the signature
  // and macro id lie past the end and are not reported either.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].kind, SettingsProblemKind::RECORD_SIZE);
  EXPECT_EQ(problems[1].kind, SettingsProblemKind::PUBLIC_SIZE);
  EXPECT_EQ(problems[2].kind, SettingsProblemKind::UNTERMINATED_TEXT);
  EXPECT_EQ(problems[2].offset, 62u);

  problems = FindSettingsProblems({});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, SettingsProblemKind::RECORD_SIZE);
}
