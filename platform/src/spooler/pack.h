// Packs an answer the way the spooler answers: the fixed structure (or array of
// structures) at the start of the caller's buffer, the strings and records it
// points to after it. The layout is made twice, once to measure and, when the
// buffer holds it, once to write, so both passes agree on every offset.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pxwin/types.h"
#include "spooler/wide.h"

class Packer {
 public:
  // A null buffer measures only.
  Packer(BYTE* buffer, std::size_t fixedSize) : buffer_(buffer), used_(fixedSize) {}

  // Copies the text with its NUL and answers where it went (null when measuring).
  LPWSTR String(std::u16string_view text);
  // Null for none.
  LPWSTR OptionalString(const std::optional<std::u16string>& text);
  // A double-NUL list of the given strings.
  LPWSTR MultiString(const std::vector<std::u16string>& texts);
  // Copies bytes at an 8-byte boundary; null for none or empty.
  void* Blob(const std::vector<BYTE>& bytes);
  std::size_t Size() const { return used_; }

 private:
  void* Reserve(std::size_t size, std::size_t alignment);
  BYTE* buffer_;
  std::size_t used_;
};

// Runs fill(packer, fixed) to lay out `fixedSize` bytes of fixed part (fill
// writes the structures into `fixed`, an aligned scratch area) and their data.
// *pcbNeeded receives the total size; a null or short buffer throws
// ApiError{ERROR_INSUFFICIENT_BUFFER}, except for an empty answer (an
// enumeration of nothing), which needs no buffer.
template <class Fill>
void PackAnswer(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, std::size_t fixedSize, Fill&& fill) {
  Require(pcbNeeded != nullptr, ERROR_INVALID_PARAMETER);
  std::vector<std::max_align_t> scratch((fixedSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
  Packer measure(nullptr, fixedSize);
  fill(measure, reinterpret_cast<BYTE*>(scratch.data()));
  Require(measure.Size() <= 0xFFFFFFFFu, ERROR_NOT_ENOUGH_MEMORY);
  *pcbNeeded = static_cast<DWORD>(measure.Size());
  if (measure.Size() == 0) return;
  Require(buffer != nullptr && cbBuf >= measure.Size(), ERROR_INSUFFICIENT_BUFFER);
  std::memset(scratch.data(), 0, fixedSize);
  Packer write(buffer, fixedSize);
  fill(write, reinterpret_cast<BYTE*>(scratch.data()));
  // The caller's buffer need not be aligned for the structures.
  std::memcpy(buffer, scratch.data(), fixedSize);
}
