// Order dependencies and constraints: kept by name at parse time, turned into
// positions when the model is packed.
#include "modeldesc/handlers.h"

namespace {

// The next token of `cursor`, whole (a 40-character option name is longer
// than a token buffer holds), in `*name`; an empty text when no token is left.
// PARSE_NO_ROOM when memory runs out.
ParseStatus NextName(ParseContext& context, const char*& cursor, const char** name) {
  while (HasCharClass(static_cast<BYTE>(*cursor), CHARCLASS_BLANK)) ++cursor;
  const char* start = cursor;
  char token[TOKEN_BUFFER_SIZE];
  if (NextToken(cursor, token) == 0) {
    *name = "";
    return PARSE_OK;
  }
  *name = CopyModelText(context, start, static_cast<std::size_t>(cursor - start));
  return *name != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

// A feature named by main keyword, without its asterisk; PARSE_SYNTAX_ERROR
// when nothing is left.
ParseStatus NextFeatureName(ParseContext& context, const char*& cursor, const char** name) {
  ParseStatus status = NextName(context, cursor, name);
  if (status != PARSE_OK) return status;
  if (**name == '*') ++*name;
  return **name != '\0' ? PARSE_OK : PARSE_SYNTAX_ERROR;
}

// An optional option name: none when no token is left.
ParseStatus NextOptionName(ParseContext& context, const char*& cursor, const char** name) {
  ParseStatus status = NextName(context, cursor, name);
  if (status == PARSE_OK && **name == '\0') *name = nullptr;
  return status;
}

}  // namespace

ParseStatus HandleOrderDependency(ParseContext& context, Statement& statement, const KeywordEntry&) {
  const char* cursor = statement.value;
  char token[TOKEN_BUFFER_SIZE];
  Fixed order = 0;
  if (NextToken(cursor, token) == 0 || ParseFixed(token, order) != PARSE_OK) return PARSE_SYNTAX_ERROR;
  if (NextToken(cursor, token) == 0) return PARSE_SYNTAX_ERROR;
  auto section = static_cast<WORD>(MatchWord(token, SECTION_WORDS));
  const char* feature = nullptr;
  const char* option = nullptr;
  ParseStatus status = NextFeatureName(context, cursor, &feature);
  if (status == PARSE_OK) status = NextOptionName(context, cursor, &option);
  if (status != PARSE_OK) return status;
  auto* record = static_cast<OrderRecord*>(AllocateParseRecord(context, sizeof(OrderRecord)));
  if (record == nullptr) return PARSE_NO_ROOM;
  *record = OrderRecord{nullptr, feature, NameHash(feature), option, order, section};
  AppendToList(context.header.orderDependencies, context.lastOrderDependency, record);
  return PARSE_OK;
}

ParseStatus HandleUIConstraints(ParseContext& context, Statement& statement, const KeywordEntry&) {
  const char* cursor = statement.value;
  const char* firstFeature = nullptr;
  const char* firstOption = nullptr;
  const char* secondFeature = nullptr;
  const char* secondOption = nullptr;
  ParseStatus status = NextFeatureName(context, cursor, &firstFeature);
  if (status != PARSE_OK) return status;
  // The first option is optional: a token that begins with an asterisk is
  // already the second feature.
  while (HasCharClass(static_cast<BYTE>(*cursor), CHARCLASS_BLANK)) ++cursor;
  if (*cursor != '*' && *cursor != '\0') status = NextOptionName(context, cursor, &firstOption);
  if (status == PARSE_OK) status = NextFeatureName(context, cursor, &secondFeature);
  if (status == PARSE_OK) status = NextOptionName(context, cursor, &secondOption);
  if (status != PARSE_OK) return status;
  auto* record = static_cast<ConstraintRecord*>(AllocateParseRecord(context, sizeof(ConstraintRecord)));
  if (record == nullptr) return PARSE_NO_ROOM;
  *record = ConstraintRecord{nullptr, firstFeature, NameHash(firstFeature), firstOption,
                             secondFeature, secondOption};
  AppendToList(context.header.constraints, context.lastConstraint, record);
  return PARSE_OK;
}
