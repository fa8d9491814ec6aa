/*
 * Checks what DeriveTicket writes into the print processor's ticket, and into a few fields outside
 * it such as dmDuplex and the collate flags. The tests go through Derived, which makes the
 * defaults of the shipped model, lets the test change them, runs the derivation once and returns
 * the record. A change can therefore also plant ticket values left from an earlier derivation and
 * show which are overwritten and which survive. The foreground window's class name is state shared
 * by the process, so the last test sets it only for a scope.
 */
#include "settings/merge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pxwin/user.h"
#include "settings/defaults.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

// The defaults of a PJL model with a duplex unit (model number 97), changed
// by `change`, with the ticket derived.
SettingsRecord Derived(const std::function<void(SettingsRecord&)>& change,
                       SettingsForm form = SETTINGS_FORM_GRAPHICS) {
  // The model and the defaults are made anew on every call, so nothing one case changes reaches
  // the next.
  const ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  SettingsRecord record;
  EXPECT_TRUE(MakeDefaultSettings(&record, nullptr, model.get(), false));
  // The change must run between the two calls: earlier, the defaults would overwrite it, and
  // later, the ticket would not reflect it.
  change(record);
  DeriveTicket(&record, form);
  return record;
}

// Puts the number in the low byte under a fixed 0x07, so 97 (0x61) gives 0x0761. Only the code
// changes; the other defaults remain those of the shipped model.
void SetModelNumber(SettingsRecord& record, BYTE number) {
  record.priv.modelCode = static_cast<WORD>(0x0700 | number);
}

// Stops at the first NUL, so whatever lies behind it in the array goes unseen and needs a check of
// its own.
std::u16string Text(const WCHAR* text) { return text; }

bool SourceFlag(const SettingsRecord& record) {
  return (record.priv.ticket.ticketModelFlags & TICKET_MODEL_FLAG_SOURCE) != 0;
}

// Puts an application's window in front for one scope.
struct Foreground {
  explicit Foreground(const char16_t* className) { PxSetForegroundClassName(className); }
  // Clears the name instead of restoring an earlier one, so two of these must not be nested.
  ~Foreground() { PxSetForegroundClassName(nullptr); }
};

// The mask 0x0008 in accessoriesLow; the rows for model number 2 show how it changes the automatic
// source.
constexpr WORD ACCESSORY3 = 1u << 3;

}  // namespace

// The source the print processor is told and the source rule of
// ticketModelFlags bit 6, by model number.
TEST(DeriveTicket, SourceRules) {
  struct Case {
    BYTE model;
    SHORT source;
    SHORT paper;
    WORD accessories;
    SHORT destination;
    bool flag;
    WORD ticketSource;
  };
  // An automatic source does not reach the ticket as 7: it becomes 1 for numbers 2 and 98, and 258
  // for 0, 97 and 176. A source named outright is passed on unchanged. For number 2 with accessory
  // 3, the automatic source sets the flag only with destination -1 and a paper that is not
  // user-defined; number 97 sets it with 258, given or derived, and 98 with the manual feed.
  const Case cases[] = {
      {2, DMBIN_UPPER, DMPAPER_LETTER, 0, 0, true, 1},
      {2, DMBIN_MANUAL, DMPAPER_LETTER, 0, 0, false, 4},
      {2, DMBIN_AUTO, DMPAPER_LETTER, ACCESSORY3, 0, false, 1},
      {2, DMBIN_AUTO, DMPAPER_LETTER, ACCESSORY3, -1, true, 1},
      {2, DMBIN_AUTO, DMPAPER_USER, ACCESSORY3, -1, false, 1},
      {2, 258, DMPAPER_USER, 0, 0, true, 258},
      {97, DMBIN_AUTO, DMPAPER_LETTER, 0, 0, true, 258},
      {97, DMBIN_UPPER, DMPAPER_LETTER, 0, 0, false, 1},
      {97, 258, DMPAPER_LETTER, 0, 0, true, 258},
      {176, DMBIN_AUTO, DMPAPER_A4, 0, 0, true, 258},
      {98, DMBIN_AUTO, DMPAPER_LETTER, 0, 0, false, 1},
      {98, DMBIN_MANUAL, DMPAPER_LETTER, 0, 0, true, 4},
      {98, DMBIN_LOWER, DMPAPER_LETTER, 0, 0, false, 2},
      {0, DMBIN_AUTO, DMPAPER_LETTER, 0, 0, false, 258},
  };
  for (const Case& c : cases) {
    // The number is a BYTE, which a stream would print as a character, hence the conversion to
    // int.
    SCOPED_TRACE(testing::Message()
                 << int{c.model} << " source " << c.source << " paper " << c.paper);
    const SettingsRecord record = Derived([&](SettingsRecord& r) {
      SetModelNumber(r, c.model);
      r.dm.dmDefaultSource = c.source;
      r.dm.dmPaperSize = c.paper;
      r.priv.accessoriesLow = c.accessories;
      r.priv.destinationMode = c.destination;
    });
    EXPECT_EQ(SourceFlag(record), c.flag);
    EXPECT_EQ(record.priv.ticket.ticketSource, c.ticketSource);
  }
}

