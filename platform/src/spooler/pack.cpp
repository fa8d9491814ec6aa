/*
 * Lays out an answer's variable data by advancing one running offset that starts past the fixed
 * part. Reserve moves it even without a buffer, so a measuring pass ends at the same size as the
 * writing pass.
 */
#include "spooler/pack.h"

void* Packer::Reserve(std::size_t size, std::size_t alignment) {
  // Rounds up to a multiple of the alignment: offset 13 at 8 gives (13 + 7) / 8 * 8 = 16. This
  // aligns relative to the buffer's start, not the address.
  used_ = (used_ + alignment - 1) / alignment * alignment;
  void* place = buffer_ == nullptr ? nullptr : buffer_ + used_;
  used_ += size;
  return place;
}

LPWSTR Packer::String(std::u16string_view text) {
  auto* place = static_cast<BYTE*>(Reserve((text.size() + 1) * sizeof(char16_t), alignof(char16_t)));
  if (place == nullptr) return nullptr;
  std::memcpy(place, text.data(), text.size() * sizeof(char16_t));
  std::memset(place + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
  return reinterpret_cast<LPWSTR>(place);
}

LPWSTR Packer::OptionalString(const std::optional<std::u16string>& text) {
  return text ? String(*text) : nullptr;
}

LPWSTR Packer::MultiString(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const std::u16string& text : texts) {
    joined += text;
    joined += u'\0';
  }
  // String() adds the list's final NUL; an empty list is two NULs.
  if (texts.empty()) joined += u'\0';
  return String(joined);
}

void* Packer::Blob(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return nullptr;
  void* place = Reserve(bytes.size(), 8);
  if (place != nullptr) std::memcpy(place, bytes.data(), bytes.size());
  return place;
}
