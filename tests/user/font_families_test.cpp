// The platform's font families and the face a DC draws with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pxwin/gdi.h"

namespace {

INT CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM faces) {
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  reinterpret_cast<std::vector<std::u16string>*>(faces)->emplace_back(font->lfFaceName);
  return 1;
}

INT StopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 0;
}

// The installed families in name order, one each, the Windows names of the
// metric-compatible ones among them; a face filter picks one family without
// regard to case, and a DC's face is the family or the system's substitute.
TEST(FontFamilies, AreTheInstalledOnesAndTheSubstituteIsNamed) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::u16string> faces;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0), 1);
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
  for (const char16_t* face : {u"Arial", u"Courier New", u"DejaVu Sans", u"Liberation Sans", u"Times New Roman"}) {
    EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << std::string(face, face + 5);
  }
  LOGFONTW one{};
  std::copy_n(u"dejavu sans", 11, one.lfFaceName);
  faces.clear();
  EnumFontFamiliesExW(dc, &one, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  EXPECT_EQ(faces, std::vector<std::u16string>{u"DejaVu Sans"});
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, nullptr, 0, 0), 0);

  const struct {
    const char16_t* asked;
    const char16_t* drawn;
  } cases[] = {{u"times new roman", u"Times New Roman"}, {u"No Such Face", u"DejaVu Sans"}};
  for (const auto& c : cases) {
    LOGFONTW logical{};
    std::copy_n(c.asked, std::char_traits<char16_t>::length(c.asked), logical.lfFaceName);
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ old = SelectObject(dc, font);
    WCHAR face[LF_FACESIZE] = {};
    EXPECT_EQ(GetTextFaceW(dc, LF_FACESIZE, face), static_cast<INT>(std::char_traits<char16_t>::length(c.drawn) + 1));
    EXPECT_EQ(std::u16string(face), c.drawn);
    WCHAR cut[4] = {};
    EXPECT_EQ(GetTextFaceW(dc, 4, cut), 4);
    EXPECT_EQ(std::u16string(cut), std::u16string(c.drawn).substr(0, 3));
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EXPECT_EQ(GetTextFaceW(nullptr, LF_FACESIZE, nullptr), 0);
  DeleteDC(dc);
}

}  // namespace
