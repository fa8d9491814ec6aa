/*
 * Runs the Win32 private profile calls against real INI files and checks both their answers and
 * the bytes they leave on disk. A test puts raw bytes in place with Write, goes through the
 * profile functions, and compares what Get or Read returns. Each fixture test has a file of its
 * own, named after the test in the temporary state directory, so tests do not see each other's
 * settings. The same file is known by two names that must agree: path_ for direct access and file_
 * for the profile calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pxwin/profile.h"
#include "support/state.h"

namespace {

// An INI file of the test, written with the given bytes.
class ProfileTest : public testing::Test {
 protected:
  // Only the names are set here; a test creates the file itself. Each byte of the path becomes one
  // char16_t, which requires an ASCII path.
  void SetUp() override {
    path_ = TemporaryStateEnvironment::Directory() /
            (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
    std::string text = path_.string();
    file_.assign(text.begin(), text.end());
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next profile call. Binary mode keeps the line ends as given.
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The answer of GetPrivateProfileStringW with a buffer of `size` characters.
  std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* fallback, DWORD size,
                     DWORD* count = nullptr) {
    // The filler shows which characters the call wrote. All `size` characters are returned, not
    // just the counted ones, so that tests can check the closing NULs.
    std::vector<char16_t> buffer(size + 1, u'#');
    DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, file_.c_str());
    if (count != nullptr) *count = n;
    return std::u16string(buffer.data(), size);
  }
  std::filesystem::path path_;
  std::u16string file_;
};

// Mixes line ends and repeats both a key and, in another case, a section. The first of each wins,
// so the later ones must neither answer a lookup nor appear in a list.
const char SAMPLE[] =
    "; a comment\r\n"
    "orphan=before any section\r\n"
    "[Default Setting]\r\n"
    "  Accessories =  x1f, 2  \r\n"
    "PrinterMemory=64\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "NoEquals\r\n"
    "Empty=\r\n"
    "Accessories=second is ignored\r\n"
    "\r\n"
    "[MACROS]\n"
    "IDLIST0=3,9\n"
    "[default setting]\n"
    "Later=unseen\n";

}  // namespace

TEST_F(ProfileTest, ValuesAndDefaults) {
  Write(SAMPLE);
  // Only a matching pair of quotes is removed, so Half keeps its one. A line without an equals
  // sign is no key and gives the fallback, while an empty value is an answer of its own. The
  // fallback loses its trailing spaces, and a null one counts as empty.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* fallback;
    std::u16string expected;
  } const cases[] = {
      {u"Default Setting", u"Accessories", u"", u"x1f, 2"},
      {u"DEFAULT SETTING", u"accessories", u"", u"x1f, 2"},
      {u"Default Setting", u"Quoted", u"", u"  spaced  "},
      {u"Default Setting", u"Single", u"", u"x"},
      {u"Default Setting", u"Half", u"", u"\"open"},
      {u"Default Setting", u"NoEquals", u"dflt", u"dflt"},
      {u"Default Setting", u"Empty", u"dflt", u""},
      {u"Default Setting", u"Later", u"dflt", u"dflt"},
      {u"Default Setting", u"Missing", u"trailing   ", u"trailing"},
      {u"Default Setting", u"Missing", nullptr, u""},
      {u"Nowhere", u"orphan", u"-", u"-"},
      {u"MACROS", u"IDLIST0", u"", u"3,9"},
  };
  for (const Case& c : cases) {
    DWORD count = 0;
    std::u16string answer = Get(c.section, c.key, c.fallback, 64, &count);
    EXPECT_EQ(answer.substr(0, count), c.expected) << std::string(c.key, c.key + 1);
    EXPECT_EQ(answer[count], u'\0');
  }
}

TEST_F(ProfileTest, ListsAndTruncation) {
  Write(SAMPLE);
  DWORD count = 0;
  // A null section lists the section names, each with its NUL: 16 + 7 = 23. The count leaves out
  // the extra NUL that closes the list, hence count + 1 in the comparison.
  std::u16string sections = Get(nullptr, nullptr, nullptr, 64, &count);
  EXPECT_EQ(sections.substr(0, count + 1), std::u16string(u"Default Setting\0MACROS\0\0", 24));
  EXPECT_EQ(count, 23u);
  // A null key lists the section's keys. NoEquals is absent and Accessories appears once.
  std::u16string keys = Get(u"default setting", nullptr, nullptr, 64, &count);
  EXPECT_EQ(keys.substr(0, count + 1),
            std::u16string(u"Accessories\0PrinterMemory\0Quoted\0Single\0Half\0Empty\0\0", 52));
  // A list that does not fit ends in two NULs and answers size - 2.
  std::u16string cut = Get(nullptr, nullptr, nullptr, 10, &count);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(cut, std::u16string(u"Default \0\0", 10));
  // A value that does not fit is cut and answers size - 1.
  std::u16string value = Get(u"Default Setting", u"Accessories", u"", 4, &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(value, std::u16string(u"x1f\0", 4));
  // A missing section lists nothing; a missing file answers the defaults.
  EXPECT_EQ(Get(u"Nowhere", nullptr, nullptr, 4, &count).substr(0, 2), std::u16string(u"\0\0", 2));
  EXPECT_EQ(count, 0u);
  std::filesystem::remove(path_);
  EXPECT_EQ(Get(u"A", u"B", u"gone", 8, &count).substr(0, count), u"gone");
}

TEST_F(ProfileTest, Integers) {
  Write("[N]\nplain=42\nhex=0x1F\nupper=0X1f\noctal=0o17\nbinary=0b101\nnegative=-5\nspaced=  7 apples\n"
        "word=abc\nempty=\nquoted=\"12\"\nhuge=99999999999\n");
  // The prefixes 0x, 0o and 0b choose the base, and reading stops at the first character that is
  // no digit. A value without a number gives 0, but an empty or missing one gives the default 77.
  // A number too large keeps its low 32 bits: 99999999999 becomes 1215752191.
  struct Case {
    const char16_t* key;
    UINT expected;
  } const cases[] = {
      {u"plain", 42},    {u"hex", 31},     {u"upper", 31},          {u"octal", 15},
      {u"binary", 5},    {u"negative", static_cast<UINT>(-5)},      {u"spaced", 7},
      {u"word", 0},      {u"empty", 77},   {u"missing", 77},        {u"quoted", 12},
      {u"huge", static_cast<UINT>(99999999999ull)},
  };
  for (const Case& c : cases) {
    // Four characters are copied for the message, so a key needs at least three besides its NUL.
    EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 77, file_.c_str()), c.expected) << std::string(c.key, c.key + 4);
  }
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  Write("; keep me\r\n[Current]\r\nPrinter=A\r\n\r\n[Other]\r\nx=1\r\n");
  // Names match whatever their case, and the file keeps its own spelling. A new key goes before
  // the blank line that ends its section, and a new section goes to the end after a blank line.
  ASSERT_TRUE(WritePrivateProfileStringW(u"current", u"printer", u"B", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Current", u"Lang", u"1033", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"k", u"v", file_.c_str()));
  EXPECT_EQ(Read(), "; keep me\r\n[Current]\r\nPrinter=B\r\nLang=1033\r\n\r\n[Other]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n");
  // A null value removes the key; a null key removes the whole section with its lines.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Current", u"Printer", nullptr, file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(Read(), "; keep me\r\n[Current]\r\nLang=1033\r\n\r\n[New]\r\nk=v\r\n");
  // No temporary file may be left beside the INI file after a write.
  for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path())) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(ProfileTest, WritesThatWouldBreakLinesAreRefused) {
  Write("[S]\nk=v\n");
  // Each of these would read back as something else: a line break starts a new section, an equals
  // sign splits the key, a bracket ends the section name early, and a leading [ or ; makes the
  // line a header or a comment. An empty key or a null section names no place to write.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } const cases[] = {
      {u"S", u"k", u"v\r\n[Injected]"}, {u"S", u"a=b", u"v"},     {u"S]x", u"k", u"v"},
      {u"S", u"[k", u"v"},              {u"S", u";k", u"v"},      {u"S", u"", u"v"},
      {nullptr, u"k", u"v"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, file_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(Read(), "[S]\nk=v\n");
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.c_str())) << "the flush form";
}

TEST_F(ProfileTest, EncodingsAreReadAndKept) {
  // UTF-16LE with its mark: read as such and written back as such.
  std::u16string text = u"[W]\r\nName=\u00C9t\u00E9 \u65E5\r\n";
  // The mark and every character go out low byte first.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  Write(bytes);
  DWORD count = 0;
  EXPECT_EQ(Get(u"w", u"name", u"", 16, &count).substr(0, count), u"\u00C9t\u00E9 \u65E5");
  ASSERT_TRUE(WritePrivateProfileStringW(u"W", u"More", u"x", file_.c_str()));
  EXPECT_EQ(Read().substr(0, 2), "\xFF\xFE");

  // ANSI stays ANSI while the text fits code page 1252, and becomes UTF-16
  // rather than lose a character.
  Write("[A]\r\nk=caf\xE9\r\n");
  EXPECT_EQ(Get(u"A", u"k", u"", 16, &count).substr(0, count), u"caf\u00E9");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"j", u"\u00FC", file_.c_str()));
  EXPECT_EQ(Read(), "[A]\r\nk=caf\xE9\r\nj=\xFC\r\n");
  // This character is not in code page 1252, so the whole file changes to UTF-16. The older value
  // must still read the same afterwards.
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"j", u"\u65E5", file_.c_str()));
  EXPECT_EQ(Read().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"A", u"j", u"", 16, &count).substr(0, count), u"\u65E5");
  EXPECT_EQ(Get(u"A", u"k", u"", 16, &count).substr(0, count), u"caf\u00E9");
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectory) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"ProfileTest", u"SplLang", u"1033", u"PXTESTQ.INI"));
  EXPECT_TRUE(std::filesystem::exists(TemporaryStateEnvironment::Directory() / "C/Windows/PXTESTQ.INI"));
  // The full path with the name in lower case must find the file written under the bare upper-case
  // name.
  EXPECT_EQ(GetPrivateProfileIntW(u"ProfileTest", u"SplLang", 0, u"C:\\Windows\\pxtestq.ini"), 1033u);
  std::filesystem::remove(TemporaryStateEnvironment::Directory() / "C/Windows/PXTESTQ.INI");
  // A missing folder is an error and is not created.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\No\\Such\\Folder\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, GarbageReadsWithoutHarm) {
  // The length is given because the text holds NULs, at which a plain literal would end.
  std::string garbage("[\0\xFF]\n=\n==\n[]\n[x\n\0\0\0key\0=\0v\n", 27);
  garbage += std::string(200000, 'k') + "=" + std::string(100000, 'v') + "\n[ok]\nk=1\n";
  Write(garbage);
  EXPECT_EQ(GetPrivateProfileIntW(u"ok", u"k", 0, file_.c_str()), 1u);
  DWORD count = 0;
  Get(nullptr, nullptr, nullptr, 64, &count);
  EXPECT_GT(count, 0u);
  ASSERT_TRUE(WritePrivateProfileStringW(u"ok", u"k", u"2", file_.c_str()));
  EXPECT_EQ(GetPrivateProfileIntW(u"ok", u"k", 0, file_.c_str()), 2u);
  auto lines = std::count(garbage.begin(), garbage.end(), '\n');
  // The new value is as long as the old one, so the file grows only by one CR for each of its
  // lines.
  EXPECT_EQ(Read().size(), garbage.size() + static_cast<std::size_t>(lines)) << "every line kept, each now ending in CR LF";
}
