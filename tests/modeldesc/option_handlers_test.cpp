// Options of the predefined features: page sizes, input slots, resolutions,
// memory, and the private features that carry codes.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// A missing option stays a null pointer through the cast. The cast itself is valid only because
// options of this feature are allocated as page size records; the three helpers below follow the
// same rule for their features.
const PageSizeOptionRecord* PageSize(const ParseContext& c, const char* name) {
  return reinterpret_cast<const PageSizeOptionRecord*>(OptionOf(c, "PageSize", name));
}
const InputSlotOptionRecord* Slot(const ParseContext& c, const char* name) {
  return reinterpret_cast<const InputSlotOptionRecord*>(OptionOf(c, "InputSlot", name));
}
const ResolutionOptionRecord* Resolution(const ParseContext& c, const char* name) {
  return reinterpret_cast<const ResolutionOptionRecord*>(OptionOf(c, "Resolution", name));
}
const MemoryOptionRecord* Memory(const ParseContext& c, const char* name) {
  return reinterpret_cast<const MemoryOptionRecord*>(OptionOf(c, "VMOption", name));
}

// Converts whole points to the stored units of 1/256, so 612 becomes 156672.
constexpr Fixed Points(int points) { return static_cast<Fixed>(points) * 256; }

const ModelCase OPTION_CASES[] = {
    {"PageSizeWithItsStatements",
     "*PageSize Letter/US Letter: \"<1B>&l2A\"\n*PageSize Letter: \"second\"\n"
     "*PageRegion Letter: \"region\"\n*PageSizeL Letter: \"landscape\"\n"
     "*PaperDimension Letter: \"612 792\"\n*ImageableArea Letter: \"12 12 600 780\"\n"
     "*ImageableAreaL Letter: \"1 2 3 4 5 6\"\n",
     [](const ParseContext& c) {
       const PageSizeOptionRecord* letter = PageSize(c, "Letter");
       ASSERT_NE(letter, nullptr);
       // The second PageSize statement for Letter is dropped, so the translation and the
       // invocation both come from the first one.
       EXPECT_EQ(Text(letter->common.translation), "US Letter");
       EXPECT_EQ(Text(letter->common.invocation), "<1B>&l2A");  // feature values stay as written
       EXPECT_EQ(Text(letter->pageRegionInvocation), "region");
       EXPECT_EQ(Text(letter->landscapeInvocation), "landscape");
       EXPECT_EQ(letter->paperWidth, Points(612));
       EXPECT_EQ(letter->paperHeight, Points(792));
       EXPECT_EQ(letter->imageableArea.lowerLeftX, Points(12));
       EXPECT_EQ(letter->imageableArea.upperRightY, Points(780));
       // Four numbers fill only the corners and leave the raster offsets at 0; the six numbers of
       // the other area also set its offsets, to 5 and 6.
       EXPECT_EQ(letter->imageableArea.rasterOffsetX, 0u);
       EXPECT_EQ(letter->imageableAreaL.rasterOffsetX, Points(5));
       EXPECT_EQ(letter->imageableAreaL.rasterOffsetY, Points(6));
       const FeatureRecord* feature = c.header.predefinedFeatures[FEATURE_PAGE_SIZE];
       ASSERT_NE(feature, nullptr);
       EXPECT_EQ(feature->optionSize, 112u);
       EXPECT_EQ(feature->uiType, UI_TYPE_PICK_ONE);
       // The statements for region, landscape, dimension and area all found the same Letter record
       // instead of adding their own.
       EXPECT_EQ(CountRecords(feature->options), 1);
     }},
    {"ImageableAreaNeedsFourNumbers",
     "*ImageableArea A4: \"1 2 3\"\n*ImageableArea A5: \"1 2 3 4 5\"\n"
     "*ImageableArea B5: \"1 2 3 4 5 6\"\n*ImageableArea B5: \"7 8 9 10\"\n",
     [](const ParseContext& c) {
       // Three numbers are too few, so no corner is stored, but the statement has already created
       // the A4 option.
       EXPECT_EQ(PageSize(c, "A4")->imageableArea.upperRightX, 0u);
       const ImageableArea& a5 = PageSize(c, "A5")->imageableArea;
       EXPECT_EQ(a5.upperRightY, Points(4));
       EXPECT_EQ(a5.rasterOffsetX, 0u);  // a fifth number alone is dropped
       const ImageableArea& b5 = PageSize(c, "B5")->imageableArea;
       EXPECT_EQ(b5.lowerLeftX, Points(7));  // a later statement overwrites
       // The first B5 statement had set this offset to 6. A later one with four numbers clears it,
       // so old offsets never mix with new corners.
       EXPECT_EQ(b5.rasterOffsetY, 0u);
     }},
    {"PaperDimensionKeepsWidthWhenHeightFails",
     "*PaperDimension A4: \"595 tall\"\n*PaperDimension A5: \"wide\"\n",
     [](const ParseContext& c) {
       // The width is stored before the height is read, so a bad height does not undo it. A bad
       // width leaves both at 0, and the A5 record exists all the same.
       EXPECT_EQ(PageSize(c, "A4")->paperWidth, Points(595));
       EXPECT_EQ(PageSize(c, "A4")->paperHeight, 0u);
       EXPECT_EQ(PageSize(c, "A5")->paperWidth, 0u);
     }},
    {"FeatureRowsNeedOptionAndQuotedValue",
     "*PageSize: \"no option\"\n*PageSize A4: unquoted\n*MediaType Plain: ^sym\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.features, nullptr); }},
    {"InputSlotsAndRequiresPageRegion",
     "*RequiresPageRegion Tray9: False\n*RequiresPageRegion Tray8: False\n"
     "*InputSlot Tray9/Tray 9: \"slot9\"\n*RequiresPageRegion All: True\n",
     [](const ParseContext& c) {
       EXPECT_EQ(Slot(c, "Tray9")->requiresPageRegion, 1u);  // InputSlot sets it back
       EXPECT_EQ(Text(Slot(c, "Tray9")->common.translation), "Tray 9");
       // Tray8 was made by its RequiresPageRegion statement alone, so it keeps the False and has
       // no invocation. The later statement for All sets a flag on the feature and leaves the
       // value of each slot as it was.
       EXPECT_EQ(Slot(c, "Tray8")->requiresPageRegion, 0u);
       EXPECT_EQ(Slot(c, "Tray8")->common.invocation, nullptr);
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_INPUT_SLOT]->flags,
                 FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION);
     }},
    {"RequiresPageRegionAllNeedsTrueOrFalse",
     "*RequiresPageRegion All: Maybe\n*RequiresPageRegion All: False\n",
     [](const ParseContext& c) {
       // The unknown word Maybe sets nothing and does not block the next statement, so False
       // decides the flag.
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_INPUT_SLOT]->flags,
                 FEATURE_FLAG_NONE_REQUIRE_PAGE_REGION);
     }},
    {"ResolutionStatements",
     "*Resolution 600dpi: \"res600\"\n*JCLResolution 1200dpi: \"<40>PJL SET RESOLUTION=1200\"\n"
     "*SetResolution 300dpi: \"set300\"\n*ResScreenAngle 600dpi: \"45.0\"\n"
     "*ResScreenFreq 600dpi: 106\n*ResScreenFreq 300dpi: \"none\"\n",
     [](const ParseContext& c) {
       // SetResolution is the last of the three that set a style and gives 2, whereas
       // JCLResolution alone gives 1. The screen statements after it do not change the style.
       EXPECT_EQ(c.header.resolutionStyle, 2);  // the last resolution statement's style
       EXPECT_EQ(Text(Resolution(c, "600dpi")->common.invocation), "res600");
       // JCL text is decoded, so <40> becomes '@', unlike the invocation of a page size, which
       // keeps its brackets.
       EXPECT_EQ(Text(Resolution(c, "1200dpi")->jclResolution), "@PJL SET RESOLUTION=1200");
       EXPECT_EQ(Text(Resolution(c, "300dpi")->setResolution), "set300");
       EXPECT_EQ(Resolution(c, "600dpi")->screenAngle, Points(45));
       // The frequency may be written with or without quotes. The quoted "none" for 300dpi is no
       // number and leaves the field at 0.
       EXPECT_EQ(Resolution(c, "600dpi")->screenFreq, Points(106));
       EXPECT_EQ(Resolution(c, "300dpi")->screenFreq, 0u);
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_RESOLUTION]->optionSize, 64u);
     }},
    {"JCLResolutionStyle", "*JCLResolution 600dpi: \"x\"\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.resolutionStyle, 1); }},
    {"InstalledMemoryAndVMOption",
     "*InstalledMemory 16MB: \"1, 2, 16384\"\n*InstalledMemory 32MB: \"32768\"\n"
     "*InstalledMemory Bad: \"lots\"\n*VMOption 16MB: \"16000\"\n*VMOption 64MB: 65536\n",
     [](const ParseContext& c) {
       const FeatureRecord* memory = c.header.predefinedFeatures[FEATURE_VM_OPTION];
       ASSERT_NE(memory, nullptr);
       // InstalledMemory and VMOption feed one feature, and it carries the name VMOption even
       // though an InstalledMemory statement came first.
       EXPECT_STREQ(memory->name, "VMOption");
       EXPECT_EQ(memory->installable, 1u);
       EXPECT_EQ(memory->optionSize, 48u);
       EXPECT_EQ(Memory(c, "16MB")->memoryValue, 16000u);  // VMOption overwrites
       // A single number is stored as it stands; only the form with three numbers, as in the next
       // case, is multiplied by 1024.
       EXPECT_EQ(Memory(c, "32MB")->memoryValue, 32768u);
       // An unreadable size does not drop the option: its text is kept and the number stays 0.
       EXPECT_EQ(Memory(c, "Bad")->memoryValue, 0u);
       EXPECT_EQ(Text(Memory(c, "Bad")->common.invocation), "lots");
       EXPECT_EQ(Memory(c, "64MB")->memoryValue, 65536u);
     }},
    {"InstalledMemoryListGivesKilobytes", "*InstalledMemory 8MB: \"0 1 8192\"\n",
     [](const ParseContext& c) { EXPECT_EQ(Memory(c, "8MB")->memoryValue, 8192u * 1024); }},
    {"RowsOfIndex17ResolveThePredefinedFeatureByName",
     "*Collate True: \"c1\"\n*Duplex DuplexTumble: \"d3\"\n*ManualFeed True: \"m1\"\n",
     [](const ParseContext& c) {
       // These keywords have no feature index of their own in the table, so the predefined slot is
       // chosen by matching the name.
       EXPECT_EQ(Text(c.header.predefinedFeatures[FEATURE_COLLATE]->options->invocation), "c1");
       EXPECT_EQ(Text(c.header.predefinedFeatures[FEATURE_DUPLEX]->options->invocation), "d3");
       EXPECT_EQ(Text(c.header.predefinedFeatures[FEATURE_MANUAL_FEED]->options->invocation), "m1");
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_MANUAL_FEED]->uiType, UI_TYPE_BOOLEAN);
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_COLLATE]->uiType, UI_TYPE_BOOLEAN);
     }},
    {"PrivateFeaturesInFileOrder",
     "*BiasVolt Low: \"1\"\n*MediaType Plain: \"0\"\n*MultiplePage One: \"1\"\n"
     "*TonerSaveMode On: \"1\"\n*PageProtect Auto: \"0\"\n*HRC Off: \"0\"\n"
     "*GraphicsMode Vector: \"1\"\n*Paper Letter: \"2\"\n*TTMODE Download: \"1\"\n"
     "*SaveMacro None: \"0\"\n",
     [](const ParseContext& c) {
       // The list follows the order of the statements and not that of the indexes, so 16 comes
       // first because BiasVolt does. Each index must also lead to the very same record, not to a
       // copy.
       const WORD order[] = {16, 7, 8, 9, 10, 11, 12, 13, 14, 15};
       const FeatureRecord* feature = c.header.features;
       for (WORD index : order) {
         ASSERT_NE(feature, nullptr);
         EXPECT_EQ(feature->featureIndex, index);
         EXPECT_EQ(c.header.predefinedFeatures[index], feature);
         EXPECT_EQ(feature->installable, 0u);
         feature = feature->next;
       }
       // The list ends after the ten expected features, so no statement made an extra one.
       EXPECT_EQ(feature, nullptr);
       // Paper options take the same 112 bytes as page size options.
       EXPECT_EQ(c.header.predefinedFeatures[FEATURE_PAPER]->optionSize, 112u);
     }},
    {"TranslationIsAddedOnceAndBadTranslationDropsTheStatement",
     "*MediaType Plain: \"0\"\n*MediaType Plain/Plain <50>aper: \"9\"\n"
     "*MediaType Plain/Other: \"8\"\n*MediaType Thick/Bad <5: \"1\"\n",
     [](const ParseContext& c) {
       const OptionRecord* plain = OptionOf(c, "MediaType", "Plain");
       // The first statement had no translation, so the second one supplies it, with <50> decoded
       // to 'P', and the third is ignored. The invocation still comes from the first statement.
       EXPECT_EQ(Text(plain->translation), "Plain Paper");
       EXPECT_EQ(Text(plain->invocation), "0");
       // The translation "Bad <5" ends in half a hexadecimal pair, and the statement is refused
       // before its option is created.
       EXPECT_EQ(OptionOf(c, "MediaType", "Thick"), nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Options, ModelCaseTest, testing::ValuesIn(OPTION_CASES), ModelCaseName);

}  // namespace
