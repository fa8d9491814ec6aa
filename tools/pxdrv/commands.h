// The command groups of pxdrv. Each group lives in a file of its own and
// registers itself with a static RegisterCommands object, so adding a command
// touches nothing but its own file.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A failure the user must see: one line on stderr, then the exit code.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message, int exitCode = 2)
      : std::runtime_error(message), code(exitCode) {}
  int code;
};

// A command that has printed all it had to say and still ends with a
// non-zero exit code (a check that found something).
struct CommandExit {
  int code;
};

using CommandAdder = std::function<void(CLI::App& app)>;

struct RegisterCommands {
  explicit RegisterCommands(CommandAdder adder);
};

// Every registered adder, in registration order.
std::vector<CommandAdder>& RegisteredCommands();

// The subcommand `name` of `app` ("model", "settings", "printer" …), made on
// first use, so that several files can add commands to one group.
CLI::App& CommandGroup(CLI::App& app, const std::string& name, const std::string& description);
