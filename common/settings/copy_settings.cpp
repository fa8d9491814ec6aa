#include "settings/merge.h"

#include <algorithm>
#include <cstring>


namespace {

// dmSpecVersion, dmDriverVersion, dmSize and dmDriverExtra end here.
constexpr SIZE_T SIZES_END = offsetof(DEVMODEW, dmFields);

template <class T>
T ReadAt(const BYTE* bytes, SIZE_T offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <class T>
void WriteAt(BYTE* bytes, SIZE_T offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

// The version of the public part that a known size belongs to; 0 for another size.
WORD SpecVersionOfSize(WORD size) {
  switch (size) {
    case 188:
      return 0x320;
    case 212:
      return 0x400;
    case SETTINGS_PUBLIC_SIZE:
      return DM_SPECVERSION;
    default:
      return 0;
  }
}

// The bytes behind a public part of `publicSize` in a buffer of `bufferSize`.
SIZE_T RoomBehind(SIZE_T bufferSize, WORD publicSize) {
  return bufferSize > publicSize ? bufferSize - publicSize : 0;
}

}  // namespace

LONG CopySettings(const DEVMODEW* source, SIZE_T sourceSize, DEVMODEW* destination,
                  SIZE_T destinationSize) {
  if (source == nullptr || destination == nullptr || sourceSize < SIZES_END ||
      destinationSize < SIZES_END) {
    return -1;
  }
  // Read as bytes: an application's record need not be aligned or whole.
  const auto* from = reinterpret_cast<const BYTE*>(source);
  auto* to = reinterpret_cast<BYTE*>(destination);
  const auto fromSize = ReadAt<WORD>(from, offsetof(DEVMODEW, dmSize));
  const auto fromExtra = ReadAt<WORD>(from, offsetof(DEVMODEW, dmDriverExtra));
  const auto toVersion = ReadAt<WORD>(to, offsetof(DEVMODEW, dmSpecVersion));
  const auto toDriverVersion = ReadAt<WORD>(to, offsetof(DEVMODEW, dmDriverVersion));
  const auto toSize = ReadAt<WORD>(to, offsetof(DEVMODEW, dmSize));
  const auto toExtra = ReadAt<WORD>(to, offsetof(DEVMODEW, dmDriverExtra));

  WORD version = SpecVersionOfSize(fromSize);
  if (version == 0) {
    if (ReadAt<WORD>(from, offsetof(DEVMODEW, dmSpecVersion)) == 0) return -1;
    version = toVersion;
  }

  // The records' own sizes are only claims: the buffers bound both copies.
  const SIZE_T publicCount =
      std::min({SIZE_T{fromSize}, SIZE_T{toSize}, sourceSize, destinationSize});
  const SIZE_T extraCount =
      std::min({SIZE_T{fromExtra}, SIZE_T{toExtra}, RoomBehind(sourceSize, fromSize),
                RoomBehind(destinationSize, toSize)});
  std::memmove(to, from, publicCount);
  std::memmove(to + toSize, from + fromSize, extraCount);

  WriteAt(to, offsetof(DEVMODEW, dmSpecVersion), version);
  WriteAt(to, offsetof(DEVMODEW, dmDriverVersion), toDriverVersion);
  WriteAt(to, offsetof(DEVMODEW, dmSize), toSize);
  WriteAt(to, offsetof(DEVMODEW, dmDriverExtra), toExtra);
  return static_cast<LONG>(publicCount + extraCount);
}
