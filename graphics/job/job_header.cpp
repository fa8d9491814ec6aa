// The PJL job header: every document setting the printer takes as a PJL
// variable, then the PCL side of the first page.
#include <cstring>
#include <iterator>

#include "core/output.h"
#include "job/job_control.h"
#include "job/macros.h"
#include "job/page_setup.h"
#include "job/pjl.h"
#include "settings/model_identity.h"
#include "vector/hpgl_commands.h"

namespace {

constexpr WORD CAPS_AUTO_PAGE_PROTECT = 1u << 2;
constexpr WORD PAGE_PROTECT_NOT_SENT = 256;
constexpr BYTE MODEL_NAMES_PAPER = 1;
// The longest user name of the job log, and the other texts of the log.
constexpr std::size_t HOLD_USER_LIMIT = 127;
constexpr std::size_t LOG_USER_LIMIT = 63;
constexpr std::size_t COMPUTER_NAME_LIMIT = 32;
constexpr WORD ACCESSORY_FINISHER_BITS = 0x0060;
constexpr SHORT DESTINATION_STACKER = -1;
constexpr SHORT DESTINATION_SORTER = -2;
constexpr SHORT DESTINATION_FINISHER = -3;

// Whether the job is held in the printer, and how.
bool HoldRequested(const PrivateSettings& priv) { return (priv.holdMode & HOLD_FLAG_REQUESTED) != 0; }
WORD HoldType(const PrivateSettings& priv) { return priv.holdMode & HOLD_TYPE_MASK; }

// Duplex requested but made by turning the sheets by hand.
bool ManualDuplex(const PrivateSettings& priv) {
  return (priv.duplexFlags & DUPLEX_FLAG_REQUESTED) && !(priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES);
}

// The printer's collation and copies.
void WriteCopies(DeviceRecord* device, const char* collate, LONG copies) {
  WriteFormatted(device, "@PJL SET COLLATE=%s\n", collate);
  WriteFormatted(device, "@PJL SET COPIES=%d\n", copies);
}

// Reprint and hold by the hold type; manual duplex cannot be reprinted or proofed.
void WriteHoldLines(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const bool manualDuplex = ManualDuplex(priv);
  if (!HoldRequested(priv)) {
    WriteText(device, "@PJL SET REPRINT=OFF\n@PJL SET HOLD=OFF\n");
    return;
  }
  switch (HoldType(priv)) {
    case HOLD_TYPE_REPRINT:
      WriteText(device, manualDuplex ? "@PJL SET REPRINT=OFF\n" : "@PJL SET REPRINT=JOB\n");
      WriteText(device, "@PJL SET HOLD=OFF\n");
      break;
    case HOLD_TYPE_SECURE:
      WriteText(device, "@PJL SET REPRINT=OFF\n@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PRIVATE\n");
      WriteFormatted(device, "@PJL SET HOLDKEY=%u\n", priv.holdPin);
      break;
    case HOLD_TYPE_PUBLIC:
      WriteText(device, "@PJL SET REPRINT=OFF\n@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PUBLIC\n");
      break;
    case HOLD_TYPE_PROOF:
      WriteText(device, manualDuplex ? "@PJL SET HOLD=OFF\n" : "@PJL SET HOLD=PROOF\n");
      WriteText(device, "@PJL SET REPRINT=OFF\n");
      break;
    default:
      WriteText(device, "@PJL SET REPRINT=OFF\n@PJL SET HOLD=OFF\n");
      break;
  }
}

// One item of the job log.
void WriteLogItem(DeviceRecord* device, LONG item, const char* text) {
  WriteFormatted(device, "@PJL PRINTLOG ITEM = %d,%s\n", item, text);
}

// The job log: printer, date, user and computer.
void WriteJobLog(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  WriteLogItem(device, 1, "PRINTER");

  char date[sizeof priv.ticket.jobLogDate + 1] = {};
  if (priv.stampFlags & STAMP_FLAG_PRINTED) {
    // The print processor's stamp text: its own separators stay, but it must
    // not end the line.
    std::memcpy(date, priv.ticket.jobLogDate, sizeof priv.ticket.jobLogDate);
    SanitizePjlLineText(date);
    WriteLogItem(device, 2, date);
  } else {
    char now[DATE_TIME_SIZE];
    FormatDateTime(now);
    WriteLogItem(device, 2, now);
  }

  char user[HOLD_USER_LIMIT + 1];
  if (HoldRequested(priv) && priv.holdUserName[0] != u'\0' && (priv.holdMode & HOLD_FLAG_NAMES)) {
    PjlTextFromWide(user, sizeof user, priv.holdUserName, HOLD_USER_LIMIT);
  } else {
    PjlTextFromWide(user, sizeof user, priv.ticket.jobLogUser, LOG_USER_LIMIT);
  }
  WriteLogItem(device, 3, user);

  char computer[COMPUTER_NAME_LIMIT + 1];
  PjlTextFromWide(computer, sizeof computer, priv.computerName, COMPUTER_NAME_LIMIT);
  WriteLogItem(device, 4, computer);
}

// The minutes of the sleep timer; false when the setting sends none.
bool SleepMinutes(const PrivateSettings& priv, LONG& minutes) {
  switch (priv.sleepMode) {
    case 0:
      minutes = static_cast<SHORT>(priv.sleepMinutesDefault);
      return minutes >= 0;
    case 2:
      minutes = 0;
      return true;
    case 3:
      minutes = priv.sleepMinutes;
      return true;
    default:
      return false;
  }
}

// The sleep timer, off or after some minutes, as default and for the job.
void WriteSleep(DeviceRecord* device) {
  LONG minutes = 0;
  if (!SleepMinutes(device->settings.priv, minutes)) return;
  if (minutes == 0) {
    WriteText(device, "@PJL DEFAULT AUTOSLEEP=OFF\n@PJL SET AUTOSLEEP=OFF\n");
    return;
  }
  WriteText(device, "@PJL DEFAULT AUTOSLEEP=ON\n");
  WriteFormatted(device, "@PJL DEFAULT TIMEOUTSLEEP=%d\n", minutes);
  WriteText(device, "@PJL SET AUTOSLEEP=ON\n");
  WriteFormatted(device, "@PJL SET TIMEOUTSLEEP=%d\n", minutes);
}

// The PJL media type; regular paper for any unknown type.
const char* MediaTypeValue(WORD mediaType) {
  static constexpr const char* VALUES[] = {"REGULAR", "THICK",     "THICK2",   "TRANSPARENCY", "THIN",
                                           "BOND",    "ENVELOPES", "ENVTHICK", "ENVTHIN"};
  return mediaType < std::size(VALUES) ? VALUES[mediaType] : VALUES[0];
}

// The paper the printer of model number 1 is told about; none for others.
const char* ModelOnePaper(SHORT paperSize) {
  switch (paperSize) {
    case 1:
      return "LETTER";
    case 7:
      return "EXECUTIVE";
    case 9:
      return "A4";
    case 13:
      return "JISB5";
    case 34:
      return "B5";
    default:
      return nullptr;
  }
}

// The page protection value; none for a setting that has no PJL value.
const char* PageProtectValue(DeviceRecord* device) {
  if (AutomaticPageProtection(device)) return "AUTO";
  switch (device->settings.priv.pageProtect) {
    case 0:
      return "OFF";
    case 1:
      return "AUTO";
    case 2:
      device->pageProtectPending = 1;
      return "LETTER";
    case 3:
      device->pageProtectPending = 1;
      return "A4";
    case 4:
      device->pageProtectPending = 1;
      return "LEGAL";
    default:
      return nullptr;
  }
}

// Values outside the lists send no line at all: a keyword without its value
// would run into the next line.
const char* RetValue(WORD level) {
  static constexpr const char* VALUES[] = {nullptr, "LIGHT", "MEDIUM", "DARK", "OFF"};
  return level < std::size(VALUES) ? VALUES[level] : nullptr;
}

// The transfer voltage mode; mode 1 for any unknown value.
const char* TransferVoltageValue(BYTE voltage) {
  switch (voltage) {
    case 2:
      return "MODE2";
    case 3:
      return "MODE3";
    case 4:
      return "MODE4";
    default:
      return "MODE1";
  }
}

// Whether the job runs in 300-dot units: below 600 dpi or on a 300 dpi-only printer.
bool LowResolution(const DeviceRecord* device) {
  return (device->settings.priv.printerCaps & CAPS_300DPI_ONLY) || device->settings.dm.dmPrintQuality < 600;
}

// Where the sheets go, for a printer with a mailbox unit or a finisher: the
// output bin (the standard tray, a tray of the mailbox unit, the unit as a
// stacker or a sorter, or the finisher), what a full tray does, and the
// finisher's staple and job offset.
void WriteDestination(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const bool finisher = (priv.accessoriesLow & ACCESSORY_FINISHER_BITS) != 0;
  if (priv.mailboxTrays == 0 && !finisher) return;
  const SHORT mode = priv.destinationMode;
  if (mode >= 1 && mode <= priv.mailboxTrays) {
    WriteFormatted(device, "@PJL SET OUTBIN=MAILBOX%d\n", mode);
    WriteFormatted(device, "@PJL SET BINFULL=%s\n", priv.useStandardTrayWhenFull ? "STANDARD" : "STOP");
  } else if (mode == DESTINATION_STACKER && priv.mailboxTrays > 0) {
    WriteText(device, "@PJL SET OUTBIN=STACKER\n");
  } else if (mode == DESTINATION_SORTER && priv.mailboxTrays > 0) {
    WriteText(device, "@PJL SET OUTBIN=SORTER\n");
  } else if (mode == DESTINATION_FINISHER && finisher) {
    WriteText(device, "@PJL SET OUTBIN=FINISHER\n");
    WriteFormatted(device, "@PJL SET STAPLE=%s\n", priv.staple ? "ON" : "OFF");
    WriteFormatted(device, "@PJL SET JOBOFFSET=%s\n", priv.jobOffset ? "ON" : "OFF");
  } else {
    WriteText(device, "@PJL SET OUTBIN=STANDARD\n");
  }
}

// The PJL variables of the job: copies, hold, name, log and the printer settings.
void WriteJobVariables(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const WORD caps = priv.printerCaps;
  if (HoldRequested(priv) && (HoldType(priv) == HOLD_TYPE_SECURE || HoldType(priv) == HOLD_TYPE_PUBLIC)) {
    WriteCopies(device, "OFF", 1);
  }
  if (priv.collateFlags & COLLATE_FLAG_PRINTER_DOES) {
    WriteCopies(device, "ON", priv.collateCopies != 0 ? LONG{priv.collateCopies} : device->copies);
  }
  WriteHoldLines(device);

  char name[PJL_JOB_NAME_SIZE];
  PjlJobName(device, false, name);
  WriteFormatted(device, "@PJL JOB NAME=\"%s\"\r\n", name);
  WriteJobLog(device);

  if (!(caps & CAPS_SOURCE_EACH_PAGE)) WriteSleep(device);
  WriteFormatted(device, "@PJL SET ECONOMODE=%s\n", priv.tonerSave != 0 ? "ON" : "OFF");
  if (caps & CAPS_A4_RIGHT_MARGIN) WriteText(device, "@PJL SET PAPER=A4\n@PJL SET RIGHTMARGIN=80\n");
  WriteFormatted(device, "@PJL SET MEDIATYPE=%s\n", MediaTypeValue(priv.mediaType));
  if (ModelNumber(priv) == MODEL_NAMES_PAPER) {
    if (const char* paper = ModelOnePaper(device->settings.dm.dmPaperSize)) {
      WriteFormatted(device, "@PJL SET PAPER=%s\n", paper);
    }
  }
  if (!(caps & CAPS_300DPI_ONLY) && priv.pageProtect != PAGE_PROTECT_NOT_SENT) {
    if (const char* value = PageProtectValue(device)) WriteFormatted(device, "@PJL SET PAGEPROTECT=%s\n", value);
  }
  if (const char* value = RetValue(priv.retLevel)) WriteFormatted(device, "@PJL SET RET=%s\n", value);
  if (priv.transferVoltage != 0) {
    WriteFormatted(device, "@PJL SET TRANSFERVOLT=%s\n", TransferVoltageValue(priv.transferVoltage));
  }
  if (priv.densityPrinterDefault == 0) WriteFormatted(device, "@PJL SET DENSITY=%d\n", priv.densityLevel);
  WriteFormatted(device, "@PJL SET SOURCETRAY=%s\n", (priv.sourceFlags & SOURCE_FLAG_MP_TRAY) ? "MPTRAY" : "TRAY1");
  WriteDestination(device);
  if (caps & CAPS_ERROR_PRINT) {
    const char* value = priv.errorPrint != 0 ? "ON" : "OFF";
    WriteFormatted(device, "@PJL DEFAULT ERRORPRINT=%s\n", value);
    WriteFormatted(device, "@PJL SET ERRORPRINT=%s\n", value);
  }
}

// The resolution, then the switch to PCL.
void WriteResolution(DeviceRecord* device) {
  if (LowResolution(device)) {
    WriteText(device, "@PJL SET RESOLUTION=300\n");
  } else if (device->settings.dm.dmPrintQuality == 1200) {
    WriteText(device, "@PJL SET RESOLUTION=600\n@PJL SET RAS1200MODE=TRUE\n");
  } else {
    WriteText(device, "@PJL SET RESOLUTION=600\n");
  }
  WriteText(device, "@PJL ENTER LANGUAGE=PCL\n");
  WriteResolutionEscapes(device);
}

// The PCL side of the first page: its setup, duplex, copies or the macro,
// and the vector context.
void WriteFirstPageCommands(DeviceRecord* device) {
  const DEVMODEW& dm = device->settings.dm;
  const PrivateSettings& priv = device->settings.priv;
  device->towerCopies = 0;
  WritePageSetup(device, 1);
  if (dm.dmFields & DM_DUPLEX) {
    const bool printerDuplexes = (priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) &&
                                 (!priv.separateFirstSource || (priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET));
    WritePclCommand(device, '&', 'l', printerDuplexes ? dm.dmDuplex - 1 : 0, 'S');
  }
  const bool savingMacro = (priv.macroFlags & MACRO_FLAG_SAVING) != 0;
  if (savingMacro) {
    StartMacroSave(device);
    WriteResolutionEscapes(device);
  } else {
    const bool collated = dm.dmCollate != 0 || (priv.collateFlags & COLLATE_FLAG_PRINTER_DOES);
    WritePclCommand(device, '&', 'l', collated ? 1 : device->copies, 'X');
    if (device->towerCopies != 0) WriteCopyCount(device, device->copies);
  }
  if (priv.graphicsMode != 0) {
    WriteHpglInit(device);
    WritePictureFrame(device);
  } else if (savingMacro && !device->rotateBands) {
    WriteText(device, "\x1B*r0F");
  }
}

}  // namespace