// The ticket's accessories: bit 3 for model numbers 0 and 1, bit 31 for the
// standard output tray.
TEST(DeriveTicket, Accessories) {
  struct Case {
    BYTE model;
    SHORT destination;
    DWORD expected;
  };
  // The low word 0x0101 is kept. Number 0 adds bit 3, giving 0x0109, and destination 0 adds bit
  // 31, giving 0x80000109. Destinations -2 and 3 leave bit 31 clear.
  const Case cases[] = {
      {0, 0, 0x80000109u}, {1, -2, 0x00000109u}, {97, 0, 0x80000101u}, {97, 3, 0x00000101u}};
  for (const Case& c : cases) {
    const SettingsRecord record = Derived([&](SettingsRecord& r) {
      SetModelNumber(r, c.model);
      r.priv.accessoriesLow = 0x0101;
      r.priv.destinationMode = c.destination;
    });
    EXPECT_EQ(record.priv.ticket.ticketAccessories, c.expected) << int{c.model};
  }
}

// The staple position by paper, orientation and pages per sheet.
TEST(DeriveTicket, StaplePosition) {
  struct Case {
    BYTE staple;
    SHORT paper;
    SHORT orientation;
    WORD pagesPerSheet;
    BYTE expected;
  };
  // No staple stays 0, and Letter and paper 34 keep position 1 in these rows. On Legal, landscape
  // and two pages per sheet each swap positions 2 and 3: upright with one page gives 2, either
  // change alone gives 3, and both together give 2 again.
  const Case cases[] = {
      {0, DMPAPER_LEGAL, 1, 1, 0}, {1, DMPAPER_LETTER, 2, 1, 1}, {1, 34, 1, 2, 1},
      {1, DMPAPER_LEGAL, 1, 1, 2}, {1, DMPAPER_LEGAL, 1, 2, 3},  {1, DMPAPER_LEGAL, 2, 1, 3},
      {1, DMPAPER_LEGAL, 2, 2, 2},
  };
  for (const Case& c : cases) {
    const SettingsRecord record = Derived([&](SettingsRecord& r) {
      r.priv.staple = c.staple;
      r.dm.dmPaperSize = c.paper;
      r.dm.dmOrientation = c.orientation;
      r.priv.pagesPerSheet = c.pagesPerSheet;
    });
    EXPECT_EQ(record.priv.ticket.ticketStaple, c.expected)
        << c.paper << " " << c.orientation << " " << c.pagesPerSheet;
  }
}

