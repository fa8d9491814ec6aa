// Every shipped model through parse, pack, compiled file and back: the packed
// model holds the parse-time facts, and the compiled file reads back as the
// model it was written from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "modeldesc/compiled_file.h"
#include "modeldesc/pack.h"
#include "modeldesc/queries.h"
#include "packed_fixture.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

// `expected` with the pointer fields of `packed` put in: what is left to
// compare is every number, byte for byte.
void ExpectSameNumbers(const void* expected, const void* packed, std::size_t size, std::vector<std::size_t> pointers,
                       const std::string& what) {
  // Works on a copy of `expected` whose pointer bytes are overwritten with those of `packed`. The
  // memcmp then sees equal bytes at these offsets, and a difference can only come from the other
  // fields. What the pointers lead to has to be checked separately by the caller.
  std::vector<unsigned char> bytes(size);
  std::memcpy(bytes.data(), expected, size);
  for (std::size_t offset : pointers) {
    std::memcpy(bytes.data() + offset, static_cast<const unsigned char*>(packed) + offset, sizeof(void*));
  }
  EXPECT_EQ(std::memcmp(bytes.data(), packed, size), 0) << what;
}

void ExpectSameText(const char* parsed, const char* packed, const std::string& what) {
  EXPECT_EQ(Text(parsed), Text(packed)) << what;
}

// Starts from the parsed header and applies the changes that packing makes to its numbers, then
// compares the whole structure at once. A new numeric field is therefore covered without a change
// here, while a new pointer field has to be added to the offsets.
void ExpectHeaderFacts(const ModelHeader& parsed, const ModelData& packed) {
  const ModelHeader& header = packed.header;
  ModelHeader expected = parsed;
  // Taken over from the packed model, so this comparison says nothing about it. The size is put to
  // use where the compiled file is compared with a packed block.
  expected.totalSize = header.totalSize;
  expected.formatVersion = 3;
  // Packing raises a small value to the floor of 102400: 50000 becomes 102400, while 200000 stays
  // as it is.
  if (expected.freeVM < 102400) expected.freeVM = 102400;
  // Custom pages are switched off only if both maxima are zero. One that is not zero is enough to
  // keep the parsed setting.
  if (expected.maxMediaWidth == 0 && expected.maxMediaHeight == 0) expected.customPageSupported = 0;
  std::vector<std::size_t> pointers = {offsetof(ModelHeader, modelFileName), offsetof(ModelHeader, features),
                                       offsetof(ModelHeader, fonts), offsetof(ModelHeader, orderDependencies),
                                       offsetof(ModelHeader, constraints)};
  for (std::size_t i = 0; i < PREDEFINED_FEATURE_COUNT; ++i) {
    pointers.push_back(offsetof(ModelHeader, predefinedFeatures) + i * sizeof(void*));
  }
  for (const char* ModelHeader::*field : HEADER_STRINGS) {
    // offsetof needs a member's name and cannot take a pointer to member, so the offset is worked
    // out from two addresses within the same header.
    pointers.push_back(static_cast<std::size_t>(reinterpret_cast<const char*>(&(parsed.*field)) -
                                                reinterpret_cast<const char*>(&parsed)));
    ExpectSameText(parsed.*field, header.*field, "header string");
  }
  // The feature counts are numbers the packing sets; checked with the features.
  expected.documentFeatureCount = header.documentFeatureCount;
  expected.installableFeatureCount = header.installableFeatureCount;
  ExpectSameNumbers(&expected, &header, sizeof(ModelHeader), pointers, "header");
  // The file name is UTF-16 and its pointer was masked above, so its text is compared here.
  EXPECT_EQ(std::u16string(parsed.modelFileName), std::u16string(header.modelFileName));
}

// The default as packing must turn it into a number.
DWORD ExpectedDefault(const FeatureRecord& parsed, const FeatureRecord& packed) {
  // A resolution is packed as the number itself and not as a position in the option list. The name
  // is the written default, else the first option's, else an empty string. A LeadingDecimal of 600
  // gives 600, and one of zero or less gives 300.
  if (parsed.featureIndex == FEATURE_RESOLUTION) {
    const char* name = parsed.defaultOption != nullptr ? parsed.defaultOption
                       : parsed.options != nullptr    ? parsed.options->name
                                                      : "";
    return LeadingDecimal(name) > 0 ? static_cast<DWORD>(LeadingDecimal(name)) : 300;
  }
  WORD position = 0;
  // For other features the default becomes the position of the option it names. A default that
  // names no option packs to 0, just like a missing one.
  if (parsed.defaultOption == nullptr || FindFeature(packed.options, parsed.defaultOption, position) == nullptr) {
    return 0;
  }
  return position;
}

