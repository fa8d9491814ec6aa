// The companion files the secondary dialogs read: any bytes as the quick
// print setup monitor's file (its item list, stored values and numbers) and
// as the per-user options file with its macro lists; and the same bytes as
// the texts the dialogs turn into numbers and command lines.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_printer.h"
#include "pxwin/kernel.h"
#include "pxwin/shell.h"
#include "pxwin/user_driven.h"
#include "services/companions.h"
#include "services/macro_list.h"
#include "services/sheet_state.h"
#include "sheets/dialog_boxes.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

SheetState* State() {
  static const FuzzPrinter printer(PXDRV_SOURCE_DIR "/models/BITTERN.PPD");
  static SheetState* state = CreateSheetState(printer.printer, nullptr);
  if (state == nullptr) std::abort();
  return state;
}

// Writes the file the profile functions read: a bare name is in the Windows folder.
void WriteFile(std::u16string path, const std::uint8_t* data, std::size_t size) {
  if (path.find(u'\\') == std::u16string::npos) {
    WCHAR folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) std::abort();
    path = std::u16string(folder, length) + u"\\" + path;
  }
  char host[1024] = {};
  if (!PxHostPathFromWindows(path.c_str(), host, sizeof host)) std::abort();
  std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SheetState* state = State();
  PxClearRequests();
  const std::optional<QuickSetupFile> file = QuickSetupFileOf(state);
  Check(file.has_value());
  WriteFile(file->path, data, size);
  bool reported = false;
  Check((ReadQuickSetupItems(nullptr, nullptr, *file, nullptr, &reported) & ~0x703u) == 0);
  state->settings.priv.quickSetupEnabled = 1;
  PublishQuickSetup(state, nullptr, nullptr);

  CreateUserDataFolder();
  const std::u16string options = PerUserFile(state->settings.priv.optionIniName);
  WriteFile(options, data, size);
  ListedMacroIds(options);

  // The bytes as UTF-16 texts separated by NULs.
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  std::vector<std::u16string> arguments;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(u'\0', start), text.size());
    arguments.push_back(text.substr(start, end - start));
    StoredNumber(arguments.back());
    Check(DecimalNumber(arguments.back(), 10) >= -1);
    QuickSetupItemsOfSet(arguments.back());
    start = end + 1;
  }
  if (const std::optional<std::u16string> line = CommandLineOf(arguments)) {
    for (char16_t c : *line) Check(c >= 0x20 && c != 0x7F);
  }
  return 0;
}
