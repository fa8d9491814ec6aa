// The keyword table, its lookup, the syntax classes and the dispatch rules.
#include "modeldesc/keyword_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model_fixture.h"
#include "modeldesc/statement.h"

namespace {

TEST(KeywordTable, EveryKeywordIsFoundAtItsRow) {
  std::set<std::string> seen;
  for (int row = 0; row < static_cast<int>(KEYWORD_COUNT); ++row) {
    const char* keyword = KEYWORD_TABLE[row].keyword;
    ASSERT_NE(keyword, nullptr) << row;
    EXPECT_TRUE(seen.insert(keyword).second) << keyword << " twice";
    EXPECT_EQ(FindKeyword(keyword), row) << keyword;
  }
  EXPECT_STREQ(KEYWORD_TABLE[0].keyword, "Include");
  EXPECT_STREQ(KEYWORD_TABLE[KEYWORD_COUNT - 1].keyword, "PrintRateLetter");
}

// A near miss gives -1: a different case, a missing or extra letter, a leading question mark, or a
// bare prefix such as Default, even though DefaultPageSize has a row of its own.
TEST(KeywordTable, LookupIsExact) {
  for (const char* text : {"", "nickname", "NickNam", "NickNameX", "Default", "?NickName"}) {
    EXPECT_EQ(FindKeyword(text), -1) << text;
  }
}

TEST(KeywordTable, RowsThatNamePredefinedFeatures) {
  struct Case {
    const char* keyword;
    WORD syntaxClass;
    WORD featureIndex;
  };
  const Case cases[] = {
      {"PageSize", 0x0009, 0},    {"InputSlot", 0x0009, 1},       {"Collate", 0x0009, 17},
      {"Duplex", 0x0009, 17},     {"JCLResolution", 0x000A, 5},    {"InstalledMemory", 0x0009, 6},
      {"VMOption", 0x000A, 6},    {"PageSizeL", 0x0009, 0},        {"BiasVolt", 0x0009, 16},
      {"OpenUI", 0x000C, 17},     {"UIConstraints", 0x0014, 17},   {"End", 0x0010, 17},
      {"Include", 0x0012, 17},    {"NickName", 0x0002, 17},        {"ExitServer", 0x0001, 17},
      {"DefaultPageSize", 0x0004, 17},
  };
  for (const Case& c : cases) {
    int row = FindKeyword(c.keyword);
    ASSERT_GE(row, 0) << c.keyword;
    EXPECT_EQ(KEYWORD_TABLE[row].syntaxClass, c.syntaxClass) << c.keyword;
    EXPECT_EQ(KEYWORD_TABLE[row].featureIndex, c.featureIndex) << c.keyword;
  }
}

// The classes combine bits. 0x0001 takes a quoted value and 0x0009, which adds 0x0008, takes the
// same value but only with an option. 0x0002 accepts an empty string value while 0x0004 needs a
// character in it. 0x0010 accepts a statement with no value, yet still refuses an option.
TEST(KeywordTable, SyntaxClasses) {
  struct Case {
    WORD syntaxClass;
    const char* option;
    DWORD kind;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {0x0001, "", VALUE_QUOTED, "x", true},   {0x0001, "", VALUE_STRING, "x", false},
      {0x0001, "A", VALUE_QUOTED, "x", false}, {0x0002, "", VALUE_STRING, "", true},
      {0x0002, "", VALUE_SYMBOL, "^x", false}, {0x0002, "", VALUE_NONE, "", false},
      {0x0004, "", VALUE_STRING, "x", true},   {0x0004, "", VALUE_STRING, "", false},
      {0x0004, "", VALUE_QUOTED, "x", false},  {0x0009, "A", VALUE_QUOTED, "", true},
      {0x0009, "", VALUE_QUOTED, "x", false},  {0x000A, "A", VALUE_STRING, "x", true},
      {0x000C, "A", VALUE_QUOTED, "x", false}, {0x0010, "", VALUE_NONE, "", true},
      {0x0010, "", VALUE_SYMBOL, "^x", true},  {0x0010, "A", VALUE_NONE, "", false},
      {0x0014, "", VALUE_STRING, "x", true},
  };
  for (const Case& c : cases) {
    Statement statement{};
    std::strcpy(statement.optionKeyword, c.option);
    // The statement only points at its value through a writable pointer, so this local copy has to
    // live until the match is done.
    std::string value = c.value;
    statement.value = value.data();
    statement.valueKind = c.kind;
    EXPECT_EQ(MatchesSyntaxClass(statement, c.syntaxClass), c.matches)
        << std::hex << c.syntaxClass << " option '" << c.option << "' kind " << c.kind << " '"
        << c.value << "'";
  }
}

const ModelCase DISPATCH_CASES[] = {
    {"SingleValuedKeywordsKeepTheFirstGoodOne",
     "*LanguageLevel: \"2\"\n*LanguageLevel: \"3\"\n*FreeVM: \"x\"\n*FreeVM: \"100\"\n"
     "*FreeVM: \"200\"\n",
     [](const ParseContext& c) {
       // The first good value wins. LanguageLevel stays 2 when 3 follows, while the unreadable "x"
       // does not use up FreeVM, so 100 is taken and 200 comes too late.
       EXPECT_EQ(c.header.languageLevel, 2u);
       EXPECT_EQ(c.header.freeVM, 100u);
       // The handled marks are indexed by keyword row, the number that FindKeyword returns.
       EXPECT_TRUE(c.handled[FindKeyword("LanguageLevel")]);
       EXPECT_FALSE(c.handled[FindKeyword("NickName")]);
     }},
    {"ValueKindsDecideWhatReachesAHandler",
     "*JCLBegin: ^symbol\n*JCLBegin\n*JCLBegin: \"<1B>E\"\n",
     [](const ParseContext& c) { EXPECT_EQ(Text(c.header.jclBegin), "\x1B" "E"); }},
    {"OptionRowsRepeatByOption",
     "*PageSize A4: \"a4\"\n*PageSize A5: \"a5\"\n*PageSize A4: \"again\"\n",
     [](const ParseContext& c) {
       const FeatureRecord* pageSize = c.header.predefinedFeatures[FEATURE_PAGE_SIZE];
       // Rows with an option count as repeated only for the same option: A5 is a second record,
       // and the later A4 neither adds a third nor replaces "a4".
       ASSERT_EQ(CountRecords(pageSize->options), 2);
       EXPECT_EQ(Text(pageSize->options->invocation), "a4");
       EXPECT_EQ(Text(pageSize->options->next->name), "A5");
     }},
    {"CarriageReturnLineEnds", "*NickName: \"CR\"\r*LanguageLevel: \"3\"\r\n",
     [](const ParseContext& c) {
       // A lone carriage return ends the first statement, and the pair of carriage return and line
       // feed ends the second; otherwise LanguageLevel would not be seen.
       EXPECT_EQ(Text(c.header.nickName), "CR");
       EXPECT_EQ(c.header.languageLevel, 3u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Dispatch, ModelCaseTest, testing::ValuesIn(DISPATCH_CASES), ModelCaseName);

}  // namespace
