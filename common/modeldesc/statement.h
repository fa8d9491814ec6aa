// Statements of a model description file: the reader's bytes cut into main
// keyword, option keyword, translation and value, each handed to a dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modeldesc/lexical.h"
#include "modeldesc/parse_status.h"
#include "modeldesc/reader.h"
#include "pxwin/types.h"

constexpr std::size_t KEYWORD_MAX = 40;
constexpr std::size_t VALUE_INITIAL_CAPACITY = 1024;

// How a statement's value was written.
constexpr DWORD VALUE_NONE = 0;    // the statement ended after its keywords
constexpr DWORD VALUE_QUOTED = 2;  // "..." (may span lines)
constexpr DWORD VALUE_SYMBOL = 3;  // unquoted, begins with '^'
constexpr DWORD VALUE_STRING = 4;  // any other unquoted value

// One statement, reused for every statement of a parse. Texts are
// NUL-terminated; a quoted value may hold NUL bytes of its own, so valueLength
// counts the value's bytes.
struct Statement {
  char mainKeyword[KEYWORD_MAX + 1];    // without the leading '*'
  char optionKeyword[KEYWORD_MAX + 1];  // empty when there is none
  char translation[KEYWORD_MAX + 1];    // after the '/', empty when absent
  char* value;                          // LocalAlloc, valueCapacity + 1 bytes
  std::size_t valueCapacity;
  std::size_t valueLength;
  DWORD valueKind;  // VALUE_*
  DWORD line;       // of the statement's asterisk, from 1; kept for a dropped statement too
};

// A statement record with an empty value buffer of VALUE_INITIAL_CAPACITY
// characters, from LocalAlloc; null when memory runs out.
Statement* CreateStatement();
// Frees the record and its value buffer; null is allowed.
void FreeStatement(Statement* statement);

// Reads the next statement into `statement` (from CreateStatement): PARSE_OK
// with it filled; PARSE_SYNTAX_ERROR when a statement was dropped (the next
// call goes on from where this one stopped: at the end of that line, unless it
// stopped at an asterisk, which begins the next statement); PARSE_END_OF_FILE
// at the end, including inside an unfinished last statement; PARSE_NO_ROOM for an
// over-long keyword, option keyword or translation or a failed allocation.
ParseStatus ReadStatement(Statement& statement, ModelReader& reader);

// Receives every statement of a parse; its status replaces the reader's
// (PARSE_OK or PARSE_SYNTAX_ERROR go on, anything else ends the parse).
using StatementDispatcher = ParseStatus (*)(void* context, Statement& statement);

// Reads the whole file `fileName` statement by statement into `dispatch`,
// keeping the file's checksum in `*checksum` (may be null). True only when
// reading reached the end of the file: false when the file cannot be read or
// memory runs out, or when a keyword is too long or the dispatcher answered
// PARSE_NO_ROOM or PARSE_END_OF_FILE.
bool ParseModelStatements(void* context, StatementDispatcher dispatch, std::uint16_t* checksum,
                          LPCWSTR fileName);
