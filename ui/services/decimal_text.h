// Numbers as the decimal text of INI keys and registry values.
#pragma once

#include <string>

#include "pxwin/types.h"

// Formatted by hand: the standard library's digit table would leave the
// library as an export of its own.
inline std::u16string Decimal(DWORD value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}
