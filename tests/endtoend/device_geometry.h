// The page geometry a device reports for a model and settings, through
// pxdrv device info, as the host lays out pages on it.
#pragma once

#include <string>

#include "host/display_list.h"

// `settings` are pxdrv options as written (" --set NAME=VALUE ...").
PageGeometry DeviceGeometry(const std::string& model, const std::string& settings);
