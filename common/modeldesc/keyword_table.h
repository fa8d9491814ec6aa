// The keyword table: which statements of a model description file are
// understood, the syntax each must have, whether it may repeat, and the handler
// that stores it.
#pragma once

#include <cstddef>

#include "modeldesc/model_data.h"
#include "modeldesc/parse_status.h"
#include "pxwin/types.h"

struct Statement;
struct KeywordEntry;

// Stores one statement into the model: PARSE_OK when handled, PARSE_SYNTAX_ERROR
// to drop it, PARSE_NO_ROOM when memory runs out.
using KeywordHandler = ParseStatus (*)(ParseContext& context, Statement& statement,
                                       const KeywordEntry& row);

// Syntax class bits.
constexpr WORD SYNTAX_QUOTED = 0x0001;            // quoted value only
constexpr WORD SYNTAX_QUOTED_OR_STRING = 0x0002;  // quoted or string value
constexpr WORD SYNTAX_STRING = 0x0004;            // non-empty string value
constexpr WORD SYNTAX_VALUE_MASK = 0x0007;        // 0: any value kind, also none
constexpr WORD SYNTAX_OPTION = 0x0008;            // option keyword required (repeats by option)
constexpr WORD SYNTAX_REPEAT = 0x0010;            // may repeat

struct KeywordEntry {
  const char* keyword;
  KeywordHandler handler;  // none: the keyword is accepted and ignored
  WORD syntaxClass;
  WORD featureIndex;  // FEATURE_OTHER for keywords that name no predefined feature
};

// The table, in table order.
extern const KeywordEntry KEYWORD_TABLE[KEYWORD_COUNT];

// The row number of a keyword (compared exactly), or -1 when it is not in the
// table. The lookup hash table is built on first use, once per process and
// safely when several threads ask at once; it is read-only afterwards.
int FindKeyword(const char* keyword);

// Whether a statement has the option keyword and value kind that a syntax
// class demands.
bool MatchesSyntaxClass(const Statement& statement, WORD syntaxClass);
