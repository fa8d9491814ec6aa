// EngComputeGlyphSet: the Unicode runs of a single-byte code page's codes.
#include <algorithm>
#include <array>
#include <utility>

#include "pxwin/ddi.h"
#include "pxwin/kernel.h"

PXWINAPI FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  // Comparing with 256 - nFirstChar avoids a sum that could overflow. From code 32 on, 224
  // characters pass and 225 are refused.
  if ((nCodePage != static_cast<INT>(CP_ACP) && nCodePage != static_cast<INT>(CP_1252)) || nFirstChar < 0 ||
      cChars <= 0 || cChars > 256 - nFirstChar) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::array<char, 256> codes{};
  std::array<WCHAR, 256> characters{};
  for (INT i = 0; i < cChars; ++i) codes[i] = static_cast<char>(nFirstChar + i);
  // Both accepted code pages are converted as 1252. Each code must give exactly one character, so
  // any other count is a failure.
  if (MultiByteToWideChar(CP_1252, 0, codes.data(), cChars, characters.data(), cChars) != cChars) return nullptr;

  // (character, code) sorted by character; a character two codes map to keeps the lower code.
  std::array<std::pair<WCHAR, HGLYPH>, 256> glyphs{};
  for (INT i = 0; i < cChars; ++i) glyphs[i] = {characters[i], static_cast<HGLYPH>(nFirstChar + i)};
  // The stable sort leaves equal characters in code order, and std::unique keeps the first of each
  // group.
  std::stable_sort(glyphs.begin(), glyphs.begin() + cChars,
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto end = std::unique(glyphs.begin(), glyphs.begin() + cChars,
                               [](const auto& a, const auto& b) { return a.first == b.first; });
  const auto count = static_cast<ULONG>(end - glyphs.begin());
  ULONG runCount = 1;
  // A run ends where the next character is not the previous one plus 1: A, B, D make two runs.
  for (ULONG i = 1; i < count; ++i) runCount += glyphs[i].first != glyphs[i - 1].first + 1 ? 1 : 0;

  // One block: the header, the runs, then every run's handles in order.
  const SIZE_T size = offsetof(FD_GLYPHSET, awcrun) + runCount * sizeof(WCRUN) + count * sizeof(HGLYPH);
  // GPTR zeroes the block, and the loop below relies on it: a null phg marks a run not yet
  // started. The phg pointers lead into this same block, so a bytewise copy would still point at
  // the original.
  auto* set = static_cast<FD_GLYPHSET*>(GlobalAlloc(GPTR, size));
  if (set == nullptr) return nullptr;
  set->cjThis = static_cast<ULONG>(size);
  set->flAccel = GS_8BIT_HANDLES;
  set->cGlyphsSupported = count;
  set->cRuns = runCount;
  WCRUN* runs = set->awcrun;
  HGLYPH* handles = reinterpret_cast<HGLYPH*>(runs + runCount);
  ULONG run = 0;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0 && glyphs[i].first != glyphs[i - 1].first + 1) ++run;
    if (runs[run].phg == nullptr) runs[run] = {glyphs[i].first, 0, handles + i};
    ++runs[run].cGlyphs;
    handles[i] = glyphs[i].second;
  }
  return set;
}
