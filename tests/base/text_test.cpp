/*
 * Checks the text helpers: conversion between ANSI and wide strings, copies into fixed-size
 * fields, the file name at the end of a path and the default paper name. Targets are filled with
 * '#' beforehand, so the tests see where each function stops writing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/text.h"

TEST(WideFromAnsi, ConvertsWithinCount) {
  WCHAR target[16];
  std::fill(std::begin(target), std::end(target), u'#');
  // The count includes the terminator and the result does not: 4 leaves room for "Let" and gives
  // 3.
  EXPECT_EQ(WideFromAnsi(target, "Letter", 4), 3);
  EXPECT_EQ(std::u16string(target, 5), std::u16string(u"Let\0#", 5));

  // A count of 0 sets no limit here, so the whole text is converted.
  EXPECT_EQ(WideFromAnsi(target, "A4 \xE9\x80", 0), 5);  // the ANSI code page is 1252
  EXPECT_EQ(std::u16string(target), u"A4 \u00E9\u20AC");
  EXPECT_EQ(WideFromAnsi(target, "abc", 1), 0);
  EXPECT_EQ(target[0], u'\0');
  target[0] = u'#';
  EXPECT_EQ(WideFromAnsi(target, nullptr, 8), 0);
  EXPECT_EQ(target[0], u'\0');
  EXPECT_EQ(WideFromAnsi(nullptr, "abc", 8), 0);
}

TEST(AnsiFromWide, ConvertsWithinCount) {
  char target[16];
  std::memset(target, '#', sizeof target);
  EXPECT_EQ(AnsiFromWide(target, u"Letter", 4), 3);
  EXPECT_EQ(std::string(target, 5), std::string("Let\0#", 5));

  EXPECT_EQ(AnsiFromWide(target, u"A4 \u00E9\u20AC", -1), 5);
  EXPECT_STREQ(target, "A4 \xE9\x80");
  // U+4E2D has no character in code page 1252 and becomes "?".
  EXPECT_EQ(AnsiFromWide(target, u"x\u4E2Dy", 0), 3);
  EXPECT_STREQ(target, "x?y");
  EXPECT_EQ(AnsiFromWide(target, nullptr, 8), 0);
  EXPECT_EQ(target[0], '\0');
  EXPECT_EQ(AnsiFromWide(nullptr, u"abc", 8), 0);
}

// The field always ends in NUL and its rest is zeroed.
TEST(CopyField, CutsAndZeroesTheRest) {
  char ansi[8];
  std::memset(ansi, '#', sizeof ansi);
  CopyAnsiField(ansi, "Letter", 4);
  EXPECT_EQ(std::string(ansi, 8), std::string("Let\0####", 8));
  CopyAnsiField(ansi, "A4", 8);
  EXPECT_EQ(std::string(ansi, 8), std::string("A4\0\0\0\0\0\0", 8));
  std::memset(ansi, '#', sizeof ansi);
  // Without a source the field is still zeroed, but only for its 3 characters.
  CopyAnsiField(ansi, nullptr, 3);
  EXPECT_EQ(std::string(ansi, 4), std::string("\0\0\0#", 4));
  // For a field, 0 means no room, unlike in the conversions above, so the "x" must not arrive.
  CopyAnsiField(ansi, "x", 0);
  EXPECT_EQ(ansi[0], '\0');
  CopyAnsiField(nullptr, "x", 4);

  WCHAR wide[6];
  std::fill(std::begin(wide), std::end(wide), u'#');
  CopyWideField(wide, u"Letter", 5);
  EXPECT_EQ(std::u16string(wide, 6), std::u16string(u"Lett\0#", 6));
  CopyWideField(wide, u"A4", 6);
  EXPECT_EQ(std::u16string(wide, 6), std::u16string(u"A4\0\0\0\0", 6));
}

TEST(FileNamePart, TakesTheLastComponent) {
  EXPECT_EQ(std::u16string(FileNamePart(u"C:\\Windows\\System32\\spool\\PX08.PPD")), u"PX08.PPD");
  EXPECT_EQ(std::u16string(FileNamePart(u"PX08.PPD")), u"PX08.PPD");
  // A path that ends in a separator has an empty last component, not "dir".
  EXPECT_EQ(std::u16string(FileNamePart(u"C:\\dir\\")), u"");
  EXPECT_EQ(std::u16string(FileNamePart(u"/home/u/models/a.ppd")), u"a.ppd");
  EXPECT_STREQ(FileNamePart("C:\\dir\\name.ini"), "name.ini");
  // The cast picks the wide overload, as a bare nullptr would fit the narrow one equally well.
  EXPECT_EQ(FileNamePart(static_cast<LPCWSTR>(nullptr)), nullptr);
}

TEST(DefaultPaperName, FollowsMetricChoice) {
  EXPECT_EQ(std::u16string(DefaultPaperName(true)), u"A4");
  EXPECT_EQ(std::u16string(DefaultPaperName(false)), u"Letter");
}
