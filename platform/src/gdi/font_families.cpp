// The installed font families: the families of the font files in the
// system's font folder, read once with FreeType, and the Windows names of
// the families that have metric-compatible letters there.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gdi/gdi_objects.h"

namespace {

// Answers which font families exist and which face name a DC's font really gets. The first
// question triggers one scan of the font folder; the sorted list is then kept for the life of the
// process and shared by enumeration and name lookup. Windows names are added after the scan, so
// they appear only when their counterpart was found. Names are compared without regard to ASCII
// case, and a font file that cannot be opened is skipped without an error.
constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype";
// What the system draws a face it does not have with.
constexpr const char16_t* SUBSTITUTE_FACE = u"DejaVu Sans";
// A folder of more font files than this is not read further.
constexpr std::size_t FILES_MAX = 4096;

struct Alias {
  const char16_t* windowsName;
  const char16_t* family;
};
// The family column must match the name in the font file exactly, because ReadFamilies compares it
// with case.
constexpr Alias ALIASES[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Courier New", u"Liberation Mono"},
    {u"Times New Roman", u"Liberation Serif"},
};

struct Family {
  std::u16string name;
  bool fixedPitch = false;
};

// Folds ASCII letters only, so accented letters must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

bool IsFontFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // Setting bit 0x20 lowers ASCII letters and leaves the dot and digits as they are, so ".TTF"
  // becomes ".ttf".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(c | 0x20); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

void AddFamily(std::vector<Family>& families, const std::u16string& name, bool fixedPitch) {
  // A name must leave room for its terminator in a LOGFONTW. EnumFontFamiliesExW relies on this
  // when it copies names without checking their length.
  if (name.empty() || name.size() >= LF_FACESIZE) return;
  // The first entry of a name wins, so the regular, bold and italic files of one family give a
  // single entry.
  if (std::any_of(families.begin(), families.end(), [&](const Family& f) { return SameName(f.name, name); })) return;
  families.push_back({name, fixedPitch});
}

std::vector<Family> ReadFamilies() {
  std::vector<Family> families;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return families;
  std::error_code error;
  std::size_t files = 0;
  // The error-code forms keep a missing or unreadable folder from throwing; the loop just ends
  // with what was found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(FONT_FOLDER, error);
       !error && it != std::filesystem::recursive_directory_iterator() && files < FILES_MAX; it.increment(error)) {
    if (!it->is_regular_file(error) || !IsFontFile(it->path())) continue;
    ++files;
    FT_Face face = nullptr;
    // Opens only the first face of a file, so a collection contributes one family.
    if (FT_New_Face(library, it->path().c_str(), 0, &face) != 0) continue;
    if (face->family_name != nullptr) {
      std::u16string name;
      for (const char* c = face->family_name; *c != '\0'; ++c) name.push_back(static_cast<unsigned char>(*c));
      AddFamily(families, name, FT_IS_FIXED_WIDTH(face));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  // Runs after the scan so that targets can be found. An installed font that already bears the
  // Windows name keeps its own entry.
  for (const Alias& alias : ALIASES) {
    const auto target = std::find_if(families.begin(), families.end(), [&](const Family& f) { return f.name == alias.family; });
    if (target != families.end()) AddFamily(families, alias.windowsName, target->fixedPitch);
  }
  // Directory order is unspecified; sorting makes enumeration repeatable.
  std::sort(families.begin(), families.end(), [](const Family& a, const Family& b) { return a.name < b.name; });
  return families;
}

const std::vector<Family>& Families() {
  // The list is built on first use and not changed afterwards, so the pointers Installed returns
  // stay valid.
  static const std::vector<Family> families = ReadFamilies();
  return families;
}

const Family* Installed(const std::u16string& name) {
  for (const Family& family : Families()) {
    if (SameName(family.name, name)) return &family;
  }
  return nullptr;
}

std::u16string FaceOf(const LOGFONTW& font) {
  // The name ends at the first null or at the end of the array, so an unterminated name is not
  // read past its bounds.
  return std::u16string(font.lfFaceName, std::find(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0'));
}

}  // namespace

PXWINAPI INT EnumFontFamiliesExW(HDC, const LOGFONTW* filter, FONTENUMPROCW proc, LPARAM data, DWORD) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string wanted = filter != nullptr ? FaceOf(*filter) : std::u16string();
  // Stays 1 when no family matches; otherwise the last callback's answer is returned, and an
  // answer of 0 stops the listing.
  INT answer = 1;
  for (const Family& family : Families()) {
    if (!wanted.empty() && !SameName(family.name, wanted)) continue;
    ENUMLOGFONTEXW font{};
    // The structure starts zeroed and AddFamily limits the length, so the copied name is already
    // terminated.
    std::copy(family.name.begin(), family.name.end(), font.elfLogFont.lfFaceName);
    std::copy(family.name.begin(), family.name.end(), font.elfFullName);
    std::copy_n(u"Regular", 7, font.elfStyle);
    std::copy_n(u"Western", 7, font.elfScript);
    font.elfLogFont.lfWeight = FW_NORMAL;
    font.elfLogFont.lfCharSet = filter != nullptr ? filter->lfCharSet : DEFAULT_CHARSET;
    font.elfLogFont.lfPitchAndFamily = static_cast<BYTE>(family.fixedPitch ? 1 : 2);
    TEXTMETRICW metrics{};
    metrics.tmWeight = FW_NORMAL;
    metrics.tmPitchAndFamily = font.elfLogFont.lfPitchAndFamily;
    metrics.tmCharSet = font.elfLogFont.lfCharSet;
    answer = proc(&font.elfLogFont, &metrics, TRUETYPE_FONTTYPE, data);
    if (answer == 0) break;
  }
  return answer;
}

PXWINAPI INT GetTextFaceW(HDC handle, INT count, LPWSTR face) {
  pxgdi::Dc* dc = pxgdi::DcOf(handle);
  if (dc == nullptr || (face != nullptr && count <= 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const Family* family = Installed(FaceOf(pxgdi::FontIn(*dc).logical));
  // A face that is not installed is reported as the substitute, not as the name the caller asked
  // for.
  const std::u16string name = family != nullptr ? family->name : SUBSTITUTE_FACE;
  if (face == nullptr) return static_cast<INT>(name.size() + 1);
  // One place is kept for the terminator. With count 5, "Liberation Sans" is cut to "Libe" and the
  // answer is 5.
  const std::size_t copied = std::min(name.size(), static_cast<std::size_t>(count - 1));
  std::copy_n(name.begin(), copied, face);
  face[copied] = u'\0';
  return static_cast<INT>(copied + 1);
}
