#include "model_fixture.h"

const FeatureRecord* FeatureNamed(const ParseContext& context, const std::string& name) {
  for (const FeatureRecord* feature = context.header.features; feature != nullptr; feature = feature->next) {
    if (name == feature->name) return feature;
  }
  return nullptr;
}

const OptionRecord* OptionNamed(const FeatureRecord* feature, const std::string& name) {
  // Accepting no feature lets OptionOf chain both searches without a check between them.
  if (feature == nullptr) return nullptr;
  for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) {
    if (name == option->name) return option;
  }
  return nullptr;
}

const OptionRecord* OptionOf(const ParseContext& context, const std::string& feature,
                             const std::string& option) {
  return OptionNamed(FeatureNamed(context, feature), option);
}

std::string Text(const char* text) { return text != nullptr ? std::string(text) : "(none)"; }

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ModelCase& modelCase, std::ostream* out) { *out << modelCase.name; }

std::string ModelCaseName(const testing::TestParamInfo<ModelCase>& info) { return info.param.name; }

TEST_P(ModelCaseTest, ParseHoldsWhatTheStatementsSay) {
  ParsedModel model = ParseModelText(GetParam().text);
  ASSERT_NE(model, nullptr) << "the parse failed";
  GetParam().check(*model);
}