// Collated copies sorted into the mailbox bins, unless the printer collates.
TEST(DeriveTicket, MailboxRouting) {
  // Meets every condition for sorting into the bins. The later cases start from it and spoil one
  // condition each, so each condition is shown to be needed by itself.
  const auto sorter = [](SettingsRecord& r) {
    r.priv.mailboxTrays = 10;
    r.priv.destinationMode = -2;
    r.priv.destinationBin = 6;
    r.priv.mailboxEnabled = 1;
  };
  SettingsRecord record = Derived(sorter);
  // Refers into `record`, which is assigned again below; from then on `t` would show the new
  // ticket.
  const ProcessorTicket& t = record.priv.ticket;
  EXPECT_EQ(t.ticketMailboxRouting, -1);
  EXPECT_EQ(t.ticketMailboxFlags, 1);
  // The shared bins end just before the chosen one: bin 6 gives 5. Bin 0 sets no such limit, and
  // all 10 trays are shared.
  EXPECT_EQ(t.ticketLastSharedBin, 5);
  EXPECT_EQ(t.ticketMailboxActive, 1);
  record = Derived([&](SettingsRecord& r) {
    sorter(r);
    r.priv.destinationBin = 0;
  });
  EXPECT_EQ(record.priv.ticket.ticketLastSharedBin, 10);

  // Bin 1 belongs in this list because no bin lies before it to share (1 - 1 = 0).
  const std::function<void(SettingsRecord&)> inactive[] = {
      [](SettingsRecord& r) { r.priv.collateFlags = COLLATE_FLAG_PRINTER_CAN; },
      [](SettingsRecord& r) { r.priv.destinationBin = 1; },
      [](SettingsRecord& r) { r.priv.destinationMode = -1; },
      [](SettingsRecord& r) { r.priv.mailboxEnabled = 0; },
      [](SettingsRecord& r) { r.priv.mailboxTrays = 0; },
  };
  for (const auto& spoil : inactive) {
    record = Derived([&](SettingsRecord& r) {
      sorter(r);
      r.priv.ticket.ticketMailboxRouting = -1;  // left from an earlier derivation
      r.priv.ticket.ticketMailboxFlags = 0x81;
      r.priv.ticket.ticketMailboxActive = 1;
      // Runs last because `sorter` has just set the same fields and would undo it.
      spoil(r);
    });
    EXPECT_EQ(record.priv.ticket.ticketMailboxRouting, 0);
    // Only bit 0 belongs to this rule: 0x81 becomes 0x80, so the upper bit must survive while the
    // routing, last bin and active fields go back to 0.
    EXPECT_EQ(record.priv.ticket.ticketMailboxFlags, 0x80);
    EXPECT_EQ(record.priv.ticket.ticketLastSharedBin, 0);
    EXPECT_EQ(record.priv.ticket.ticketMailboxActive, 0);
  }
}

// The duplex the print processor does: none when the printer duplexes
// (except on user-defined paper) or keeps the job in a secure or public hold.
TEST(DeriveTicket, DuplexFlags) {
  struct Case {
    WORD duplexFlags;
    SHORT paper;
    WORD holdMode;
    WORD ticketFlags;
    SHORT dmDuplex;
  };
  // 0x0300 on Letter leaves nothing for the processor, while 0x0301 on user-defined paper loses
  // 0x0200 and gives 0x0101. A hold counts only with 0x01 in the high byte of holdMode: 0x0101 and
  // 0x0102 clear the flags, 0x0103 is a type that does not, and 0x0001 is no hold at all.
  const Case cases[] = {
      {0x0300, DMPAPER_LETTER, 0, 0x0000, 2},      {0x0301, DMPAPER_USER, 0, 0x0101, 2},
      {0x0103, DMPAPER_LETTER, 0, 0x0103, 2},      {0x0203, DMPAPER_LETTER, 0, 0x0203, 1},
      {0x0103, DMPAPER_LETTER, 0x0102, 0, 2},      {0x0103, DMPAPER_LETTER, 0x0101, 0, 2},
      {0x0103, DMPAPER_LETTER, 0x0103, 0x0103, 2}, {0x0103, DMPAPER_LETTER, 0x0001, 0x0103, 2},
  };
  for (const Case& c : cases) {
    const SettingsRecord record = Derived([&](SettingsRecord& r) {
      r.priv.duplexFlags = c.duplexFlags;
      r.dm.dmPaperSize = c.paper;
      r.priv.holdMode = c.holdMode;
      // Two-sided printing is asked for in each row, so a dmDuplex of 1 afterwards shows that the
      // derivation took it back. That happens in the one row whose flags lack 0x0100.
      r.dm.dmDuplex = DMDUPLEX_VERTICAL;
    });
    EXPECT_EQ(record.priv.ticket.ticketDuplexFlags, c.ticketFlags)
        << std::hex << c.duplexFlags << " " << c.holdMode;
    EXPECT_EQ(record.dm.dmDuplex, c.dmDuplex);
  }
}

