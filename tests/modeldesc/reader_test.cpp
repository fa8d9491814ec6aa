/*
 * Checks how the bytes of a model file are cut into statements, and what a caller learns of those
 * that are dropped. The tests write a byte string to a file and read it back in one of two ways.
 * ParseModelStatements hands finished statements to a callback and fills a checksum, while
 * OpenModelReader with ReadStatement refills one Statement per call until PARSE_END_OF_FILE. The
 * first way shows what a dispatcher receives, the second also shows the status and line of dropped
 * statements. Tests of low memory arm an allocation failure countdown after their setup and switch
 * it off with -1 before they go on.
 */
#include "modeldesc/statement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "support/state.h"

namespace {
using namespace std::string_literals;

// Holds its own copies of the texts, so a parse can be compared after the Statement behind it is
// gone. `value` is built from pointer and length, so bytes after a NUL take part in the
// comparison.
struct Delivered {
  std::string main, option, translation, value;
  DWORD kind;
  bool operator==(const Delivered&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The value goes
// through PrintToString so that line ends, NULs and high bytes show up as escapes.
void PrintTo(const Delivered& d, std::ostream* os) {
  *os << "{" << d.main << "|" << d.option << "|" << d.translation << "|" << testing::PrintToString(d.value)
      << "|" << d.kind << "}";
}

// Serves as the callback's context and as the result. Statements delivered before a failure stay
// in the list, which lets a test see how far a failed parse got.
struct Parse {
  bool ok = false;
  std::uint16_t checksum = 0;
  std::vector<Delivered> statements;
};

// A file of the test's state directory holding `bytes`; answers its wide name.
std::u16string WriteModelFile(const std::string& bytes, const std::string& name = "model.ppd") {
  return WriteStateFile(name, bytes).u16string();
}

// Answers PARSE_OK for each statement, so whether the parse succeeds depends on the reader alone
// and not on this dispatcher.
ParseStatus Record(void* context, Statement& s) {
  static_cast<Parse*>(context)->statements.push_back(
      {s.mainKeyword, s.optionKeyword, s.translation, std::string(s.value, s.valueLength), s.valueKind});
  return PARSE_OK;
}

Parse ParseBytes(const std::string& bytes) {
  Parse parse;
  std::u16string name = WriteModelFile(bytes);
  parse.ok = ParseModelStatements(&parse, Record, &parse.checksum, name.c_str());
  return parse;
}

// The statuses of ReadStatement over `bytes` up to the end of the file.
std::vector<ParseStatus> Statuses(const std::string& bytes) {
  std::u16string name = WriteModelFile(bytes);
  ModelReader* reader = OpenModelReader(name.c_str(), nullptr);
  Statement* statement = CreateStatement();
  std::vector<ParseStatus> statuses;
  // If either object could not be made, the list stays empty. That matches no expectation, since
  // each expected list ends in PARSE_END_OF_FILE.
  if (reader != nullptr && statement != nullptr) {
    // At most 100 reads are made, so a reader that never reports the end gives a failed comparison
    // instead of a hanging test.
    do {
      statuses.push_back(ReadStatement(*statement, *reader));
    } while (statuses.back() != PARSE_END_OF_FILE && statuses.size() < 100);
  }
  FreeStatement(statement);
  CloseModelReader(reader);
  return statuses;
}

// The kinds of value: N for a keyword with no colon, Q for a quoted value, S for one that begins
// with a caret, T for other text after a colon. A colon with nothing behind it still gives T, with
// an empty value.
constexpr DWORD N = VALUE_NONE, Q = VALUE_QUOTED, S = VALUE_SYMBOL, T = VALUE_STRING;
}  // namespace

TEST(ReadStatement, DeliversTheStatementsOfAFile) {
  struct Case {
    const char* name;
    // Kept as std::string so that the case with NUL bytes, written with the s suffix, does not end
    // at its first NUL.
    std::string file;
    std::vector<Delivered> statements;
  };
  // Names of exactly 40 characters, the longest that are accepted. t40 is 39 letters and a blank,
  // because a translation keeps the blanks before the colon and they count towards its length.
  const std::string k40(40, 'K'), o40(40, 'o'), t40 = std::string(39, 't') + " ";
  // In "*Foo Bar/a/b c : x y \n" the first slash after the option opens the translation, which
  // runs to the colon with its second slash and blank: "a/b c ". Blanks after the colon are
  // skipped, those at the end of an unquoted value are kept: "x y ". In such a value a slash ends
  // the text, so "A4 /junk" gives "A4 ". A statement is delivered only once its line end is read,
  // so a last line without one is lost even if its quote is closed.
  const std::vector<Case> cases = {
      {"page size with translation", "*PageSize Letter/US Letter: \"<1B>&l2A\"\n",
       {{"PageSize", "Letter", "US Letter", "<1B>&l2A", Q}}},
      {"slash ends a string value", "*DefaultPageSize: A4 /junk\n", {{"DefaultPageSize", "", "", "A4 ", T}}},
      {"comments and other lines", "*% comment\nplain line\n  *Indented: 1\n*Foo: Bar\n", {{"Foo", "", "", "Bar", T}}},
      {"asterisk and blank", "* Foo: x\n*Bar: y\n", {{"Bar", "", "", "y", T}}},
      {"unterminated last line", "*A: 1\n*NickName: \"Model\"", {{"A", "", "", "1", T}}},
      {"unterminated keyword line", "*A: 1\n*End", {{"A", "", "", "1", T}}},
      {"quoted value over three lines", "*Cmd: \"one\r\ntwo\r\nthree\"\r\n*B: 2\r\n",
       {{"Cmd", "", "", "one\r\ntwo\r\nthree", Q}, {"B", "", "", "2", T}}},
      {"symbol value", "*Foo: ^Bar\n", {{"Foo", "", "", "^Bar", S}}},
      {"no value", "*OpenGroup\n*End  \t\n", {{"OpenGroup", "", "", "", N}, {"End", "", "", "", N}}},
      {"empty value", "*A:\n*B:  /x\n", {{"A", "", "", "", T}, {"B", "", "", "", T}}},
      {"blanks everywhere", "*Foo  Bar \t:   \"v\"  junk\n", {{"Foo", "Bar", "", "v", Q}}},
      {"translation with slash and blanks", "*Foo Bar/a/b c : x y \n", {{"Foo", "Bar", "a/b c ", "x y ", T}}},
      {"slash inside a keyword", "*A/B: 1\n", {{"A/B", "", "", "1", T}}},
      {"query keyword", "*?Foo: \"query\"\n", {{"?Foo", "", "", "query", Q}}},
      {"carriage returns only", "*A: 1\r*B: \"x\"\r\r*C\r", {{"A", "", "", "1", T}, {"B", "", "", "x", Q}, {"C", "", "", "", N}}},
      {"NUL bytes", "*A: \"x\0y\"\n*B\0: 2\n*C: 3\0\n"s,
       {{"A", "", "", "x\0y"s, Q}, {"C", "", "", "3\0"s, T}}},
      {"bytes 0x80-0xFF", "*\xE9t\xE9: x\n*Nick: \"caf\xE9\"\n*V: \xFF\xFE\n*O \xE9: 1\n",
       {{"Nick", "", "", "caf\xE9", Q}, {"V", "", "", "\xFF\xFE", T}}},
      {"option without colon", "*Foo Bar baz\n*Foo Bar\n*Ok: 1\n", {{"Ok", "", "", "1", T}}},
      {"empty translation", "*Foo Bar/: x\n*Ok: 1\n", {{"Ok", "", "", "1", T}}},
      {"slash where an option begins", "*Foo /Bar: x\n*Ok: 1\n", {{"Ok", "", "", "1", T}}},
      {"unterminated quote swallows the rest", "*A: 1\n*B: \"open\n*C: 3\n", {{"A", "", "", "1", T}}},
      {"40-character keyword, option and translation", "*" + k40 + " " + o40 + "/" + t40 + ": v\n",
       {{k40, o40, t40, "v", T}}},
      {"empty file but a line end", "\n", {}},
  };
  for (const Case& c : cases) {
    Parse parse = ParseBytes(c.file);
    // Dropped and unfinished statements do not make the parse fail, so each case in the table
    // succeeds, even the one that delivers nothing.
    EXPECT_TRUE(parse.ok) << c.name;
    EXPECT_EQ(parse.statements, c.statements) << c.name;
  }
}

TEST(ReadStatement, TooLongNamesFailTheParse) {
  // One character over the limit, used in turn as keyword, option and translation. The last case
  // gets to 41 with 40 letters and a blank.
  const std::string k41(41, 'K');
  const std::string cases[] = {
      "*" + k41 + ": x\n",
      "*Foo " + k41 + ": x\n",
      "*Foo Bar/" + k41 + ": x\n",
      "*Foo Bar/" + std::string(40, 't') + " : x\n",  // a trailing blank is part of the translation
  };
  for (const std::string& file : cases) {
    // The long name stands between two good statements. "Before" has to arrive and "After" must
    // not, so the parse stops at the first name that does not fit instead of dropping it and
    // reading on.
    Parse parse = ParseBytes("*Before: 1\n" + file + "*After: 2\n");
    EXPECT_FALSE(parse.ok) << file;
    // Fatal on a mismatch, because the next check indexes the first element.
    ASSERT_EQ(parse.statements.size(), 1u) << file;
    EXPECT_EQ(parse.statements[0].main, "Before");
  }
}

TEST(ReadStatement, StatusesOfDroppedStatements) {
  struct Case {
    std::string file;
    std::vector<ParseStatus> statuses;
  };
  // The limit is noticed as the characters come in: 41 letters with no line end already answer
  // PARSE_NO_ROOM, while 40 letters run into the end of the file and count as unfinished, which
  // gives PARSE_END_OF_FILE alone. A statement dropped for its syntax uses up the rest of its
  // line, so "*Foo Bar baz\n" yields one error and not several.
  const Case cases[] = {
      {"* Foo\n*Bar\n", {PARSE_SYNTAX_ERROR, PARSE_OK, PARSE_END_OF_FILE}},
      {"*\n*:x\n*Bar: 1\n", {PARSE_SYNTAX_ERROR, PARSE_SYNTAX_ERROR, PARSE_OK, PARSE_END_OF_FILE}},
      {"*Foo Bar baz\n", {PARSE_SYNTAX_ERROR, PARSE_END_OF_FILE}},
      {"*" + std::string(41, 'K'), {PARSE_NO_ROOM, PARSE_END_OF_FILE}},
      {"*" + std::string(40, 'K'), {PARSE_END_OF_FILE}},
      {"*", {PARSE_END_OF_FILE}},
      {"*A: \"x\"", {PARSE_END_OF_FILE}},
  };
  for (const Case& c : cases) EXPECT_EQ(Statuses(c.file), c.statuses) << c.file;
}

// A statement that stops at an asterisk in its keyword part is dropped and
// reading starts again at that asterisk; each read, dropped or not, knows the
// line its asterisk is on.
TEST(ReadStatement, RestartsAtAnAsteriskAndKnowsTheLine) {
  struct Read {
    ParseStatus status;
    DWORD line;
    std::string main;  // of a delivered statement
    bool operator==(const Read&) const = default;
  };
  struct Case {
    std::string file;
    std::vector<Read> reads;
  };
  constexpr ParseStatus OK = PARSE_OK, DROPPED = PARSE_SYNTAX_ERROR;
  const Case cases[] = {
      {"*Foo Bar *Baz: x\n*Ok: 1\n", {{DROPPED, 1, ""}, {OK, 1, "Baz"}, {OK, 2, "Ok"}}},
      {"*A B\t*C D *E: 1\n", {{DROPPED, 1, ""}, {DROPPED, 1, ""}, {OK, 1, "E"}}},
      {"*Foo Bar/T: x *Baz: y\n*Ok: 1\n", {{OK, 1, "Foo"}, {OK, 2, "Ok"}}},  // inside a value
      {"*Foo Bar/T *x: 1\n", {{OK, 1, "Foo"}}},  // inside a translation
      {"*Foo Bar *%comment\n*Ok: 1\n", {{DROPPED, 1, ""}, {OK, 2, "Ok"}}},
      {"*Foo Bar baz *Lost: 1\n*Ok: 1\n", {{DROPPED, 1, ""}, {OK, 2, "Ok"}}},
      {"* *Next: 1\n*Ok: 1\n", {{DROPPED, 1, ""}, {OK, 1, "Next"}, {OK, 2, "Ok"}}},
      {"*Foo Bar *", {{DROPPED, 1, ""}}},
      {"\n*A: \"x\ny\r\nz\rw\"\r\n\r\n*B: 1\r*C: 2\n", {{OK, 2, "A"}, {OK, 7, "B"}, {OK, 8, "C"}}},
  };
  for (const Case& c : cases) {
    std::u16string name = WriteModelFile(c.file);
    ModelReader* reader = OpenModelReader(name.c_str(), nullptr);
    Statement* statement = CreateStatement();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(statement, nullptr);
    std::vector<Read> reads;
    // The end of the file stops the loop and is not recorded, so the expected lists leave it out.
    for (ParseStatus status; (status = ReadStatement(*statement, *reader)) != PARSE_END_OF_FILE;) {
      // The keyword is taken only from a delivered statement. For a dropped one an empty string is
      // recorded, as in the table.
      reads.push_back({status, statement->line, status == OK ? statement->mainKeyword : ""});
    }
    FreeStatement(statement);
    CloseModelReader(reader);
    EXPECT_EQ(reads.size(), c.reads.size()) << testing::PrintToString(c.file);
    // Goes up to the shorter length, so a wrong number of reads still shows which read was the
    // first to differ.
    for (std::size_t i = 0; i < std::min(reads.size(), c.reads.size()); ++i) {
      EXPECT_TRUE(reads[i] == c.reads[i]) << testing::PrintToString(c.file) << " read " << i << ": "
                                          << reads[i].status << " line " << reads[i].line << " "
                                          << reads[i].main;
    }
  }
}

TEST(ReadStatement, ValueOf5000BytesIsReadWhole) {
  std::string value;
  // The letters run from a to z and start again, so a piece that is lost, doubled or out of place
  // where a buffer grows changes the text, which a value of equal letters would hide.
  for (int i = 0; value.size() < 5000; ++i) value += static_cast<char>('a' + i % 26);
  Parse parse = ParseBytes("*Long: \"" + value + "\"\n*Next: 1\n");
  EXPECT_TRUE(parse.ok);
  ASSERT_EQ(parse.statements.size(), 2u);
  EXPECT_EQ(parse.statements[0].value, value);
  // The short value after the long one shows that nothing of the 5000 bytes is left over when the
  // Statement is used again.
  EXPECT_EQ(parse.statements[1].value, "1");
}

// A 50 MB quoted value: read in time linear in its size and with a buffer
// within twice its length.
TEST(ReadStatement, HugeValueStaysLinear) {
  constexpr std::size_t FILE_SIZE = 50u << 20;
  std::string file = "*Big: \"";
  file.append(FILE_SIZE, 'x');
  file += "\"\n";
  std::u16string name = WriteModelFile(file);
  // Asks for the test's own 50 MB copy to be given back before the reader builds its buffer.
  file.clear();
  file.shrink_to_fit();
  ModelReader* reader = OpenModelReader(name.c_str(), nullptr);
  Statement* statement = CreateStatement();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(statement, nullptr);
  EXPECT_EQ(ReadStatement(*statement, *reader), PARSE_OK);
  EXPECT_EQ(statement->valueLength, FILE_SIZE);
  EXPECT_LE(statement->valueCapacity, 2 * FILE_SIZE);
  // The value is closed by a NUL that valueLength does not count, so the buffer needs at least
  // FILE_SIZE + 1 bytes.
  EXPECT_EQ(statement->value[FILE_SIZE], '\0');
  EXPECT_EQ(statement->value[FILE_SIZE - 1], 'x');
  EXPECT_EQ(ReadStatement(*statement, *reader), PARSE_END_OF_FILE);
  FreeStatement(statement);
  CloseModelReader(reader);
}

TEST(ReadStatement, FailedGrowthIsNoRoom) {
  std::u16string name = WriteModelFile("*Big: \"" + std::string(3000, 'x') + "\"\n");
  ModelReader* reader = OpenModelReader(name.c_str(), nullptr);
  Statement* statement = CreateStatement();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(statement, nullptr);
  // Armed only after reader and statement exist, so the allocation that fails is one made while
  // reading, when 3000 bytes outgrow the value buffer.
  PxSetAllocFailureCountdown(0);
  EXPECT_EQ(ReadStatement(*statement, *reader), PARSE_NO_ROOM);
  PxSetAllocFailureCountdown(-1);
  FreeStatement(statement);
  CloseModelReader(reader);
}

TEST(CreateStatement, FailsCleanlyWithoutMemory) {
  // Creation has to fail both when the first allocation fails and when one succeeds and the second
  // fails, so a half-built statement is never handed out.
  for (LONG successes : {0, 1}) {
    PxSetAllocFailureCountdown(successes);
    EXPECT_EQ(CreateStatement(), nullptr) << successes;
    PxSetAllocFailureCountdown(-1);
  }
}

TEST(ModelChecksum, XmodemValues) {
  // The values are those of CRC-16 in its XMODEM form, for which 0x31C3 is the usual check value
  // of "123456789". No input leaves the start value 0, and the null pointer is then allowed.
  EXPECT_EQ(ModelChecksum(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0x9DD6);
  EXPECT_EQ(ModelChecksum(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x31C3);
  EXPECT_EQ(ModelChecksum(nullptr, 0), 0);
  // "abc" holds no statement at all, yet its bytes reach the checksum just as in the direct call.
  EXPECT_EQ(ParseBytes("abc").checksum, 0x9DD6);
}

// Every byte counts, including those of dropped and unfinished statements.
TEST(ParseModelStatements, ChecksumCoversTheWholeFile) {
  const std::string file = "*% c\n* bad\n*A: 1\n\xFF\0junk\n*B: \"unterminated"s;
  std::u16string name = WriteModelFile(file);
  Parse parse;
  std::uint16_t checksum = 0x1234;  // the reader starts it afresh
  EXPECT_TRUE(ParseModelStatements(&parse, Record, &checksum, name.c_str()));
  EXPECT_EQ(checksum, ModelChecksum(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

TEST(ParseModelStatements, DispatcherStatusDecides) {
  struct Case {
    ParseStatus answer;
    bool ok;
    std::size_t seen;
  };
  // PARSE_OK and PARSE_SYNTAX_ERROR from the dispatcher let all three statements through and the
  // parse succeeds. PARSE_NO_ROOM and PARSE_END_OF_FILE stop it after the first one and make it
  // fail, so a dispatcher cannot use the end status to finish early with success.
  const Case cases[] = {{PARSE_OK, true, 3},
                        {PARSE_SYNTAX_ERROR, true, 3},
                        {PARSE_NO_ROOM, false, 1},
                        {PARSE_END_OF_FILE, false, 1}};
  std::u16string name = WriteModelFile("*A: 1\n*B: 2\n*C: 3\n");
  for (const Case& c : cases) {
    struct Context {
      ParseStatus answer;
      std::size_t seen = 0;
    } context{c.answer};
    // The lambda captures nothing, so it can be passed as a plain function pointer. Its state
    // comes in through the void pointer.
    auto dispatch = [](void* data, Statement&) {
      auto* ctx = static_cast<Context*>(data);
      ++ctx->seen;
      return ctx->answer;
    };
    // The checksum is optional: a null pointer in its place is accepted.
    EXPECT_EQ(ParseModelStatements(&context, dispatch, nullptr, name.c_str()), c.ok) << c.answer;
    EXPECT_EQ(context.seen, c.seen) << c.answer;
  }
}

TEST(ParseModelStatements, UnreadableFilesFail) {
  Parse parse;
  std::u16string empty = WriteModelFile("", "empty.ppd");
  // A file of no bytes is a failure, unlike a file with a single line end, which parses to no
  // statements.
  EXPECT_FALSE(ParseModelStatements(&parse, Record, nullptr, empty.c_str()));
  std::u16string missing = (TemporaryStateEnvironment::Directory() / "missing.ppd").u16string();
  EXPECT_FALSE(ParseModelStatements(&parse, Record, nullptr, missing.c_str()));
  EXPECT_EQ(OpenModelReader(missing.c_str(), nullptr), nullptr);
  // Which of the two codes appears depends on whether the name or a folder on its path is missing,
  // so both are accepted.
  EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(parse.statements.empty());
}
