// Header values whose rules go beyond one number, word or text.
#include "modeldesc/handlers.h"

namespace {

// ORs the number of each word of `value` found in `table` into `bits`; the
// table answers 0 for a word it does not hold.
WORD WordBits(const char* value, const WordEntry* table) {
  WORD bits = 0;
  char token[TOKEN_BUFFER_SIZE];
  while (NextToken(value, token) != 0) bits |= static_cast<WORD>(MatchWord(token, table));
  return bits;
}

// Print rates beyond 16 bits are kept at the largest rate the field holds.
ParseStatus StorePrintRate(ParseContext& context, const char* value, unsigned shift) {
  DWORD rate = 0;
  if (ParseInteger(value, rate) != PARSE_OK) return PARSE_SYNTAX_ERROR;
  if (rate > 0xFFFF) rate = 0xFFFF;
  context.header.printRates = (context.header.printRates & ~(0xFFFFu << shift)) | rate << shift;
  return PARSE_OK;
}

constexpr WORD EXTENSION_CMYK = 2;

}  // namespace

ParseStatus HandleProtocols(ParseContext& context, Statement& statement, const KeywordEntry&) {
  context.header.protocolBits |= WordBits(statement.value, PROTOCOL_WORDS);
  return PARSE_OK;
}

ParseStatus HandleLanguageVersion(ParseContext& context, Statement& statement, const KeywordEntry&) {
  // An explicit LanguageEncoding takes precedence.
  if (context.header.languageEncoding != 0) return PARSE_OK;
  LONG encoding = MatchWord(statement.value, LANGUAGE_WORDS);
  if (encoding != WORD_UNKNOWN) context.header.languageEncoding = static_cast<WORD>(encoding);
  return PARSE_OK;
}

ParseStatus HandleExtensions(ParseContext& context, Statement& statement, const KeywordEntry&) {
  WORD bits = WordBits(statement.value, EXTENSION_WORDS);
  context.header.extensionBits |= bits;
  if ((bits & EXTENSION_CMYK) != 0) context.header.colorDevice = 1;
  return PARSE_OK;
}

ParseStatus HandlePrintRateA4(ParseContext& context, Statement& statement, const KeywordEntry&) {
  return StorePrintRate(context, statement.value, 0);
}

ParseStatus HandlePrintRateLetter(ParseContext& context, Statement& statement, const KeywordEntry&) {
  return StorePrintRate(context, statement.value, 16);
}
