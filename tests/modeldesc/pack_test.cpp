// Packing: the exact layout of the block, the feature order, defaults as
// numbers, paper normalisation, and the order and constraint arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/queries.h"
#include "packed_fixture.h"
#include "pxwin/kernel.h"
#include "support/state.h"

namespace {

// Fixed holds 256ths of a point, so 612 points are 156672 and half a point is 128.
constexpr Fixed Points(int points) { return static_cast<Fixed>(points) * 256; }

// The offset a pointer field of an unrelocated block holds.
template <typename Pointer>
std::uintptr_t Offset(Pointer field) {
  // Means something only before relocation: until then a pointer field holds a byte distance from
  // the start of the block, and 0 stands for "absent". Dereferencing such a field would be wrong;
  // At() turns the distance into an address.
  return reinterpret_cast<std::uintptr_t>(field);
}

// Counts in bytes from the start of the block, whatever Item is. Neither the type nor the range is
// checked, so the caller must name the type that was packed at that offset.
template <typename Item>
const Item& At(const ModelData& model, std::uintptr_t offset) {
  return *reinterpret_cast<const Item*>(reinterpret_cast<const BYTE*>(&model) + offset);
}

TEST(PackModelData, LaysTheHeaderItsStringsAndArraysOutInOrder) {
  ModelPtr model = PackModelText("*JCLEnd: \"E\"\n*NickName: \"Nick\"\n", "t.ppd");
  ASSERT_NE(model, nullptr);
  const ModelHeader& header = model->header;
  std::size_t nameChars = (TemporaryStateEnvironment::Directory() / "t.ppd").u16string().size();
  const std::uintptr_t nick = 472 + PackedRoom(2 * nameChars + 2);
  EXPECT_EQ(Offset(header.modelFileName), 472u);
  EXPECT_EQ(Offset(header.nickName), nick);        // the nick name comes first ...
  EXPECT_EQ(Offset(header.jclEnd), nick + 8);      // ... "Nick" and its NUL take 8 bytes
  EXPECT_EQ(Offset(header.password), 0u);          // absent strings take no room
  EXPECT_EQ(Offset(header.orderDependencies), nick + 12);
  EXPECT_EQ(Offset(header.constraints), nick + 16);
  EXPECT_EQ(Offset(header.features), 0u);
  EXPECT_EQ(Offset(header.fonts), 0u);
  EXPECT_EQ(header.totalSize, nick + 20);
  EXPECT_EQ(header.formatVersion, 3);
  EXPECT_EQ(std::strcmp(&At<char>(*model, nick), "Nick"), 0);
  EXPECT_EQ(std::u16string(&At<WCHAR>(*model, 472)), (TemporaryStateEnvironment::Directory() / "t.ppd").u16string());
  const auto& orders = At<PackedArray>(*model, nick + 12);
  const auto& constraints = At<PackedArray>(*model, nick + 16);
  EXPECT_EQ(orders.count, 0);
  EXPECT_EQ(orders.entrySize, 12);
  EXPECT_EQ(constraints.count, 0);
  EXPECT_EQ(constraints.entrySize, 8);
}

TEST(PackModelData, LaysEachFeatureOutWithItsOptionsAndTheirStrings) {
  ModelPtr model = PackModelText("*PageSize A4/A 4: \"pa\"\n*PageRegion A4: \"pr\"\n*Font Utah: Standard\n");
  ASSERT_NE(model, nullptr);
  const ModelHeader& header = model->header;
  const std::uintptr_t feature = Offset(header.constraints) + 4;
  ASSERT_EQ(Offset(header.features), feature);
  const auto& record = At<FeatureRecord>(*model, feature);
  EXPECT_EQ(Offset(record.next), 0u);
  EXPECT_EQ(Offset(record.name), feature + 64);  // "PageSize" and its NUL take 12 bytes
  EXPECT_EQ(Offset(record.translation), 0u);
  const std::uintptr_t option = feature + 76;
  ASSERT_EQ(Offset(record.options), option);
  const auto& page = At<PageSizeOptionRecord>(*model, option);
  EXPECT_EQ(Offset(page.common.name), option + 112);
  EXPECT_EQ(Offset(page.common.translation), option + 116);
  EXPECT_EQ(Offset(page.common.invocation), option + 120);
  EXPECT_EQ(Offset(page.landscapeInvocation), 0u);
  EXPECT_EQ(Offset(page.pageRegionInvocation), option + 124);
  const std::uintptr_t font = option + 128;
  ASSERT_EQ(Offset(header.fonts), font);
  const auto& fontRecord = At<FontRecord>(*model, font);
  EXPECT_EQ(Offset(fontRecord.name), font + 40);
  EXPECT_EQ(Offset(fontRecord.valueText), font + 48);  // "Utah" and its NUL take 8 bytes
  EXPECT_EQ(fontRecord.fontNumber, 9);
  EXPECT_EQ(header.totalSize, font + 60);
  for (FeatureRecord* slot : header.predefinedFeatures) EXPECT_EQ(slot, nullptr);  // rebuilt on load
}

TEST(PackModelData, PutsDocumentFeaturesBeforeInstallableOnesWithOrdinals) {
  ModelPtr model = PackAndRelocate(
      "*OpenGroup: InstallableOptions\n*OpenUI *Tray2: Boolean\n*Tray2 True: \"\"\n*CloseUI: *Tray2\n"
      "*CloseGroup: InstallableOptions\n*PageSize A4: \"x\"\n*VMOption 16MB: \"16\"\n"
      "*OpenUI *Quality: PickOne\n*Quality Fine: \"1\"\n*CloseUI: *Quality\n");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->header.documentFeatureCount, 2);
  EXPECT_EQ(model->header.installableFeatureCount, 2);
  const char* names[] = {"PageSize", "Quality", "Tray2", "VMOption"};
  const WORD ordinals[] = {0, 1, 0, 1};
  for (DWORD position = 0; position < 4; ++position) {
    const FeatureRecord* feature = FeatureAt(*model, position);
    ASSERT_NE(feature, nullptr);
    EXPECT_STREQ(feature->name, names[position]);
    EXPECT_EQ(feature->ordinal, ordinals[position]) << names[position];
  }
  EXPECT_EQ(model->header.predefinedFeatures[FEATURE_VM_OPTION], FeatureAt(*model, 3));
}

