// pxresgen: compiles a module's resource source (ui/resources/*.txt) into the
// C++ source of its PxModuleResources table.
//
//   pxresgen SOURCE OUTPUT.cpp
//
// The source is UTF-8, one statement a line; '#' starts a comment line.
// A line "[TYPE]" or "[TYPE ID]" opens a section:
//   [string]          lines "ID = TEXT"; TEXT takes the escapes \n \t \\ and
//                     \" and keeps its leading and trailing blanks when quoted
//   [version]         lines "KEY = VALUE"; FileVersion and ProductVersion
//                     also give the fixed part's numbers (a.b.c.d, missing
//                     parts 0); every key becomes a string of the
//                     English/Unicode string table (040904B0)
//   [rcdata ID]       lines of hexadecimal bytes
//   [TYPE ID]         the same for any other numeric type
// Further types (dialogs, menus, pictures) become further sections.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Resource {
  unsigned type;
  unsigned id;
  std::vector<std::uint8_t> bytes;
};

class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message) : std::runtime_error("line " + std::to_string(line) + ": " + message) {}
};

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

unsigned Number(const std::string& text, int line, unsigned limit) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || value > limit) throw SourceError(line, "not a number up to " + std::to_string(limit) + ": " + text);
  return static_cast<unsigned>(value);
}

