// Builds what the driver downloads for a TrueType font (a format 15 header
// with its GT segment, class 15 characters) from an installed font file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TrueTypeFile {
  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::pair<std::size_t, std::size_t>> tables;  // offset, length
  // The table's bytes, empty when the font has none.
  std::vector<std::uint8_t> Table(const std::string& tag) const;
  // The glyph's bytes by loca and glyf.
  std::vector<std::uint8_t> Glyph(std::uint16_t index) const;
};

// Reads an installed font; the test is skipped by the caller when it is missing.
bool LoadTrueTypeFile(const std::string& path, TrueTypeFile& font);

// The Esc)s#W data of the font: descriptor, PA and GT segments, null segment, checksum.
std::vector<std::uint8_t> TrueTypeHeader(const TrueTypeFile& font);

// The Esc(s#W data of one glyph: descriptor, glyph index, bytes, reserved, checksum.
std::vector<std::uint8_t> TrueTypeCharacter(std::uint16_t index,
                                            const std::vector<std::uint8_t>& glyph);

// A font path under /usr/share/fonts, empty when none is installed.
std::string InstalledFont(const std::string& name);
