// The print query of the user-interface library, as the spooler asks it
// before it prints a job.
#pragma once

#include <optional>
#include <string>

#include "host/printers.h"
#include "settings/private_settings.h"

// Why the job cannot print on the printer; none when it can. Throws
// CommandError when the library cannot be asked.
std::optional<std::string> QueryPrint(const OpenedPrinter& printer, const SettingsRecord& settings);
