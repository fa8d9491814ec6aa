// Defaults, OpenUI / CloseUI blocks and the InstallableOptions group.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// Null as long as no statement has created the feature, so a case whose text might not create it
// has to check before it reads a field.
const FeatureRecord* Predefined(const ParseContext& c, WORD index) {
  return c.header.predefinedFeatures[index];
}

// Each case has a name, the text of a model and a check that runs on the parse context, so state
// such as openFeature can be looked at as well as the finished header.
const ModelCase BLOCK_CASES[] = {
    {"FirstDefaultWinsAndIsKeptAsWritten",
     "*DefaultPageSize: A4 \n*DefaultPageSize: Letter\n*DefaultResolution: 600dpi\n",
     [](const ParseContext& c) {
       // The first default stays and Letter is ignored. The blank after A4 is part of the value
       // and is not trimmed.
       EXPECT_EQ(Text(Predefined(c, FEATURE_PAGE_SIZE)->defaultOption), "A4 ");
       EXPECT_EQ(Text(Predefined(c, FEATURE_RESOLUTION)->defaultOption), "600dpi");
     }},
    {"DefaultJCLResolutionIsTheResolutionDefault",
     "*DefaultJCLResolution: 1200dpi\n*DefaultResolution: 300dpi\n",
     [](const ParseContext& c) {
       // Both keywords set the default of the same feature, so the JCL one wins only because it
       // comes first. It creates no feature of its own.
       EXPECT_EQ(Text(Predefined(c, FEATURE_RESOLUTION)->defaultOption), "1200dpi");
       EXPECT_EQ(FeatureNamed(c, "JCLResolution"), nullptr);
     }},
    {"DefaultsOfNamesThatAreNotPredefinedMakeIndex17Features",
     "*OpenGroup: InstallableOptions\n*DefaultInstalledMemory: 16MB\n*CloseGroup: InstallableOptions\n"
     "*DefaultPageSizeL: Letter\n*InstalledMemory 16MB: \"16384\"\n",
     [](const ParseContext& c) {
       // The default alone creates this record, and since it stands inside the group the record is
       // installable. The InstalledMemory option after the group goes to the predefined VM
       // feature, which is a different record.
       const FeatureRecord* memory = FeatureNamed(c, "InstalledMemory");
       ASSERT_NE(memory, nullptr);
       EXPECT_EQ(memory->featureIndex, FEATURE_OTHER);
       EXPECT_EQ(memory->installable, 1u);
       EXPECT_EQ(Text(memory->defaultOption), "16MB");
       const FeatureRecord* landscape = FeatureNamed(c, "PageSizeL");
       ASSERT_NE(landscape, nullptr);
       EXPECT_EQ(landscape->featureIndex, FEATURE_OTHER);
       EXPECT_EQ(landscape->installable, 0u);
       EXPECT_EQ(Text(landscape->defaultOption), "Letter");
       // PageSizeL is a name of its own, and sharing its beginning with PageSize creates no page
       // size feature.
       EXPECT_EQ(Predefined(c, FEATURE_PAGE_SIZE), nullptr);
       // The default went to the record named InstalledMemory, so the VM feature has its option
       // but no default.
       EXPECT_EQ(Predefined(c, FEATURE_VM_OPTION)->defaultOption, nullptr);
     }},
    {"DefaultNeedsANonEmptyString", "*DefaultDuplex: \"None\"\n*DefaultDuplex:\n*DefaultDuplex: None\n",
     [](const ParseContext& c) { EXPECT_EQ(Text(Predefined(c, FEATURE_DUPLEX)->defaultOption), "None"); }},
    {"OpenUIFeatureOfIndex17",
     "*OpenUI *Foo/Foo <46>eature: PickMany\n*Foo Opt1/Option 1: \"x\"\n*Foo Opt1: \"later\"\n"
     "*DefaultFoo: Opt1\n*DefaultFoo: Opt2\n*CloseUI: *Foo\n*Foo Opt3: \"after close\"\n",
     [](const ParseContext& c) {
       const FeatureRecord* foo = FeatureNamed(c, "Foo");
       ASSERT_NE(foo, nullptr);
       EXPECT_EQ(foo->featureIndex, FEATURE_OTHER);
       EXPECT_EQ(foo->uiType, UI_TYPE_PICK_MANY);
       EXPECT_EQ(foo->optionSize, 40u);
       EXPECT_EQ(foo->flags, 0);
       // Hex in a translation is decoded: <46> is the letter F, so "Foo <46>eature" becomes "Foo
       // Feature".
       EXPECT_EQ(Text(foo->translation), "Foo Feature");
       EXPECT_EQ(Text(foo->defaultOption), "Opt1");
       // Three option statements leave one option. The second Opt1 repeats a name and does not
       // replace "x", and Opt3 comes after CloseUI, when Foo no longer takes options.
       ASSERT_EQ(CountRecords(foo->options), 1);
       EXPECT_EQ(Text(foo->options->invocation), "x");
       EXPECT_EQ(Text(foo->options->translation), "Option 1");
       EXPECT_EQ(c.openFeature, nullptr);
     }},
    {"JCLOpenUIValuesAreDecodedOpenUIValuesAreNot",
     "*JCLOpenUI *JCLMode: Boolean\n*JCLMode On: \"<40>PJL SET MODE=ON<0A>\"\n*JCLCloseUI: *JCLMode\n"
     "*OpenUI *Mode: PickOne\n*Mode On: \"<40>PJL\"\n*CloseUI: *Mode\n",
     [](const ParseContext& c) {
       const FeatureRecord* jcl = FeatureNamed(c, "JCLMode");
       ASSERT_NE(jcl, nullptr);
       EXPECT_EQ(jcl->flags, FEATURE_FLAG_JCL);
       EXPECT_EQ(jcl->uiType, UI_TYPE_BOOLEAN);
       // In a JCL block the hex parts of a quoted value are decoded: <40> becomes @ and <0A> a
       // line feed. The same text in a plain OpenUI block is kept as written, as the next check
       // shows.
       EXPECT_EQ(Text(OptionNamed(jcl, "On")->invocation), "@PJL SET MODE=ON\n");
       EXPECT_EQ(Text(OptionOf(c, "Mode", "On")->invocation), "<40>PJL");
     }},
    {"OpenUIOfAKeywordOfIndex17IsIgnored",
     "*OpenUI *Duplex/Two Sided: Boolean\n*Duplex None: \"off\"\n*DefaultDuplex: None\n"
     "*CloseUI: *Duplex\n",
     [](const ParseContext& c) {
       const FeatureRecord* duplex = Predefined(c, FEATURE_DUPLEX);
       ASSERT_NE(duplex, nullptr);
       // The block asks for Boolean and gives a translation, and neither is taken over. The option
       // and default statements inside it still work, because they do not depend on an open block.
       EXPECT_EQ(duplex->uiType, UI_TYPE_PICK_ONE);
       EXPECT_EQ(duplex->translation, nullptr);
       EXPECT_EQ(Text(duplex->options->invocation), "off");
       EXPECT_EQ(Text(duplex->defaultOption), "None");
     }},
    {"OpenUIOfAPredefinedFeatureSetsTypeButNeverOpens",
     "*OpenUI *InstalledMemory/Memory: PickMany\n*OpenUI *PageSize/Paper Size: Strange\n"
     "*PageSize A4: \"a4\"\n*CloseUI: *PageSize\n",
     [](const ParseContext& c) {
       EXPECT_EQ(Predefined(c, FEATURE_VM_OPTION)->uiType, UI_TYPE_PICK_MANY);
       EXPECT_EQ(Text(Predefined(c, FEATURE_VM_OPTION)->translation), "Memory");
       const FeatureRecord* pageSize = Predefined(c, FEATURE_PAGE_SIZE);
       EXPECT_EQ(pageSize->uiType, UI_TYPE_PICK_ONE);  // unknown words mean PickOne
       EXPECT_EQ(Text(pageSize->translation), "Paper Size");
       EXPECT_EQ(Text(pageSize->options->invocation), "a4");
       // Type and translation are set, but the feature is not recorded as open. Its options are
       // recognised by their keyword, so "a4" arrives all the same.
       EXPECT_EQ(c.openFeature, nullptr);
     }},
    {"FirstTranslationOfAFeatureWins",
     "*OpenUI *Foo: PickOne\n*CloseUI: *Foo\n*OpenUI *Foo/First: PickOne\n*CloseUI: *Foo\n"
     "*OpenUI *Foo/Second: Boolean\n*CloseUI: *Foo\n",
     [](const ParseContext& c) {
       // The first block has no translation and leaves the place free, "First" fills it and
       // "Second" is ignored. The type behaves the other way round: the last block's Boolean
       // replaces PickOne.
       EXPECT_EQ(Text(FeatureNamed(c, "Foo")->translation), "First");
       EXPECT_EQ(FeatureNamed(c, "Foo")->uiType, UI_TYPE_BOOLEAN);
       EXPECT_EQ(CountRecords(c.header.features), 1);
     }},
    {"CloseUIOfAnotherNameKeepsTheBlockOpen",
     "*OpenUI *Foo: PickOne\n*CloseUI: *Bar\n*CloseUI: *PageSize\n*Foo A: \"a\"\n"
     "*CloseUI: *Foo   \n*Foo B: \"b\"\n",
     [](const ParseContext& c) {
       // Closing Bar or PageSize does not touch the open Foo, so A is added. Blanks after the name
       // do not stop the third CloseUI from matching, and B comes too late.
       EXPECT_EQ(CountRecords(FeatureNamed(c, "Foo")->options), 1);
       EXPECT_EQ(c.openFeature, nullptr);
     }},
    {"CloseUIMatchesTheNameFollowedByABlank", "*OpenUI *Foo: PickOne\n*CloseUI: *Foo extra\n",
     [](const ParseContext& c) { EXPECT_EQ(c.openFeature, nullptr); }},
    {"CloseUIOfALongerNameDoesNotClose", "*OpenUI *Foo: PickOne\n*CloseUI: *FooBar\n*Foo A: \"a\"\n",
     [](const ParseContext& c) {
       // FooBar begins with Foo, but the match also needs the name to end there or be followed by
       // a blank.
       EXPECT_EQ(c.openFeature, FeatureNamed(c, "Foo"));
       EXPECT_EQ(CountRecords(FeatureNamed(c, "Foo")->options), 1);
     }},
    {"ANewOpenUIEndsTheOldBlock",
     "*OpenUI *Foo: PickOne\n*OpenUI *Bar: PickOne\n*Foo A: \"a\"\n*Bar B: \"b\"\n",
     [](const ParseContext& c) {
       // Blocks do not nest. Opening Bar ends Foo, so the later Foo statement belongs to no open
       // feature and is dropped.
       EXPECT_EQ(FeatureNamed(c, "Foo")->options, nullptr);
       EXPECT_EQ(CountRecords(FeatureNamed(c, "Bar")->options), 1);
       EXPECT_EQ(c.openFeature, FeatureNamed(c, "Bar"));  // still open at the end of the file
     }},
    {"OpenFeatureStatementsOfTheWrongShapeAreDropped",
     "*OpenUI *Foo: PickOne\n*Foo: \"no option\"\n*DefaultFoo Opt: x\n*DefaultFoo: \"quoted\"\n"
     "*DefaultFoo: Real\n",
     [](const ParseContext& c) {
       EXPECT_EQ(FeatureNamed(c, "Foo")->options, nullptr);
       // A default with an option keyword or a quoted value is dropped and does not count as the
       // first one, so "Real" is still taken.
       EXPECT_EQ(Text(FeatureNamed(c, "Foo")->defaultOption), "Real");
     }},
    {"OpenUIWithoutAName", "*OpenUI *: PickOne\n*OpenUI *Foo: \"PickOne\"\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.features, nullptr); }},
    {"InstallableGroup",
     "*OpenUI *Before: PickOne\n*CloseUI: *Before\n"
     "*OpenGroup: InstallableOptions/Options Installed\n*OpenGroup: InstallableOptions\n"
     "*OpenUI *Before: Boolean\n*CloseUI: *Before\n*OpenUI *Tray3: Boolean\n*CloseUI: *Tray3\n"
     "*CloseGroup: InstallableOptions\n*CloseGroup: InstallableOptions\n"
     "*OpenUI *After: PickOne\n*CloseUI: *After\n",
     [](const ParseContext& c) {
       EXPECT_EQ(FeatureNamed(c, "Before")->installable, 0u);  // made before the group
       // The group is looked at when a feature is created. Before is opened again inside it but
       // keeps the 0 it was made with.
       EXPECT_EQ(FeatureNamed(c, "Tray3")->installable, 1u);
       EXPECT_EQ(FeatureNamed(c, "After")->installable, 0u);
       EXPECT_EQ(c.installableGroup, 0u);
     }},
    {"OtherGroupsAreIgnored",
     "*OpenGroup: General\n*OpenGroup: InstallableOptions\n*CloseGroup: General\n"
     "*OpenUI *Unit: PickOne\n",
     [](const ParseContext& c) {
       // Closing General does not end the installable group, although that was opened after it:
       // only a CloseGroup that names the group counts.
       EXPECT_EQ(c.installableGroup, 1u);
       EXPECT_EQ(FeatureNamed(c, "Unit")->installable, 1u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Blocks, ModelCaseTest, testing::ValuesIn(BLOCK_CASES), ModelCaseName);

}  // namespace
