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

LONG DecimalNumber(std::u16string_view text, size_t digits) {
  if (text.empty() || text.size() > std::min<size_t>(digits, 10)) return -1;
  ULONGLONG value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + static_cast<ULONGLONG>(c - u'0');
  }
  return value > 0x7FFFFFFF ? -1 : static_cast<LONG>(value);
}

std::optional<LONG> StoredNumber(std::u16string_view text) {
  const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
  const bool negative = !hex && !text.empty() && text[0] == u'-';
  const std::u16string_view digits = text.substr(hex ? 2 : negative ? 1 : 0);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  LONGLONG value = 0;
  for (char16_t c : digits) {
    const INT digit = c >= u'0' && c <= u'9' ? c - u'0'
                      : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                      : -1;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
  }
  // Hex up to 32 bits reads as the bits it stands for.
  if (hex && value <= 0xFFFFFFFFLL) return static_cast<LONG>(static_cast<DWORD>(value));
  if (value > 0x7FFFFFFFLL) return std::nullopt;
  return static_cast<LONG>(negative ? -value : value);
}
