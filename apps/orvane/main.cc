// orvane: look at the library's models from the command line.

#include "CommandRegistry.h"

#include <exception>
#include <iostream>
#include <map>

namespace orvane {

namespace {
std::map<std::string, AddCommand>&
Registry()
{
  static std::map<std::string, AddCommand> registry;
  return registry;
}
}  // namespace

CommandRegistration::CommandRegistration(const std::string& name, AddCommand add)
{
  Registry().emplace(name, std::move(add));
}

std::vector<std::pair<std::string, AddCommand>>
RegisteredCommands()
{
  return {Registry().begin(), Registry().end()};
}

}  // namespace orvane

int
main(int argc, char** argv)
{
  CLI::App application{"orvane: evaluate the libOrvaneTools models on configurations and data files"};
  application.require_subcommand(1);
  application.set_version_flag("--version", "orvane 0.1.0");
  for (const auto& [name, add] : orvane::RegisteredCommands())
    add(application);
  try {
    application.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0)  // --help and --version
      return application.exit(error);
    std::cerr << "orvane: " << error.what() << " (see orvane --help)" << std::endl;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "orvane: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
