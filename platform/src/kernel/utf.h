// UTF-16 <-> UTF-8 conversion shared by the path mapping and the code pages.
#pragma once

#include <string>
#include <string_view>

// With `strict`, malformed input (a lone surrogate, a bad UTF-8 sequence, an
// overlong or out-of-range form) makes the conversion fail; without it, each
// malformed piece becomes U+FFFD, as Windows converts.
bool Utf8FromUtf16(std::u16string_view text, std::string& out, bool strict);
bool Utf16FromUtf8(std::string_view text, std::u16string& out, bool strict);

// Length of a NUL-terminated wide string.
std::size_t WideLength(const char16_t* text);
