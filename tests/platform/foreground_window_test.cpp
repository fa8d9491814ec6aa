#include <gtest/gtest.h>

#include <string>

#include "pxwin/user.h"

namespace {

struct ClearForeground {
  ~ClearForeground() { PxSetForegroundClassName(nullptr); }
};

}  // namespace

// The window the host puts in front is a top-level window of the class it
// names; putting another one in front ends the first one's handle.
TEST(ForegroundWindow, ClassOfTheWindowInFront) {
  ClearForeground clear;
  ASSERT_TRUE(PxSetForegroundClassName(nullptr));
  EXPECT_EQ(GetForegroundWindow(), nullptr);

  ASSERT_TRUE(PxSetForegroundClassName(u"OpusApp"));
  const HWND word = GetForegroundWindow();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(GetAncestor(word, GA_ROOT), word);
  EXPECT_EQ(GetAncestor(word, GA_ROOTOWNER), word);
  SetLastError(0);
  EXPECT_EQ(GetAncestor(word, GA_PARENT), nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  WCHAR name[MAX_CLASS_NAME];
  EXPECT_EQ(GetClassNameW(word, name, MAX_CLASS_NAME), 7);
  EXPECT_EQ(std::u16string(name), u"OpusApp");
  // A short buffer gets what fits and a NUL.
  WCHAR shortName[4];
  EXPECT_EQ(GetClassNameW(word, shortName, 4), 3);
  EXPECT_EQ(std::u16string(shortName), u"Opu");
  EXPECT_EQ(GetClassNameW(word, shortName, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetAncestor(word, 9), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  ASSERT_TRUE(PxSetForegroundClassName(u"OpusApp"));
  const HWND again = GetForegroundWindow();
  EXPECT_NE(again, word);
  EXPECT_EQ(GetClassNameW(word, name, MAX_CLASS_NAME), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetAncestor(word, GA_ROOT), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  ASSERT_TRUE(PxSetForegroundClassName(u""));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetClassNameW(again, name, MAX_CLASS_NAME), 0);
  EXPECT_EQ(GetClassNameW(nullptr, name, MAX_CLASS_NAME), 0);
}

// Class names are at most 255 characters long.
TEST(ForegroundWindow, ClassNameLength) {
  ClearForeground clear;
  const std::u16string longest(MAX_CLASS_NAME - 1, u'c');
  ASSERT_TRUE(PxSetForegroundClassName(longest.c_str()));
  WCHAR name[MAX_CLASS_NAME];
  EXPECT_EQ(GetClassNameW(GetForegroundWindow(), name, MAX_CLASS_NAME), MAX_CLASS_NAME - 1);
  const std::u16string tooLong(MAX_CLASS_NAME, u'c');
  EXPECT_FALSE(PxSetForegroundClassName(tooLong.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_NE(GetForegroundWindow(), nullptr);  // the window before stays in front
}
