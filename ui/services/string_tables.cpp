#include "services/string_tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct KeywordString {
  const char* keyword;
  UINT stringId;
};

constexpr KeywordString PAPER_KEYWORDS[] = {
    {"A4", 553},         {"A5", 554},
    {"B5", 555},         {"Com10", 556},
    {"DL", 557},         {"C5", 558},
    {"Monarch", 559},    {"OrganizerJ", 560},
    {"OrganizerK", 561}, {"OrganizerL", 562},
    {"OrganizerM", 563}, {"3x5", 564},
    {"A4Long", 565},     {"User", 566},
    {"Oficio", 4221},    {"LetterShortEdge", 567},
    {"LetterLongEdge", 568}, {"A4ShortEdge", 569},
    {"A4LongEdge", 570}, {"ExecutiveShortEdge", 571},
    {"ExecutiveLongEdge", 572}, {"A6", 2012},
    {"B6", 573},         {"A3", 574},
    {"Ledger", 575},     {"B5ShortEdge", 576},
    {"B5LongEdge", 577}, {"JISB4", 578},
    {"Letter", 550},     {"Legal", 551},
    {"Executive", 552},  {"JISB5", 4204},
    {"Postcard", 4205},  {"JE4", 4206},
    {"JL3", 4207},       {"DLYOKO", 4233},
};

// Searched in this order: "A4" is a paper word here too.
constexpr KeywordString OPTION_KEYWORDS[] = {
    {"Regular", 392},      {"Thin", 2010},       {"Thick", 393},      {"Thicker", 2000},
    {"Bond", 2020},        {"Transparency", 394}, {"Envelopes", 3985}, {"Env-thick", 3986},
    {"Env-thin", 3987},    {"AutoSelect", 3062}, {"Upper", 3048},     {"Lower", 3049},
    {"Cassette", 3048},    {"Tray", 3048},       {"Tray1", 3048},     {"Tray2", 3049},
    {"Tray3", 3050},       {"Tray4", 3051},      {"Dual", 3062},      {"MPTray", 3052},
    {"ManualFeed", 1088},  {"Tower1", 3054},     {"Tower2", 3055},    {"Tower3", 3056},
    {"Tower4", 3057},      {"Tower5", 3058},     {"Tower6", 3059},    {"Tower7", 3060},
    {"TrayID1", 3904},     {"TrayID2", 3905},    {"TrayID3", 3906},   {"TrayID4", 3907},
    {"Normal", 40062},     {"2in1", 40063},      {"4in1", 40064},     {"25Save", 40068},
    {"50Save", 40069},     {"Auto", 1110},       {"OFF", 1109},       {"LTR", 1111},
    {"A4", 1113},          {"LGL", 1112},        {"Default", 348},    {"Light", 349},
    {"Medium", 350},       {"Dark", 351},        {"Off", 352},        {"On", 353},
    {"Raster", 40108},     {"HPGL2", 40109},
};
static_assert(std::size(OPTION_KEYWORDS) == 50);

struct PaperCode {
  const char* name;
  WORD code;
};

constexpr PaperCode PAPER_CODES[] = {
    {"A4", 9},         {"Letter", 1},       {"Legal", 5},        {"Executive", 7},   {"A5", 11},
    {"B5", 34},        {"JISB5", 13},       {"B6", 35},          {"Com10", 20},      {"Monarch", 37},
    {"DL", 27},        {"C5", 28},          {"C4", 30},          {"User", 256},      {"OrganizerJ", 257},
    {"OrganizerK", 258}, {"OrganizerL", 259}, {"OrganizerM", 260}, {"A6", 70},       {"A4Long", 262},
    {"3x5", 261},      {"Postcard", 43},    {"JE4", 91},         {"JL3", 73},
};

constexpr WORD UNKNOWN_PAPER_CODE = 1;

template <class Row, std::size_t N>
const Row* FindRow(const Row (&table)[N], const char* keyword, const char* Row::*key) {
  if (keyword == nullptr) return nullptr;
  for (const Row& row : table) {
    if (std::strcmp(row.*key, keyword) == 0) return &row;
  }
  return nullptr;
}

}  // namespace

UINT PaperKeywordString(const char* keyword) {
  const KeywordString* row = FindRow(PAPER_KEYWORDS, keyword, &KeywordString::keyword);
  return row == nullptr ? 0 : row->stringId;
}

UINT OptionKeywordString(const char* keyword) {
  const KeywordString* row = FindRow(OPTION_KEYWORDS, keyword, &KeywordString::keyword);
  return row == nullptr ? 0 : row->stringId;
}

WORD PaperCodeOfName(const char* name) {
  const PaperCode* row = FindRow(PAPER_CODES, name, &PaperCode::name);
  return row == nullptr ? UNKNOWN_PAPER_CODE : row->code;
}

bool CopyNameField(LPWSTR field, std::u16string_view text, DWORD room) {
  if (room == 0) return text.empty();
  std::size_t count = std::min<std::size_t>(text.size(), room - 1);
  if (count < text.size() && count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
  std::fill_n(field, room, u'\0');
  std::copy_n(text.begin(), count, field);
  return count == text.size();
}

void LoadStringEntry(HMODULE module, UINT id, LPWSTR entry, DWORD width) {
  const WCHAR* text = nullptr;
  // Size 0 answers a pointer to the string itself, so the cut is ours to make.
  const INT length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  CopyNameField(entry, length > 0 && text != nullptr ? std::u16string_view(text, static_cast<std::size_t>(length))
                                                     : std::u16string_view(),
                width);
}
