// Locale information: the user's country and system of measurement.
//
// The country code is the user's setting "iCountry" (REG_SZ) under
// HKEY_CURRENT_USER\Control Panel\International in the state's registry, else
// the environment variable PXDRV_COUNTRY, else "1". The measurement system is
// "iMeasure" under the same key, else "1" (U.S.) for country 1 and "0"
// (metric) for every other.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;  // the country's telephone code, as text
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;  // "0" metric, "1" U.S.

// The text of the item with its NUL in `lpLCData`; answers the characters
// written, NUL included. With cchData 0 it answers the size needed and writes
// nothing. 0 with ERROR_INSUFFICIENT_BUFFER when cchData characters do not
// hold it, ERROR_INVALID_FLAGS for another item, ERROR_INVALID_PARAMETER for a
// locale other than the two defaults or a missing buffer.
PXWINAPI INT GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, INT cchData);
