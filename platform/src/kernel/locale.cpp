// The user's locale: one country and one measurement system for everything,
// kept with the user's other settings in the state's registry.
#include "pxwin/locale.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "kernel/utf.h"
#include "pxwin/registry.h"

namespace {

constexpr char16_t INTERNATIONAL_KEY[] = u"Control Panel\\International";

// A REG_SZ value of the user's international settings; none when it is
// missing, of another type or empty.
std::optional<std::u16string> UserSetting(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, INTERNATIONAL_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::u16string> text;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::u16string value(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      value.resize(size / sizeof(char16_t));
      value = value.substr(0, value.find(u'\0'));
      if (!value.empty()) text = std::move(value);
    }
  }
  RegCloseKey(key);
  return text;
}

// The registry setting wins over the PXDRV_COUNTRY variable, and "1" is the last resort.
std::u16string Country() {
  if (std::optional<std::u16string> stored = UserSetting(u"iCountry")) return *stored;
  std::u16string text;
  if (const char* variable = std::getenv("PXDRV_COUNTRY"); variable != nullptr && *variable != '\0' &&
                                                           Utf16FromUtf8(variable, text, false)) {
    return text;
  }
  return u"1";
}

// Without a stored iMeasure the country decides: "1" gives "1", while "49" gives "0".
std::u16string Measure() {
  if (std::optional<std::u16string> stored = UserSetting(u"iMeasure")) return *stored;
  return Country() == u"1" ? u"1" : u"0";
}

}  // namespace

PXWINAPI INT GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, INT cchData) {
  if ((Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT) || cchData < 0 ||
      (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  switch (LCType) {
    case LOCALE_ICOUNTRY:
      text = Country();
      break;
    case LOCALE_IMEASURE:
      text = Measure();
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  // Counts the NUL. For "49" this is 3: a `cchData` of 0 returns 3 and writes nothing, 2 fails,
  // and 3 or more gets the text.
  const INT needed = static_cast<INT>(text.size() + 1);
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // c_str() ends in a NUL, so copying `needed` units brings the terminator along.
  std::memcpy(lpLCData, text.c_str(), static_cast<std::size_t>(needed) * sizeof(char16_t));
  return needed;
}
