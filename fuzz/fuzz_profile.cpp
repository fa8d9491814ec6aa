// The INI reader and writer behind the profile functions: any bytes as a file,
// every section and key read back, one key written and read again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_workspace.h"
#include "pxwin/kernel.h"
#include "pxwin/profile.h"

namespace {

// The file every input is written to, in a state directory of its own.
const std::u16string& FuzzFile() {
  static const std::u16string file = (FuzzWorkspace() / "fuzz.ini").u16string();
  return file;
}

// The strings of a double-NUL list.
template <class Visit>
void ForEach(const char16_t* list, Visit visit) {
  for (const char16_t* item = list; *item != 0; item += std::char_traits<char16_t>::length(item) + 1) visit(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string& file = FuzzFile();
  {
    std::string path(file.begin(), file.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static char16_t sections[8192];
  static char16_t keys[8192];
  static char16_t value[256];
  GetPrivateProfileStringW(nullptr, nullptr, nullptr, sections, 8192, file.c_str());
  ForEach(sections, [&](const char16_t* section) {
    GetPrivateProfileStringW(section, nullptr, nullptr, keys, 8192, file.c_str());
    ForEach(keys, [&](const char16_t* key) {
      GetPrivateProfileStringW(section, key, u"default", value, 256, file.c_str());
      GetPrivateProfileIntW(section, key, -1, file.c_str());
    });
  });
  const char16_t* first = sections[0] != 0 ? sections : u"Fuzz";
  if (WritePrivateProfileStringW(first, u"FuzzKey", u"17", file.c_str())) {
    // What was written must read back.
    if (GetPrivateProfileIntW(first, u"FuzzKey", 0, file.c_str()) != 17) __builtin_trap();
    WritePrivateProfileStringW(first, u"FuzzKey", nullptr, file.c_str());
  }
  return 0;
}
