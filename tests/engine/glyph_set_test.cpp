/*
 * Asks the engine for the glyph sets of code ranges and checks the tables that come back. Mapping
 * flattens a set's runs into one character-to-handle map and checks the layout on the way, so the
 * tests can compare sets by content. The refusals, for bad arguments and for short memory, are
 * told apart by the last error.
 */
#include "pxwin/winddi_fonts.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "pxwin/ddi.h"
#include "pxwin/kernel.h"

namespace {

// A glyph set freed with GlobalFree, as the driver frees it.
struct GlyphSetFree {
  // GlobalFree returns null on success, so a block that did not come from the global heap shows up
  // as a test failure. unique_ptr skips the call for a null set.
  void operator()(FD_GLYPHSET* set) const { EXPECT_EQ(GlobalFree(set), nullptr); }
};
using GlyphSet = std::unique_ptr<FD_GLYPHSET, GlyphSetFree>;

// Character -> glyph handle over all runs, checking that the runs are sorted,
// maximal and lie inside the block.
std::map<WCHAR, HGLYPH> Mapping(const FD_GLYPHSET& set) {
  std::map<WCHAR, HGLYPH> mapping;
  const auto* begin = reinterpret_cast<const BYTE*>(&set);
  const auto* end = begin + set.cjThis;
  const WCRUN* runs = set.awcrun;
  for (ULONG r = 0; r < set.cRuns; ++r) {
    const WCRUN& run = runs[r];
    EXPECT_GT(run.cGlyphs, 0);
    // The handle arrays must start behind the run array and, by the next check, end inside cjThis.
    EXPECT_GE(reinterpret_cast<const BYTE*>(run.phg), reinterpret_cast<const BYTE*>(runs + set.cRuns));
    EXPECT_LE(reinterpret_cast<const BYTE*>(run.phg + run.cGlyphs), end);
    if (r > 0) {
      // Strictly greater, because a run starting right where the previous one ends should have
      // been merged with it.
      EXPECT_GT(run.wcLow, runs[r - 1].wcLow + runs[r - 1].cGlyphs) << "runs " << r - 1 << " and " << r;
    }
    for (USHORT g = 0; g < run.cGlyphs; ++g) mapping[static_cast<WCHAR>(run.wcLow + g)] = run.phg[g];
  }
  return mapping;
}

TEST(GlyphSet, CoversAll256CodesOfCodePage1252) {
  GlyphSet set(EngComputeGlyphSet(0, 0, 256));
  ASSERT_NE(set, nullptr) << GetLastError();
  EXPECT_EQ(set->cjThis, GlobalSize(set.get()));
  EXPECT_EQ(set->flAccel, GS_8BIT_HANDLES);
  EXPECT_EQ(set->cGlyphsSupported, 256u);
  // ASCII, the five undefined bytes, Latin-1 and the characters of 0x80 ... 0x9F.
  EXPECT_EQ(set->cRuns, 22u);
  EXPECT_EQ(set->awcrun[0].wcLow, 0);
  // Codes 0 to 0x7F map to themselves; 0x80 is the euro sign, U+20AC, so no U+0080 follows and the
  // run ends.
  EXPECT_EQ(set->awcrun[0].cGlyphs, 128);

  const std::map<WCHAR, HGLYPH> mapping = Mapping(*set);
  // A character found in two runs would collapse into one key and make the map smaller than 256.
  ASSERT_EQ(mapping.size(), 256u);
  std::vector<int> codes(256);
  for (const auto& [character, glyph] : mapping) {
    ASSERT_LT(glyph, 256u);
    ++codes[glyph];
  }
  // One count per handle means that no code is missing and none is used twice.
  EXPECT_EQ(codes, std::vector<int>(256, 1));
  const std::pair<WCHAR, HGLYPH> expected[] = {
      {u'\0', 0x00},    {u'A', 0x41},     {u'\u20AC', 0x80}, {u'\u201A', 0x82}, {u'\u0192', 0x83},
      {u'\u2122', 0x99}, {u'\u0178', 0x9F}, {u'\u0081', 0x81}, {u'\u009D', 0x9D}, {u'\u00A0', 0xA0},
      {u'\u00FF', 0xFF}, {u'\u017D', 0x8E}, {u'\u02DC', 0x98},
  };
  for (const auto& [character, glyph] : expected) {
    ASSERT_TRUE(mapping.contains(character)) << static_cast<int>(character);
    EXPECT_EQ(mapping.at(character), glyph) << static_cast<int>(character);
  }

  // Code page 1252 named outright gives the same set.
  GlyphSet named(EngComputeGlyphSet(1252, 0, 256));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->cjThis, set->cjThis);
  // The sets are compared through their maps, since the phg pointers differ from block to block.
  EXPECT_EQ(Mapping(*named), mapping);
}

TEST(GlyphSet, PartOfTheCodes) {
  GlyphSet printable(EngComputeGlyphSet(0, 32, 96));
  ASSERT_NE(printable, nullptr);
  EXPECT_EQ(printable->cRuns, 1u);
  EXPECT_EQ(printable->cGlyphsSupported, 96u);
  EXPECT_EQ(printable->awcrun[0].wcLow, u' ');
  EXPECT_EQ(printable->awcrun[0].phg[0], 32u);
  EXPECT_EQ(printable->awcrun[0].phg[95], 127u);

  GlyphSet euro(EngComputeGlyphSet(0, 0x80, 1));
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(euro->cRuns, 1u);
  EXPECT_EQ(euro->awcrun[0].wcLow, u'\u20AC');
  EXPECT_EQ(euro->awcrun[0].cGlyphs, 1);
  EXPECT_EQ(euro->awcrun[0].phg[0], 0x80u);
}

TEST(GlyphSet, RefusesOtherCodePagesAndRanges) {
  // Code 200 with a count of 57 ends one past the last code, 255; 200 + 56 would just fit.
  const INT cases[][3] = {{932, 0, 256}, {65001, 0, 256}, {0, -1, 10}, {0, 0, 0}, {0, 200, 57}, {0, 0, 257}, {0, 256, 1}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(EngComputeGlyphSet(c[0], c[1], c[2]), nullptr) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // A countdown of 0 makes the next allocation fail.
  PxSetAllocFailureCountdown(0);
  SetLastError(0);
  EXPECT_EQ(EngComputeGlyphSet(0, 0, 256), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
