// Page sizes (the options of PageSize) and custom page sizes.
#include <cstring>

#include "modeldesc/features.h"
#include "modeldesc/handlers.h"

namespace {

// Reads up to `count` numbers from the tokens of `value`, stopping at the first
// token that is missing or not a number; answers how many were read.
int ReadNumbers(const char* value, Fixed* numbers, int count) {
  // `value` is a local copy of the pointer, so the caller's cursor does not move.
  char token[TOKEN_BUFFER_SIZE];
  int read = 0;
  // The count is tested first, which keeps numbers[read] inside the array. "10 20 x 40" answers 2:
  // the numbers after a bad token are not looked at.
  while (read < count && NextToken(value, token) != 0 && ParseFixed(token, numbers[read]) == PARSE_OK) {
    ++read;
  }
  return read;
}

ParseStatus FindPageSize(ParseContext& context, const Statement& statement,
                         PageSizeOptionRecord** pageSize) {
  // The statements on page sizes handled here share this lookup, each filling its own fields of
  // the option's record. As in any such lookup, the pointer may be used only after the status has
  // been tested.
  OptionRecord* option = nullptr;
  ParseStatus status = FindOrAddOption(context, statement, FEATURE_PAGE_SIZE, &option);
  *pageSize = reinterpret_cast<PageSizeOptionRecord*>(option);
  return status;
}

// Four or six numbers: corners, then the raster offsets (zero when not given).
ParseStatus StoreImageableArea(const char* value, ImageableArea& area) {
  constexpr int CORNERS = 4;
  constexpr int WITH_OFFSETS = 6;
  Fixed numbers[WITH_OFFSETS] = {};
  int read = ReadNumbers(value, numbers, WITH_OFFSETS);
  // The area is assigned only after this test, so too few numbers leave its earlier contents
  // alone.
  if (read < CORNERS) return PARSE_SYNTAX_ERROR;
  // Offsets count only as a pair: with five numbers, as in "0 0 612 792 5", the lone 5 is cleared
  // and both offsets become 0.
  if (read < WITH_OFFSETS) numbers[4] = numbers[5] = 0;
  area = ImageableArea{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  return PARSE_OK;
}

}  // namespace

ParseStatus HandleCustomPageSize(ParseContext& context, Statement& statement, const KeywordEntry&) {
  // Another option keyword is passed over without an error and does not mark custom sizes as
  // supported.
  if (std::strcmp(statement.optionKeyword, "True") != 0) return PARSE_OK;
  context.header.customPageSupported = 1;
  if (context.header.customPageInvocation != nullptr) return PARSE_OK;
  context.header.customPageInvocation = CopyModelText(context, statement.value);
  return context.header.customPageInvocation != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

ParseStatus HandleParamCustomPageSize(ParseContext& context, Statement& statement,
                                      const KeywordEntry&) {
  LONG parameter = MatchWord(statement.optionKeyword, CUSTOM_PARAM_WORDS);
  // An unknown parameter name is skipped rather than refused; a known one becomes the index into
  // customParams below.
  if (parameter == WORD_UNKNOWN) return PARSE_OK;
  const char* cursor = statement.value;
  char token[TOKEN_BUFFER_SIZE];
  DWORD order = 0;
  NextToken(cursor, token);
  // Positions count from 1 to CUSTOM_PARAM_COUNT. This is tested before the type, so a bad
  // position is an error even when the type is unknown.
  if (ParseInteger(token, order) != PARSE_OK || order < 1 || order > CUSTOM_PARAM_COUNT) {
    return PARSE_SYNTAX_ERROR;
  }
  NextToken(cursor, token);
  LONG type = MatchWord(token, PARAM_TYPE_WORDS);
  if (type == WORD_UNKNOWN) return PARSE_OK;
  Fixed limits[2] = {};
  // The cursor now stands after the position and the type. For "2 t 36 612", with t a known type,
  // the position is 2 and the limits are 36 and 612.
  if (ReadNumbers(cursor, limits, 2) != 2) return PARSE_SYNTAX_ERROR;
  // The whole entry is replaced in one step, so a later statement for the same parameter wins and
  // a refused one leaves the earlier entry intact.
  context.header.customParams[parameter] =
      CustomParam{order, static_cast<WORD>(type), 0, limits[0], limits[1]};
  return PARSE_OK;
}

ParseStatus HandleHWMargins(ParseContext& context, Statement& statement, const KeywordEntry&) {
  // The margins are read into a local array so that a list with fewer than four numbers changes
  // nothing in the header.
  Fixed margins[4] = {};
  if (ReadNumbers(statement.value, margins, 4) != 4) return PARSE_SYNTAX_ERROR;
  std::memcpy(context.header.hwMargins, margins, sizeof(margins));
  // The flag tells margins given as four zeros from margins not given at all.
  context.header.hwMarginsPresent = 1;
  return PARSE_OK;
}

ParseStatus HandlePageRegion(ParseContext& context, Statement& statement, const KeywordEntry&) {
  PageSizeOptionRecord* pageSize = nullptr;
  ParseStatus status = FindPageSize(context, statement, &pageSize);
  // The first text wins; for a repeat the status returned here is PARSE_OK.
  if (status != PARSE_OK || pageSize->pageRegionInvocation != nullptr) return status;
  pageSize->pageRegionInvocation = CopyModelText(context, statement.value);
  return pageSize->pageRegionInvocation != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

ParseStatus HandlePageSizeL(ParseContext& context, Statement& statement, const KeywordEntry&) {
  PageSizeOptionRecord* pageSize = nullptr;
  ParseStatus status = FindPageSize(context, statement, &pageSize);
  // The landscape text has a field of its own, so it neither replaces nor blocks the invocation
  // stored by PageSize.
  if (status != PARSE_OK || pageSize->landscapeInvocation != nullptr) return status;
  pageSize->landscapeInvocation = CopyModelText(context, statement.value);
  return pageSize->landscapeInvocation != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

ParseStatus HandleImageableArea(ParseContext& context, Statement& statement, const KeywordEntry&) {
  PageSizeOptionRecord* pageSize = nullptr;
  ParseStatus status = FindPageSize(context, statement, &pageSize);
  return status != PARSE_OK ? status : StoreImageableArea(statement.value, pageSize->imageableArea);
}

ParseStatus HandleImageableAreaL(ParseContext& context, Statement& statement, const KeywordEntry&) {
  PageSizeOptionRecord* pageSize = nullptr;
  ParseStatus status = FindPageSize(context, statement, &pageSize);
  // Same rules as for ImageableArea, but the result goes to a separate area, so either statement
  // can be given without the other.
  return status != PARSE_OK ? status : StoreImageableArea(statement.value, pageSize->imageableAreaL);
}

ParseStatus HandlePaperDimension(ParseContext& context, Statement& statement, const KeywordEntry&) {
  PageSizeOptionRecord* pageSize = nullptr;
  ParseStatus status = FindPageSize(context, statement, &pageSize);
  if (status != PARSE_OK) return status;
  Fixed dimensions[2] = {};
  int read = ReadNumbers(statement.value, dimensions, 2);
  // The width stays even when the height then fails.
  if (read >= 1) pageSize->paperWidth = dimensions[0];
  // For "612 x" the width becomes 612, the height keeps its former value and the statement is
  // reported as a syntax error.
  if (read < 2) return PARSE_SYNTAX_ERROR;
  pageSize->paperHeight = dimensions[1];
  return PARSE_OK;
}
