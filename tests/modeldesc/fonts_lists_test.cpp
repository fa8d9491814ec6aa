// Resident fonts, order dependencies and constraints.
#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"
#include "modeldesc/fonts.h"

namespace {

TEST(ResidentFonts, NumbersFollowTableOrderWithBroughamBoldAndItalicExchanged) {
  struct Case {
    const char* name;
    WORD number;
  };
  const Case cases[] = {
      {"PC-Brussels", 1},         {"PC-Tennessee-BoldItalic", 8}, {"Calgary", 21},
      {"Antique-Oakland-italic", 34}, {"US-Roman", 68},         {"Letter-Goth16.6-BoldItalic", 72},
      {"Brougham10", 73},         {"Brougham10-Bold", 75},        {"Brougham10-Italic", 74},
      {"Brougham10-BoldItalic", 76}, {"Brougham12", 77},          {"Brougham12-Bold", 79},
      {"Brougham12-Italic", 78},  {"Brougham12-BoldItalic", 80},  {"Brougham-Bold", 14},
      {"Antique-Oakland-Italic", 0}, {"Arial ", 0},               {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ResidentFontNumber(c.name), c.number) << c.name;
}

const ModelCase LIST_CASES[] = {
    {"FontsOfTheResidentTableOnceEach",
     "*Font Arial: Standard \"(001.000)\" Standard ROM\n*Font Helvetica: Standard \"(1)\" ROM\n"
     "*Font Brougham12-Bold: \"quoted value\"\n*Font Arial: Later\n*Font: \"no option\"\n",
     [](const ParseContext& c) {
       // Of five lines two remain: Helvetica is not in the resident table, the second Arial is a
       // repeat and the last line has no option. The assertion also leaves the check here if the
       // list is shorter, before next is followed.
       ASSERT_EQ(CountRecords(c.header.fonts), 2);
       const FontRecord* arial = c.header.fonts;
       EXPECT_EQ(Text(arial->name), "Arial");
       EXPECT_EQ(arial->fontNumber, 53);
       // An unquoted value keeps the quotes inside it, while the quoted value further down loses
       // its own.
       EXPECT_EQ(Text(arial->valueText), "Standard \"(001.000)\" Standard ROM");
       EXPECT_EQ(arial->nameHash, NameHash("Arial"));
       EXPECT_EQ(arial->next->fontNumber, 79);
       EXPECT_EQ(Text(arial->next->valueText), "quoted value");
     }},
    {"OrderDependencies",
     "*OrderDependency: 10 Foo *PageSize\n*OrderDependency: 20.5 PageSetup *InputSlot Tray1\n"
     "*OrderDependency: 30 AnySetup *\n*OrderDependency: abc AnySetup *Duplex\n"
     "*OrderDependency: 40 JCLSetup\n*OrderDependency: 50\n*OrderDependency: 60 Prolog Resolution\n",
     [](const ParseContext& c) {
       // Dropped are the lines with no name after the asterisk, with "abc" for a number, and the
       // two that end before a feature.
       ASSERT_EQ(CountRecords(c.header.orderDependencies), 3);
       const OrderRecord* first = c.header.orderDependencies;
       EXPECT_EQ(first->order, 10u * 256);
       // The section word "Foo" is unknown and counts as AnySetup instead of rejecting the line.
       EXPECT_EQ(first->section, SECTION_ANY_SETUP);
       EXPECT_EQ(Text(first->featureName), "PageSize");
       EXPECT_EQ(first->nameHash, NameHash("PageSize"));
       EXPECT_EQ(first->optionName, nullptr);
       const OrderRecord* second = first->next;
       // Orders are kept in 256ths: 20.5 becomes 5120 + 128 = 5248.
       EXPECT_EQ(second->order, 20u * 256 + 128);
       EXPECT_EQ(second->section, 8);
       EXPECT_EQ(Text(second->featureName), "InputSlot");
       EXPECT_EQ(Text(second->optionName), "Tray1");
       EXPECT_EQ(second->next->section, 2);
       EXPECT_EQ(Text(second->next->featureName), "Resolution");  // the asterisk is optional
     }},
    {"Constraints",
     "*UIConstraints: *PageSize Letter *InputSlot Envelope\n*UIConstraints: *Duplex *PageSize A5\n"
     "*UIConstraints: *Foo *Bar\n*UIConstraints: *Lonely\n*UIConstraints: *Lonely opt\n"
     "*UIConstraints: * *Bar\n*UIConstraints: *Foo opt *\n",
     [](const ParseContext& c) {
       // Four of the seven lines are dropped: two name only one feature, and two have a bare
       // asterisk where a name is needed.
       ASSERT_EQ(CountRecords(c.header.constraints), 3);
       const ConstraintRecord* first = c.header.constraints;
       EXPECT_EQ(Text(first->firstFeature), "PageSize");
       EXPECT_EQ(first->nameHash, NameHash("PageSize"));
       EXPECT_EQ(Text(first->firstOption), "Letter");
       EXPECT_EQ(Text(first->secondFeature), "InputSlot");
       EXPECT_EQ(Text(first->secondOption), "Envelope");
       const ConstraintRecord* second = first->next;
       EXPECT_EQ(Text(second->firstFeature), "Duplex");
       // The word after *Duplex starts with an asterisk, so it is read as the second feature and
       // not as an option of the first.
       EXPECT_EQ(second->firstOption, nullptr);
       EXPECT_EQ(Text(second->secondFeature), "PageSize");
       EXPECT_EQ(Text(second->secondOption), "A5");
       EXPECT_EQ(second->next->firstOption, nullptr);
       EXPECT_EQ(second->next->secondOption, nullptr);
     }},
    {"NamesLongerThanATokenBufferStayWhole",
     "*UIConstraints: *PageSize " + std::string(40, 'L') + " *InputSlot " + std::string(40, 'S') + "\n",
     [](const ParseContext& c) {
       // Both options have 40 characters, so a cut in either position shows.
       ASSERT_NE(c.header.constraints, nullptr);
       EXPECT_EQ(Text(c.header.constraints->firstOption), std::string(40, 'L'));
       EXPECT_EQ(Text(c.header.constraints->secondOption), std::string(40, 'S'));
     }},
};

// The prefix keeps these runs of ModelCaseTest apart from other tables that use the same suite.
INSTANTIATE_TEST_SUITE_P(Lists, ModelCaseTest, testing::ValuesIn(LIST_CASES), ModelCaseName);

}  // namespace
