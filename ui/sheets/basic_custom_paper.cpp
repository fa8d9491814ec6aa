// The user-defined paper store and the units of the User Defined Size dialog.
#include "sheets/basic_custom_paper.h"

#include <algorithm>

#include "pxwin/kernel.h"
#include "services/decimal_text.h"

namespace {

constexpr std::size_t MAX_NUMBER_DIGITS = 6;

std::optional<WORD> ParseWord(std::u16string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  DWORD value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<DWORD>(c - u'0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<WORD>(value);
}

// One record without its ";": name, unit, width, height.
std::optional<CustomPaper> ParseRecord(std::u16string_view record) {
  std::size_t cut[3];
  std::size_t end = record.size();
  for (int i = 2; i >= 0; --i) {
    const std::size_t comma = record.rfind(u',', end == 0 ? 0 : end - 1);
    if (comma == std::u16string_view::npos || end == 0) return std::nullopt;
    cut[i] = comma;
    end = comma;
  }
  const std::u16string_view name = record.substr(0, cut[0]);
  const auto unit = ParseWord(record.substr(cut[0] + 1, cut[1] - cut[0] - 1));
  const auto width = ParseWord(record.substr(cut[1] + 1, cut[2] - cut[1] - 1));
  const auto height = ParseWord(record.substr(cut[2] + 1));
  if (name.empty() || name.size() > CUSTOM_PAPER_NAME_ROOM || !unit || *unit > UNIT_INCH || !width || !height) {
    return std::nullopt;
  }
  return CustomPaper{std::u16string(name), *unit, *width, *height};
}

}  // namespace

std::vector<CustomPaper> ParseCustomPapers(std::span<const BYTE> value) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    const auto c = static_cast<char16_t>(value[i] | (value[i + 1] << 8));
    if (c == u'\0') break;
    text.push_back(c);
  }
  std::vector<CustomPaper> papers;
  std::size_t start = 0;
  while (start < text.size() && papers.size() < CUSTOM_PAPER_LIMIT) {
    const std::size_t end = text.find(u';', start);
    if (end == std::u16string::npos) break;  // a record cut short
    if (auto paper = ParseRecord(std::u16string_view(text).substr(start, end - start))) papers.push_back(*paper);
    start = end + 1;
  }
  return papers;
}

std::vector<BYTE> FormatCustomPapers(std::span<const CustomPaper> papers) {
  std::u16string text;
  for (const CustomPaper& paper : papers) {
    text += paper.name + u"," + Decimal(paper.unit) + u"," + Decimal(paper.width) + u"," + Decimal(paper.height) + u";";
  }
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

bool IsStorableName(std::u16string_view name) {
  return !name.empty() && name.size() <= CUSTOM_PAPER_NAME_ROOM && name.find_first_of(u",;") == std::u16string_view::npos;
}

StoreResult StoreCustomPaper(std::vector<CustomPaper>& papers, const CustomPaper& paper) {
  if (!IsStorableName(paper.name)) return StoreResult::BAD_NAME;
  for (CustomPaper& stored : papers) {
    if (stored.name == paper.name) {
      stored = paper;
      return StoreResult::REPLACED;
    }
  }
  if (papers.size() >= CUSTOM_PAPER_LIMIT) return StoreResult::FULL;
  papers.push_back(paper);
  return StoreResult::STORED;
}

bool RemoveCustomPaper(std::vector<CustomPaper>& papers, std::u16string_view name) {
  const auto found = std::find_if(papers.begin(), papers.end(), [&](const CustomPaper& p) { return p.name == name; });
  if (found == papers.end()) return false;
  papers.erase(found);
  return true;
}

INT ToDisplayUnits(WORD tenthsMm, WORD unit) {
  return unit == UNIT_INCH ? MulDiv(tenthsMm, 100, 254) : tenthsMm;
}

WORD FromDisplayUnits(INT value, WORD unit, WORD minimum, WORD maximum) {
  if (unit != UNIT_INCH) return static_cast<WORD>(std::clamp<INT>(value, 0, 0xFFFF));
  // The limits in inches are rounded; typing one back gives the limit.
  if (value == ToDisplayUnits(minimum, UNIT_INCH)) return minimum;
  if (value == ToDisplayUnits(maximum, UNIT_INCH)) return maximum;
  return static_cast<WORD>(std::clamp<INT>(MulDiv(value, 254, 100), 0, 0xFFFF));
}

std::u16string FormatDisplay(INT value, WORD unit) {
  const INT scale = unit == UNIT_INCH ? 100 : 10;
  std::u16string fraction = Decimal(static_cast<DWORD>(value % scale));
  while (fraction.size() < (unit == UNIT_INCH ? 2u : 1u)) fraction.insert(fraction.begin(), u'0');
  return Decimal(static_cast<DWORD>(value / scale)) + u"." + fraction;
}

std::optional<INT> ParseDisplay(std::u16string_view text, WORD unit) {
  const std::size_t decimals = unit == UNIT_INCH ? 2 : 1;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  INT whole = 0;
  std::size_t wholeDigits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++wholeDigits) {
    if (wholeDigits == MAX_NUMBER_DIGITS) return std::nullopt;
    whole = whole * 10 + (text[i] - u'0');
  }
  INT fraction = 0;
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++fractionDigits) {
      if (fractionDigits == decimals) return std::nullopt;
      fraction = fraction * 10 + (text[i] - u'0');
    }
  }
  if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
  for (std::size_t d = fractionDigits; d < decimals; ++d) fraction *= 10;
  const INT value = whole * (unit == UNIT_INCH ? 100 : 10) + fraction;
  return negative ? -value : value;
}

std::optional<WORD> ReadSize(std::u16string_view text, WORD unit, WORD minimum, WORD maximum) {
  const std::optional<INT> value = ParseDisplay(text, unit);
  if (!value || *value < ToDisplayUnits(minimum, unit) || *value > ToDisplayUnits(maximum, unit)) return std::nullopt;
  return FromDisplayUnits(*value, unit, minimum, maximum);
}
