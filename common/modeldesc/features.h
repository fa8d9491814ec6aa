// Features and options of the model under construction: the predefined
// features, finding or adding features and options, and feature defaults.
#pragma once

#include "modeldesc/keyword_table.h"
#include "modeldesc/model_data.h"
#include "modeldesc/parse_status.h"

struct Statement;

// The name of predefined feature `featureIndex` (0-16).
const char* PredefinedFeatureName(WORD featureIndex);

// The feature index of a predefined feature name, else FEATURE_OTHER.
WORD PredefinedFeatureIndex(const char* name);

// Bytes of each option record of a feature index.
DWORD OptionRecordSize(WORD featureIndex);

// The feature of index 0-16 (its predefined name whatever `name` says), or for
// FEATURE_OTHER the feature called `name` (a predefined name means that
// predefined feature); created and appended when missing. None when memory
// runs out.
FeatureRecord* FindOrAddFeature(ParseContext& context, WORD featureIndex, const char* name);

// The option named by the statement's option keyword in the feature found as
// FindOrAddFeature does (the statement's main keyword naming it for
// FEATURE_OTHER), created and appended when missing; the statement's
// translation, decoded, is added when the option has none yet.
// PARSE_SYNTAX_ERROR for a translation that does not decode.
ParseStatus FindOrAddOption(ParseContext& context, const Statement& statement, WORD featureIndex,
                            OptionRecord** option);

// The feature called `name`, predefined or not; none when the parse has none.
const FeatureRecord* FindNamedFeature(const ParseContext& context, const char* name);

// The option called `name` of a feature of the parse with its position; none
// when the feature has none.
const IndexedOption* FindNamedOption(const ParseContext& context, const FeatureRecord* feature,
                                     const char* name);

// The handler of the Default<feature> rows: the first default given wins.
ParseStatus HandleDefault(ParseContext& context, Statement& statement, const KeywordEntry& row);

// The default of the feature `featureName` (text after "Default"), as written;
// a later default of the same feature is ignored.
ParseStatus RecordDefault(ParseContext& context, const char* featureName, const char* value);
