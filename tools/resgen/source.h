// What the parts of the resource compiler share: where a statement stands,
// reading numbers, texts and fields, and writing little-endian bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resgen.h"

namespace resgen {

// The place of a statement, for errors.
struct Where {
  std::string file;
  int line = 0;
  [[noreturn]] void Fail(const std::string& message) const;
};

std::string Trim(const std::string& text);
// A decimal or 0x hexadecimal number from min to max.
long Integer(const std::string& text, const Where& where, long min, long max);
// UTF-16 of UTF-8 text; malformed text is an error.
std::u16string Utf16(const std::string& text, const Where& where);
// A text: quoted with the escapes \n \t \r \\ \", or as it stands.
std::string Unescape(const std::string& value, const Where& where);
// Splits at `separator` outside double quotes; each field trimmed.
std::vector<std::string> Fields(const std::string& text, char separator, const Where& where);
// A style: names and numbers joined by "|", "NOT NAME" clearing bits, added
// to `base`.
std::uint32_t Style(const std::string& expression, std::uint32_t base, const Where& where);

// "NUMBER" or "NUMBER NAME": the id and, when named, the name recorded in
// `out`.
long Id(const std::string& text, const Where& where, long min, long max, Output& out);

class Bytes {
 public:
  void Byte(unsigned value) { data_.push_back(static_cast<std::uint8_t>(value)); }
  void Word(unsigned value) {
    Byte(value & 0xFF);
    Byte((value >> 8) & 0xFF);
  }
  void Dword(std::uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  // UTF-16 text and its NUL.
  void Wide(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  void Align(std::size_t boundary) {
    while (data_.size() % boundary != 0) Byte(0);
  }
  void Append(const std::vector<std::uint8_t>& more) { data_.insert(data_.end(), more.begin(), more.end()); }
  std::size_t size() const { return data_.size(); }
  std::vector<std::uint8_t>& data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

// The version resource of "KEY = VALUE" pairs.
std::vector<std::uint8_t> VersionResource(const std::vector<std::pair<std::string, std::string>>& values,
                                          const Where& where);

}  // namespace resgen
