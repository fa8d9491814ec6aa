// The dispatcher of model statements: decides which handler stores a
// statement into the model under construction.
#pragma once

#include "modeldesc/model_data.h"
#include "modeldesc/parse_status.h"

struct Statement;

// Stores one statement: query keywords and keywords outside the table are
// ignored, a statement of the wrong syntax is dropped (PARSE_SYNTAX_ERROR), a
// repeated single-valued keyword is ignored; PARSE_NO_ROOM fails the parse.
ParseStatus DispatchStatement(ParseContext& context, Statement& statement);
