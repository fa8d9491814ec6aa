// An INI file as lines: what the profile functions read and rewrite. Lines
// that are not touched are written back exactly as they were read, so
// comments, blank lines and lines the reader does not understand survive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/types.h"

enum class IniEncoding { ANSI, UTF8, UTF16_LE, UTF16_BE };

struct IniLine {
  enum Kind { OTHER, SECTION, KEY };
  Kind kind = OTHER;
  std::u16string text;   // the line without its line break
  std::u16string name;   // section or key name, blanks removed
  std::u16string value;  // key value, blanks removed
};

struct IniDocument {
  IniEncoding encoding = IniEncoding::ANSI;
  std::vector<IniLine> lines;
};

// Reads any bytes: a byte order mark chooses the encoding, otherwise ANSI.
IniDocument ParseIni(const std::vector<BYTE>& bytes);
// The file's bytes, lines ended with CR LF. An ANSI file whose text no longer
// fits the code page is written as UTF-16LE instead, so nothing is lost.
std::vector<BYTE> SerializeIni(const IniDocument& document);

// Section names, each once, in file order.
std::vector<std::u16string> IniSectionNames(const IniDocument& document);
// Key names of the section (each once), or none without the section.
std::optional<std::vector<std::u16string>> IniKeyNames(const IniDocument& document, std::u16string_view section);
// The key's value as written (enclosing quotes kept), or none.
std::optional<std::u16string> IniValue(const IniDocument& document, std::u16string_view section,
                                       std::u16string_view key);

void IniSetValue(IniDocument& document, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value);
// Each answers whether something was removed.
bool IniDeleteKey(IniDocument& document, std::u16string_view section, std::u16string_view key);
bool IniDeleteSection(IniDocument& document, std::u16string_view section);
