// The keyword handlers that the keyword table names, and the generic handlers
// of header fields. Each stores one statement into the model under construction.
#pragma once

#include "modeldesc/keyword_table.h"
#include "modeldesc/lexical.h"
#include "modeldesc/model_data.h"
#include "modeldesc/parse_status.h"
#include "modeldesc/parse_text.h"
#include "modeldesc/statement.h"
#include "modeldesc/word_tables.h"

// ---- header fields (generic) ------------------------------------------------

// A number (ParseNumber: ParseInteger or ParseFixed) into a header field; the
// field stays unchanged when the value is not a number.
template <DWORD ModelHeader::*Field, ParseStatus (*ParseNumber)(const char*, DWORD&)>
ParseStatus HandleHeaderNumber(ParseContext& context, Statement& statement, const KeywordEntry&) {
  DWORD number = 0;
  if (ParseNumber(statement.value, number) != PARSE_OK) return PARSE_SYNTAX_ERROR;
  context.header.*Field = number;
  return PARSE_OK;
}

template <DWORD ModelHeader::*Field>
ParseStatus HandleHeaderTruth(ParseContext& context, Statement& statement, const KeywordEntry&) {
  context.header.*Field = Truth(statement.value);
  return PARSE_OK;
}

// A word of `Table` into a header field; an unknown word is not stored.
template <WORD ModelHeader::*Field, const WordEntry* Table>
ParseStatus HandleHeaderWord(ParseContext& context, Statement& statement, const KeywordEntry&) {
  LONG number = MatchWord(statement.value, Table);
  if (number != WORD_UNKNOWN) context.header.*Field = static_cast<WORD>(number);
  return PARSE_OK;
}

// The first text given, copied or hexadecimal-decoded.
template <const char* ModelHeader::*Field, bool Decode>
ParseStatus HandleHeaderText(ParseContext& context, Statement& statement, const KeywordEntry&) {
  if (context.header.*Field != nullptr) return PARSE_OK;
  const char* text = nullptr;
  if constexpr (Decode) {
    ParseStatus status = DecodeModelText(context, statement.value, &text);
    if (status != PARSE_OK) return status;
  } else {
    text = CopyModelText(context, statement.value);
    if (text == nullptr) return PARSE_NO_ROOM;
  }
  context.header.*Field = text;
  return PARSE_OK;
}

// A modelFlags bit: set by True, cleared by anything else.
template <DWORD Bit>
ParseStatus HandleModelFlag(ParseContext& context, Statement& statement, const KeywordEntry&) {
  if (Truth(statement.value) != 0) {
    context.header.modelFlags |= Bit;
  } else {
    context.header.modelFlags &= ~Bit;
  }
  return PARSE_OK;
}

// ---- handlers_header.cpp: header values with their own rules ----------------
ParseStatus HandleProtocols(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleLanguageVersion(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleExtensions(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandlePrintRateA4(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandlePrintRateLetter(ParseContext& context, Statement& statement, const KeywordEntry& row);

// ---- handlers_paper.cpp: page sizes and custom page sizes -------------------
ParseStatus HandleCustomPageSize(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleParamCustomPageSize(ParseContext& context, Statement& statement,
                                      const KeywordEntry& row);
ParseStatus HandleHWMargins(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandlePageRegion(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandlePageSizeL(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleImageableArea(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleImageableAreaL(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandlePaperDimension(ParseContext& context, Statement& statement, const KeywordEntry& row);

// ---- handlers_options.cpp: options of the predefined features ---------------
// First: the option's invocation = value (PageSize, MediaType, Collate ...).
ParseStatus HandleInvocation(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleInputSlot(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleRequiresPageRegion(ParseContext& context, Statement& statement,
                                     const KeywordEntry& row);
ParseStatus HandleResolution(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleJCLResolution(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleSetResolution(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleResScreenAngle(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleResScreenFreq(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleInstalledMemory(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleVMOption(ParseContext& context, Statement& statement, const KeywordEntry& row);

// ---- ui_blocks.cpp: OpenUI / CloseUI blocks and groups ----------------------
ParseStatus HandleOpenUI(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleCloseUI(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleOpenGroup(ParseContext& context, Statement& statement, const KeywordEntry& row);
ParseStatus HandleCloseGroup(ParseContext& context, Statement& statement, const KeywordEntry& row);

// ---- handlers_lists.cpp: order dependencies and constraints -----------------
ParseStatus HandleOrderDependency(ParseContext& context, Statement& statement,
                                  const KeywordEntry& row);
ParseStatus HandleUIConstraints(ParseContext& context, Statement& statement, const KeywordEntry& row);
