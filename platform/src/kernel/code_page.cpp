// Code page 1252 (the ANSI code page here) and UTF-8 against UTF-16.
#include "pxwin/kernel.h"

#include <cstring>
#include <optional>
#include <string>

#include "kernel/utf.h"

namespace {

// Bytes 0x80 ... 0x9F of code page 1252. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the
// same number, as Windows maps them; every other byte is its Latin-1 code point.
constexpr char16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The code point of a code page 1252 byte.
char16_t Decode1252(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? HIGH_CONTROLS[byte - 0x80] : byte;
}

// The byte of a code point in code page 1252, or none.
std::optional<unsigned char> Encode1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < 32; ++i) {
    if (HIGH_CONTROLS[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// CP_UTF8, CP_1252 (for CP_ACP too), or 0 for a code page not offered.
UINT Resolve(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_1252) return CP_1252;
  return codePage == CP_UTF8 ? CP_UTF8 : 0;
}

// The shared argument checks; the source length in units (with the NUL for -1), or none.
template <class Char>
std::optional<std::size_t> SourceLength(const Char* text, INT count, const void* target, INT targetSize) {
  if (text == nullptr || count == 0 || count < -1 || targetSize < 0 ||
      (target == nullptr && targetSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return count == -1 ? std::char_traits<Char>::length(text) + 1 : static_cast<std::size_t>(count);
}

// Answers the result the Windows way: its size for a target size of 0, else
// the units copied, or 0 with ERROR_INSUFFICIENT_BUFFER.
template <class Char>
INT Deliver(const std::basic_string<Char>& result, Char* target, INT targetSize) {
  if (result.size() > static_cast<std::size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (targetSize == 0) return static_cast<INT>(result.size());
  if (result.size() > static_cast<std::size_t>(targetSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, result.data(), result.size() * sizeof(Char));
  return static_cast<INT>(result.size());
}

}  // namespace

PXWINAPI UINT GetACP() { return CP_1252; }

PXWINAPI INT MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, INT count, LPWSTR target,
                                 INT targetSize) {
  const UINT page = Resolve(codePage);
  if (page == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
  if ((flags & ~allowed) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::optional<std::size_t> length = SourceLength(text, count, target, targetSize);
  if (!length) return 0;
  std::u16string result;
  if (page == CP_UTF8) {
    if (!Utf16FromUtf8(std::string_view(text, *length), result, (flags & MB_ERR_INVALID_CHARS) != 0)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    result.reserve(*length);
    for (std::size_t i = 0; i < *length; ++i) result.push_back(Decode1252(static_cast<unsigned char>(text[i])));
  }
  return Deliver(result, target, targetSize);
}

PXWINAPI INT WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, INT count, LPSTR target,
                                 INT targetSize, LPCSTR defaultChar, BOOL* usedDefault) {
  const UINT page = Resolve(codePage);
  if (page == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  if ((flags & ~allowed) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (page == CP_UTF8 && (defaultChar != nullptr || usedDefault != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::size_t> length = SourceLength(text, count, target, targetSize);
  if (!length) return 0;
  std::string result;
  if (page == CP_UTF8) {
    if (!Utf8FromUtf16(std::u16string_view(text, *length), result, (flags & WC_ERR_INVALID_CHARS) != 0)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return Deliver(result, target, targetSize);
  }
  const char fallback = defaultChar != nullptr ? *defaultChar : '?';
  bool defaulted = false;
  result.reserve(*length);
  for (std::size_t i = 0; i < *length; ++i) {
    char32_t c = text[i];
    // A surrogate pair is one character, and never in the code page.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < *length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    std::optional<unsigned char> byte = Encode1252(c);
    defaulted = defaulted || !byte;
    result.push_back(byte ? static_cast<char>(*byte) : fallback);
  }
  if (usedDefault != nullptr) *usedDefault = defaulted ? TRUE : FALSE;
  return Deliver(result, target, targetSize);
}
