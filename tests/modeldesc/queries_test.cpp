// The queries on small models made for each rule, and their agreement with
// every shipped model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modeldesc/queries.h"
#include "packed_fixture.h"
#include "support/state.h"

namespace {

ModelPtr Model(const std::string& text) {
  ModelPtr model = PackAndRelocate(text);
  EXPECT_NE(model, nullptr) << text;
  return model;
}

TEST(ModelQueries, ResolutionsFallBackTo300) {
  ModelPtr none = Model("*PageSize A4: \"x\"\n");
  EXPECT_EQ(DefaultResolution(*none), 300u);
  EXPECT_EQ(ResolutionOption(*none, 600), nullptr);
  ModelPtr two = Model("*Resolution 300dpi: \"3\"\n*Resolution 600dpi/Fine: \"6\"\n*DefaultResolution: 600dpi\n");
  EXPECT_EQ(DefaultResolution(*two), 600u);
  ASSERT_NE(ResolutionOption(*two, 600), nullptr);
  EXPECT_STREQ(ResolutionOption(*two, 600)->common.translation, "Fine");
  EXPECT_EQ(ResolutionOption(*two, 1200), nullptr);
}

TEST(ModelQueries, ListElementsAndTheSleepList) {
  struct Case {
    const char* text;
    DWORD n;
    LONG element;
  };
  const Case cases[] = {
      {"0,5,10,15", 2, 10}, {"0,5,10,15", 7, 15},  // past the end: the last number
      {"30", 0, 1},                                // a single number gives 1
      {"10,20,30,40,50,60,70,80,90,100", 1, 1},    // 30 characters
      {"", 0, 1},           {nullptr, 0, 1},       {"5 , 6", 1, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(ListElement(c.text, c.n), c.element) << (c.text ? c.text : "(none)");
  ModelPtr model = Model("*SleepMode Time: \"0,5,10,15\"\n");
  EXPECT_EQ(SleepListElement(*model, 3), 15);
  EXPECT_EQ(SleepListElement(*Model("*PageSize A4: \"x\"\n"), 0), 1);
}

const std::string CHOICES =
    "*PageSize A4: \"a\"\n*PageSize Letter: \"l\"\n"
    "*Duplex None: \"\"\n*Duplex DuplexNoTumble: \"\"\n*Duplex Nonesuch: \"\"\n"
    "*MediaType Plain: \"0\"\n*MediaType Thick: \"2\"\n*MediaType False: \"9\"\n"
    "*Resolution 600dpi: \"6\"\n*DefaultMediaType: Thick\n*DefaultPageSize: Letter\n"
    "*UIConstraints: *Duplex *PageSize A4\n"
    "*UIConstraints: *MediaType Thick *Duplex\n"
    "*UIConstraints: *Gone *PageSize A4\n";

TEST(ModelQueries, OffOptionsAreNoneAndFalseExactly) {
  ModelPtr model = Model(CHOICES);  // features: PageSize 0, Duplex 1, MediaType 2, Resolution 3
  EXPECT_FALSE(IsOffOption(*model, 1, 2));  // Nonesuch
  EXPECT_TRUE(IsOffOption(*model, 1, 0));   // None
  EXPECT_TRUE(IsOffOption(*model, 2, 2));   // False
  EXPECT_FALSE(IsOffOption(*model, 1, 1));
  EXPECT_FALSE(IsOffOption(*model, VOID_POSITION, 0));
  EXPECT_FALSE(IsOffOption(*model, 1, ANY_OPTION));
  EXPECT_FALSE(IsOffOption(*model, 1, 3));
  EXPECT_FALSE(IsOffOption(*model, 9, 0));
}

TEST(ModelQueries, ConstraintsForAnyOptionSpareOffOptions) {
  ModelPtr model = Model(CHOICES);
  EXPECT_TRUE(IsConstrained(*model, 1, 1, 0, 0));   // DuplexNoTumble excludes A4
  EXPECT_TRUE(IsConstrained(*model, 1, 2, 0, 0));   // Nonesuch is not off
  EXPECT_FALSE(IsConstrained(*model, 1, 0, 0, 0));  // None is off: "any" does not fire
  EXPECT_FALSE(IsConstrained(*model, 1, 1, 0, 1));  // Letter is fine
  EXPECT_FALSE(IsConstrained(*model, 0, 0, 1, 1));  // one-way as written
  EXPECT_TRUE(IsConstrained(*model, 2, 1, 1, 1));   // Thick excludes every duplex choice ...
  EXPECT_FALSE(IsConstrained(*model, 2, 1, 1, 0));  // ... but None
  EXPECT_FALSE(IsConstrained(*model, VOID_POSITION, 0, 0, 0));  // the void entry is skipped
}

TEST(ModelQueries, DocumentDefaultsLeaveTheResolutionOut) {
  ModelPtr model = Model(CHOICES);
  std::vector<BYTE> defaults(4, 0xAA);
  EXPECT_EQ(DocumentDefaults(*model, defaults), 4);
  EXPECT_EQ(defaults, (std::vector<BYTE>{1, 0, 1, 255}));
  std::vector<BYTE> shortBuffer(3, 0xAA);
  EXPECT_EQ(DocumentDefaults(*model, shortBuffer), 4);
  EXPECT_EQ(shortBuffer, std::vector<BYTE>(3, 0xAA));  // too short: untouched
}

TEST(ModelQueries, DefaultOptionNumbersReadTheDefaultsInvocation) {
  ModelPtr model = Model(CHOICES + "*DefaultHRC: On\n");
  EXPECT_EQ(DefaultOptionNumber(*model, FEATURE_MEDIA_TYPE), 2);
  EXPECT_EQ(DefaultOptionNumber(*model, FEATURE_HRC), 0);  // a default without options
  EXPECT_EQ(DefaultOptionNumber(*model, FEATURE_TTMODE), -1);
  EXPECT_EQ(DefaultOptionNumber(*model, FEATURE_TONER_SAVE_MODE), 0);
  EXPECT_EQ(DefaultOptionNumber(*Model("*TTMODE Bitmap: \"3\"\n"), FEATURE_TTMODE), 3);
}

// The bin follows from the name of the default slot, not from its position: Tray3 is the second
// slot and gives 256. With no default, or one that names no slot, the first slot decides. A model
// without slots gives 7, even if it names a default.
TEST(ModelQueries, DefaultInputBinsByTheSlotNameTable) {
  struct Case {
    std::string text;
    DWORD bin;
  };
  const Case cases[] = {
      {"*InputSlot Upper: \"u\"\n*InputSlot Tray3: \"3\"\n*DefaultInputSlot: Tray3\n", 256},
      {"*InputSlot Bypass: \"b\"\n", 1},
      {"*InputSlot TrayID4: \"t\"\n*InputSlot MPTray: \"m\"\n*DefaultInputSlot: MPTray\n", 258},
      {"*InputSlot Tower7: \"t\"\n*DefaultInputSlot: Nowhere\n", 269},  // no such option: the first
      {"*DefaultInputSlot: Tray1\n", 7},                                // no slots
      {"*PageSize A4: \"x\"\n", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultInputBin(*Model(c.text)), c.bin) << c.text;
}

TEST(ModelQueries, FontsAndSlotsAreFoundRecordByRecord) {
  ModelPtr model = Model("*Font Utah: Arial\n*Font Arial: Other\n*Font Symbol: Utah\n");
  LONG position = 0;
  ASSERT_NE(FindFont(*model, "Arial", position), nullptr);
  EXPECT_EQ(position, 0);  // its value text, before the later font named Arial
  EXPECT_STREQ(FindFont(*model, "Utah", position)->name, "Utah");
  EXPECT_EQ(position, 0);  // its name, before the later font whose value is Utah
  EXPECT_STREQ(FindFont(*model, "Other", position)->name, "Arial");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(FindFont(*model, "Times", position), nullptr);
  EXPECT_EQ(position, -1);

  ModelPtr slots = Model("*InputSlot Tray1/Lower: \"1\"\n*InputSlot Lower/Upper: \"2\"\n");
  EXPECT_STREQ(FindInputSlot(*slots, "Lower")->common.name, "Tray1");
  EXPECT_STREQ(FindInputSlot(*slots, "Upper")->common.name, "Lower");
  EXPECT_EQ(FindInputSlot(*slots, "Tray9"), nullptr);
  EXPECT_EQ(FindInputSlot(*model, "Tray1"), nullptr);
}

TEST(ModelQueries, BooleanCodesAndDuplex) {
  ModelPtr model = Model("*ManualFeed True: \"on\"\n*ManualFeed False: \"off\"\n*Collate True: \"c\"\n"
                           "*Duplex None: \"\"\n");
  EXPECT_STREQ(ManualFeedCode(*model, true), "on");
  EXPECT_STREQ(ManualFeedCode(*model, false), "off");
  EXPECT_STREQ(CollateCode(*model, true), "c");
  EXPECT_EQ(CollateCode(*model, false), nullptr);
  EXPECT_TRUE(HasDuplex(*model));
  ModelPtr bare = Model("*DefaultDuplex: None\n");
  EXPECT_FALSE(HasDuplex(*bare));
  EXPECT_EQ(ManualFeedCode(*bare, true), nullptr);
  EXPECT_STREQ(DuplexOptionName(3), "DuplexTumble");
  EXPECT_STREQ(DuplexOptionName(2), "DuplexNoTumble");
  EXPECT_STREQ(DuplexOptionName(1), "None");
}

// Installable Feeder (Installed, None) and Tray2; document feature Duplex.
std::string Installables(const std::string& tray2Options, const std::string& constraints) {
  // Duplex stands outside the group and takes feature position 0; Feeder and Tray2 follow at 1 and
  // 2, which are 0 and 1 when only installable features are counted. The tests below use both ways
  // of counting.
  return "*Duplex None: \"\"\n*Duplex DuplexTumble: \"\"\n*OpenGroup: InstallableOptions\n"
         "*OpenUI *Feeder: PickOne\n*Feeder Installed: \"\"\n*Feeder None: \"\"\n*CloseUI: *Feeder\n"
         "*OpenUI *Tray2: Boolean\n" + tray2Options + "*CloseUI: *Tray2\n*CloseGroup: InstallableOptions\n" +
         constraints;
}

TEST(ModelQueries, ResolveInstalledOptionsMovesTheExcludedChoice) {
  // Tray2's default True is excluded by the Feeder: Tray2 moves to the free False.
  ModelPtr model = Model(Installables("*DefaultTray2: True\n*Tray2 True: \"\"\n*Tray2 False: \"\"\n",
                                        "*UIConstraints: *Feeder Installed *Tray2 True\n"));
  std::vector<BYTE> choices(2, 0xAA);
  EXPECT_EQ(ResolveInstalledOptions(*model, choices), 2);
  EXPECT_EQ(choices, (std::vector<BYTE>{0, 1}));
  std::vector<BYTE> none;
  EXPECT_EQ(ResolveInstalledOptions(*model, none), 2);
}

TEST(ModelQueries, ResolveInstalledOptionsMovesTheExcludingChoiceWhenNothingElseIsFree) {
  ModelPtr model = Model(Installables("*Tray2 True: \"\"\n", "*UIConstraints: *Feeder Installed *Tray2 True\n"));
  std::vector<BYTE> choices(2);
  ResolveInstalledOptions(*model, choices);
  EXPECT_EQ(choices, (std::vector<BYTE>{1, 0}));  // the Feeder gives way
  ModelPtr stuck = Model(Installables("*Tray2 True: \"\"\n", "*UIConstraints: *Feeder *Tray2 True\n"
                                                                   "*UIConstraints: *Feeder None *Tray2 True\n"));
  ResolveInstalledOptions(*stuck, choices);
  EXPECT_EQ(choices, (std::vector<BYTE>{0, 0}));  // nothing is free: nothing changes
}

TEST(ModelQueries, FindConflictNamesTheExcludingChoice) {
  ModelPtr model = Model(Installables("*Tray2 True: \"\"\n*Tray2 False: \"\"\n",
                                        "*UIConstraints: *Feeder Installed *Tray2 True\n"
                                        "*UIConstraints: *Feeder Installed *Duplex DuplexTumble\n"
                                        "*UIConstraints: *Tray2 True *Duplex DuplexTumble\n"
                                        "*UIConstraints: *Duplex DuplexTumble *Tray2 False\n"));
  // Positions: Duplex 0; Feeder 1, Tray2 2 (installable 0 and 1).
  const std::vector<BYTE> installed = {0, 1};  // Feeder Installed, Tray2 False
  EXPECT_EQ(FindConflict(*model, installed, std::nullopt, 1, 0), CONFLICT_INSTALLED | 1u << 8 | 0);
  EXPECT_EQ(FindConflict(*model, installed, std::nullopt, 1, 1), 0u);
  EXPECT_EQ(FindConflict(*model, installed, std::nullopt, 0, 0), 0u);  // the feature does not exclude itself
  // With document choices the feature is a feature position; documents are asked first.
  const std::vector<BYTE> document = {1};  // DuplexTumble
  const std::vector<BYTE> noTray = {0, 255};  // Feeder Installed, Tray2 unknown
  EXPECT_EQ(FindConflict(*model, noTray, document, 0, 1), CONFLICT_INSTALLED | 1u << 8 | 0);
  EXPECT_EQ(FindConflict(*model, installed, document, 2, 1), CONFLICT_DOCUMENT | 0u << 8 | 1);
  EXPECT_EQ(FindConflict(*model, installed, document, 2, 255), 0u);
  EXPECT_EQ(FindConflict(*model, {}, std::vector<BYTE>{}, 2, 1), 0u);  // choices beyond a span are none
}

// ---- every shipped model ------------------------------------------------------

struct ShippedFacts {
  // Name below models/; the part before the dot becomes the test's name.
  const char* file;
  const char* nickName;
  // Must also exist as a resolution option of the model, not only as its default.
  DWORD defaultResolution;
};

const ShippedFacts SHIPPED[] = {
    {"BITTERN.PPD", "Corvane Bittern", 600}, {"DUNLIN.PPD", "Corvane Dunlin", 300},
    {"GANNET.PPD", "Corvane Gannet", 600},   {"HARRIER.PPD", "Corvane Harrier", 600},
    {"PXGB1.PPD", "PXGX12B1 Mono Laser", 600},
};

TEST(ShippedModels, EachIsInTheFactTable) {
  std::vector<std::string> listed;
  for (const ShippedFacts& facts : SHIPPED) listed.push_back(facts.file);
  for (const auto& file : ShippedModelFiles()) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), file.filename().string()), listed.end()) << file;
  }
}

