/*
 * Builds the features and options of a parse, each held in a linked list in order of creation and
 * in a name index for lookup. Predefined features also have a slot in the header, found by feature
 * index. Handlers go through FindOrAddFeature and FindOrAddOption, which create a record only when
 * the lookup fails, so list, index and slots must be updated together. Defaults are kept as text
 * on the feature, which may be created by its default before any option is known.
 */
#include "modeldesc/features.h"

#include <cstring>

#include "modeldesc/parse_text.h"
#include "modeldesc/statement.h"

namespace {

struct PredefinedFeature {
  const char* name;
  DWORD optionSize;
  WORD uiType;
};

// A row's position is its feature index, so the order must agree with the FEATURE_ constants:
// "PageSize" is 0, "Duplex" is 3, "BiasVolt" is 16. The option size must cover the record type
// that the feature's options are used as.
constexpr PredefinedFeature PREDEFINED_FEATURES[PREDEFINED_FEATURE_COUNT] = {
    {"PageSize", sizeof(PageSizeOptionRecord), UI_TYPE_PICK_ONE},
    {"InputSlot", sizeof(InputSlotOptionRecord), UI_TYPE_PICK_ONE},
    {"ManualFeed", sizeof(OptionRecord), UI_TYPE_BOOLEAN},
    {"Duplex", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"Collate", sizeof(OptionRecord), UI_TYPE_BOOLEAN},
    {"Resolution", sizeof(ResolutionOptionRecord), UI_TYPE_PICK_ONE},
    {"VMOption", sizeof(MemoryOptionRecord), UI_TYPE_PICK_ONE},
    {"MediaType", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"MultiplePage", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"TonerSaveMode", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"PageProtect", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"HRC", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"GraphicsMode", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    // Paper options are as large as page sizes but use only the common fields.
    {"Paper", sizeof(PageSizeOptionRecord), UI_TYPE_PICK_ONE},
    {"TTMODE", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"SaveMacro", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
    {"BiasVolt", sizeof(OptionRecord), UI_TYPE_PICK_ONE},
};

FeatureRecord* FeatureByName(const ParseContext& context, const char* name) {
  auto found = context.names.features.find(name);
  return found != context.names.features.end() ? found->second : nullptr;
}

// Makes and links a feature without looking for an existing one; callers do that first. `name` is
// read only for a feature that is not predefined and may be null otherwise.
FeatureRecord* NewFeature(ParseContext& context, WORD featureIndex, const char* name) {
  auto* feature = static_cast<FeatureRecord*>(AllocateParseRecord(context, sizeof(FeatureRecord)));
  if (feature == nullptr) return nullptr;
  if (featureIndex < PREDEFINED_FEATURE_COUNT) {
    const PredefinedFeature& predefined = PREDEFINED_FEATURES[featureIndex];
    feature->name = predefined.name;
    feature->optionSize = predefined.optionSize;
    feature->uiType = predefined.uiType;
    // The memory option counts as installable wherever it appears; of the other features, only
    // those that are not predefined follow the group being parsed.
    feature->installable = featureIndex == FEATURE_VM_OPTION ? 1 : 0;
    context.header.predefinedFeatures[featureIndex] = feature;
  } else {
    feature->name = CopyModelText(context, name);
    // Leaving here, before the index and the list are touched, keeps a feature without a name out
    // of both.
    if (feature->name == nullptr) return nullptr;
    feature->optionSize = sizeof(OptionRecord);
    feature->uiType = UI_TYPE_PICK_ONE;
    feature->installable = context.installableGroup;
  }
  feature->nameHash = NameHash(feature->name);
  feature->featureIndex = featureIndex;
  // The key is the record's own name, not the argument, which is null for a predefined feature.
  context.names.features.emplace(feature->name, feature);
  AppendToList(context.header.features, context.names.lastFeature, feature);
  return feature;
}

}  // namespace

// The index is not checked: it must be below PREDEFINED_FEATURE_COUNT, so FEATURE_OTHER must not
// be passed.
const char* PredefinedFeatureName(WORD featureIndex) {
  return PREDEFINED_FEATURES[featureIndex].name;
}

// The comparison is exact, so "Duplex" gives 3 but "duplex" gives FEATURE_OTHER.
WORD PredefinedFeatureIndex(const char* name) {
  for (WORD index = 0; index < PREDEFINED_FEATURE_COUNT; ++index) {
    if (std::strcmp(name, PREDEFINED_FEATURES[index].name) == 0) return index;
  }
  return FEATURE_OTHER;
}

DWORD OptionRecordSize(WORD featureIndex) {
  return featureIndex < PREDEFINED_FEATURE_COUNT ? PREDEFINED_FEATURES[featureIndex].optionSize
                                                 : static_cast<DWORD>(sizeof(OptionRecord));
}

FeatureRecord* FindOrAddFeature(ParseContext& context, WORD featureIndex, const char* name) {
  // A predefined name given with FEATURE_OTHER is turned into its index here, so "Duplex" reaches
  // slot 3 by either route and is not created a second time as an ordinary feature.
  if (featureIndex >= PREDEFINED_FEATURE_COUNT) featureIndex = PredefinedFeatureIndex(name);
  if (featureIndex < PREDEFINED_FEATURE_COUNT) {
    FeatureRecord* existing = context.header.predefinedFeatures[featureIndex];
    return existing != nullptr ? existing : NewFeature(context, featureIndex, nullptr);
  }
  FeatureRecord* existing = FeatureByName(context, name);
  return existing != nullptr ? existing : NewFeature(context, FEATURE_OTHER, name);
}

ParseStatus FindOrAddOption(ParseContext& context, const Statement& statement, WORD featureIndex,
                            OptionRecord** option) {
  FeatureRecord* feature = FindOrAddFeature(context, featureIndex, statement.mainKeyword);
  if (feature == nullptr) return PARSE_NO_ROOM;
  const char* name = statement.optionKeyword;
  FeatureOptions& options = context.names.options[feature];
  auto indexed = options.byName.find(name);
  OptionRecord* found = indexed != options.byName.end() ? indexed->second.record : nullptr;
  // A translation that does not decode drops the statement before anything is made.
  const char* translation = nullptr;
  // Decoded only when it will be used: a bad translation does not fail a statement whose option
  // already has one.
  if ((found == nullptr || found->translation == nullptr) && statement.translation[0] != '\0') {
    ParseStatus status = DecodeModelText(context, statement.translation, &translation);
    if (status != PARSE_OK) return status;
  }
  if (found == nullptr) {
    // The size comes from the feature, since options of features such as PageSize are larger
    // records that begin with the common option fields.
    found = static_cast<OptionRecord*>(AllocateParseRecord(context, feature->optionSize));
    if (found == nullptr) return PARSE_NO_ROOM;
    found->name = CopyModelText(context, name);
    if (found->name == nullptr) return PARSE_NO_ROOM;
    found->nameHash = NameHash(name);
    // The position is the number of options indexed before this one, so the first gets 0 and the
    // third 2. It equals the place in the list because both grow together here.
    options.byName.emplace(found->name, IndexedOption{found, static_cast<DWORD>(options.byName.size())});
    AppendToList(feature->options, options.last, found);
  }
  if (found->translation == nullptr) found->translation = translation;
  *option = found;
  return PARSE_OK;
}

const FeatureRecord* FindNamedFeature(const ParseContext& context, const char* name) {
  return FeatureByName(context, name);
}

const IndexedOption* FindNamedOption(const ParseContext& context, const FeatureRecord* feature,
                                     const char* name) {
  // Looked up with find, not the subscript, so that asking about a feature without options adds no
  // empty entry.
  auto options = context.names.options.find(feature);
  if (options == context.names.options.end()) return nullptr;
  auto found = options->second.byName.find(name);
  return found != options->second.byName.end() ? &found->second : nullptr;
}

ParseStatus RecordDefault(ParseContext& context, const char* featureName, const char* value) {
  FeatureRecord* feature = FindOrAddFeature(context, FEATURE_OTHER, featureName);
  if (feature == nullptr) return PARSE_NO_ROOM;
  // Tested before copying, so a later default costs no memory and cannot fail the parse.
  if (feature->defaultOption != nullptr) return PARSE_OK;
  // The value is not checked against the options, which may still follow: "None" is stored even if
  // the feature has no such option yet.
  feature->defaultOption = CopyModelText(context, value);
  return feature->defaultOption != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

// Relies on its table rows to name only keywords that begin with "Default", since the prefix is
// skipped unchecked: "DefaultDuplex" gives "Duplex".
ParseStatus HandleDefault(ParseContext& context, Statement& statement, const KeywordEntry&) {
  constexpr std::size_t PREFIX_LENGTH = 7;  // "Default"
  const char* featureName = statement.mainKeyword + PREFIX_LENGTH;
  // The JCL resolution is a form of the Resolution feature.
  if (std::strcmp(featureName, "JCLResolution") == 0) {
    // DefaultResolution and DefaultJCLResolution thus share one default, and whichever comes first
    // wins.
    featureName = PredefinedFeatureName(FEATURE_RESOLUTION);
  }
  return RecordDefault(context, featureName, statement.value);
}
