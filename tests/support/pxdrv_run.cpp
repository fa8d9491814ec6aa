/*
 * Runs shell commands and collects their exit code and both output streams; RunPxdrv builds the
 * command line for the program and hands it to RunCommand.
 */
#include "support/pxdrv_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/state.h"

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

PxdrvRun RunCommand(const std::string& command) {
  // popen reads standard output only, so standard error goes through a file, read once pclose has
  // waited for the command.
  std::filesystem::path errFile = TemporaryStateEnvironment::Directory() / "command-stderr.txt";
  PxdrvRun run;
  FILE* pipe = popen((command + " 2>" + ShellQuote(errFile.string())).c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  // A command ended by a signal has no exit code and gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

PxdrvRun RunPxdrv(const std::string& arguments) {
  const char* bin = std::getenv("PXDRV_BIN");
  std::string program = std::string(bin != nullptr ? bin : PXDRV_BINARY_DIR "/bin") + "/pxdrv";
  return RunCommand(ShellQuote(program) + " " + arguments);
}
