// A private folder for fuzz targets that must hand their input over as a file;
// it is the platform's state directory too, and is removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pxwin/kernel.h"

// The folder is removed by a destructor: an atexit handler registered while the
// static path is still being built would run after the path itself is destroyed.
struct FuzzWorkspaceFolder {
  std::filesystem::path directory;
  FuzzWorkspaceFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pxdrv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    PxSetStateDirectory(pattern.c_str());
    directory = pattern;
  }
  ~FuzzWorkspaceFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

inline const std::filesystem::path& FuzzWorkspace() {
  static const FuzzWorkspaceFolder folder;
  return folder.directory;
}
