/*
 * Loads the driver's user-interface library by name and runs its capability export in two calls:
 * one without a buffer for the count, one with a buffer to fill. Entries makes both calls and cuts
 * the filled buffer into items of a fixed width, which Codes16, Names and Pairs decode. The module
 * stays loaded for the life of the object, because capabilities_ points into it.
 */
#include "ui/ui_library.h"

#include <cstring>

namespace {

constexpr BYTE GUARD = 0xA5;
constexpr std::size_t GUARD_BYTES = 64;
constexpr DWORD UNANSWERED = 0xFFFFFFFF;

}  // namespace

LoadedUiLibrary::LoadedUiLibrary() {
  module_ = LoadLibraryW(u"pxuidrv8.dll");
  // EXPECT, since a constructor cannot use ASSERT; a failed load leaves both members null, and
  // Count then answers UNANSWERED.
  EXPECT_NE(module_, nullptr) << GetLastError();
  if (module_ != nullptr) {
    capabilities_ = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(module_, "DrvDeviceCapabilities"));
  }
  EXPECT_NE(capabilities_, nullptr);
}

LoadedUiLibrary::~LoadedUiLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

DWORD LoadedUiLibrary::Count(HANDLE printer, WORD index, DEVMODEW* settings) const {
  std::u16string device = u"device";
  return capabilities_ == nullptr ? UNANSWERED : capabilities_(printer, device.data(), index, nullptr, settings);
}

std::vector<std::vector<BYTE>> LoadedUiLibrary::Entries(HANDLE printer, WORD index, std::size_t width,
                                                        DEVMODEW* settings) const {
  const DWORD count = Count(printer, index, settings);
  if (count == UNANSWERED) {
    ADD_FAILURE() << "index " << index << " answered -1";
    return {};
  }
  // The guard bytes behind the counted entries show a write past the end, which would otherwise go
  // unseen.
  std::vector<BYTE> buffer(count * width + GUARD_BYTES, GUARD);
  std::u16string device = u"device";
  EXPECT_EQ(capabilities_(printer, device.data(), index, buffer.data(), settings), count) << "index " << index;
  for (std::size_t i = count * width; i < buffer.size(); ++i) {
    if (buffer[i] != GUARD) {
      ADD_FAILURE() << "index " << index << " wrote past its " << count << " entries at byte " << i;
      break;
    }
  }
  std::vector<std::vector<BYTE>> entries;
  for (DWORD i = 0; i < count; ++i) entries.emplace_back(buffer.begin() + i * width, buffer.begin() + (i + 1) * width);
  return entries;
}

std::vector<long> Codes16(const std::vector<std::vector<BYTE>>& entries) {
  std::vector<long> codes;
  for (const auto& entry : entries) {
    WORD code;
    std::memcpy(&code, entry.data(), sizeof code);
    codes.push_back(code);
  }
  return codes;
}

std::vector<std::u16string> Names(const std::vector<std::vector<BYTE>>& entries) {
  std::vector<std::u16string> names;
  for (const auto& entry : entries) {
    std::u16string name(entry.size() / 2, u'\0');
    std::memcpy(name.data(), entry.data(), entry.size());
    // A name that fills its entry has no terminator; find then gives npos and the whole entry is
    // kept.
    names.push_back(name.substr(0, name.find(u'\0')));
  }
  return names;
}

std::vector<std::pair<long, long>> Pairs(const std::vector<std::vector<BYTE>>& entries) {
  std::vector<std::pair<long, long>> pairs;
  for (const auto& entry : entries) {
    LONG pair[2];
    std::memcpy(pair, entry.data(), sizeof pair);
    pairs.emplace_back(pair[0], pair[1]);
  }
  return pairs;
}
