/*
 * Turns the bytes of an INI file into a list of classified lines, answers lookups and edits on
 * that list, and turns it back into bytes. Every line keeps its raw text next to the parsed kind,
 * name and value: lookups use the parsed fields, while writing uses only the raw text. An edit
 * therefore replaces a whole line through Classify, so that both views agree. Names compare
 * without case, and lookups and key edits see only the first section of a given name.
 */
#include "profile/ini_file.h"

#include <algorithm>

#include "kernel/utf.h"
#include "pxwin/kernel.h"
#include "spooler/wide.h"

namespace {

// A line feed is not listed because ParseIni has already split the text there.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The text without surrounding blanks and without NULs, which no name or
// value of the profile functions can hold.
std::u16string Clean(std::u16string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  std::u16string cleaned(text.substr(start, end - start));
  // NULs go after the trimming, so a blank that stood behind a leading NUL can end up at the front
  // of the result.
  std::erase(cleaned, u'\0');
  return cleaned;
}

IniLine Classify(std::u16string text) {
  IniLine line;
  std::u16string trimmed = Clean(text);
  // The untrimmed text is stored, since SerializeIni writes it back; trimmed must be computed
  // before this move.
  line.text = std::move(text);
  if (trimmed.empty() || trimmed.front() == u';') return line;
  if (trimmed.front() == u'[') {
    // The last bracket closes the name and whatever follows it is ignored: "[ a ] x" names the
    // section "a". A header without a closing bracket stays OTHER.
    std::size_t close = trimmed.rfind(u']');
    if (close != std::u16string::npos) {
      line.kind = IniLine::SECTION;
      line.name = Clean(std::u16string_view(trimmed).substr(1, close - 1));
    }
    return line;
  }
  // Only the first equals sign splits, so "p = a=b" gives the name "p" and the value "a=b".
  std::size_t equals = trimmed.find(u'=');
  if (equals == std::u16string::npos || equals == 0) return line;
  line.kind = IniLine::KEY;
  line.name = Clean(std::u16string_view(trimmed).substr(0, equals));
  line.value = Clean(std::u16string_view(trimmed).substr(equals + 1));
  // The name can still be empty here when removing a NUL left only blanks before the equals sign.
  if (line.name.empty()) line.kind = IniLine::OTHER;
  return line;
}

std::u16string Decode(const std::vector<BYTE>& bytes, IniEncoding& encoding) {
  std::u16string text;
  auto starts = [&](std::initializer_list<BYTE> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) {
    bool little = bytes[0] == 0xFF;
    encoding = little ? IniEncoding::UTF16_LE : IniEncoding::UTF16_BE;
    // The bound i + 1 drops an odd last byte. The bytes 41 00 give U+0041 when little-endian and
    // U+4100 when big-endian.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(little ? static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8)
                            : static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
    }
  } else if (starts({0xEF, 0xBB, 0xBF})) {
    encoding = IniEncoding::UTF8;
    Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3), text, false);
  } else {
    encoding = IniEncoding::ANSI;
    // MultiByteToWideChar fails for a length of zero, so an empty file skips the call and gives
    // empty text.
    if (!bytes.empty()) {
      const char* data = reinterpret_cast<const char*>(bytes.data());
      int size = static_cast<int>(bytes.size());
      text.resize(bytes.size());
      text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_1252, 0, data, size, text.data(), size)));
    }
  }
  return text;
}

// The ANSI bytes of the text, or none when a character is not in the code page.
std::optional<std::string> Ansi(const std::u16string& text) {
  if (text.empty()) return std::string();
  int count = static_cast<int>(text.size());
  std::string bytes(text.size(), '\0');
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(CP_1252, 0, text.data(), count, bytes.data(), count, nullptr, &lossy);
  // The code page has one byte per character, so any other count means that the conversion failed.
  if (lossy || size != count) return std::nullopt;
  return bytes;
}

// Index range of the first section of that name: its header and the lines up
// to the next header.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const IniDocument& document,
                                                               std::u16string_view section) {
  const std::vector<IniLine>& lines = document.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != IniLine::SECTION || !EqualsNoCase(lines[i].name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != IniLine::SECTION) ++end;
    return std::make_pair(i, end);
  }
  return std::nullopt;
}

void AddOnce(std::vector<std::u16string>& names, const std::u16string& name) {
  for (const std::u16string& known : names) {
    if (EqualsNoCase(known, name)) return;
  }
  names.push_back(name);
}

IniLine KeyLine(std::u16string_view key, std::u16string_view value) {
  std::u16string text(key);
  text += u'=';
  text += value;
  // Reparsing the joined text gives the same fields as reading the line from a file. The key must
  // not start with ';' or '[' or contain '=', or the line is classified differently;
  // WritePrivateProfileStringW checks this beforehand.
  return Classify(std::move(text));
}

}  // namespace

IniDocument ParseIni(const std::vector<BYTE>& bytes) {
  IniDocument document;
  std::u16string text = Decode(bytes, document.encoding);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    // A last line without a line feed runs to the end of the text. Text that ends in a line feed
    // adds no empty line after it, because start then equals the size.
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    // SerializeIni adds its own CR LF, so a CR kept here would be doubled on writing.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    document.lines.push_back(Classify(std::move(line)));
    start = end + 1;
  }
  return document;
}

