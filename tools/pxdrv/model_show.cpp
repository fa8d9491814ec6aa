// pxdrv model show: the packed model of a model description file, or of a
// compiled model file, as JSON.
#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "model_blocks.h"
#include "model_json.h"
#include "modeldesc/queries.h"
#include "modeldesc/relocate.h"
#include "output.h"

namespace {

using json = nlohmann::ordered_json;

// The packed model: defaults as numbers, order dependencies and constraints
// as positions, each shown with the name it stands for.
class PackedModelView : public ModelView {
 public:
  // Keeps a reference, not a copy, so the model must outlive the view. PrintModel builds the view
  // inside the statement that uses it.
  explicit PackedModelView(const ModelData& model) : model_(model) {}

  const ModelHeader& Header() const override { return model_.header; }

  // For the resolution feature the packed default is the dpi number itself, so 600 gives {"dpi":
  // 600} with no option lookup. For the others it is an option position.
  json FeatureDefault(const FeatureRecord& feature) const override {
    if (feature.featureIndex == FEATURE_RESOLUTION) return {{"dpi", feature.packedDefault}};
    const OptionRecord* option = OptionAt(&feature, feature.packedDefault);
    // The position is shown even when no option is found for it; the name is then null.
    return {{"position", feature.packedDefault}, {"option", ModelText(option != nullptr ? option->name : nullptr)}};
  }

  // Void entries stay in the list, marked by "void", so the output has one element for each packed
  // entry.
  json OrderDependencies() const override {
    json orders = json::array();
    for (const OrderEntry& entry : OrderEntries(model_)) {
      json order = {{"order", FixedNumber(entry.order)}, {"section", entry.section}};
      // The empty prefix gives the plain keys "feature" and "option". The object keeps its keys in
      // the order they are added, so "void" comes last.
      AddChoice(order, "", entry.featurePosition, entry.optionPosition);
      order["void"] = entry.featurePosition == VOID_POSITION;
      orders.push_back(std::move(order));
    }
    return orders;
  }

  json Constraints() const override {
    json constraints = json::array();
    for (const ConstraintEntry& entry : ConstraintEntries(model_)) {
      json constraint = json::object();
      AddChoice(constraint, "first", entry.firstFeature, entry.firstOption);
      AddChoice(constraint, "second", entry.secondFeature, entry.secondOption);
      // The first feature's position alone decides whether a constraint counts as void.
      constraint["void"] = entry.firstFeature == VOID_POSITION;
      constraints.push_back(std::move(constraint));
    }
    return constraints;
  }

 private:
  // The positions of a choice and the names they stand for (null for any
  // option, and for what a void entry does not name).
  void AddChoice(json& out, const std::string& prefix, WORD featurePosition, WORD optionPosition) const {
    // ANY_OPTION is a marker, not a position, so it is never looked up: its number is written and
    // its name is null.
    const FeatureRecord* feature = FeatureAt(model_, featurePosition);
    const OptionRecord* option = optionPosition != ANY_OPTION ? OptionAt(feature, optionPosition) : nullptr;
    // The prefix "first" gives firstFeaturePosition, firstFeature, firstOptionPosition and
    // firstOption, in that order.
    std::string featureKey = prefix.empty() ? "feature" : prefix + "Feature";
    std::string optionKey = prefix.empty() ? "option" : prefix + "Option";
    out[featureKey + "Position"] = featurePosition;
    out[featureKey] = ModelText(feature != nullptr ? feature->name : nullptr);
    out[optionKey + "Position"] = optionPosition;
    out[optionKey] = ModelText(option != nullptr ? option->name : nullptr);
  }

  const ModelData& model_;
};

void PrintModel(const ModelData& model) {
  // Bytes outside ASCII as \u00XX, whatever the terminal makes of UTF-8.
  std::string text = ModelJson(PackedModelView(model)).dump(2, ' ', true) + "\n";
  // The second argument completes the error text: "cannot write the model to standard output".
  WriteStdout(text, "the model");
}

void ShowModel(const std::filesystem::path& file, bool compiled) {
  if (compiled) {
    // The result of the read is a temporary that lasts to the end of this statement, which covers
    // the whole of PrintModel.
    PrintModel(*ReadCompiledModelFile(file));
    return;
  }
  ModelBlock model = PackModelFile(file);
  // Relocation works on the block in place and must succeed before PrintModel follows the records
  // in it.
  if (!RelocateModelData(model.get())) throw CommandError(file.string() + ": the packed model is unusable", 1);
  PrintModel(*model);
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "model", "Read, check and compile model description files");
  // The callback runs after this function has returned, so the values the parser fills are shared
  // with it instead of being locals.
  auto file = std::make_shared<std::string>();
  auto compiled = std::make_shared<bool>(false);
  auto* show = group.add_subcommand(
      "show",
      "Print the packed model data of a model description file as JSON: the header fields by\n"
      "name, the document features and then the installable ones with their options and\n"
      "defaults, the resident fonts, the order dependencies and the constraints by position\n"
      "and name (docs/model-json.md). The text is parsed and packed; a compiled model file\n"
      "beside it is neither read nor written. With --compiled, FILE is a compiled model file\n"
      "(.BPD), read and checked as the driver reads it. Bytes of texts outside ASCII appear\n"
      "as \\u00XX. Exit code 2 when the file cannot be read, 1 when it cannot be parsed or is\n"
      "not a valid compiled model file.");
  show->add_option("FILE", *file, "model description file (.PPD), or with --compiled a compiled model file")
      ->required();
  show->add_flag("--compiled", *compiled, "FILE is a compiled model file (.BPD)");
  show->callback([file, compiled] { ShowModel(*file, *compiled); });
});
