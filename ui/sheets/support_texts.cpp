/*
 * Builds display texts and requests out of templates, keys and version numbers, without touching a
 * window. The version and date lines go through FillTemplate, which pads numbers with Decimal and
 * SignedDecimal and checks each conversion against the values it was given. The web address takes
 * its keys through Utf8 and PercentEncoded, and the update program's command line takes its values
 * through QuotedArgument, so separators inside a value stay part of that value. ResourceText
 * supplies strings from a module.
 */
#include "sheets/support_texts.h"

#include <vector>

namespace {

// The host of the support web service.
constexpr char16_t SUPPORT_DESK_HOST[] = u"support.corvane.com";
constexpr char16_t SUPPORT_DESK_PATH[] = u"/cgi-bin/supportdesk.cgi";
constexpr char16_t SUPPORT_DESK_SOURCE[] = u"DRIVER";

// Where the date is shown from: after the month and its separator.
constexpr std::size_t DATE_SHOWN_FROM = 5;
constexpr char16_t NO_MONTH_NAME[] = u"/";

struct ModelNameRow {
  BYTE modelNumber;
  LPCWSTR name;
};

constexpr ModelNameRow MODEL_NAMES[] = {
    {0x60, u"Avocet"}, {0x61, u"Bittern"}, {0x62, u"Harrier"}, {0x63, u"Kittiwake"}, {0x64, u"Curlew"},
    {0x65, u"Lapwing"}, {0x66, u"Gannet"}, {0x67, u"Fulmar"}, {0x68, u"Dunlin"}, {0x69, u"Egret"},
    {0x6A, u"Ibis"}, {0x6B, u"Merlin"}, {0x6C, u"Jacana"},
};

// The loop runs at least once, so 0 gives "0". The width only pads: 7 in width 2 gives "07", 123
// stays "123".
std::u16string Decimal(unsigned long value, std::size_t width) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), u'0');
  return digits;
}

std::u16string SignedDecimal(LONG value, std::size_t width, bool isSigned) {
  if (!isSigned || value >= 0) return Decimal(static_cast<unsigned long>(static_cast<DWORD>(value)), width);
  // The minus sign takes one place of the width: -5 in width 3 gives "-05". The negation is done
  // unsigned, because the lowest LONG has no positive counterpart and negating it signed would
  // overflow.
  return u"-" + Decimal(0UL - static_cast<unsigned long>(static_cast<long>(value)), width > 0 ? width - 1 : 0);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::vector<unsigned char>& bytes, char32_t point) {
  if (point < 0x80) {
    bytes.push_back(static_cast<unsigned char>(point));
  } else if (point < 0x800) {
    bytes.push_back(static_cast<unsigned char>(0xC0 | (point >> 6)));
    bytes.push_back(static_cast<unsigned char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    bytes.push_back(static_cast<unsigned char>(0xE0 | (point >> 12)));
    bytes.push_back(static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F)));
    bytes.push_back(static_cast<unsigned char>(0x80 | (point & 0x3F)));
  } else {
    bytes.push_back(static_cast<unsigned char>(0xF0 | (point >> 18)));
    bytes.push_back(static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F)));
    bytes.push_back(static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F)));
    bytes.push_back(static_cast<unsigned char>(0x80 | (point & 0x3F)));
  }
}

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::vector<unsigned char> Utf8(std::u16string_view text) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t point = text[i];
    if (point >= 0xD800 && point < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Joins a pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
      // which is U+1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (point >= 0xD800 && point < 0xE000) {
      point = 0xFFFD;
    }
    AppendUtf8(bytes, point);
  }
  return bytes;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::u16string FillTemplate(std::u16string_view pattern, std::initializer_list<TemplateValue> values) {
  std::u16string text;
  const TemplateValue* next = values.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != u'%') {
      text.push_back(pattern[i++]);
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
      text.push_back(u'%');
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t width = 0;
    // A leading zero only chooses the padding, the digits after it make the width. The digit loop
    // stops once the width has reached 10, so it cannot pass 99.
    const bool zeros = j < pattern.size() && pattern[j] == u'0';
    if (zeros) ++j;
    while (j < pattern.size() && IsDigit(pattern[j]) && width < 10) width = width * 10 + (pattern[j++] - u'0');
    const char16_t kind = j < pattern.size() ? pattern[j] : u'\0';
    const bool wantsText = kind == u's';
    const bool wantsNumber = kind == u'd' || kind == u'u';
    if ((!wantsText && !wantsNumber) || next == values.end() || next->isText != wantsText) {
      // The part read so far is copied and the value is not used up, so a later conversion of its
      // kind can still take it. j is at least i + 1, so the loop moves on.
      text.append(pattern.substr(i, j - i));
      i = j;
      continue;
    }
    // Zeros go in here, behind a minus sign; blanks are added by the next step, in front of it.
    std::u16string value = wantsText ? std::u16string(next->text) : SignedDecimal(next->number, zeros ? width : 0, kind == u'd');
    if (value.size() < width) value.insert(0, width - value.size(), u' ');
    text += value;
    ++next;
    i = j + 1;
  }
  return text;
}

