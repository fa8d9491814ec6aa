// The processor's reading of the ticket: each choice, and what a value out
// of range falls back to.
#include "host/processor/job_ticket.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts from a zeroed record and sets just the choices whose plain value is 1. Each test then
// changes the fields it is about and reads the ticket again, so an unexpected result points at the
// changed field.
SettingsRecord Record() {
  SettingsRecord record{};
  record.dm.dmCopies = 1;
  record.priv.ticket.ticketPagesPerSheet = 1;
  record.priv.ticket.ticketBorderLine = 1;
  return record;
}

TEST(ReadJobTicket, PagesPerSheetAndPosters) {
  struct Case {
    LONG value;
    int pages;
    int poster;
  };
  // A negative value asks for a poster, and its side is the square root of the magnitude: -36
  // gives 6. A count off the list (3, 36), a magnitude that is no square (-5) and a square too
  // large (-49) all come back as one plain page.
  for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{25, 25, 0}, Case{3, 1, 0}, Case{36, 1, 0},
                        Case{-4, 1, 2}, Case{-36, 1, 6}, Case{-5, 1, 0}, Case{-49, 1, 0}, Case{0, 1, 0}}) {
    SettingsRecord record = Record();
    record.priv.ticket.ticketPagesPerSheet = c.value;
    const JobTicket ticket = ReadJobTicket(record);
    EXPECT_EQ(ticket.pagesPerSheet, c.pages) << c.value;
    EXPECT_EQ(ticket.posterSide, c.poster) << c.value;
  }
}

TEST(ReadJobTicket, BorderCopiesAndDuplex) {
  SettingsRecord record = Record();
  for (const auto& [value, line] : {std::pair{0, BorderLine::NONE}, std::pair{1, BorderLine::SOLID},
                                    std::pair{2, BorderLine::DASHED}, std::pair{9, BorderLine::SOLID}}) {
    record.priv.ticket.ticketBorderLine = static_cast<BYTE>(value);
    EXPECT_EQ(ReadJobTicket(record).border, line) << value;
  }
  record.dm.dmCopies = 3;
  EXPECT_EQ(ReadJobTicket(record).copies, 1) << "the printer makes them";
  record.priv.ticket.processorCopies = 1;
  record.priv.ticket.processorCollates = 1;
  EXPECT_EQ(ReadJobTicket(record).copies, 3);
  EXPECT_TRUE(ReadJobTicket(record).collate);
  // A negative count gives one copy even though the processor has been told to make the copies.
  record.dm.dmCopies = -2;
  EXPECT_EQ(ReadJobTicket(record).copies, 1);
  record.priv.ticket.ticketDuplexFlags = DUPLEX_FLAG_REQUESTED | 1;
  EXPECT_TRUE(ReadJobTicket(record).manualDuplex);
}

TEST(ReadJobTicket, StampChoices) {
  SettingsRecord record = Record();
  ProcessorTicket& t = record.priv.ticket;
  // One word packs the switches, the place (2 is RIGHT), the date format and the time format, so
  // each part must be masked out without disturbing the others.
  t.ticketStampFlags = STAMP_FLAG_PRINTED | STAMP_FLAG_BOTTOM | STAMP_FLAG_OPAQUE | 2 | 0xA000 | 0x0100;
  // The magnitude of the height is taken as points: -11 gives 11.
  t.ticketStampFont.lfHeight = -11;
  t.ticketStampFont.lfWeight = 700;
  // The size of the literal includes its NUL, which ends the name inside the field.
  std::memcpy(t.ticketStampFont.lfFaceName, u"Arial", sizeof u"Arial");
  t.ticketStampBackColor = 0xFF808080;  // the top byte is no colour
  std::memcpy(t.stampNames[0], "Dim", 4);
  std::memset(t.stampNames[1], 'x', sizeof t.stampNames[1]);  // no NUL: read no further than the field
  const StampChoice stamp = ReadJobTicket(record).stamp;
  EXPECT_TRUE(stamp.printed);
  EXPECT_TRUE(stamp.bottom);
  EXPECT_TRUE(stamp.opaque);
  EXPECT_EQ(stamp.place, StampPlace::RIGHT);
  EXPECT_EQ(stamp.dateFormat, 0xA000);
  EXPECT_EQ(stamp.timeFormat, 0x0100);
  EXPECT_EQ(stamp.face, "Arial");
  EXPECT_DOUBLE_EQ(stamp.points, 11);
  EXPECT_TRUE(stamp.bold);
  EXPECT_EQ(stamp.backColor, 0x808080u);
  EXPECT_EQ(stamp.names[0], "Dim");
  EXPECT_EQ(stamp.names[1], "xxxxxx");
  EXPECT_EQ(stamp.names[2], "");

  t.ticketStampFont.lfHeight = 5000;
  EXPECT_DOUBLE_EQ(ReadJobTicket(record).stamp.points, 10) << "a height no stamp has";
  // With no NUL in the field, the face name must stop at the end of the array.
  std::fill(std::begin(t.ticketStampFont.lfFaceName), std::end(t.ticketStampFont.lfFaceName), u'a');
  EXPECT_EQ(ReadJobTicket(record).stamp.face.size(), std::size(t.ticketStampFont.lfFaceName));
}

}  // namespace
