#include "settings/merge.h"

#include <iterator>
#include <string_view>

#include "base/text.h"
#include "pxwin/user.h"
#include "settings/model_identity.h"
#include "settings/ticket.h"

namespace {

constexpr SHORT MULTIPURPOSE_TRAY = 258;
constexpr SHORT PAPER_B5 = 34;
constexpr WORD ACCESSORY_BIT3 = 1u << 3;
constexpr DWORD TICKET_ACCESSORIES_STANDARD_TRAY = 1u << 31;
constexpr DWORD OVERLAY_FLAG_WATERMARK = 1u << 0;
constexpr DWORD WATERMARK_FROM_SECOND_COPY = 1u << 1;  // ticketFlags2
constexpr BYTE MAILBOX_ROUTING_ACTIVE = 1u << 0;
constexpr DWORD APP_FLAG_FLW = 1u << 0;
constexpr SHORT DESTINATION_STANDARD_TRAY = 0;
constexpr SHORT DESTINATION_SORTER = -2;

// Applications the user-interface copy treats apart, by their main window class.
constexpr std::u16string_view WORD_PROCESSOR_CLASS = u"OpusApp";
constexpr std::u16string_view FLW_CLASS = u"FLWApp";

// A secure or public hold: the printer keeps the job, so it neither collates
// nor duplexes it on the print processor's behalf.
bool IsStoredHold(const PrivateSettings& priv) {
  const WORD type = priv.holdMode & HOLD_TYPE_MASK;
  return (priv.holdMode & HOLD_FLAG_REQUESTED) && (type == HOLD_TYPE_SECURE || type == HOLD_TYPE_PUBLIC);
}

bool IsManualSource(SHORT source) { return source == DMBIN_MANUAL || source == MULTIPURPOSE_TRAY; }

// ticketModelFlags bit 6, a rule on source and paper.
bool SourceModelFlag(const DEVMODEW& dm, const PrivateSettings& priv) {
  const SHORT source = dm.dmDefaultSource;
  const bool automatic = source == DMBIN_AUTO;
  const bool manual = IsManualSource(source);
  const bool userPaper = dm.dmPaperSize == DMPAPER_USER;
  const bool accessory3 = (priv.accessoriesLow & ACCESSORY_BIT3) != 0;
  const BYTE model = ModelNumber(priv);
  if (model == 2) {
    return !((userPaper && accessory3) || (!userPaper && !automatic && manual) ||
             (!userPaper && automatic && accessory3 &&
              priv.destinationMode == DESTINATION_STANDARD_TRAY));
  }
  if (HasDuplexUnit(model) || !automatic) return automatic || manual;
  return false;
}

// The source the print processor is told: automatic selection becomes the
// multipurpose tray where the model feeds from it, else tray 1.
WORD TicketSource(const DEVMODEW& dm, const PrivateSettings& priv) {
  if (dm.dmDefaultSource != DMBIN_AUTO) return static_cast<WORD>(dm.dmDefaultSource);
  const BYTE model = ModelNumber(priv);
  return model == 0 || HasDuplexUnit(model) ? MULTIPURPOSE_TRAY : DMBIN_UPPER;
}

BYTE StaplePosition(const DEVMODEW& dm, const PrivateSettings& priv) {
  if (!priv.staple) return 0;
  switch (dm.dmPaperSize) {
    case DMPAPER_LETTER:
    case DMPAPER_EXECUTIVE:
    case DMPAPER_A4:
    case PAPER_B5:
      return 1;
    default:
      break;
  }
  const bool landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  const bool twoUp = priv.pagesPerSheet == 2;
  const bool turned = landscape != twoUp;
  return turned ? 3 : 2;
}

// Mailbox routing: a sorter distributing collated copies into the bins.
void DeriveMailbox(PrivateSettings& priv) {
  ProcessorTicket& t = priv.ticket;
  const bool active = !(priv.collateFlags & COLLATE_FLAG_PRINTER_CAN) && priv.mailboxTrays != 0 &&
                      priv.destinationMode == DESTINATION_SORTER && priv.destinationBin != 1 &&
                      priv.mailboxEnabled != 0;
  if (!active) {
    t.ticketMailboxRouting = 0;
    t.ticketMailboxFlags &= static_cast<BYTE>(~MAILBOX_ROUTING_ACTIVE);
    t.ticketLastSharedBin = 0;
    t.ticketMailboxActive = 0;
    return;
  }
  t.ticketMailboxRouting = -1;
  t.ticketMailboxFlags |= MAILBOX_ROUTING_ACTIVE;
  t.ticketLastSharedBin =
      static_cast<BYTE>(priv.destinationBin == 0 ? priv.mailboxTrays : priv.destinationBin - 1);
  t.ticketMailboxActive = 1;
}

// The duplex the print processor does; a printer that duplexes by itself
// leaves it only user-defined paper.
void DeriveDuplex(DEVMODEW& dm, PrivateSettings& priv) {
  WORD flags = priv.duplexFlags;
  if (priv.duplexFlags & DUPLEX_FLAG_REQUESTED) {
    if (priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) {
      flags &= static_cast<WORD>(~(DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES));
      if (dm.dmPaperSize == DMPAPER_USER) flags |= DUPLEX_FLAG_REQUESTED;
    }
  } else {
    dm.dmDuplex = DMDUPLEX_SIMPLEX;
  }
  priv.ticket.ticketDuplexFlags = IsStoredHold(priv) ? 0 : flags;
}

// The class name of the top-level window of the application in front; empty
// when there is none.
std::u16string_view ForegroundClass(WCHAR (&name)[MAX_CLASS_NAME]) {
  const HWND window = GetForegroundWindow();
  const HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
  const INT length = root != nullptr ? GetClassNameW(root, name, MAX_CLASS_NAME) : 0;
  return std::u16string_view(name, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

void DeriveTicket(SettingsRecord* record, SettingsForm form) {
  if (record == nullptr) return;
  DEVMODEW& dm = record->dm;
  PrivateSettings& priv = record->priv;
  ProcessorTicket& t = priv.ticket;
  const bool pjl = (priv.printerCaps & CAPS_PJL) != 0;
  bool needsMonitor = false;

  if (SourceModelFlag(dm, priv)) {
    t.ticketModelFlags |= TICKET_MODEL_FLAG_SOURCE;
  } else {
    t.ticketModelFlags &= static_cast<BYTE>(~TICKET_MODEL_FLAG_SOURCE);
  }
  t.ticketSource = TicketSource(dm, priv);
  t.ticketAccessories = priv.accessoriesLow;
  if (ModelNumber(priv) <= 1) t.ticketAccessories |= ACCESSORY_BIT3;
  if (priv.destinationMode == DESTINATION_STANDARD_TRAY) {
    t.ticketAccessories |= TICKET_ACCESSORIES_STANDARD_TRAY;
  }

  CopyTicketSettings(&priv);
  t.ticketStaple = StaplePosition(dm, priv);
  DeriveMailbox(priv);
  DeriveDuplex(dm, priv);

  // A poster is minus its sheet count in the unsigned field, as the Basic
  // page writes it: read as a count it would become tens of thousands of
  // pages per sheet.
  const SHORT pagesPerSheet = static_cast<SHORT>(priv.pagesPerSheet);
  if (pagesPerSheet >= 2) {
    t.ticketPagesPerSheet = pagesPerSheet;
    needsMonitor = true;
  } else if (t.ticketPagesPerSheet >= 0) {
    t.ticketPagesPerSheet = 1;
  }

  if (priv.collatePermitted != 0) {
    const bool collates = dm.dmCollate == DMCOLLATE_TRUE;
    t.processorCollates = collates ? 1 : 0;
    t.processorCopies = collates ? 1 : 0;
    needsMonitor = needsMonitor || collates;
  } else {
    t.processorCopies = t.processorCollates != 0 ? 1 : 0;
  }
  if (!pjl && dm.dmCopies > 1) {
    t.processorCopies = 1;
    needsMonitor = true;
  }
  if (form == SETTINGS_FORM_USER_INTERFACE) {
    WCHAR name[MAX_CLASS_NAME];
    const std::u16string_view application = ForegroundClass(name);
    if (!pjl && application == WORD_PROCESSOR_CLASS) {
      t.processorCopies = 1;
      needsMonitor = true;
    }
    if (application == FLW_CLASS) {
      t.ticketAppFlags |= APP_FLAG_FLW;
    } else {
      t.ticketAppFlags &= ~APP_FLAG_FLW;
    }
  }

  const bool holdRequested = (priv.holdMode & HOLD_FLAG_REQUESTED) &&
                             (priv.holdMode & HOLD_TYPE_MASK) != 0 &&
                             !(priv.sourceFlags & SOURCE_FLAG_NO_TICKET_JOB_NAME);
  needsMonitor = needsMonitor || holdRequested || t.ticketMonitorRequest != 0 ||
                 (t.overlayFlags & OVERLAY_FLAG_WATERMARK) || (t.ticketStampFlags & STAMP_FLAG_PRINTED);
  // The name field is shorter than the ticket's: bounded by its own size.
  CopyWideField(t.monitorProgram, nullptr, std::size(t.monitorProgram));
  if (needsMonitor) {
    CopyWideField(t.monitorProgram, priv.statusMonitorProgram,
                  std::size(priv.statusMonitorProgram));
  }

  // The printer collates itself when it can, unless the watermark changes
  // from the second copy on. The flag is derived anew each time, so that a
  // choice taken back does not linger.
  if ((priv.collateFlags & COLLATE_FLAG_PRINTER_CAN) && t.processorCollates != 0 &&
      !(t.ticketFlags2 & WATERMARK_FROM_SECOND_COPY)) {
    priv.collateFlags |= COLLATE_FLAG_PRINTER_DOES;
    t.processorCopies = 0;
    priv.collateCopies = static_cast<WORD>(dm.dmCopies);
  } else {
    priv.collateFlags &= static_cast<BYTE>(~COLLATE_FLAG_PRINTER_DOES);
  }
  if (IsStoredHold(priv)) {
    priv.collateFlags &= static_cast<BYTE>(~COLLATE_FLAG_PRINTER_DOES);
    t.processorCopies = 0;
  }
}
