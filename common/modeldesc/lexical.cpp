#include "modeldesc/lexical.h"

#include <cstring>

namespace {
constexpr std::array<BYTE, 256> BuildCharClasses() {
  std::array<BYTE, 256> classes{};
  constexpr BYTE PRINTABLE = CHARCLASS_TEXT | CHARCLASS_KEYWORD | CHARCLASS_OPTION | CHARCLASS_TRANSLATION;
  for (unsigned byte = '!'; byte <= '~'; ++byte) classes[byte] = PRINTABLE;
  for (unsigned byte = '0'; byte <= '9'; ++byte) classes[byte] |= CHARCLASS_DIGIT;
  for (unsigned byte = 'A'; byte <= 'F'; ++byte) classes[byte] |= CHARCLASS_HEX_LETTER;
  for (unsigned byte = 'a'; byte <= 'f'; ++byte) classes[byte] |= CHARCLASS_HEX_LETTER;
  // A slash starts a translation, so it cannot stand in an option keyword.
  classes['/'] = CHARCLASS_TEXT | CHARCLASS_KEYWORD | CHARCLASS_TRANSLATION;
  classes[':'] = CHARCLASS_TEXT;
  classes[' '] = classes['\t'] = CHARCLASS_TEXT | CHARCLASS_TRANSLATION | CHARCLASS_BLANK;
  classes['\n'] = classes['\r'] = CHARCLASS_TEXT | CHARCLASS_END_OF_LINE;
  return classes;
}

BYTE At(const char* text) { return static_cast<BYTE>(*text); }

bool IsDigit(const char* text) { return HasCharClass(At(text), CHARCLASS_DIGIT); }
bool IsBlank(const char* text) { return HasCharClass(At(text), CHARCLASS_BLANK); }

// The value 0-15 of a hexadecimal digit, or -1.
int HexValue(const char* text) {
  BYTE byte = At(text);
  if (HasCharClass(byte, CHARCLASS_DIGIT)) return byte - '0';
  if (HasCharClass(byte, CHARCLASS_HEX_LETTER)) return (byte | 0x20) - 'a' + 10;
  return -1;
}

// Appends the digits at `text` to `number` (wrapping modulo 2^32); answers
// how many there were and leaves `text` after them. Only the first `keep`
// digits are added, the rest skipped, and `scale` gets 10 per digit added.
std::size_t TakeDigits(const char*& text, DWORD& number, std::size_t keep, DWORD* scale) {
  std::size_t count = 0;
  for (; IsDigit(text); ++text, ++count) {
    if (count >= keep) continue;
    number = number * 10u + static_cast<DWORD>(At(text) - '0');
    if (scale != nullptr) *scale *= 10u;
  }
  return count;
}

constexpr std::size_t ALL_DIGITS = static_cast<std::size_t>(-1);
constexpr std::size_t FRACTION_DIGITS = 5;
}  // namespace

constinit const std::array<BYTE, 256> MODEL_CHAR_CLASS = BuildCharClasses();

ParseStatus ParseFixed(const char* text, DWORD& result) {
  bool negative = *text == '-';
  if (negative) ++text;
  DWORD integer = 0;
  std::size_t digits = TakeDigits(text, integer, ALL_DIGITS, nullptr);
  DWORD fraction = 0;
  DWORD divisor = 1;
  if (*text == '.') {
    ++text;
    digits += TakeDigits(text, fraction, FRACTION_DIGITS, &divisor);
  }
  if (digits == 0) return PARSE_SYNTAX_ERROR;
  // fraction < 10^5, so fraction * 256 cannot wrap.
  DWORD fraction256 = (fraction * 256u + divisor / 2u) / divisor;
  result = negative ? 0u : integer * 256u + fraction256;
  return PARSE_OK;
}

ParseStatus ParseInteger(const char* text, DWORD& result) {
  bool negative = *text == '-';
  if (negative) ++text;
  DWORD number = 0;
  if (TakeDigits(text, number, ALL_DIGITS, nullptr) == 0) return PARSE_SYNTAX_ERROR;
  result = negative ? 0u : number;
  return PARSE_OK;
}

ParseStatus DecodeHexText(const char* source, char* destination) {
  bool inHex = false;
  ParseStatus status = PARSE_OK;
  while (*source != '\0') {
    if (!inHex) {
      if (*source == '<') {
        inHex = true;
      } else {
        *destination++ = *source;
      }
      ++source;
      continue;
    }
    if (*source == '>') {
      inHex = false;
      ++source;
      continue;
    }
    // source[0] is not the terminator, so source[1] is still inside the text.
    int high = HexValue(source);
    int low = high < 0 ? -1 : HexValue(source + 1);
    if (low < 0) {
      status = PARSE_SYNTAX_ERROR;
      break;
    }
    *destination++ = static_cast<char>(high << 4 | low);
    source += 2;
  }
  *destination = '\0';
  return status;
}

LONG MatchWord(const char* text, const WordEntry* table) {
  for (; table->word != nullptr; ++table) {
    std::size_t length = std::strlen(table->word);
    // strncmp stops at the end of `text`, so a shorter text never reads past it.
    if (std::strncmp(text, table->word, length) == 0 && (text[length] == '\0' || IsBlank(text + length))) {
      return table->number;
    }
  }
  return table->number;
}

std::size_t NextToken(const char*& cursor, char (&token)[TOKEN_BUFFER_SIZE]) {
  while (IsBlank(cursor)) ++cursor;
  std::size_t length = 0;
  for (; *cursor != '\0' && !IsBlank(cursor); ++cursor) {
    if (length < TOKEN_BUFFER_SIZE - 1) token[length++] = *cursor;
  }
  token[length] = '\0';
  return length;
}

void TrimTrailingBlanks(char* value) {
  std::size_t length = std::strlen(value);
  while (length > 1 && IsBlank(value + length - 1)) --length;
  value[length] = '\0';
}