void ExpectFeatureFacts(const FeatureRecord& parsed, const FeatureRecord& packed, WORD ordinal) {
  const std::string what = std::string("feature ") + parsed.name;
  ExpectSameText(parsed.name, packed.name, what);
  ExpectSameText(parsed.translation, packed.translation, what);
  FeatureRecord expected = parsed;
  // The pointer is cleared before the number is set, so no byte of the parse-time address can get
  // into the comparison.
  expected.defaultOption = nullptr;
  expected.packedDefault = ExpectedDefault(parsed, packed);
  expected.ordinal = ordinal;
  // The offsets of the record's pointer fields, written as plain numbers for 8-byte pointers. They
  // have to follow the layout of FeatureRecord if that changes.
  ExpectSameNumbers(&expected, &packed, sizeof(FeatureRecord), {0, 8, 24, 56}, what);
  const OptionRecord* packedOption = packed.options;
  // Walks both lists in step. The assertion in the loop catches a packed list that is too short,
  // the check after it one that is too long.
  for (OptionRecord* option = parsed.options; option != nullptr; option = option->next) {
    const std::string optionWhat = what + " option " + option->name;
    ASSERT_NE(packedOption, nullptr) << optionWhat;
    ExpectSameText(option->name, packedOption->name, optionWhat);
    ExpectSameText(option->translation, packedOption->translation, optionWhat);
    ExpectSameText(option->invocation, packedOption->invocation, optionWhat);
    ExtraOptionStrings extras = GetExtraOptionStrings(*option, parsed.featureIndex);
    ExtraOptionStrings packedExtras = GetExtraOptionStrings(*packedOption, parsed.featureIndex);
    ExpectSameText(extras.first, packedExtras.first, optionWhat);
    ExpectSameText(extras.second, packedExtras.second, optionWhat);
    std::vector<std::size_t> pointers = {0, 8, 24, 32};
    // Only options of certain features carry two more string pointers, at 40 and 48. For the
    // others these offsets may lie beyond optionSize, so they are added only when the feature has
    // them.
    if (HasExtraOptionStrings(parsed.featureIndex)) pointers.insert(pointers.end(), {40, 48});
    // Shipped papers are already normal, so every number arrives unchanged.
    ExpectSameNumbers(option, packedOption, parsed.optionSize, pointers, optionWhat);
    packedOption = packedOption->next;
  }
  EXPECT_EQ(packedOption, nullptr) << what;
}

// The positions of a choice an order or constraint record names, looked up by
// name in the packed model; false when a name matches nothing (the entry must
// then be void).
bool FindChoice(const ModelData& model, const char* feature, const char* option, WORD& featurePosition,
                WORD& optionPosition) {
  const FeatureRecord* named = FindFeature(model.header.features, feature, featurePosition);
  // Set before the search, so a record that names no option keeps ANY_OPTION. An option that is
  // named but not found makes the result false, and the positions then mean nothing.
  optionPosition = ANY_OPTION;
  return named != nullptr && (option == nullptr || FindFeature(named->options, option, optionPosition) != nullptr);
}

class ShippedRoundTripTest : public testing::TestWithParam<fs::path> {};

