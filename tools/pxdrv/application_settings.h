// The settings record an application hands the engine for a printer, with
// the user's NAME=VALUE assignments applied as an application sets members.
#pragma once

#include <string>
#include <vector>

#include "host/printers.h"
#include "settings/private_settings.h"

// Applies one NAME=VALUE (ApplySetting); a public DEVMODE member also gets its
// dmFields bit, as an application marks the members it sets. Throws
// CommandError for a bad assignment.
void ApplyApplicationSetting(SettingsRecord& record, const std::string& assignment);

// The printer's default settings (the model's when it stores none) with the
// assignments applied. Throws CommandError.
SettingsRecord ApplicationSettings(const OpenedPrinter& printer, const std::vector<std::string>& assignments);
