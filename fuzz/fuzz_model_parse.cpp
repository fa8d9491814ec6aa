// The whole parse of a model description file on arbitrary bytes: reader,
// dispatcher and every keyword handler. A parse that succeeds must leave a
// model whose lists and records are whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "fuzz_workspace.h"
#include "modeldesc/features.h"
#include "modeldesc/model_data.h"
#include "modeldesc/parse_model.h"

namespace {

// Ends in abort rather than assert, so the checks also hold in builds that define NDEBUG.
void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckModel(const ParseContext& context) {
  const ModelHeader& header = context.header;
  for (const FeatureRecord* feature = header.features; feature != nullptr; feature = feature->next) {
    // The null test comes first because NameHash reads the name; the stored hash must equal one
    // computed afresh.
    Require(feature->name != nullptr && feature->nameHash == NameHash(feature->name));
    Require(feature->featureIndex <= FEATURE_OTHER);
    Require(feature->optionSize == OptionRecordSize(feature->featureIndex));
    if (feature->featureIndex < PREDEFINED_FEATURE_COUNT) {
      // The slot holds one pointer, so two list records with the same predefined index cannot both
      // pass.
      Require(header.predefinedFeatures[feature->featureIndex] == feature);
      Require(std::strcmp(feature->name, PredefinedFeatureName(feature->featureIndex)) == 0);
    }
    for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) {
      Require(option->name != nullptr && option->nameHash == NameHash(option->name));
      // Forty characters pass and 41 abort, the terminating NUL not counted.
      Require(std::strlen(option->name) <= 40);
    }
  }
  for (const FontRecord* font = header.fonts; font != nullptr; font = font->next) {
    // Both ends of the range are allowed: 1 and 80 pass, 0 and 81 abort.
    Require(font->fontNumber >= 1 && font->fontNumber <= 80 && font->valueText != nullptr);
  }
  for (const OrderRecord* order = header.orderDependencies; order != nullptr; order = order->next) {
    Require(order->featureName != nullptr && order->featureName[0] != '\0');
  }
  for (const ConstraintRecord* constraint = header.constraints; constraint != nullptr;
       constraint = constraint->next) {
    Require(constraint->firstFeature[0] != '\0' && constraint->secondFeature[0] != '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::filesystem::path file = FuzzWorkspace() / "model.ppd";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the parser opens it. Truncation keeps the tail of a longer earlier input out of
  // this one.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ParseContext* context = ParseModelFile(file.u16string().c_str());
  // A null context means the parse refused the input, which is an accepted outcome. The check must
  // run before the context is freed.
  if (context != nullptr) CheckModel(*context);
  FreeParseContext(context);
  return 0;
}