std::u16string PlainCaption(std::u16string_view caption) {
  std::u16string text;
  for (char16_t c : caption) {
    if (c == u'&') continue;
    // A trailing "\r\n" ends up as "\r" and a blank, which the last loop strips.
    text.push_back(c == u'\n' ? u' ' : c);
  }
  // "Name (&X)" loses its mnemonic: a bracketed single character at the end.
  if (text.size() >= 3 && text.back() == u')' && text[text.size() - 3] == u'(') {
    text.resize(text.size() - 3);
    while (!text.empty() && text.back() == u' ') text.pop_back();
  }
  while (!text.empty() && (text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

std::u16string VersionText(std::u16string_view pattern, std::u16string_view label, WORD driverVersion) {
  return FillTemplate(pattern, {label, LONG{driverVersion >> 8}, LONG{driverVersion & 0xFF}});
}

INT DateMonth(std::u16string_view pattern) {
  if (pattern.size() < 2 || !IsDigit(pattern[0]) || !IsDigit(pattern[1])) return 0;
  return (pattern[0] - u'0') * 10 + (pattern[1] - u'0');
}

std::u16string DateText(std::u16string_view pattern, const std::optional<std::u16string>& monthName) {
  const INT month = DateMonth(pattern);
  if (!monthName || month < 1 || month > 12) return FillTemplate(pattern, {NO_MONTH_NAME});
  // The name goes in before the cut, so the position counts in the filled text; a text of five
  // characters or fewer stays whole.
  const std::u16string date = FillTemplate(pattern, {std::u16string_view(*monthName)});
  return date.size() > DATE_SHOWN_FROM ? date.substr(DATE_SHOWN_FROM) : date;
}

LPCWSTR ModelName(BYTE modelNumber) {
  for (const ModelNameRow& row : MODEL_NAMES) {
    if (row.modelNumber == modelNumber) return row.name;
  }
  return nullptr;
}

std::u16string PercentEncoded(std::u16string_view text) {
  static constexpr char16_t HEX[] = u"0123456789ABCDEF";
  std::u16string encoded;
  for (unsigned char byte : Utf8(text)) {
    if (IsUnreserved(byte)) {
      encoded.push_back(byte);
    } else {
      // Works on bytes, not characters: U+00E9 is C3 A9 in UTF-8 and gives "%C3%A9".
      encoded += {u'%', HEX[byte >> 4], HEX[byte & 0x0F]};
    }
  }
  return encoded;
}

std::u16string SupportDeskAddress(std::u16string_view modelKey, std::u16string_view languageKey) {
  return std::u16string(u"https://") + SUPPORT_DESK_HOST + SUPPORT_DESK_PATH + u"?MDL=" + PercentEncoded(modelKey) +
         u"&LNG=" + PercentEncoded(languageKey) + u"&SRC=" + SUPPORT_DESK_SOURCE;
}

std::u16string QuotedArgument(std::u16string_view argument) {
  // An empty argument gives two quotes, so it still counts as an argument and the ones after it do
  // not move up.
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      // Backslashes are held back until the next character is known, since only those before a
      // quote are doubled: C:\dir stays as it is, while a\"b becomes a\\\"b.
      ++backslashes;
      continue;
    }
    // Backslashes count double before a quote, and the quote itself is escaped.
    if (c == u'"') {
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  // The closing quote follows: trailing backslashes count double too.
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::u16string WebUpdateArguments(std::u16string_view driverName, std::u16string_view productKey,
                                  WORD driverVersion, std::u16string_view languageId) {
  const std::u16string version = FillTemplate(u"%u.%02u", {LONG{driverVersion >> 8}, LONG{driverVersion & 0xFF}});
  return u"-d " + QuotedArgument(driverName) + u" -a " + QuotedArgument(productKey) + u" -v " +
         QuotedArgument(version) + u" -l " + QuotedArgument(languageId);
}

std::optional<std::u16string> ResourceText(HMODULE module, UINT id) {
  LPCWSTR text = nullptr;
  // With a buffer size of 0 LoadStringW stores a pointer to the string inside the module instead
  // of copying it. That string has no terminator to rely on, so it is copied by the returned
  // length and is not cut at any fixed size.
  const INT length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::nullopt;
  return std::u16string(text, static_cast<std::size_t>(length));
}
