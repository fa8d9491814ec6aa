// A state directory of its own for work that must leave no printer, driver
// file or setting behind in the user's state.
#pragma once

#include <filesystem>

class TemporaryState {
 public:
  // Creates an empty folder pxdrv-state-PID-... in the system's temporary
  // folder and makes it the platform's state directory, after removing those
  // of processes that ended without removing theirs; throws
  // std::filesystem::filesystem_error.
  TemporaryState();
  // Returns to the default state directory (asking for the one in use
  // before would create it) and removes the folder.
  ~TemporaryState();
  TemporaryState(const TemporaryState&) = delete;
  TemporaryState& operator=(const TemporaryState&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
};
