#include "base/locale.h"

#include <iterator>

#include "pxwin/locale.h"

namespace {

// The number at the start of a text as the C library's atoi reads it
// (blanks, a sign, digits), held at the LONG range.
LONG LeadingNumber(const WCHAR* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    if (value < 0x80000000LL) value = value * 10 + (*text - u'0');
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return 0x7FFFFFFF;
  if (value < -0x80000000LL) return static_cast<LONG>(-0x7FFFFFFF - 1);
  return static_cast<LONG>(value);
}

// The countries that print on Letter paper.
bool IsLetterCountry(LONG code) {
  return code == 1 || code == 2 || (code >= 50 && code <= 59 && code != 55) ||
         (code >= 500 && code <= 599);
}

}  // namespace

bool IsMetricLocale() {
  WCHAR text[16];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, static_cast<INT>(std::size(text))) <= 0) {
    return false;
  }
  return !IsLetterCountry(LeadingNumber(text));
}
