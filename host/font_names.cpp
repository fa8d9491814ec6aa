/*
 * Splits a document's font name into family and style. A subset tag is removed first, the rest is
 * cut at the first comma or hyphen, and each half loses one vendor suffix before the family is
 * spaced and the style reduced to a plain form. A name without a separator gives an empty style.
 */
#include "host/font_names.h"

#include <cctype>

namespace {

// Vendors' suffixes that are not part of the family or style.
std::string WithoutSuffix(std::string text) {
  // The longest suffix stands first because just one is removed: "TimesNewRomanPSMT" loses "PSMT"
  // at once, where "MT" first would leave "PS" behind.
  for (const char* suffix : {"PSMT", "MT", "PS"}) {
    const std::string s = suffix;
    if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0) {
      text.erase(text.size() - s.size());
      break;
    }
  }
  return text;
}

// "TimesNewRoman" as "Times New Roman"; a name with blanks stays as it is.
std::string Spaced(const std::string& name) {
  if (name.find(' ') != std::string::npos) return name;
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) out.push_back(' ');
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Bold and italic are found anywhere and in any case, so "SemiBoldItalic" gives "Bold Italic"; a
// word for the regular style gives an empty string, and others, such as "CondensedLight", are just
// spaced.
std::string StyleOf(std::string style) {
  std::string lower;
  for (char c : style) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const bool bold = lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos;
  const bool italic = lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
  if (bold && italic) return "Bold Italic";
  if (bold) return "Bold";
  if (italic) return "Italic";
  if (lower.empty() || lower == "regular" || lower == "roman" || lower == "normal" || lower == "book") return "";
  return Spaced(style);
}

}  // namespace

FontNames FontNamesOf(const std::string& documentName) {
  std::string name = documentName;
  // A subset's tag: six capitals and a plus sign.
  if (name.size() > 7 && name[6] == '+') {
    bool tag = true;
    for (size_t i = 0; i < 6; ++i) tag = tag && std::isupper(static_cast<unsigned char>(name[i]));
    if (tag) name.erase(0, 7);
  }
  const size_t split = name.find_first_of(",-");
  std::string family = WithoutSuffix(name.substr(0, split));
  std::string style = split == std::string::npos ? "" : WithoutSuffix(name.substr(split + 1));
  return {Spaced(family), StyleOf(style)};
}