bool IsDuplexUnitJob(const DeviceRecord* device) {
  const DEVMODEW& dm = device->settings.dm;
  return (dm.dmFields & DM_DUPLEX) && (device->settings.priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) &&
         (dm.dmDuplex == DMDUPLEX_VERTICAL || dm.dmDuplex == DMDUPLEX_HORIZONTAL);
}

bool AutomaticPageProtection(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const bool bindingOffset =
      IsDuplexUnitJob(device) && (priv.bindingOptions & BINDING_OFFSET_ENABLED) && priv.bindingOffset != 0;
  return !device->pageProtectPending && !(priv.macroFlags & MACRO_FLAG_SAVING) && device->deviceFontCount == 0 &&
         !(priv.privFlags & (PRIV_FLAG_TT_OUTLINES | PRIV_FLAG_TT_BITMAPS)) && !bindingOffset &&
         device->settings.dm.dmPrintQuality >= 300 && (priv.printerCaps & CAPS_AUTO_PAGE_PROTECT);
}

bool WriteResolutionEscapes(DeviceRecord* device) {
  const LONG dpi = device->settings.dm.dmPrintQuality;
  if (LowResolution(device)) {
    WriteText(device, "\x1B&u300D");
    if (dpi == 300 || dpi == 150 || dpi == 75) WriteFormatted(device, "\x1B*t%dR", dpi);
  } else {
    WriteText(device, dpi == 1200 ? "\x1B&u1200D" : "\x1B&u600D");
    WriteText(device, "\x1B*t600R");
  }
  return !(device->stateFlags & STATE_WRITE_FAILED);
}

void PjlJobName(const DeviceRecord* device, bool forTrailer, char (&name)[PJL_JOB_NAME_SIZE]) {
  const PrivateSettings& priv = device->settings.priv;
  constexpr std::size_t LIMIT = PJL_JOB_NAME_SIZE - 1;
  const bool hold = HoldRequested(priv);
  LPCWSTR text = device->documentName;
  if (hold && priv.holdJobName[0] != u'\0' && (forTrailer || (priv.holdMode & HOLD_FLAG_NAMES))) {
    text = priv.holdJobName;
  } else if (!forTrailer && hold && priv.ticket.ticketJobName[0] != u'\0' &&
             !(priv.sourceFlags & SOURCE_FLAG_NO_TICKET_JOB_NAME)) {
    text = priv.ticket.ticketJobName;
  }
  PjlTextFromWide(name, sizeof name, text, LIMIT);
}

bool WriteJobHeader(DeviceRecord* device) {
  WriteText(device, "\x1B%-12345X@PJL \n");
  WriteJobVariables(device);
  WriteResolution(device);
  WriteFirstPageCommands(device);
  device->stateFlags |= STATE_JOB_HEADER_SENT;
  return !(device->stateFlags & STATE_WRITE_FAILED);
}
