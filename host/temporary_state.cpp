#include "host/temporary_state.h"

#include <unistd.h>

#include <random>
#include <string>
#include <system_error>

#include "pxwin/kernel.h"

namespace {

constexpr char PREFIX[] = "pxdrv-state-";

}  // namespace

TemporaryState::TemporaryState() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // The process id in the name lets a later run remove the folder of a killed one.
  PxRemoveLeftovers(base.c_str(), PREFIX);
  for (;;) {
    directory_ =
        base / (PREFIX + std::to_string(::getpid()) + "-" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::create_directory(directory_)) break;
  }
  PxSetTemporaryStateDirectory(directory_.string().c_str());
}

TemporaryState::~TemporaryState() {
  PxSetStateDirectory(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}
