// The watermark store over real INI files: values checked on reading, the
// lists kept in step, the private picture copies, and the shared file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "services/watermark_files.h"
#include "services/watermark_store.h"
#include "support/state.h"

namespace {

// Runs WatermarkStore on real INI files and checks both what it returns and what the files then
// hold. WriteFile plants a file as if edited by hand, the store reads or changes it, and Key and
// Exists look at the result without going through the store. The fixture gives each test a folder
// named after it, with a user file inside the store's own folder and a shared file outside it.
// State lives in the files, so stores made one after another see the same watermarks.
std::filesystem::path HostPath(const std::u16string& path) {
  char host[1024] = {};
  EXPECT_TRUE(PxHostPathFromWindows(path.c_str(), host, sizeof host));
  return host;
}

// Replaces the file whole, making its folder first because a stream does not create one. The
// temporary stream closes at the end of the statement, so the text is on disk before the store
// reads it.
void WriteFile(const std::u16string& path, const std::string& text) {
  std::filesystem::create_directories(HostPath(path).parent_path());
  std::ofstream(HostPath(path), std::ios::binary) << text;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string Key(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
  WCHAR value[1100] = {};
  GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", value, 1100, file.c_str());
  return value;
}

class WatermarkStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // Widening character by character is enough because test names are plain ASCII identifiers.
    const std::u16string root = u"C:\\store-test\\" + std::u16string(name_.begin(), name_.end());
    folder_ = root + u"\\own";
    // Files left by an earlier run would change list indexes and make the picture copy below fail.
    std::filesystem::remove_all(HostPath(root));
    std::filesystem::create_directories(HostPath(folder_));
    user_ = folder_ + u"\\CVWMARK.INI";
    shared_ = root + u"\\PXWMARKS.INI";
  }
  // Makes a new store on each call, so a value read through it has come from the files.
  WatermarkStore Store() const { return WatermarkStore(user_, shared_, folder_); }
  std::string name_ = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::u16string folder_, user_, shared_;
};

// Stored sizes outside their range are clamped to it, the other values read
// as their defaults; anything that is not a number reads as a missing key.
TEST_F(WatermarkStoreTest, ValuesAreCheckedOnReading) {
  struct Case {
    const char* lines;
    LONG size, style, darkness, angle, x, y, scale;
    const char16_t* face;
  };
  // Limits are tried on both sides: Scale 999 is kept, while 10 and 1000 fall back to 100. Size is
  // clamped instead, even when its digits overflow a LONG. "12x" is rejected whole, not read as
  // 12, but blanks around a number and a plus sign are accepted. Angle is stored in degrees and
  // held in tenths, so 359 reads as 3590.
  const Case cases[] = {
      {"", 24, 0, 0, 0, 0, 0, 100, u"Arial"},
      {"Size=500\nScale=10\nStyle=7\n", 400, 0, 0, 0, 0, 0, 100, u"Arial"},
      {"Size=400\nScale=999\nStyle=3\nColor=100\nAngle=359\nx=-100\ny=100\nFont=Courier New\n", 400, 3, 100, 3590, -100,
       100, 999, u"Courier New"},
      {"Size=0\nScale=1000\nColor=101\nAngle=360\nx=101\ny=-101\n", 1, 0, 0, 0, 0, 0, 100, u"Arial"},
      {"Size=99999999999999999999999\nColor=-99999999999999999999\nAngle=-90\n", 400, 0, 0, 0, 0, 0, 100, u"Arial"},
      {"Size=abc\nScale=12x\nStyle=\nx=--3\nFont=A face name far longer than any font's face\n", 24, 0, 0, 0, 0, 0, 100,
       u"Arial"},
      {"Size= 36 \nx=+5\n", 36, 0, 0, 0, 5, 0, 100, u"Arial"},
  };
  for (const Case& c : cases) {
    // The list section maps index 0 to the title W, and the section of that title holds its
    // values. The file is rewritten for each case, so no key carries over.
    WriteFile(user_, std::string("[:cvwatermark:]\n0=W\n[W]\nStrings=Hello\n") + c.lines);
    const std::optional<Watermark> w = Store().Read(u"W");
    ASSERT_TRUE(w) << c.lines;
    EXPECT_EQ(w->size, c.size) << c.lines;
    EXPECT_EQ(w->style, static_cast<DWORD>(c.style)) << c.lines;
    EXPECT_EQ(w->darkness, c.darkness) << c.lines;
    EXPECT_EQ(w->angle, c.angle) << c.lines;
    EXPECT_EQ(w->x, c.x) << c.lines;
    EXPECT_EQ(w->y, c.y) << c.lines;
    EXPECT_EQ(w->scale, c.scale) << c.lines;
    EXPECT_EQ(w->face, c.face) << c.lines;
    EXPECT_EQ(w->text, u"Hello");
  }
  EXPECT_FALSE(Store().Read(u"Missing"));
}

