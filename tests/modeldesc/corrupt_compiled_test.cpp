// Damaged compiled model files: each is refused before anything reads through
// it, and loading parses the text instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "modeldesc/compiled_file.h"
#include "modeldesc/relocate.h"
#include "packed_fixture.h"

namespace {

namespace fs = std::filesystem;

// The damages below count on this content. The Finisher is the third feature, reached as
// Feature(2), and there is exactly one order dependency, so that a stored count of 2 is one too
// many.
const std::string MODEL_FILE =
    "*FileVersion: \"1.0\"\n*NickName: \"Compiled\"\n"
    "*PageSize A4/A4 paper: \"a4\"\n*PageSize Letter: \"l\"\n"
    "*MediaType Plain: \"0\"\n*MediaType Thick: \"1\"\n"
    "*OpenUI *Finisher: Boolean\n*Finisher True: \"1\"\n*CloseUI: *Finisher\n"
    "*UIConstraints: *MediaType Thick *PageSize A4\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*Font Utah: Standard\n";

// A compiled file in offset form, with readers and writers of its fields.
struct Bytes {
  // The whole file. Its links are 64-bit offsets from the first byte, with 0 for none, and can
  // therefore be followed as plain indexes into this string.
  std::string data;

  template <typename Value>
  Value Get(std::size_t offset) const {
    Value value;
    // Copying bytes works at any offset, even one that is not aligned for Value. Nothing checks
    // the range, so the offset must lie inside the data.
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
  }
  // The width written is that of Value, so callers name the type when passing a literal:
  // Set<WORD>(offset, 2) writes two bytes, where a plain 2 would be an int and spill into the next
  // field.
  template <typename Value>
  void Set(std::size_t offset, Value value) {
    std::memcpy(data.data() + offset, &value, sizeof value);
  }
  // Walks the feature list from the header: Feature(0) is the offset stored there, Feature(2)
  // follows next twice. The walk has no test for the end of the list, so n must be below the
  // number of features.
  std::uint64_t Feature(int n) const {
    std::uint64_t feature = Get<std::uint64_t>(offsetof(ModelHeader, features));
    for (; n > 0; --n) feature = Get<std::uint64_t>(feature + offsetof(FeatureRecord, next));
    return feature;
  }
  std::uint64_t FirstOption(int feature) const { return Get<std::uint64_t>(Feature(feature) + offsetof(FeatureRecord, options)); }
};

// One way to spoil a good file. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
};

