// The processor ticket: the block at the end of the private section that the
// print processor and the language monitor read from a job's settings.
#pragma once

#include "settings/private_settings.h"

// Fills the ticket of `priv` with its defaults: version, size, signature and
// language monitor name, the fixed values the companions expect, the copies of
// the stamp settings, statusMonitorProgram, accessoriesLow, and the values that
// follow plainly from the private settings (pages per sheet, binding offset,
// fit-to-paper sizes, scale, rotation). Derived job choices (collation,
// staple, source, duplex, mailbox routing) stay zero until the ticket is derived.
void InitTicket(PrivateSettings* priv);

// Copies into the ticket what it carries of the private settings as they
// are: the binding offset (when enabled), the fit-to-paper sizes (when
// fitting), scale, rotation, job offset and the date stamp's flags, font and
// colours. Both the defaults and every derivation of the ticket take them.
void CopyTicketSettings(PrivateSettings* priv);
