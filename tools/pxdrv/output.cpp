/*
 * Carries bytes between the commands and files or standard output, turning each failure it detects
 * into a CommandError with a text for the user.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "host/host_error.h"
#include "pxwin/kernel.h"

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  if (!PxWriteOutputFile(path.c_str(), bytes.data(), bytes.size())) {
    throw CommandError("cannot write " + path.string() + ": " + DescribeError(GetLastError()));
  }
}

void WriteOutputFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteStdout(std::string_view bytes, std::string_view what) {
  // The flush is part of the check: fwrite may only fill the buffer, and a full disk then shows up
  // when the buffer is written out.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    throw CommandError("cannot write " + (what.empty() ? std::string() : std::string(what) + " ") + "to standard output", 1);
  }
}

std::vector<std::uint8_t> ReadInputFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("cannot read " + path.string() + ": " + std::strerror(errno));
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CommandError("cannot read " + path.string());
  return bytes;
}
