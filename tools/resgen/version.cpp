// The version resource (VS_VERSION_INFO) of [version] KEY = VALUE lines.
#include <sstream>

#include "source.h"

namespace resgen {
namespace {

// One node: length, value length, type, key, value, children, each part on a
// 4-byte boundary. A text value's length counts characters, a binary one's
// bytes.
std::vector<std::uint8_t> VersionNode(const std::u16string& key, const std::vector<std::uint8_t>& value,
                                      unsigned valueLength, bool text,
                                      const std::vector<std::vector<std::uint8_t>>& children) {
  // The node's length is known only once its children are in, so a zero holds its place and is
  // overwritten at the end.
  Bytes node;
  node.Word(0);
  node.Word(valueLength);
  node.Word(text ? 1 : 0);
  node.Wide(key);
  // Padding is counted from the node's own start. That still holds once nested, because each child
  // is appended at a multiple of 4. For "Translation" the header and key take 6 + 24 = 30 bytes,
  // padded to 32.
  node.Align(4);
  node.Append(value);
  for (const auto& child : children) {
    // Padding between children counts in the parent's length, not in that of the child before it.
    node.Align(4);
    node.Append(child);
  }
  // The length field has 16 bits.
  if (node.size() > 0xFFFF) throw std::runtime_error("version resource too large");
  node.data()[0] = static_cast<std::uint8_t>(node.size());
  node.data()[1] = static_cast<std::uint8_t>(node.size() >> 8);
  return std::move(node.data());
}

// a.b.c.d as the two 32-bit halves of a fixed file version.
std::pair<std::uint32_t, std::uint32_t> FourPartVersion(const std::string& text, const Where& where) {
  // Missing parts stay 0: "1.2" gives 0x00010002 and 0.
  std::uint32_t parts[4] = {0, 0, 0, 0};
  std::stringstream in(text);
  std::string part;
  for (int i = 0; i < 4 && std::getline(in, part, '.'); ++i) {
    // Only the leading digits of a part count, so "3-beta" is 3 and a part without digits is 0. A
    // part above 65535 is an error.
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    parts[i] = digits == 0 ? 0 : static_cast<std::uint32_t>(Integer(part.substr(0, digits), where, 0, 0xFFFF));
  }
  return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

}  // namespace

std::vector<std::uint8_t> VersionResource(const std::vector<std::pair<std::string, std::string>>& values,
                                          const Where& where) {
  std::pair<std::uint32_t, std::uint32_t> file{0, 0};
  std::pair<std::uint32_t, std::uint32_t> product{0, 0};
  std::vector<std::vector<std::uint8_t>> strings;
  for (const auto& [key, value] : values) {
    // These two keys feed the binary block and still become strings like the others.
    if (key == "FileVersion") file = FourPartVersion(value, where);
    if (key == "ProductVersion") product = FourPartVersion(value, where);
    Bytes text;
    const std::u16string wide = Utf16(value, where);
    text.Wide(wide);
    // The length includes the closing NUL: 4 for "1.0".
    strings.push_back(VersionNode(Utf16(key, where), text.data(), static_cast<unsigned>(wide.size() + 1), true, {}));
  }
  // Thirteen 32-bit fields, 52 bytes, in the fixed order of VS_FIXEDFILEINFO.
  Bytes fixed;
  fixed.Dword(0xFEEF04BD);  // signature
  fixed.Dword(0x00010000);  // structure version
  fixed.Dword(file.first);
  fixed.Dword(file.second);
  fixed.Dword(product.first);
  fixed.Dword(product.second);
  fixed.Dword(0x3F);        // flags mask
  fixed.Dword(0);           // flags
  fixed.Dword(0x00040004);  // VOS_NT_WINDOWS32
  fixed.Dword(2);           // VFT_DLL
  fixed.Dword(0);           // subtype
  fixed.Dword(0);           // date, high
  fixed.Dword(0);           // date, low
  // Nodes are built from the inside out, as each needs its finished children. The key spells the
  // language 0x0409 and the code page 0x04B0, and has to agree with the two words of the
  // translation below.
  const auto table = VersionNode(u"040904B0", {}, 0, true, strings);
  const auto stringInfo = VersionNode(u"StringFileInfo", {}, 0, true, {table});
  Bytes translation;
  translation.Word(0x0409);
  translation.Word(0x04B0);
  const auto var = VersionNode(u"Translation", translation.data(), 4, false, {});
  const auto varInfo = VersionNode(u"VarFileInfo", {}, 0, true, {var});
  return VersionNode(u"VS_VERSION_INFO", fixed.data(), static_cast<unsigned>(fixed.size()), false,
                     {stringInfo, varInfo});
}

}  // namespace resgen
