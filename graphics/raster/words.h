// Rows are scanned and changed eight bytes at a time; rows of a band start
// on 4-byte boundaries only, so words are loaded and stored unaligned.
#pragma once

#include <cstdint>
#include <cstring>

#include "pxwin/types.h"

using RowWord = std::uint64_t;

inline RowWord LoadRowWord(const BYTE* bytes) {
  RowWord word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void StoreRowWord(BYTE* bytes, RowWord word) { std::memcpy(bytes, &word, sizeof word); }
