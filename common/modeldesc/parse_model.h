// Parsing a model description file into the parse-time model data.
#pragma once

#include "modeldesc/model_data.h"
#include "pxwin/types.h"

// A fresh parse context in a new arena, with the initial header values and the
// model file name; none when memory runs out.
ParseContext* CreateParseContext(LPCWSTR modelFileName);

// Parses the model description file into a new parse context. None when the
// file cannot be read, when a keyword, option keyword or translation is longer
// than 40 characters, or when memory runs out.
ParseContext* ParseModelFile(LPCWSTR modelFileName);

// Releases a parse context with everything parsed into it; none is ignored.
void FreeParseContext(ParseContext* context);
