#include "modeldesc/list_element.h"

#include <cstring>
#include <limits>

#include "modeldesc/lexical.h"

namespace {

constexpr std::size_t LONGEST_LIST = 29;

bool IsSeparator(char c) { return c == ',' || HasCharClass(static_cast<BYTE>(c), CHARCLASS_BLANK); }

}  // namespace

LONG LeadingDecimal(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + (*text - '0');
    if (number > std::numeric_limits<LONG>::max()) {
      // With a 32-bit LONG the held value is 2147483648: one more digit still fits long long, and
      // negating it gives exactly the LONG minimum.
      number = std::numeric_limits<LONG>::max() + 1LL;  // saturated: stays within long long
    }
  }
  if (negative) number = -number;
  if (number > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(number);
}

LONG ListElement(const char* text, DWORD n) {
  if (text == nullptr) return 1;
  std::size_t length = std::strlen(text);
  if (length == 0 || length > LONGEST_LIST) return 1;
  const char* cursor = text;
  while (*cursor != '\0' && !IsSeparator(*cursor)) ++cursor;
  if (*cursor == '\0') return 1;
  LONG element = 1;
  DWORD index = 0;
  for (cursor = text; *cursor != '\0';) {
    while (IsSeparator(*cursor)) ++cursor;
    if (*cursor == '\0') break;
    element = LeadingDecimal(cursor);
    if (index++ == n) return element;
    while (*cursor != '\0' && !IsSeparator(*cursor)) ++cursor;
  }
  return element;
}
