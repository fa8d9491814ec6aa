#include "spooler/wide.h"

std::optional<std::u16string> CallerString(LPCWSTR text) {
  if (text == nullptr) return std::nullopt;
  std::size_t length = 0;
  while (text[length] != 0) {
    if (++length > MAX_CALLER_STRING) return std::nullopt;
  }
  for (std::size_t i = 0; i < length; ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return std::u16string(text, length);
}

std::u16string RequireString(LPCWSTR text, DWORD code) {
  std::optional<std::u16string> value = CallerString(text);
  Require(value.has_value(), code);
  return std::move(*value);
}

namespace {
char16_t FoldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : static_cast<char16_t>(c - 0x20);
  // The capital of U+00FF lies outside Latin-1.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper and lower case as even and odd, except
    // around the dotless i and the long s.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // From 0x139 to 0x148 and from 0x179 the pairing flips: 0x101 folds to 0x100, but 0x13A to
    // 0x139.
    bool oddLower = (c < 0x138) || (c > 0x148 && c < 0x179);
    if (oddLower) return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    return (c & 1) ? c : static_cast<char16_t>(c - 1);
  }
  // Final sigma (0x3C2) stays, as 0x20 below it there is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}
}  // namespace

// Each unit maps to one unit, so the length is kept; EqualsNoCase relies on this when it compares
// sizes first.
std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldChar(c);
  return folded;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}
