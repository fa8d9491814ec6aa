// Writing printer streams by hand in tests: escape sequences and raw bytes.
#pragma once

#include <initializer_list>
#include <string>

// Esc followed by `text`.
inline std::string Esc(const std::string& text) { return "\x1b" + text; }

// The bytes as a string.
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}
