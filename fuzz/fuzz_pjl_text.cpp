// Job, user and computer names on their way into the PJL job header: narrow
// text through SanitizePjlText, wide text through the conversion to the ANSI
// code page and the cut to 80 bytes. No byte may remain that could end the
// quoted value or begin another PJL line or printer command.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "job/pjl.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Safe(std::string_view text) {
  constexpr std::string_view RESERVED = "\"*+,/;=?\\|";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || RESERVED.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string narrow(reinterpret_cast<const char*>(data), size);
  const std::size_t length = std::strlen(narrow.c_str());
  SanitizePjlText(narrow.data());
  Require(std::strlen(narrow.c_str()) == length);
  Require(Safe(std::string_view(narrow.c_str(), length)));

  std::u16string wide(size / 2, u'\0');
  std::memcpy(wide.data(), data, wide.size() * 2);
  char value[81];
  const std::size_t written = PjlTextFromWide(value, sizeof value, wide.c_str(), 80);
  Require(written <= 80 && written == std::strlen(value));
  Require(Safe(std::string_view(value, written)));
  return 0;
}