class ShippedModelQueriesTest : public testing::TestWithParam<ShippedFacts> {};

TEST_P(ShippedModelQueriesTest, AgreeWithTheModel) {
  const ShippedFacts& facts = GetParam();
  ModelPtr model = LoadModelFile(SourcePath(std::string("models/") + facts.file), MODEL_LOAD_GRAPHICS);
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->header.nickName, facts.nickName);
  EXPECT_EQ(DefaultResolution(*model), facts.defaultResolution);
  EXPECT_NE(ResolutionOption(*model, facts.defaultResolution), nullptr);
  EXPECT_TRUE(HasDuplex(*model));
  EXPECT_EQ(DefaultInputBin(*model), 7u);  // AutoSelect
  EXPECT_GT(SleepListElement(*model, 2), 1);

  const WORD documents = model->header.documentFeatureCount;
  std::vector<BYTE> defaults(documents);
  ASSERT_EQ(DocumentDefaults(*model, defaults), documents);
  for (WORD i = 0; i < documents; ++i) {
    const FeatureRecord* feature = FeatureAt(*model, i);
    EXPECT_EQ(defaults[i], feature->featureIndex == FEATURE_RESOLUTION ? 255u : feature->packedDefault) << i;
  }
  // The resolved installed options, as the device settings start, conflict nowhere.
  std::vector<BYTE> installed(model->header.installableFeatureCount);
  ResolveInstalledOptions(*model, installed);
  for (WORD j = 0; j < installed.size(); ++j) {
    EXPECT_EQ(FindConflict(*model, installed, std::nullopt, j, installed[j]), 0u) << j;
  }
  // Every constraint between two named choices holds as written.
  for (const ConstraintEntry& entry : ConstraintEntries(*model)) {
    if (entry.firstFeature == VOID_POSITION || entry.firstOption == ANY_OPTION || entry.secondOption == ANY_OPTION) {
      continue;
    }
    EXPECT_TRUE(IsConstrained(*model, entry.firstFeature, entry.firstOption, entry.secondFeature, entry.secondOption));
  }
  LONG position = -1;
  for (const FontRecord* font = model->header.fonts; font != nullptr; font = font->next) {
    EXPECT_EQ(FindFont(*model, font->name, position), font);
  }
  const FeatureRecord* slots = PredefinedFeature(*model, FEATURE_INPUT_SLOT);
  for (DWORD i = 0; i < OptionCount(slots); ++i) {
    const OptionRecord* slot = OptionAt(slots, i);
    EXPECT_EQ(&FindInputSlot(*model, slot->name)->common, slot) << slot->name;
  }
}

INSTANTIATE_TEST_SUITE_P(ModelQueries, ShippedModelQueriesTest, testing::ValuesIn(SHIPPED),
                         [](const testing::TestParamInfo<ShippedFacts>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
