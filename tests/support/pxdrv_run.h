// Running the built pxdrv as a user would, for command-line tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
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

// The JSON that `pxdrv ARGUMENTS` prints, expecting it to succeed with
// nothing on standard error; empty when it does not.
template <class Json = nlohmann::json>
Json RunPxdrvJson(const std::string& arguments) {
  const PxdrvRun run = RunPxdrv(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run.exitCode == 0 ? Json::parse(run.out) : Json();
}