// UTF-16 of UTF-8 text; malformed text is an error.
std::u16string Utf16(const std::string& text, int line) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    std::size_t length = 0;
    if (c < 0x80) {
      code = c;
      length = 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      length = 4;
    } else {
      throw SourceError(line, "text is not UTF-8");
    }
    if (i + length > text.size()) throw SourceError(line, "text is not UTF-8");
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw SourceError(line, "text is not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      throw SourceError(line, "text is not UTF-8");
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// The text of a value: quoted with escapes, or as it stands.
std::string Unescape(const std::string& value, int line) {
  std::string text = value;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) throw SourceError(line, "a backslash ends the text");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      default: throw SourceError(line, std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

void PutWord(std::vector<std::uint8_t>& bytes, unsigned value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutDword(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  PutWord(bytes, value & 0xFFFF);
  PutWord(bytes, value >> 16);
}

void PutWide(std::vector<std::uint8_t>& bytes, const std::u16string& text) {
  for (char16_t c : text) PutWord(bytes, c);
  PutWord(bytes, 0);
}

void Align(std::vector<std::uint8_t>& bytes) {
  while (bytes.size() % 4 != 0) bytes.push_back(0);
}

// One node of a version resource: length, value length, type, key, value,
// children, each part on a 4-byte boundary. A text value's length counts
// characters, a binary one's bytes.
std::vector<std::uint8_t> VersionNode(const std::u16string& key, const std::vector<std::uint8_t>& value,
                                      unsigned valueLength, bool text,
                                      const std::vector<std::vector<std::uint8_t>>& children) {
  std::vector<std::uint8_t> node;
  PutWord(node, 0);
  PutWord(node, valueLength);
  PutWord(node, text ? 1 : 0);
  PutWide(node, key);
  Align(node);
  node.insert(node.end(), value.begin(), value.end());
  for (const auto& child : children) {
    Align(node);
    node.insert(node.end(), child.begin(), child.end());
  }
  if (node.size() > 0xFFFF) throw std::runtime_error("version resource too large");
  node[0] = static_cast<std::uint8_t>(node.size());
  node[1] = static_cast<std::uint8_t>(node.size() >> 8);
  return node;
}

// a.b.c.d as the two 32-bit halves of a fixed file version.
std::pair<std::uint32_t, std::uint32_t> FourPartVersion(const std::string& text, int line) {
  unsigned parts[4] = {0, 0, 0, 0};
  std::stringstream in(text);
  std::string part;
  for (int i = 0; i < 4 && std::getline(in, part, '.'); ++i) {
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    parts[i] = digits == 0 ? 0 : Number(part.substr(0, digits), line, 0xFFFF);
  }
  return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

std::vector<std::uint8_t> VersionResource(const std::vector<std::pair<std::string, std::string>>& values, int line) {
  std::pair<std::uint32_t, std::uint32_t> file{0, 0};
  std::pair<std::uint32_t, std::uint32_t> product{0, 0};
  std::vector<std::vector<std::uint8_t>> strings;
  for (const auto& [key, value] : values) {
    if (key == "FileVersion") file = FourPartVersion(value, line);
    if (key == "ProductVersion") product = FourPartVersion(value, line);
    std::vector<std::uint8_t> text;
    const std::u16string wide = Utf16(value, line);
    PutWide(text, wide);
    strings.push_back(VersionNode(Utf16(key, line), text, static_cast<unsigned>(wide.size() + 1), true, {}));
  }
  std::vector<std::uint8_t> fixed;
  PutDword(fixed, 0xFEEF04BD);  // signature
  PutDword(fixed, 0x00010000);  // structure version
  PutDword(fixed, file.first);
  PutDword(fixed, file.second);
  PutDword(fixed, product.first);
  PutDword(fixed, product.second);
  PutDword(fixed, 0x3F);        // flags mask
  PutDword(fixed, 0);           // flags
  PutDword(fixed, 0x00040004);  // VOS_NT_WINDOWS32
  PutDword(fixed, 2);           // VFT_DLL
  PutDword(fixed, 0);           // subtype
  PutDword(fixed, 0);           // date, high
  PutDword(fixed, 0);           // date, low
  const auto table = VersionNode(u"040904B0", {}, 0, true, strings);
  const auto stringInfo = VersionNode(u"StringFileInfo", {}, 0, true, {table});
  std::vector<std::uint8_t> translation;
  PutWord(translation, 0x0409);
  PutWord(translation, 0x04B0);
  const auto var = VersionNode(u"Translation", translation, 4, false, {});
  const auto varInfo = VersionNode(u"VarFileInfo", {}, 0, true, {var});
  return VersionNode(u"VS_VERSION_INFO", fixed, static_cast<unsigned>(fixed.size()), false, {stringInfo, varInfo});
}

constexpr unsigned RT_STRING = 6;
constexpr unsigned RT_RCDATA = 10;
constexpr unsigned RT_VERSION = 16;

std::vector<Resource> ReadSource(std::istream& in) {
  std::vector<Resource> resources;
  std::map<std::pair<unsigned, unsigned>, int> seen;
  std::string section;
  Resource* open = nullptr;
  std::vector<std::pair<std::string, std::string>> version;
  int versionLine = 0;
  const auto add = [&](unsigned type, unsigned id, int line) {
    if (!seen.emplace(std::make_pair(type, id), line).second) {
      throw SourceError(line, "resource " + std::to_string(type) + " " + std::to_string(id) + " given twice");
    }
    resources.push_back({type, id, {}});
    return &resources.back();
  };
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') throw SourceError(line, "a section line ends in ]");
      std::stringstream words(trimmed.substr(1, trimmed.size() - 2));
      std::string type;
      std::string id;
      words >> type >> id;
      section = type;
      open = nullptr;
      if (type == "string") {
        if (!id.empty()) throw SourceError(line, "[string] takes no id");
      } else if (type == "version") {
        if (versionLine != 0) throw SourceError(line, "a second [version]");
        versionLine = line;
      } else {
        const unsigned typeNumber = type == "rcdata" ? RT_RCDATA : Number(type, line, 0xFFFF);
        open = add(typeNumber, Number(id, line, 0xFFFF), line);
      }
      continue;
    }
    if (section.empty()) throw SourceError(line, "a statement before the first section");
    if (section == "string" || section == "version") {
      const std::size_t equals = trimmed.find('=');
      if (equals == std::string::npos) throw SourceError(line, "expected KEY = VALUE");
      const std::string key = Trim(trimmed.substr(0, equals));
      const std::string value = Unescape(Trim(trimmed.substr(equals + 1)), line);
      if (section == "version") {
        version.emplace_back(key, value);
        continue;
      }
      Resource* string = add(RT_STRING, Number(key, line, 0xFFFF), line);
      for (char16_t c : Utf16(value, line)) PutWord(string->bytes, c);
      continue;
    }
    std::stringstream hex(trimmed);
    std::string byte;
    while (hex >> byte) open->bytes.push_back(static_cast<std::uint8_t>(Number("0x" + byte, line, 0xFF)));
  }
  if (versionLine != 0) add(RT_VERSION, 1, versionLine)->bytes = VersionResource(version, versionLine);
  return resources;
}

void WriteTable(std::ostream& out, const std::vector<Resource>& resources) {
  out << "// Generated by pxresgen from the module's resource source; do not edit.\n"
         "#include \"pxwin/module.h\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out << "alignas(4) constexpr unsigned char R" << i << "[] = {";
    const auto& bytes = resources[i].bytes;
    for (std::size_t b = 0; b < bytes.size(); ++b) out << (b % 16 == 0 ? "\n    " : " ") << unsigned{bytes[b]} << ",";
    if (bytes.empty()) out << "0";
    out << "};\n";
  }
  out << "\nconstexpr PX_RESOURCE_ENTRY ENTRIES[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out << "    {" << resources[i].type << ", nullptr, " << resources[i].id << ", nullptr, R" << i << ", "
        << resources[i].bytes.size() << "},\n";
  }
  if (resources.empty()) out << "    {0, nullptr, 0, nullptr, nullptr, 0},\n";
  out << "};\n\n}  // namespace\n\n"
         "PXWIN_EXPORT_RESOURCES const PX_RESOURCE_TABLE PxModuleResources = {"
      << resources.size() << ", ENTRIES};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pxresgen SOURCE OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  try {
    const std::vector<Resource> resources = ReadSource(in);
    std::ostringstream text;
    WriteTable(text, resources);
    std::ofstream out(argv[2], std::ios::trunc);
    out << text.str();
    if (!out.flush()) throw std::runtime_error(std::string(argv[2]) + ": cannot write");
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
