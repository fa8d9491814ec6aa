// The one lock of the engine's object lists.
#include "engine/objects.h"

std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}
