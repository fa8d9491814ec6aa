// OpenUI / CloseUI blocks (the features that only the model file names) and
// the InstallableOptions group.
#include <cstring>

#include "modeldesc/features.h"
#include "modeldesc/handlers.h"

namespace {

// The name after an optional leading asterisk.
const char* WithoutAsterisk(const char* name) { return *name == '*' ? name + 1 : name; }

}  // namespace

ParseStatus HandleOpenUI(ParseContext& context, Statement& statement, const KeywordEntry&) {
  context.openFeature = nullptr;
  const char* name = WithoutAsterisk(statement.optionKeyword);
  if (*name == '\0') return PARSE_SYNTAX_ERROR;
  WORD featureIndex = FEATURE_OTHER;
  int row = FindKeyword(name);
  if (row >= 0) {
    featureIndex = KEYWORD_TABLE[row].featureIndex;
    // Keywords such as Duplex or NickName bring their options through their own rows.
    if (featureIndex == FEATURE_OTHER) return PARSE_OK;
  }
  const char* translation = nullptr;
  if (statement.translation[0] != '\0') {
    ParseStatus status = DecodeModelText(context, statement.translation, &translation);
    if (status != PARSE_OK) return status;
  }
  FeatureRecord* feature = FindOrAddFeature(context, featureIndex, name);
  if (feature == nullptr) return PARSE_NO_ROOM;
  feature->uiType = static_cast<WORD>(MatchWord(statement.value, UI_TYPE_WORDS));
  if (feature->translation == nullptr) feature->translation = translation;
  // Predefined features are never open: their options come from their own rows.
  if (feature->featureIndex == FEATURE_OTHER) {
    if (std::strncmp(statement.mainKeyword, "JCL", 3) == 0) feature->flags |= FEATURE_FLAG_JCL;
    context.openFeature = feature;
  }
  return PARSE_OK;
}

ParseStatus HandleCloseUI(ParseContext& context, Statement& statement, const KeywordEntry&) {
  TrimTrailingBlanks(statement.value);
  const char* name = WithoutAsterisk(statement.value);
  if (*name == '\0') return PARSE_SYNTAX_ERROR;
  if (context.openFeature != nullptr) {
    // The open name must be followed by the end or a blank: for an open feature Fold, "Fold" and
    // "Fold x" close it, "Folder" does not.
    std::size_t length = std::strlen(context.openFeature->name);
    if (std::strncmp(name, context.openFeature->name, length) == 0 &&
        (name[length] == '\0' || HasCharClass(static_cast<BYTE>(name[length]), CHARCLASS_BLANK))) {
      context.openFeature = nullptr;
      return PARSE_OK;
    }
  }
  // Closing a keyword's block is accepted although none was opened for it; openFeature then stays
  // as it was.
  return FindKeyword(name) >= 0 ? PARSE_OK : PARSE_SYNTAX_ERROR;
}

ParseStatus HandleOpenGroup(ParseContext& context, Statement& statement, const KeywordEntry&) {
  if (MatchWord(statement.value, GROUP_WORDS) == 0) return PARSE_OK;
  if (context.installableGroup != 0) return PARSE_SYNTAX_ERROR;
  context.installableGroup = 1;
  return PARSE_OK;
}

ParseStatus HandleCloseGroup(ParseContext& context, Statement& statement, const KeywordEntry&) {
  if (MatchWord(statement.value, GROUP_WORDS) == 0) return PARSE_OK;
  if (context.installableGroup == 0) return PARSE_SYNTAX_ERROR;
  context.installableGroup = 0;
  return PARSE_OK;
}
