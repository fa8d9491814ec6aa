/*
 * Points the platform's state directory at a fresh folder for the object's lifetime, and switches
 * back before deleting that folder.
 */
#include "host/temporary_state.h"

#include <random>
#include <string>
#include <system_error>

#include "pxwin/kernel.h"

TemporaryState::TemporaryState() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    directory_ = base / ("pxdrv-state-" + std::to_string(random()) + std::to_string(random()));
    // False means the name is already taken, so another is drawn.
    if (std::filesystem::create_directory(directory_)) break;
  }
  PxSetStateDirectory(directory_.string().c_str());
}

TemporaryState::~TemporaryState() {
  PxSetStateDirectory(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}
