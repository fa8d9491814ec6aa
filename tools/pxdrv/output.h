// What pxdrv writes and reads: output files are written whole or not at all
// (the bytes go to a temporary file beside the target, which then replaces
// it; a device, FIFO or terminal is written straight through), and standard
// output is checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// Throws CommandError naming the file and the reason when it cannot be
// written (a folder, a full disk …); nothing is left behind.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);
void WriteOutputFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to standard output and flushes it; throws CommandError
// "cannot write WHAT to standard output" (WHAT left out when empty) when it
// cannot.
void WriteStdout(std::string_view bytes, std::string_view what = {});

// Reads a whole input file; throws CommandError naming the file when it cannot.
std::vector<std::uint8_t> ReadInputFile(const std::filesystem::path& path);
