// What the secondary dialogs share: INI values written with failures
// reported, command lines from argument lists, strings and message boxes.
#include <algorithm>
#include <array>

#include "pxwin/profile.h"
#include "services/spooler_info.h"
#include "sheets/dialog_boxes.h"

namespace {

constexpr UINT STRING_WRITE_FAILED = 3975;
constexpr UINT STRING_ERROR = 3067;
constexpr DWORD VALUE_ROOM = 512;

}  // namespace

std::u16string LoadText(HMODULE module, UINT id) {
  std::array<WCHAR, 512> text{};
  const INT length = module != nullptr ? LoadStringW(module, id, text.data(), static_cast<INT>(text.size())) : 0;
  return std::u16string(text.data(), static_cast<size_t>(std::max(length, 0)));
}

INT ShowMessage(HWND owner, HMODULE resources, UINT textId, UINT captionId, UINT type) {
  return MessageBoxW(owner, LoadText(resources, textId).c_str(), LoadText(resources, captionId).c_str(), type);
}

bool WriteIniValue(HWND owner, HMODULE resources, LPCWSTR section, LPCWSTR key, LPCWSTR value,
                   const std::u16string& file, bool* reported) {
  if (WritePrivateProfileStringW(section, key, value, file.c_str())) return true;
  if (reported != nullptr && !*reported) {
    *reported = true;
    std::u16string text = LoadText(resources, STRING_WRITE_FAILED);
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, file);
    MessageBoxW(owner, text.c_str(), LoadText(resources, STRING_ERROR).c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  return false;
}

std::u16string ReadIniValue(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, const std::u16string& file) {
  std::array<WCHAR, VALUE_ROOM> value{};
  const DWORD length = GetPrivateProfileStringW(section, key, fallback, value.data(), VALUE_ROOM, file.c_str());
  return std::u16string(value.data(), std::min<DWORD>(length, VALUE_ROOM - 1));
}

std::optional<std::u16string> CommandLineOf(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (std::any_of(argument.begin(), argument.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; })) {
      return std::nullopt;
    }
    if (!line.empty()) line += u' ';
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) {
      line += argument;
      continue;
    }
    line += u'"';
    size_t backslashes = 0;
    for (char16_t c : argument) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, u'\\');  // before the closing quote
    line += u'"';
  }
  return line;
}

std::u16string PrinterNameOf(HANDLE printer) {
  const auto info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  return info != nullptr ? TextOf(info->pPrinterName) : std::u16string();
}
