#include "job/host_job_header.h"

#include <algorithm>
#include <cstring>

#include "core/output.h"
#include "core/units.h"
#include "job/page_setup.h"
#include "job/pjl.h"
#include "raster/page_offsets.h"
#include "settings/model_identity.h"

namespace {

constexpr std::size_t HOLD_USER_LIMIT = 127;
constexpr std::size_t LOG_USER_LIMIT = 63;
constexpr std::size_t JOB_NAME_LIMIT = 80;
constexpr WORD HOLD_TYPE_SECURE_BIT = 1u << 0;
constexpr WORD SLEEP_NONE = 1u << 0;
constexpr WORD SLEEP_OFF = 1u << 1;
constexpr LONG MICROMETRES_PER_CENTIMETRE = 10000;
// printerCaps bit 0: the printer keeps its own sleep timer (the same bit
// spares its first page the raster padding).
constexpr WORD CAPS_OWN_SLEEP_TIMER = 1u << 0;

// A secure job, whose pages the printer keeps until the user gives the PIN.
bool SecureJob(const PrivateSettings& priv) {
  return (priv.holdMode & HOLD_FLAG_REQUESTED) && (priv.holdMode & HOLD_TYPE_MASK & HOLD_TYPE_SECURE_BIT);
}

// Writes `text` as a counted string.
void WriteCountedString(DeviceRecord* device, const char* text) {
  BYTE bytes[JOB_NAME_LIMIT + HOLD_USER_LIMIT + 2];
  WriteBytes(device, bytes, static_cast<DWORD>(PutCountedString(bytes, text, std::strlen(text))));
}

// "@U1" with the user's name, the job's name and the PIN of a secure job;
// "@U0" and three empty strings for any other job.
void WriteUserAndJob(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  if (!SecureJob(priv)) {
    static constexpr BYTE NO_USER[] = {'@', 'U', '0', 1, 0, 1, 0, 1, 0};
    WriteBytes(device, NO_USER, sizeof NO_USER);
    return;
  }
  const bool names = (priv.holdMode & HOLD_FLAG_NAMES) != 0;
  char user[HOLD_USER_LIMIT + 1];
  if (names && priv.holdUserName[0] != u'\0') {
    PjlTextFromWide(user, sizeof user, priv.holdUserName, HOLD_USER_LIMIT);
  } else {
    PjlTextFromWide(user, sizeof user, priv.ticket.jobLogUser, LOG_USER_LIMIT);
  }
  LPCWSTR jobText = device->documentName;
  if (names && priv.holdJobName[0] != u'\0') {
    jobText = priv.holdJobName;
  } else if (priv.ticket.ticketJobName[0] != u'\0' && !(priv.sourceFlags & SOURCE_FLAG_NO_TICKET_JOB_NAME)) {
    jobText = priv.ticket.ticketJobName;
  }
  char job[JOB_NAME_LIMIT + 1];
  PjlTextFromWide(job, sizeof job, jobText, JOB_NAME_LIMIT);
  char pin[5];
  HostPinDigits(priv.holdPin, pin);
  WriteText(device, "@U1");
  WriteCountedString(device, user);
  WriteCountedString(device, job);
  WriteCountedString(device, pin);
}

// The sleep timer as the printer's default, unless the printer or the
// setting leaves it alone.
void WriteHostSleep(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  if ((priv.printerCaps & CAPS_OWN_SLEEP_TIMER) || (priv.sleepMode & SLEEP_NONE)) return;
  WriteText(device, "@PJL DEFAULT AUTOSLEEP=");
  if (priv.sleepMode & SLEEP_OFF) {
    WriteText(device, "OFF\n");
    return;
  }
  WriteText(device, "ON\n");
  WriteFormatted(device, "@PJL DEFAULT TIMEOUTSLEEP=%d\n", LONG{priv.sleepMinutes});
}

// The duplex side of a duplex-unit model: 1 short edge, 2 long edge, 0 one
// side; a first sheet of its own source starts one-sided.
BYTE DuplexCode(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  if (priv.separateFirstSource && !(priv.sourceFlags & SOURCE_FLAG_FIRST_SHEET)) return '0';
  return HostDuplexCode(device->settings.dm.dmDuplex);
}

// The width of the sheet across the feed in whole centimetres. A landscape
// page has its geometry turned; the sheet still goes in the same way.
BYTE PaperWidthCentimetres(const DeviceRecord* device) {
  const PaperGeometry& paper = device->paperGeometry;
  const LONG width = paper.turned ? paper.paperHeight : paper.paperWidth;
  return static_cast<BYTE>(std::clamp<LONG>(ModelUnitsToMicrometres(width) / MICROMETRES_PER_CENTIMETRE, 0, 255));
}

}  // namespace

BYTE HostResolutionCode(LONG dpi) {
  switch (dpi) {
    case 300:
      return 5;
    case 150:
      return 10;
    case 1200:
      return 15;
    default:
      return 0;
  }
}

BYTE HostDuplexCode(SHORT duplex) {
  switch (duplex) {
    case DMDUPLEX_HORIZONTAL:
      return '1';
    case DMDUPLEX_VERTICAL:
      return '2';
    default:
      return '0';
  }
}

std::size_t PutCountedString(BYTE* out, const char* text, std::size_t length) {
  length = std::min<std::size_t>(length, 254);
  out[0] = static_cast<BYTE>(length + 1);
  std::memcpy(out + 1, text, length);
  out[length + 1] = 0;
  return length + 2;
}

void HostPinDigits(WORD pin, char (&digits)[5]) {
  DWORD value = pin % 10000;
  for (int i = 3; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  digits[4] = '\0';
}

bool WriteHostJobHeader(DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  WriteText(device, "\x1B%-12345X@PJL\n");
  WriteHostSleep(device);
  WriteText(device, "@PJL ENTER LANGUAGE = HBP\n");
  WriteUserAndJob(device);

  const BYTE toner = priv.tonerSave != 0 ? static_cast<BYTE>(priv.tonerSave + 1) : 0;
  const BYTE settings[] = {
      '@', 'L', HostResolutionCode(DeviceResolution(device)), '@', 'E', toner, '@',
      'J', 0,   static_cast<BYTE>(priv.mediaType),        '@', 'J', 5,     PaperWidthCentimetres(device)};
  WriteBytes(device, settings, sizeof settings);
  if (HasDuplexUnit(ModelNumber(priv))) {
    const BYTE duplex[] = {'@', 'O', DuplexCode(device)};
    WriteBytes(device, duplex, sizeof duplex);
  }
  const BYTE errorPrint[] = {'@', 'M', static_cast<BYTE>(priv.errorPrint != 0 ? 0x81 : 0x01)};
  WriteBytes(device, errorPrint, sizeof errorPrint);
  if (priv.printerCaps & CAPS_SOURCE_EACH_PAGE) WriteSourceForPage(device, 1);
  return !(device->stateFlags & STATE_WRITE_FAILED);
}