TEST_F(WatermarkStoreTest, WrittenWatermarksReadBackAndListInOrder) {
  const WatermarkStore store = Store();
  Watermark draft;
  draft.text = u"DRAFT";
  draft.face = u"Times New Roman";
  draft.size = 120;
  draft.style = WATERMARK_STYLE_BOLD | WATERMARK_STYLE_ITALIC;
  draft.darkness = 40;
  draft.angle = 2700;
  draft.x = -30;
  draft.y = 25;
  // Write returns the index in the user's list: 0 for the first title, 1 for the next, and the old
  // index when a title is written again.
  EXPECT_EQ(store.Write(u"Draft", draft, false), 0);
  Watermark other;
  other.text = u"COPY";
  EXPECT_EQ(store.Write(u"Copy", other, false), 1);
  draft.size = 130;
  EXPECT_EQ(store.Write(u"draft", draft, false), 0) << "titles match without regard to case";
  // Writing "draft" updated the entry in place: there is no third title, and the first spelling
  // stays.
  EXPECT_EQ(store.Names(), (std::vector<std::u16string>{u"Draft", u"Copy"}));
  const std::optional<Watermark> back = store.Read(u"Draft");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, u"DRAFT");
  EXPECT_EQ(back->face, u"Times New Roman");
  EXPECT_EQ(back->size, 130);
  EXPECT_EQ(back->style, 3u);
  EXPECT_EQ(back->darkness, 40);
  EXPECT_EQ(back->angle, 2700);
  EXPECT_EQ(back->x, -30);
  EXPECT_EQ(back->y, 25);
  EXPECT_EQ(Key(user_, u"Draft", u"Angle"), u"270");

  // A title becomes both a section name and a list value. Brackets or a line break would spoil the
  // file's structure, ":cvwatermark:" is the list's own section, and leading blanks are lost when
  // a profile string is read.
  for (const char16_t* bad : {u"", u"[x]", u":cvwatermark:", u"two\nlines", u" padded"}) {
    EXPECT_EQ(store.Write(bad, other, false), WATERMARK_NONE) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
}

// A picture is kept as a private copy in the store's own folder; a
// "TmpFile" pointing anywhere else is neither read nor deleted.
TEST_F(WatermarkStoreTest, PictureCopiesStayInsideTheStoresFolder) {
  const std::u16string picture = u"C:\\store-test\\" + std::u16string(name_.begin(), name_.end()) + u"\\logo.bmp";
  // copy_file needs the target folder to exist and the target file not to; SetUp provides both.
  std::filesystem::copy_file(SourcePath("tests/fixtures/ui/watermark.bmp"), HostPath(picture));
  const WatermarkStore store = Store();
  Watermark logo;
  logo.file = picture;
  logo.text = u"dropped for a picture";
  // Write changes the watermark it is given: with a picture set it clears the text and fills in
  // privateCopy.
  ASSERT_EQ(store.Write(u"Logo", logo, false), 0);
  EXPECT_TRUE(logo.text.empty());
  ASSERT_TRUE(store.OwnsCopy(logo.privateCopy));
  EXPECT_TRUE(Exists(logo.privateCopy));
  const std::u16string firstCopy = logo.privateCopy;
  ASSERT_EQ(store.Write(u"Logo", logo, false), 0);
  EXPECT_EQ(logo.privateCopy, firstCopy) << "the copy is made once and reused";
  EXPECT_EQ(store.Read(u"Logo")->privateCopy, firstCopy);

  // Someone else's file, named by a hand-edited entry.
  const std::u16string precious = u"C:\\store-test\\" + std::u16string(name_.begin(), name_.end()) + u"\\precious.txt";
  WriteFile(precious, "keep me");
  // The paths fail for different reasons: outside the folder, leaving it through "..", leaving it
  // after a good-looking copy name, the store's own INI file, a name that does not fit, and a
  // sibling folder whose path merely begins with the same characters.
  for (const std::u16string& hostile :
       {precious, folder_ + u"\\..\\precious.txt", folder_ + u"\\cv12.tmp\\..\\..\\precious.txt", folder_ + u"\\CVWMARK.INI",
        folder_ + u"\\cvXYZ.tmp", folder_ + u"x\\cv1.tmp"}) {
    EXPECT_FALSE(store.OwnsCopy(hostile));
  }
  // Changes the entry behind the store's back, so it now names a file the store does not own.
  WritePrivateProfileStringW(u"Logo", u"TmpFile", precious.c_str(), user_.c_str());
  EXPECT_TRUE(store.Read(u"Logo")->privateCopy.empty());
  EXPECT_TRUE(store.Remove(u"Logo", false));
  EXPECT_TRUE(Exists(precious));
  EXPECT_TRUE(Exists(firstCopy)) << "the file no longer names it, so it is not touched";

  // Removing a watermark that names its own copy removes the copy.
  ASSERT_EQ(store.Write(u"Logo", logo, false), 0);
  EXPECT_TRUE(store.Remove(u"Logo", false));
  EXPECT_FALSE(Exists(firstCopy));
  EXPECT_FALSE(store.Remove(u"Logo", false));
}

