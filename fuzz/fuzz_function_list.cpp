// The Device Options function list: any bytes as the model's function list
// resource and as the dialog defaults file, then every reveal and hide of
// the service functions on what was read.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_workspace.h"
#include "pxwin/profile.h"
#include "sheets/device_functions.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::u16string& DefaultsFile() {
  static const std::u16string file = (FuzzWorkspace() / "defaults.ini").u16string();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string& file = DefaultsFile();
  {
    std::string path(file.begin(), file.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());  // read the file anew
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<BYTE> resource(data, data + size);
  const BYTE* bytes = resource.empty() ? nullptr : resource.data();
  for (const std::vector<WORD>& list : {ReadFunctionList(bytes, static_cast<DWORD>(resource.size()), nullptr),
                                        ReadFunctionList(bytes, static_cast<DWORD>(resource.size()), file.c_str())}) {
    Check(!list.empty() && list.size() <= 12);
    Check(std::all_of(list.begin(), list.end(), [](WORD id) { return id <= 11; }));
    const BYTE hidden = size > 0 ? data[0] : 0;
    const std::vector<WORD> shown = ToggleServiceFunctions(list, 0, hidden);
    Check(ToggleServiceFunctions(shown, hidden, 0) == list);
  }
  return 0;
}
