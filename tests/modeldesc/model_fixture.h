// Finding what the parse of a model text made, for the keyword-table tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "modeldesc/model_data.h"
#include "support/test_model.h"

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
