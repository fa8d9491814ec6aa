// Parsing model texts for the keyword-table tests, and finding what they made.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "modeldesc/model_data.h"
#include "modeldesc/parse_model.h"

struct ParseContextDeleter {
  void operator()(ParseContext* context) const { FreeParseContext(context); }
};
using ParsedModel = std::unique_ptr<ParseContext, ParseContextDeleter>;

// Writes `text` to a file of the test's state directory (named `fileName`) and
// parses it; none when the parse fails.
ParsedModel ParseModelText(const std::string& text, const std::string& fileName = "model.ppd");

// The feature called `name`, or none.
const FeatureRecord* FeatureNamed(const ParseContext& context, const std::string& name);
// The option called `name` of a feature (none allowed), or none.
const OptionRecord* OptionNamed(const FeatureRecord* feature, const std::string& name);
// Both steps at once.
const OptionRecord* OptionOf(const ParseContext& context, const std::string& feature,
                             const std::string& option);

// Number of records of a list.
template <typename Record>
int CountRecords(const Record* record) {
  int count = 0;
  for (; record != nullptr; record = record->next) ++count;
  return count;
}

// A text field as a string; "(none)" for none, so that expectations can tell
// an absent text from an empty one.
std::string Text(const char* text);

// One case of the table-driven handler tests: a model text and what its parse
// must hold. Each test file instantiates ModelCaseTest with its own table.
struct ModelCase {
  const char* name;
  std::string text;
  std::function<void(const ParseContext&)> check;
};
void PrintTo(const ModelCase& modelCase, std::ostream* out);
std::string ModelCaseName(const testing::TestParamInfo<ModelCase>& info);

class ModelCaseTest : public testing::TestWithParam<ModelCase> {};
