// The check of an incoming record's private section, and the zeroing step
// that keeps every string field of a record terminated.
#pragma once

#include <span>
#include <vector>

#include "pxwin/devmode.h"
#include "pxwin/types.h"
#include "settings/private_settings.h"

// The last character of a fixed-size string field: its offset from the start
// of the record and its width in bytes (2 for wide text, 1 for narrow).
struct StringEnd {
  WORD offset;
  BYTE width;
};

// Every string end that a valid private section has zeroed, in record order.
std::span<const StringEnd> PrivateStringEnds();

// True when the record's private section may be taken in: dmSize is 220,
// dmDriverExtra at least 2628, the "PRIV" signature, macroId at most 0x7FFF and
// a NUL at the end of dmDeviceName and of every private string field. The
// record must hold dmSize + dmDriverExtra bytes, as every DEVMODE does; nothing
// past the public part is read unless those two sizes fit.
bool IsPrivateSectionValid(const DEVMODEW* record);

// Writes NUL into the last character of every string field of the record (the
// private ones, dmDeviceName and dmFormName).
void TerminateStrings(SettingsRecord* record);

enum class SettingsProblemKind {
  RECORD_SIZE,        // the bytes are not 2848
  PUBLIC_SIZE,        // dmSize is not 220
  DRIVER_EXTRA,       // dmDriverExtra below 2628
  SIGNATURE,          // no "PRIV"
  MACRO_ID,           // macroId above 0x7FFF
  UNTERMINATED_TEXT,  // a string field without its NUL (offset: its last character)
};

struct SettingsProblem {
  SettingsProblemKind kind;
  DWORD offset;  // record offset of the field concerned
};

// Every reason why `bytes`, read as a settings record, would be refused, as far
// as the bytes reach; none for a sound record. Unlike IsPrivateSectionValid it
// goes on after the first problem, so that all of them can be shown.
std::vector<SettingsProblem> FindSettingsProblems(std::span<const BYTE> bytes);
