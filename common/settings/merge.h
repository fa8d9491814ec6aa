// Settings from outside: the version-tolerant copy of a settings record, the
// merge of an incoming record into valid settings, and the derivation of the
// processor ticket that the print processor and the language monitor read.
#pragma once

#include "modeldesc/model_block.h"
#include "pxwin/devmode.h"
#include "pxwin/types.h"
#include "settings/private_settings.h"

// Which library's copy runs. The user-interface library's merge allows copies
// without PJL only through the driver's print processor, and its derivation
// asks about the application in front of the user.
enum SettingsForm {
  SETTINGS_FORM_GRAPHICS,
  SETTINGS_FORM_USER_INTERFACE,
};

// Copies a settings record of another size or version into `destination`:
// the smaller of the two public parts, then the smaller of the two private
// sections, each behind its own public part. The destination keeps its
// dmSize, dmDriverExtra and dmDriverVersion; its dmSpecVersion becomes that of
// the source's size (0x320 for 188 bytes, 0x400 for 212, 0x401 for 220) and
// stays for any other size. Nothing is read past `sourceSize` bytes or written
// past `destinationSize` bytes, whatever the records' own sizes say. Answers the
// bytes copied; -1 for no record, a buffer too short to hold the sizes, or a
// source of another size whose dmSpecVersion is 0.
LONG CopySettings(const DEVMODEW* source, SIZE_T sourceSize, DEVMODEW* destination,
                  SIZE_T destinationSize);

// Merges the incoming record (`incomingSize` bytes, any size and content) into
// `current`, a sound record of `model`: every public value is checked against
// the model and replaced by its default when out of range; the private section
// is taken only from this driver's own sound record, keeping the model's own
// values; then the ticket is derived. `printer` (none allowed) is asked about
// its print processor by the user-interface form. No incoming record is
// success with `current` unchanged. False when memory runs out or nothing
// could be copied from the incoming record; `current` is then unchanged.
bool MergeSettings(SettingsRecord* current, const DEVMODEW* incoming, SIZE_T incomingSize,
                   const ModelData* model, HANDLE printer, SettingsForm form);

// Recomputes the processor ticket and the derived private fields (printer
// collation, dmDuplex without duplex) from the record's settings.
void DeriveTicket(SettingsRecord* record, SettingsForm form);
