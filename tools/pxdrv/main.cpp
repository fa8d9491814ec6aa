// pxdrv: the command line of the driver.
#include <cstdio>
#include <exception>

#include "commands.h"

// The list is created on the first call, so it exists for registrations made before main, whatever
// order the source files are initialized in.
std::vector<CommandAdder>& RegisteredCommands() {
  static std::vector<CommandAdder> adders;
  return adders;
}

RegisterCommands::RegisterCommands(CommandAdder adder) {
  RegisteredCommands().push_back(std::move(adder));
}

// Lets several files add commands to one group: the first caller creates it and sets its
// description, later ones get the same group back.
CLI::App& CommandGroup(CLI::App& app, const std::string& name, const std::string& description) {
  // The empty filter asks for all subcommands; a call without an argument would return only those
  // already parsed.
  for (CLI::App* existing : app.get_subcommands({})) {
    if (existing->get_name() == name) return *existing;
  }
  CLI::App* group = app.add_subcommand(name, description);
  group->require_subcommand(1);
  return *group;
}

int main(int argc, char** argv) {
  CLI::App app{"pxdrv: print to, install and configure printers of the family"};
  app.require_subcommand(1);
  for (auto& add : RegisteredCommands()) add(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help requests derive from ParseError, so they must be caught before it or they would end as
    // usage errors.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Usage errors are bad input like any other: one line, exit code 2.
    std::fprintf(stderr, "pxdrv: %s\n", e.what());
    return 2;
  } catch (const CommandExit& e) {
    return e.code;
  } catch (const CommandError& e) {
    std::fprintf(stderr, "pxdrv: %s\n", e.what());
    return e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pxdrv: %s\n", e.what());
    return 1;
  }
  return 0;
}