// Only SizeWordOneLess makes the size word disagree with the length; the other entries keep it
// true, so their refusal has to come from another check. HugeOffset stores all ones, a value that
// wraps around as soon as something is added to it. FeatureListLoops links the second feature back
// to the first, which a reader without a guard would follow forever.
const Damage DAMAGES[] = {
    {"SizeWordOneLess", [](Bytes& b) { b.Set<DWORD>(0, static_cast<DWORD>(b.data.size() - 1)); }},
    {"OtherFormatVersion", [](Bytes& b) { b.Set<WORD>(offsetof(ModelHeader, formatVersion), 2); }},
    {"OffsetPastTheEnd", [](Bytes& b) { b.Set<std::uint64_t>(offsetof(ModelHeader, nickName), b.data.size() + 8); }},
    {"HugeOffset", [](Bytes& b) { b.Set<std::uint64_t>(offsetof(ModelHeader, fonts), ~0ull); }},
    {"MisalignedOffset",
     [](Bytes& b) { b.Set(offsetof(ModelHeader, nickName), b.Get<std::uint64_t>(offsetof(ModelHeader, nickName)) + 2); }},
    {"OffsetBackIntoAnotherItem",
     [](Bytes& b) { b.Set(offsetof(ModelHeader, fonts), b.Get<std::uint64_t>(offsetof(ModelHeader, nickName))); }},
    {"OffsetIntoTheHeader", [](Bytes& b) { b.Set<std::uint64_t>(offsetof(ModelHeader, nickName), 16); }},
    {"FeatureListLoops", [](Bytes& b) { b.Set(b.Feature(1) + offsetof(FeatureRecord, next), b.Feature(0)); }},
    {"OptionListLoops", [](Bytes& b) { b.Set(b.FirstOption(0) + offsetof(OptionRecord, next), b.FirstOption(0)); }},
    {"ListRunsPastTheBlock",
     [](Bytes& b) { b.Set<std::uint64_t>(b.Feature(2) + offsetof(FeatureRecord, next), b.data.size() - 8); }},
    {"StringWithoutTerminator", [](Bytes& b) { std::memset(b.data.data() + b.data.size() - 4, 'x', 4); }},
    {"FileNameWithoutTerminator",
     [](Bytes& b) {
       // Every byte from the name to the end is non-zero.
       std::memset(b.data.data() + sizeof(ModelHeader), 'x', b.data.size() - sizeof(ModelHeader));
     }},
    {"MissingFileName", [](Bytes& b) { b.Set<std::uint64_t>(offsetof(ModelHeader, modelFileName), 0); }},
    {"ConstraintCountLargerThanTheBlock",
     [](Bytes& b) { b.Set<WORD>(b.Get<std::uint64_t>(offsetof(ModelHeader, constraints)), 0xFFFF); }},
    {"OrderCountOneTooMany",
     [](Bytes& b) { b.Set<WORD>(b.Get<std::uint64_t>(offsetof(ModelHeader, orderDependencies)), 2); }},
    {"OrderEntrySize",
     [](Bytes& b) { b.Set<WORD>(b.Get<std::uint64_t>(offsetof(ModelHeader, orderDependencies)) + 2, 16); }},
    {"MissingConstraintArray", [](Bytes& b) { b.Set<std::uint64_t>(offsetof(ModelHeader, constraints), 0); }},
    {"OptionSizeDisagreesWithTheFeature",
     [](Bytes& b) { b.Set<DWORD>(b.Feature(0) + offsetof(FeatureRecord, optionSize), 40); }},
    {"FeatureIndexOutOfRange",
     [](Bytes& b) { b.Set<WORD>(b.Feature(2) + offsetof(FeatureRecord, featureIndex), 18); }},
    {"PredefinedFeatureTwice",  // the Finisher feature (40-byte options) claims to be MediaType
     [](Bytes& b) { b.Set<WORD>(b.Feature(2) + offsetof(FeatureRecord, featureIndex), 7); }},
    {"MoreFeaturesThanCounted",
     [](Bytes& b) { b.Set<WORD>(offsetof(ModelHeader, documentFeatureCount), 2); }},
    {"FewerFeaturesThanCounted",
     [](Bytes& b) { b.Set<WORD>(offsetof(ModelHeader, installableFeatureCount), 1); }},
    {"InstallableFlagOutOfItsGroup", [](Bytes& b) { b.Set<DWORD>(b.Feature(0) + offsetof(FeatureRecord, installable), 1); }},
    {"WrongOrdinal", [](Bytes& b) { b.Set<WORD>(b.Feature(1) + offsetof(FeatureRecord, ordinal), 0); }},
    {"NameHashDisagrees",
     [](Bytes& b) { b.Set(b.FirstOption(1) + offsetof(OptionRecord, nameHash), b.Get<DWORD>(b.FirstOption(1) + 16) ^ 1); }},
    {"MissingOptionName", [](Bytes& b) { b.Set<std::uint64_t>(b.FirstOption(0) + offsetof(OptionRecord, name), 0); }},
    {"BytesAfterTheLastItem",
     [](Bytes& b) {
       b.data.append(4, '\0');
       // Set after the append, because the size word has to count the added bytes; otherwise the
       // entry would only repeat the size word case.
       b.Set<DWORD>(0, static_cast<DWORD>(b.data.size()));
     }},
    {"SizeNotAMultipleOfFour",
     [](Bytes& b) {
       // One byte instead of four, so the length itself is wrong even though the size word matches
       // it.
       b.data.append(1, '\0');
       b.Set<DWORD>(0, static_cast<DWORD>(b.data.size()));
     }},
};

class CorruptCompiledModelTest : public testing::TestWithParam<Damage> {};

// Damages a freshly written compiled file, checks that the low-level functions refuse it, then
// puts it back beside a changed text and checks that loading falls back to that text.
TEST_P(CorruptCompiledModelTest, IsRefusedAndTheTextParsed) {
  fs::path model = WriteStateFile("C.PPD", MODEL_FILE);
  // Loading as the user interface is what writes the compiled file that the next line reads.
  ASSERT_NE(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE), nullptr);
  Bytes bytes{ReadWholeFile(CompiledPath(model))};
  ASSERT_GT(bytes.data.size(), 504u);
  {
    // The undamaged file is read as it is.
    ModelPtr copy(CopyCompiledModel(reinterpret_cast<const BYTE*>(bytes.data.data()), bytes.data.size()));
    // Without this check a file that was refused for some other reason would let every damage
    // pass.
    ASSERT_NE(copy, nullptr);
    // Relocation is done on a copy because the damage below needs the bytes still in offset form.
    EXPECT_TRUE(RelocateModelData(copy.get()));
  }
  GetParam().apply(bytes);
  ModelPtr copy(CopyCompiledModel(reinterpret_cast<const BYTE*>(bytes.data.data()), bytes.data.size()));
  // A refusal may come early, as no copy at all, or as a format version that does not match. Only
  // a file that passes both has to be stopped by RelocateModelData.
  if (copy != nullptr && copy->header.formatVersion == MODEL_FORMAT_VERSION) {
    EXPECT_FALSE(RelocateModelData(copy.get()));
  }
  WriteStateFile("C.BPD", bytes.data);
  // The nick name tells which file was used, since the compiled file was made from a text that
  // says "Compiled".
  WriteStateFile("C.PPD", "*FileVersion: \"1.0\"\n*NickName: \"Parsed\"\n");
  // The graphics library does not compare versions, so nothing but the damage can turn it away
  // from the compiled file.
  ModelPtr loaded = LoadModelFile(model, MODEL_LOAD_GRAPHICS);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->header.nickName, "Parsed");
}

INSTANTIATE_TEST_SUITE_P(CompiledModel, CorruptCompiledModelTest, testing::ValuesIn(DAMAGES),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