TEST_F(WatermarkStoreTest, RemovingRenumbersTheListsAndForgetsTheCurrentChoice) {
  WriteFile(user_, "[:cvwatermark:]\n0=A\n1=B\n2=C\n[A]\nStrings=a\n[B]\nStrings=b\n[C]\nStrings=c\n[P1]\nCurrent=7\n");
  WriteFile(shared_, "[:cvwatermark:]\n0=B\n1=C\n[B]\nStrings=b\n[C]\nStrings=c\n");
  const WatermarkStore store = Store();
  // Current=7 is out of range for three titles.
  EXPECT_EQ(store.Current(u"P1"), 0) << "an index past the list reads as the first";
  EXPECT_EQ(store.Current(u"P2"), 0);
  EXPECT_EQ(Key(user_, u"P2", u"Current"), u"<none>") << "reading writes nothing";
  store.SetCurrent(u"P1", 2);
  EXPECT_EQ(store.Current(u"P1"), 2);

  // With true the title also leaves the shared file, where B was entry 0 and C moves up to take
  // its place.
  EXPECT_TRUE(store.Remove(u"B", true));
  EXPECT_EQ(store.Names(), (std::vector<std::u16string>{u"A", u"C"}));
  // C moved from 2 to 1, so the old last key has to go or C would stand in the list twice.
  EXPECT_EQ(Key(user_, u":cvwatermark:", u"2"), u"<none>");
  EXPECT_EQ(Key(user_, u"B", u"Strings"), u"<none>");
  EXPECT_EQ(WatermarkNames(shared_), (std::vector<std::u16string>{u"C"}));
  EXPECT_EQ(Key(shared_, u"B", u"Strings"), u"<none>");

  // Removes the user's file itself; the reads that follow must cope with its absence and give an
  // empty list and index 0.
  store.RemoveAll();
  EXPECT_FALSE(Exists(user_));
  EXPECT_TRUE(store.Names().empty());
  EXPECT_EQ(store.Current(u"P1"), 0);
}

TEST_F(WatermarkStoreTest, CustomPagesAreSortedWithOtherPagesLast) {
  WriteFile(user_,
            "[:cvwatermark:]\n0=A\n1=B\n[A]\nStrings=a\n[B]\nStrings=b\n"
            "[P]\nOther=1\nCurrent=0\n12=0\n3=-1\n100=1\n0=1\nlabel=1\n5=9\n2=1\n");
  const WatermarkStore store = Store();
  const std::vector<CustomPage> pages = store.CustomPages(u"P");
  // Pages 0 and 100 and the keys Current and label are dropped. Page 5 names index 9 in a list of
  // two, so it is kept with -1, no watermark. Other has page number -1 but is placed last, not
  // first.
  const std::vector<std::pair<LONG, LONG>> expected = {{2, 1}, {3, -1}, {5, -1}, {12, 0}, {-1, 1}};
  // The sizes must agree before the loop, which indexes `expected` by the position in `pages`.
  ASSERT_EQ(pages.size(), expected.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].page, expected[i].first) << i;
    EXPECT_EQ(pages[i].index, expected[i].second) << i;
  }
  EXPECT_TRUE(store.SetCustomPage(u"P", 7, 0));
  EXPECT_TRUE(store.SetCustomPage(u"P", WATERMARK_OTHER_PAGES, WATERMARK_NONE));
  // Writing refuses the same page number that reading dropped above.
  EXPECT_FALSE(store.SetCustomPage(u"P", 100, 0));
  store.RemoveCustomPage(u"P", 12);
  EXPECT_EQ(Key(user_, u"P", u"7"), u"0");
  EXPECT_EQ(Key(user_, u"P", u"Other"), u"-1");
  EXPECT_EQ(Key(user_, u"P", u"12"), u"<none>");
}

