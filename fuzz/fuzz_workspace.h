// A private folder for fuzz targets that must hand their input over as a file;
// it is the platform's state directory too, and is removed at exit.
#pragma once

#include <filesystem>

#include "host/temporary_state.h"

inline const std::filesystem::path& FuzzWorkspace() {
  static const TemporaryState state;
  return state.Directory();
}