// One model text and the number its default must become. The name ends up in the test's name, so
// it must be unique and made of letters, digits or underscores.
struct DefaultCase {
  const char* name;
  std::string text;
  // The slot PredefinedFeature looks in, not the feature's position in the model.
  WORD featureIndex;
  DWORD packed;
};

class PackedDefaultTest : public testing::TestWithParam<DefaultCase> {};

TEST_P(PackedDefaultTest, BecomesANumber) {
  ModelPtr model = PackAndRelocate(GetParam().text);
  ASSERT_NE(model, nullptr);
  const FeatureRecord* feature = PredefinedFeature(*model, GetParam().featureIndex);
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->packedDefault, GetParam().packed);
}

const std::string RESOLUTIONS = "*Resolution 300dpi: \"3\"\n*Resolution 600dpi: \"6\"\n";
const std::string PAGES = "*PageSize A4: \"a\"\n*PageSize Letter: \"l\"\n";

INSTANTIATE_TEST_SUITE_P(
    PackModelData, PackedDefaultTest,
    testing::Values(DefaultCase{"DpiFromTheDefaultName", RESOLUTIONS + "*DefaultResolution: 600dpi\n", 5, 600},
                    DefaultCase{"WordsGive300", RESOLUTIONS + "*DefaultResolution: High\n", 5, 300},
                    DefaultCase{"NegativeGives300", RESOLUTIONS + "*DefaultResolution: -600dpi\n", 5, 300},
                    DefaultCase{"FirstOptionWithoutDefault", "*Resolution 1200dpi: \"x\"\n" + RESOLUTIONS, 5, 1200},
                    DefaultCase{"DefaultWithoutOptions", "*DefaultJCLResolution: 600dpi\n", 5, 600},
                    DefaultCase{"PositionOfTheDefault", PAGES + "*DefaultPageSize: Letter\n", 0, 1},
                    DefaultCase{"NamingNoOptionGives0", PAGES + "*DefaultPageSize: Legal\n", 0, 0},
                    DefaultCase{"TrailingBlankMatchesNothing", PAGES + "*DefaultPageSize: Letter \n", 0, 0},
                    DefaultCase{"NoDefaultGives0", PAGES, 0, 0}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

struct PaperCase {
  const char* name;
  std::string statements;  // for option A4
  Fixed width, height;
  // Compared byte for byte, so all six values must be given, with the raster offsets last.
  ImageableArea area;      // expected, portrait and landscape alike
};

class PaperTest : public testing::TestWithParam<PaperCase> {};

TEST_P(PaperTest, IsNormalised) {
  const PaperCase& c = GetParam();
  ModelPtr model = PackAndRelocate("*PageSize A4: \"x\"\n" + c.statements);
  ASSERT_NE(model, nullptr);
  const auto* page = reinterpret_cast<const PageSizeOptionRecord*>(
      OptionAt(PredefinedFeature(*model, FEATURE_PAGE_SIZE), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->paperWidth, c.width);
  EXPECT_EQ(page->paperHeight, c.height);
  for (const ImageableArea& area : {page->imageableArea, page->imageableAreaL}) {
    EXPECT_EQ(std::memcmp(&area, &c.area, sizeof area), 0)
        << area.lowerLeftX / 256 << " " << area.lowerLeftY / 256 << " " << area.upperRightX / 256 << " "
        << area.upperRightY / 256 << " " << area.rasterOffsetX / 256 << " " << area.rasterOffsetY / 256;
  }
}

// Gives portrait and landscape the same area, since the test expects one result for both.
std::string Both(const std::string& area) {
  return "*ImageableArea A4: \"" + area + "\"\n*ImageableAreaL A4: \"" + area + "\"\n";
}

// An area is cut to the paper: 700 by 800 becomes 612 by 792, while the offsets 3 and 4 stay. If
// the left edge is not below the right one, as with 500 and 400, only the right edge survives and
// the area runs from 0 to the full height. A missing area follows the same pattern with a right
// edge of 0. If either paper dimension is unreadable, both become 0 and the area is cleared.
INSTANTIATE_TEST_SUITE_P(
    PackModelData, PaperTest,
    testing::Values(
        PaperCase{"WidthWithoutAreaGetsTheLeftStrip", "*PaperDimension A4: \"612 792\"\n", Points(612), Points(792),
                  {0, 0, 0, Points(792), 0, 0}},
        PaperCase{"AreaIsClippedToThePaper", "*PaperDimension A4: \"612 792\"\n" + Both("10 12 700 800 3 4"),
                  Points(612), Points(792), {Points(10), Points(12), Points(612), Points(792), Points(3), Points(4)}},
        PaperCase{"InvertedAreaKeepsItsRightEdge", "*PaperDimension A4: \"612 792\"\n" + Both("500 10 400 700"),
                  Points(612), Points(792), {0, 0, Points(400), Points(792), 0, 0}},
        PaperCase{"WidthAloneIsNoPaper", "*PaperDimension A4: \"612 tall\"\n" + Both("10 10 100 100"), 0, 0,
                  {0, 0, 0, 0, 0, 0}},
        PaperCase{"AreaInsideIsKept", "*PaperDimension A4: \"612 792\"\n" + Both("18 18 594 774"), Points(612),
                  Points(792), {Points(18), Points(18), Points(594), Points(774), 0, 0}}),
    [](const testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST(PackModelData, TurnsOrderDependenciesAndConstraintsIntoPositions) {
  ModelPtr model = PackAndRelocate(
      "*PageSize A4: \"x\"\n*PageSize Letter: \"y\"\n*Duplex None: \"\"\n*Duplex DuplexNoTumble: \"\"\n"
      "*UIConstraints: *PageSize Letter *Duplex DuplexNoTumble\n"
      "*UIConstraints: *PageSize *Duplex\n"
      "*UIConstraints: *Missing *Duplex\n"
      "*UIConstraints: *PageSize Legal *Duplex\n"
      "*UIConstraints: *Duplex None *Gone\n"
      "*OrderDependency: 10 AnySetup *PageSize\n"
      "*OrderDependency: 20.5 PageSetup *Duplex None\n"
      "*OrderDependency: 30 AnySetup *Nothing\n");
  ASSERT_NE(model, nullptr);
  std::span<const ConstraintEntry> constraints = ConstraintEntries(*model);
  ASSERT_EQ(constraints.size(), 5u);
  auto expectConstraint = [&](std::size_t i, WORD a, WORD oa, WORD b, WORD ob) {
    EXPECT_EQ(constraints[i].firstFeature, a) << i;
    EXPECT_EQ(constraints[i].firstOption, oa) << i;
    EXPECT_EQ(constraints[i].secondFeature, b) << i;
    EXPECT_EQ(constraints[i].secondOption, ob) << i;
  };
  expectConstraint(0, 0, 1, 1, 1);
  expectConstraint(1, 0, ANY_OPTION, 1, ANY_OPTION);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(constraints[i].firstFeature, VOID_POSITION) << i;
  // Each constraint takes 12 bytes; the 4 behind the entries stay zero.
  const BYTE* behind = reinterpret_cast<const BYTE*>(constraints.data() + constraints.size());
  EXPECT_EQ(reinterpret_cast<const BYTE*>(model->header.features) - behind, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(behind[i], 0) << i;

  std::span<const OrderEntry> orders = OrderEntries(*model);
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[0].featurePosition, 0);
  EXPECT_EQ(orders[0].optionPosition, ANY_OPTION);
  EXPECT_EQ(orders[0].order, Points(10));
  EXPECT_EQ(orders[0].section, 32);
  EXPECT_EQ(orders[1].featurePosition, 1);
  EXPECT_EQ(orders[1].optionPosition, 0);
  EXPECT_EQ(orders[1].order, Points(20) + 128);
  EXPECT_EQ(orders[1].section, 8);
  EXPECT_EQ(orders[2].featurePosition, VOID_POSITION);
}

TEST(PackModelData, AppliesTheHeaderRules) {
  struct Case {
    std::string text;
    DWORD freeVM;
    DWORD customPage;
  };
  const Case cases[] = {
      {"*FreeVM: \"1000\"\n*CustomPageSize True: \"c\"\n", 102400, 0},  // no media limits: no custom size
      {"*FreeVM: \"500000\"\n*CustomPageSize True: \"c\"\n*MaxMediaHeight: \"1008\"\n", 500000, 1},
  };
  for (const Case& c : cases) {
    ModelPtr model = PackAndRelocate(c.text);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->header.freeVM, c.freeVM) << c.text;
    EXPECT_EQ(model->header.customPageSupported, c.customPage) << c.text;
  }
}

TEST(PackModelData, RequiresPageRegionAllDecidesForEverySlot) {
  for (const char* all : {"True", "False"}) {
    ModelPtr model = PackAndRelocate("*InputSlot Upper: \"u\"\n*RequiresPageRegion Lower: False\n"
                                       "*RequiresPageRegion All: " + std::string(all) + "\n");
    ASSERT_NE(model, nullptr);
    const FeatureRecord* slots = PredefinedFeature(*model, FEATURE_INPUT_SLOT);
    DWORD expected = std::string(all) == "True" ? 1 : 0;
    for (DWORD i = 0; i < 2; ++i) {
      EXPECT_EQ(reinterpret_cast<const InputSlotOptionRecord*>(OptionAt(slots, i))->requiresPageRegion, expected)
          << all << " " << i;
    }
  }
}

TEST(PackModelData, FailsWithoutLeakingWhenTheBlockCannotBeAllocated) {
  std::filesystem::path file = WriteStateFile("model.ppd", "*NickName: \"n\"\n*PageSize A4: \"x\"\n");
  // Parses before the failure is armed, so that the failing allocation is the one in the packing.
  ParseContext* context = ParseModelFile(file.u16string().c_str());
  ASSERT_NE(context, nullptr);
  PxSetAllocFailureCountdown(0);
  EXPECT_EQ(PackModelData(context), nullptr);  // the context is released all the same
  // Switches the forced failure off again before anything else allocates.
  PxSetAllocFailureCountdown(-1);
  // A null context gives a null block; PackModelText relies on this when the parse fails.
  EXPECT_EQ(PackModelData(nullptr), nullptr);
}

// Names of equal length built from two-letter pieces that all hash alike, so
// every name has the same NameHash: the worst case for lists searched by it.
std::vector<std::string> CollidingNames(std::size_t count) {
  constexpr char FIRST_LETTERS[] = "ABCDEFGHIJKM";  // ('A' << 1 ^ 'a') for each piece
  constexpr std::size_t PIECES = 4;
  std::vector<std::string> names;
  for (std::size_t n = 0; n < count; ++n) {
    std::string name;
    for (std::size_t i = 0, rest = n; i < PIECES; ++i, rest /= 12) {
      char first = FIRST_LETTERS[rest % 12];
      name += first;
      name += static_cast<char>(('A' << 1 ^ 'a') ^ (first << 1));
    }
    names.push_back(name);
  }
  return names;
}

TEST(PackModelData, KeepsEveryOptionOfAFeatureWithThousandsOfCollidingNames) {
  constexpr std::size_t COUNT = 3000;
  const std::vector<std::string> names = CollidingNames(COUNT);
  ASSERT_EQ(NameHash(names.front().c_str()), NameHash(names.back().c_str()));
  // An installable feature first, so that its packed position (after the
  // document feature PageSize) differs from its place in the file.
  std::string text = "*OpenGroup: InstallableOptions\n*OpenUI *Finish: PickOne\n*DefaultFinish: " +
                     names[COUNT - 2] + "\n";
  for (std::size_t i = 0; i < COUNT; ++i) text += "*Finish " + names[i] + ": \"" + std::to_string(i) + "\"\n";
  text += "*Finish " + names[7] + ": \"again\"\n";  // the first invocation stays
  text += "*CloseUI: *Finish\n*CloseGroup: InstallableOptions\n*PageSize A4: \"a\"\n*PageSize Letter: \"l\"\n";
  text += "*UIConstraints: *PageSize Letter *Finish " + names[200] + "\n";
  text += "*UIConstraints: *Finish " + names[254] + " *PageSize A4\n";
  text += "*UIConstraints: *Finish " + names[255] + " *PageSize A4\n";  // past what a position can name
  ModelPtr model = PackAndRelocate(text);
  ASSERT_NE(model, nullptr);
  const FeatureRecord* finish = FeatureAt(*model, 1);
  ASSERT_NE(finish, nullptr);
  EXPECT_STREQ(finish->name, "Finish");
  EXPECT_EQ(finish->packedDefault, COUNT - 2);
  std::size_t i = 0;
  for (const OptionRecord* option = finish->options; option != nullptr; option = option->next, ++i) {
    ASSERT_LT(i, COUNT);
    // Copies: a packed record's pointer fields may lie on 4-byte boundaries.
    const std::string name = option->name, invocation = option->invocation;
    EXPECT_EQ(name, names[i]);
    EXPECT_EQ(invocation, std::to_string(i));
  }
  EXPECT_EQ(i, COUNT);
  std::span<const ConstraintEntry> constraints = ConstraintEntries(*model);
  ASSERT_EQ(constraints.size(), 3u);
  EXPECT_EQ(constraints[0].firstOption, 1);
  EXPECT_EQ(constraints[0].secondFeature, 1);
  EXPECT_EQ(constraints[0].secondOption, 200);
  EXPECT_EQ(constraints[1].firstFeature, 1);
  EXPECT_EQ(constraints[1].firstOption, 254);
  EXPECT_EQ(constraints[2].firstFeature, VOID_POSITION);
}

}  // namespace
