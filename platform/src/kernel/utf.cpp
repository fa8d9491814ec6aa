/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Both directions clear the output,
 * take a code point from the input and append it in the other encoding. A malformed piece either
 * ends the conversion with false or goes on as U+FFFD, as strict decides. After a false return the
 * output still holds what was converted before that piece.
 */
#include "kernel/utf.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends the UTF-16 form of a code point (a surrogate pair above U+FFFF).
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600 here: its upper bits, 0x3D, give D83D and its low ten, 0x200, give
    // DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i past what was consumed.
// Answers REPLACEMENT with `bad` set for a malformed sequence (consuming the
// lead byte and any valid continuation bytes).
char32_t DecodeUtf8(std::string_view text, std::size_t& i, bool& bad) {
  auto lead = static_cast<unsigned char>(text[i++]);
  bad = false;
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF, so they
  // fall to the last branch with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    bad = true;
    return REPLACEMENT;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it: E2 41 gives U+FFFD and
    // then A.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      bad = true;
      return REPLACEMENT;
    }
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  // The shape alone is not enough: E0 80 80 is well formed but decodes to 0, below the 0x800
  // minimum for three bytes.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    bad = true;
    return REPLACEMENT;
  }
  return c;
}

}  // namespace

bool Utf8FromUtf16(std::u16string_view text, std::string& out, bool strict) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The length test must come before text[i + 1] is read; a high surrogate at the very end takes
    // the lone surrogate branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return false;
      c = REPLACEMENT;
    }
    AppendUtf8(out, c);
  }
  return true;
}

bool Utf16FromUtf8(std::string_view text, std::u16string& out, bool strict) {
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool bad = false;
    char32_t c = DecodeUtf8(text, i, bad);
    if (bad && strict) return false;
    AppendUtf16(out, c);
  }
  return true;
}

std::size_t WideLength(const char16_t* text) {
  return std::char_traits<char16_t>::length(text);
}
