/*
 * Checks how InitTicket fills the ticket embedded in a PrivateSettings block. Each test starts
 * from a zeroed block, calls InitTicket on it and reads the result from the block's own ticket
 * member. One test covers the constants written whatever the settings hold, the other the values
 * taken from the surrounding settings.
 */
#include "settings/ticket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

PrivateSettings Blank() {
  PrivateSettings priv;
  // Zeroing also leaves the text arrays empty, so text copied in later without a NUL is still
  // terminated.
  std::memset(&priv, 0, sizeof priv);
  return priv;
}

}  // namespace

TEST(InitTicket, WritesTheFixedDefaults) {
  PrivateSettings priv = Blank();
  std::memset(&priv.ticket, 0x5A, sizeof priv.ticket);  // stale bytes go
  InitTicket(&priv);
  const ProcessorTicket& t = priv.ticket;
  EXPECT_EQ(t.ticketVersion, 6);
  EXPECT_EQ(t.ticketSize, 1032);
  EXPECT_EQ(t.ticketPagesPerSheet, 1);
  EXPECT_EQ(t.ticketReserved80, 1);
  EXPECT_EQ(t.ticketReserved82, -1);
  EXPECT_EQ(t.ticketReserved88, 270u);
  EXPECT_EQ(t.overlayRop, 0x008800C6u);
  EXPECT_EQ(t.overlayScale, 100);
  EXPECT_EQ(t.ticketBorderLine, 1);
  EXPECT_EQ(t.ticketModelFlags, 0x40);
  EXPECT_EQ(t.ticketReserved428, 1u);
  EXPECT_EQ(t.ticketFitPaper, -1);
  EXPECT_EQ(t.ticketFitPaper2, -1);
  EXPECT_EQ(t.ticketReserved1000, 1u);
  EXPECT_STREQ(t.languageMonitorName, "PXLMON08.DLL");
  EXPECT_EQ(t.ticketSignature, 0x43534F45u);
  // The signature fills the last 4 of the 1032 bytes. 0x43534F45 is stored low byte first as 45 4F
  // 53 43, which reads "EOSC".
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&t) + 1028, "EOSC", 4), 0);
  EXPECT_EQ(t.monitorProgram[0], u'\0');
  // One nonzero field is enough to make the OR nonzero.
  EXPECT_EQ(t.processorCollates | t.processorCopies | t.ticketStaple | t.ticketSource, 0);
  EXPECT_EQ(t.ticketReserved1024[0] | t.ticketReserved1024[1] | t.ticketReserved1024[2], 0);
}

TEST(InitTicket, CopiesFromThePrivateSettings) {
  PrivateSettings priv = Blank();
  priv.printerCaps = CAPS_TICKET_MODEL_FLAG | CAPS_PJL;
  std::u16string program = u"CMS2PX3A.EXE";
  // copy() writes no NUL; the zeroed array supplies it.
  program.copy(priv.statusMonitorProgram, program.size());
  priv.accessoriesLow = 0x0108;
  priv.stampFlags = 6;
  priv.stampFont.lfHeight = -11;
  priv.stampFont.lfFaceName[0] = u'A';
  priv.stampTextColor = 0x123456;
  priv.stampBackColor = 0xFFFFFF;
  priv.pagesPerSheet = 4;
  priv.bindingOptions = BINDING_OFFSET_ENABLED;
  priv.bindingOffset = 120;
  priv.scalingMode = 1;
  priv.fitPaperSize = 9;
  priv.fitPaperSize2 = 1;
  priv.scalePercent = 80;
  priv.pageFlags = PAGE_FLAG_PROCESSOR_TURN;
  priv.jobOffset = 1;

  InitTicket(&priv);

  const ProcessorTicket& t = priv.ticket;
  EXPECT_EQ(std::u16string(t.monitorProgram), program);
  // The fixed 0x40 plus bit 0 for CAPS_TICKET_MODEL_FLAG; CAPS_PJL adds nothing.
  EXPECT_EQ(t.ticketModelFlags, 0x41);
  EXPECT_EQ(t.ticketAccessories, 0x0108u);
  EXPECT_EQ(t.ticketStampFlags, 6u);
  EXPECT_EQ(std::memcmp(&t.ticketStampFont, &priv.stampFont, sizeof priv.stampFont), 0);
  EXPECT_EQ(t.ticketStampTextColor, 0x123456u);
  EXPECT_EQ(t.ticketStampBackColor, 0xFFFFFFu);
  EXPECT_EQ(t.ticketPagesPerSheet, 4);
  EXPECT_EQ(t.ticketBindingOffset, 120);
  EXPECT_EQ(t.ticketFitPaper, 9);
  EXPECT_EQ(t.ticketFitPaper2, 1);
  EXPECT_EQ(t.ticketScale, 80u);
  EXPECT_EQ(t.ticketRotate, 1u);
  EXPECT_EQ(t.ticketRotateDegrees, 180u);
  EXPECT_EQ(t.ticketJobOffset, 1);

  priv.bindingOptions = BINDING_OFFSET_IN_INCHES;  // offset not enabled
  priv.scalingMode = 2;
  priv.pageFlags = PAGE_FLAG_TURN;  // turned by the driver, not the processor
  // The ticket still holds 120, 9, 1 and 180 from the first call, so the checks below show that
  // InitTicket resets these fields rather than skipping them.
  InitTicket(&priv);
  EXPECT_EQ(priv.ticket.ticketBindingOffset, 0);
  EXPECT_EQ(priv.ticket.ticketFitPaper, -1);
  EXPECT_EQ(priv.ticket.ticketRotate, 0u);
  EXPECT_EQ(priv.ticket.ticketRotateDegrees, 0u);
}