// Who makes the copies and collates them, and whether the job needs the
// status monitor program.
TEST(DeriveTicket, CopiesCollationAndMonitor) {
  using Change = std::function<void(SettingsRecord&)>;
  // `processorCollates` stays 1 even when the printer does the collating; `processorCopies` is the
  // field that then drops to 0. `monitor` tells whether the ticket must name the status monitor
  // program.
  struct Case {
    const char* what;
    Change change;
    BYTE processorCollates;
    BYTE processorCopies;
    bool printerCollates;
    bool monitor;
  };
  // The derivation looks at the permission, the public collate setting and the number of copies,
  // so all three are set. The printer's own ability comes on top in `printerCollate`.
  const Change collate = [](SettingsRecord& r) {
    r.priv.collatePermitted = 1;
    r.dm.dmCollate = DMCOLLATE_TRUE;
    r.dm.dmCopies = 4;
  };
  const Change printerCollate = [&](SettingsRecord& r) {
    collate(r);
    r.priv.collateFlags = COLLATE_FLAG_PRINTER_CAN;
  };
  const Case cases[] = {
      {"nothing", [](SettingsRecord&) {}, 0, 0, false, false},
      {"processor collates", collate, 1, 1, false, true},
      {"printer collates", printerCollate, 1, 0, true, true},
      {"watermark from the second copy",
       [&](SettingsRecord& r) {
         // A watermark that starts with the second copy takes collation away from a printer that
         // could do it, and the processor makes the copies.
         printerCollate(r);
         r.priv.ticket.ticketFlags2 = 2;
       },
       1, 1, false, true},
      {"collation taken back",
       [&](SettingsRecord& r) {
         // Starts from a collating printer and then switches collation off. The flag from before
         // must be cleared, or the printer would go on being told to collate.
         printerCollate(r);
         r.dm.dmCollate = DMCOLLATE_FALSE;
         r.priv.collateFlags |= COLLATE_FLAG_PRINTER_DOES;  // left from before
       },
       0, 0, false, false},
      {"secure hold",
       [&](SettingsRecord& r) {
         // A secure hold stops the printer's collation too, but unlike the watermark case it does
         // not hand the copies to the processor.
         printerCollate(r);
         r.priv.holdMode = 0x0101;
       },
       1, 0, false, true},
      {"collation not permitted keeps the processor's choice",
       [](SettingsRecord& r) { r.priv.ticket.processorCollates = 1; }, 1, 1, false, false},
      {"copies without PJL",
       [](SettingsRecord& r) {
         // Without PJL the processor has to make the 2 copies, and the job then needs the monitor.
         // The row with PJL leaves the copies to the printer and needs neither.
         r.priv.printerCaps &= ~CAPS_PJL;
         r.dm.dmCopies = 2;
       },
       0, 1, false, true},
      {"copies with PJL", [](SettingsRecord& r) { r.dm.dmCopies = 2; }, 0, 0, false, false},
      {"pages per sheet", [](SettingsRecord& r) { r.priv.pagesPerSheet = 4; }, 0, 0, false, true},
      {"hold", [](SettingsRecord& r) { r.priv.holdMode = 0x0103; }, 0, 0, false, true},
      {"hold without ticket names",
       [](SettingsRecord& r) {
         // The same hold that needs the monitor in the row before does not need it once this
         // source flag is set.
         r.priv.holdMode = 0x0103;
         r.priv.sourceFlags |= SOURCE_FLAG_NO_TICKET_JOB_NAME;
       },
       0, 0, false, false},
      {"hold type 0", [](SettingsRecord& r) { r.priv.holdMode = 0x0100; }, 0, 0, false, false},
      {"watermark", [](SettingsRecord& r) { r.priv.ticket.overlayFlags = 1; }, 0, 0, false, true},
      {"stamp", [](SettingsRecord& r) { r.priv.stampFlags = STAMP_FLAG_PRINTED; }, 0, 0, false,
       true},
      {"monitor asked for", [](SettingsRecord& r) { r.priv.ticket.ticketMonitorRequest = 1; }, 0, 0,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SettingsRecord record = Derived([&](SettingsRecord& r) {
      c.change(r);
      // Index 20 lies behind the 12 characters and the NUL of the program name, so copying the
      // name alone would leave this character in place. The whole array has to be cleared, also
      // when the name ends up empty.
      r.priv.ticket.monitorProgram[20] = u'Z';  // a stale name must not survive
    });
    const ProcessorTicket& t = record.priv.ticket;
    EXPECT_EQ(t.processorCollates, c.processorCollates);
    EXPECT_EQ(t.processorCopies, c.processorCopies);
    EXPECT_EQ((record.priv.collateFlags & COLLATE_FLAG_PRINTER_DOES) != 0, c.printerCollates);
    // The copy count matters only when the printer collates, and must then equal the 4 copies of
    // dmCopies.
    if (c.printerCollates) {
      EXPECT_EQ(record.priv.collateCopies, 4);
    }
    EXPECT_EQ(Text(t.monitorProgram), c.monitor ? u"CMS2PX3A.EXE" : u"");
    EXPECT_EQ(t.monitorProgram[20], 0);
  }
}

// Pages per sheet, and a ticket's own negative value (a marked job) when
// there is one page per sheet; the plain copies of the private settings.
TEST(DeriveTicket, PlainFields) {
  SettingsRecord record = Derived([](SettingsRecord& r) {
    r.priv.ticket.ticketPagesPerSheet = -3;
    r.priv.scalingMode = 1;
    r.priv.fitPaperSize = 8;
    r.priv.fitPaperSize2 = 9;
    r.priv.scalePercent = 150;
    r.priv.pageFlags = PAGE_FLAG_PROCESSOR_TURN;
    r.priv.bindingOptions = BINDING_OFFSET_ENABLED;
    r.priv.bindingOffset = 120;
    r.priv.jobOffset = 1;
    r.priv.stampFlags = 0x25;
    r.priv.stampTextColor = 0x123456;
    r.priv.stampFont.lfHeight = 17;
  });
  const ProcessorTicket& t = record.priv.ticket;
  // The private setting is 1 page per sheet here, so the negative value already in the ticket is
  // kept. A positive one is not: the 4 planted in the next record gives way to 1.
  EXPECT_EQ(t.ticketPagesPerSheet, -3);
  // The fit-to-paper sizes reach the ticket because scalingMode is 1. The next record leaves that
  // mode at its default and gets -1 for the paper.
  EXPECT_EQ(t.ticketFitPaper, 8);
  EXPECT_EQ(t.ticketFitPaper2, 9);
  EXPECT_EQ(t.ticketScale, 150u);
  EXPECT_EQ(t.ticketRotate, 1u);
  // The page flag for a turn by the processor yields both a rotate value of 1 and 180 degrees; the
  // poster record below lacks it and gets 0 degrees.
  EXPECT_EQ(t.ticketRotateDegrees, 180u);
  EXPECT_EQ(t.ticketBindingOffset, 120);
  EXPECT_EQ(t.ticketJobOffset, 1);
  EXPECT_EQ(t.ticketStampFlags, 0x25u);
  EXPECT_EQ(t.ticketStampTextColor, 0x123456u);
  EXPECT_EQ(t.ticketStampFont.lfHeight, 17);

  record = Derived([](SettingsRecord& r) {
    r.priv.ticket.ticketPagesPerSheet = 4;
    r.priv.pagesPerSheet = 1;
    r.priv.bindingOffset = 120;  // binding offset off
  });
  EXPECT_EQ(record.priv.ticket.ticketPagesPerSheet, 1);
  EXPECT_EQ(record.priv.ticket.ticketFitPaper, -1);

  // A poster of 2 × 2 sheets as the Basic page writes it: minus 4 in both.
  record = Derived([](SettingsRecord& r) {
    r.priv.ticket.ticketPagesPerSheet = -4;
    // The field is an unsigned WORD, so -4 is stored as 65532. The derivation has to read it as
    // signed to put -4 into the ticket.
    r.priv.pagesPerSheet = static_cast<WORD>(-4);
  });
  EXPECT_EQ(record.priv.ticket.ticketPagesPerSheet, -4);
  EXPECT_EQ(record.priv.ticket.ticketRotateDegrees, 0u);
  EXPECT_EQ(record.priv.ticket.ticketBindingOffset, 0);
}

// The user-interface copy looks at the application in front: a word
// processor gets the processor's copies on a printer without PJL, and one
// other application a flag of its own. The graphics copy does not look.
TEST(DeriveTicket, ApplicationInFront) {
  const auto noPjl = [](SettingsRecord& r) { r.priv.printerCaps &= ~CAPS_PJL; };
  {
    // Has to exist before Derived runs, since the window in front is looked at during the
    // derivation. The braces end it before the next application is set.
    Foreground front(u"OpusApp");
    SettingsRecord record = Derived(noPjl, SETTINGS_FORM_USER_INTERFACE);
    // The defaults ask for one copy, so here the window alone makes the processor do the copies,
    // and the monitor program is named as a result.
    EXPECT_EQ(record.priv.ticket.processorCopies, 1);
    EXPECT_EQ(Text(record.priv.ticket.monitorProgram), u"CMS2PX3A.EXE");
    EXPECT_EQ(record.priv.ticket.ticketAppFlags & 1, 0u);
    record = Derived(noPjl, SETTINGS_FORM_GRAPHICS);
    EXPECT_EQ(record.priv.ticket.processorCopies, 0);
    record = Derived([](SettingsRecord&) {}, SETTINGS_FORM_USER_INTERFACE);  // PJL
    EXPECT_EQ(record.priv.ticket.processorCopies, 0);
  }
  {
    Foreground front(u"FLWApp");
    SettingsRecord record = Derived(noPjl, SETTINGS_FORM_USER_INTERFACE);
    EXPECT_EQ(record.priv.ticket.processorCopies, 0);
    // This application sets bit 0 of the application flags and leaves the copies alone, the
    // reverse of the word processor above.
    EXPECT_EQ(record.priv.ticket.ticketAppFlags, 1u);
    record = Derived([](SettingsRecord& r) { r.priv.ticket.ticketAppFlags = 1; },
                     SETTINGS_FORM_GRAPHICS);
    EXPECT_EQ(record.priv.ticket.ticketAppFlags, 1u);  // left alone
  }
  const SettingsRecord record = Derived([](SettingsRecord& r) { r.priv.ticket.ticketAppFlags = 3; },
                                        SETTINGS_FORM_USER_INTERFACE);  // nothing in front
  // Only bit 0 follows the window: 3 becomes 2, so the derivation clears a stale bit 0 and keeps
  // bit 1.
  EXPECT_EQ(record.priv.ticket.ticketAppFlags, 2u);
}