// What an administrator saves for every user reaches another user's file
// at that user's next merge; a section too long to copy whole is refused,
// never cut.
TEST_F(WatermarkStoreTest, SharedWatermarksReachOtherUsersWholeOrNotAtAll) {
  Watermark secret;
  secret.text = u"SECRET";
  secret.size = 60;
  // With true the watermark goes to the user's file and to the shared one.
  ASSERT_EQ(Store().Write(u"Secret", secret, true), 0);
  EXPECT_EQ(WatermarkNames(shared_), (std::vector<std::u16string>{u"Secret"}));

  const std::u16string otherUser = folder_ + u"\\other.ini";
  WriteFile(otherUser, "[:cvwatermark:]\n0=Mine\n[Mine]\nStrings=mine\n");
  // Another user is another INI file with the same shared file.
  const WatermarkStore other(otherUser, shared_, folder_);
  EXPECT_TRUE(other.MergeShared());
  // Shared titles are added after the user's own, which keep their indexes.
  EXPECT_EQ(other.Names(), (std::vector<std::u16string>{u"Mine", u"Secret"}));
  EXPECT_EQ(other.Read(u"Secret")->size, 60);

  Watermark longPath;
  longPath.text = u"x";
  // The face name alone makes the section too long to share, although the user's own file takes
  // it.
  longPath.face = std::u16string(1100, u'f');
  ASSERT_EQ(Store().Write(u"Long", longPath, false), 1);
  WatermarkWriteFailure failure{};
  // The result is still the user's index; only `failure` tells that the shared copy was not made.
  EXPECT_EQ(Store().Write(u"Long", longPath, true, &failure), 1) << "kept for the user";
  EXPECT_EQ(failure, WatermarkWriteFailure::TOO_LONG);
  // Strings is just "x" and would have fitted, so its absence shows that the section was refused
  // as a whole.
  EXPECT_EQ(Key(shared_, u"Long", u"Strings"), u"<none>") << "too long to share";
  // Written directly, since Write would not share a section this long; MergeShared has to check
  // for itself.
  WriteFile(shared_, "[:cvwatermark:]\n0=Huge\n[Huge]\nStrings=" + std::string(1100, 'h') + "\n");
  EXPECT_FALSE(other.MergeShared());
  // Secret is no longer in the shared file but stays with the user: merging does not take
  // watermarks away.
  EXPECT_EQ(other.Names(), (std::vector<std::u16string>{u"Mine", u"Secret"}));
  EXPECT_EQ(Key(otherUser, u"Huge", u"Strings"), u"<none>");
}

TEST(WatermarkText, IsCutAtACharacterBoundaryAndTheCutIsReported) {
  struct Case {
    std::u16string text;
    std::string ansi;
    bool cut;
  };
  // The limit leaves 31 bytes of text. Exactly 31 characters are not reported as cut; in the last
  // case 30 letters and "?" fill the limit, so the final "b" is lost and the cut is reported.
  const Case cases[] = {
      {u"CONFIDENTIAL", "CONFIDENTIAL", false},
      {std::u16string(40, u'x'), std::string(31, 'x'), true},
      {std::u16string(31, u'y'), std::string(31, 'y'), false},
      {u"Caf\u00e9", "Caf\xe9", false},
      // A character outside the code page takes one byte, a pair of
      // surrogates is one character.
      {std::u16string(30, u'a') + u"\U0001F600" + u"b", std::string(30, 'a') + "?", true},
  };
  for (const Case& c : cases) {
    bool cut = false;
    EXPECT_EQ(AnsiWatermarkText(c.text, WATERMARK_TEXT_BYTES, &cut), c.ansi);
    EXPECT_EQ(cut, c.cut);
  }
}

}  // namespace
