/*
 * Finds the folder of model files by trying places in a fixed order, starting from the running
 * program's own location.
 */
#include "paths.h"

#include <unistd.h>

#include <array>

namespace {
constexpr const char* DEFAULT_MODEL = "BITTERN.PPD";

std::filesystem::path ProgramDirectory() {
  std::array<char, 4096> buffer{};
  // readlink adds no terminator, so the returned length sets the end of the path.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
}
}  // namespace

std::filesystem::path ModelsDirectory() {
  std::filesystem::path installed = ProgramDirectory() / ".." / "share" / "pxdrv" / "models";
  std::error_code ignored;
  // With an error_code a failed lookup counts as "no folder" instead of throwing.
  if (std::filesystem::is_directory(installed, ignored)) return installed.lexically_normal();
  // Programs installed elsewhere (the CUPS filter) find the models where make install put them.
  if (std::filesystem::is_directory(PXDRV_INSTALLED_MODELS, ignored)) return PXDRV_INSTALLED_MODELS;
  return std::filesystem::path(PXDRV_SOURCE_DIR) / "models";
}

std::filesystem::path DefaultModelPath() { return ModelsDirectory() / DEFAULT_MODEL; }
