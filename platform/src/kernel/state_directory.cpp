// Where the virtual Windows file system lives: PxSetStateDirectory, else
// $PXDRV_STATE, else ~/.local/share/pxdrv. The standard folders are made on
// first use, so GetTempPathW and friends name folders that exist.
#include "kernel/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "kernel/known_folders.h"
#include "kernel/utf.h"
#include "pxwin/kernel.h"

namespace {

std::mutex g_mutex;
std::string g_directory;  // empty: not chosen yet
bool g_prepared = false;
bool g_temporary = false;  // the directory is removed when the work ends

// The user's home folder.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/tmp";
}

// The state directory when none was set: $PXDRV_STATE, else ~/.local/share/pxdrv.
std::string DefaultDirectory() {
  if (const char* state = std::getenv("PXDRV_STATE"); state != nullptr && *state != '\0') return state;
  return HomeDirectory() + "/.local/share/pxdrv";
}

// Host path of one of the standard Windows folders ("C:\Windows" -> <dir>/C/Windows).
std::filesystem::path StandardFolder(const std::string& directory, std::u16string_view windowsPath) {
  std::string utf8;
  Utf8FromUtf16(windowsPath.substr(3), utf8, false);
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return std::filesystem::path(directory) / "C" / utf8;
}

// Makes the standard Windows folders under the state directory.
void Prepare(const std::string& directory) {
  std::error_code ignored;  // a folder that cannot be made shows up as a failing file call
  for (const std::u16string& folder :
       {std::u16string(SYSTEM_WOW64_DIRECTORY), std::u16string(DRIVER_DIRECTORY), AppDataDirectory(),
        TempDirectory()}) {
    std::filesystem::create_directories(StandardFolder(directory, folder), ignored);
  }
}

// The chosen directory, prepared; the caller holds g_mutex.
const std::string& ChosenDirectory() {
  if (g_directory.empty()) g_directory = DefaultDirectory();
  if (!g_prepared) {
    Prepare(g_directory);
    g_prepared = true;
  }
  return g_directory;
}

}  // namespace

std::string StateDirectory() {
  std::lock_guard lock(g_mutex);
  return ChosenDirectory();
}

bool StateIsDurable() {
  std::lock_guard lock(g_mutex);
  return !g_temporary;
}

bool DurableAt(const std::string& hostPath) {
  std::lock_guard lock(g_mutex);
  if (!g_temporary) return true;
  std::error_code stateError, pathError;
  std::filesystem::path state = std::filesystem::absolute(g_directory, stateError).lexically_normal();
  if (!state.has_filename()) state = state.parent_path();  // a trailing separator
  const std::filesystem::path path = std::filesystem::absolute(hostPath, pathError).lexically_normal();
  if (stateError || pathError) return true;
  const std::filesystem::path inside = path.lexically_relative(state);
  return inside.empty() || *inside.begin() == "..";
}

namespace {

void ChooseDirectory(const char* directory, bool temporary) {
  std::lock_guard lock(g_mutex);
  g_directory = directory == nullptr ? std::string() : std::string(directory);
  g_prepared = false;
  g_temporary = directory != nullptr && temporary;
}

}  // namespace

PXWINAPI void PxSetStateDirectory(const char* directory) { ChooseDirectory(directory, false); }

PXWINAPI void PxSetTemporaryStateDirectory(const char* directory) { ChooseDirectory(directory, true); }

PXWINAPI const char* PxStateDirectory() {
  std::lock_guard lock(g_mutex);
  return ChosenDirectory().c_str();
}
