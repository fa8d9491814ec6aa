/*
 * Converts between UTF-8 and UTF-16 with the platform's calls, each asked twice: once for the
 * size, once to fill a string of that size.
 */
#include "host/text_convert.h"

#include "pxwin/kernel.h"

std::string Utf8FromWide(std::u16string_view text) {
  // The call refuses a length of 0, so empty text is answered before it.
  if (text.empty()) return {};
  const INT count = static_cast<INT>(text.size());
  const INT size = WideCharToMultiByte(CP_UTF8, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), count, out.data(), size, nullptr, nullptr);
  return out;
}

std::string Utf8FromWide(const char16_t* text) {
  return text == nullptr ? std::string() : Utf8FromWide(std::u16string_view(text));
}

std::string Utf8FromWide(const char16_t* field, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return Utf8FromWide(std::u16string_view(field, length));
}

std::optional<std::u16string> WideFromUtf8(std::string_view text) {
  if (text.empty()) return std::u16string();
  const INT count = static_cast<INT>(text.size());
  const INT size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), count, nullptr, 0);
  // MB_ERR_INVALID_CHARS makes malformed input yield 0; without it, bad bytes would be replaced
  // and pass as valid.
  if (size <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), count, out.data(), size);
  return out;
}
