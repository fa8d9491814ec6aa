// What the stream readers report about input they could not read as the
// printer would: where it was and what was expected there. Reading goes on
// after a diagnostic, at the next command or the next job.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct StreamDiagnostic {
  std::size_t offset = 0;  // byte offset in the whole stream
  std::string message;     // what was found and what was expected, one line
};

using StreamDiagnostics = std::vector<StreamDiagnostic>;

// "offset N: message", the form the command line prints.
std::string FormatDiagnostic(const StreamDiagnostic& diagnostic);