std::vector<BYTE> SerializeIni(const IniDocument& document) {
  std::u16string text;
  for (const IniLine& line : document.lines) {
    text += line.text;
    text += u"\r\n";
  }
  std::vector<BYTE> bytes;
  if (document.encoding == IniEncoding::ANSI) {
    // Text that does not fit falls through to the UTF-16 code below, where ANSI counts as
    // little-endian. The mark written there makes the next ParseIni read the file as UTF-16LE.
    if (std::optional<std::string> ansi = Ansi(text)) return std::vector<BYTE>(ansi->begin(), ansi->end());
  }
  if (document.encoding == IniEncoding::UTF8) {
    std::string utf8;
    Utf8FromUtf16(text, utf8, false);
    bytes = {0xEF, 0xBB, 0xBF};
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return bytes;
  }
  bool little = document.encoding != IniEncoding::UTF16_BE;
  bytes = little ? std::vector<BYTE>{0xFF, 0xFE} : std::vector<BYTE>{0xFE, 0xFF};
  for (char16_t c : text) {
    BYTE low = static_cast<BYTE>(c & 0xFF);
    BYTE high = static_cast<BYTE>(c >> 8);
    bytes.push_back(little ? low : high);
    bytes.push_back(little ? high : low);
  }
  return bytes;
}

std::vector<std::u16string> IniSectionNames(const IniDocument& document) {
  std::vector<std::u16string> names;
  for (const IniLine& line : document.lines) {
    if (line.kind == IniLine::SECTION) AddOnce(names, line.name);
  }
  return names;
}

std::optional<std::vector<std::u16string>> IniKeyNames(const IniDocument& document, std::u16string_view section) {
  auto range = FindSection(document, section);
  // No section gives none, while a section without keys gives an empty list.
  if (!range) return std::nullopt;
  std::vector<std::u16string> names;
  for (std::size_t i = range->first + 1; i < range->second; ++i) {
    if (document.lines[i].kind == IniLine::KEY) AddOnce(names, document.lines[i].name);
  }
  return names;
}

std::optional<std::u16string> IniValue(const IniDocument& document, std::u16string_view section,
                                       std::u16string_view key) {
  auto range = FindSection(document, section);
  if (!range) return std::nullopt;
  for (std::size_t i = range->first + 1; i < range->second; ++i) {
    const IniLine& line = document.lines[i];
    // The first of several equal keys wins, and it is also the one that IniSetValue changes.
    if (line.kind == IniLine::KEY && EqualsNoCase(line.name, key)) return line.value;
  }
  return std::nullopt;
}

void IniSetValue(IniDocument& document, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) {
  std::vector<IniLine>& lines = document.lines;
  auto range = FindSection(document, section);
  if (!range) {
    // A blank line parts the new section from the text before it, unless the document is empty or
    // already ends in a blank line.
    if (!lines.empty() && !Clean(lines.back().text).empty()) lines.push_back(IniLine{});
    lines.push_back(Classify(u"[" + std::u16string(section) + u"]"));
    lines.push_back(KeyLine(key, value));
    return;
  }
  // Starting right below the header serves a section that is empty or holds only blank lines. For
  // "[a]", "x=1", a blank line and "[b]", insertAt goes from 1 to 2, so the new key lands above
  // the blank line.
  std::size_t insertAt = range->first + 1;
  for (std::size_t i = range->first + 1; i < range->second; ++i) {
    IniLine& line = lines[i];
    if (line.kind == IniLine::KEY && EqualsNoCase(line.name, key)) {
      // The key keeps the spelling it has in the file.
      line = KeyLine(line.name, value);
      return;
    }
    // New keys go after the section's last non-blank line, before the blank
    // lines that part it from the next section.
    if (!Clean(line.text).empty()) insertAt = i + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), KeyLine(key, value));
}

bool IniDeleteKey(IniDocument& document, std::u16string_view section, std::u16string_view key) {
  auto range = FindSection(document, section);
  if (!range) return false;
  auto first = document.lines.begin() + static_cast<std::ptrdiff_t>(range->first + 1);
  auto last = document.lines.begin() + static_cast<std::ptrdiff_t>(range->second);
  // Removes every line with this key in the section, not just the first, and keeps the order of
  // the rest.
  auto kept = std::remove_if(first, last, [&](const IniLine& line) {
    return line.kind == IniLine::KEY && EqualsNoCase(line.name, key);
  });
  // False lets WritePrivateProfileStringW leave the file unwritten.
  if (kept == last) return false;
  document.lines.erase(kept, last);
  return true;
}

bool IniDeleteSection(IniDocument& document, std::u16string_view section) {
  bool removed = false;
  // Unlike IniDeleteKey, this removes all sections of the name. Each pass searches anew because
  // the erase shifts the indices of the lines behind it.
  while (auto range = FindSection(document, section)) {
    document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                         document.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
    removed = true;
  }
  return removed;
}
