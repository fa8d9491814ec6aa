/*
 * Plays a popup menu through without a user. A template built word by word is loaded and one item
 * is changed; then key presses or clicks are queued before TrackPopupMenu, which takes them and
 * returns the chosen command, or 0 when nothing is chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxwin/user_driven.h"

namespace {

// A menu template in the standard layout: a popup holding Help, a
// separator and About.
std::vector<WORD> PopupTemplate() {
  // Two zero header words come first, then the popup's flags; a popup entry has no id word, so its
  // text follows at once.
  std::vector<WORD> words{0, 0, MF_POPUP | MF_END};
  for (WCHAR c : std::u16string(u"MYPOPUP")) words.push_back(c);
  words.push_back(0);
  const auto item = [&](WORD flags, WORD id, const std::u16string& text) {
    words.push_back(flags);
    words.push_back(id);
    for (WCHAR c : text) words.push_back(c);
    words.push_back(0);
  };
  item(0, 5001, u"&Help (F1)");
  item(0, 0, u"");
  item(MF_END, 5002, u"&About");
  return words;
}

TEST(PopupMenu, ChosenOnTheDrivenInput) {
  const std::vector<WORD> words = PopupTemplate();
  HMENU menu = LoadMenuIndirectW(words.data());
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 2), 5002u);
  ASSERT_TRUE(ModifyMenuW(popup, 5001, MF_BYCOMMAND | MF_STRING, 5001, u"&Help"));
  WCHAR text[16];
  EXPECT_EQ(GetMenuStringW(popup, 5001, text, 16, MF_BYCOMMAND), 5);
  EXPECT_EQ(std::u16string(text), u"&Help");

  struct Case {
    const char* what;
    std::vector<INT> keys;
    BOOL chosen;
  };
  // The first down selects Help and the second passes the separator to About; up with nothing
  // selected starts at the last item.
  const Case cases[] = {
      {"down, down skips the separator", {VK_DOWN, VK_DOWN, VK_RETURN}, 5002},
      {"up wraps", {VK_UP, VK_RETURN}, 5002},
      {"a mnemonic", {'H'}, 5001},
      {"escape", {VK_ESCAPE}, 0},
      {"enter without a choice", {VK_RETURN}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PxResetInput();
    for (INT key : c.keys) PxPostKeyPress(key);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, nullptr, nullptr), c.chosen);
  }
  // A click on the second item's row chooses nothing (the separator), one on the third About.
  PxResetInput();
  // With the menu's corner at 100, a 1-pixel border and 20-pixel rows, y is 146, which is 5 pixels
  // into the third row (141 to 160).
  PxPostClick(POINT{120, 100 + 1 + 2 * 20 + 5});
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, nullptr, nullptr), 5002);
  PxPostClick(POINT{5, 5});
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(popup), -1);
}

TEST(PopupMenu, OnlyTheStandardLayoutIsRead) {
  // The first word must be 0; a version of 1 announces the extended layout.
  EXPECT_EQ(LoadMenuIndirectW(std::vector<WORD>{1, 4, 0, 0}.data()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

}  // namespace
