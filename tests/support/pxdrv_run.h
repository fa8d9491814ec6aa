// Running the built pxdrv as a user would, for command-line tests.
#pragma once

#include <string>

struct PxdrvRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `$PXDRV_BIN/pxdrv ARGUMENTS` (arguments are passed to the shell as
// written) and collects its exit code, standard output and standard error.
PxdrvRun RunPxdrv(const std::string& arguments);

// Runs a shell command as written and collects the same.
PxdrvRun RunCommand(const std::string& command);

// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);
