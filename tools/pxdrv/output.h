// Output files of pxdrv are written whole or not at all: the bytes go to a
// temporary file beside the target, which then replaces it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// Throws CommandError when the file cannot be written; nothing is left behind.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);
void WriteOutputFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads a whole input file; throws CommandError naming the file when it cannot.
std::vector<std::uint8_t> ReadInputFile(const std::filesystem::path& path);
