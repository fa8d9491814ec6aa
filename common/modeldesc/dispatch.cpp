/*
 * Routes a parsed statement either to the open OpenUI block or to the handler in its keyword table
 * row. The block is asked first, so its options and default are stored even when the table has no
 * row for them. Other statements must pass a syntax check and a repeat check before their handler
 * runs, with context.handled remembering which rows have succeeded.
 */
#include "modeldesc/dispatch.h"

#include <cstring>

#include "modeldesc/features.h"
#include "modeldesc/keyword_table.h"
#include "modeldesc/parse_text.h"
#include "modeldesc/statement.h"

namespace {

constexpr char DEFAULT_PREFIX[] = "Default";
constexpr std::size_t DEFAULT_PREFIX_LENGTH = sizeof(DEFAULT_PREFIX) - 1;

// An option of the feature of the OpenUI block in progress. Values of a
// JCLOpenUI feature are hexadecimal-decoded; the first invocation wins.
ParseStatus StoreOpenFeatureOption(ParseContext& context, const Statement& statement) {
  if (statement.optionKeyword[0] == '\0' || statement.valueKind == VALUE_NONE) {
    return PARSE_SYNTAX_ERROR;
  }
  OptionRecord* option = nullptr;
  ParseStatus status = FindOrAddOption(context, statement, FEATURE_OTHER, &option);
  // An option that already has an invocation keeps it. One left without, because decoding or
  // copying failed, can still get it from a later statement.
  if (status != PARSE_OK || option->invocation != nullptr) return status;
  const char* invocation = nullptr;
  if ((context.openFeature->flags & FEATURE_FLAG_JCL) != 0) {
    status = DecodeModelText(context, statement.value, &invocation);
  } else {
    invocation = CopyModelText(context, statement.value);
    if (invocation == nullptr) status = PARSE_NO_ROOM;
  }
  if (status == PARSE_OK) option->invocation = invocation;
  return status;
}

// Whether `keyword` is "Default" followed by `name`.
bool IsDefaultOf(const char* keyword, const char* name) {
  // The whole rest must match: for the name "Tray", "DefaultTray" passes and "DefaultTrayX" does
  // not.
  return std::strncmp(keyword, DEFAULT_PREFIX, DEFAULT_PREFIX_LENGTH) == 0 &&
         std::strcmp(keyword + DEFAULT_PREFIX_LENGTH, name) == 0;
}

}  // namespace

ParseStatus DispatchStatement(ParseContext& context, Statement& statement) {
  const char* keyword = statement.mainKeyword;
  if (keyword[0] == '?') return PARSE_OK;
  if (context.openFeature != nullptr) {
    const char* openName = context.openFeature->name;
    if (std::strcmp(keyword, openName) == 0) return StoreOpenFeatureOption(context, statement);
    if (IsDefaultOf(keyword, openName)) {
      // Written like the Default<feature> rows of the table.
      if (!MatchesSyntaxClass(statement, SYNTAX_STRING)) return PARSE_SYNTAX_ERROR;
      return RecordDefault(context, openName, statement.value);
    }
  }
  int row = FindKeyword(keyword);
  if (row < 0 || KEYWORD_TABLE[row].handler == nullptr) return PARSE_OK;
  const KeywordEntry& entry = KEYWORD_TABLE[row];
  if (!MatchesSyntaxClass(statement, entry.syntaxClass)) return PARSE_SYNTAX_ERROR;
  bool repeats = (entry.syntaxClass & (SYNTAX_REPEAT | SYNTAX_OPTION)) != 0;
  if (context.handled[row] && !repeats) return PARSE_OK;
  ParseStatus status = entry.handler(context, statement, entry);
  // Marked only on success, so a single-valued statement that its handler rejects does not block a
  // later valid one.
  if (status == PARSE_OK) context.handled[row] = true;
  return status;
}