TEST_P(ShippedRoundTripTest, PackedAndCompiledModelsHoldTheParsedFacts) {
  // Works on a copy in the test's state directory, so the compiled file is written next to the
  // copy and not beside the shipped model.
  fs::path folder = TemporaryStateEnvironment::Directory() / "roundtrip";
  fs::create_directories(folder);
  fs::path model = folder / GetParam().filename();
  fs::copy_file(GetParam(), model, fs::copy_options::overwrite_existing);
  // A compiled file left by an earlier run would be loaded in place of a parse, so it is removed
  // first.
  fs::remove(CompiledPath(model));

  ParsedModel parsed(ParseModelFile(model.u16string().c_str()));
  ASSERT_NE(parsed, nullptr);
  ModelPtr packed = LoadModelFile(model, MODEL_LOAD_USER_INTERFACE);  // parses and writes the compiled file
  ASSERT_NE(packed, nullptr);
  ASSERT_TRUE(fs::exists(CompiledPath(model)));
  ModelPtr compiled = LoadModelFile(model, MODEL_LOAD_GRAPHICS);
  ASSERT_NE(compiled, nullptr);
  // The two loads also ask for different modes, and both have to describe the same model.
  EXPECT_EQ(DescribeModel(*compiled), DescribeModel(*packed));
  ModelPtr again(PackModelData(ParseModelFile(model.u16string().c_str())));
  ASSERT_NE(again, nullptr);
  // The compiled file has to equal, byte for byte, the block packed from a separate parse, over
  // totalSize bytes. Neither may therefore hold anything that changes from run to run, such as a
  // memory address.
  EXPECT_EQ(ReadWholeFile(CompiledPath(model)),
            std::string(reinterpret_cast<const char*>(again.get()), again->header.totalSize));

  const ModelHeader& header = parsed->header;
  ExpectHeaderFacts(header, *packed);
  // Document features first, then the installable ones, each group in file order.
  std::vector<const FeatureRecord*> order;
  // Two passes over the parsed list build the expected order: the first takes the document
  // features, the second the installable ones, and file order is kept within each.
  for (int installable = 0; installable < 2; ++installable) {
    for (const FeatureRecord* f = header.features; f != nullptr; f = f->next) {
      if ((f->installable != 0) == (installable != 0)) order.push_back(f);
    }
  }
  ASSERT_EQ(order.size(), static_cast<std::size_t>(packed->header.documentFeatureCount +
                                                   packed->header.installableFeatureCount));
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The ordinal starts again at 0 for the installable group. With 10 document features, the
    // feature at position 12 has ordinal 2.
    WORD ordinal = static_cast<WORD>(i < packed->header.documentFeatureCount ? i : i - packed->header.documentFeatureCount);
    EXPECT_EQ(order[i]->installable != 0, i >= packed->header.documentFeatureCount);
    ExpectFeatureFacts(*order[i], *FeatureAt(*packed, static_cast<DWORD>(i)), ordinal);
  }
  const FontRecord* font = packed->header.fonts;
  for (const FontRecord* parsedFont = header.fonts; parsedFont != nullptr; parsedFont = parsedFont->next) {
    ASSERT_NE(font, nullptr);
    ExpectSameText(parsedFont->name, font->name, "font");
    ExpectSameText(parsedFont->valueText, font->valueText, "font");
    // As with the features, 0, 8 and 24 are the offsets of pointers. Every other byte of the
    // record has to come through unchanged.
    ExpectSameNumbers(parsedFont, font, sizeof(FontRecord), {0, 8, 24}, std::string("font ") + font->name);
    font = font->next;
  }
  EXPECT_EQ(font, nullptr);

  std::span<const OrderEntry> orders = OrderEntries(*packed);
  // Each order record has an entry, even one whose names match nothing, so entries and records can
  // be compared index by index.
  ASSERT_EQ(orders.size(), static_cast<std::size_t>(CountRecords(header.orderDependencies)));
  std::size_t i = 0;
  for (const OrderRecord* record = header.orderDependencies; record != nullptr; record = record->next, ++i) {
    const OrderEntry& entry = orders[i];
    EXPECT_EQ(entry.order, record->order);
    EXPECT_EQ(entry.section, record->section);
    WORD feature = 0;
    WORD option = 0;
    if (FindChoice(*packed, record->featureName, record->optionName, feature, option)) {
      EXPECT_EQ(entry.featurePosition, feature) << record->featureName;
      EXPECT_EQ(entry.optionPosition, option) << record->featureName;
    } else {
      // An entry that cannot be resolved stays in its place and is marked by its feature position
      // alone. The option position is not looked at.
      EXPECT_EQ(entry.featurePosition, VOID_POSITION) << record->featureName;
    }
  }
  std::span<const ConstraintEntry> constraints = ConstraintEntries(*packed);
  ASSERT_EQ(constraints.size(), static_cast<std::size_t>(CountRecords(header.constraints)));
  i = 0;
  for (const ConstraintRecord* record = header.constraints; record != nullptr; record = record->next, ++i) {
    const ConstraintEntry& entry = constraints[i];
    WORD first = 0, firstOption = 0, second = 0, secondOption = 0;
    // One side that matches nothing voids the whole constraint, and the mark is in firstFeature
    // even if it was the second side that failed.
    if (FindChoice(*packed, record->firstFeature, record->firstOption, first, firstOption) &&
        FindChoice(*packed, record->secondFeature, record->secondOption, second, secondOption)) {
      EXPECT_EQ(entry.firstFeature, first) << record->firstFeature;
      EXPECT_EQ(entry.firstOption, firstOption) << record->firstFeature;
      EXPECT_EQ(entry.secondFeature, second) << record->secondFeature;
      EXPECT_EQ(entry.secondOption, secondOption) << record->secondFeature;
    } else {
      EXPECT_EQ(entry.firstFeature, VOID_POSITION) << record->firstFeature;
    }
  }
}

// Makes one test for each shipped model, named after the file's stem. GoogleTest needs these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ShippedModels, ShippedRoundTripTest, testing::ValuesIn(ShippedModelFiles()),
                         [](const testing::TestParamInfo<fs::path>& info) { return info.param.stem().string(); });

}  // namespace
