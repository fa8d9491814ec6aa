// The settings record an application hands the engine for a printer, with
// the user's NAME=VALUE assignments applied as an application sets members.
#pragma once

#include <filesystem>
#include <optional>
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

// A whole, sound settings record from a file. Throws CommandError naming its
// first problem.
SettingsRecord ReadSoundRecord(const std::filesystem::path& file);

// The settings record of a print job: the saved record when there is one,
// else the printer's defaults, with the assignments applied. Throws
// CommandError.
SettingsRecord JobSettings(const OpenedPrinter& printer, const std::optional<std::filesystem::path>& saved,
                           const std::vector<std::string>& assignments);
